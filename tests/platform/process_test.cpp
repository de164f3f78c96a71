// The process runner: arguments reach the program unchanged, output lands in
// the log file, exit codes and start failures come back.
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/process.h"
#include "testutil.h"

using orvtest::TempDir;

namespace {
std::string dumped(const std::vector<std::string>& args)
{
    std::string s;
    for (const auto& a : args)
        s += std::to_string(a.size()) + ":" + a + "\n";
    return s;
}
} // namespace

TEST(Process, HostileArgumentsArriveUnchangedOneEach)
{
    TempDir tmp;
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
    const auto r = orv::runProgram(ORV_ARGDUMP, args, {tmp.path(), log, false});
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exitCode, static_cast<int>(args.size()));
    EXPECT_EQ(orvtest::readBytes(log), dumped(args) + "argc=" + std::to_string(args.size()) + "\n");
    EXPECT_FALSE(orv::pathExists(tmp.file("pwned")));
    EXPECT_FALSE(orv::pathExists(tmp.file("pwned2")));
    EXPECT_FALSE(orv::pathExists(tmp.file("out.txt")));
}

TEST(Process, ExitCodesSignalsAndStartFailures)
{
    TempDir tmp;
    struct Case { std::vector<std::string> args; int code; bool signaled; };
    const Case cases[] = {
        {{"-c", "exit 0"}, 0, false},
        {{"-c", "exit 7"}, 7, false},
        {{"-c", "exit 255"}, 255, false},
        {{"-c", "kill -9 $$"}, 128 + 9, true},
    };
    for (const auto& c : cases) {
        const auto r = orv::runProgram("sh", c.args); // found through PATH
        ASSERT_TRUE(r.started) << r.error;
        EXPECT_EQ(r.exitCode, c.code) << c.args[1];
        EXPECT_EQ(r.signaled, c.signaled) << c.args[1];
    }

    const auto missing = orv::runProgram(tmp.file("no-such-program"), {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.error.empty());
    EXPECT_FALSE(orv::runProgram("", {}).started);

    const auto badDir = orv::runProgram("sh", {"-c", "exit 0"}, {tmp.file("no-such-folder"), "", false});
    EXPECT_FALSE(badDir.started);
    const auto badLog = orv::runProgram("sh", {"-c", "exit 0"}, {"", tmp.file("no/such/dir/log.txt"), false});
    EXPECT_FALSE(badLog.started);
}

TEST(Process, OutputOfBothStreamsGoesToTheLogAndStdinIsEmpty)
{
    TempDir tmp;
    const std::string log = tmp.file("out.log");
    // read returns at once: standard input is /dev/null, so nothing hangs.
    auto r = orv::runProgram("sh", {"-c", "read x; echo out; echo err 1>&2; pwd"}, {tmp.path(), log, false});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(orvtest::readBytes(log), "out\nerr\n" + tmp.path() + "\n");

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
    orvtest::writeBytes(script, "echo \"[$1]\" \"[$2]\"\nexit 3\n");
    const std::string log = tmp.file("script.log");
    const auto r = orv::runScript(script, {"a b", "$(x)"}, {tmp.path(), log, false});
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(orvtest::readBytes(log), "[a b] [$(x)]\n");

    // A relative name that starts with "-" is a file name, not shell options.
    orvtest::writeBytes(tmp.file("-o x.sh"), "echo \"$0 [$1]\"\n");
    const auto dashed = orv::runScript("-o x.sh", {"-c"}, {tmp.path(), log, false});
    ASSERT_TRUE(dashed.started) << dashed.error;
    EXPECT_EQ(dashed.exitCode, 0);
    EXPECT_EQ(orvtest::readBytes(log), "-o x.sh [-c]\n");
}
