// Fixture of the runs tests.
#include "runs_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "core/globals.h"
#include "core/logger.h"
#include "macro/macroglobals.h"
#include "macrotables.h"
#include "platform/paths.h"

// Points the core's global paths at a temporary program, project and launch folder, so that code
// under test reads and writes only what the test made there. SetUp and TearDown bracket each test,
// and the file helpers build their paths below the same folder. The record helpers work on the
// globals directly: store() grows the shared macro tables, and addRecord() files a record that
// takes chartMap as it stands at the call.
void RunsTest::SetUp()
{
    // Taken before the paths below change, so that TearDown can put the old values back.
    saved = std::make_unique<orvtest::SavedGlobals>();
    tmp = std::make_unique<orvtest::TempDir>();
    dir = tmp->path();
    orv::makeFolders(dir + "/program/logs");
    orv::makeFolders(dir + "/program/configs");
    orv::makeFolders(dir + "/project/logs");
    orv::makeFolders(dir + "/launch");
    programDir = dir + "/program";
    logPath = dir + "/launch";
    defaultProjectPath = dir + "/project";
    configAvailable = true;
    setProgramLogPath(dir + "/launch/program_log.txt");
    buildMessageTable();
    // Marked last among the logging steps, so newMessages() leaves out what the set-up itself
    // logged.
    messages_.mark();
    orvtest::resetMacroTables();
    runs.setRunBoxService(&boxes);
}

void RunsTest::TearDown()
{
    macrores->clear();
    chartMap.clear();
    configAvailable = true;
    tmp.reset();
    saved.reset();
}

std::string RunsTest::writeFile(const std::string& name, const std::string& content)
{
    const std::string path = dir + "/" + name;
    orv::makeFolders(orv::parentFolder(path));
    orvtest::writeBytes(path, content);
    return path;
}

std::string RunsTest::readFile(const std::string& path) { return orvtest::readBytes(path); }

std::string RunsTest::folder(const std::string& name)
{
    const std::string path = dir + "/" + name;
    orv::makeFolders(path);
    return path;
}

std::vector<std::string> RunsTest::newMessages() { return messages_.newMessages(); }

std::string RunsTest::dataPath(const std::string& name)
{
    const char* root = std::getenv("ORVELL_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/runs/" + name;
}

std::string RunsTest::dataText(const std::string& name) { return orvtest::readBytes(dataPath(name)); }

Macros& RunsTest::store(int file)
{
    // Only grows: store(2) on an empty table makes entries 0 to 2, and a smaller index leaves the
    // size alone.
    if (macrores->size() <= static_cast<std::size_t>(file))
        macrores->resize(static_cast<std::size_t>(file) + 1);
    return (*macrores)[static_cast<std::size_t>(file)];
}

SessionResult& RunsTest::addRecord(int file, const std::string& folderPath)
{
    auto& list = runs.tabSessions[file];
    list.emplace_back(folderPath, chartMap, "", "", "", "");
    return list.back();
}
