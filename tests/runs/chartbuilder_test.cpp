// The chart builder: golden "graph.txt" files, refused requests, and real
// runs of the shipped chart scripts in the embedded interpreter.
#include <gtest/gtest.h>

#include "charts_fixture.h"
#include "core/logger.h"
#include "timescale.h"
#include "macro/Macros.h"
#include "platform/process.h"
#include "testutil.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/stat.h>

using testenv::readAll;

namespace {

std::string golden(const std::string& name)
{
    const char* root = std::getenv("ORVELL_TEST_DATA");
    return readAll(std::string(root ? root : "tests/data") + "/runs/" + name);
}

// A batch record: group 0 holds nothing, two groups named mesh of which only
// the first holds values, as a batch reader leaves it.
SessionResult batchRecord(const std::map<int, ChartInfo>& charts)
{
    SessionResult s("/sessions/004", charts, "", "", "", "");
    s.groupNames = {"Results", "mesh", "mesh"};
    s.propValues.resize(2);
    s.propValues[1]["nodes"] = {"10", "20", "30"};
    s.propValues[1]["mass"] = {"1.5", "1.6", "1.7"};
    s.calcTimes = {0.25, 1.5, 2};
    s.sessionSizes = {4, 8.5, 12};
    // The macros and references as the runs had them.
    s.runMacros = {{"t", {"1", "1.5", "2"}}, {"x", {"4", "5", "5"}}, {"w", {"7", "7", "7"}}};
    s.runRefs = {{"mesh.nodes", "25"}, {"x", "4.5"}};
    return s;
}

SessionResult rampRecord()
{
    SessionResult s("/sessions/005", {}, "", "", "", "");
    s.groupNames = {"Results"};
    s.propValues.resize(1);
    s.propValues[0]["curve"] = {"a", "b"};
    RampInfo r1, r2;
    r1.value2 = {0, 0.5, 1};
    r1.value1 = {1, 2.25, 1234567};
    r2.value2 = {0, 0.5, 1};
    r2.value1 = {3, 0.000012345, 5};
    s.SetRamp("Results", "curve", r1);
    s.SetRamp("Results", "curve", r2);
    return s;
}

const char* const kFile = "@@orvell type=mono\n"
                          "@@edit\n"
                          "x 1\n"
                          "t 1\n"
                          "w 7\n"
                          "@@list\n"
                          "x 4 5\n"
                          "@@loop\n"
                          "t 1 0.5 2\n"
                          "@@batch\n"
                          "@@end\n";

TEST_F(Charts, GoldenGraphFiles)
{
    const int file = open("charts.orv", kFile);
    // The file holds other values and references by now: the session's own hold.
    (*macrores)[file].refs["mesh.nodes"] = "99";
    (*macrores)[file].refs["w"] = "1";
    std::map<int, ChartInfo> charts;
    charts[1] = ChartInfo("Times", {"10 0 0 CalculationTime", "20 0 0 mesh.mass", "20 0 0 SessionSize"},
                          {"Time, s", "Mass", "Size, kB"}, "1");
    charts[2] = ChartInfo("Macro axes", {"10 0 0 t", "20 0 0 x", "20 0 0 w", "20 0 0 nothing"},
                          {"t", "x", "w", "none"}, "02");
    // The current file declares another chart 1: the session's own holds.
    chartMap.clear();
    chartMap[1] = ChartInfo("Other", {"10 0 0 Iteration"}, {"It"}, "1");
    runs.tabSessions[file] = {rampRecord(), batchRecord(charts)};

    struct Case {
        const char* golden;
        std::string request;
        int session;
        bool multy;
    };
    const std::vector<Case> cases = {
        {"graph_prop.txt", "chartProp mesh.nodes 0", 1, false},
        {"graph_time.txt", "chartProp CalculationTime", 1, false},
        {"graph_numbered.txt", "chart1 Times", 1, false},
        {"graph_macro.txt", "2 Macro axes", 1, false},
        {"graph_ramp.txt", "chartRamp Results.curve 1", 0, false},
        {"graph_multyramp.txt", "chartRamp Results.curve 0", 0, true},
    };
    const std::vector<SessionResult> own = runs.tabSessions[file];
    const int other = open("other.orv", "@@orvell type=mono\n@@edit\nx 8\nt 9\n@@end\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // Drawn for the current tab's session, then for a window's own copy
        // of it while a tab without sessions is current.
        for (const bool window : {false, true}) {
            runs.tab = window ? other : file;
            const std::size_t before = messageList->size();
            const int created = runs.created;
            if (window)
                runs.CreateSessionGraph(c.request, &own[static_cast<std::size_t>(c.session)], false, c.multy);
            else
                runs.onGraphCreate(c.request, "", c.session, false, c.multy);
            EXPECT_EQ(runs.created, created + 1);
            EXPECT_EQ(readAll(programDir + "/scripts/graph.txt"), golden(c.golden));
            // No chart script in this folder: PythonLaunch reports it, nothing more.
            for (const std::string& m : testenv::newMessages(before))
                EXPECT_EQ(m.find("PF006"), std::string::npos) << m;
            EXPECT_TRUE(boxes.boxes.empty());
        }
    }
}

TEST_F(Charts, RequestsThatNameNothing)
{
    const int file = open("refused.orv", kFile);
    std::map<int, ChartInfo> charts;
    charts[3] = ChartInfo("Three", {"10 0 0 Iteration", "20 0 0 mesh.nodes"}, {"i", "n"}, "3");
    chartMap.clear();
    chartMap[7] = ChartInfo("Only in the file", {"10 0 0 Iteration", "20 0 0 mesh.nodes"}, {"i", "n"}, "7");
    runs.tabSessions[file] = {rampRecord(), batchRecord(charts)};
    struct Case {
        const char* name;
        std::string request;
        int session;
    };
    const std::vector<Case> cases = {
        {"undeclared number", "7 Only in the file", 1},
        {"number not decimal", "chartx3 Three", 1},
        {"number too large", "99999999999999999999 Big", 1},
        {"no number", "", 1},
        {"session past the list", "3 Three", 2},
        {"negative session", "3 Three", -1},
        {"ramp index not a number", "chartRamp Results.curve one", 0},
        {"ramp index past the ramps", "chartRamp Results.curve 2", 0},
        {"ramp of no property", "chartRamp Results.none 0", 0},
        {"ramp without index", "chartRamp Results.curve", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::writeAll(programDir + "/scripts/graph.txt", "old\n");
        orv::makeFolders(rootPath + "/temp");
        testenv::writeAll(rootPath + "/temp/graph.png", "stale");
        boxes.boxes.clear();
        const std::size_t before = messageList->size();
        const int created = runs.created;
        runs.onGraphCreate(c.request, "", c.session, false, false);
        EXPECT_EQ(runs.created, created + 1);
        EXPECT_FALSE(orv::pathExists(programDir + "/scripts/graph.txt"));
        EXPECT_FALSE(orv::pathExists(rootPath + "/temp/graph.png"));
        const std::vector<std::string> added = testenv::newMessages(before);
        ASSERT_EQ(added.size(), 1u);
        EXPECT_NE(added[0].find(FillPlaceholders(messageTable.at("PF006"), c.request, "")), std::string::npos)
            << added[0];
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].title, "No Graphs");
    }
    // A tab without sessions.
    runs.tabSessions.erase(file);
    runs.onGraphCreate("chartProp mesh.nodes", "", 0, false, false);
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

// A chart is drawn by the number its chart block declares, read as the block
// parser reads it: a sign, or text after the digits, names the same chart.
TEST_F(Charts, DeclaredNumbersAsTheFileWritesThem)
{
    const int file = open("numbers.orv", kFile);
    std::map<int, ChartInfo> charts;
    for (const auto& [key, num] : std::vector<std::pair<int, std::string>>{{-2, "-2"}, {3, "+3"}, {4, "4a"}})
        charts[key] = ChartInfo("Chart " + num, {"10 0 0 Iteration", "20 0 0 mesh.nodes"}, {"i", "n"}, num);
    runs.tabSessions[file] = {batchRecord(charts)};
    for (const auto& [key, chart] : charts) {
        SCOPED_TRACE(chart.num);
        const std::size_t before = messageList->size();
        // As the chart chooser lists it: the number as declared, a blank, the name.
        runs.onGraphCreate(chart.num + " " + chart.name, "", 0, false, false);
        for (const std::string& m : testenv::newMessages(before))
            EXPECT_EQ(m.find("PF006"), std::string::npos) << m;
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(readAll(programDir + "/scripts/graph.txt").substr(0, chart.num.size() + chart.name.size() + 2),
                  chart.num + "\n" + chart.name + "\n");
    }
}

// The chart script is told the interface language after the folder and the
// root, so its picture shows the builder's words in it; graph.txt keeps
// them as they stand whatever the language, for the scripts that read them.
TEST_F(Charts, TheScriptIsToldTheInterfaceLanguage)
{
    const int file = open("language.orv", kFile);
    runs.tabSessions[file] = {batchRecord({})};
    testenv::writeAll(programDir + "/scripts/graph_create.py",
                      "import sys\nopen(sys.argv[0] + '/argv.txt', 'w').write('|'.join(sys.argv[1:]))\n");
    const std::string saved = currentLanguage;
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        currentLanguage = language;
        std::remove((programDir + "/scripts/argv.txt").c_str());
        runs.onGraphCreate("chartProp mesh.nodes", "", 0, false, false);
        EXPECT_EQ(readAll(programDir + "/scripts/argv.txt"), rootPath + "|" + language);
        const std::string graph = readAll(programDir + "/scripts/graph.txt");
        EXPECT_EQ(graph.rfind("\xD0\x9F\xD0\xB0\xD1\x80\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD1\x80\xD0\xB0\n", 0), 0u)
            << graph;
        EXPECT_NE(graph.find("\n\xD0\x97\xD0\xBD\xD0\xB0\xD1\x87\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5, \xD0\xB5\xD0\xB4\n"),
                  std::string::npos)
            << graph;
    }
    currentLanguage = saved;
}

