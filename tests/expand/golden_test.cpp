// Whole files against golden files: every tests/data/expand/NAME.orv is
// expanded in the real interpreter and compared with NAME.expanded, and run
// through the program's console mode, whose written file is compared with
// NAME.console. A case is added by adding those three files; with
// ORVELL_GOLDEN_WRITE=1 in the environment the expected files are written
// from what the program gives, to be read over before they are committed.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "libs/bridge/KelApi.h"
#include "macro/expand.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "platform/paths.h"
#include "programfolder.h"
#include "pyenv.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string dataFolder()
{
    const char* data = std::getenv("ORVELL_TEST_DATA");
    return data ? orv::joinPath(data, "expand") : std::string();
}

std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    for (const std::string& f : orv::listFiles(dataFolder()))
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".orv") == 0)
            names.push_back(f.substr(0, f.size() - 4));
    return names;
}

// Each datafile block expanded under its name, then the text outside the blocks.
std::string expansion(const std::string& name, const std::string& text)
{
    const std::string path = orv::joinPath(testenv::programFolder(), name + ".orv");
    testenv::writeAll(path, text);
    orvOpen(path, "", "");
    const int file = static_cast<int>(fileTable.size()) - 1;
    setFileText(file, text);
    CKelApi::SetCurrentFile(file);
    std::string out = "status " + orvUpdate(file, "", false) + "\n";
    for (const std::string& block : blockOrder[static_cast<std::size_t>(file)]) {
        if (block.find("datafile") == std::string::npos)
            continue;
        std::string data;
        for (const std::string& line : GetBlockData(file, block))
            data += line + "\n";
        out += "== " + block + "\n" + parserTextNormalize(data, file, true);
    }
    return out + "== text\n" + parserTextNormalize(TextUnBlock(file), file, true);
}

void compare(const std::string& actual, const std::string& expectedFile)
{
    const char* write = std::getenv("ORVELL_GOLDEN_WRITE");
    if (write && std::string(write) == "1")
        testenv::writeAll(expectedFile, actual);
    EXPECT_EQ(actual, testenv::readAll(expectedFile)) << expectedFile;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST(GoldenFolder, HasCases) { EXPECT_FALSE(caseNames().empty()) << dataFolder(); }

TEST_P(Golden, ExpansionAndConsoleOutput)
{
    testenv::startPython();
    const std::string base = orv::joinPath(dataFolder(), GetParam());
    const std::string text = testenv::readAll(base + ".orv");
    compare(expansion(GetParam(), text), base + ".expanded");

    orvtest::ProgramFolder program;
    const std::string input = program.file(GetParam() + ".orv");
    testenv::writeAll(input, text);
    ASSERT_EQ(program.run({"-c", input}), 0) << testenv::readAll(program.file("stderr.txt"));
    compare(testenv::readAll(program.file(GetParam() + "Orv.txt")), base + ".console");
}

INSTANTIATE_TEST_SUITE_P(Files, Golden, ::testing::ValuesIn(caseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n;
                             for (char c : info.param)
                                 n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

} // namespace
