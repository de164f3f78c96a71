// debugAPI under a real embedded interpreter: the files it writes, break windows, callbacks and argument errors.
#include "Crandle.h"
#include "embed.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs short Python snippets against the debugAPI module inside the test process and compares the
// files it writes, the state Crandle keeps and the snippet's own results with exact text. The
// fixture moves each test into a fresh temporary folder, so relative names such as run.log and
// logs/traceTG.txt land there, and resets the callbacks with the file-level vectors they share.
// The callbacks record what they were shown and answer from a queue, so a test fills the queue
// before it runs its snippet. Time stamps become T before whole files are compared. One test
// instead spawns the host program as a separate process and checks its exit code and captured
// output.
extern char** environ;

namespace fs = std::filesystem;
using crandle_host::eval;
using crandle_host::run;

namespace {

// What the host saw inside its callbacks.
struct BreakSeen {
    int code;
    std::string breakLine, debugMsg, trace, logPath;
};

// Kept at file level because the callbacks are free functions that cannot reach the fixture; SetUp
// empties them so that nothing carries over between tests.
std::vector<BreakSeen> breaks;
std::vector<std::string> values;
// Replies for the coming callbacks, taken from the front, one per call, by both the break and the
// value handler.
std::deque<std::string> answers;
bool throwFromHandler = false;

// An empty queue is no error: the fallback lets a test that does not care about the reply leave
// the queue alone.
std::string nextAnswer(const std::string& fallback)
{
    if (answers.empty())
        return fallback;
    std::string a = answers.front();
    answers.pop_front();
    return a;
}

std::string onBreak(int code)
{
    // Throws before anything is recorded or taken from the queue, so a refused break leaves no
    // trace in the shared state.
    if (throwFromHandler)
        throw std::runtime_error("host refused the break");
    // The getters are read during the call, since the next break replaces the break line and the
    // message they return.
    breaks.push_back({code, Crandle::GetBreakLine(), Crandle::GetDebugMsg(), Crandle::GetTrace(),
                      Crandle::GetLogPath()});
    return nextAnswer("go");
}

std::string onValue(std::string value)
{
    values.push_back(value);
    // The prefix proves that the reply came through this handler: the value 1.5e3 comes back to
    // the script as ok:1.5e3.
    return nextAnswer("ok:" + value);
}

std::string readFile(const fs::path& p)
{
    // Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as an
    // empty string, so a comparison with "" holds for a missing file as well as for an empty one.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::string stampOf(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    // Local time without zero padding, and tm_mon counts from 0: 5 March, 09:04:07 gives "5.3
    // 9:4:7".
    return std::to_string(tm.tm_mday) + "." + std::to_string(tm.tm_mon + 1) + " " + std::to_string(tm.tm_hour) +
           ":" + std::to_string(tm.tm_min) + ":" + std::to_string(tm.tm_sec);
}

// Every line that starts with a time stamp of a second in [from, now] gets "T"
// in its place, so whole files compare exactly.
std::string stamped(const std::string& text, std::time_t from)
{
    std::vector<std::string> stamps;
    // One candidate for each second since the test began, as the lines of one snippet may fall in
    // different seconds. The space at the end stops a stamp ending in ":1" from matching a line
    // stamped ":12".
    for (std::time_t t = from; t <= std::time(nullptr); ++t)
        stamps.push_back(stampOf(t) + " ");
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // The line keeps its line end, so text that is not a stamp passes through byte for byte,
        // including a last line without one.
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos + 1);
        for (const auto& s : stamps) {
            if (line.compare(0, s.size(), s) == 0) {
                line = "T " + line.substr(s.size());
                break;
            }
        }
        out += line;
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

class Crandle_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(crandle_host::startPython());
        // The working folder belongs to the whole process, so it is remembered here and put back
        // in TearDown.
        home = fs::current_path();
        tmp = std::make_unique<orvtest::TempDir>();
        dir = tmp->path();
        // The module does not make this folder itself; without it the trace and handler files are
        // not written, which some tests below rely on.
        fs::create_directory(dir / "logs");
        fs::current_path(dir);
        // Taken before any snippet runs, so that every stamp written by the test lies in the range
        // that stamped() searches.
        start = std::time(nullptr);
        breaks.clear();
        values.clear();
        answers.clear();
        throwFromHandler = false;
        // These settings are static and outlive a test, so each one is set again here, whatever
        // the test before left in them.
        Crandle::SetHandler(&onBreak);
        Crandle::SetMessageHandler(&onValue);
        Crandle::SetName("calc.py");
        Crandle::SetMode(0);
        Crandle::SetPath("");
        crandle_host::resetScope();
        // run() gives an empty string on success and "Type: message" when Python raises. The
        // import follows the scope reset so that every snippet can use the module's name.
        ASSERT_EQ(run("import debugAPI"), "");
    }

    void TearDown() override
    {
        // The process leaves the temporary folder before the folder object is released, so the
        // current folder is not one that is being deleted.
        fs::current_path(home);
        tmp.reset();
    }

    std::string file(const std::string& name) { return stamped(readFile(dir / name), start); }

    std::unique_ptr<orvtest::TempDir> tmp;
    fs::path home, dir;
    std::time_t start = 0;
};