TEST_F(Charts, ChartScriptsWriteThePicture)
{
    installScripts();
    const int file = open("picture.orv", kFile);
    std::map<int, ChartInfo> charts;
    charts[1] = ChartInfo("Times", {"10 0 0 CalculationTime", "20 0 0 mesh.mass"}, {"Time, s", "Mass"}, "1");
    runs.tabSessions[file] = {rampRecord(), batchRecord(charts)};
    const std::string png = rootPath + "/temp/graph.png";
    std::error_code ec;
    std::filesystem::remove_all(rootPath + "/temp", ec);

    const std::vector<std::pair<std::string, int>> requests = {
        {"chartProp mesh.nodes", 1}, {"1 Times", 1}, {"chartRamp Results.curve 0", 0}};
    for (const auto& [request, session] : requests) {
        SCOPED_TRACE(request);
        const std::size_t before = messageList->size();
        runs.onGraphCreate(request, "", session, false, true);
        const std::vector<std::string> added = testenv::newMessages(before);
        EXPECT_TRUE(added.empty()) << added.front();
        const std::string bytes = readAll(png);
        ASSERT_GT(bytes.size(), 1000u);
        EXPECT_EQ(bytes.substr(1, 3), "PNG");
    }

    // The showing script only writes the picture when there is no display.
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    testenv::runPython("import os\nos.environ.pop('DISPLAY', None)\nos.environ.pop('WAYLAND_DISPLAY', None)\n");
    std::filesystem::remove(png, ec);
    const std::size_t before = messageList->size();
    runs.onGraphCreate("chartProp mesh.nodes", "", 1, true, false);
    EXPECT_TRUE(testenv::newMessages(before).empty());
    EXPECT_EQ(readAll(png).substr(1, 3), "PNG");
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
}

