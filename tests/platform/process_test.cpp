// The process runner: arguments reach the program unchanged, output lands in
// the log file, exit codes and start failures come back.
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/textfile.h"
#include "testutil.h"
#include "timescale.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using orvtest::TempDir;

namespace {
// Builds the text ORV_ARGDUMP is expected to print: one "length:bytes" entry per argument. The
// length in bytes comes first, so an argument that holds a newline or nothing at all still reads
// unambiguously: {"a b", ""} gives "3:a b\n0:\n".
std::string dumped(const std::vector<std::string>& args)
{
    std::string s;
    for (const auto& a : args)
        s += std::to_string(a.size()) + ":" + a + "\n";
    return s;
}

// The plain runner and the guarded one take arguments and report ends alike.
struct Runner {
    const char* name;
    // Both runners are wrapped to one signature, so a test can loop over them and hold them to the
    // same results.
    std::function<orv::RunResult(const std::string&, const std::vector<std::string>&, const orv::RunOptions&)> run;
    orv::RunResult operator()(const std::string& p, const std::vector<std::string>& a, const orv::RunOptions& o) const
    {
        return run(p, a, o);
    }
};

std::vector<Runner> runners()
{
    // The guarded runner gets default guard options here: no stop control is passed, so these runs
    // end only by themselves.
    return {{"plain", [](auto& p, auto& a, auto& o) { return orv::runProgram(p, a, o); }},
            {"guarded", [](auto& p, auto& a, auto& o) { return orv::runGuarded(p, a, o, {}); }}};
}

// Polls until done() holds; false when the deadline passes first.
bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the clock, so done() is called at least once and a condition
    // that turns true during the last sleep still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The number a program wrote into path, once it is there; 0 after the deadline.
pid_t pidIn(const std::string& path)
{
    std::string text;
    // The shell creates the file before echo writes into it, so a read in between can find it
    // empty. Waiting for the newline makes sure the whole number has arrived.
    waitFor([&] { return orv::readFile(path, text) && text.find('\n') != std::string::npos; });
    return static_cast<pid_t>(std::atoi(text.c_str()));
}

// A missing file gives -1, so a test for "> 0" fails alike for a file that is absent and one that
// is still empty.
long long sizeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST(Process, HostileArgumentsArriveUnchangedOneEach)
{
    TempDir tmp;
    // Each text holds something a shell would split, expand or run, or that a careless join would
    // lose, such as the empty argument. The two touch commands and the redirection would leave
    // files behind if a shell ever read them.
    const std::vector<std::string> args = {
        "plain",
        "with space",
        "\"double\" 'single'",
        "a;b && c | d",
        "$(touch " + tmp.file("pwned") + ")",
        "`touch " + tmp.file("pwned2") + "`",
        "line1\nline2",
        "back\\slash\\\\",
        "",
        "*",
        "$HOME ~ %PATH% > out.txt",
        "-c",
        "\xD0\x96 \xE2\x82\xAC \xF0\x9F\x98\x80",
    };
    const std::string log = tmp.file("run.log");
    for (const Runner& run : runners()) {
        SCOPED_TRACE(run.name);
        // The options are the working folder, the log file and whether to append to it. Running
        // inside the temporary folder makes a stray relative "out.txt" land where the check below
        // looks.
        const auto r = run(ORV_ARGDUMP, args, {tmp.path(), log, false});
        ASSERT_TRUE(r.started) << r.error;
        // The helper exits with the number of its arguments, 13 here, so a split or dropped
        // argument shows even without the log.
        EXPECT_EQ(r.exitCode, static_cast<int>(args.size()));
        // The log is reused by the second runner; it matches only because append is false and each
        // run starts it afresh.
        EXPECT_EQ(orvtest::readBytes(log), dumped(args) + "argc=" + std::to_string(args.size()) + "\n");
        EXPECT_FALSE(orv::pathExists(tmp.file("pwned")));
        EXPECT_FALSE(orv::pathExists(tmp.file("pwned2")));
        EXPECT_FALSE(orv::pathExists(tmp.file("out.txt")));
    }
}

TEST(Process, ExitCodesSignalsAndStartFailures)
{
    TempDir tmp;
    struct Case { std::vector<std::string> args; int code; bool signaled; };
    // A death by signal is reported as 128 plus the signal number, so kill -9 gives 137. The
    // signaled flag is what tells it from a program that simply exits with 137.
    const Case cases[] = {
        {{"-c", "exit 0"}, 0, false},
        {{"-c", "exit 7"}, 7, false},
        {{"-c", "exit 255"}, 255, false},
        {{"-c", "kill -9 $$"}, 128 + 9, true},
    };
    for (const Runner& run : runners()) {
        SCOPED_TRACE(run.name);
        for (const auto& c : cases) {
            const auto r = run("sh", c.args, {}); // found through PATH
            ASSERT_TRUE(r.started) << r.error;
            EXPECT_EQ(r.exitCode, c.code) << c.args[1];
            EXPECT_EQ(r.signaled, c.signaled) << c.args[1];
        }

        // A start that fails is told by started and a text in error, never by an exit code: the
        // path is missing, the name is empty, or PATH has no such program.
        const auto missing = run(tmp.file("no-such-program"), {}, {});
        EXPECT_FALSE(missing.started);
        EXPECT_FALSE(missing.error.empty());
        EXPECT_FALSE(run("", {}, {}).started);
        EXPECT_FALSE(run("no-such-program-on-the-path", {}, {}).started);

        // A working folder or log file that cannot be opened fails the start too; the program does
        // not run in another place or without its log.
        const auto badDir = run("sh", {"-c", "exit 0"}, {tmp.file("no-such-folder"), "", false});
        EXPECT_FALSE(badDir.started);
        const auto badLog = run("sh", {"-c", "exit 0"}, {"", tmp.file("no/such/dir/log.txt"), false});
        EXPECT_FALSE(badLog.started);
    }
}

TEST(Process, OutputOfBothStreamsGoesToTheLogAndStdinIsEmpty)
{
    TempDir tmp;
    const std::string log = tmp.file("out.log");
    // read returns at once: standard input is /dev/null, so nothing hangs.
    auto r = orv::runProgram("sh", {"-c", "read x; echo out; echo err 1>&2; pwd"}, {tmp.path(), log, false});
    ASSERT_TRUE(r.started);
    // The lines stand in the order they were written, though one came through standard error: both
    // streams share the log. The pwd line shows that the working folder was applied.
    EXPECT_EQ(orvtest::readBytes(log), "out\nerr\n" + tmp.path() + "\n");

    // With append true the earlier text stays and the new output follows it.
    r = orv::runProgram("sh", {"-c", "echo again"}, {tmp.path(), log, true});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(orvtest::readBytes(log), "out\nerr\n" + tmp.path() + "\nagain\n");

    r = orv::runProgram("sh", {"-c", "echo fresh"}, {tmp.path(), log, false});
    EXPECT_EQ(orvtest::readBytes(log), "fresh\n");
}

TEST(Process, ScriptRunsWithShAndGetsItsArguments)
{
    TempDir tmp;
    const std::string script = tmp.file("Processor run.bat"); // not executable, blank in the name
    // The script prints its parameters in brackets, so "a b" split in two or "$(x)" run as a
    // command would change the line. Exit code 3 must come back as the script's own.
    orvtest::writeBytes(script, "echo \"[$1]\" \"[$2]\"\nexit 3\n");
    const std::string log = tmp.file("script.log");
    const auto r = orv::runScript(script, {"a b", "$(x)"}, {tmp.path(), log, false});
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(orvtest::readBytes(log), "[a b] [$(x)]\n");

    // A relative name that starts with "-" is a file name, not shell options.
    orvtest::writeBytes(tmp.file("-o x.sh"), "echo \"$0 [$1]\"\n");
    // The name is resolved in the working folder. The "-c" after it must reach the script as $1
    // and not be taken by sh as an option of its own.
    const auto dashed = orv::runScript("-o x.sh", {"-c"}, {tmp.path(), log, false});
    ASSERT_TRUE(dashed.started) << dashed.error;
    EXPECT_EQ(dashed.exitCode, 0);
    EXPECT_EQ(orvtest::readBytes(log), "-o x.sh [-c]\n");
}

// A stop ends the program's whole process group, its children too, and the
// caller's wait with it.
TEST(GuardedRun, AStopEndsTheWholeGroup)
{
    struct Case { const char* name; const char* script; int graceMs; int exitCode; };
    // The exit code shows which signal ended the program: 128 + 15 = 143 for the polite stop, 128
    // + 9 = 137 once the grace is over. In the second script the child ignores TERM as well, so
    // only a kill of the whole group ends it.
    const Case cases[] = {
        // Terminated at once.
        {"plain", "sleep 300 & echo $! > child.pid; echo $$ > main.pid; wait", 2000, 128 + SIGTERM},
        // Deaf to termination: killed when the grace has passed.
        {"ignores TERM",
         "trap '' TERM; (trap '' TERM; while :; do sleep 0.05; done) & echo $! > child.pid; echo $$ > main.pid; "
         "while :; do sleep 0.05; done",
         300, 128 + SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        orv::RunControl control;
        orv::GuardOptions guard;
        guard.control = &control;
        guard.graceMs = c.graceMs;
        pid_t mainPid = 0, childPid = 0;
        // runGuarded blocks this thread, so the stop must come from another. It waits for both
        // numbers first, which makes sure that the child exists when the group is stopped. If a
        // file never appears, pidIn gives up after its deadline and the stop is still sent.
        std::thread stopper([&] {
            mainPid = pidIn(tmp.file("main.pid"));
            childPid = pidIn(tmp.file("child.pid"));
            control.stop();
        });
        const auto start = std::chrono::steady_clock::now();
        const auto r = orv::runGuarded("sh", {"-c", c.script}, {tmp.path(), "", false}, guard);
        const double took = secondsSince(start);
        // The join must come before the numbers are read, since the other thread writes them, and
        // before any ASSERT can leave the function: destroying a thread that is still joinable
        // ends the whole test program.
        stopper.join();
        ASSERT_GT(mainPid, 0);
        ASSERT_GT(childPid, 0);
        EXPECT_TRUE(r.started);
        EXPECT_TRUE(r.stopped);
        EXPECT_TRUE(r.signaled);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // A hang's bound: how the group ended tells the exit code.
        EXPECT_LT(took, orvtest::scaled(60));
        EXPECT_FALSE(orvtest::processRuns(mainPid));
        // The child belongs to the shell and not to this process, so its end is polled for and not
        // expected at the very moment the run returns.
        EXPECT_TRUE(waitFor([&] { return !orvtest::processRuns(childPid); })) << "the child outlived the stop";
    }
}

TEST(GuardedRun, AStopBeforeTheStartRunsNothingUntilReset)
{
    TempDir tmp;
    orv::RunControl control;
    orv::GuardOptions guard;
    guard.control = &control;
    // The stop is remembered by the control, so a run that begins later still sees it: stopped is
    // true while started is false, and the missing file proves that no command ran.
    control.stop();
    auto r = orv::runGuarded("sh", {"-c", "touch ran"}, {tmp.path(), "", false}, guard);
    EXPECT_FALSE(r.started);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(orv::pathExists(tmp.file("ran")));
    // The same control and guard serve again after the reset; without it the second run would be
    // refused like the first.
    control.reset();
    r = orv::runGuarded("sh", {"-c", "touch ran"}, {tmp.path(), "", false}, guard);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(orv::pathExists(tmp.file("ran")));
}

// A program's output of any size leaves a log of its head and tail, with
// the count of what was left out between, and its last error line.
TEST(GuardedRun, TheLogKeepsHeadAndTailAndTheLastErrorLine)
{
    TempDir tmp;
    const std::string log = tmp.file("out.log");
    orv::GuardOptions guard;
    // The log may hold 1000 bytes from the start and 1000 from the end, so every check below
    // counts 2000 kept bytes plus the marker between them.
    guard.keepHead = 1000;
    guard.keepTail = 1000;
    const auto r = orv::runGuarded(
        "sh",
        {"-c", "i=0; while [ $i -lt 20000 ]; do echo \"line $i\"; i=$((i+1)); done; "
               "echo 'first error' >&2; echo '*ERROR in deck: bad card' >&2; echo '   ' >&2; echo 'last out'"},
        {tmp.path(), log, false}, guard);
    ASSERT_TRUE(r.started) << r.error;
    // The last line of standard error that is not blank: the three spaces after it are passed
    // over, and "last out" does not count because it went to standard output.
    EXPECT_EQ(r.lastErrorLine, "*ERROR in deck: bad card");
    EXPECT_EQ(r.lastOutputLine, "last out");
    const std::string text = orvtest::readBytes(log);
    const std::string marker =
        "\n... " + std::to_string(r.outputBytes - 2000) + " bytes of output left out ...\n";
    // The numbered lines alone make 70 + 720 + 8100 + 90000 + 110000 = 208890 bytes, far beyond
    // what is kept.
    EXPECT_GT(r.outputBytes, 200000u);
    EXPECT_EQ(r.outputDropped, r.outputBytes - 2000);
    EXPECT_EQ(text.size(), 2000 + marker.size());
    EXPECT_EQ(text.compare(0, 14, "line 0\nline 1\n"), 0);
    // The marker starts right after the 1000 bytes of the head, even if that cuts a line in two.
    EXPECT_EQ(text.substr(1000, marker.size()), marker);
    // The tail: the end of both streams, as they came.
    EXPECT_NE(text.find("*ERROR in deck: bad card\n", 1000 + marker.size()), std::string::npos);
    EXPECT_NE(text.find("line 19999\n", 1000 + marker.size()), std::string::npos);
    EXPECT_NE(text.find("last out\n", 1000 + marker.size()), std::string::npos);

    // Output within the bound is kept whole; no error line, none reported.
    const auto small = orv::runGuarded("sh", {"-c", "echo one; echo two"}, {tmp.path(), log, false}, guard);
    EXPECT_EQ(orvtest::readBytes(log), "one\ntwo\n");
    EXPECT_EQ(small.outputDropped, 0u);
    EXPECT_EQ(small.lastErrorLine, "");
    EXPECT_EQ(small.lastOutputLine, "two");
}

// The caller killed outright (kill -9): its guard ends the program and the
// program's children, and nothing keeps writing.
TEST(GuardedRun, AProgramEndsWhenItsCallerIsKilled)
{
    TempDir tmp;
    const pid_t caller = ::fork();
    ASSERT_GE(caller, 0);
    // The forked child plays the caller. It leaves through _exit, so it can never go on into the
    // parent's half of the test or report results twice.
    if (caller == 0) {
        orv::runGuarded("sh",
                        {"-c", "(while :; do echo x >> beat2; sleep 0.05; done) & echo $! > child.pid; "
                               "echo $$ > main.pid; while :; do echo x >> beat; sleep 0.05; done"},
                        {tmp.path(), "", false}, {});
        ::_exit(0);
    }
    const pid_t mainPid = pidIn(tmp.file("main.pid"));
    const pid_t childPid = pidIn(tmp.file("child.pid"));
    // Both loops must have written before the kill; otherwise files that do not grow later would
    // prove nothing.
    ASSERT_TRUE(waitFor([&] { return sizeOf(tmp.file("beat")) > 0 && sizeOf(tmp.file("beat2")) > 0; }));
    ASSERT_EQ(::kill(caller, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(caller, &status, 0), caller);
    EXPECT_TRUE(waitFor([&] { return !orvtest::processRuns(mainPid) && !orvtest::processRuns(childPid); }))
        << "the program outlived its caller";
    // The sizes are taken once both processes are gone. The loops wrote every 50 ms, so in the 200
    // ms that follow a survivor would add about four lines to its file.
    const long long beat = sizeOf(tmp.file("beat")), beat2 = sizeOf(tmp.file("beat2"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sizeOf(tmp.file("beat")), beat);
    EXPECT_EQ(sizeOf(tmp.file("beat2")), beat2);
}
