// Fixture of the macro tests.
#include "macro_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "core/globals.h"
#include "core/logger.h"
#include "macro/macroglobals.h"

void MacroTest::SetUp()
{
    char tmpl[] = "/tmp/orvmacroXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    std::filesystem::create_directories(dir + "/logs");
    std::filesystem::create_directories(dir + "/libs");
    logPath = dir;
    programDir = dir;
    setProgramLogPath(dir + "/program_log.txt");
    buildMessageTable();
    seen_ = messageList->size();

    FD->clear();
    FDcopy->clear();
    macrores->clear();
    fileTable.clear();
    blockOrder.clear();
    macroNameList.clear();
    macroCount = 0;
    outputMode = "auto";
    fileExt.clear();
    defaultProc = "NULL";
    procNames.clear();
    jobId.clear();
    jobName.clear();
    jobTag1.clear();
    jobTag2.clear();
    jobTag3.clear();
    itol.clear();
    rtol.clear();
    inlineSt = "{";
    inlineEnd = "}";
    commLine = "//";
    commStart = "@/*";
    commEnd = "@*/";
    blockTag = "TEST";
    rowComments.clear();
    docBlocks.clear();
    docNumber = 0;
    chartNum = "0";
    chartName = "Test";
    chartMap.clear();
}

void MacroTest::TearDown()
{
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string MacroTest::writeFile(const std::string& name, const std::string& content)
{
    std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    return path;
}

std::vector<std::string> MacroTest::newMessages()
{
    std::vector<std::string> out;
    for (std::size_t i = seen_; i < messageList->size(); ++i) {
        const std::string& line = (*messageList)[i];
        out.push_back(line.size() > 9 ? line.substr(9) : line);
    }
    seen_ = messageList->size();
    return out;
}

std::string joinLines(const std::vector<std::string>& v, const char* sep)
{
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i)
            out += sep;
        out += v[i];
    }
    return out;
}

std::string dumpBlocks(int file)
{
    std::string out = "order=";
    if (static_cast<std::size_t>(file) < blockOrder.size())
        out += joinLines(blockOrder[file], ",");
    out += "\n";
    auto it = FD->find(file);
    if (it == FD->end())
        return out;
    std::map<std::string, std::vector<std::string>> sorted(it->second.begin(), it->second.end());
    for (const auto& [key, lines] : sorted)
        out += key + "#" + std::to_string(lines.size()) + "=[" + joinLines(lines) + "]\n";
    return out;
}

std::string msg(const std::string& code, const std::string& first, const std::string& second)
{
    auto it = messageTable.find(code);
    return it == messageTable.end() ? code : FillPlaceholders(it->second, first, second);
}
