// Fixture of the runs tests.
#include "runs_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "core/globals.h"
#include "core/logger.h"
#include "macro/macroglobals.h"
#include "platform/paths.h"

void RunsTest::SetUp()
{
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
    seen_ = messageList->size();

    macrores->clear();
    macroNameList.clear();
    macroCount = 0;
    jobId.clear();
    jobName.clear();
    jobTag1.clear();
    jobTag2.clear();
    jobTag3.clear();
    chartMap.clear();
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

std::vector<std::string> RunsTest::newMessages()
{
    std::vector<std::string> out;
    for (std::size_t i = seen_; i < messageList->size(); ++i) {
        const std::string& line = (*messageList)[i];
        out.push_back(line.size() > 9 ? line.substr(9) : line);
    }
    seen_ = messageList->size();
    return out;
}

std::string RunsTest::msg(const std::string& code, const std::string& first, const std::string& second)
{
    return FillPlaceholders(messageTable.at(code), first, second);
}

std::string RunsTest::dataPath(const std::string& name)
{
    const char* root = std::getenv("ORVELL_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/runs/" + name;
}

std::string RunsTest::dataText(const std::string& name) { return orvtest::readBytes(dataPath(name)); }

Macros& RunsTest::store(int file)
{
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
