// Fixture of the chart builder and properties box tests: the real
// interpreter, a root folder of its own, files opened through the parser,
// boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "libs/bridge/KelApi.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "platform/paths.h"
#include "pyenv.h"
#include "recordedboxes.h"
#include "runs/runstate.h"

#include <cstdlib>
#include <unistd.h>

// The window's part: its current tab and the GraphCreated signal.
class WindowRuns : public RunState {
public:
    int currentTab() const override { return tab; }
    void graphCreated() override { ++created; }
    int tab = 0;
    int created = 0;
};

class Charts : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::startPython();
        ASSERT_EQ(chdir(testenv::programFolder().c_str()), 0);
        rootPath = testenv::programFolder() + "/root";
        orv::makeFolders(rootPath);
        for (const char* name : {"graph_create.py", "graph_create_show.py", "graph_draw.py", "graph.txt"})
            std::remove((programDir + "/scripts/" + name).c_str());
        runs.setRunBoxService(&boxes);
        chartMap.clear();
    }
    void TearDown() override { chartMap.clear(); }

    // Opens and parses text as the file name; it becomes the current tab.
    int open(const std::string& name, const std::string& text)
    {
        const std::string path = testenv::programFolder() + "/" + name;
        testenv::writeAll(path, text);
        orvOpen(path, "", "");
        const int file = static_cast<int>(fileTable.size()) - 1;
        setFileText(file, text);
        CKelApi::SetCurrentFile(file);
        EXPECT_EQ(orvUpdate(file, "", true), "PE000");
        runs.tab = file;
        return file;
    }

    // The shipped chart scripts, from the run-time tree.
    void installScripts()
    {
        const char* runtime = std::getenv("ORVELL_RUNTIME_DIR");
        ASSERT_NE(runtime, nullptr);
        for (const char* name : {"graph_create.py", "graph_create_show.py", "graph_draw.py"}) {
            const std::string text = testenv::readAll(std::string(runtime) + "/scripts/" + name);
            ASSERT_FALSE(text.empty()) << name;
            testenv::writeAll(programDir + "/scripts/" + name, text);
        }
    }

    WindowRuns runs;
    RecordedBoxes boxes;
};
