// What a run reads from and writes into its folder, with real processors:
// only the run's own regular files are read or copied, never what a link
// leads to, and a file of the run that cannot be written (a real full disk)
// fails the run instead of leaving it half-written.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "macro/macroglobals.h"
#include "openfile.h"
#include "pyenv.h"
#include "recordedboxes.h"
#include "runs/runstate.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testenv::readAll;
using testenv::writeAll;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A result of one real property, written whole.
const char* const kWriteResult =
    "printf '{ \"G\": { \"Properties\": { \"p\": { \"vartype\": \"real\", \"value\": 1.5, \"tolerance\": 0.1 } } } }\\n'"
    " > \"$1/_property.txt\" || exit 1\n";

// A plain file with a doc block, two runs of it in a batch. leave goes to
// the processor: a single run's is the edit value, a batch's second run's
// the plan's (its first run leaves the disk alone).
std::string deck(int leave = -1)
{
    const std::string n = std::to_string(leave);
    return "@@orvell type=mono ext=txt\n@@edit\nx 1\nleave " + n + "\n@@param\nleave\n"
           "@@doc num=1 tag=notes dofile=1\nnotes\n@@list\nx 1 2\nleave -1 " + n + "\n@@batch\n@@end\nvalue {x}\n";
}

const char* const kUnwritten = "Unable to write file ";
const char* const kUnread = "Error while reading the result file ";

class RunFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(freshRunProgram(program, {}));
        fs::create_directories(sessionPath);
        state.setRunBoxService(&boxes);
        outside = program + "/outside";
        layOutside();
    }

    // Files outside the sessions folder that a run may never read or change.
    void layOutside()
    {
        fs::create_directories(outside + "/folder");
        writeAll(outside + "/secret.txt", kSecret);
        writeAll(outside + "/folder/secret.txt", kSecret);
        writeAll(outside + "/result.txt", "{ \"G\": { \"Properties\": { \"p\": { \"vartype\": \"str\", \"value\": \""
                                          + std::string(kSecret) + "\" } } } }\n");
    }

    // A static processor (and packet program) of script text, run by /bin/sh.
    void processor(const std::string& name, const std::string& script, const std::string& packet = "")
    {
        writeAll(program + "/processors/static/" + name + ".sh", "#!/bin/sh\n" + script);
        std::string packetName;
        if (!packet.empty()) {
            packetName = name + "_packet.sh";
            writeAll(program + "/processors/static/" + packetName, "#!/bin/sh\n" + packet);
        }
        state.processors[name] =
            ProcInfo(1, name, "txt", name + ".sh", packetName, "S", "S", 0, 1, {"txt"}, false, "");
    }

    // The file run once, in a fresh sessions folder; the run's result.
    bool run(const std::string& proc, bool batch)
    {
        for (const fs::directory_entry& e : fs::directory_iterator(sessionPath))
            fs::remove_all(e.path());
        state.sessionCounter = 0;
        state.tabSessions.clear();
        boxes.boxes.clear();
        file = openRunFile(program, "deck.txt", deck(), batch);
        before = messageList->size();
        return batch ? state.PacketProcess(proc, file) : state.Process(proc, file);
    }

    std::string messages() const { return orvtest::joined(testenv::newMessages(before)); }

    // Every regular file below the sessions folder that holds the secret.
    std::vector<std::string> secretsInSessions() const
    {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(sessionPath))
            if (fs::is_regular_file(fs::symlink_status(e.path())) && contains(readAll(e.path().string()), kSecret))
                found.push_back(e.path().string());
        return found;
    }

    static constexpr const char* kSecret = "secret of another folder";
    std::string program;
    std::string outside;
    RunState state;
    RecordedBoxes boxes;
    int file = -1;
    std::size_t before = 0;
};

