// Rewriting one line of a text file.
#include <gtest/gtest.h>

#include "core/replaceline.h"
#include "platform/paths.h"
#include "testutil.h"

using orvtest::TempDir;

// Line numbers count from 0. With eight lines, 7 is the last one and is replaced, gaining a final
// line break. With seven lines, 7 is past the end, so the call returns false and the file keeps
// its bytes.
TEST(ReplaceLine, Cases)
{
    TempDir tmp;
    struct Case { const char* name; std::string before; int line; std::string text; bool ok; std::string after; };
    const std::string eight = "0\n1\n2\n3\n4\n5\n6\n7";
    const std::vector<Case> cases = {
        {"last of 8, no final break", eight, 7, "seven", true, "0\n1\n2\n3\n4\n5\n6\nseven\n"},
        {"7 lines, line 7", "0\n1\n2\n3\n4\n5\n6\n", 7, "x", false, "0\n1\n2\n3\n4\n5\n6\n"},
        {"negative", "a\nb\n", -1, "x", false, "a\nb\n"},
        {"empty file", "", 0, "x", false, ""},
        {"first line", "a\nb\n", 0, "\t\tsLanguage :\"en\", ", true, "\t\tsLanguage :\"en\", \nb\n"},
        {"crlf kept", "a\r\nb\r\nc\r\n", 1, "B", true, "a\r\nB\r\nc\r\n"},
        {"new text with breaks byte for byte", "a\nb\n", 1, "x\ny\\z", true, "a\nx\ny\\z\n"},
        {"empty line counts", "\n\n", 1, "x", true, "\nx\n"},
        {"bytes unchanged", "\xC6\xF3\n\xD0\x96\n", 1, "\xAB" "v" "\xBB", true, "\xC6\xF3\n\xAB" "v" "\xBB\n"},
    };
    for (const auto& c : cases) {
        const std::string path = tmp.file("UsrConfig.json");
        // The file is written anew for each case, so no case sees the result of the one before.
        orvtest::writeBytes(path, c.before);
        EXPECT_EQ(ReplaceLine(path, c.line, c.text), c.ok) << c.name;
        EXPECT_EQ(orvtest::readBytes(path), c.after) << c.name;
    }
    EXPECT_FALSE(ReplaceLine(tmp.file("missing.json"), 0, "x"));
    // A refused call must not create the file either.
    EXPECT_FALSE(orv::pathExists(tmp.file("missing.json")));
}

TEST(ReplaceLine, FailedWriteLeavesTheOldFileWhole)
{
    TempDir tmp;
    const std::string path = tmp.file("UsrConfig.json");
    // The long middle line keeps the rewritten text above 3000 bytes, more than the 2048 set
    // below, so the write cannot complete.
    const std::string before = "{\n LaunchParams : {\n" + std::string(3000, 'k') + "\n}\n";
    orvtest::writeBytes(path, before);
    {
        orvtest::FileSizeLimit limit(2048);
        EXPECT_FALSE(ReplaceLine(path, 1, "changed"));
    }
    EXPECT_EQ(orvtest::readBytes(path), before);
    // The file must also be alone in its folder, so a failed write leaves no temporary file
    // behind.
    EXPECT_EQ(orv::listFiles(tmp.path()), std::vector<std::string>{"UsrConfig.json"});
}
