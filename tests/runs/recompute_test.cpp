// Recompute modules: their text, and their run in the real interpreter.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/logger.h"
#include "macro/pyengine.h"
#include "libs/bridge/KelApi.h"
#include "macro/Macros.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macrocreate.h"
#include "macro/macroglobals.h"
#include "platform/paths.h"
#include "pyenv.h"
#include "testutil.h"
#include "runs/batchplan.h"
#include "runs/recompute.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

using orvtest::joined;
using testenv::readAll;

namespace {

class Recompute : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::startPython();
        ASSERT_EQ(chdir(testenv::programFolder().c_str()), 0);
    }
    int open(const std::string& name, const std::string& text)
    {
        const std::string path = testenv::programFolder() + "/" + name;
        testenv::writeAll(path, text);
        const std::size_t before = messageList->size();
        orvOpen(path, "", "");
        const int file = static_cast<int>(fileTable.size()) - 1;
        // As the window keeps it: the messages name the file by its tab.
        if (openFilePaths.size() <= static_cast<std::size_t>(file))
            openFilePaths.resize(static_cast<std::size_t>(file) + 1);
        openFilePaths[static_cast<std::size_t>(file)] = path;
        setFileText(file, text);
        CKelApi::SetCurrentFile(file);
        EXPECT_EQ(orvUpdate(file, "", true), "PE000") << joined(testenv::newMessages(before));
        return file;
    }
};

TEST_F(Recompute, ModuleRunsAndStoresTheMathMacros)
{
    const int file = open("beam.orv",
                          "@@orvell type=mono\n"
                          "@@mtype\n"
                          "t str\n"
                          "@@edit\n"
                          "a 2\n"
                          "b 3\n"
                          "t \"x\"\n"
                          "@@math\n"
                          "y = a*b \" product\n"
                          "n = len(t)\n"
                          "@@func\n"
                          "def proc_make():\n"
                          "    macroAPI.append_line(1, 'made ' + str(a))\n"
                          "@@end\n"
                          "@label num=1\n");
    Macros& m = (*macrores)[file];
    // The iteration's values, one of them a text Python must read back exactly.
    m.values["a"] = "5";
    m.values["t"] = "it's \\ \"q\"\nnext";
    const std::size_t before = messageList->size();
    ASSERT_TRUE(runRecompute(0, file, {{"a", {"5"}}}));
    EXPECT_TRUE(testenv::newMessages(before).empty()) << joined(testenv::newMessages(before));
    EXPECT_EQ(std::atof(m.GetMacro("y", false).c_str()), 15);
    EXPECT_EQ(std::atof(m.GetMacro("n", false).c_str()), 15);
    // The run's module goes to the launch's scripts, none to the working folder.
    EXPECT_FALSE(orv::pathExists(macroModuleName(file) + ".py"));
    const std::string module = readAll(macroModulePath(file));
    EXPECT_NE(module.find("t= str('it\\'s \\\\ \"q\"\\nnext')\n"), std::string::npos) << module;
    // The label blocks were emptied before proc_make filled them again,
    // with the iteration's value.
    const std::string label = joined(GetBlockData(file, "label1"));
    EXPECT_NE(label.find("made 5"), std::string::npos) << label;
    EXPECT_EQ(label.find("made 2"), std::string::npos) << label;

    // A batch value of a math macro stays as set.
    m.values["y"] = "100";
    ASSERT_TRUE(runRecompute(1, file, {{"y", {"100"}}}));
    EXPECT_EQ(std::atof(m.GetMacro("y", false).c_str()), 100);
    const std::string again = joined(GetBlockData(file, "label1"));
    EXPECT_EQ(again.find("made"), again.rfind("made")) << again;
}

// A batch of many runs leaves no module per run in the interpreter: each
// run's module and what it made are gone once the run's values are worked out.
TEST_F(Recompute, EachRunsModuleIsFreedAfterIt)
{
    const int file = open("runs.orv", "@@orvell type=mono\n@@edit\na 2\n@@math\ny = a+1\n@@func\n"
                                      "class Mark:\n    pass\nMARK = Mark()\nimport weakref\n"
                                      "sys.orvMarks = getattr(sys, 'orvMarks', []) + [weakref.ref(MARK)]\n"
                                      "def proc_make():\n    return MARK\n@@end\nx\n");
    testenv::runPython("import sys\nsys.orvMarks = []\n");
    for (int run = 20; run < 23; ++run) {
        (*macrores)[file].values["a"] = std::to_string(run);
        ASSERT_TRUE(runRecompute(run, file, {{"a", {std::to_string(run)}}}));
        EXPECT_EQ(std::atof((*macrores)[file].GetMacro("y", false).c_str()), run + 1);
    }
    // The file's own module holds what its last pass made, as after a
    // single run; nothing of the runs before stays.
    EXPECT_EQ(testenv::evalPython("sum(m() is not None for m in __import__('sys').orvMarks)"), "1");
}

