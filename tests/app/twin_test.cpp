// Two program instances on one program folder, started at once, each running
// its own deck: every data file holds its own deck's values, every session
// folder belongs to one run, and the working folder is left as it was.
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/textfile.h"
#include "testutil.h"
#include "timescale.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A deck whose single run takes x from its edit block and whose batch takes
// it from its list; y is a math macro of x, and the data line shows the
// macro words (from the window's store) beside inline expressions (from the
// file's generated module), which must agree.
struct Deck {
    std::string tag;
    int x;
    int offset;
    std::string list;
};

std::string deckText(const Deck& d)
{
    return "@@orvell type=mono ext=txt\n@@mtype\ntag str\n@@edit\nx " + std::to_string(d.x) + "\ntag \"" + d.tag +
           "\"\n@@math\ny = x*1000+" + std::to_string(d.offset) +
           "\n@@func\ndef stamp():\n    return tag + ':' + str(round(y))\n@@list\nx " + d.list +
           "\n@@batch\n@@proc default=1\n1 example Example\n@@end\nVALUE tag x y {stamp()} {round(x)}\n";
}

const Deck kAlpha{"alpha", 3, 7, "1 2 3"};
const Deck kBeta{"beta", 4, 9, "5 6 7"};

double number(const std::string& text)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && !text.empty() ? v : std::nan("");
}

// What is wrong with a data file of deck d ("" when nothing is).
std::string checkDataFile(const std::string& text, const Deck& d)
{
    std::istringstream in(text);
    std::string word, tag, x, y, stamp, x2;
    in >> word >> tag >> x >> y >> stamp >> x2;
    const std::string stampTag = stamp.substr(0, stamp.find(':'));
    const std::string stampY = stamp.find(':') == std::string::npos ? "" : stamp.substr(stamp.find(':') + 1);
    if (word != "VALUE" || tag != d.tag || stampTag != d.tag)
        return "another deck's text: " + text;
    if (number(y) != number(x) * 1000 + d.offset || number(stampY) != number(y) || number(x2) != number(x))
        return "values of another deck: " + text;
    return "";
}

// A program folder of the two windows: the run-time tree without the
// program (the test driver takes its place, linked in so that the folder is
// its own) and a root below it for the logs and sessions.
class TwinFolder {
public:
    TwinFolder()
    {
        const std::string runtime = orvtest::runtimeDir();
        for (const auto& e : fs::directory_iterator(runtime)) {
            const std::string name = e.path().filename().string();
            if (name == "Orvell" || name == "logs" || name == "sessions")
                continue;
            if (e.path().extension() == ".so")
                place(e.path().string(), dir() + "/" + name);
            else
                fs::copy(e.path(), dir() + "/" + name, fs::copy_options::recursive);
        }
        fs::remove(dir() + "/styles/launch.txt");
        // Its libraries are found beside it, as the program's are.
        place(ORVELL_TWIN, driver());
        fs::create_directories(root() + "logs");
        fs::create_directories(root() + "sessions");
        orv::writeFileAtomic(dir() + "/path.txt", root() + "\n");
        fs::create_directories(dir() + "/decks");
        // The first start rewrites the configuration's folder lines; done
        // once here, before two instances start at once.
        runAtOnce({{kAlpha, "single"}}, 0);
    }

    std::string dir() const { return tmp_.path(); }
    std::string root() const { return tmp_.path() + "/root/"; }
    std::string driver() const { return dir() + "/orvell_twin"; }
    std::string sessions() const { return root() + "sessions"; }

    std::string writeDeck(const Deck& d) const
    {
        const std::string path = dir() + "/decks/" + d.tag + ".txt";
        orv::writeFileAtomic(path, deckText(d));
        return path;
    }

    struct Run {
        int exitCode = -1;
        std::vector<std::string> report;
        std::string output;
    };

    // Runs the driver on each job at once, in workDir (the program folder
    // when empty), with env put before it ("NAME=value ...").
    std::vector<Run> runAtOnce(const std::vector<std::pair<Deck, std::string>>& jobs, int count,
                               const std::string& workDir = "", const std::string& env = "") const
    {
        std::vector<Run> runs(jobs.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            const std::string deck = writeDeck(jobs[i].first);
            const std::string report = dir() + "/report-" + jobs[i].first.tag + ".txt";
            const std::string output = dir() + "/output-" + jobs[i].first.tag + ".txt";
            threads.emplace_back([=, &runs] {
                orv::RunOptions options;
                options.workDir = workDir.empty() ? dir() : workDir;
                options.logPath = output;
                const orv::RunResult r = orv::runProgram(
                    "/bin/sh",
                    {"-c", env + " exec timeout " + std::to_string(orvtest::scaled(300)) + " \"$0\" \"$@\"",
                     driver(), deck, jobs[i].second,
                     std::to_string(count), report},
                    options);
                runs[i].exitCode = r.started ? r.exitCode : -1;
                orv::readLines(report, runs[i].report);
                orv::readFile(output, runs[i].output);
            });
        }
        for (std::thread& t : threads)
            t.join();
        return runs;
    }

private:
    // A link where the file system allows one, else a copy.
    static void place(const std::string& from, const std::string& to)
    {
        std::error_code ec;
        fs::create_hard_link(from, to, ec);
        if (ec)
            fs::copy_file(from, to);
    }

