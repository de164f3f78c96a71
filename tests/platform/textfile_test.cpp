// Line reading (CRLF reads like LF), whole reads and atomic writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/textfile.h"
#include "testutil.h"

using orvtest::TempDir;

TEST(TextFile, LinesOfLfCrlfAndMixedFilesAreTheSame)
{
    TempDir tmp;
    struct Case { const char* name; std::string bytes; std::vector<std::string> lines; };
    // A CR is dropped only when an LF follows it directly; anywhere else it is part of the line. A
    // final break ends the last line and starts no new one, so "\n" is one empty line while an
    // empty file has none.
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
        // An empty file is a success with no lines, which keeps it apart from a file that cannot
        // be read.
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
    // The answer belongs to the line that next() returned last, so it must be asked for before the
    // following call.
    EXPECT_TRUE(r.lastHadCR());
    ASSERT_TRUE(r.next(line));
    EXPECT_FALSE(r.lastHadCR());
    ASSERT_TRUE(r.next(line));
    EXPECT_EQ(line, "c");
    // The last line came without a break and was still delivered; only the call after it returns
    // false.
    EXPECT_FALSE(r.next(line));
    EXPECT_FALSE(r.failed()); // the end of the file is no error
}

TEST(TextFile, LongLinesAreWhole)
{
    TempDir tmp;
    const std::string longLine(300000, 'x');
    // The CR LF stands 300000 bytes into the file, so the line has to be put together whole and
    // its CR still removed.
    orvtest::writeBytes(tmp.file("f"), longLine + "\r\nend");
    std::vector<std::string> lines;
    ASSERT_TRUE(orv::readLines(tmp.file("f"), lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], longLine);
}

