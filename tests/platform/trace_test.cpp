// Trace writers: bounds, files moved away under them, in-place rewrites, and
// descriptors that the programs a run starts never inherit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/textfile.h"
#include "platform/trace.h"
#include "testutil.h"

using orvtest::TempDir;

// Drives the trace writers against real files in temporary folders and reads the bytes back. A
// writer is given a path, fed text, and then flushed or destroyed before its file is compared,
// since text may still be held until then. Between writes the tests change what stands at the
// path, by removing, renaming, or placing a link, FIFO or folder there, and check where the next
// text goes. The last test keeps several files open at once and looks for them among the paths a
// child would inherit.
TEST(Trace, ABoundKeepsTheHeadAndCountsTheRest)
{
    TempDir tmp;
    {
        orv::TraceWriter trace(tmp.file("t.txt"), false);
        trace.setLimit(10);
        trace << "0123456789";
        trace << "abc" << "de";
        trace.liftLimit();
        trace << "END";
    }
    EXPECT_EQ(orvtest::readBytes(tmp.file("t.txt")), "0123456789\n... 5 bytes not traced\nEND");

    // One text longer than the bound is cut at the bound, not kept whole.
    {
        orv::TraceWriter trace(tmp.file("long.txt"), false);
        trace.setLimit(4);
        // The line is 1000000 bytes plus its line break, 1000001 in all. Four are kept and 999997
        // are counted as left out. The limit is not lifted here, so the note must come from
        // closing the writer at the end of the block.
        trace.line(std::string(1000000, 'x'));
    }
    EXPECT_EQ(orvtest::readBytes(tmp.file("long.txt")), "xxxx\n... 999997 bytes not traced\n");
}

TEST(Trace, AFileRemovedOrRotatedIsOpenedAgainAtItsPath)
{
    struct Case { const char* name; bool rotate; };
    for (const Case c : {Case{"removed", false}, Case{"rotated", true}}) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string path = tmp.file("run.log");
        orv::TraceWriter trace(path);
        // Before anything is moved the answer must be false, so that a true answer further down
        // can only come from the rename or the unlink.
        EXPECT_FALSE(trace.reopenIfMoved());
        trace.line("one");
        trace.flush();
        if (c.rotate)
            ASSERT_EQ(std::rename(path.c_str(), tmp.file("run.log.1").c_str()), 0);
        else
            ASSERT_EQ(::unlink(path.c_str()), 0);
        // An open descriptor follows the file and not its name. Without this call "two" would land
        // in run.log.1, or in a file that no longer has a name.
        EXPECT_TRUE(trace.reopenIfMoved());
        trace.line("two");
        trace.flush();
        EXPECT_EQ(orvtest::readBytes(path), "two\n");
        if (c.rotate) {
            EXPECT_EQ(orvtest::readBytes(tmp.file("run.log.1")), "one\n");
        }
    }
}

TEST(Trace, ARewrittenTraceHoldsTheLastTextAndIsOpenedOnce)
{
    TempDir tmp;
    const std::string path = tmp.file("last.txt");
    orvtest::OpenCounter counter(tmp.path(), "last.txt");
    orv::RewrittenTrace trace;
    // The last pass is i = 999, which is odd, so "short\n" follows the longer text. Bytes left
    // over from the longer text would show at the end of the file.
    for (int i = 0; i < 1000; ++i)
        trace.rewrite(path, i % 2 ? "short\n" : "a longer text\n");
    EXPECT_EQ(orvtest::readBytes(path), "short\n");
    EXPECT_EQ(counter.opens(), 1);
    // Removed under it: the next text goes to a new file at the path.
    ::unlink(path.c_str());
    trace.rewrite(path, "again\n");
    EXPECT_EQ(orvtest::readBytes(path), "again\n");
}

// A link, FIFO or folder at a trace's name: nothing is written through or
// into it, and the FIFO with no reader blocks nothing.
TEST(Trace, NothingInTheWayOfATraceIsWrittenThrough)
{
    // Three kinds of obstacle times three writers gives nine runs, each in a folder of its own.
    enum class Kind { Link, Fifo, Folder };
    for (const Kind kind : {Kind::Link, Kind::Fifo, Kind::Folder})
        for (const int writer : {0, 1, 2}) {   // a trace, an appended one, a rewritten one
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " " + std::to_string(writer));
            TempDir tmp;
            const std::string outside = tmp.file("outside.txt");
            ASSERT_TRUE(orv::writeFileAtomic(outside, "kept\n"));
            const std::string path = tmp.file("t.txt");
            if (kind == Kind::Link)
                ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0);
            else if (kind == Kind::Fifo)
                ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
            else
                ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
            if (writer == 2) {
                orv::RewrittenTrace trace;
                trace.rewrite(path, "trace\n");
            } else {
                orv::TraceWriter trace(path, writer == 1);
                trace.line("trace");
                trace.flush();
                // The path does not hold a file of this writer, yet it must not report a
                // reopening, as the obstacle is still there.
                EXPECT_FALSE(trace.reopenIfMoved());
            }
            EXPECT_EQ(orvtest::readBytes(outside), "kept\n");
            struct stat st {};
            // lstat looks at the link itself. stat would follow it to outside.txt and could not
            // tell that the link is still in place.
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(kind == Kind::Link ? S_ISLNK(st.st_mode) : kind == Kind::Fifo ? S_ISFIFO(st.st_mode)
                                                                                     : S_ISDIR(st.st_mode));
        }
}

TEST(Trace, ChildProcessesInheritNoTraceOrLogFile)
{
    TempDir tmp;
    orv::TraceWriter appended(tmp.file("appended.txt"), true);
    orv::TraceWriter rewritten(tmp.file("rewritten.txt"), false);
    orv::RewrittenTrace inPlace;
    inPlace.rewrite(tmp.file("inplace.txt"), "x");
    orvtest::writeBytes(tmp.file("read.txt"), "line\n");
    orv::LineReader reader(tmp.file("read.txt"));
    // A file that failed to open would not be inherited either, so the check below means something
    // only once these are open.
    ASSERT_TRUE(appended.isOpen() && rewritten.isOpen() && reader.isOpen());
    const std::string inherited = orvtest::inheritedPaths();
    EXPECT_EQ(inherited.find(tmp.path()), std::string::npos) << inherited;
}
