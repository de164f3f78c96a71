// Fixture of the macro tests.
#include "macro_fixture.h"

#include <map>

#include "core/globals.h"
#include "core/logger.h"
#include "macro/macroglobals.h"
#include "macrotables.h"
#include "platform/paths.h"
#include "platform/textfile.h"

void MacroTest::SetUp()
{
    tmp = std::make_unique<orvtest::TempDir>();
    dir = tmp->path();
    orv::makeFolders(dir + "/logs");
    orv::makeFolders(dir + "/libs");
    logPath = dir;
    programDir = dir;
    setProgramLogPath(dir + "/program_log.txt");
    buildMessageTable();
    // The mark comes after the folders, paths and message table are set up, so anything logged by
    // those steps is not handed to the first newMessages call.
    messages_.mark();
    orvtest::resetMacroTables();
}

void MacroTest::TearDown() { tmp.reset(); }

std::string MacroTest::writeFile(const std::string& name, const std::string& content)
{
    tmp->write(name, content);
    return tmp->file(name);
}

std::vector<std::string> MacroTest::newMessages() { return messages_.newMessages(); }

std::vector<std::string> MacroTest::newWarnings()
{
    std::vector<std::string> lines, warnings;
    orv::readLines(dir + "/program_log.txt", lines);
    // The first nine characters of a log line are its time, which is cut off so that the result
    // can be compared. The size test keeps compare from throwing on a shorter line.
    for (std::size_t i = warningsSeen_; i < lines.size(); ++i)
        if (lines[i].size() > 9 && lines[i].compare(9, 10, "Warning : ") == 0)
            warnings.push_back(lines[i].substr(9));
    warningsSeen_ = lines.size();
    return warnings;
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
    // The copy into a std::map fixes the order of the keys. The count tells a block without lines
    // (#0=[]) from one holding a single empty line (#1=[]), which would otherwise look the same.
    for (const auto& [key, lines] : sorted)
        out += key + "#" + std::to_string(lines.size()) + "=[" + joinLines(lines) + "]\n";
    return out;
}
