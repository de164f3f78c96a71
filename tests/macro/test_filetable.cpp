// Open-file table and block table: load, save, rebuild, label clearing.
#include "macro_fixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "macro/blockparser.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "macro/parsedheader.h"

namespace {

// Reads in binary so that carriage returns and a missing last newline stay visible. A file that
// cannot be opened gives an empty string, which makes a later search in it fail.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST_F(MacroTest, LoadStripsCarriageReturnsAndEndsEveryLine)
{
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\nb", "a\nb\n"},
        {"a\nb\n", "a\nb\n"},
        {"a\r\nb\r", "a\nb\n"},
        {"\n\n", "\n\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        FileEntry entry;
        // Filled in beforehand to prove that macroText resets the path instead of leaving the old
        // one.
        entry.path = "stale";
        macroText(entry, writeFile("in.txt", c.bytes), "#");
        EXPECT_EQ(entry.text, c.text) << c.bytes;
        EXPECT_EQ(entry.loadedText, c.text);
        EXPECT_EQ(entry.specChar, "#");
        EXPECT_EQ(entry.path, "");
    }
    FileEntry missing;
    macroText(missing, dir + "/nope.txt", "@");
    EXPECT_EQ(missing.text, "");
    // /dev/zero never ends and /tmp is a folder, so neither may be read like an ordinary file; a
    // plain read to the end of the first would not return.
    for (const char* special : {"/dev/zero", "/tmp"}) {
        FileEntry entry;
        macroText(entry, special, "@");
        EXPECT_EQ(entry.text, "") << special;
    }
    EXPECT_NE(readBytes(dir + "/macroText.txt").find("NOT OPPENED "), std::string::npos);
}

TEST_F(MacroTest, SaveAfterLoadGivesTheSameBytes)
{
    // The byte \xAB after a complete two-byte character is not valid UTF-8 by itself. It must come
    // back unchanged, as must the blank line and the leading spaces.
    const std::string bytes = "@@orvell\n\xD0\xB1\xAB x\n\n  end\n";
    std::string path = writeFile("deck.orv", bytes);
    FileEntry entry;
    macroText(entry, path, "@");
    fileTable.push_back(entry);
    // Each round saves what the round before loaded, so a newline gained or a byte lost per pass
    // would add up and show in the final comparison.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(saveFile(path, 0));
        FileEntry again;
        macroText(again, path, "@");
        fileTable[0] = again;
    }
    EXPECT_EQ(readBytes(path), bytes);
}

TEST_F(MacroTest, FailedSaveKeepsTheOldFile)
{
    FileEntry entry;
    entry.text = "new\n";
    EXPECT_FALSE(writeTextFile(entry, dir + "/no/such/folder/x.txt"));
    std::string path = writeFile("old.txt", "old\n");
    // Without write permission on the folder no new file can be created in it, though old.txt
    // itself could still be overwritten. The expected failure therefore requires a save that does
    // not write straight into the old file.
    chmod(dir.c_str(), 0500);
    bool wrote = writeTextFile(entry, path);
    chmod(dir.c_str(), 0700);
    // Root is not bound by permission bits, so the save may succeed there and its failure is not
    // demanded.
    if (geteuid() != 0) {
        EXPECT_FALSE(wrote);
    }
    if (!wrote) {
        EXPECT_EQ(readBytes(path), "old\n");
    }
}

TEST_F(MacroTest, FileTableOperations)
{
    for (const char* t : {"zero\n", "one\n", "two\n"}) {
        FileEntry e;
        e.text = t;
        fileTable.push_back(e);
    }
    setFileText(1, "uno");
    // setFileText stores the text as given: unlike loading, it adds no final newline.
    EXPECT_EQ(getFileText(1), "uno");
    EXPECT_TRUE(fileTextEquals("uno", 1));
    EXPECT_FALSE(fileTextEquals("uno\n", 1));
    EXPECT_EQ(getFileSpecChar(2), "@");
    EXPECT_TRUE(eraseFile(0));
    ASSERT_EQ(fileTable.size(), 2u);
    // Later files move up by one after an erase, so "uno" goes from index 1 to 0. An index past
    // the end, such as 7, reads as empty text.
    EXPECT_EQ(getFileText(0), "uno");
    EXPECT_EQ(getFileText(1), "two\n");
    EXPECT_EQ(getFileText(7), "");
}

TEST_F(MacroTest, UntitledFileGetsAnEmptyEntry)
{
    blockOrder.resize(2);
    (*FD)[2]["kept"] = {"k"};
    // The new file takes the index equal to the old size of blockOrder, here 2. Blocks already
    // stored under that number must survive.
    addUntitledFile();
    ASSERT_EQ(blockOrder.size(), 3u);
    EXPECT_EQ(joinLines(GetBlockData(2, "kept")), "k");
    addUntitledFile();
    // The count is checked before the next line uses operator[], which would itself create the
    // entry.
    EXPECT_EQ(FD->count(3), 1u);
    EXPECT_TRUE((*FD)[3].empty());
}