TEST(TextFile, MissingFile)
{
    // The old contents show that a failed read empties the list and does not leave earlier lines
    // to be taken for the file's.
    std::vector<std::string> lines{"stale"};
    std::string content = "stale";
    EXPECT_FALSE(orv::readLines("/nonexistent/x", lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(orv::readFile("/nonexistent/x", content));
    // This function has no way to report a failure: a missing file looks the same as an empty
    // first line.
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
    // next() returns false both at the end and on an error; failed() is what tells the two apart.
    EXPECT_TRUE(reader.failed());
}

// A FIFO standing where a file is read (recent files, a style file, an
// Orvell file) would wait for a writer forever, and a device never ends:
// both are refused at once.
TEST(TextFile, PipesAndDevicesAreNoReadableFiles)
{
    TempDir tmp;
    // No writer ever opens this FIFO, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(::mkfifo(tmp.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", tmp.file("zero").c_str()), 0);
    for (const char* name : {"fifo", "zero"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> lines{"stale"};
        std::string content = "stale";
        EXPECT_FALSE(orv::readLines(tmp.file(name), lines));
        EXPECT_TRUE(lines.empty());
        EXPECT_FALSE(orv::readFile(tmp.file(name), content));
        EXPECT_TRUE(content.empty());
        EXPECT_EQ(orv::readFirstLine(tmp.file(name)), "");
        orv::LineReader reader;
        // The refusal comes from open itself, before any line is asked for.
        EXPECT_FALSE(reader.open(tmp.file(name)));
    }
}

// Result files a processor leaves: only a regular file within the bound is
// read, and nothing else ever holds the reader (a FIFO without a writer).
TEST(TextFile, ARegularFileIsReadWithinItsBoundAndNothingElseIs)
{
    TempDir tmp;
    tmp.write("ok.txt", "result\n");
    tmp.write("bound.txt", std::string(100, 'x'));
    ASSERT_EQ(::mkfifo(tmp.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", tmp.file("zero").c_str()), 0);
    ASSERT_EQ(::symlink(tmp.file("ok.txt").c_str(), tmp.file("link").c_str()), 0);
    // Sparse: its size is refused before a byte of it is read.
    const int fd = ::open(tmp.file("huge").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Setting the length writes no data, so 500 MiB cost next to no disk space, yet the reported
    // size is far over the 64 MiB bound used below.
    ASSERT_EQ(::ftruncate(fd, 500LL * 1024 * 1024), 0);
    ::close(fd);

    struct Case { const char* name; std::size_t bound; orv::FileRead state; const char* content; };
    // The bound is inclusive: 100 bytes pass with a bound of 100 and are too large for 99. A link
    // to a regular file is followed. A null content means that the text is not compared.
    const Case cases[] = {
        {"ok.txt", 100, orv::FileRead::Ok, "result\n"},
        {"link", 100, orv::FileRead::Ok, "result\n"},
        {"bound.txt", 100, orv::FileRead::Ok, nullptr},
        {"bound.txt", 99, orv::FileRead::TooLarge, ""},
        {"huge", 64 * 1024 * 1024, orv::FileRead::TooLarge, ""},
        {"fifo", 100, orv::FileRead::NotRegular, ""},
        {"zero", 100, orv::FileRead::NotRegular, ""},
        {"", 100, orv::FileRead::NotRegular, ""},   // the folder itself
        {"absent", 100, orv::FileRead::Missing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.bound));
        // For each refused file the expected content is "", so the old text must be cleared and
        // not left standing.
        std::string content = "stale";
        EXPECT_EQ(orv::readRegularFile(tmp.file(c.name), c.bound, &content), c.state);
        if (c.content) {
            EXPECT_EQ(content, c.content);
        }
        // The content pointer may be null; the state must come out the same when only the check is
        // wanted.
        EXPECT_EQ(orv::readRegularFile(tmp.file(c.name), c.bound, nullptr), c.state);
    }
    EXPECT_STREQ(orv::fileReadText(orv::FileRead::NotRegular), "it is not a regular file");
}

TEST(TextFile, AtomicWriteReplacesAndKeepsMode)
{
    TempDir tmp;
    const std::string path = tmp.file("user.json");
    orvtest::writeBytes(path, "old");
    // The mode must be carried over from the old file, since a replacement is a new file that
    // would otherwise get a mode of its own.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // The length is given because the text holds a zero byte; all 9 bytes must reach the file.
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
    // lstat looks at the link itself; stat would follow it and could not show that the link is
    // still there.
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
        std::string error;
        // 10000 bytes do not fit under the 4096-byte limit, so the write fails partway. The caller
        // gets the system's text for EFBIG, and the old file must not have been touched by then.
        EXPECT_FALSE(orv::writeFileAtomic(path, std::string(10000, 'n'), &error));
        EXPECT_EQ(error, std::strerror(EFBIG));
    }
    EXPECT_EQ(orvtest::readBytes(path), "old content");
    EXPECT_EQ(orv::listFiles(tmp.path()), std::vector<std::string>{"f.txt"}); // temp removed
}

// A set of files: one that cannot be written leaves every other as it was.
TEST(TextFile, FailedFileOfASetChangesNoneOfThem)
{
    TempDir tmp;
    const std::string first = tmp.file("a.inp");
    orvtest::writeBytes(first, "old a");
    // A start value that is no valid index shows that the call really sets it.
    std::size_t failed = 99;
    // The first file could be written, but the folder of the second does not exist. The first
    // keeps its old text, so no target may be replaced until every new text has been written out.
    // The reported index counts from zero.
    EXPECT_FALSE(orv::writeFilesAtomic({{first, "new a"}, {tmp.file("no/b.msh"), "new b"}}, &failed));
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(orvtest::readBytes(first), "old a");
    EXPECT_EQ(orv::listFiles(tmp.path()), std::vector<std::string>{"a.inp"}); // no temp left
    EXPECT_TRUE(orv::writeFilesAtomic({{first, "new a"}, {tmp.file("b.msh"), "new b"}}));
    EXPECT_EQ(orvtest::readBytes(first), "new a");
    EXPECT_EQ(orvtest::readBytes(tmp.file("b.msh")), "new b");
}

TEST(TextFile, AtomicWriteIntoMissingFolderFails)
{
    // A missing folder is not created on the way; the caller has to make it first.
    EXPECT_FALSE(orv::writeFileAtomic("/nonexistent-folder-orv/f.txt", "x"));
}

// What stands at the target and is no regular file stays as it was, and the
// error says what it is. A write that must make a file of its own refuses a
// link to a regular file too, which it would otherwise follow.
TEST(TextFile, AtomicWriteReplacesOnlyRegularOrMissingFiles)
{
    TempDir tmp;
    const std::string target = tmp.file("out.txt");
    const std::string other = tmp.file("other.txt");
    using Make = void (*)(const std::string& dir, const std::string& target);
    // Each case builds its own obstacle at the target. Make is a plain function pointer, which
    // only a lambda without captures converts to, so the folder and the target are passed in.
    struct Case {
        const char* name;
        Make make;
        orv::TargetLink link;
        const char* why;
    };
    const Make toFile = [](const std::string& d, const std::string& t) {
        ::symlink((d + "/other.txt").c_str(), t.c_str());
    };
    const Case cases[] = {
        {"link to a device", [](const std::string&, const std::string& t) { ::symlink("/dev/null", t.c_str()); },
         orv::TargetLink::Follow, "it is a link to something that is not a regular file"},
        {"dangling link", [](const std::string& d, const std::string& t) { ::symlink((d + "/none").c_str(), t.c_str()); },
         orv::TargetLink::Follow, "it is a link that leads to no file"},
        {"link loop", [](const std::string&, const std::string& t) { ::symlink(t.c_str(), t.c_str()); },
         orv::TargetLink::Follow, "it is a link that leads to no file"},
        {"link to a folder", [](const std::string& d, const std::string& t) { ::symlink(d.c_str(), t.c_str()); },
         orv::TargetLink::Follow, "it is a link to something that is not a regular file"},
        {"fifo", [](const std::string&, const std::string& t) { ::mkfifo(t.c_str(), 0600); }, orv::TargetLink::Follow,
         "it is not a regular file"},
        {"folder", [](const std::string&, const std::string& t) { ::mkdir(t.c_str(), 0700); }, orv::TargetLink::Follow,
         "it is not a regular file"},
        {"link to a file, refused", toFile, orv::TargetLink::Refuse, "it is a link"},
        {"fifo, links refused", [](const std::string&, const std::string& t) { ::mkfifo(t.c_str(), 0600); },
         orv::TargetLink::Refuse, "it is not a regular file"},
        {"folder, links refused", [](const std::string&, const std::string& t) { ::mkdir(t.c_str(), 0700); },
         orv::TargetLink::Refuse, "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so a write that slipped through a link to this file would
        // show as changed text.
        orvtest::writeBytes(other, "another file");
        c.make(tmp.path(), target);
        struct stat before;
        // The state is taken with lstat, because stat would fail on the dangling and looping links
        // and describe the wrong file for the others.
        ASSERT_EQ(::lstat(target.c_str(), &before), 0);
        std::string error;
        EXPECT_FALSE(orv::writeFileAtomic(target, "text", &error, c.link));
        EXPECT_EQ(error, c.why);
        struct stat after;
        ASSERT_EQ(::lstat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode); // still the link, FIFO or folder
        // The same inode proves that the object was left alone and not replaced by another of the
        // same kind.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(orvtest::readBytes(other), "another file");
        // Only other.txt and the obstacle itself may be in the folder.
        EXPECT_EQ(orv::listFolder(tmp.path()).size(), 2u); // no temporary file left
        // Clears the target for the next case. unlink cannot remove a folder, so removeFolder
        // comes first and unlink takes whatever else still stands there. One link leads to the
        // temporary folder itself, so the removal must not follow links.
        orv::removeFolder(target);
        ::unlink(target.c_str());
    }
}

TEST(TextFile, ASaveKilledMidwayLeavesATempThatTheNextSaveRemoves)
{
    TempDir tmp;
    const std::string path = tmp.file("big.txt");
    orvtest::writeBytes(path, "old");
    // A child killed by the file size signal in the middle of its write.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With the default action the signal kills the process. If it were ignored, the write
        // would return an error instead and the save could clean up after itself.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit lim;
        ::getrlimit(RLIMIT_FSIZE, &lim);
        // Only the child's own limit is lowered, so the saves that the parent makes later are not
        // affected.
        lim.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        orv::writeFileAtomic(path, std::string(1 << 20, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have died from the signal; a normal exit would mean that the 1 MiB write was
    // never cut short.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(orv::listFiles(tmp.path()).size(), 2u); // the old file and the leftover
    EXPECT_EQ(orvtest::readBytes(path), "old");

    // A temporary file that a live save holds (locked) is not a leftover.
    const std::string live = path + ".tmpLIVE01";
    orvtest::writeBytes(live, "");
    const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    // An flock lock belongs to the open file and not to the process, so the save below meets it as
    // a foreign lock although it runs in this same process. The descriptor stays open until the
    // listing is checked, since closing it would release the lock.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(orv::writeFileAtomic(path, "new"));
    EXPECT_EQ(orvtest::readBytes(path), "new");
    // The killed child's leftover is gone, while the locked file is still there.
    EXPECT_EQ(orv::listFiles(tmp.path()), (std::vector<std::string>{"big.txt", "big.txt.tmpLIVE01"}));
    ::close(held);
}