TEST_F(Crandle_, ModuleListsItsFiveFunctions)
{
    // dir() returns names in sorted order, so the expected list is alphabetical; a function added
    // to the module makes this comparison fail.
    EXPECT_EQ(eval("[f for f in dir(debugAPI) if not f.startswith('_')]"),
              "['break_debug_api', 'break_var_debug_api', 'init_debug_api', 'trace_debug_api', "
              "'var_value_debug_api']");
    EXPECT_EQ(eval("debugAPI.break_var_debug_api.__doc__"), "break_var_debug_api");
}

TEST_F(Crandle_, InitStartsTheLogAndReturnsTheMode)
{
    struct Case {
        const char* name;
        int mode;
    };
    for (const Case& c : {Case{"calc.py", 0}, Case{"", 7}, Case{"Расчёт ß", -2}}) {
        SCOPED_TRACE(c.name);
        // The log is appended to, so the file of the previous case has to go before an exact
        // comparison.
        fs::remove(dir / "run.log");
        Crandle::SetName(c.name);
        Crandle::SetMode(c.mode);
        ASSERT_EQ(run("m = debugAPI.init_debug_api('run.log', 'first pass')\n"
                      "m2 = debugAPI.init_debug_api('run.log', 'second pass')"),
                  "");
        EXPECT_EQ(eval("(m, m2)"), "(" + std::to_string(c.mode) + ", " + std::to_string(c.mode) + ")");
        const std::string launched = std::string("T Script lauched: ") + c.name + "\n";
        // Both runs stay in the file, each opened by an empty line. The in-memory trace has no
        // such empty line and holds the second run only.
        EXPECT_EQ(file("run.log"), "\n" + launched + "T first pass\n\n" + launched + "T second pass\n");
        // Each init starts the trace anew.
        EXPECT_EQ(stamped(Crandle::GetTrace(), start), launched + "T second pass\n");
        EXPECT_EQ(Crandle::GetTraceLog(), Crandle::GetTrace());
        EXPECT_EQ(Crandle::GetLogPath(), "run.log");
    }
}

TEST_F(Crandle_, TraceAppendsOneBlockPerCall)
{
    Crandle::SetName("s");
    ASSERT_EQ(run("debugAPI.init_debug_api('run.log', 'begin')\n"
                  "r = [debugAPI.trace_debug_api(3, 'a', 'run.log'),\n"
                  "     debugAPI.trace_debug_api(-4, 'b é', 'run.log'),\n"
                  "     debugAPI.trace_debug_api(12345, 'c', 'run.log')]"),
              "");
    EXPECT_EQ(eval("r"), "[0, 0, 0]");
    const std::string launch = "T Script lauched: s\nT begin\n";
    const std::string traced = "T (3) a\nT (-4) b é\nT (12345) c\n";
    EXPECT_EQ(file("run.log"), "\n" + launch + traced);
    // Each traceTG.txt block carries an empty line before and after its text, so two neighbours
    // are two empty lines apart. The launch lines go to the log and to the in-memory trace but not
    // here.
    EXPECT_EQ(file("logs/traceTG.txt"), "\nT (3) a\n\n\nT (-4) b é\n\n\nT (12345) c\n\n");
    EXPECT_EQ(stamped(Crandle::GetTrace(), start), launch + traced);

    // A new run empties the in-memory trace; the files keep growing, and a
    // trace to another log file moves the log there.
    ASSERT_EQ(run("debugAPI.init_debug_api('run.log', 'again')\n"
                  "debugAPI.trace_debug_api(1, 'd', 'other.log')"),
              "");
    EXPECT_EQ(stamped(Crandle::GetTrace(), start), "T Script lauched: s\nT again\nT (1) d\n");
    EXPECT_EQ(file("logs/traceTG.txt"), "\nT (3) a\n\n\nT (-4) b é\n\n\nT (12345) c\n\n\nT (1) d\n\n");
    EXPECT_EQ(file("run.log"), "\n" + launch + traced + "\nT Script lauched: s\nT again\n");
    // No launch lines here: they are written by init, which named run.log.
    EXPECT_EQ(file("other.log"), "T (1) d\n");
    EXPECT_EQ(Crandle::GetLogPath(), "other.log");
}

