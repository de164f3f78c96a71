// Line reading (CRLF reads like LF), whole reads and atomic writes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/textfile.h"
#include "testutil.h"

using orvtest::TempDir;

TEST(TextFile, LinesOfLfCrlfAndMixedFilesAreTheSame)
{
    TempDir tmp;
    struct Case { const char* name; std::string bytes; std::vector<std::string> lines; };
    const std::vector<Case> cases = {
        {"lf", "one\ntwo\n\nfour\n", {"one", "two", "", "four"}},
        {"crlf", "one\r\ntwo\r\n\r\nfour\r\n", {"one", "two", "", "four"}},
        {"no final break", "one\r\ntwo", {"one", "two"}},
        {"lone cr kept", "a\rb\n", {"a\rb"}},
        {"cr at end without lf", "a\r", {"a\r"}},
        {"empty", "", {}},
        {"only break", "\n", {""}},
        {"zero byte", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const auto& c : cases) {
        const std::string path = tmp.file("f.txt");
        orvtest::writeBytes(path, c.bytes);
        std::vector<std::string> lines;
        ASSERT_TRUE(orv::readLines(path, lines)) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(TextFile, ReaderTellsWhichLinesHadCr)
{
    TempDir tmp;
    orvtest::writeBytes(tmp.file("f"), "a\r\nb\nc");
    orv::LineReader r(tmp.file("f"));
    std::string line;
    ASSERT_TRUE(r.next(line));
    EXPECT_TRUE(r.lastHadCR());
    ASSERT_TRUE(r.next(line));
    EXPECT_FALSE(r.lastHadCR());
    ASSERT_TRUE(r.next(line));
    EXPECT_EQ(line, "c");
    EXPECT_FALSE(r.next(line));
    EXPECT_FALSE(r.failed()); // the end of the file is no error
}

TEST(TextFile, LongLinesAreWhole)
{
    TempDir tmp;
    const std::string longLine(300000, 'x');
    orvtest::writeBytes(tmp.file("f"), longLine + "\r\nend");
    std::vector<std::string> lines;
    ASSERT_TRUE(orv::readLines(tmp.file("f"), lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], longLine);
}

TEST(TextFile, MissingFile)
{
    std::vector<std::string> lines{"stale"};
    std::string content = "stale";
    EXPECT_FALSE(orv::readLines("/nonexistent/x", lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(orv::readFile("/nonexistent/x", content));
    EXPECT_EQ(orv::readFirstLine("/nonexistent/x"), "");
}

TEST(TextFile, AFolderIsNoReadableFile)
{
    TempDir tmp;
    std::vector<std::string> lines;
    std::string content;
    EXPECT_FALSE(orv::readLines(tmp.path(), lines));
    EXPECT_FALSE(orv::readFile(tmp.path(), content));
    orv::LineReader reader(tmp.path());
    std::string line;
    EXPECT_FALSE(reader.next(line));
    EXPECT_TRUE(reader.failed());
}

TEST(TextFile, AtomicWriteReplacesAndKeepsMode)
{
    TempDir tmp;
    const std::string path = tmp.file("user.json");
    orvtest::writeBytes(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(orv::writeFileAtomic(path, std::string("new\0bytes", 9)));
    EXPECT_EQ(orvtest::readBytes(path), std::string("new\0bytes", 9));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(orv::listFiles(tmp.path()), std::vector<std::string>{"user.json"}); // no temp left

    ASSERT_TRUE(orv::writeFileAtomic(tmp.file("fresh.txt"), "x"));
    EXPECT_EQ(orvtest::readBytes(tmp.file("fresh.txt")), "x");

    // Through a link the target is replaced and the link stays.
    ASSERT_EQ(::symlink(path.c_str(), tmp.file("link.json").c_str()), 0);
    ASSERT_TRUE(orv::writeFileAtomic(tmp.file("link.json"), "via link"));
    struct stat lst;
    ASSERT_EQ(::lstat(tmp.file("link.json").c_str(), &lst), 0);
    EXPECT_TRUE(S_ISLNK(lst.st_mode));
    EXPECT_EQ(orvtest::readBytes(path), "via link");
}

TEST(TextFile, FailedAtomicWriteLeavesTheOldFileWhole)
{
    TempDir tmp;
    const std::string path = tmp.file("f.txt");
    orvtest::writeBytes(path, "old content");
    {
        orvtest::FileSizeLimit limit(4096);
        EXPECT_FALSE(orv::writeFileAtomic(path, std::string(10000, 'n')));
    }
    EXPECT_EQ(orvtest::readBytes(path), "old content");
    EXPECT_EQ(orv::listFiles(tmp.path()), std::vector<std::string>{"f.txt"}); // temp removed
}

TEST(TextFile, AtomicWriteIntoMissingFolderFails)
{
    EXPECT_FALSE(orv::writeFileAtomic("/nonexistent-folder-orv/f.txt", "x"));
}
