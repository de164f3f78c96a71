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
#include "platform/process.h"
#include "programfolder.h"
#include "pyenv.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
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

// The data file of a deck: its datafile block without the separator lines,
// expanded as a run writes it.
std::string dataFile(const std::string& name, const std::string& text, std::string* status = nullptr)
{
    const std::string path = orv::joinPath(testenv::programFolder(), name);
    testenv::writeAll(path, text);
    orvOpen(path, "", "");
    const int file = static_cast<int>(fileTable.size()) - 1;
    setFileText(file, text);
    CKelApi::SetCurrentFile(file);
    const std::string updated = orvUpdate(file, "", false);
    if (status)
        *status = updated;
    std::string data;
    for (const std::string& line : GetBlockData(file, "datafile"))
        if (line.compare(0, 2, "##") != 0)
            data += line + "\n";
    return parserTextNormalize(data, file, true);
}

// The indented blocks of the README that follow a line, each without its indent.
std::vector<std::string> readmeBlocks()
{
    const char* source = std::getenv("ORVELL_SOURCE_DIR");
    std::istringstream in(testenv::readAll(orv::joinPath(source ? source : ".", "README.md")));
    std::vector<std::string> blocks;
    std::string block;
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, 4, "    ") == 0) {
            block += line.substr(4) + "\n";
        } else if (!line.empty() && !block.empty()) {
            blocks.push_back(block);
            block.clear();
        }
    }
    if (!block.empty())
        blocks.push_back(block);
    return blocks;
}

// The README's Gmsh deck with the inline marks as a format setting: the data
// file it writes keeps every brace of the deck, is the one the README shows,
// and is read by Gmsh. Without the setting the braces are expressions, as
// the README warns.
TEST(ReadmeExample, InlineMarksKeepAGmshDecksBraces)
{
    testenv::startPython();
    const std::vector<std::string> blocks = readmeBlocks();
    const auto deck = std::find_if(blocks.begin(), blocks.end(), [](const std::string& b) {
        return b.compare(0, 23, "@@format inline=\"<< >>\"") == 0;
    });
    ASSERT_NE(deck, blocks.end()) << "the README holds no deck with @@format inline=\"<< >>\"";
    ASSERT_NE(deck + 1, blocks.end());
    const std::string shown = *(deck + 1);

    std::string status;
    const std::size_t messages = messageList->size();
    const std::string written = dataFile("plate.orv", *deck, &status);
    EXPECT_EQ(testenv::newMessages(messages), std::vector<std::string>{});
    // The marks are the process's own: the next test finds the usual ones.
    inlineSt = "{";
    inlineEnd = "}";
    EXPECT_EQ(status, "PE000");
    EXPECT_EQ(written, shown);
    const std::string body = deck->substr(deck->find("@@datafile_1"));
    for (char brace : {'{', '}'})
        EXPECT_EQ(std::count(written.begin(), written.end(), brace), std::count(body.begin(), body.end(), brace))
            << brace;
    EXPECT_NE(written.find("Plane Surface(1) = {1, 2};\n"), std::string::npos) << written;

    if (!orv::isRegularFile("/usr/bin/gmsh"))
        GTEST_SKIP() << "no gmsh";
    const std::string geo = orv::joinPath(testenv::programFolder(), "plate.geo");
    testenv::writeAll(geo, written);
    orv::RunOptions options;
    options.logPath = geo + ".log";
    const orv::RunResult gmsh = orv::runProgram("/usr/bin/gmsh", {geo, "-2", "-o", geo + ".msh"}, options);
    EXPECT_EQ(gmsh.exitCode, 0) << testenv::readAll(options.logPath);
    EXPECT_EQ(testenv::readAll(options.logPath).find("Error"), std::string::npos) << testenv::readAll(options.logPath);
}

TEST(ReadmeExample, BracesOfAPastedDeckAreExpressions)
{
    testenv::startPython();
    const std::string deck = "@@orvell type=multy ext=txt\n@@mtype\nh real\n@@edit\nh 0.5\n@@datafile_1 ext=geo\n"
                             "Point(1) = {0, 0, 0, h};\nPlane Surface(1) = {1};\nlc = h;\nh2 = lc=h;\n";
    EXPECT_EQ(dataFile("pasted.orv", deck),
              "Point(1) = (0, 0, 0, 0.5);\nPlane Surface(1) = 1;\nlc = 0.5;\nh2 = lc=h;\n");
}

} // namespace