TEST_F(Crandle_, TraceFilesFollowTheRunAndItsPaths)
{
    Crandle::SetName("s");
    ASSERT_EQ(run("debugAPI.init_debug_api('run.log', 'begin')\n"
                  "debugAPI.trace_debug_api(1, 'a', 'run.log')\n"
                  "debugAPI.break_debug_api(2, 'x', 'held', 'run.log', 0)\n"
                  "debugAPI.trace_debug_api(3, 'b', 'run.log')\n"
                  "debugAPI.trace_debug_api(4, 'c', 'other.log')\n"
                  "debugAPI.trace_debug_api(5, 'd', 'run.log')"),
              "");
    Crandle::EndCall(0);
    // Going to other.log and back loses nothing and adds no header: only step 4 is absent from
    // this file. The closing line goes to the log used last.
    EXPECT_EQ(file("run.log"), "\nT Script lauched: s\nT begin\nT (1) a\nT (2) held\nT (3) b\nT (5) d\n"
                               "T Script ended without error.\n");
    EXPECT_EQ(file("other.log"), "T (4) c\n");

    // The host clears the files between runs; the next run writes new ones,
    // and a "logs" folder made during the run is used from then on.
    fs::remove(dir / "run.log");
    // The folder already holds traceTG.txt, so a plain remove would fail on it.
    fs::remove_all(dir / "logs");
    ASSERT_EQ(run("debugAPI.init_debug_api('run.log', 'again')\n"
                  "debugAPI.trace_debug_api(6, 'e', 'run.log')"),
              "");
    fs::create_directory(dir / "logs");
    ASSERT_EQ(run("debugAPI.trace_debug_api(7, 'f', 'run.log')"), "");
    EXPECT_EQ(file("run.log"), "\nT Script lauched: s\nT again\nT (6) e\nT (7) f\n");
    // Step 6 ran while the folder was gone and does not turn up later: trace text that finds no
    // folder is dropped, not kept for the next write.
    EXPECT_EQ(file("logs/traceTG.txt"), "\nT (7) f\n\n");
}

TEST_F(Crandle_, TraceFileGrowsLinearly)
{
    ASSERT_EQ(run("debugAPI.init_debug_api('run.log', 'begin')\n"
                  "for i in range(2000):\n"
                  "    debugAPI.trace_debug_api(i, 'x' * 40, 'run.log')"),
              "");
    // Each block: empty line, the stamped line, empty line; nothing repeated.
    const std::string traceFile = readFile(dir / "logs/traceTG.txt");
    std::size_t lines = 0;
    for (char ch : traceFile)
        lines += ch == '\n';
    // Three line ends per block, 6000 in all. Writing the whole trace again at each call would
    // give a number that grows with the square of the calls.
    EXPECT_EQ(lines, 3u * 2000u);
    // The longest block is 65 bytes: a stamp of 14, a space, "(1999) ", 40 letters and three line
    // ends. That leaves room below 80 but none for repeated text.
    EXPECT_LT(traceFile.size(), 2000u * 80u);
}