// Reads the picture argv[1] as fast as it can until the file argv[3] is
// there (one read more after it), having made argv[2] when it started; a read
// is whole when its chunks, each with its checksum, run from the PNG
// signature to IEND at the end of the file.
const char* const kPictureReader = R"(import os, sys, time, zlib
png, ready, stop = sys.argv[1:4]
def whole(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return False
    pos = 8
    while pos + 12 <= len(data):
        size = int.from_bytes(data[pos:pos + 4], "big")
        chunk = data[pos + 4:pos + 8 + size]
        if len(chunk) != size + 4 or data[pos + 8 + size:pos + 12 + size] != zlib.crc32(chunk).to_bytes(4, "big"):
            return False
        pos += 12 + size
        if chunk[:4] == b"IEND":
            return pos == len(data)
    return False
counts = {True: 0, False: 0}
sizes = []
missing = 0
open(ready, "w").close()
end = time.monotonic() + 600
while time.monotonic() < end:
    last = os.path.exists(stop)
    try:
        with open(png, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        data = None
        missing += counts[True] > 0
    if data is not None:
        ok = whole(data)
        counts[ok] += 1
        if not ok and len(sizes) < 5:
            sizes.append(len(data))
    if last:
        break
print("whole", counts[True], "cut", counts[False], "missing", missing, "sizes", sizes)
)";

// Another process reads the picture while charts are drawn one after the
// other: it gets the picture before or after a drawing, never part of one,
// and once there is a picture it always finds one.
TEST_F(Charts, AReaderOnlyEverReadsWholePictures)
{
    installScripts();
    const int file = open("reader.orv", kFile);
    runs.tabSessions[file] = {rampRecord(), batchRecord({})};
    orv::removeFolder(rootPath + "/temp");
    orv::makeFolders(rootPath + "/temp");
    const std::string ready = rootPath + "/reader-ready", stop = rootPath + "/reader-stop";
    std::remove(ready.c_str());
    std::remove(stop.c_str());
    orv::RunOptions options;
    options.logPath = rootPath + "/reader.txt";
    std::thread reader([&] {
        orv::runGuarded("/usr/bin/python3", {"-I", "-c", kPictureReader, rootPath + "/temp/graph.png", ready, stop},
                        options, orv::GuardOptions());
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(orvtest::scaled(60));
    while (!orv::pathExists(ready) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool started = orv::pathExists(ready);
    for (int i = 0; started && i < 20; ++i) {
        const std::size_t before = messageList->size();
        if (i % 2)
            runs.onGraphCreate("chartProp mesh.nodes", "", 1, false, false);
        else
            runs.onGraphCreate("chartRamp Results.curve 0", "", 0, false, true);
        EXPECT_TRUE(testenv::newMessages(before).empty());
    }
    testenv::writeAll(stop, "");
    reader.join();
    ASSERT_TRUE(started) << readAll(options.logPath);
    const std::string report = readAll(options.logPath);
    EXPECT_EQ(report.find("whole 0 "), std::string::npos) << report;
    EXPECT_NE(report.find(" cut 0 missing 0 "), std::string::npos) << report;
    // Nothing is left beside the picture, and it is made as any new file is.
    EXPECT_EQ(orv::listFiles(rootPath + "/temp"), std::vector<std::string>{"graph.png"});
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(rootPath + "/temp/graph.png").permissions()),
              0666u & ~static_cast<unsigned>(mask));
}

// A drawing that cannot be written to its end leaves no picture, whole or
// cut, and nothing beside it.
TEST_F(Charts, AFailedWriteLeavesNoPicture)
{
    installScripts();
    const int file = open("cut.orv", kFile);
    runs.tabSessions[file] = {batchRecord({})};
    orv::removeFolder(rootPath + "/temp");
    // The interpreter and its plotting package are ready before the limit.
    runs.onGraphCreate("chartProp mesh.nodes", "", 0, false, false);
    ASSERT_TRUE(orv::pathExists(rootPath + "/temp/graph.png"));
    const std::size_t before = messageList->size();
    {
        orvtest::FileSizeLimit limit(4096);
        runs.onGraphCreate("chartProp mesh.nodes", "", 0, false, false);
    }
    const std::vector<std::string> added = testenv::newMessages(before);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_NE(added[0].find("File too large"), std::string::npos) << added[0];
    EXPECT_TRUE(orv::listFiles(rootPath + "/temp").empty());
}

TEST_F(Charts, AFailingScriptIsPE008AndStillAnswers)
{
    installScripts();
    testenv::writeAll(programDir + "/scripts/graph_create.py", "raise RuntimeError('broken chart')\n");
    orv::makeFolders(rootPath + "/temp");
    testenv::writeAll(rootPath + "/temp/graph.png", "earlier");
    const int file = open("failing.orv", kFile);
    runs.tabSessions[file] = {batchRecord({})};
    const std::size_t before = messageList->size();
    const int created = runs.created;
    runs.onGraphCreate("chartProp mesh.nodes", "", 0, false, false);
    EXPECT_EQ(runs.created, created + 1);
    const std::vector<std::string> added = testenv::newMessages(before);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_NE(added[0].find("broken chart"), std::string::npos) << added[0];
    EXPECT_TRUE(orv::pathExists(programDir + "/scripts/graph.txt"));
    // The picture of an earlier request never passes for this one.
    EXPECT_FALSE(orv::pathExists(rootPath + "/temp/graph.png"));
}

} // namespace