namespace {

// Runs the test named name of this program again in a process of its own,
// whose interpreter and heap nothing ran in before, and says it passed there;
// false in that process, where the test itself goes on.
bool ranInFreshProcess(const char* name)
{
    if (std::getenv("ORV_FRESH_INTERPRETER"))
        return false;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    FILE* child = popen(("ORV_FRESH_INTERPRETER=1 '" + self + "' --gtest_filter=" + name + " 2>&1").c_str(), "r");
    EXPECT_NE(child, nullptr);
    if (!child)
        return true;
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, child)) > 0;)
        output.append(buffer, n);
    EXPECT_EQ(pclose(child), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    return true;
}

} // namespace

// The first batch run after the file's first parse sets aside what the
// file's module made, so the later runs' collections no longer look at it
// all (a file importing numpy paid for its every object per run). Only a
// fresh interpreter shows it.
TEST_F(Recompute, ABatchAfterTheFirstParseSetsAsideWhatTheFileMade)
{
    if (ranInFreshProcess("Recompute.ABatchAfterTheFirstParseSetsAsideWhatTheFileMade"))
        return;
    const int file = open("fresh.orv", "@@orvell type=mono\n@@edit\na 2\n@@math\ny = a+1\n@@func\n"
                                       "KEPT = [[n] for n in range(50000)]\n@@end\nx\n");
    for (int run = 0; run < 3; ++run) {
        (*macrores)[file].values["a"] = std::to_string(run);
        ASSERT_TRUE(runRecompute(run, file, {{"a", {std::to_string(run)}}}));
        EXPECT_EQ(std::atof((*macrores)[file].GetMacro("y", false).c_str()), run + 1);
    }
    EXPECT_GE(std::stol(testenv::evalPython("__import__('gc').get_freeze_count()")), 50000);
}

// Each run of a batch compiles a module of the file's code, some 200 kB for
// 2,000 math lines, and frees it once its values are worked out. The memory
// the first run took serves the later ones, and no more is held: handed back
// to the system after each run, it was taken again page by page by the
// next, about a quarter of a Python-heavy batch's time. Counted in a fresh
// process, whose heap holds nothing of other tests.
TEST_F(Recompute, LaterRunsReuseTheMemoryTheFirstFreed)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator holds freed memory back on purpose, so every run takes new pages";
#endif
    if (ranInFreshProcess("Recompute.LaterRunsReuseTheMemoryTheFirstFreed"))
        return;
    std::string text = "@@orvell type=mono\n@@edit\na 2\n@@math\n";
    for (int i = 0; i < 2000; ++i)
        text += "m" + std::to_string(i) + " = a*" + std::to_string(i) + " + math.sqrt(" + std::to_string(i) + ")\n";
    const int file = open("heavy.orv", text + "@@end\nx\n");
    const auto pagesTaken = [] {
        struct rusage u {};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_minflt;
    };
    const auto residentPages = [] {
        long size = 0, resident = 0;
        std::ifstream("/proc/self/statm") >> size >> resident;
        return resident;
    };
    std::vector<long> taken, resident;
    for (int run = 0; run < 6; ++run) {
        (*macrores)[file].values["a"] = std::to_string(run);
        const long before = pagesTaken();
        ASSERT_TRUE(runRecompute(run, file, {{"a", {std::to_string(run)}}}));
        taken.push_back(pagesTaken() - before);
        resident.push_back(residentPages());
        EXPECT_NEAR(std::atof((*macrores)[file].GetMacro("m3", false).c_str()), run * 3 + std::sqrt(3.0), 1e-9);
    }
    std::string counts;
    for (long n : taken)
        counts += " " + std::to_string(n);
    // The first run takes what a run needs (some 2,000 pages), each later one
    // took as much again.
    for (std::size_t run = 2; run < taken.size(); ++run)
        EXPECT_LT(taken[run], taken[0] / 3) << "pages taken by each run:" << counts;
    EXPECT_LT(resident.back() - resident[1], taken[0] / 3) << "pages taken by each run:" << counts;
}

TEST_F(Recompute, NoProcMakeIsNoFailure)
{
    const int file = open("plain.orv", "@@orvell type=mono\n@@edit\na 2\n@@math\ny = a+1\n@@end\n");
    const std::size_t before = messageList->size();
    ASSERT_TRUE(runRecompute(2, file, {}));
    EXPECT_TRUE(testenv::newMessages(before).empty()) << joined(testenv::newMessages(before));
    EXPECT_EQ(std::atof((*macrores)[file].GetMacro("y", false).c_str()), 3);
}