TEST_F(Crandle_, BreakShowsItsStateToTheHandler)
{
    answers = {"resume"};
    ASSERT_EQ(run("debugAPI.init_debug_api('run.log', 'begin')\n"
                  "r = debugAPI.break_debug_api(-7, 'x = 1', 'stop here', 'run.log', 42)"),
              "");
    // The handler's answer does not reach the script from this function; it is found only in
    // GetMessageW, checked below.
    EXPECT_EQ(eval("r"), "0");
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(breaks[0].code, 42);
    EXPECT_EQ(breaks[0].breakLine, "(-7) x = 1");
    EXPECT_EQ(breaks[0].debugMsg, "stop here");
    // The break's own message goes to the log file but is not part of the trace the handler sees.
    EXPECT_EQ(stamped(breaks[0].trace, start), "T Script lauched: calc.py\nT begin\n");
    EXPECT_EQ(breaks[0].logPath, "run.log");
    EXPECT_EQ(Crandle::GetMessageW(), "resume");
    EXPECT_EQ(file("run.log"), "\nT Script lauched: calc.py\nT begin\nT (-7) stop here\n");
    EXPECT_EQ(readFile(dir / "logs/CODELG.txt"), "");
}

// The expected window for a source whose line n reads "v<n> = <n>" up to `last`.
std::string window(long long first, long long marker, long long last)
{
    std::string w;
    // Ten numbers, from first + 1 on: first 15 gives 16 to 25. The counter is a long long because
    // the window around INT_MAX runs five past the range of int.
    for (long long n = first + 1; n <= first + 10; ++n) {
        w += (n == marker ? "-> (" : "(") + std::to_string(n) + ")";
        if (n <= last)
            w += "v" + std::to_string(n) + " = " + std::to_string(n);
        w += "\n";
    }
    return w;
}

