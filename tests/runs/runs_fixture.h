// Fixture of the runs tests: a temporary program, log and session folder,
// the message table built, the macro tables reset, boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "coretest.h"
#include "recordedboxes.h"
#include "macro/Macros.h"
#include "runs/runstate.h"
#include "testutil.h"

class RunsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes content to dir + "/" + name (folders made) and returns the path.
    std::string writeFile(const std::string& name, const std::string& content);
    std::string readFile(const std::string& path);
    // A folder below the temporary folder, made.
    std::string folder(const std::string& name);
    // Messages logged since SetUp (or the last call), without their time.
    std::vector<std::string> newMessages();
    // The text LogMessage gives for code and its arguments.
    static std::string msg(const std::string& code, const std::string& first = "",
                           const std::string& second = "")
    {
        return orvtest::messageText(code, first, second);
    }
    // tests/data/runs/name.
    static std::string dataPath(const std::string& name);
    static std::string dataText(const std::string& name);
    // A macro store for file index 0, with one record in tab 0.
    Macros& store(int file = 0);
    SessionResult& addRecord(int file = 0, const std::string& folder = "");

    std::unique_ptr<orvtest::SavedGlobals> saved;
    std::unique_ptr<orvtest::TempDir> tmp;
    std::string dir;
    RunState runs;
    RecordedBoxes boxes;

private:
    orvtest::MessageWatch messages_;
};