// What a processor leaves in its folder that is no file of the run's own: a
// link to a good result or a file elsewhere, a "_REPORT" that is a link, a
// FIFO, or a link put where the run writes its own files. Each is refused
// (PF002 for what would be read, FE002 for what would be written), the run
// fails, and nothing outside is read, copied or changed.
TEST_F(RunFolder, OnlyTheRunsOwnRegularFilesAreReadOrCopied)
{
    struct Case {
        const char* name;
        bool batch;
        std::string script;   // after a whole result and a report r.txt are written into "$1"
        std::string packet;   // the batch's packet program; none when empty
        const char* refusal;  // the message the run fails with; null: it completes
        std::string named;    // what that message names, below the sessions folder
        std::vector<std::string> reports;   // the batch's "_REPORT" afterwards
    };
    const std::string link = "ln -sf " + outside;
    const std::string linkedResult = link + "/result.txt \"$1/_property.txt.l\" && "
                                            "mv -f \"$1/_property.txt.l\" \"$1/_property.txt\"\n";
    const std::vector<Case> cases = {
        {"a result linked to a good one elsewhere", false, linkedResult, "", kUnread, "/001/_property.txt", {}},
        {"a run's result linked in a batch", true, linkedResult, "", kUnread, "/001/01/_property.txt", {}},
        {"a packet result linked", true, "", link + "/result.txt \"$1/_property.txt\"\n", kUnread,
         "/001/_property.txt", {"r01.txt", "r02.txt"}},
        {"a report linked to a file elsewhere", true, link + "/secret.txt \"$1/_REPORT/secret.txt\"\n", "", kUnread,
         "/001/01/_REPORT/secret.txt", {"r01.txt"}},
        {"a report folder linked to a folder elsewhere", true,
         "rm -r \"$1/_REPORT\" && " + link + "/folder \"$1/_REPORT\"\n", "", kUnread, "/001/01/_REPORT", {}},
        {"a FIFO among the reports", true, "mkfifo \"$1/_REPORT/pipe\"\n", "", kUnread, "/001/01/_REPORT/pipe",
         {"r01.txt"}},
        {"a report copy's name linked in the batch's folder", true,
         link + "/secret.txt \"$1/../_REPORT/r02.txt\"\n", "", nullptr, "", {"r01.txt", "r02.txt"}},
        {"the description linked to a file elsewhere", false,
         "rm \"$1/_session.txt\" && " + link + "/secret.txt \"$1/_session.txt\"\n", "", kUnwritten,
         "/001/_session.txt", {}},
        {"the finish stamp's name linked", false, link + "/secret.txt \"$1/_finish.txt\"\n", "", kUnwritten,
         "/001/_finish.txt", {}},
        {"the file for the processor to add to linked", true, link + "/secret.txt \"$1/cummulativeRes.txt\"\n", "",
         kUnwritten, "/001/01/cummulativeRes.txt", {}},
        {"own reports and a sub-folder", true, "mkdir \"$1/_REPORT/sub\" && echo in > \"$1/_REPORT/sub/in.txt\"\n",
         "", nullptr, "", {"r01.txt", "r02.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layOutside();
        processor("leaver", std::string(kWriteResult) + "mkdir -p \"$1/_REPORT\" && echo own > \"$1/_REPORT/r.txt\"\n" +
                                c.script,
                  c.packet);
        const bool done = run("leaver", c.batch);
        const std::string log = messages();
        EXPECT_EQ(done, !c.refusal) << log;
        ASSERT_FALSE(boxes.titles().empty());
        if (c.refusal) {
            EXPECT_TRUE(contains(log, c.refusal + sessionPath + c.named)) << log;
            EXPECT_EQ(boxes.titles().back(), "Task Failed");
        } else {
            EXPECT_EQ(boxes.titles(), std::vector<std::string>{"Task Complete"}) << log;
        }
        if (c.batch) {
            std::vector<std::string> reports;
            for (const auto& e : fs::directory_iterator(sessionPath + "/001/_REPORT"))
                reports.push_back(e.path().filename().string());
            std::sort(reports.begin(), reports.end());
            EXPECT_EQ(reports, c.reports);
        }
        // Nothing of what the links lead to was read, copied or changed.
        EXPECT_EQ(secretsInSessions(), std::vector<std::string>{});
        for (const char* secret : {"/secret.txt", "/folder/secret.txt"})
            EXPECT_EQ(readAll(outside + secret), kSecret) << secret;
        for (const SessionResult& r : state.tabSessions[file]) {
            for (const auto& group : r.propValues)
                for (const auto& [name, values] : group)
                    for (const std::string& v : values)
                        EXPECT_FALSE(contains(v, kSecret)) << name;
            for (const auto& group : r.groupValues)
                for (const auto& [name, value] : group)
                    EXPECT_FALSE(contains(value, kSecret)) << name;
        }
    }
}

// A small real filesystem for the sessions folder, filled to the brim.
class FullDisk : public RunFolder {
protected:
    void SetUp() override
    {
        RunFolder::SetUp();
        if (HasFatalFailure())
            return;
        if (::mount("tmpfs", sessionPath.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
            ASSERT_TRUE(errno == EPERM || errno == EACCES) << std::strerror(errno);
            GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << std::strerror(errno)
                         << "): the full-disk runs need root or CAP_SYS_ADMIN";
        }
        mounted = true;
        // Each written file takes pages of 4 KiB: the result's and a report.
        processor("filler", std::string(kWriteResult) +
                                "mkdir -p \"$1/_REPORT\" && echo report > \"$1/_REPORT/r.txt\" || exit 1\n"
                                "for n do :; done\n[ \"$n\" -lt 0 ] && exit 0\n"
                                "dd if=/dev/zero of=\"$1/fill\" bs=4096 2>/dev/null\n"
                                "truncate -s $(( $(stat -c %s \"$1/fill\") - n * 4096 )) \"$1/fill\"\n");
    }
    void TearDown() override
    {
        if (mounted)
            ::umount2(sessionPath.c_str(), MNT_DETACH);
    }

    // Fills the sessions folder but for free pages, in a file no run reads.
    void leaveFree(int pages)
    {
        const std::string path = sessionPath + "/.filled";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const std::string page(4096, 'f');
        while (::write(fd, page.data(), page.size()) > 0) {
        }
        const off_t size = ::lseek(fd, 0, SEEK_END);
        ASSERT_EQ(::ftruncate(fd, std::max<off_t>(0, size - 4096 * static_cast<off_t>(pages))), 0);
        ::close(fd);
    }

    // The file run with free pages left before it (-1: none taken) and
    // its processor leaving leave pages free; what it said and did. Every
    // run either completes with all its files whole, or fails naming a
    // file of its own it could not write (or the processor's own failure).
    void runFilled(bool batch, int free, int leave, std::set<std::string>& unwritten, bool& completed)
    {
        SCOPED_TRACE((batch ? "batch, " : "single run, ") + std::to_string(free) + " pages free, " +
                     std::to_string(leave) + " left by the processor");
        for (const fs::directory_entry& e : fs::directory_iterator(sessionPath))
            fs::remove_all(e.path());
        if (free >= 0) {
            ASSERT_NO_FATAL_FAILURE(leaveFree(free));
        }
        state.sessionCounter = 0;
        state.tabSessions.clear();
        boxes.boxes.clear();
        file = openRunFile(program, "deck.txt", deck(leave), batch);
        before = messageList->size();
        completed = batch ? state.PacketProcess("filler", file) : state.Process("filler", file);
        const std::vector<std::string> log = testenv::newMessages(before);
        ASSERT_FALSE(boxes.titles().empty());
        if (completed) {
            EXPECT_EQ(boxes.titles().back(), "Task Complete");
            ASSERT_EQ(state.tabSessions[file].size(), 1u);
            for (const std::string& run : batch ? std::vector<std::string>{"/001/01", "/001/02"}
                                                : std::vector<std::string>{"/001"}) {
                const std::string session = readAll(sessionPath + run + "/_session.txt");
                EXPECT_EQ(readAll(sessionPath + run + "/_finish.txt").size(), 9u) << run;
                EXPECT_TRUE(contains(session, "FinishTime : \"")) << session;
                EXPECT_FALSE(contains(session, "FinishTime : \"\"")) << session;
                EXPECT_TRUE(contains(session, "SessionSize : ")) << session;
            }
            if (batch) {
                EXPECT_EQ(readAll(sessionPath + "/001/_REPORT/r02.txt"), "report\n");
            }
            return;
        }
        const std::string all = orvtest::joined(log);
        if (!batch) {
            EXPECT_TRUE(state.tabSessions[file].empty());
        }
        // Why: a file of its own it could not write, or its processor, which
        // could not write its result, exiting with another status.
        const std::string prefix = kUnwritten + sessionPath;
        bool named = false;
        for (const std::string& m : log) {
            const std::size_t at = m.find(prefix);
            if (at == std::string::npos)
                continue;
            EXPECT_TRUE(contains(m, "No space left on device")) << m;
            const std::size_t from = at + std::strlen(kUnwritten);
            unwritten.insert(fs::path(m.substr(from, m.find(" : ", from) - from)).filename().string());
            named = true;
        }
        if (named) {
            EXPECT_EQ(boxes.titles().back(), "Task Failed") << all;
        } else {
            EXPECT_TRUE(contains(all, "exit status 1")) << "failed without saying why: " << all;
        }
    }

    bool mounted = false;
};

// Every fill level of the disk, before the run and after its processor:
// the run completes whole or fails on the first file it cannot write, and
// each file of the run is the one that fails at some level.
TEST_F(FullDisk, EveryFileOfARunIsWrittenWholeOrFailsTheRun)
{
    struct Case {
        bool batch;
        std::set<std::string> files;   // each fails the run at some level
    };
    const std::vector<Case> cases = {
        {false, {"deck.txt", "_start.txt", "_path.txt", "ref.txt", "_session.txt", "charts.json",
                 "_doc-001-notes.txt", "_finish.txt"}},
        {true, {"deck.txt", "_start.txt", "_path.txt", "ref.txt", "_session.txt", "_doc-001-notes.txt",
                "_finish.txt", "r01.txt", "r02.txt", "charts.json"}},
    };
    for (const Case& c : cases) {
        std::set<std::string> unwritten;
        bool completed = false;
        // Pages left before the run, fewer than it needs, up to enough.
        int free = 0;
        for (; free < 40 && !completed; ++free)
            ASSERT_NO_FATAL_FAILURE(runFilled(c.batch, free, -1, unwritten, completed));
        EXPECT_TRUE(completed) << "no run completed with " << free << " pages free";
        // Pages the processor leaves for what the run writes after it.
        completed = false;
        for (int leave = 0; leave < 10 && !completed; ++leave)
            ASSERT_NO_FATAL_FAILURE(runFilled(c.batch, -1, leave, unwritten, completed));
        EXPECT_TRUE(completed);
        EXPECT_EQ(unwritten, c.files);
    }
}

} // namespace