TEST_F(MacroTest, CheckBlockAndGetBlockDataCreateNothing)
{
    EXPECT_FALSE(CheckBlock(7, "macro"));
    EXPECT_TRUE(GetBlockData(7, "macro").empty());
    // Both lookups must leave the table untouched, as an entry made by a mere query would look
    // like a file.
    EXPECT_EQ(FD->count(7), 0u);
    (*FD)[0]["macro"] = {"a"};
    EXPECT_TRUE(CheckBlock(0, "macro"));
    EXPECT_FALSE(CheckBlock(0, "math"));
    EXPECT_NE(readBytes(dir + "/CheckBlock.txt").find("BLOCK IN"), std::string::npos);
}

// blockOrder decides what is output: a name listed twice is written twice, and one without a block
// adds nothing. The key must begin with "label" in lower case, so "labe" and "Label1" are passed
// over. The first element of each block is left out.
TEST_F(MacroTest, TextUnBlockRebuildsLabelBlocksInOrder)
{
    const struct {
        std::vector<std::string> order;
        const char* text;
    } cases[] = {
        {{"label0"}, "a\nb\n"},
        {{"label0", "label0"}, "a\nb\na\nb\n"},
        {{"labelx", "macro", "label0"}, "lx\na\nb\n"},
        {{"labe", "Label1", "label9"}, ""},
        {{"empty"}, ""},
    };
    for (const auto& c : cases) {
        FD->clear();
        (*FD)[0]["label0"] = {"", "a", "b"};
        (*FD)[0]["labelx"] = {"", "lx"};
        (*FD)[0]["labe"] = {"", "no"};
        (*FD)[0]["Label1"] = {"", "no"};
        (*FD)[0]["macro"] = {"m"};
        (*FD)[0]["empty"] = {};
        blockOrder = {c.order};
        EXPECT_EQ(TextUnBlock(0), c.text) << joinLines(c.order, ",");
    }
    (*FD)[0]["label0"] = {""};
    blockOrder = {{"label0"}};
    EXPECT_EQ(TextUnBlock(0), "");
    EXPECT_EQ(TextUnBlock(5), "");
}

TEST_F(MacroTest, LabelClear)
{
    BlockMap& blocks = (*FD)[0];
    blocks["label0"] = {"", "a"};
    blocks["label05"] = {"", "b"};
    blocks["label01"] = {"", "c"};
    blocks["label1"] = {"", "d"};
    blocks["label12"] = {"", "e"};
    blocks["xlabel3"] = {"", "f"};
    blocks["label"] = {"", "g"};
    blocks["macro"] = {"m"};
    // Blocks whose name contains "label" are emptied but keep their key, even xlabel3. Names
    // starting with label0 are spared, so label05 and label01 keep both elements.
    LabelClear(0);
    EXPECT_EQ(blocks["label0"].size(), 2u);
    EXPECT_EQ(blocks["label05"].size(), 2u);
    EXPECT_EQ(blocks["label01"].size(), 2u);
    for (const char* key : {"label1", "label12", "xlabel3", "label"}) {
        // Without this check blocks[key] would create a missing key as an empty block, and the
        // next line would pass wrongly.
        ASSERT_EQ(blocks.count(key), 1u) << key;
        EXPECT_TRUE(blocks[key].empty()) << key;
    }
    EXPECT_EQ(blocks["macro"].size(), 1u);
    EXPECT_NE(readBytes(dir + "/LabelClear.txt").find("LABEL NAME label1\n\nd\n"), std::string::npos);
}

TEST_F(MacroTest, ParseThenRebuildKeepsTheTextOutsideBlocks)
{
    // The header line sets outputMode and the lines of the macro block go into their own block, so
    // only x and y remain as label text.
    blockParseText(0, "@", "x\n@@orvell type=mono\n@@macro\na = 1\n@@end\ny\n");
    EXPECT_EQ(TextUnBlock(0), "x\ny\n");
    EXPECT_EQ(outputMode, "mono");
    EXPECT_NE(readBytes(dir + "/TextUnBlock.txt").find("BLOCK: macro"), std::string::npos);
}

// Each open file keeps the settings of its own parse and gets them back when
// it is used, also once a file before it has closed and it moved up.
TEST_F(MacroTest, EachFileKeepsItsOwnHeaderSettings)
{
    const std::string angled = writeFile("angled.orv", "@@format inline=\"<< >>\"\n@@orvell type=multy\n@@end\nx\n");
    const std::string plain = writeFile("plain.orv", "@@orvell\n@@end\ny\n");
    orvOpen(angled, "", "");
    orvOpen(plain, "", "");
    // A new file has none of the file opened before it.
    EXPECT_EQ(inlineSt + " " + outputMode, "{ auto");
    // Opening a file makes its settings current in the shared globals and adds it at the end, here
    // as index 2. UseFileHeader then brings back those of the index it is given.
    orvOpen(angled, "", "");
    UseFileHeader(1);
    EXPECT_EQ(inlineSt + " " + outputMode, "{ auto");
    UseFileHeader(0);
    EXPECT_EQ(inlineSt + " " + outputMode, "<< multy");
    UseFileHeader(1);
    // The files move from 0, 1, 2 to 0, 1: plain becomes 0 and the second angled becomes 1. The
    // stored settings have to move with them.
    eraseFile(0);
    // The plain file is first now, the third file opened second: its own
    // settings come back, not those of the file that had its place.
    UseFileHeader(1);
    EXPECT_EQ(inlineSt + " " + inlineEnd + " " + outputMode, "<< >> multy");
    UseFileHeader(0);
    EXPECT_EQ(inlineSt + " " + outputMode, "{ auto");
}
