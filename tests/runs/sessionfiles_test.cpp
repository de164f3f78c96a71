// Session description files, run measurements and the chart declarations file.
#include "runs_fixture.h"

#include <tuple>

#include <unistd.h>

#include "macro/macroglobals.h"

namespace {

using Values = std::vector<std::string>;

// Tests of the description files a session gets at its start and at its finish. fillStore() sets
// the store and the job globals that the golden files were written from, so a change to a value
// here needs the same change there.
class SessionFiles : public RunsTest {
protected:
    // A file's macro store with every macro type, references and quotes.
    void fillStore()
    {
        // File index 0, the same index the golden file test hands to onSessionStart as its last
        // argument.
        Macros& m = store(0);
        for (const auto& [name, type, value] :
             {std::tuple<const char*, const char*, const char*>{"r", "real", "2.5"},
              {"i", "int", "3"},
              {"s", "str", "say \"hi\""},
              {"a", "astr", "abc"},
              {"j", "jstr", "{\"k\": 1}"},
              {"m", "real", "1"}}) {
            // ASSERT_TRUE returns from the function it stands in, so this helper has to return
            // void.
            ASSERT_TRUE(m.AddTypeLog(name, type)) << name;
            ASSERT_TRUE(m.AddLog(value, name)) << name;
        }
        // This comment carries its own quotes and leading blanks while the next one is plain, so
        // both forms pass through the writer.
        m.AddCommLog("r", "\"  Length of the beam\"");
        m.AddCommLog("a", "plain");
        ASSERT_TRUE(m.AddPTypeLog("force", "real"));
        m.AddRef("force", "12.5 0.01");
        m.AddCommLog("force", "Force \"max\"");
        ASSERT_TRUE(m.AddPTypeLog("grade", "str"));
        m.AddRef("grade", "steel");
        macroNameList = {"r", "i", "s", "a", "j", "m"};
        // One less than the six names listed above, which makes it the index of the last one, m.
        macroCount = 5;
        // The job texts are globals and not part of the store. jobTag2 is left out on purpose of
        // the list, and jobName holds quotes that the description file has to carry.
        jobId = "J-1";
        jobName = "Beam \"A\"";
        jobTag1 = "t1";
        jobTag3 = "t3";
    }
};

TEST_F(SessionFiles, StartFilesMatchTheirGoldenFiles)
{
    fillStore();
    addRecord(0);
    runs.sessionCounter = 2;
    const std::string session = folder("sessions/003");
    // The variable i is a macro of the store, with two values, while z is not in the store at all.
    runs.onSessionStart(session, -1, {{"i", {"1", "2"}}, {"z", {"5"}}}, 0);
    EXPECT_EQ(readFile(session + "/_session.txt"), dataText("session_start.txt"));
    EXPECT_EQ(readFile(session + "/ref.txt"), dataText("ref.txt"));
    EXPECT_EQ(readFile(session + "/_path.txt"), dir);
    // A normal start logs nothing, so even one message fails the test.
    EXPECT_TRUE(newMessages().empty());

    // The stamps cross midnight and end in different line breaks. 23:59:50 is second 86390 and
    // 00:00:10 is second 10, so the difference is -86380, and one day of 86400 added gives 20.
    writeFile("sessions/003/_start.txt", "23:59:50\n");
    writeFile("sessions/003/_finish.txt", "00:00:10\r\n");
    runs.CalculateTime(session);
    EXPECT_EQ(runs.calcTimes, std::vector<double>{20.0});
    // One size to go with the one time that CalculateTime appended; onSessionFinish takes its
    // figures from these lists.
    runs.sessionSizes = {12.5};
    runs.onSessionFinish(session, -1);
    EXPECT_EQ(readFile(session + "/_session.txt"), dataText("session_finished.txt"));
}

// Nothing fills a store for file index 4 here, so the writer must still give complete files, with
// empty blocks and empty names.
TEST_F(SessionFiles, NoReferencesAndNoMacroStore)
{
    const std::string session = folder("sessions/001");
    runs.onSessionStart(session, 3, {}, 4);
    EXPECT_EQ(readFile(session + "/ref.txt"), "{\n\tReferences : {\n\t},\n}\n");
    const std::string text = readFile(session + "/_session.txt");
    EXPECT_NE(text.find("\t\tReferences : {\n\t\t},\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tEditableVariables : {\n\t\t},\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tFileName : \"\",\n\t\tProcessorName : \"\",\n"), std::string::npos);
}

TEST_F(SessionFiles, FinishingAFileThatIsMissingOrShortOrWithoutEntries)
{
    // Finishing must not create a description file where the start left none.
    const std::string none = folder("sessions/none");
    runs.onSessionFinish(none, -1);
    EXPECT_EQ(access((none + "/_session.txt").c_str(), F_OK), -1);

    const std::string shortOne = folder("sessions/short");
    // A file of a single line is kept as it is: the finish entries and both closing braces follow
    // it.
    writeFile("sessions/short/_session.txt", "{\n");
    writeFile("sessions/short/_start.txt", "10:00:00\n");
    // One entry, at index 0, so iteration 2 lies beyond the list and 1.5 must not appear in the
    // file.
    runs.calcTimes = {1.5};
    // Iteration 2 has no collected entries: zeros, and "0" for the missing stamp.
    runs.onSessionFinish(shortOne, 2);
    EXPECT_EQ(readFile(shortOne + "/_session.txt"),
              "{\n\t\tStartTime : \"10:00:00\",\n\t\tFinishTime : \"0\",\n\t\tCalculationTime : 0.000000,\n"
              "\t\tSessionSize : 0.000000,\n\t},\n}\n");
}

struct TimeCase {
    const char* name;
    const char* start;    // null: no "_start.txt"
    const char* finish;
    double seconds;
};

// Runs the one test below for each start and finish pair, on a fresh fixture each time.
class CalculateTimes : public RunsTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(CalculateTimes, AppendOneTime)
{
    const TimeCase& c = GetParam();
    const std::string session = folder("s");
    if (c.start)
        writeFile("s/_start.txt", std::string(c.start) + "\n");
    if (c.finish)
        writeFile("s/_finish.txt", std::string(c.finish) + "\n");
    // An earlier time is put in first, to show that CalculateTime appends and leaves what is
    // there.
    runs.calcTimes = {7.0};
    runs.CalculateTime(session);
    EXPECT_EQ(runs.calcTimes, (std::vector<double>{7.0, c.seconds}));
}

// SameDay is 2 minutes and 21 seconds, so 141. A stamp that is missing, is no time or has an hour
// beyond the day gives 0, and that 0 is still appended, so the list gains one entry per call.
INSTANTIATE_TEST_SUITE_P(
    Runs, CalculateTimes,
    ::testing::Values(TimeCase{"SameDay", "10:00:00", "10:02:21", 141}, TimeCase{"Midnight", "23:59:50", "00:00:10", 20},
                      TimeCase{"Equal", "08:00:00", "08:00:00", 0}, TimeCase{"MissingStart", nullptr, "08:00:00", 0},
                      TimeCase{"MissingFinish", "08:00:00", nullptr, 0},
                      TimeCase{"NotATime", "soon", "08:00:00", 0}, TimeCase{"HourBeyondDay", "25:00:00", "08:00:00", 0}),
    [](const ::testing::TestParamInfo<TimeCase>& info) { return std::string(info.param.name); });

// Only a.bin and sub/b.bin count, 100 + 200 = 300 bytes, and the answer is in units of 1024 bytes.
// The 4000 bytes in sub/deeper lie one level too low.
TEST_F(SessionFiles, FolderSizeCountsTwoLevelsWithoutFollowingLinks)
{
    writeFile("top/a.bin", std::string(100, 'a'));
    writeFile("top/sub/b.bin", std::string(200, 'b'));
    writeFile("top/sub/deeper/c.bin", std::string(4000, 'c'));
    writeFile("elsewhere/big.bin", std::string(8000, 'd'));
    // A link whose target does not exist must neither stop the walk nor add to the sum; the same
    // is tried one level down.
    ASSERT_EQ(symlink((dir + "/nowhere").c_str(), (dir + "/top/dangling").c_str()), 0);
    // This link leads to a folder of 8000 bytes, which would show in the sum if links were
    // followed.
    ASSERT_EQ(symlink((dir + "/elsewhere").c_str(), (dir + "/top/linked").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/nowhere").c_str(), (dir + "/top/sub/dangling").c_str()), 0);
    EXPECT_DOUBLE_EQ(FolderSize(dir + "/top"), 300.0 / 1024.0);
    EXPECT_DOUBLE_EQ(FolderSize(folder("empty")), 0.0);
    // A missing folder gives -1 divided by 1024 like any other size, so a caller has to test for a
    // negative value and not for -1.
    EXPECT_DOUBLE_EQ(FolderSize(dir + "/missing"), -1.0 / 1024.0);
    // The log goes below defaultProjectPath, whose logs folder the fixture's SetUp made.
    EXPECT_NE(readFile(dir + "/project/logs/FolderSize.txt").find("RESULT: "), std::string::npos);
}

// The charts to declare and the name of the file in tests/data/runs that the output must equal
// byte for byte.
struct ChartCase {
    const char* name;
    std::map<int, ChartInfo> charts;
    const char* golden;
};

class GraphOuts : public RunsTest, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(GraphOuts, MatchTheirGoldenFiles)
{
    // GraphOut takes only the folder; the charts reach it through this global, which TearDown
    // clears again.
    chartMap = GetParam().charts;
    const std::string session = folder("session");
    // Old content is put there first, so the test also shows that the file is replaced and not
    // appended to.
    writeFile("session/charts.json", "old");
    runs.GraphOut(session);
    EXPECT_EQ(readFile(session + "/charts.json"), dataText(GetParam().golden));
}

// Chart 5 goes in before chart 2, but std::map iterates by key, so 2 comes first whatever the
// order of declaration.
std::map<int, ChartInfo> outOfOrder()
{
    std::map<int, ChartInfo> m;
    m.emplace(5, ChartInfo("Fifth", {"time t", "load F", "stress S"}, {"Time", "Load", "Stress"}, "5"));
    m.emplace(2, ChartInfo("Second", {"x", "y"}, {"X", "Y"}, "2"));
    return m;
}

// The last case mixes shapes: chart 3 has one axis, no descriptions and a number text that is no
// number; chart 4 has four axes but two descriptions, one with a backslash. The names become part
// of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Runs, GraphOuts,
    ::testing::Values(
        ChartCase{"NoCharts", {}, "charts_none.json"},
        ChartCase{"TwoAxesOneWithoutBlank",
                  {{1, ChartInfo("Deflection", {"span x", "w"}, {"Span", "Deflection"}, "1")}},
                  "charts_two.json"},
        ChartCase{"ThreeAxesDeclaredOutOfOrder", outOfOrder(), "charts_three.json"},
        ChartCase{"QuotesShortListsAndANumberThatIsNot",
                  {{3, ChartInfo("Say \"when\"", {"only a"}, {}, "three")},
                   {4, ChartInfo("Short", {"p q", "r s", "t u", "v w"}, {"P", "R \\ S"}, "4")}},
                  "charts_short.json"}),
    [](const ::testing::TestParamInfo<ChartCase>& info) { return std::string(info.param.name); });

} // namespace