TEST_F(Crandle_, BreakVarShowsTenNumberedSourceLines)
{
    std::string src;
    for (int n = 1; n <= 30; ++n)
        src += "v" + std::to_string(n) + " = " + std::to_string(n) + "\n";
    const fs::path script = dir / "script.py";
    writeFile(script, src);
    Crandle::SetPath(script.string());
    ASSERT_EQ(run("debugAPI.init_debug_api('run.log', 'begin')"), "");

    // The pinned form of one window: the last lines after the end stay empty.
    answers = {"first"};
    // The second argument appears neither in the window nor in the log; the text shown comes from
    // the source file.
    ASSERT_EQ(run("r = debugAPI.break_var_debug_api(28, 'unused', 'near the end', 'run.log')"), "");
    const std::string nearEnd = "(24)v24 = 24\n(25)v25 = 25\n(26)v26 = 26\n(27)v27 = 27\n-> (28)v28 = 28\n"
                                "(29)v29 = 29\n(30)v30 = 30\n(31)\n(32)\n(33)\n";
    EXPECT_EQ(Crandle::GetBreakLine(), nearEnd);
    // The file holds the script path, the window's start and the break line (28 - 5 = 23), the
    // window, an empty line and the handler's answer. Each call replaces the content.
    EXPECT_EQ(readFile(dir / "logs/CODELG.txt"), script.string() + "\n23 28\n" + nearEnd + "\nfirst\n");

    struct Case {
        int line;
        long long first, marker;
    };
    // Out of order on purpose: the source is read once and kept.
    const Case cases[] = {{20, 15, 20}, {3, 0, 3},   {1, 0, 1},     {5, 0, 5},          {6, 1, 6},
                          {0, 0, 0},    {-3, 0, -3}, {100, 95, 100}, {30, 25, 30},      {26, 21, 26},
                          {INT_MIN, 0, 0}, {INT_MAX, INT_MAX - 5LL, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        breaks.clear();
        const std::string answer = "answer " + std::to_string(c.line);
        answers = {answer};
        ASSERT_EQ(run("r = debugAPI.break_var_debug_api(" + std::to_string(c.line) + ", 't', 'm', 'run.log')"),
                  "");
        EXPECT_EQ(eval("r"), answer);
        const std::string w = window(c.first, c.marker, 30);
        EXPECT_EQ(Crandle::GetBreakLine(), w);
        EXPECT_EQ(Crandle::GetDebugMsg(), "m");
        EXPECT_EQ(Crandle::GetMessageW(), answer);
        ASSERT_EQ(breaks.size(), 1u);
        // This function takes no code argument; the handler is given 1.
        EXPECT_EQ(breaks[0].code, 1);
        EXPECT_EQ(breaks[0].breakLine, w);
        EXPECT_EQ(readFile(dir / "logs/CODELG.txt"), script.string() + "\n" + std::to_string(c.first) + " " +
                                                         std::to_string(c.line) + "\n" + w + "\n" + answer + "\n");
    }
    const std::string log = file("run.log");
    EXPECT_NE(log.find("T (28) near the end\nT (20) m\nT (3) m\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nT (-3) m\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nT (" + std::to_string(INT_MIN) + ") m\n"), std::string::npos) << log;
}

TEST_F(Crandle_, BreakVarReadsTheCurrentSourceFile)
{
    const fs::path script = dir / "crlf.py";
    // Covers three line forms at once: the carriage return is not shown, an empty line still takes
    // its number, and a last line without a line end counts.
    writeFile(script, "a = 1\r\nb = 2\r\n\r\nc = 3");
    Crandle::SetPath(script.string());
    ASSERT_EQ(run("debugAPI.break_var_debug_api(2, 't', 'm', 'run.log')"), "");
    EXPECT_EQ(Crandle::GetBreakLine(), "(1)a = 1\n-> (2)b = 2\n(3)\n(4)c = 3\n(5)\n(6)\n(7)\n(8)\n(9)\n(10)\n");

    // The host rewrites the script and names it again: the new text is shown.
    writeFile(script, "x = 0\n");
    // Naming the same path again is enough to drop the kept source text.
    Crandle::SetPath(script.string());
    ASSERT_EQ(run("debugAPI.break_var_debug_api(1, 't', 'm', 'run.log')"), "");
    EXPECT_EQ(Crandle::GetBreakLine(), "-> (1)x = 0\n(2)\n(3)\n(4)\n(5)\n(6)\n(7)\n(8)\n(9)\n(10)\n");

    // So does a new run of a script rewritten in place.
    writeFile(script, "y = 1\nz = 2\n");
    // Here the path is not set again; init alone makes the next break read the file anew.
    ASSERT_EQ(run("debugAPI.init_debug_api('run.log', 'again')\n"
                  "debugAPI.break_var_debug_api(2, 't', 'm', 'run.log')"),
              "");
    EXPECT_EQ(Crandle::GetBreakLine(), "(1)y = 1\n-> (2)z = 2\n(3)\n(4)\n(5)\n(6)\n(7)\n(8)\n(9)\n(10)\n");

    // A source that cannot be read gives a window of numbers only.
    const std::string missing = (dir / "gone.py").string();
    // The window still starts at 12 - 5 = 7 and the path is still written to CODELG.txt, so the
    // handler is asked as usual.
    Crandle::SetPath(missing);
    answers = {"fine"};
    ASSERT_EQ(run("r = debugAPI.break_var_debug_api(12, 't', 'm', 'run.log')"), "");
    EXPECT_EQ(eval("r"), "fine");
    const std::string empty = "(8)\n(9)\n(10)\n(11)\n-> (12)\n(13)\n(14)\n(15)\n(16)\n(17)\n";
    EXPECT_EQ(Crandle::GetBreakLine(), empty);
    EXPECT_EQ(readFile(dir / "logs/CODELG.txt"), missing + "\n7 12\n" + empty + "\nfine\n");
}

TEST_F(Crandle_, VarValueAsksTheValueHandler)
{
    ASSERT_EQ(run("r1 = debugAPI.var_value_debug_api(3, 'x', '1.5e3')"), "");
    EXPECT_EQ(eval("r1"), "ok:1.5e3");
    EXPECT_EQ(readFile(dir / "logs/msgHandl.txt"), "VERS PARSED\n3 x 1.5e3\nok:1.5e3\n");
    answers = {"noted ü"};
    ASSERT_EQ(run("r2 = debugAPI.var_value_debug_api(-1, 'name', 'Grüße, world')"), "");
    EXPECT_EQ(eval("r2"), "noted ü");
    // Only the second call is left, as the file is rewritten each time: line number, name and
    // value, then the answer.
    EXPECT_EQ(readFile(dir / "logs/msgHandl.txt"), "VERS PARSED\n-1 name Grüße, world\nnoted ü\n");
    // The handler is passed the value alone, without the line number or the name.
    EXPECT_EQ(values, (std::vector<std::string>{"1.5e3", "Grüße, world"}));
    EXPECT_EQ(Crandle::GetMessageW(), "noted ü");
    EXPECT_TRUE(breaks.empty());
}

TEST_F(Crandle_, UnsetHandlersAreSkippedAndTheLastMessageAnswers)
{
    Crandle::SetHandler(nullptr);
    Crandle::SetMessageHandler(nullptr);
    // With no handler to ask, the stored message is what the script gets back, so it is set to a
    // known text first.
    Crandle::SendMessageW("preset");
    ASSERT_EQ(run("a = debugAPI.break_debug_api(1, 't', 'm', 'run.log', 5)\n"
                  "b = debugAPI.break_var_debug_api(2, 't', 'm', 'run.log')\n"
                  "c = debugAPI.var_value_debug_api(3, 'x', 'v')"),
              "");
    EXPECT_EQ(eval("(a, b, c)"), "(0, 'preset', 'preset')");
    EXPECT_EQ(readFile(dir / "logs/msgHandl.txt"), "VERS PARSED\n3 x v\npreset\n");
    const std::string codelg = readFile(dir / "logs/CODELG.txt");
    // Eight characters are exactly the preset answer with the line ends around it; the window
    // before it is not of interest here.
    EXPECT_EQ(codelg.substr(codelg.size() - 8), "\npreset\n");
}

TEST_F(Crandle_, HandlerExceptionBecomesAPythonError)
{
    throwFromHandler = true;
    // A C++ exception from the callback must not pass through the interpreter's C frames; it
    // arrives in Python as a RuntimeError with the same text.
    EXPECT_EQ(run("debugAPI.break_debug_api(1, 't', 'm', 'run.log', 5)"), "RuntimeError: host refused the break");
    EXPECT_EQ(run("debugAPI.break_var_debug_api(1, 't', 'm', 'run.log')"), "RuntimeError: host refused the break");
    // The interpreter goes on.
    throwFromHandler = false;
    EXPECT_EQ(run("debugAPI.break_debug_api(1, 't', 'm', 'run.log', 5)"), "");
}

TEST_F(Crandle_, EndCallAndDestructorCloseTheLog)
{
    struct Case {
        int err;
        const char* line;
    };
    for (const Case& c : {Case{0, "Script ended without error."}, Case{-1, "Script ended with error."},
                          Case{2, "Script ended with error."}}) {
        SCOPED_TRACE(c.err);
        fs::remove(dir / "run.log");
        ASSERT_EQ(run("debugAPI.init_debug_api('run.log', 'begin')"), "");
        Crandle::EndCall(c.err);
        { Crandle done; }
        // EndCall writes the line about the error, where any value but 0 counts as one, and the
        // destructor of the short-lived object then adds the last line.
        EXPECT_EQ(file("run.log"),
                  "\nT Script lauched: calc.py\nT begin\nT " + std::string(c.line) + "\nT Script work done\n");
    }
}

TEST_F(Crandle_, MissingLogsFolderAndEmptyPathsWriteNothing)
{
    // remove() takes away an empty folder only, so this has to come before the first call that
    // writes into it.
    fs::remove(dir / "logs");
    answers = {"b1", "v1"};
    ASSERT_EQ(run("m = debugAPI.init_debug_api('', 'begin')\n"
                  "t = debugAPI.trace_debug_api(4, 'step', '')\n"
                  "b = debugAPI.break_var_debug_api(4, 't', 'stop', '')\n"
                  "v = debugAPI.var_value_debug_api(1, 'x', '2')\n"
                  "d = debugAPI.break_debug_api(5, 'y = 2', 'hold', 'no/such/folder.log', 9)"),
              "");
    EXPECT_EQ(eval("(m, t, b, v, d)"), "(0, 0, 'b1', 'v1', 0)");
    // The trace in memory does not depend on files and is complete even with an empty log path.
    EXPECT_EQ(stamped(Crandle::GetTrace(), start), "T Script lauched: calc.py\nT begin\nT (4) step\n");
    EXPECT_EQ(Crandle::GetBreakLine(), "(5) y = 2");
    EXPECT_EQ(Crandle::GetDebugMsg(), "hold");
    // The variable break comes first and the plain break second; the plain one finds the answer
    // queue empty and gets "go", which the script does not see.
    ASSERT_EQ(breaks.size(), 2u);
    EXPECT_EQ(breaks[0].breakLine, "(1)\n(2)\n(3)\n-> (4)\n(5)\n(6)\n(7)\n(8)\n(9)\n(10)\n");
    EXPECT_EQ(breaks[1].code, 9);
    EXPECT_EQ(values, std::vector<std::string>{"2"});
    Crandle::EndCall(0);
    { Crandle done; }
    // Neither a log nor the missing folders were created along the way.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(Crandle_, BadArgumentsRaiseAndTouchNothing)
{
    struct Case {
        const char* call;
        const char* error;
    };
    // The backslashes are doubled so that Python reads the escapes. A lone surrogate has no UTF-8
    // form and is refused like a wrong type, while an integer too big for an int is an
    // OverflowError.
    const Case cases[] = {
        {"init_debug_api()", "TypeError"},
        {"init_debug_api('run.log')", "TypeError"},
        {"init_debug_api(1, 'x')", "TypeError"},
        {"init_debug_api('run.log', None)", "TypeError"},
        {"init_debug_api('run.log', '\\ud800')", "TypeError"},
        {"init_debug_api('run.log', 'x', 'y')", "TypeError"},
        {"trace_debug_api(1, 't')", "TypeError"},
        {"trace_debug_api('1', 't', 'run.log')", "TypeError"},
        {"trace_debug_api(1.5, 't', 'run.log')", "TypeError"},
        {"trace_debug_api(2**40, 't', 'run.log')", "OverflowError"},
        {"trace_debug_api(1, b't', 'run.log')", "TypeError"},
        {"break_debug_api(1, 't', 'm', 'run.log')", "TypeError"},
        {"break_debug_api(1, 't', 'm', 'run.log', 'c')", "TypeError"},
        {"break_debug_api(1, 't', 'm', '\\udcff', 0)", "TypeError"},
        {"break_var_debug_api(1, 't', 'm')", "TypeError"},
        {"break_var_debug_api(None, 't', 'm', 'run.log')", "TypeError"},
        {"break_var_debug_api(1, 't', ['m'], 'run.log')", "TypeError"},
        {"var_value_debug_api(1, 'x')", "TypeError"},
        {"var_value_debug_api(None, 'x', 'v')", "TypeError"},
        {"var_value_debug_api(1, 'x', 2.0)", "TypeError"},
        {"var_value_debug_api(-2**31 - 1, 'x', 'v')", "OverflowError"},
        // A null character would cut the path and name another file.
        {"init_debug_api('run.log\\x00x', 'x')", "ValueError"},
        {"trace_debug_api(1, 't', 'run.log\\x00x')", "ValueError"},
        {"break_debug_api(1, 't', 'm', 'run.log\\x00', 0)", "ValueError"},
        {"break_var_debug_api(1, 't', 'm', 'run.log\\x00x')", "ValueError"},
    };
    // A marker value: if a refused call had got as far as storing an answer, the check after the
    // loop would see it changed.
    Crandle::SendMessageW("before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string err = run(std::string("debugAPI.") + c.call);
        // Only the exception's type is compared, as the wording after the colon may differ between
        // Python versions. A call that raises nothing gives an empty string and fails too.
        EXPECT_EQ(err.substr(0, err.find(':')), c.error) << err;
    }
    EXPECT_TRUE(breaks.empty());
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(Crandle::GetMessageW(), "before");
    EXPECT_TRUE(fs::is_empty(dir / "logs"));
    EXPECT_FALSE(fs::exists(dir / "run.log"));
    // Ints of the full range and bools pass.
    EXPECT_EQ(run("debugAPI.var_value_debug_api(-2**31, 'x', 'v')\n"
                  "debugAPI.var_value_debug_api(True, 'x', 'v')"),
              "");
}

// The host program, as an outside host runs it: its own process, its own
// interpreter, stdout captured.
struct HostRun {
    int exitCode;
    std::string out, err;
};

HostRun runHost(const fs::path& folder, const fs::path& script, const std::string& name, int mode)
{
    // The host program is expected beside the test binary. The path comes from /proc because the
    // fixture has changed the working folder, which would break a relative one.
    const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path() / "crandle_host";
    const std::string outPath = (folder / "host.out").string(), errPath = (folder / "host.err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output goes to files and not to pipes, so the child cannot block on a full pipe while the
    // parent only waits for it.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {exe.string(), folder.string(), script.string(), name, std::to_string(mode)};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must be complete before this loop and must
    // live until the spawn; the list has to end with a null pointer.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    HostRun r{-1, "", ""};
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // An exit code exists only for a normal exit; a child ended by a signal, or one that never
        // started, is reported as -1.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    // The text is already in memory, and removing the files leaves the folder with what the script
    // and the host wrote.
    fs::remove(outPath);
    fs::remove(errPath);
    return r;
}

TEST_F(Crandle_, HostProgramRunsScriptsToTheirEnd)
{
    struct Case {
        const char* what;
        std::string script;
        int exitCode;
        std::string out, log;
    };
    const std::string window = "(1)import debugAPI\n(2)m = debugAPI.init_debug_api('run.log', 'mode ' + str(3))\n"
                               "-> (3)a = debugAPI.break_var_debug_api(3, '', 'look', 'run.log')\n"
                               "(4)v = debugAPI.var_value_debug_api(0, 'a', a)\n"
                               "(5)assert (m, v) == (2, 'seen continue'), (m, v)\n";
    // The assert inside the script checks the host from the Python side: mode 2 comes back from
    // init, and the break's answer "continue" comes back from the value call as "seen continue". A
    // mismatch would change the exit code.
    const std::string body = "import debugAPI\n"
                             "m = debugAPI.init_debug_api('run.log', 'mode ' + str(3))\n"
                             "a = debugAPI.break_var_debug_api(3, '', 'look', 'run.log')\n"
                             "v = debugAPI.var_value_debug_api(0, 'a', a)\n"
                             "assert (m, v) == (2, 'seen continue'), (m, v)\n";
    // The script has five lines, so 6 to 10 stand empty, and one more line end follows the window.
    const std::string fullWindow = window + "(6)\n(7)\n(8)\n(9)\n(10)\n\n";
    const Case cases[] = {
        {"clean", body, 0, fullWindow,
         "\nT Script lauched: demo\nT mode 3\nT (3) look\nT Script ended without error.\nT Script work done\n"},
        {"raises", body + "raise ValueError('bad input')\n", 1,
         window + "(6)raise ValueError('bad input')\n(7)\n(8)\n(9)\n(10)\n\n",
         "\nT Script lauched: demo\nT mode 3\nT (3) look\nT Script ended with error.\nT Script work done\n"},
        {"never starts", "x = 1\n", 0, "", ""},
        {"prints", body + "print('finished')\n", 0, window + "(6)print('finished')\n(7)\n(8)\n(9)\n(10)\n\nfinished\n",
         "\nT Script lauched: demo\nT mode 3\nT (3) look\nT Script ended without error.\nT Script work done\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the script that never calls init would appear to have written the previous
        // case's log.
        fs::remove(dir / "run.log");
        writeFile(dir / "script.py", c.script);
        const HostRun r = runHost(dir, dir / "script.py", "demo", 2);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(fs::exists(dir / "run.log") ? file("run.log") : "", c.log);
    }
    EXPECT_EQ(readFile(dir / "logs/msgHandl.txt"), "VERS PARSED\n0 a continue\nseen continue\n");
}

} // namespace

namespace {

// A host that removes or rotates the script's log or "traceTG.txt" during a
// run loses no later line: the next trace goes to a file at the same path.
TEST_F(Crandle_, TraceFilesRemovedOrRotatedMidRunGetTheLaterLines)
{
    struct Case { const char* name; const char* file; bool rotate; };
    const Case cases[] = {
        {"log removed", "run.log", false},
        {"log rotated", "run.log", true},
        {"trace removed", "logs/traceTG.txt", false},
        {"trace rotated", "logs/traceTG.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run("debugAPI.init_debug_api('run.log', 'begin')\n"
                      "debugAPI.trace_debug_api(1, 'before', 'run.log')"),
                  "");
        // On POSIX systems an open stream follows its file through a rename or removal, so a
        // writer that just kept its stream would send later lines to the moved or deleted file.
        if (c.rotate)
            fs::rename(dir / c.file, dir / (std::string(c.file) + ".1"));
        else
            fs::remove(dir / c.file);
        ASSERT_EQ(run("debugAPI.trace_debug_api(2, 'after', 'run.log')"), "");
        EXPECT_NE(file(c.file).find("T (2) after\n"), std::string::npos) << file(c.file);
        // The earlier line must be absent, which shows that a new file was begun at the path and
        // the old text was not written again.
        EXPECT_EQ(file(c.file).find("before"), std::string::npos);
        Crandle::EndCall(0);
        // The next case compares against fresh files. Removing a name that does not exist is no
        // error, so the same four calls serve the removed and the rotated cases.
        fs::remove(dir / "run.log");
        fs::remove(dir / "run.log.1");
        fs::remove(dir / "logs/traceTG.txt");
        fs::remove(dir / "logs/traceTG.txt.1");
    }
}

} // namespace