// A math line that fails is named with its file, whichever line it is and
// wherever below it the error arose; the interpreter's report follows and
// ends with the file's line Python ran.
TEST_F(Recompute, AFailingMathLineIsNamed)
{
    struct Case {
        const char* name;
        const char* blocks;   // after "@@edit\na 2\n": fine for a 2
        const char* value;    // the run's value of a
        const char* line;     // the math line named
        const char* error;    // a piece of the report
        const char* ran;      // the line of the file Python ran
    };
    const Case cases[] = {
        {"the only line", "@@math\ny = a+1\n", "oops", "y = a+1", "TypeError", "line 5 of bad.orv: y = a+1"},
        {"the second line", "@@math\ny = a+1 \" first\nz = 1/(y-2) \" second\n", "1", "z = 1/(y-2)",
         "ZeroDivisionError", "line 6 of bad.orv: z = 1/(y-2) \" second"},
        {"in a function it calls", "@@math\nz = f(a)\n@@func\ndef f(v):\n    return 1/(v-1)\n", "1", "z = f(a)",
         "ZeroDivisionError", "line 8 of bad.orv: return 1/(v-1)"},
        // A value that is no number fails where the line's value is stored.
        {"a text as its value", "@@math\ny = a*1\n", "oops", "y = a*1", "the value of 'y' must be a number, not str",
         "line 5 of bad.orv: y = a*1"},
    };
    int iteration = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int file = open("bad.orv", std::string("@@orvell type=mono\n@@edit\na 2\n") + c.blocks + "@@end\n");
        (*macrores)[file].values["a"] = c.value;
        const std::size_t before = messageList->size();
        ASSERT_TRUE(runRecompute(iteration++, file, {{"a", {c.value}}}));
        const std::vector<std::string> added = testenv::newMessages(before);
        ASSERT_EQ(added.size(), 1u) << joined(added);
        const std::string expected = FillPlaceholders(messageTable.at("PE034"), "bad.orv", c.line) + "\nError text : ";
        EXPECT_EQ(MessageWithoutTime(added[0]).rfind(expected, 0), 0u) << added[0];
        EXPECT_NE(added[0].find(c.error), std::string::npos) << added[0];
        EXPECT_NE(added[0].find(std::string("The error stands at ") + c.ran + "\n"), std::string::npos) << added[0];
        EXPECT_EQ(added[0].find("edit_info"), std::string::npos) << added[0];
    }
}

// A proc_make that fails in a batch run is named, with the file's line it
// failed at.
TEST_F(Recompute, AFailingProcMakeIsNamed)
{
    const int file = open("make.orv", "@@orvell type=mono\n@@edit\na 2\n@@func\ndef proc_make():\n"
                                      "    b = 1\n    return b/(a-2)\n@@end\n");
    const std::size_t before = messageList->size();
    ASSERT_TRUE(runRecompute(40, file, {{"a", {"2"}}}));
    const std::vector<std::string> added = testenv::newMessages(before);
    ASSERT_EQ(added.size(), 1u) << joined(added);
    EXPECT_EQ(MessageWithoutTime(added[0]).rfind("Error during operation of the proc_make() function\nError text : ", 0),
              0u) << added[0];
    EXPECT_NE(added[0].find("ZeroDivisionError"), std::string::npos) << added[0];
    EXPECT_NE(added[0].find("The error stands at line 7 of make.orv: return b/(a-2)\n"), std::string::npos) << added[0];
}

} // namespace

namespace {

// The shipped cantilever's load loop: each iteration's theory value follows its load.
TEST_F(Recompute, SampleLoadLoopRecomputesTheTheory)
{
    const char* runtime = std::getenv("ORVELL_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    const std::string text = readAll(std::string(runtime) + "/Sample/cantilever.orv");
    ASSERT_FALSE(text.empty());
    const int file = open("cantilever.orv", text);
    ASSERT_TRUE(CheckBlock(file, "batch"));
    BatchPlan plan;
    ASSERT_TRUE(readBatchPlan(file, plan)) << plan.badLine;
    ASSERT_EQ(plan.iterations, 3);
    EXPECT_EQ(plan.batchVars.at("load"), (std::vector<std::string>{"5000", "10000", "15000"}));

    Macros& m = (*macrores)[file];
    double first = 0;
    for (int i = 0; i < plan.iterations; ++i) {
        SCOPED_TRACE(i);
        for (const auto& [name, values] : plan.batchVars)
            m.values[name] = batchValue(values, i);
        const std::size_t before = messageList->size();
        ASSERT_TRUE(runRecompute(10 + i, file, plan.batchVars));
        EXPECT_TRUE(testenv::newMessages(before).empty()) << joined(testenv::newMessages(before));
        const double theory = std::atof(m.GetMacro("theory", false).c_str());
        if (i == 0)
            first = theory;
        EXPECT_NEAR(theory, first * (i + 1), 1e-9 * theory);
    }
    EXPECT_NEAR(first, 1.9047619 / 2, 1e-6);
}

} // namespace