    orvtest::TempDir tmp_;
};

// Each run of the report names its own session folder, and each session
// folder holds the data files of one deck only, each with that deck's
// values. Returns the number of data files checked.
int expectOwnValues(const TwinFolder& folder, const std::vector<TwinFolder::Run>& runs, std::size_t expectedRuns)
{
    std::set<std::string> folders;
    std::size_t reported = 0;
    for (const auto& run : runs) {
        EXPECT_EQ(run.exitCode, 0) << run.output;
        for (const std::string& line : run.report) {
            EXPECT_EQ(line.rfind("done ", 0), 0u) << line;
            folders.insert(line.substr(line.find(' ') + 1));
            ++reported;
        }
    }
    EXPECT_EQ(reported, expectedRuns);
    EXPECT_EQ(folders.size(), reported) << "two runs took one session folder";
    int checked = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder.sessions())) {
        const std::string name = e.path().filename().string();
        if (name != "alpha.txt" && name != "beta.txt")
            continue;
        const Deck& deck = name == "alpha.txt" ? kAlpha : kBeta;
        const std::string other = name == "alpha.txt" ? "beta.txt" : "alpha.txt";
        EXPECT_FALSE(fs::exists(e.path().parent_path() / other)) << "both decks in " << e.path().parent_path();
        std::string text;
        orv::readFile(e.path().string(), text);
        const std::string fault = checkDataFile(text, deck);
        EXPECT_EQ(fault, "") << e.path();
        ++checked;
    }
    return checked;
}

// Single runs and batches of two decks at once. Each instance makes and
// imports generated modules of the same names (the file's macro module, the
// batch's recompute modules): each must find its own.
TEST(TwoWindows, SingleRunsAndBatchesKeepTheirOwnValues)
{
    TwinFolder folder;
    constexpr int kCycles = 8; // a single run and a batch of three iterations each
    const auto runs = folder.runAtOnce({{kAlpha, "mixed"}, {kBeta, "mixed"}}, kCycles);
    const int checked = expectOwnValues(folder, runs, 2 * kCycles);
    EXPECT_EQ(checked, 2 * (kCycles / 2) * (1 + 3));
    // The program folder's scripts keep the shipped files only.
    std::set<std::string> shipped, scripts;
    for (const auto& e : fs::directory_iterator(orvtest::runtimeDir() + "/scripts"))
        shipped.insert(e.path().filename().string());
    for (const auto& e : fs::directory_iterator(folder.dir() + "/scripts"))
        scripts.insert(e.path().filename().string());
    EXPECT_EQ(scripts, shipped);
}

// Two instances that have both chosen a session number before either made
// its folder: the one that comes second takes the next number.
TEST(TwoWindows, SessionNumbersAreNeverShared)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a preloaded library cannot come before the sanitizer's runtime";
#else
    TwinFolder folder;
    const std::string meet = folder.dir() + "/meet";
    fs::create_directories(meet);
    const std::string env = "LD_PRELOAD=" + std::string(ORVELL_MEETMKDIR) + " ORV_MEET_MKDIR=" + folder.sessions() +
                            " ORV_MEET_FOLDER=" + meet;
    constexpr int kRuns = 2;
    const auto runs = folder.runAtOnce({{kAlpha, "single"}, {kBeta, "single"}}, kRuns, "", env);
    EXPECT_EQ(expectOwnValues(folder, runs, 2 * kRuns), 2 * kRuns);
    std::size_t made = 0;
    for (const auto& e : fs::directory_iterator(folder.sessions()))
        made += e.is_directory() ? 1 : 0;
    EXPECT_EQ(made, std::size_t(2 * kRuns));
    // Both came to the meeting: the case was really tried.
    EXPECT_EQ(std::distance(fs::directory_iterator(meet), fs::directory_iterator()), 2);
#endif
}

// Started from a folder of the user's, the program writes nothing there:
// start-up leaves its "logs/error_log.txt" as it was, batches write their
// generated files elsewhere.
TEST(TwoWindows, TheWorkingFolderIsLeftAsItWas)
{
    TwinFolder folder;
    orvtest::TempDir work;
    work.write("logs/error_log.txt", "a line of the user's\n");
    const auto runs = folder.runAtOnce({{kAlpha, "mixed"}}, 2, work.path());
    EXPECT_EQ(expectOwnValues(folder, runs, 2), 1 + 3);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(work.path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"logs"});
    std::string log;
    orv::readFile(work.file("logs/error_log.txt"), log);
    EXPECT_EQ(log.rfind("a line of the user's\n", 0), 0u) << log;
}

} // namespace
