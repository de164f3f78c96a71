// Batch runs with real processes: the iteration data files, a three-iteration
// batch of the example processor with a packet program, CalculiX over a load
// loop, and the ways a batch refuses or stops.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/logger.h"
#include "libs/bridge/KelApi.h"
#include "libs/config/json5_parser.h"
#include "libs/config/json5_value.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "platform/paths.h"
#include "coretest.h"
#include "defforms.h"
#include "openfile.h"
#include "pyenv.h"
#include "recordedboxes.h"
#include "runs/runstate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testenv::readAll;
using testenv::writeAll;
using orvtest::runtimeDir;

namespace {

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const orv::FolderEntry& e : orv::listFolder(folder))
        names.push_back(e.name);
    return names;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The packet program: counts the iteration folders and the gathered reports
// and writes them in the batch result layout.
const char* const kPacket = R"(#!/bin/sh
run=$1
n=0
for d in "$run"/[0-9][0-9]; do [ -d "$d" ] && n=$((n + 1)); done
r=$(ls "$run/_REPORT" | wc -l)
cat > "$run/_property.txt" <<EOF
{
	"Layout": {
		"Properties": {
			"iterations": {
				"vartype": "int",
				"value": $n,
				"tolerance": 1,
				"comment": "iteration folders"
			},
			"reports": {
				"vartype": "int",
				"value": $r,
				"tolerance": 1,
				"comment": "gathered reports"
			}
		},
		"Proc": {
		}
	}
}
EOF
)";

// A batch file: x over a list, y a math macro of x, x handed to the processor.
const char* const kBatch = "@@orvell type=mono ext=txt\n"
                           "@@edit\nx 0 \" load\n"
                           "@@math\ny = x*2 \" twice the load\n"
                           "@@param\nx\n"
                           "@@doc num=7 tag=notes dofile=1\nnotes of the batch\n"
                           "@@list\nx 1 2 3\n"
                           "@@batch\n"
                           "@@end\n"
                           "value {y}\n";

// The window's current tab, which the chart builder asks for.
struct TabRunState : RunState {
    int tab = 0;
    int currentTab() const override { return tab; }
};

class BatchRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(freshRunProgram(program, {"static/example.sh", "static/calculix.sh", "static/calculix_results.py",
                                              "dynamic/example_dynamic.sh"}));
        writeAll(program + "/processors/static/packet.sh", kPacket);
        // Fails (writes no result) in the folder of the second iteration.
        writeAll(program + "/processors/static/second.sh",
                 "#!/bin/sh\ncase $1 in */02) exit 1 ;; esac\nexec /bin/sh \"$(dirname \"$0\")/example.sh\" \"$@\"\n");
        writeAll(program + "/processors/static/badpacket.sh",
                 "#!/bin/sh\nprintf '{\\n \"G\": {\\n  \"Properties\": {\\n   \"p\": {\\n    \"value\": 1,\\n'"
                 " > \"$1/_property.txt\"\n");
        state = TabRunState();
        state.setRunBoxService(&boxes);
        const auto add = [this](const std::string& name, const std::string& file, const std::string& packet) {
            state.processors[name] = ProcInfo(1, name, "txt", file, packet, "S", "S", 0, 1, {"txt"}, false, "");
        };
        add("example", "example.sh", "packet.sh");
        add("nopacket", "example.sh", "");
        add("default", "example.sh", "default");
        add("second", "second.sh", "");
        add("badpacket", "example.sh", "badpacket.sh");
        // Nothing readable; and compact JSON as Python's json.dumps writes it.
        writeAll(program + "/processors/static/garbagepacket.sh",
                 "#!/bin/sh\nprintf 'no result here\\n' > \"$1/_property.txt\"\n");
        add("garbagepacket", "example.sh", "garbagepacket.sh");
        writeAll(program + "/processors/static/compactpacket.sh",
                 "#!/bin/sh\nexec /usr/bin/python3 -c 'import json, os, sys\n"
                 "n = len([d for d in os.listdir(sys.argv[1]) if d.isdigit()])\n"
                 "r = {\"Example\": {\"Properties\": {\"runs\": {\"vartype\": \"int\", \"value\": n, \"tolerance\": 1},\n"
                 "     \"note\": {\"vartype\": \"str\", \"value\": \"a, b\", \"tolerance\": 0}},\n"
                 "     \"Quantities\": {\"q\": {\"symbol\": \"N\", \"uname\": \"\", \"usymbol\": \"1\"}}}}\n"
                 "open(sys.argv[1] + \"/_property.txt\", \"w\").write(json.dumps(r, separators=(\",\", \":\")))' \"$1\"\n");
        add("compactpacket", "example.sh", "compactpacket.sh");
        add("lostpacket", "example.sh", "absent.sh");
        // Result files that are none: a FIFO, an empty file.
        writeAll(program + "/processors/static/fifo.sh", "#!/bin/sh\nmkfifo \"$1/_property.txt\"\n");
        writeAll(program + "/processors/static/empty.sh", "#!/bin/sh\n: > \"$1/_property.txt\"\n");
        add("fifo", "fifo.sh", "");
        // A real value that is no number: 12abc.
        writeAll(program + "/processors/static/letters.sh",
                 "#!/bin/sh\nprintf '{\"G\": {\"Properties\": {\"p\": {\"vartype\": \"real\", \"value\": 12abc, "
                 "\"tolerance\": 0.1}}}}' > \"$1/_property.txt\"\n");
        add("letters", "letters.sh", "");
        // Result files that are no text: the example's result in UTF-16, or
        // after the bytes 00 01 02.
        writeAll(program + "/processors/static/utf16.sh",
                 "#!/bin/sh\n/bin/sh \"$(dirname \"$0\")/example.sh\" \"$@\" || exit 1\n"
                 "iconv -f UTF-8 -t UTF-16 \"$1/_property.txt\" > \"$1/wide.txt\" && mv \"$1/wide.txt\" \"$1/_property.txt\"\n");
        add("utf16", "utf16.sh", "");
        writeAll(program + "/processors/static/nulbytes.sh",
                 "#!/bin/sh\n/bin/sh \"$(dirname \"$0\")/example.sh\" \"$@\" || exit 1\n"
                 "{ printf '\\000\\001\\002'; cat \"$1/_property.txt\"; } > \"$1/x.txt\" && mv \"$1/x.txt\" \"$1/_property.txt\"\n");
        add("nulbytes", "nulbytes.sh", "");
        writeAll(program + "/processors/static/utf16packet.sh",
                 "#!/bin/sh\n/bin/sh \"$(dirname \"$0\")/packet.sh\" \"$@\" || exit 1\n"
                 "iconv -f UTF-8 -t UTF-16 \"$1/_property.txt\" > \"$1/wide.txt\" && mv \"$1/wide.txt\" \"$1/_property.txt\"\n");
        add("utf16packet", "example.sh", "utf16packet.sh");
        add("empty", "empty.sh", "");
        layGroupsProcessor(program);
        add("groups", "groups.sh", "");
        add("calculix", "calculix.sh", "");
        state.processors["calculix"].fileDef = "txt";
    }

    int open(const std::string& name, const std::string& text)
    {
        return openRunFile(program, name, text, true);
    }

    // The values of property name over the record's groups.
    static std::vector<std::string> values(const SessionResult& r, const std::string& name)
    {
        for (const auto& group : r.propValues) {
            const auto it = group.find(name);
            if (it != group.end())
                return it->second;
        }
        return {};
    }

    // A fresh session folder, then the file run once: a single run, or a
    // batch. The messages logged from the run on are newMessages(before).
    ::testing::AssertionResult runOnce(const std::string& name, const std::string& text, bool batch, int& file)
    {
        fs::remove_all(sessionPath);
        state.sessionCounter = 0;
        state.tabSessions.clear();
        boxes.boxes.clear();
        file = openRunFile(program, name, text, batch);
        before = messageList->size();
        if (batch ? state.PacketProcess("nopacket", file) : state.Process("nopacket", file))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (boxes.texts().empty() ? "" : boxes.texts().back()) << "\n"
                                             << orvtest::joined(testenv::newMessages(before));
    }

    std::string program;
    TabRunState state;
    RecordedBoxes boxes;
    std::size_t before = 0;
};

TEST_F(BatchRun, CreateDuplicateWritesTheIterationDataFiles)
{
    struct Case {
        const char* name;
        const char* file;
        const char* text;
        std::vector<std::string> given;      // the list handed in
        std::vector<std::string> expected;   // names, "NULL" as it stands
        std::vector<std::string> present;    // files in the folder
    };
    const char* const twoBlocks = "@@orvell type=%s ext=txt\nbody\n"
                                  "@@datafile_1 ext=dat\none\n@@datafile_3 ext=inp\nthree\n@@end\n";
    const auto withMode = [twoBlocks](const char* mode) {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, twoBlocks, mode);
        return std::string(buffer);
    };
    const std::string autoBlocks = withMode("auto"), monoBlocks = withMode("mono");
    const std::vector<Case> cases = {
        {"auto without blocks", "beam.txt", "@@orvell type=auto ext=txt\nbody\n", {}, {"beam.txt"}, {"beam.txt"}},
        {"auto with blocks 1 and 3", "beam.txt", autoBlocks.c_str(), {},
         {"beam-01.dat", "NULL", "beam-03.inp"}, {"beam-01.dat", "beam-03.inp", "beam.txt"}},
        {"mono with blocks", "beam.txt", monoBlocks.c_str(), {}, {"beam.txt"}, {"beam.txt"}},
        {"mono appends", "beam.txt", "@@orvell type=mono ext=txt\nbody\n", {"earlier"}, {"earlier", "beam.txt"},
         {"beam.txt"}},
        {"multy without blocks", "beam.txt", "@@orvell type=multy ext=txt\nbody\n", {}, {}, {"beam.txt"}},
        {"number 12", "beam.txt", "@@orvell type=multy ext=txt\n@@datafile_12 ext=dat\ntwelve\n@@end\n", {},
         std::vector<std::string>(11, "NULL"), {"beam-12.dat", "beam.txt"}},
        {"base name to the first dot", "beam.old.txt",
         "@@orvell type=multy ext=txt\n@@datafile_2 ext=dat\ntwo\n@@end\n", {}, {"NULL", "beam-02.dat"},
         {"beam-02.dat", "beam.old.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        const int file = open(c.file, c.text);
        const std::string folder = program + "/sessions/dup/F";
        fs::remove_all(program + "/sessions/dup");
        std::vector<std::string> list = c.given;
        EXPECT_TRUE(state.CreateDuplicate(folder, list, file));
        std::vector<std::string> expected = c.expected;
        if (std::string(c.name) == "number 12")
            expected.push_back("beam-12.dat");
        for (std::string& e : expected)
            if (e != "NULL" && e != "earlier")
                e = folder + "/" + e;
        EXPECT_EQ(list, expected);
        std::vector<std::string> present = c.present;
        present.push_back("paramFile.txt");
        std::sort(present.begin(), present.end());
        EXPECT_EQ(entries(folder), present);
        EXPECT_TRUE(boxes.titles().empty());
    }
    // Block texts and the empty file named like the current file.
    EXPECT_EQ(readAll(program + "/sessions/dup/F/beam-02.dat"), "two\n\n");
    EXPECT_EQ(readAll(program + "/sessions/dup/F/beam.old.txt"), "");

    // Expansion messages: one box each and the result false.
    boxes.boxes.clear();
    const int bad = open("bad.txt", "@@orvell type=mono ext=txt\n@@end\n{1/0}\n");
    std::vector<std::string> list;
    const std::size_t before = messageList->size();
    EXPECT_FALSE(state.CreateDuplicate(program + "/sessions/dup/G", list, bad));
    EXPECT_FALSE(testenv::newMessages(before).empty());
    EXPECT_EQ(boxes.titles(), std::vector<std::string>(testenv::newMessages(before).size(), "Processing Error"));
    EXPECT_TRUE(list.empty());
    // A text whose expansion failed is written as no data file.
    EXPECT_TRUE(entries(program + "/sessions/dup/G").empty());
}

TEST_F(BatchRun, ThreeIterationsWithReportsAndAPacketProgram)
{
    const int file = open("batch.txt", kBatch);
    state.calcTimes = {99.0};  // stale, from no run of this batch
    const std::size_t before = messageList->size();
    ASSERT_TRUE(state.PacketProcess("example", file));
    EXPECT_EQ(boxes.titles(), std::vector<std::string>{"Task Complete"}) << (boxes.texts().empty() ? "" : boxes.texts()[0]);

    const std::string run = sessionPath + "/001";
    EXPECT_EQ(entries(run), (std::vector<std::string>{"01", "02", "03", "_REPORT", "_property.txt", "charts.json"}));
    EXPECT_EQ(entries(run + "/_REPORT"), (std::vector<std::string>{"report01.txt", "report02.txt", "report03.txt"}));
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const std::string folder = run + "/0" + std::to_string(i);
        // The math macro follows the iteration's value.
        const std::string data = readAll(folder + "/batch.txt");
        ASSERT_EQ(data.rfind("value ", 0), 0u) << data;
        EXPECT_DOUBLE_EQ(std::atof(data.c_str() + 6), 2.0 * i) << data;
        EXPECT_EQ(readAll(folder + "/_doc-007-notes.txt"), "notes of the batch\n");
        const std::string session = readAll(folder + "/_session.txt");
        EXPECT_TRUE(contains(session, "x : {\n\t\t\t\tvalue : " + std::to_string(i) + ",")) << session;
        EXPECT_TRUE(contains(session, "batch : 1")) << session;
        EXPECT_TRUE(contains(session, "CalculationTime : ")) << session;
        // The report names the iteration's own folder and value.
        EXPECT_TRUE(contains(readAll(run + "/_REPORT/report0" + std::to_string(i) + ".txt"), folder + "\n"));
    }

    ASSERT_EQ(state.tabSessions[file].size(), 1u);
    const SessionResult& r = state.tabSessions[file][0];
    EXPECT_EQ(r.sessionFolder, run);
    const std::vector<std::string> sums = values(r, "paramSum");
    ASSERT_EQ(sums.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(std::atof(sums[static_cast<std::size_t>(i)].c_str()), i + 1.0);
    EXPECT_EQ(values(r, "files").size(), 3u);
    // Every macro of each run, as its data files got it.
    EXPECT_EQ(r.runMacros.at("x"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(r.runMacros.at("y"), (std::vector<std::string>{"2", "4", "6"}));
    EXPECT_EQ(r.GetCalcTimes().size(), 3u);
    EXPECT_EQ(r.GetSessionSizes().size(), 3u);
    EXPECT_TRUE(state.calcTimes.empty());
    // The packet program's result.
    bool packet = false;
    for (const auto& group : r.groupValues)
        if (group.count("iterations") && group.at("iterations") == "3" && group.count("reports") &&
            group.at("reports") == "3")
            packet = true;
    EXPECT_TRUE(packet);

    std::vector<std::string> order;
    for (const std::string& m : testenv::newMessages(before))
        for (const char* t : {"Packet processing started", "Packet processing finished", "Batch processing completed"})
            if (contains(m, t))
                order.push_back(t);
    EXPECT_EQ(order, (std::vector<std::string>{"Packet processing started", "Packet processing finished",
                                               "Batch processing completed"}));
    EXPECT_EQ(state.sessionCounter, 1);

    // The next batch takes the next number; a processor without a packet
    // program logs neither packet message.
    boxes.boxes.clear();
    const std::size_t second = messageList->size();
    ASSERT_TRUE(state.PacketProcess("nopacket", file));
    EXPECT_TRUE(orv::folderExists(sessionPath + "/002/03"));
    EXPECT_EQ(state.tabSessions[file].size(), 2u);
    for (const std::string& m : testenv::newMessages(second))
        EXPECT_FALSE(contains(m, "Packet processing")) << m;

    // "default" (no key in the configuration) runs no packet program, and
    // the result it never wrote is missed by nobody.
    boxes.boxes.clear();
    const std::size_t third = messageList->size();
    ASSERT_TRUE(state.PacketProcess("default", file));
    EXPECT_EQ(boxes.titles(), std::vector<std::string>{"Task Complete"});
    EXPECT_FALSE(orv::pathExists(sessionPath + "/003/_property.txt"));
    for (const std::string& m : testenv::newMessages(third))
        EXPECT_FALSE(contains(m, "_property.txt was not found")) << m;
}

// A packet program's result on one line, with quantities and a text with a
// comma, is read whole into the group of its name.
TEST_F(BatchRun, APacketProgramsCompactResultIsRead)
{
    const int file = open("batch.txt", kBatch);
    ASSERT_TRUE(state.PacketProcess("compactpacket", file));
    EXPECT_EQ(boxes.titles(), std::vector<std::string>{"Task Complete"}) << (boxes.texts().empty() ? "" : boxes.texts()[0]);
    ASSERT_EQ(state.tabSessions[file].size(), 1u);
    const SessionResult& r = state.tabSessions[file][0];
    // The iterations' groups, the packet's values in the one of its name.
    EXPECT_EQ(r.groupNames, (std::vector<std::string>{"Example", "Results"}));
    ASSERT_EQ(r.groupValues.size(), 1u);
    EXPECT_EQ(r.groupValues[0], (std::map<std::string, std::string>{{"note", "a, b"}, {"runs", "3"}}));
    EXPECT_EQ(values(r, "paramSum").size(), 3u);
}

// Iterations whose results hold groups and no "Results" section complete,
// each iteration's values in the record.
TEST_F(BatchRun, ResultsWithoutResultsSectionComplete)
{
    const int file = open("batch.txt", kBatch);
    ASSERT_TRUE(state.PacketProcess("groups", file));
    EXPECT_EQ(boxes.titles(), std::vector<std::string>{"Task Complete"}) << (boxes.texts().empty() ? "" : boxes.texts()[0]);
    ASSERT_EQ(state.tabSessions[file].size(), 1u);
    const SessionResult& r = state.tabSessions[file][0];
    EXPECT_EQ(r.groupNames, std::vector<std::string>{"Load"});
    const std::vector<std::string> x = values(r, "x");
    ASSERT_EQ(x.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(std::atof(x[static_cast<std::size_t>(i)].c_str()), i + 1.0) << x[static_cast<std::size_t>(i)];
    EXPECT_EQ(r.GetCalcTimes().size(), 3u);
}

TEST_F(BatchRun, CalculixOverALoadLoopFollowsBeamTheory)
{
    const std::string text = readAll(runtimeDir() + "/Sample/cantilever.orv");
    ASSERT_TRUE(contains(text, "@@loop\nload 5000 5000 2\n"));
    const int file = open("cantilever.orv", text);
    const auto real = [file](const char* name) { return std::atof((*macrores)[file].GetMacro(name, false).c_str()); };
    const double inertia = real("width") * std::pow(real("height"), 3) / 12;
    const double perLoad = std::pow(real("length"), 3) / (3 * real("young") * inertia);
    ASSERT_TRUE(state.PacketProcess("calculix", file)) << (boxes.texts().empty() ? "" : boxes.texts().back());
    ASSERT_EQ(state.tabSessions[file].size(), 1u);
    const std::vector<std::string> tips = values(state.tabSessions[file][0], "tipDisplacement");
    ASSERT_EQ(tips.size(), 3u);
    const double loads[] = {5000, 10000, 15000};
    const double first = std::fabs(std::atof(tips[0].c_str())) / loads[0];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double tip = std::fabs(std::atof(tips[static_cast<std::size_t>(i)].c_str()));
        EXPECT_NEAR(tip / loads[i], first, 0.005 * first);
        EXPECT_NEAR(tip, loads[i] * perLoad, 0.02 * loads[i] * perLoad);
        // The deck of the iteration carries its own load.
        const std::string deck = readAll(sessionPath + "/001/0" + std::to_string(i + 1) + "/cantilever-01.inp");
        EXPECT_TRUE(contains(deck, "P = " + std::to_string(static_cast<int>(loads[i])))) << deck.substr(0, 200);
    }
    // The loop's values in every session description.
    EXPECT_TRUE(contains(readAll(sessionPath + "/001/02/_session.txt"), "value : 10000"));
    // The file's declared chart, as the chart chooser asks for it: the three
    // deflections over the three loads.
    state.tab = file;
    state.onGraphCreate("1 Tip displacement", "", 0, false, false);
    const std::string graph = readAll(programDir + "/scripts/graph.txt");
    EXPECT_TRUE(contains(graph, "\nload\n5000 10000 15000 \nTip load P, N\n")) << graph;
    EXPECT_TRUE(contains(graph, "\nCalculiX.tipDisplacement\n" + tips[0] + " " + tips[1] + " " + tips[2] + " \n")) << graph;
}

// A processor whose second iteration reports no property b and a group of
// its own, which sorts before the others.
const char* const kSlots = R"(#!/bin/sh
x= ; seen=0
for a in "$@"; do [ $seen = 1 ] && x=$a; [ "$a" = -param ] && seen=1; done
property() {  # name, type, value
	printf '\t\t\t%s: {\n\t\t\t\tvartype: "%s",\n\t\t\t\tvalue: %s,\n\t\t\t\ttolerance: 0.1,\n\t\t\t},\n' "$@"
}
{
	echo "{"
	case $1 in */02) printf '\tAlpha: {\n\t\tProperties: {\n'; property c int 7; printf '\t\t},\n\t},\n' ;; esac
	printf '\tG: {\n\t\tProperties: {\n'
	property a real "$x"
	case $1 in */02) ;; *) property b real "${x}0" ;; esac
	printf '\t\t},\n\t},\n\tResults: {\n\t\ti: 1,\n\t},\n}\n'
} > "$1/_property.txt"
)";

TEST_F(BatchRun, AnIterationWithoutAPropertyLeavesItsSlotEmpty)
{
    writeAll(program + "/processors/static/slots.sh", kSlots);
    state.processors["slots"] = ProcInfo(1, "slots", "txt", "slots.sh", "", "S", "S", 0, 1, {"txt"}, false, "");
    const int file = open("slots.txt", "@@orvell type=mono ext=txt\n@@edit\nx 0\n@@param\nx\n"
                                       "@@list\nx 1 2 3\n@@batch\n@@end\nx\n");
    ASSERT_TRUE(state.PacketProcess("slots", file)) << (boxes.texts().empty() ? "" : boxes.texts().back());
    const SessionResult& r = state.tabSessions[file][0];
    // Each group once, in the order the runs met them.
    EXPECT_EQ(r.groupNames, (std::vector<std::string>{"G", "Results", "Alpha"}));
    ASSERT_EQ(r.propValues.size(), 3u);
    const std::vector<std::string> a = r.propValues[0].at("a"), b = r.propValues[0].at("b");
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(std::atof(a[static_cast<std::size_t>(i)].c_str()), i + 1.0);
        if (i != 1) {
            EXPECT_DOUBLE_EQ(std::atof(b[static_cast<std::size_t>(i)].c_str()), 10.0 * (i + 1));
        }
    }
    EXPECT_EQ(b[1], "");
    EXPECT_EQ(r.propValues[2].at("c"), (std::vector<std::string>{"", "7", ""}));
    EXPECT_EQ(r.GetGroupSize(0), 3);
    EXPECT_EQ(r.GetGroupSize(2), 3);

    // The chart data keep the runs in place: no point for the second.
    state.tab = file;
    state.onGraphCreate("chartProp G.b", "", 0, false, false);
    const std::string graph = readAll(programDir + "/scripts/graph.txt");
    EXPECT_TRUE(contains(graph, "\n1 2 3 \n")) << graph;
    EXPECT_TRUE(contains(graph, "\n" + b[0] + " nan " + b[2] + " \n")) << graph;
}

TEST_F(BatchRun, FailuresStopWhereTheyShould)
{
    struct Case {
        const char* name;
        const char* processor;
        std::string text;
        std::vector<std::string> titles;
        const char* message;                 // a fragment of a new message
        std::vector<std::string> folders;    // entries of the run folder; empty: no run folder
        int records;
        const char* ranIn;                   // a folder whose processor ran ("" none)
        const char* notRunIn;                // a folder whose processor never ran
    };
    const std::string head = "@@orvell type=mono ext=txt\n@@edit\nx 0\n@@param\nx\n@@batch\n";
    const std::vector<Case> cases = {
        // The run before the failure stays the session's.
        {"processor fails in iteration 2", "second", head + "@@list\nx 1 2 3\n@@end\nx\n",
         {"Processing", "Task Failed"}, "_property.txt was not found", {"01", "02", "03", "_REPORT", "charts.json"}, 1,
         "01", "03"},
        {"math fails in iteration 2", "example", head + "@@math\ny = 1/(x-2)\n@@list\nx 1 2 3\n@@end\nx\n",
         {"Processing Error", "Task Failed"}, "ZeroDivisionError", {"01", "_REPORT"}, 0, "", "01"},
        {"expansion fails in iteration 1", "example", head + "@@list\nx 0 1\n@@end\n{1/x}\n",
         {"Processing Error", "Task Failed"}, "", {"01", "_REPORT"}, 0, "", "01"},
        // A coded error while a run is prepared fails it, after the script's end.
        {"sendError in an inline expression of run 2", "example",
         head + "@@list\nx 1 2 3\n@@end\n{x if x != 2 else macroAPI.sendError('no run 2')}\n",
         {"Processing Error", "Task Failed"}, "The batch 001 stopped before any run : the data files of run 2 of 3 failed : ",
         {"01", "02", "_REPORT"}, 0, "", "01"},
        {"sendError in a math line of run 2", "example",
         head + "@@math\ny = x if x != 2 else macroAPI.sendError('no run 2')\n@@list\nx 1 2 3\n@@end\nx\n",
         {"Processing Error", "Task Failed"}, "The batch 001 stopped before any run : the data files of run 2 of 3 failed : ",
         {"01", "_REPORT"}, 0, "", "01"},
        {"param names no macro", "example", head + "@@list\nx 1 2\n@@end\nx\n", {"Processing error", "Task Failed"},
         "has no macro value", {"_REPORT"}, 0, "", ""},
        {"zero iterations", "example", head + "@@end\nx\n", {"Process Error"}, "gives no iteration", {}, 0, "", ""},
        {"unknown enum", "example", head + "@@list\nx e[0]\n@@end\nx\n", {"Process Error"},
         "Invalid line in the batch plan : e[0] : line 8 of fail.txt: x e[0]", {}, 0, "", ""},
        {"step without count", "example", head + "@@loop\nx 0 0.5\n@@end\nx\n", {"Process Error"},
         "Invalid line in the batch plan : line 8 of fail.txt: x 0 0.5", {}, 0, "", ""},
        // A mistyped name would run every iteration alike.
        {"a list line names no macro", "example", head + "@@list\nx 1 2\nlenght 5 6\n@@end\nx\n", {"Process Error"},
         "The batch plan sets lenght, which is no macro of the file : line 9 of fail.txt: lenght 5 6", {}, 0, "", ""},
        {"a loop line names no macro", "example", head + "@@loop\nX 1 1 2\n@@end\nx\n", {"Process Error"},
         "The batch plan sets X, which is no macro of the file : line 8 of fail.txt: X 1 1 2", {}, 0, "", ""},
        {"a quote never closed", "example",
         "@@orvell type=mono ext=txt\n@@mtype\ns str\n@@edit\ns \"a\"\n@@batch\n@@list\ns \"a b\" \"c\n@@end\ns\n",
         {"Process Error"}, "Invalid line in the batch plan : line 8 of fail.txt: s \"a b\" \"c", {}, 0, "", ""},
        {"an int given a fraction", "example",
         "@@orvell type=mono ext=txt\n@@mtype\nx int\n@@edit\nx 0\n@@param\nx\n@@batch\n@@list\nx 2 2.5\n@@end\nx\n",
         {"Process Error"}, "The int macro x takes whole numbers : 2.5", {}, 0, "", ""},
        {"no batch block", "example", "@@orvell type=mono ext=txt\n@@edit\nx 0\n@@list\nx 1\n@@end\nx\n",
         {"Process Error"}, "The batch block is missing", {}, 0, "", ""},
        {"unconfigured processor", "nosuch", head + "@@list\nx 1\n@@end\nx\n", {"Process Error"},
         "is not configured", {}, 0, "", ""},
        {"result is a FIFO", "fifo", head + "@@list\nx 1 2\n@@end\nx\n", {"Processing", "Task Failed"},
         "Error while reading the result file", {"01", "02", "_REPORT"}, 0, "", "02"},
        {"empty result", "empty", head + "@@list\nx 1 2\n@@end\nx\n", {"Processing", "Task Failed"},
         "Error while reading the result file", {"01", "02", "_REPORT"}, 0, "02", ""},
        {"result value 12abc", "letters", head + "@@list\nx 1 2\n@@end\nx\n", {"Processing", "Task Failed"},
         "Error while reading the result file", {"01", "02", "_REPORT"}, 0, "02", ""},
        {"result in UTF-16", "utf16", head + "@@list\nx 1 2\n@@end\nx\n", {"Processing", "Task Failed"},
         "is UTF-16 text", {"01", "02", "_REPORT"}, 0, "02", ""},
        {"result with NUL bytes before its braces", "nulbytes", head + "@@list\nx 1 2\n@@end\nx\n",
         {"Processing", "Task Failed"}, "Error while reading the result file", {"01", "02", "_REPORT"}, 0, "02", ""},
        {"packet result in UTF-16", "utf16packet", head + "@@list\nx 1 2\n@@end\nx\n", {"Task Failed"},
         "is UTF-16 text", {"01", "02", "_REPORT", "_property.txt", "charts.json"}, 1, "02", ""},
        {"unreadable packet result", "badpacket", head + "@@list\nx 1 2\n@@end\nx\n", {"Task Failed"},
         "Error while reading the result file", {"01", "02", "_REPORT", "_property.txt", "charts.json"}, 1, "02", ""},
        {"packet result holds nothing readable", "garbagepacket", head + "@@list\nx 1 2\n@@end\nx\n", {"Task Failed"},
         "Error while reading the result file", {"01", "02", "_REPORT", "_property.txt", "charts.json"}, 1, "02", ""},
        {"missing packet program", "lostpacket", head + "@@list\nx 1 2\n@@end\nx\n",
         {"Processing Error", "Task Failed"}, "Unable to open file", {"01", "02", "_REPORT", "charts.json"}, 1, "02", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sessionPath);
        boxes.boxes.clear();
        state.tabSessions.clear();
        state.sessionCounter = 0;
        const int file = open("fail.txt", c.text);
        if (std::string(c.name) == "param names no macro")
            (*FD)[file]["param"].push_back("nosuch");
        const std::size_t before = messageList->size();
        EXPECT_FALSE(state.PacketProcess(c.processor, file));
        // One box per message of an expansion: repeats count once here.
        std::vector<std::string> titles = boxes.titles();
        titles.erase(std::unique(titles.begin(), titles.end()), titles.end());
        EXPECT_EQ(titles, c.titles);
        const std::vector<std::string> added = testenv::newMessages(before);
        bool found = false;
        for (const std::string& m : added)
            found = found || contains(m, c.message);
        EXPECT_TRUE(found) << (added.empty() ? "no message" : added.back());
        const std::string run = sessionPath + "/001";
        if (c.folders.empty()) {
            EXPECT_FALSE(orv::pathExists(run));
        } else {
            EXPECT_EQ(entries(run), c.folders);
        }
        // A batch that stopped before any result leaves no record, nor an empty list.
        EXPECT_EQ(state.tabSessions.count(file), c.records ? 1u : 0u);
        EXPECT_EQ(state.tabSessions[file].size(), static_cast<std::size_t>(c.records));
        if (*c.ranIn) {
            EXPECT_TRUE(orv::isRegularFile(run + "/" + c.ranIn + "/_property.txt"));
        }
        if (*c.notRunIn) {
            EXPECT_TRUE(orv::folderExists(run + "/" + c.notRunIn));
            EXPECT_FALSE(orv::pathExists(run + "/" + c.notRunIn + "/_start.txt"));
        }
        EXPECT_EQ(state.sessionCounter, 0);
        EXPECT_TRUE(state.calcTimes.empty());
        if (std::string(c.name) == "unreadable packet result" || std::string(c.name) == "missing packet program") {
            // The record keeps what the iterations gave.
            EXPECT_EQ(values(state.tabSessions[file][0], "paramSum").size(), 2u);
            EXPECT_EQ(state.tabSessions[file][0].GetCalcTimes().size(), 2u);
        }
    }
}

// Every run's data files are made before any processor starts: when those
// of a later run fail, no run ran, and the boxes and the log say so, after
// the message that stopped it, never that a run failed.
TEST_F(BatchRun, FailedDataFilesStopTheBatchBeforeAnyRun)
{
    struct Case {
        const char* name;
        std::string text;
        int run;                // the run whose data files failed
        const char* message;    // a fragment of the message that stopped it
    };
    const std::string head = "@@orvell type=mono ext=txt\n@@mtype\nn int\n@@edit\nx 0\nn 1\n@@param\nx\n@@batch\n"
                             "@@list\nx 1 2 3\n";
    const Case cases[] = {
        {"sendError in run 2", head + "@@end\n{x if x != 2 else macroAPI.sendError('no run 2')}\n", 2, "no run 2"},
        {"sendError in run 3", head + "@@end\n{x if x != 3 else macroAPI.sendError('no run 3')}\n", 3, "no run 3"},
        {"an int set to 2.5 by a math line in run 2", head + "@@math\nn = x + 0.5 if x == 2 else x\n@@end\n{n}\n", 2,
         " 2.5"},
        {"a math line that fails in run 2", head + "@@math\ny = 1/(x-2)\n@@end\nx\n", 2,
         "A math line of the file stop.txt failed : y = 1/(x-2)\nError text : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sessionPath);
        boxes.boxes.clear();
        state.tabSessions.clear();
        const int file = open("stop.txt", c.text);
        const std::size_t before = messageList->size();
        EXPECT_FALSE(state.PacketProcess("example", file));
        const std::vector<std::string> added = testenv::newMessages(before);
        ASSERT_GE(added.size(), 3u);
        const std::string runOf = std::to_string(c.run) + " of 3";
        const std::string& why = added[added.size() - 2];
        EXPECT_TRUE(contains(why, c.message)) << why;
        // The log's line names the message that stopped it (its first line).
        EXPECT_EQ(MessageWithoutTime(added.back()), "The batch 001 stopped before any run : the data files of run " +
                                                        runOf + " failed : " +
                                                        MessageWithoutTime(why.substr(0, why.find('\n'))));
        for (const std::string& m : added) {
            EXPECT_FALSE(contains(m, "failed in run")) << m;
            EXPECT_FALSE(contains(m, "edit_info")) << m;
        }
        std::vector<std::string> titles = boxes.titles();
        titles.erase(std::unique(titles.begin(), titles.end()), titles.end());
        EXPECT_EQ(titles, (std::vector<std::string>{"Processing Error", "Task Failed"}));
        EXPECT_EQ(boxes.boxes.back().text, "Processing failed\nThe batch stopped before any run: the data files of run " +
                                               runOf + " failed.\n" + why);
        // No processor ran, the runs before it neither; no record.
        for (int k = 1; k < c.run; ++k) {
            const std::string folder = sessionPath + "/001/0" + std::to_string(k);
            EXPECT_TRUE(orv::folderExists(folder)) << folder;
            EXPECT_FALSE(orv::pathExists(folder + "/_start.txt")) << folder;
            EXPECT_FALSE(orv::pathExists(folder + "/_property.txt")) << folder;
        }
        EXPECT_EQ(state.tabSessions.count(file), 0u);
    }
}

// A run that fails takes none of the runs before it with it: the record,
// the viewers' source, keeps them with their values, references and macros,
// and the boxes say the batch failed, and where.
TEST_F(BatchRun, AFailedRunKeepsTheRunsBeforeIt)
{
    struct Case {
        const char* name;
        const char* failing;               // the iteration folder the processor fails in
        std::string fails;                 // how it fails there
        std::vector<std::string> titles;
        std::string message;               // a fragment of a message of the failure
        int kept;                          // runs the record keeps; 0: no record
    };
    const std::string example = "/bin/sh \"$(dirname \"$0\")/example.sh\" \"$@\"";
    const Case cases[] = {
        {"no result in run 3", "03", "echo 'solver: no convergence' >&2; exit 1", {"Processing", "Task Failed"},
         "The result file _property.txt was not found", 2},
        {"exit 3 after its result in run 3", "03", example + "; echo 'solver: diverged' >&2; exit 3",
         {"Processing error", "Task Failed"}, "The handler failing failed : solver: diverged (exit status 3)", 2},
        {"unreadable result in run 3", "03", "printf '{\\n : {\\n}\\n' > \"$1/_property.txt\"",
         {"Processing", "Task Failed"}, "Error while reading the result file", 2},
        {"no result in run 1", "01", "exit 1", {"Processing", "Task Failed"},
         "The result file _property.txt was not found", 0},
    };
    state.processors["failing"] = ProcInfo(1, "failing", "txt", "failing.sh", "", "S", "S", 0, 1, {"txt"}, false, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(program + "/processors/static/failing.sh",
                 "#!/bin/sh\ncase $1 in */" + std::string(c.failing) + ") " + c.fails + "; exit $? ;; esac\n" +
                     "exec " + example + "\n");
        fs::remove_all(sessionPath);
        boxes.boxes.clear();
        state.tabSessions.clear();
        const int file = open("kept.txt", "@@orvell type=mono ext=txt\n@@edit\nx 0\n@@math\ny = x*2\n@@param\nx\n"
                                          "@@ref\nparamSum y\n@@list\nx 1 2 3 4\n@@batch\n"
                                          "@@chart num=1 name=\xC2\xABsum\xC2\xBB\nx \xC2\xABx\xC2\xBB\n"
                                          "Example.paramSum \xC2\xABsum\xC2\xBB\n@@end\nx\n");
        const std::size_t before = messageList->size();
        EXPECT_FALSE(state.PacketProcess("failing", file));
        EXPECT_EQ(boxes.titles(), c.titles);
        const std::string where = c.failing == std::string("01") ? "1" : "3";
        EXPECT_EQ(boxes.boxes.back().text, "Processing failed\nRun " + where + " of 4 failed." +
                                               (c.kept ? " The session keeps the results of the runs before it." : ""));
        const std::vector<std::string> added = testenv::newMessages(before);
        for (const std::string& m : {c.message, "The batch 001 failed in run " + where + " of 4"}) {
            EXPECT_TRUE(std::any_of(added.begin(), added.end(), [&](const std::string& a) { return contains(a, m); }))
                << m;
        }
        const std::string run = sessionPath + "/001";
        if (!c.kept) {
            EXPECT_EQ(state.tabSessions.count(file), 0u);
            EXPECT_FALSE(orv::pathExists(run + "/charts.json"));
            continue;
        }
        ASSERT_EQ(state.tabSessions[file].size(), 1u);
        const SessionResult& r = state.tabSessions[file][0];
        EXPECT_EQ(r.runsRead, c.kept);
        const std::vector<std::string> sums = values(r, "paramSum");
        ASSERT_EQ(sums.size(), 2u);
        EXPECT_DOUBLE_EQ(std::atof(sums[0].c_str()), 1.0);
        EXPECT_DOUBLE_EQ(std::atof(sums[1].c_str()), 2.0);
        // Each run against its own reference, with its own macros.
        std::vector<std::string> refs;
        for (const auto& group : r.propRefs)
            if (group.count("paramSum"))
                refs = group.at("paramSum");
        ASSERT_EQ(refs.size(), 2u);
        EXPECT_DOUBLE_EQ(std::atof(refs[1].c_str()), 4.0);
        EXPECT_EQ(r.runMacros.at("x"), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(r.runMacros.at("y"), (std::vector<std::string>{"2", "4"}));
        EXPECT_EQ(r.GetCalcTimes().size(), 2u);
        EXPECT_EQ(r.GetSessionSizes().size(), 2u);
        // The session files agree with the record: the kept runs are complete.
        for (const char* kept : {"01", "02"})
            EXPECT_TRUE(contains(readAll(run + "/" + kept + "/_session.txt"), "CalculationTime")) << kept;
        EXPECT_FALSE(contains(readAll(run + "/03/_session.txt"), "CalculationTime"));
        EXPECT_TRUE(contains(readAll(run + "/charts.json"), "sum"));
        // A failed launch ends the launches; a result read afterwards, only the reading.
        const bool readFailed = contains(c.name, "unreadable");
        EXPECT_EQ(orv::pathExists(run + "/04/_start.txt"), readFailed);
        EXPECT_FALSE(contains(readAll(run + "/04/_session.txt"), "CalculationTime"));
        // A chart of the session draws the two runs.
        state.tab = file;
        state.onGraphCreate("chartProp Example.paramSum", "", 0, false, false);
        const std::string graph = readAll(programDir + "/scripts/graph.txt");
        EXPECT_TRUE(contains(graph, "\n1 2 \n")) << graph;
    }
}

// A list or loop line over an enum selects that run's choice: its data file
// (bare word, {mat} and a math line that tests it), its session file and
// the record (the choice as written) all get it, and the user's own selection is back afterwards.
// An edit macro of the enum's name takes the values itself; a value that is
// no choice is refused before anything is made.
TEST_F(BatchRun, AListOverAnEnumSelectsEachRunsChoice)
{
    struct Case {
        const char* name;
        std::string blocks;
        std::vector<std::string> data;     // each run's data file; empty: refused
        std::vector<std::string> session;  // mat's value in each _session.txt
        const char* refusal;               // the message of a refused plan
    };
    const std::string materials =
        "@@enum\nmat steel=\xC2\xABSteel\xC2\xBB alu=\xC2\xAB" "Aluminium\xC2\xBB wood=\xC2\xABWood\xC2\xBB\n";
    const std::string sizes = "@@enum\nmat 1.0=\xC2\xABthin\xC2\xBB 2.0=\xC2\xABthick\xC2\xBB\n";
    const std::vector<std::string> words = {"alu alu 70\n", "wood wood 10\n", "steel steel 210\n"};
    const std::vector<std::string> quoted = {"\"alu\"", "\"wood\"", "\"steel\""};
    const std::vector<Case> cases = {
        {"by value", materials + "@@list\nmat alu wood steel\n", words, quoted, ""},
        {"by index", materials + "@@list\nmat mat[1] mat[2] mat[0]\n", words, quoted, ""},
        {"by value, with a type line", "@@mtype\nmat str\n" + materials + "@@list\nmat alu wood steel\n", words,
         quoted, ""},
        {"by index, with a type line", "@@mtype\nmat str\n" + materials + "@@list\nmat mat[1] mat[2] mat[0]\n",
         words, quoted, ""},
        {"numbers by a loop", sizes + "@@loop\nmat 2 -1 1\n", {"2 2.0 10\n", "1 1.0 10\n"}, {"2.0", "1.0"}, ""},
        {"an edit macro of the enum's name", "@@edit\nmat 5\n" + materials + "@@list\nmat 6 7\n",
         {"6 6 10\n", "7 7 10\n"}, {"\"6\"", "\"7\""}, ""},
        {"a word that is no choice", materials + "@@list\nmat alu copper\n", {}, {},
         "The batch plan gives the enum mat a value that is none of its choices : copper"},
        {"a number that is no choice", sizes + "@@list\nmat 1 3\n", {}, {},
         "The batch plan gives the enum mat a value that is none of its choices : 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sessionPath);
        state.sessionCounter = 0;
        state.tabSessions.clear();
        boxes.boxes.clear();
        const int file = open("enum.txt", "@@orvell type=mono ext=txt\n" + c.blocks +
                                              "@@math\nE = 210 if mat == 'steel' else 70 if mat == 'alu' else 10\n"
                                              "@@batch\n@@end\nmat {mat} E\n");
        // The user's selection: the second choice.
        MacroEnum* e = (*macrores)[static_cast<std::size_t>(file)].GetEnumRecord("mat");
        ASSERT_NE(e, nullptr);
        e->current = 1;
        const std::size_t before = messageList->size();
        const bool done = state.PacketProcess("nopacket", file);
        const std::vector<std::string> added = testenv::newMessages(before);
        EXPECT_EQ(e->current, 1);
        if (c.data.empty()) {
            EXPECT_FALSE(done);
            EXPECT_EQ(boxes.titles(), std::vector<std::string>{"Process Error"});
            ASSERT_FALSE(added.empty());
            EXPECT_TRUE(contains(added.back(), c.refusal)) << added.back();
            EXPECT_FALSE(orv::pathExists(sessionPath + "/001"));
            EXPECT_EQ(state.tabSessions.count(file), 0u);
            continue;
        }
        ASSERT_TRUE(done) << orvtest::joined(added);
        ASSERT_EQ(state.tabSessions[file].size(), 1u);
        const SessionResult& r = state.tabSessions[file][0];
        std::vector<std::string> recorded;
        for (std::size_t i = 0; i < c.data.size(); ++i) {
            SCOPED_TRACE(i);
            const std::string folder = sessionPath + "/001/0" + std::to_string(i + 1);
            EXPECT_EQ(readAll(folder + "/enum.txt"), c.data[i]);
            const std::string session = readAll(folder + "/_session.txt");
            EXPECT_TRUE(contains(session, "mat : {\n\t\t\t\tvalue : " + c.session[i] + ",")) << session;
            // The choice as written, every digit, as any value is kept.
            std::string value = c.session[i];
            value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
            recorded.push_back(value);
        }
        // The record shows mat as a variable with each run's value.
        EXPECT_EQ(r.runMacros.at("mat"), recorded);
        EXPECT_EQ(std::count_if(r.variables.begin(), r.variables.end(),
                                [](const RunVariable& v) { return v.name == "mat"; }),
                  1);
    }
}

// A dynamic processor's template is expanded with each run's own values.
TEST_F(BatchRun, ADynamicProcessorGetsEachRunsValues)
{
    state.processors["example_dynamic"] =
        ProcInfo(1, "example_dynamic", "txt", "example_dynamic.sh", "", "D", "D", 0, 1, {"txt"}, false, "");
    const int file = open("dyn.txt", "@@orvell type=mono ext=txt\n@@mtype\ntitle str\ncount int\nlength real\n"
                                     "@@edit\ntitle \"Beam\"\ncount 4\nlength 2.5\n@@math\nlength = count*0.5\n"
                                     "@@list\ncount 1 2 3\n@@batch\n@@end\nx\n");
    ASSERT_TRUE(state.PacketProcess("example_dynamic", file)) << (boxes.texts().empty() ? "" : boxes.texts()[0]);
    ASSERT_EQ(state.tabSessions[file].size(), 1u);
    const std::vector<std::string> counts = values(state.tabSessions[file][0], "count");
    const std::vector<std::string> lengths = values(state.tabSessions[file][0], "length");
    ASSERT_EQ(counts.size(), 3u);
    ASSERT_EQ(lengths.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::atoi(counts[i].c_str()), i + 1);
        EXPECT_DOUBLE_EQ(std::atof(lengths[i].c_str()), 0.5 * (i + 1));
    }
    // Afterwards the store holds the last run's values.
    EXPECT_EQ((*macrores)[static_cast<std::size_t>(file)].GetMacro("count", false), "3");
}

TEST_F(BatchRun, PacketIterationRunsInTheFolderItPrepared)
{
    const int file = open("single.txt", kBatch);
    const std::string folder = program + "/sessions/own/05";
    state.tabSessions[file].push_back(SessionResult(folder, {}, "", "", "", ""));
    state.sessionCounter = 4;
    state.PacketIteration("example", ".txt", 2, {{"x", {"1", "2", "3"}}}, folder, {folder + "/single.txt"}, file);
    EXPECT_EQ(state.sessionCounter, 4);
    EXPECT_TRUE(orv::isRegularFile(folder + "/_property.txt"));
    EXPECT_DOUBLE_EQ(std::atof(readAll(folder + "/single.txt").substr(6).c_str()), 0.0);
    EXPECT_EQ(entries(program + "/sessions"), std::vector<std::string>{"own"});
    EXPECT_TRUE(contains(readAll(logPath + "/PacketIteration2.txt"), "x 3"));
}

// The data file and the processor's report of a single run of text, or of
// one iteration of its batch (1 on), each run in a sessions folder of its own.
struct RunFiles {
    std::string data, report, session;
};

// What a run of the first session wrote: its data file name, its
// processor's report and its _session.txt; iteration from 1 in a batch, 0
// for a single run.
RunFiles runFiles(const std::string& name, int iteration)
{
    const std::string folder = sessionPath + "/001" + (iteration > 0 ? "/0" + std::to_string(iteration) : "");
    const std::string report = iteration > 0 ? sessionPath + "/001/_REPORT/report0" + std::to_string(iteration) + ".txt"
                                             : folder + "/_REPORT/report.txt";
    return {readAll(folder + "/" + name), readAll(report), readAll(folder + "/_session.txt")};
}

// An enum's name stands for its selected choice in every place a value goes:
// the bare word, {k}, @if (of a multy file's data file), -param,
// _session.txt, the record and graph.txt, in a single run (the text's first
// choice) and in each batch run (the plan's). A number choice goes as an
// edit value of the enum's type goes: an int's 2.0, 1e3, 007, 0x1p3 and +2
// as 2, 1000, 7, 8 and 2; a real's as written where Python reads it so (10,
// not 10.0), else its shortest text (007 as 7).
TEST_F(BatchRun, AnEnumStandsForItsChoiceEverywhere)
{
    struct Choice {
        std::string word;     // the bare word k
        std::string python;   // {k}
        std::string text;     // -param, the record and graph.txt
        std::string session;  // _session.txt's value
    };
    struct Case {
        const char* name;
        std::string decl;     // the mtype and enum blocks
        std::string first, second;
        Choice a, b;          // the first and the second choice
        const char* type;     // the record's type of k
    };
    const std::string g = "=\xC2\xAB" "x\xC2\xBB ";
    const auto same = [](const std::string& t) { return Choice{t, t, t, t}; };
    const auto typedInt = [&](const std::string& first, const std::string& second) {
        return "@@mtype\nk int\n@@enum\nk " + first + g + second + g + "\n";
    };
    const auto untyped = [&](const std::string& first, const std::string& second) {
        return "@@enum\nk " + first + g + second + g + "\n";
    };
    const std::vector<Case> cases = {
        {"typed words", "@@mtype\nk str\n@@enum\nk steel" + g + "alu" + g + "\n", "steel", "alu",
         {"steel", "steel", "steel", "\"steel\""}, {"alu", "alu", "alu", "\"alu\""}, "str"},
        {"untyped words", untyped("steel", "alu"), "steel", "alu", {"steel", "steel", "steel", "\"steel\""},
         {"alu", "alu", "alu", "\"alu\""}, "str"},
        {"number choices", untyped("10", "2.5"), "10", "2.5", same("10"), same("2.5"), "real"},
        {"typed int choices", typedInt("3", "4"), "3", "4", same("3"), same("4"), "int"},
        {"choices 007 and 01", untyped("007", "01"), "007", "01", same("7"), same("1"), "real"},
        {"int choices 2.0 and 1e3", typedInt("2.0", "1e3"), "2.0", "1e3", same("2"), same("1000"), "int"},
        {"int choices 007 and 0x1p3", typedInt("007", "0x1p3"), "007", "0x1p3", same("7"), same("8"), "int"},
        {"int choices +2 and 5", typedInt("+2", "5"), "+2", "5", same("2"), same("5"), "int"},
        // Hexadecimal ints keep every digit, also two that a double cannot tell apart.
        {"int choices 0x20000000000001 and 0x20000000000000", typedInt("0x20000000000001", "0x20000000000000"),
         "0x20000000000001", "0x20000000000000", same("9007199254740993"), same("9007199254740992"), "int"},
        {"real choices 2.0 and 1e3", untyped("2.0", "1e3"), "2.0", "1e3", {"2", "2.0", "2.0", "2.0"},
         {"1000", "1000.0", "1e3", "1e3"}, "real"},
        {"real choices 0x1p3 and +2", untyped("0x1p3", "+2"), "0x1p3", "+2", same("8"), {"2", "2", "+2", "+2"},
         "real"},
    };
    for (const Case& c : cases) {
        for (const bool multy : {false, true}) {
            for (const bool batch : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (multy ? ", multy" : ", mono") + (batch ? ", batch" : ", single"));
                // A mono file's body holds no directive line (the parser
                // refuses it, SE008): its @if rows are the directives' own.
                const std::string body = "w k\ni {k}\n" + (multy ? "@if macro=k value=" + c.a.text +
                                                                       " operator=\xC2\xAB=\xC2\xBB\nfirst\n@endif\n"
                                                                 : std::string());
                const std::string plan = "@@list\nk " + c.second + " " + c.first + "\n@@batch\n";
                const std::string chart = "@@chart num=1 name=\xC2\xAB" "by k\xC2\xBB\nk \xC2\xABk\xC2\xBB\n"
                                          "Example.paramSum \xC2\xABsum\xC2\xBB\n";
                const std::string text = multy ? "@@orvell type=multy ext=txt\n" + c.decl + "@@param\nk\n" + plan +
                                                     chart + "@@datafile num=1 ext=txt\n" + body + "@@end\n"
                                               : "@@orvell type=mono ext=txt\n" + c.decl + "@@param\nk\n" + plan +
                                                     chart + "@@end\n" + body;
                int file = -1;
                ASSERT_TRUE(runOnce("en.txt", text, batch, file));
                ASSERT_EQ(state.tabSessions[file].size(), 1u);
                const SessionResult& r = state.tabSessions[file][0];
                const std::vector<const Choice*> runs = batch ? std::vector<const Choice*>{&c.b, &c.a}
                                                              : std::vector<const Choice*>{&c.a};
                std::vector<std::string> recorded;
                std::string charted;
                for (std::size_t i = 0; i < runs.size(); ++i) {
                    SCOPED_TRACE(i);
                    const Choice& k = *runs[i];
                    const RunFiles run = runFiles(multy ? "en-01.txt" : "en.txt", batch ? static_cast<int>(i) + 1 : 0);
                    EXPECT_EQ(run.data, "w " + k.word + "\ni " + k.python + "\n" +
                                            (multy ? (&k == &c.a ? "first\n\n" : "\n") : ""));
                    EXPECT_TRUE(contains(run.report, "argument 3: -param\nargument 4: " + k.text + "\n")) << run.report;
                    EXPECT_TRUE(contains(run.session, "k : {\n\t\t\t\tvalue : " + k.session + ",")) << run.session;
                    EXPECT_TRUE(contains(run.session, "batch : " + std::string(batch ? "1" : "0"))) << run.session;
                    // The session file stays a JSON5 document.
                    std::string error;
                    EXPECT_TRUE(json::parser5::parse(run.session, &error).has_value()) << error << run.session;
                    recorded.push_back(k.text);
                    charted += k.text + " ";
                }
                EXPECT_EQ(r.runMacros.at("k"), recorded);
                const auto v = std::find_if(r.variables.begin(), r.variables.end(),
                                            [](const RunVariable& x) { return x.name == "k"; });
                ASSERT_NE(v, r.variables.end());
                EXPECT_EQ(v->type, c.type);
                // The file's chart over k, as the chart chooser asks for it.
                state.tab = file;
                state.onGraphCreate("1 by k", "", 0, false, false);
                const std::string graph = readAll(programDir + "/scripts/graph.txt");
                EXPECT_TRUE(contains(graph, "\nk\n" + charted + "\n")) << graph;
                // The text's first choice is selected again afterwards.
                EXPECT_EQ((*macrores)[static_cast<std::size_t>(file)].GetEnumRecord("k")->current, 0);
            }
        }
    }
}

// An enum that proc_make sets through setMacro keeps its new value in
// _session.txt and among the record's variables (Show Variables), as the
// data file gets it, in a single run and in each batch run.
TEST_F(BatchRun, AnEnumSetByProcMakeKeepsItsNewValue)
{
    const std::string g = "\xC2\xAB" "x\xC2\xBB ";
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "single");
        const std::string plan = batch ? "@@list\nx 1 2\n@@batch\n" : "";
        int file = -1;
        ASSERT_TRUE(runOnce("set.txt",
                            "@@orvell type=mono ext=txt\n@@edit\nx 1\n@@enum\nmat steel=" + g + "alu=" + g +
                                "\n@@func\ndef proc_make():\n    macroAPI.setMacro('mat', 'alu')\n@@param\nmat\n" +
                                plan + "@@end\nmat {mat}\n",
                            batch, file));
        const SessionResult& r = state.tabSessions[file].back();
        for (int i = 1; i <= (batch ? 2 : 1); ++i) {
            SCOPED_TRACE(i);
            const RunFiles run = runFiles("set.txt", batch ? i : 0);
            EXPECT_EQ(run.data, "alu alu\n");
            EXPECT_TRUE(contains(run.session, "mat : {\n\t\t\t\tvalue : \"alu\",")) << run.session;
            EXPECT_EQ(r.RunMacro("mat", i - 1), "alu");
        }
        EXPECT_EQ(std::count_if(r.variables.begin(), r.variables.end(),
                                [](const RunVariable& v) { return v.name == "mat"; }),
                  1);
    }
}

// Expansions of an int macro n, whatever gave its value: an inline
// expression of it is a Python int, and its bare word the same whole
// number; so are its processor argument and session value where it has them
// (a batch hands the processor the values as set, before its math).
TEST_F(BatchRun, AnIntIsAWholeNumberWhereverItsValueComesFrom)
{
    struct Case {
        const char* name;
        std::string blocks;   // after "n int" of the mtype block
        int iteration;        // 0: a single run; else the batch iteration
        const char* n;        // the value n has there
        bool edited;          // n is an edit macro: a variable of the session
    };
    const std::vector<Case> cases = {
        {"edit 4", "@@edit\nn 4\n", 0, "4", true},
        {"edit 4.0", "@@edit\nn 4.0\n", 0, "4", true},
        {"edit 1e3", "@@edit\nn 1e3\n", 0, "1000", true},
        {"list", "@@edit\nn 1\n@@list\nn 2 4\n@@batch\n", 2, "4", true},
        {"loop", "@@edit\nn 1\n@@loop\nn 2 2 1\n@@batch\n", 2, "4", true},
        {"loop, first", "@@edit\nn 1\n@@loop\nn 2 2 1\n@@batch\n", 1, "2", true},
        {"setMacro of a float", "@@edit\nx 0\n@@func\nmacroAPI.setMacro('n', 2.0*x)\n@@list\nx 1 2\n@@batch\n", 2,
         "4", false},
        {"math L/H", "@@edit\nL 0.3\nH 0.1\n@@math\nn = L/H\n", 0, "3", false},
        {"math L/H over a loop of L", "@@edit\nL 0.3\nH 0.1\n@@math\nn = L/H\nm = n*2\n@@loop\nL 0.3 0.3 1\n@@batch\n",
         2, "6", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "@@orvell type=mono ext=txt\n@@mtype\nn int\n" + c.blocks +
                                 "@@param\nn\n@@end\n{n}, {n*10}, N{n}\nn\n";
        const bool batch = c.iteration > 0;
        int file = -1;
        ASSERT_TRUE(runOnce("ints.txt", text, batch, file));
        for (const std::string& m : testenv::newMessages(before))
            EXPECT_FALSE(contains(m, "ME00") || contains(m, "number") || contains(m, "PE0")) << m;
        const RunFiles run = runFiles("ints.txt", c.iteration);
        const std::string n = c.n;
        EXPECT_EQ(orvtest::linesOf(run.data), (std::vector<std::string>{n + ", " + n + "0, N" + n, n})) << run.data;
        if (!batch || c.edited) {
            EXPECT_TRUE(contains(run.report, "argument 3: -param\nargument 4: " + n + "\n")) << run.report;
        }
        if (c.edited) {
            EXPECT_TRUE(contains(run.session, "n : {\n\t\t\t\tvalue : " + n + ",")) << run.session;
        }
        if (!batch) {
            EXPECT_EQ((*macrores)[file].GetMacro("n", false), n);
        }
    }
}

// Every digit a run used, in every place its value goes: the bare word
// (rounded by the macro's declared digits or tolerance, an int whole), the
// inline expression (Python's own print, of a float or an int), -param,
// _session.txt and the record, in a single run and in a batch iteration.
TEST_F(BatchRun, EveryDigitReachesEveryPlace)
{
    struct Case {
        const char* name;
        const char* type;     // the mtype line of v
        const char* edit;     // v's edit value
        const char* plan;     // a list or loop block; empty: a single run
        int iteration;        // the batch iteration shown (from 1)
        const char* text;     // -param, _session.txt and the record
        const char* bare;     // the bare word v
        const char* python;   // {v} {type(v).__name__}
    };
    const std::vector<Case> cases = {
        {"fine-step loop, second", "real", "1", "@@loop\nv 1.0000001 0.0000001 2\n", 2, "1.0000002", "1",
         "1.0000002 float"},
        {"fine-step loop, third", "real", "1", "@@loop\nv 1.0000001 0.0000001 2\n", 3, "1.0000003", "1",
         "1.0000003 float"},
        {"fine step on a large start", "real", "1", "@@loop\nv 1234.5678912 0.0000001 2\n", 3, "1234.5678914",
         "1234.56", "1234.5678914 float"},
        {"tenths without noise", "real", "1", "@@loop\nv 0.1 0.1 2\n", 3, "0.3", "0.3", "0.3 float"},
        {"whole loop values", "real", "1", "@@loop\nv 1 1 2\n", 3, "3", "3", "3 int"},
        {"a list of close values", "real", "1", "@@list\nv 1.0000001 1.0000002 1.0000003\n", 2, "1.0000002", "1",
         "1.0000002 float"},
        {"pi to 15 digits", "real", "3.14159265358979", "", 0, "3.14159265358979", "3.14159",
         "3.14159265358979 float"},
        {"pi in a list", "real", "1", "@@list\nv 2 3.14159265358979\n", 2, "3.14159265358979", "3.14159",
         "3.14159265358979 float"},
        {"a modulus", "real", "210000.5", "", 0, "210000.5", "210000", "210000.5 float"},
        {"a large real", "real", "123456789.99", "", 0, "123456789.99", "123456e+3", "123456789.99 float"},
        {"a small real with a tolerance", "real 0.001", "1.23456789e-8", "", 0, "1.23456789e-8", "0",
         "1.23456789e-08 float"},
        {"a whole real as written", "real", "10", "", 0, "10", "10", "10 int"},
        {"an int above 2^53", "int", "9007199254740993", "", 0, "9007199254740993", "9007199254740993",
         "9007199254740993 int"},
        {"a 30-digit int in a list", "int", "1", "@@list\nv 1 123456789012345678901234567890\n", 2,
         "123456789012345678901234567890", "123456789012345678901234567890", "123456789012345678901234567890 int"},
        {"a hexadecimal int above 2^53", "int", "0x20000000000001", "", 0, "9007199254740993", "9007199254740993",
         "9007199254740993 int"},
        {"a hexadecimal int in a list", "int", "1", "@@list\nv 1 -0X20000000000001\n", 2, "-9007199254740993",
         "-9007199254740993", "-9007199254740993 int"},
        {"a hexadecimal int loop", "int", "1", "@@loop\nv 0x20000000000001 0x2 2\n", 3, "9007199254740997",
         "9007199254740997", "9007199254740997 int"},
        // Forms Python does not read go as their shortest text.
        {"leading zeros", "real", "007", "", 0, "7", "7", "7 int"},
        {"leading zeros of a hundred", "real", "0100", "", 0, "100", "100", "100 int"},
        {"hexadecimal", "real", "0x1p3", "", 0, "8", "8", "8 int"},
        {"leading zeros in a list", "real", "1", "@@list\nv 1 007.5\n", 2, "7.5", "7.5", "7.5 float"},
        // Forms both read keep the text as written.
        {"a leading point", "real", ".3", "", 0, ".3", "0.3", "0.3 float"},
        {"a trailing point", "real", "210000.", "", 0, "210000.", "210000", "210000.0 float"},
        {"an exponent of the deck", "real", "1.E-9", "", 0, "1.E-9", "1e-09", "1e-09 float"},
        {"a sign and a trailing zero", "real", "+2.50", "", 0, "+2.50", "2.5", "2.5 float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool batch = c.iteration > 0;
        const std::string text = std::string("@@orvell type=mono ext=txt\n@@mtype\nv ") + c.type + "\n@@edit\nv " +
                                 c.edit + "\n" + c.plan + (batch ? "@@batch\n" : "") +
                                 "@@param\nv\n@@end\nv\n{v} {type(v).__name__}\n";
        int file = -1;
        ASSERT_TRUE(runOnce("digits.txt", text, batch, file));
        for (const std::string& m : testenv::newMessages(before))
            EXPECT_FALSE(contains(m, "ME00") || contains(m, "rror")) << m;
        const RunFiles run = runFiles("digits.txt", c.iteration);
        EXPECT_EQ(orvtest::linesOf(run.data), (std::vector<std::string>{c.bare, c.python}));
        EXPECT_TRUE(contains(run.report, std::string("argument 3: -param\nargument 4: ") + c.text + "\n"))
            << run.report;
        EXPECT_TRUE(contains(run.session, std::string("v : {\n\t\t\t\tvalue : ") + c.text + ","))
            << run.session;
        // A processor reading the description as JSON5 gets the number.
        std::string error;
        const auto doc = json::parser5::parse(run.session, &error);
        ASSERT_TRUE(doc) << error;
        const json::value& v =
            doc->asObject().at("SessionData").asObject().at("EditableVariables").asObject().at("v").asObject().at("value");
        EXPECT_EQ(v.kind(), json::kind::number);
        EXPECT_EQ(v.asDouble(), std::strtod(c.text, nullptr));
        const SessionResult& record = state.tabSessions[file].back();
        EXPECT_EQ(record.RunMacro("v", batch ? c.iteration - 1 : 0), c.text);
    }
}

// A ref line's reference reaches every place with its macro's whole value,
// rounded by the line's tolerance only, under the property's name as
// written: ref.txt, _session.txt, the record and the values read against it,
// in a single run and in every batch iteration.
TEST_F(BatchRun, AReferenceKeepsItsMacrosValueInEveryPlace)
{
    struct Case {
        const char* name;
        const char* line;  // the ref line
        const char* ref;   // the reference of paramSum
    };
    const std::vector<Case> cases = {
        {"a real macro", "paramSum big 0.00001", "1234.56789"},
        {"its inline expression", "paramSum {big} 0.00001", "1234.56789"},
        {"a theory above 10,000", "paramSum theory 0.00001", "35273.36861"},
        {"a macro named like the property", "paramSum paramSum 0.001", "2469.136"},
        {"an int above 2^53 by its expression", "paramSum {r} 0.001", "9007199254740993.000"},
        {"an int above 2^53 by its name", "paramSum r 1", "9007199254740993"},
        {"a hexadecimal int by its name", "paramSum h 1", "9007199254740993"},
        {"a hexadecimal int by its expression", "paramSum {h} 0.001", "9007199254740993.000"},
        {"a large real", "paramSum huge 1", "3000000000000000000000000000000"},
        // Rounded on the value's decimal digits, never a double's: Python's
        // quotient 3942857142857.143, and edit values a double does not hold.
        {"a quotient of Python", "paramSum q 0.25", "3942857142857.10"},
        {"its quotient's expression", "paramSum {a/7} 0.25", "3942857142857.10"},
        {"fifteen whole digits", "paramSum b 1", "962320375685456"},
        {"a fine tolerance", "paramSum y 1e-9", "3753203.537714285"},
    };
    const char* plans[] = {"", "@@list\nx 1 2\n@@batch\n", "@@loop\nx 1 1 1\n@@batch\n"};
    for (const Case& c : cases) {
        for (const char* plan : plans) {
            SCOPED_TRACE(std::string(c.name) + (*plan ? " in a batch: " + std::string(plan) : " in a single run"));
            fs::remove_all(sessionPath);
            state.sessionCounter = 0;
            boxes.boxes.clear();
            const bool batch = *plan != 0;
            const std::string text = std::string("@@orvell type=mono ext=txt\n@@mtype\nr int\nh int\n"
                                                 "@@edit\nx 1\nbig 1234.56789\nr 9007199254740993\nF 100000\n"
                                                 "h 0x20000000000001\n"
                                                 "L 1000\nE 210000\nA 0.0135\nhuge 3e30\n"
                                                 "a 27600000000000\nb 962320375685456.44925\n"
                                                 "y 3753203.5377142853\n"
                                                 "@@math\ntheory = F*L/(E*A)\nparamSum = big*2\nq = a/7\n"
                                                 "@@param\nx\n@@ref\n") +
                                     c.line + "\n" + plan + "@@end\nx\n";
            const int file = openRunFile(program, "refs.txt", text, batch);
            ASSERT_TRUE(batch ? state.PacketProcess("nopacket", file) : state.Process("nopacket", file))
                << (boxes.texts().empty() ? "" : boxes.texts().back());
            const SessionResult& record = state.tabSessions[file].back();
            EXPECT_EQ(record.runRefs, (std::map<std::string, std::string>{{"paramSum", c.ref}}));
            const auto group = std::find(record.groupNames.begin(), record.groupNames.end(), "Example");
            ASSERT_NE(group, record.groupNames.end());
            const int g = static_cast<int>(group - record.groupNames.begin());
            const int runs = batch ? 2 : 1;
            for (int run = 0; run < runs; ++run) {
                SCOPED_TRACE(run);
                const std::string folder =
                    sessionPath + "/001" + (batch ? "/0" + std::to_string(run + 1) : std::string());
                EXPECT_EQ(record.RunReference("paramSum", g, run), c.ref);
                const std::string entry = std::string("paramSum : {\n") + "\t\t\tvalue : " + c.ref + ",\n";
                const std::string ref = readAll(folder + "/ref.txt");
                EXPECT_TRUE(contains(ref, "\t\t" + entry)) << ref;
                const std::string session = readAll(folder + "/_session.txt");
                EXPECT_TRUE(contains(session, "\t\t\t" + std::string("paramSum : {\n") + "\t\t\t\tvalue : " +
                                                  c.ref + ",\n"))
                    << session;
            }
        }
    }
}

// Every kind of number macro with a large value reaches every place with
// it: the bare word cut to its digits from the number's own text, the inline
// expression, -param, _session.txt and the record; single runs and batches.
TEST_F(BatchRun, LargeNumbersKeepTheirValueInEveryPlace)
{
    struct Case {
        const char* name;
        const char* blocks;   // mtype, edit, math and plan blocks of v
        int iteration;        // 0: a single run; else the batch iteration
        const char* bare;     // the bare word v
        const char* python;   // {v}; nullptr: not checked
        const char* text;     // -param
        bool edited;          // v is an edit macro: _session.txt and the record have it
    };
    const std::vector<Case> cases = {
        {"a real 3e30", "@@edit\nv 3e30\n", 0, "300000e+25", "3e+30", "3e30", true},
        {"a real 3e30 in a list", "@@edit\nv 1\n@@list\nv 1 3e30\n", 2, "300000e+25", "3e+30", "3e30", true},
        {"a real 1e23 in a list", "@@edit\nv 1\n@@list\nv 1e23 2\n", 1, "100000e+18", "1e+23", "1e23", true},
        {"a loop from 1e38", "@@edit\nv 1\n@@loop\nv 1e38 1 1\n", 1, "100000e+33", nullptr, "1e38", true},
        {"the six-digit rule", "@@edit\nv 123456789.99\n", 0, "123456e+3", "123456789.99", "123456789.99", true},
        {"a declared tolerance", "@@mtype\nv real 0.001 0\n@@edit\nv 3e30\n", 0,
         "3000000000000000000000000000000", "3e+30", "3e30", true},
        {"an int with an exponent", "@@mtype\nv int\n@@edit\nv 91162137079657887e2\n", 0,
         "9116213707965788700", "9116213707965788700", "9116213707965788700", true},
        {"an int with an exponent in a list", "@@mtype\nv int\n@@edit\nv 1\n@@list\nv 2 91162137079657887e2\n", 2,
         "9116213707965788700", "9116213707965788700", "9116213707965788700", true},
        {"an untyped math int above 2^53", "@@edit\nx 1\n@@math\nv = 2**53 + x\n", 0, "900719e+10",
         "9007199254740993", "9007199254740993", false},
        {"an untyped math int in a list", "@@edit\nx 1\n@@math\nv = 2**53 + x\n@@list\nx 1 3\n", 2, "900719e+10",
         "9007199254740995", "9007199254740995", false},
        {"an untyped math int of six digits", "@@edit\nx 100000\n@@math\nv = x*1\n", 0, "100000", "100000",
         "100000", false},
        {"a typed math int above 2^53", "@@mtype\nv int\n@@edit\nx 1\n@@math\nv = 2**53 + x\n", 0,
         "9007199254740993", "9007199254740993", "9007199254740993", false},
        // Declared digits cut the number's own digits, never a double's.
        {"twenty declared digits", "@@mtype\nv real 0.0 0.0 15 5\n@@edit\nv 123456789012345678901\n", 0,
         "12345678901234567890e+1", "123456789012345678901", "123456789012345678901", true},
        {"twenty declared digits in a list",
         "@@mtype\nv real 0.0 0.0 15 5\n@@edit\nv 1\n@@list\nv 2 123456789012345678901\n", 2,
         "12345678901234567890e+1", "123456789012345678901", "123456789012345678901", true},
        {"twenty declared digits of a float", "@@mtype\nv real 0.0 0.0 15 5\n@@edit\nx 1\n@@math\nv = 1.2345678901234568e20*x\n", 0,
         "12345678901234568000e+1", "1.2345678901234568e+20", "1.2345678901234568e+20", false},
        {"a tolerance on a quotient", "@@mtype\nv real 0.25 0\n@@edit\na 27600000000000\n@@math\nv = a/7\n", 0,
         "3942857142857.1", "3942857142857.143", "3942857142857.143", false},
        {"a tolerance on fifteen whole digits", "@@mtype\nv real 1 0\n@@edit\nv 962320375685456.44925\n", 0,
         "962320375685456", "962320375685456.5", "962320375685456.44925", true},
        // A loop near a double's end, worked out exactly (two steps alone
        // go beyond it; the example processor's sum keeps 10 digits).
        {"a loop near a double's end", "@@edit\nv 1\n@@loop\nv 1.79769313e308 -1e308 2\n", 3, "-202306e+302",
         "-2.0230687e+307", "-2.0230687e+307", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool batch = c.iteration > 0;
        const std::string text = std::string("@@orvell type=mono ext=txt\n") + c.blocks + (batch ? "@@batch\n" : "") +
                                 "@@param\nv\n@@end\nv\n{v}\n";
        int file = -1;
        ASSERT_TRUE(runOnce("large.txt", text, batch, file));
        for (const std::string& m : testenv::newMessages(before))
            EXPECT_FALSE(contains(m, "ME00") || contains(m, "rror")) << m;
        const RunFiles run = runFiles("large.txt", c.iteration);
        const std::vector<std::string> data = orvtest::linesOf(run.data);
        ASSERT_EQ(data.size(), 2u) << run.data;
        EXPECT_EQ(data[0], c.bare);
        if (c.python) {
            EXPECT_EQ(data[1], c.python);
        }
        EXPECT_TRUE(contains(run.report, std::string("argument 3: -param\nargument 4: ") + c.text + "\n"))
            << run.report;
        if (c.edited) {
            EXPECT_TRUE(contains(run.session, std::string("v : {\n\t\t\t\tvalue : ") + c.text + ","))
                << run.session;
            const SessionResult& record = state.tabSessions[file].back();
            EXPECT_EQ(record.RunMacro("v", batch ? c.iteration - 1 : 0), c.text);
        }
    }
}

// Each kind of number macro reaches every place with the one value the run
// used: a real and an int from the edit block, a list or a loop, a math macro
// with and without a type line, and a value proc_make or proc_init sets
// through setMacro. The places: the bare word, {w} with its Python type, a
// name built from it, a reference line, -param, _session.txt (edit macros)
// and the record.
TEST_F(BatchRun, EachKindOfValueReachesEveryPlace)
{
    struct Case {
        const char* name;
        const char* w;        // the macro followed
        std::string blocks;   // its macro blocks, with a plan for a batch
        int iteration;        // 0: a single run; else the batch iteration
        const char* text;     // -param, _session.txt and the record
        const char* python;   // {w} {type(w).__name__}
        const char* bare;     // the bare word; empty: not checked
        const char* ref;      // the reference pb {w} 0.0001; empty: not checked
    };
    const std::string sets = "@@edit\nf 1\nx 1\n@@math\nm = f*2\n@@func\ndef proc_make():\n"
                             "    macroAPI.setMacro('f', 3.25)\n";
    const std::string initSets = "@@edit\nf 1\nx 1\n@@math\nm = f*2\n@@func\ndef proc_init():\n"
                                 "    macroAPI.setMacro('f', 3.25)\n";
    const std::string fromX = "@@edit\nf 1\nx 1\n@@math\nm = f*2\n@@func\ndef proc_make():\n"
                              "    macroAPI.setMacro('f', x*1.5)\n";
    const std::vector<Case> cases = {
        {"real 100000", "v", "@@mtype\nv real\n@@edit\nv 100000\n", 0, "100000", "100000 int", "100000",
         "100000.0000"},
        {"real 2.0", "v", "@@mtype\nv real\n@@edit\nv 2.0\n", 0, "2.0", "2.0 float", "2", "2.0000"},
        {"loop from 100000", "v", "@@mtype\nv real\n@@edit\nv 1\n@@loop\nv 100000 100000 1\n", 1, "100000",
         "100000 int", "100000", "100000.0000"},
        {"loop from 100000, second", "v", "@@mtype\nv real\n@@edit\nv 1\n@@loop\nv 100000 100000 1\n", 2,
         "200000", "200000 int", "200000", "200000.0000"},
        {"loop start 2.0", "v", "@@mtype\nv real\n@@edit\nv 1\n@@loop\nv 2.0 1 1\n", 1, "2.0", "2.0 float", "2",
         "2.0000"},
        {"loop start 1E3", "v", "@@mtype\nv real\n@@edit\nv 1\n@@loop\nv 1E3 1 1\n", 1, "1E3", "1000.0 float",
         "1000", "1000.0000"},
        {"loop start 5.", "v", "@@mtype\nv real\n@@edit\nv 1\n@@loop\nv 5. 1 1\n", 1, "5.", "5.0 float", "5",
         "5.0000"},
        {"loop above 2^53", "v", "@@mtype\nv real\n@@edit\nv 1\n@@loop\nv 9007199254740993 1 2\n", 3,
         "9007199254740995", "9007199254740995 int", "", ""},
        {"loop start of 21 digits", "v", "@@mtype\nv real\n@@edit\nv 1\n@@loop\nv 1.00000000000000000001 1 1\n",
         1, "1.00000000000000000001", "1.0 float", "1", ""},
        {"list 2.0", "v", "@@mtype\nv real\n@@edit\nv 1\n@@list\nv 3 2.0\n", 2, "2.0", "2.0 float", "2", "2.0000"},
        {"int loop", "v", "@@mtype\nv int\n@@edit\nv 1\n@@loop\nv 2 2 1\n", 2, "4", "4 int", "4", ""},
        {"math", "m", "@@edit\nv 1.25\n@@math\nm = v*2\n", 0, "2.5", "2.5 float", "2.5", "2.5000"},
        {"math over a loop", "m", "@@edit\nv 1.25\n@@math\nm = v*2\n@@loop\nv 1.25 1 1\n", 2, "4.5", "4.5 float",
         "4.5", "4.5000"},
        {"math of a type line", "m", "@@mtype\nm int\n@@edit\nv 3\n@@math\nm = v*2\n@@list\nv 3 4\n", 2, "8",
         "8 int", "8", ""},
        {"proc_make sets", "f", sets, 0, "3.25", "3.25 float", "3.25", "3.2500"},
        {"proc_make sets, math", "m", sets, 0, "6.5", "6.5 float", "6.5", "6.5000"},
        {"proc_make sets in a list", "f", sets + "@@list\nx 1 2\n", 2, "3.25", "3.25 float", "3.25", "3.2500"},
        {"proc_make sets in a list, math", "m", sets + "@@list\nx 1 2\n", 2, "6.5", "6.5 float", "6.5", "6.5000"},
        {"proc_make sets from a loop", "f", fromX + "@@loop\nx 1 1 1\n", 2, "3", "3 int", "3", "3.0000"},
        {"proc_make sets from a loop, math", "m", fromX + "@@loop\nx 1 1 1\n", 2, "6", "6 int", "6", "6.0000"},
        {"proc_init sets", "f", initSets, 0, "3.25", "3.25 float", "3.25", "3.2500"},
        {"proc_init sets, math", "m", initSets, 0, "6.5", "6.5 float", "6.5", "6.5000"},
        {"proc_init sets, math in a loop", "m", initSets + "@@loop\nx 1 1 1\n", 2, "6.5", "6.5 float", "6.5",
         "6.5000"},
        // A math macro the script sets keeps the script's value.
        {"proc_make sets a math macro", "m",
         "@@edit\nf 1\n@@math\nm = f*2\n@@func\ndef proc_make():\n    macroAPI.setMacro('m', 10)\n", 0, "10",
         "10 int", "10", "10.0000"},
        {"proc_init sets a math macro", "m",
         "@@edit\nf 1\n@@math\nm = f*2\n@@func\ndef proc_init():\n    macroAPI.setMacro('m', 10)\n", 0, "10",
         "10 int", "10", "10.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool batch = c.iteration > 0;
        const std::string w = c.w;
        const std::string text = "@@orvell type=mono ext=txt\n" + c.blocks + (batch ? "@@batch\n" : "") +
                                 "@@ref\npb {" + w + "} 0.0001\n@@param\n" + w + "\n@@end\n" + w + "\n{" + w +
                                 "} {type(" + w + ").__name__}\nmesh_{" + w + "}.inp\n";
        int file = -1;
        ASSERT_TRUE(runOnce("kinds.txt", text, batch, file));
        for (const std::string& m : testenv::newMessages(before))
            EXPECT_FALSE(contains(m, "ME00") || contains(m, "rror")) << m;
        const RunFiles run = runFiles("kinds.txt", c.iteration);
        const std::vector<std::string> lines = orvtest::linesOf(run.data);
        ASSERT_EQ(lines.size(), 3u) << run.data;
        if (*c.bare) {
            EXPECT_EQ(lines[0], c.bare);
        }
        EXPECT_EQ(lines[1], c.python);
        const std::string python = c.python;
        EXPECT_EQ(lines[2], "mesh_" + python.substr(0, python.find(' ')) + ".inp");
        const std::string ref = readAll(sessionPath + "/001" + (batch ? "/0" + std::to_string(c.iteration) : "") + "/ref.txt");
        if (*c.ref) {
            EXPECT_TRUE(contains(ref, std::string("pb : {\n\t\t\tvalue : ") + c.ref + ",")) << ref;
        }
        EXPECT_TRUE(contains(run.report, "argument 3: -param\nargument 4: " + std::string(c.text) + "\n"))
            << run.report;
        if (w != "m") {
            EXPECT_TRUE(contains(run.session, w + " : {\n\t\t\t\tvalue : " + c.text + ",")) << run.session;
        }
        EXPECT_EQ(state.tabSessions[file].back().RunMacro(w, batch ? c.iteration - 1 : 0), c.text);
    }
}

// Every character of a text a run used, in every place its value goes: the
// bare word, the inline expression, -param, _session.txt (read as JSON5)
// and the record; backslashes, inner quotes and blanks of an edit value and
// of batch list values alike.
TEST_F(BatchRun, EveryCharacterOfATextReachesEveryPlace)
{
    struct Case {
        const char* name;
        const char* type;     // the mtype line of v
        const char* edit;     // v's edit line after "v "
        const char* plan;     // a list block; empty: a single run
        int iteration;        // the batch iteration shown (from 1)
        const char* text;     // v's value in every place
    };
    const std::vector<Case> cases = {
        {"a path", "str", "\"C:\\temp\\new\" \" folder", "", 0, "C:\\temp\\new"},
        {"inner quotes", "str", "\"a \"b\" c\"", "", 0, "a \"b\" c"},
        {"a jstr of escapes", "jstr", "{\"p\": \"a\\\\b\", \"q\": \"say \\\"hi\\\"\"}", "", 0,
         "{\"p\": \"a\\\\b\", \"q\": \"say \\\"hi\\\"\"}"},
        {"an astr of a path", "astr", "[\"C:\\\\d\", 'e f']", "", 0, "[\"C:\\\\d\", 'e f']"},
        {"a list of blanks, first", "str", "\"x\"", "@@list\nv \"a b\" \"c\"\n", 1, "a b"},
        {"a list of blanks, second", "str", "\"x\"", "@@list\nv \"a b\" \"c\"\n", 2, "c"},
        {"a list of paths", "str", "\"x\"", "@@list\nv \"C:\\temp\\new\" \"D:\\a b\\c\"\n", 2, "D:\\a b\\c"},
        {"a list value of inner quotes", "str", "\"x\"", "@@list\nv \"say \"hi\" now\" y\n", 1,
         "say \"hi\" now"},
        {"a jstr list", "jstr", "{}", "@@list\nv {\"k\": 1} {\"k\": \"a b\"}\n", 2, "{\"k\": \"a b\"}"},
        {"a quoted jstr list value", "jstr", "{}", "@@list\nv \"{\"k\": \"a\\\\b\"}\" {}\n", 1,
         "{\"k\": \"a\\\\b\"}"},
        {"an astr list", "astr", "[]", "@@list\nv [1, 2] [\"a b\", \"c\"]\n", 2, "[\"a b\", \"c\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool batch = c.iteration > 0;
        const std::string text = std::string("@@orvell type=mono ext=txt\n@@mtype\nv ") + c.type + "\n@@edit\nv " +
                                 c.edit + "\n" + c.plan + (batch ? "@@batch\n" : "") +
                                 "@@param\nv\n@@end\nv\n{v}\n";
        int file = -1;
        ASSERT_TRUE(runOnce("texts.txt", text, batch, file));
        if (batch) {
            EXPECT_TRUE(orv::folderExists(sessionPath + "/001/02"));
            EXPECT_FALSE(orv::pathExists(sessionPath + "/001/03"));
        }
        for (const std::string& m : testenv::newMessages(before))
            EXPECT_FALSE(contains(m, "ME00") || contains(m, "rror")) << m;
        const RunFiles run = runFiles("texts.txt", c.iteration);
        EXPECT_EQ(orvtest::linesOf(run.data), (std::vector<std::string>{c.text, c.text}));
        EXPECT_TRUE(contains(run.report, std::string("argument 3: -param\nargument 4: ") + c.text + "\n"))
            << run.report;
        std::string error;
        const auto doc = json::parser5::parse(run.session, &error);
        ASSERT_TRUE(doc) << error;
        const json::value& v =
            doc->asObject().at("SessionData").asObject().at("EditableVariables").asObject().at("v").asObject().at("value");
        EXPECT_EQ(v.asString(), c.text);
        const SessionResult& record = state.tabSessions[file].back();
        EXPECT_EQ(record.RunMacro("v", batch ? c.iteration - 1 : 0), c.text);
    }
}

// A real takes finite numbers: inf or nan in the edit block or in a plan is
// refused with a message naming the macro and its text, before any Python
// of the program's own runs with it.
TEST_F(BatchRun, InfiniteOrNanRealsAreRefusedByName)
{
    struct Case {
        const char* name;
        const char* edit;
        const char* plan;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"inf edited", "inf", "", "inf"},
        {"nan edited", "nan", "", "nan"},
        {"-Infinity edited", "-Infinity", "", "-Infinity"},
        {"inf in a list", "1", "@@list\nv 1 inf\n@@batch\n", "inf"},
        {"nan in a list", "1", "@@list\nv nan\n@@batch\n", "nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sessionPath);
        state.sessionCounter = 0;
        boxes.boxes.clear();
        const bool batch = *c.plan != 0;
        const std::string text = std::string("@@orvell type=mono ext=txt\n@@mtype\nv real\n@@edit\nv ") + c.edit +
                                 "\n" + c.plan + "@@param\nv\n@@end\nv {v}\n";
        std::size_t before = messageList->size();
        if (batch) {
            const int file = openRunFile(program, "bad.txt", text, true);
            before = messageList->size();
            EXPECT_FALSE(state.PacketProcess("nopacket", file));
        } else {
            // The update a run starts with refuses the file's own value.
            const std::string path = program + "/files/bad.txt";
            writeAll(path, text);
            orvOpen(path, "", "");
            const int file = static_cast<int>(fileTable.size()) - 1;
            setFileText(file, text);
            CKelApi::SetCurrentFile(file);
            EXPECT_EQ(orvUpdate(file, "", false), "PE005");
        }
        const std::vector<std::string> added = testenv::newMessages(before);
        const std::string refusal = orvtest::messageText("ME002", "v", c.shown);
        EXPECT_TRUE(std::any_of(added.begin(), added.end(), [&](const std::string& m) { return contains(m, refusal); }))
            << testing::PrintToString(added);
        for (const std::string& m : added)
            EXPECT_FALSE(contains(m, "Traceback") || contains(m, "SyntaxError") || contains(m, "NameError")) << m;
        EXPECT_FALSE(orv::pathExists(sessionPath + "/001"));
    }
}

// A batch hands Python each macro in the form a single run gives the same
// value: span (no batch variable) as written, qLoad (a loop) as its
// shortest text, w (math of both) as Python computes it; their names built
// into a word alike. k, an edit macro its math line sets again, starts
// from its edit value in every iteration, as in a single run.
TEST_F(BatchRun, ABatchWritesWhatSingleRunsWrite)
{
    const auto deck = [](const std::string& qLoad, const char* plan) {
        return "@@orvell type=mono ext=txt\n@@mtype\nspan real\nqLoad real\n"
               "@@edit\nspan 2000 \" mm\nqLoad " + qLoad + " \" N/mm\nk 2\n"
               "@@math\nw = qLoad*span \" total load\nk = k*2\n" + plan +
               "@@end\n{span} {qLoad} {w} {qLoad/4}\nmesh_{span}_{qLoad}.inp\nspan qLoad w\n{k} k\n";
    };
    const int file = open("loads.txt", deck("10", "@@loop\nqLoad 10 10 2\n@@batch\n"));
    ASSERT_TRUE(state.PacketProcess("nopacket", file)) << (boxes.texts().empty() ? "" : boxes.texts().back());
    std::vector<std::string> batch;
    for (int i = 1; i <= 3; ++i)
        batch.push_back(readAll(sessionPath + "/001/0" + std::to_string(i) + "/loads.txt"));
    EXPECT_EQ(orvtest::linesOf(batch[1]),
              (std::vector<std::string>{"2000 20 40000 5.0", "mesh_2000_20.inp", "2000 20 40000", "4 4"}));
    const char* loads[] = {"10", "20", "30"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(loads[i]);
        fs::remove_all(sessionPath);
        state.sessionCounter = 0;
        const int single = openRunFile(program, "loads.txt", deck(loads[i], ""), false);
        ASSERT_TRUE(state.Process("nopacket", single));
        EXPECT_EQ(readAll(sessionPath + "/001/loads.txt"), batch[static_cast<std::size_t>(i)]);
    }
}

// The shipped cantilever as a mesh study: a loop over its element count nx.
// Python gets nx as an int in every iteration (range(nx + 1) of its node
// rows), and every deck holds its own mesh.
TEST_F(BatchRun, CalculixOverAMeshLoopOfTheCantilever)
{
    std::string text = readAll(runtimeDir() + "/Sample/cantilever.orv");
    const std::string loop = "@@loop\nload 5000 5000 2\n";
    ASSERT_TRUE(contains(text, loop));
    text.replace(text.find(loop), loop.size(), "@@loop\nnx 10 10 2\n");
    const int file = open("cantilever.orv", text);
    ASSERT_TRUE(state.PacketProcess("calculix", file)) << (boxes.texts().empty() ? "" : boxes.texts().back());
    EXPECT_EQ(boxes.titles(), std::vector<std::string>{"Task Complete"});
    const std::vector<std::string> tips = values(state.tabSessions[file][0], "tipDisplacement");
    ASSERT_EQ(tips.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int nx = 10 * (i + 1);
        const std::string folder = sessionPath + "/001/0" + std::to_string(i + 1);
        const std::string deck = readAll(folder + "/cantilever-01.inp");
        // nx x 2 x 2 bricks: the last element's number, then the first node of the next rows.
        const std::string last = "\n" + std::to_string(nx * 4) + ", ";
        EXPECT_TRUE(contains(deck, last)) << deck.substr(0, 300);
        EXPECT_FALSE(contains(deck, "\n" + std::to_string(nx * 4 + 1) + ", " + std::to_string(nx * 9 + 1)));
        EXPECT_TRUE(contains(readAll(folder + "/_session.txt"), "nx : {\n\t\t\t\tvalue : " + std::to_string(nx) + ","));
        // A finer mesh of the same beam gives about the same deflection.
        EXPECT_NEAR(std::atof(tips[static_cast<std::size_t>(i)].c_str()), std::atof(tips[0].c_str()),
                    0.05 * std::fabs(std::atof(tips[0].c_str())));
    }
}

// proc_make of an iteration works with the iteration's own values, math
// macros included, in the forms a single run gives them.
TEST_F(BatchRun, ProcMakeSeesTheIterationsValues)
{
    const int file = open("made.txt", "@@orvell type=mono ext=txt\n@@mtype\nn int\nnote str\n"
                                      "@@edit\nx 0\nnote \"none\"\n@@math\ny = x*2\nn = x/0.1\n@@func\n"
                                      "def proc_make():\n"
                                      "    macroAPI.setMacro('note', 'made %r %r %r' % (x, y, n))\n"
                                      "@@list\nx 0.1 0.2 0.3\n@@batch\n@@end\nnote\n");
    ASSERT_TRUE(state.PacketProcess("nopacket", file)) << (boxes.texts().empty() ? "" : boxes.texts().back());
    const char* made[] = {"made 0.1 0.2 1\n", "made 0.2 0.4 2\n", "made 0.3 0.6 3\n"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readAll(sessionPath + "/001/0" + std::to_string(i + 1) + "/made.txt"), made[i]);
}

// The file's functions run where they run whatever form Python accepts their
// definitions in, in each function block: a single run and a batch run
// write what the plain form writes (the helper in an inline expression,
// proc_init as the module loads, proc_make after it).
TEST_F(BatchRun, EveryDefinitionFormRunsWhereItsFunctionRuns)
{
    const std::vector<orvtest::DefinitionForm> forms = orvtest::definitionForms();
    for (const char* block : {"func", "func2", "func3"})
        for (std::size_t f = 0; f < forms.size(); ++f) {
            SCOPED_TRACE(std::string(block) + ": " + forms[f].row);
            const int turn = static_cast<int>(f);
            int file = 0;
            EXPECT_TRUE(runOnce("forms.txt", orvtest::formDeck(forms[f], block, turn), false, file));
            std::vector<std::string> written{readAll(sessionPath + "/001/forms.txt")};
            EXPECT_TRUE(runOnce("forms.txt", orvtest::formDeck(forms[f], block, turn, "@@list\na 3\n@@batch\n"),
                                true, file));
            written.push_back(readAll(sessionPath + "/001/01/forms.txt"));
            EXPECT_EQ(written, (std::vector<std::string>{"14 made 7 init 7\n", "6 made 3 init 3\n"}));
        }
}

// Each iteration's Python starts as a single run's does: what the function
// blocks' top level sets (a list a math line appends to, a name from a
// macro, a counter of the module's loads) is set again from nothing, and
// what they or proc_init set through setMacro is the run's value, so every
// run writes in its data file, -param and _session.txt what a single run of
// that value writes, the data file and proc_make alike. The blocks' top
// level runs once per run, with proc_make too.
TEST_F(BatchRun, EachIterationsPythonStartsAsASingleRunsDoes)
{
    // blocks follow the edit line of r.
    struct Case {
        const char* row;
        const char* blocks;
        const char* data;
    };
    const Case cases[] = {
        {"in place", "@@func\nsizes = []\n@@math\nsizes.append(2*r)\n", "{sizes}"},
        {"loop", "@@func\nacc = []\n@@math\nfor k in range(3): acc.append(k*r)\n", "{acc}"},
        {"augmented", "@@math\nt = r\nt += 1\n", "{t}"},
        {"global", "@@func2\ndef grow():\n    global g\n    g = 10*r\n@@math\ngrow()\nh = g + 1\n", "{g} {h}"},
        {"a macro in the func block", "@@func\nbase = 2*r\n@@math\nz = base + 1\n", "{base} {z}"},
        {"proc_make", "note \"none\"\n@@mtype\nnote str\n@@func\nseen = []\ndef proc_make():\n"
                      "    macroAPI.setMacro('note', str(seen))\n@@math\nseen.append(r)\n", "note"},
        {"a load counter", "@@func\nif 'loaded' not in globals(): loaded = 0\nloaded = loaded + 1\n",
         "loaded={loaded}"},
        {"a guard against a second load", "@@func\nassert 'guard' not in globals()\nguard = r\n", "{guard}"},
        {"setMacro at the top level", "k 1\n@@func\nmacroAPI.setMacro('k', 2*r)\n@@math\nm = k + 1\n@@param\nk\n",
         "v r={r} k={k} m={m} bare k"},
        {"proc_init", "k 1\n@@func\ndef proc_init():\n    macroAPI.setMacro('k', 2*r)\n@@math\nm = k + 1\n"
                      "@@param\nk\n",
         "v {r} {k} {m} k m"},
        {"setMacro in proc_make", "k 1\n@@func\ndef proc_make():\n    macroAPI.setMacro('k', 3*r)\n@@math\n"
                                  "m = k + 1\n@@param\nk\n",
         "v {r} {k} {m} k m"},
    };
    // What a run's files say of its values: its data file, the processor's
    // arguments, the values of its _session.txt.
    const auto written = [](int iteration) {
        const RunFiles run = runFiles("forms.txt", iteration);
        std::string out = run.data + "|";
        const std::size_t arg = run.report.find("argument 3:");
        if (arg != std::string::npos)
            out += run.report.substr(arg);
        std::istringstream session(run.session);
        for (std::string line; std::getline(session, line);)
            if (line.find("value :") != std::string::npos)
                out += "|" + line;
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const auto deck = [&](const char* r, const char* plan) {
            return std::string("@@orvell type=mono ext=txt\n@@edit\nr ") + r + "\n" + c.blocks + plan + "@@end\n" +
                   c.data + "\n";
        };
        int file = 0;
        ASSERT_TRUE(runOnce("forms.txt", deck("2", "@@list\nr 2 5 8\n@@batch\n"), true, file));
        std::vector<std::string> batch;
        for (int i = 1; i <= 3; ++i)
            batch.push_back(written(i));
        std::vector<std::string> single;
        for (const char* r : {"2", "5", "8"}) {
            ASSERT_TRUE(runOnce("forms.txt", deck(r, ""), false, file));
            single.push_back(written(0));
        }
        EXPECT_EQ(batch, single);
    }
    // A line the blocks' top level appends, per run: the batch's parse,
    // then one per run; a single run's parse alone.
    for (const char* make : {"", "def proc_make():\n    pass\n"}) {
        SCOPED_TRACE(*make ? "with proc_make" : "without proc_make");
        const auto deck = [&](const char* r, const char* plan) {
            return std::string("@@orvell type=mono ext=txt\n@@edit\nr ") + r + "\n@@func\nimport sys\n" +
                   "sys.orvLoads.append(r)\n" + make + plan + "@@end\n{r}\n";
        };
        int file = 0;
        testenv::runPython("import sys\nsys.orvLoads = []\n");
        ASSERT_TRUE(runOnce("loads.txt", deck("2", "@@list\nr 2 5 8\n@@batch\n"), true, file));
        EXPECT_EQ(testenv::evalPython("sys.orvLoads"), "[2, 2, 5, 8]");
        testenv::runPython("import sys\nsys.orvLoads = []\n");
        ASSERT_TRUE(runOnce("loads.txt", deck("5", ""), false, file));
        EXPECT_EQ(testenv::evalPython("sys.orvLoads"), "[5]");
    }
}

// Every name a math line binds, whatever Python form binds it, is a macro as
// the first target always was: {n}, the bare word, -param and _session.txt
// (of an edit macro) give its value, in a single run and in a batch's run of
// the same value. A line that binds nothing runs as written; a starred
// target (a list) stays the module's own.
TEST_F(BatchRun, EveryNameAMathLineBindsIsAMacroEverywhere)
{
    struct Value {
        std::string name, python, word;  // {name}; the bare word, -param and _session.txt
    };
    struct Case {
        const char* row;
        const char* math;
        std::vector<Value> values;  // with r 5 and young 200000
    };
    const auto same = [](const char* n, const char* v) { return Value{n, v, v}; };
    const std::vector<Case> cases = {
        {"tuple without blanks", "x,y = r, 2*r", {same("x", "5"), same("y", "10")}},
        {"tuple with blanks", "x, y = r, 2*r", {same("x", "5"), same("y", "10")}},
        {"parenthesised", "(c1, c2) = divmod(2*r + 1, 5)", {same("c1", "2"), same("c2", "1")}},
        {"parenthesised without blanks", "(c1,c2)=divmod(2*r+1,5)", {same("c1", "2"), same("c2", "1")}},
        {"list", "[c1, c2] = divmod(2*r + 1, 5)", {same("c1", "2"), same("c2", "1")}},
        {"annotated", "c1: int = r + 1", {same("c1", "6")}},
        {"annotated without blanks", "c1:int=r+1", {same("c1", "6")}},
        {"walrus alone", "(z := 3*r)", {same("z", "15")}},
        {"walrus inside", "w = (z := r + 4)*2", {same("w", "18"), same("z", "9")}},
        {"starred", "*a, b = [r, 2*r, 3*r]", {same("b", "15"), {"a", "[5, 10]", "a"}}},
        {"chained", "c = d = r + 1", {same("c", "6"), same("d", "6")}},
        {"augmented", "t = r\nt += 1", {same("t", "6")}},
        {"second target an edit macro", "young, nu = 210000.0, 0.3",
         {{"young", "210000.0", "210000"}, same("nu", "0.3")}},
        {"a call that binds nothing", "ls.append(r)\nls.sort(reverse=True)\nm = ls[0]\n@@func\nls = [3, 1]",
         {same("m", "5")}},
        {"a loop's names", "for k in range(3): tot = k*r", {same("k", "2"), same("tot", "10")}},
        {"an import of a number", "from math import pi\nq = int(pi*r)", {same("q", "15")}},
        {"a key in double quotes", "dd[\"k\"] = r\nkk = dd[\"k\"] + 1 \" the key plus one\n@@func\ndd = {}",
         {same("kk", "6")}},
    };
    for (const Case& c : cases) {
        std::string params, body;
        for (const Value& v : c.values) {
            if (v.word != v.name)
                params += v.name + "\n";
            body += "v {" + v.name + "} " + v.name + "\n";
        }
        for (const bool batch : {false, true}) {
            SCOPED_TRACE(std::string(c.row) + (batch ? ", batch" : ", single"));
            // The batch's second run has the single run's values.
            const std::string text = "@@orvell type=mono ext=txt\n@@edit\nr 5\nyoung 200000\n@@math\n" +
                                     std::string(c.math) + "\n@@param\n" + params +
                                     (batch ? "@@list\nr 8 5\n@@batch\n" : "") + "@@end\n" + body;
            int file = -1;
            ASSERT_TRUE(runOnce("binds.txt", text, batch, file));
            const RunFiles run = runFiles("binds.txt", batch ? 2 : 0);
            std::string data, args;
            int argument = 4;
            for (const Value& v : c.values) {
                data += "v " + v.python + " " + v.word + "\n";
                if (v.word == v.name)
                    continue;
                args += "argument " + std::to_string(argument++) + ": " + v.word + "\n";
                // _session.txt lists the edit macros.
                if (v.name == "young") {
                    EXPECT_TRUE(contains(run.session, v.name + " : {\n\t\t\t\tvalue : " + v.word + ","))
                        << v.name << run.session;
                }
            }
            EXPECT_EQ(run.data, data);
            EXPECT_TRUE(contains(run.report, "argument 3: -param\n" + args)) << run.report;
        }
    }
}

// A math macro handed to the processor follows its own run's values, as the
// data files do: never the run before's.
TEST_F(BatchRun, ProcessorArgumentsFollowTheRunsMathMacros)
{
    const int file = open("twice.txt", "@@orvell type=mono ext=txt\n@@edit\nx 5\n@@math\ny = x*2\n"
                                       "@@param\ny\nx\n@@list\nx 1 2 3\n@@batch\n@@end\ny\n");
    ASSERT_TRUE(state.PacketProcess("nopacket", file)) << (boxes.texts().empty() ? "" : boxes.texts().back());
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const std::string folder = sessionPath + "/001/0" + std::to_string(i);
        EXPECT_EQ(orvtest::linesOf(readAll(folder + "/twice.txt")), std::vector<std::string>{std::to_string(2 * i)});
        const std::string report = readAll(folder + "/_REPORT/report.txt");
        const std::string y = "argument 3: -param\nargument 4: ";
        const std::size_t at = report.find(y);
        ASSERT_NE(at, std::string::npos) << report;
        EXPECT_EQ(std::atof(report.c_str() + at + y.size()), 2.0 * i) << report;
        EXPECT_TRUE(contains(report, "\nargument 5: " + std::to_string(i) + "\n")) << report;
    }
}

// A value an inline expression sets through setMacro while the data file is
// written is the run's own: -param gets it as _session.txt and the record
// do, in a single run and in each batch run, and the next batch run starts
// from the file's value again, as a single run does.
TEST_F(BatchRun, AValueSetWhileTheDataFileIsWrittenIsTheRunsOwn)
{
    const std::string blocks = "@@edit\nx 1\nk 0\n@@func\ndef setk():\n    macroAPI.setMacro('k', x*10)\n"
                               "    return ''\n@@list\nx 1 2 3\n";
    for (const bool batch : {false, true}) {
        const std::string text = "@@orvell type=mono ext=txt\n" + blocks + (batch ? "@@batch\n" : "") +
                                 "@@param\nk\n@@end\nk\n{setk()}\nk\n{k}\n";
        int file = -1;
        ASSERT_TRUE(runOnce("sets.txt", text, batch, file));
        for (int iteration = batch ? 1 : 0; iteration <= (batch ? 3 : 0); ++iteration) {
            SCOPED_TRACE(iteration);
            const std::string value = std::to_string(10 * std::max(iteration, 1));
            const RunFiles run = runFiles("sets.txt", iteration);
            EXPECT_EQ(orvtest::linesOf(run.data), (std::vector<std::string>{"0", "", value, value}));
            EXPECT_TRUE(contains(run.report, "argument 3: -param\nargument 4: " + value + "\n")) << run.report;
            EXPECT_TRUE(contains(run.session, "k : {\n\t\t\t\tvalue : " + value + ",")) << run.session;
            EXPECT_EQ(state.tabSessions[file].back().RunMacro("k", batch ? iteration - 1 : 0), value);
        }
    }
}

// A steel density in t/mm^3 over a loop: every iteration's data file,
// processor argument and session description keeps its small value.
TEST_F(BatchRun, SmallLoopValuesKeepTheirValue)
{
    const int file = open("steel.txt", "@@orvell type=mono ext=txt\n"
                                       "@@mtype\ndensity real\n"
                                       "@@edit\ndensity 1 \" t/mm^3\n"
                                       "@@param\ndensity\n"
                                       "@@loop\ndensity 7.85e-9 1e-9 2\n"
                                       "@@batch\n@@end\n"
                                       "*DENSITY\ndensity\n{density}\n");
    ASSERT_TRUE(state.PacketProcess("nopacket", file)) << (boxes.texts().empty() ? "" : boxes.texts()[0]);
    // The start word as written, then the loop's own texts.
    const char* texts[] = {"7.85e-9", "8.85e-09", "9.85e-09"};
    const double values[] = {7.85e-9, 8.85e-9, 9.85e-9};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string folder = sessionPath + "/001/0" + std::to_string(i + 1);
        // The macro as a word and as an inline expression.
        const std::vector<std::string> data = orvtest::linesOf(readAll(folder + "/steel.txt"));
        ASSERT_EQ(data.size(), 3u);
        for (std::size_t k = 1; k < 3; ++k)
            EXPECT_NEAR(std::atof(data[k].c_str()), values[i], 1e-12 * values[i]) << data[k];
        const std::string report = readAll(folder + "/_REPORT/report.txt");
        EXPECT_TRUE(contains(report, "argument 3: -param\nargument 4: " + std::string(texts[i]) + "\n")) << report;
        const std::string session = readAll(folder + "/_session.txt");
        EXPECT_TRUE(contains(session, "density : {\n\t\t\t\tvalue : " + std::string(texts[i]) + ",")) << session;
    }
}

// The indented block of README.md that follows the line ending with lead,
// without its indent: what a reader copies.
std::string readmeBlock(const std::string& readme, const std::string& lead)
{
    std::istringstream in(readme);
    std::string line, block;
    bool found = false;
    while (std::getline(in, line)) {
        if (!found) {
            found = line.size() >= lead.size() && line.compare(line.size() - lead.size(), lead.size(), lead) == 0;
            continue;
        }
        if (!line.empty() && line.rfind("    ", 0) != 0)
            break;
        if (block.empty() && line.empty())
            continue;
        block += (line.size() > 4 ? line.substr(4) : std::string()) + "\n";
    }
    while (block.size() > 1 && block.compare(block.size() - 2, 2, "\n\n") == 0)
        block.pop_back();
    return block;
}

// The README's worked example as a newcomer copies it: the entry read by the
// registry, the processor and the packet program run through a single run
// and a batch, each figure the README quotes; a packet program that leaves
// no result, or disowns the one it left; and the README's whole result file.
TEST_F(BatchRun, TheReadmesProcessorAndPacketProgramRunAsItSays)
{
    using Values = std::vector<std::string>;
    const std::string readme = readAll(std::string(ORV_SOURCE_ROOT) + "/README.md");
    const auto block = [&readme](const std::string& lead) {
        const std::string text = readmeBlock(readme, lead);
        EXPECT_FALSE(text.empty()) << "README.md has no example after: " << lead;
        return text;
    };
    const auto quoted = [&readme](const std::string& figure) {
        EXPECT_TRUE(contains(readme, figure)) << "README.md does not quote " << figure;
        return figure;
    };
    const auto box = [this] { return boxes.texts().empty() ? std::string() : boxes.texts().back(); };

    // The entry, read from the user configuration as at start.
    const std::string config = program + "/configs/UsrConfig.json";
    fs::create_directories(program + "/configs");
    writeAll(config, "{\n\tProcessors : {\n" +
                         block("The entry, added to the section `Processors` of `configs/UsrConfig.json`:") +
                         "\t},\n}\n");
    state.processors.clear();
    state.InitializeProcessors();
    fs::remove(config);
    ASSERT_EQ(state.processors.count("bar"), 1u);
    const ProcInfo& bar = state.processors.at("bar");
    EXPECT_EQ(bar.fileDef, "txt");
    EXPECT_EQ(bar.calcFileName, "bar.py");
    EXPECT_EQ(bar.calcFileType, "S");
    EXPECT_EQ(bar.packetFileName, "bar_packet.py");

    // The programs, executable as the README says they must be.
    const std::string statics = program + "/processors/static/";
    const auto lay = [&statics](const std::string& name, const std::string& text) {
        writeAll(statics + name, text);
        ASSERT_EQ(chmod((statics + name).c_str(), 0755), 0);
    };
    lay("bar.py", block("`chmod +x bar.py`:"));
    lay("bar_packet.py", block("executable too, reports the largest stretch of the batch:"));
    const std::string orv = block("The Orvell file, `bar.orv`:");

    // A single run: the default of its @@proc line, the data file shown.
    const int single = openRunFile(program, "bar.orv", orv, false);
    EXPECT_EQ(defaultProc, "bar");
    ASSERT_TRUE(state.Process("bar", single)) << box();
    EXPECT_EQ(boxes.titles(), Values{"Task Complete"});
    // One more line end closes a data file.
    EXPECT_EQ(readAll(sessionPath + "/001/bar-01.txt"), block("its data file `bar-01.txt` holds") + "\n");
    const SessionResult& one = state.tabSessions[single].back();
    EXPECT_EQ(values(one, "stretch"), Values{quoted("0.476190")});
    EXPECT_EQ(values(one, "stress"), Values{quoted("100.00")});
    EXPECT_TRUE(contains(readAll(sessionPath + "/001/ref.txt"), "value : " + quoted("0.4762") + ","));

    // The batch over three loads; the packet program's largest stretch.
    boxes.boxes.clear();
    const int batch = open("bar.orv", orv);
    ASSERT_TRUE(state.PacketProcess("bar", batch)) << box();
    EXPECT_EQ(boxes.titles(), Values{"Task Complete"});
    const SessionResult& r = state.tabSessions[batch].back();
    EXPECT_EQ(r.sessionFolder, sessionPath + "/002");
    EXPECT_EQ(values(r, "stretch"), (Values{quoted("0.238095"), quoted("0.476190"), quoted("0.714286")}));
    EXPECT_EQ(values(r, "stress"), (Values{quoted("50.00"), quoted("100.00"), quoted("150.00")}));
    ASSERT_EQ(r.groupNames, Values{"Bar"});
    ASSERT_EQ(r.groupValues.size(), 1u);
    EXPECT_EQ(r.groupValues[0], (std::map<std::string, std::string>{{"stretch", quoted("0.714286")}}));

    // A packet program that leaves no result adds nothing, and the batch
    // completes; its arguments are the ones the README lists.
    lay("bar_packet.py", "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$1/args.bin\"\nexit 3\n");
    boxes.boxes.clear();
    std::size_t before = messageList->size();
    ASSERT_TRUE(state.PacketProcess("bar", batch)) << box();
    EXPECT_EQ(boxes.titles(), Values{"Task Complete"});
    const std::string args = readAll(sessionPath + "/003/args.bin");
    EXPECT_EQ(args, sessionPath + "/003" + '\0' + sessionPath + "/003/01/bar-01.txt" + '\0' + "-param" + '\0' +
                        quoted("5000") + '\0');
    EXPECT_TRUE(state.tabSessions[batch].back().groupValues.empty());
    const auto logged = [&before](const std::string& words) {
        for (const std::string& m : testenv::newMessages(before))
            if (contains(m, words))
                return true;
        return false;
    };
    EXPECT_TRUE(logged(quoted("The result file _property.txt was not found")));

    // One that exits with another status after writing its result fails the batch.
    lay("bar_packet.py", "#!/bin/sh\necho '{ }' > \"$1/_property.txt\"\nexit 1\n");
    boxes.boxes.clear();
    before = messageList->size();
    EXPECT_FALSE(state.PacketProcess("bar", batch));
    EXPECT_EQ(boxes.titles().back(), "Task Failed");
    EXPECT_TRUE(logged("The handler bar failed : ")) << box();

    // The README's whole result file, left by a run.
    writeAll(statics + "record.txt", block("group `Mesh`, `elements` 1:"));
    lay("record.sh", "#!/bin/sh\ncp \"$(dirname \"$0\")/record.txt\" \"$1/_property.txt\"\n");
    state.processors["record"] = ProcInfo(5, "record", "txt", "record.sh", "NONE", "S", "S", 0, 1, {"txt"}, false, "");
    boxes.boxes.clear();
    const int file = openRunFile(program, "record.txt", "deck\n", false);
    ASSERT_TRUE(state.Process("record", file)) << box();
    const SessionResult& whole = state.tabSessions[file].back();
    EXPECT_EQ(whole.groupNames, (Values{"Bar", "Mesh"}));
    EXPECT_EQ(values(whole, "stretch"), Values{"0.476190"});
    EXPECT_EQ(values(whole, "material"), Values{"steel"});
    EXPECT_EQ(values(whole, "curve"), Values{"3 steps"});
    EXPECT_EQ(values(whole, "elements"), Values{"1"});
    const RampInfo ramp = whole.GetRamp("Bar", "curve", 0);
    EXPECT_EQ(ramp.value2, (std::vector<double>{0, 5000, 10000}));
    EXPECT_EQ(ramp.value1.size(), 3u);
    EXPECT_EQ(ramp.quantity2, "load");
    ASSERT_EQ(whole.quantities.count("Bar"), 1u);
    EXPECT_EQ(whole.quantities.at("Bar").usymbol, "mm");
    EXPECT_EQ(whole.quantities.at("Bar").name, "Elongation");
}

// A dynamic packet program is the first run's, as its files and arguments
// are: its template gets the first run's values, whatever kind of value,
// with or without an mbat block; afterwards the store holds the last run's.
TEST_F(BatchRun, ADynamicPacketTemplateGetsTheFirstRunsValues)
{
    // The calculation template writes a result; the packet template writes
    // its word as expanded and its -param argument.
    writeAll(program + "/processors/dynamic/calc.sh",
             "#!/bin/sh\nprintf '\\173 \"G\": \\173 \"Properties\": \\173 \"p\": \\173 \"vartype\": \"str\", "
             "\"value\": \"ok\" \\175 \\175 \\175 \\175\\n' > \"$1/_property.txt\"\n");
    state.processors["dyn"] = ProcInfo(1, "dyn", "txt", "calc.sh", "packet.sh", "D", "D", 0, 1, {"txt"}, false, "");
    struct Case {
        const char* name;
        std::string blocks;   // the macros, the plan and the param line
        const char* word;     // the macro the packet template names
        const char* first;    // the first run's value of it
        const char* last;     // in the store afterwards
    };
    const std::string steel = "@@enum\nmat steel=\xC2\xABSteel\xC2\xBB alu=\xC2\xAB" "Alu\xC2\xBB\n";
    const std::vector<Case> cases = {
        {"an edit macro the plan sets", "@@edit\nthick 1\n@@list\nthick 3 4\n@@param\nthick\n", "thick", "3", "4"},
        {"a math macro of it", "@@edit\nthick 1\n@@math\nhalf = thick/2\n@@list\nthick 3 4\n@@param\nhalf\n", "half",
         "1.5", "2"},
        // The user's choice comes back after the batch.
        {"an enum the plan sets", steel + "@@list\nmat alu steel\n@@param\nmat\n", "mat", "alu", "steel"},
        {"a macro an mbat block lists", "@@edit\nthick 1\n@@list\nthick 3 4\n@@param\nthick\n@@mbat\nthick\n", "thick",
         "3", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(program + "/processors/dynamic/packet.sh",
                 std::string("#!/bin/sh\nfor a do :; done\nprintf '%s %s\\n' ") + c.word + " \"$a\" > \"$1/packet.txt\"\n");
        fs::remove_all(sessionPath);
        state.sessionCounter = 0;
        boxes.boxes.clear();
        const int file = open("thick.txt", "@@orvell type=mono ext=txt\n" + c.blocks + "@@batch\n@@end\nx\n");
        ASSERT_TRUE(state.PacketProcess("dyn", file)) << (boxes.texts().empty() ? "" : boxes.texts().back());
        EXPECT_EQ(readAll(sessionPath + "/001/packet.txt"), std::string(c.first) + " " + c.first + "\n");
        Macros& store = (*macrores)[static_cast<std::size_t>(file)];
        std::string last;
        ASSERT_TRUE(store.StandsFor(c.word, last));
        EXPECT_DOUBLE_EQ(std::atof(last.c_str()), std::atof(c.last));
        if (!std::atof(c.last)) {
            EXPECT_EQ(last, c.last);
        }
    }
}

// Each run's description gets its times and size when the run ends, not
// when the batch does: a batch killed after it, or one whose later run
// fails, leaves them whole, as the batch that completes does.
TEST_F(BatchRun, EachRunsTimesAreWrittenWhenTheRunEnds)
{
    // Each run keeps what the runs before it left in their _session.txt,
    // and fails when it is run number fail.
    writeAll(program + "/processors/static/snapshot.sh",
             "#!/bin/sh\nfor fail do :; done\n"
             "for d in \"$1\"/../[0-9][0-9]; do [ -f \"$d/_session.txt\" ] && "
             "cp \"$d/_session.txt\" \"$1/seen-$(basename \"$d\").txt\"; done\n"
             "case $1 in */0$fail) exit 1 ;; esac\n"
             "exec /bin/sh \"$(dirname \"$0\")/example.sh\" \"$@\"\n");
    state.processors["snapshot"] =
        ProcInfo(1, "snapshot", "txt", "snapshot.sh", "", "S", "S", 0, 1, {"txt"}, false, "");
    struct Case {
        const char* name;
        int fail;        // the run that fails; 0: none
        int finished;    // the runs whose description is whole afterwards
    };
    for (const Case& c : {Case{"the batch completes", 0, 3}, Case{"its third run fails", 3, 2}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sessionPath);
        state.sessionCounter = 0;
        state.tabSessions.clear();
        boxes.boxes.clear();
        const int file = open("times.txt", "@@orvell type=mono ext=txt\n@@edit\nx 0\nfail " + std::to_string(c.fail) +
                                               "\n@@param\nfail\n@@list\nx 1 2 3\n@@batch\n@@end\nx\n");
        EXPECT_EQ(state.PacketProcess("snapshot", file), c.fail == 0);
        const std::string run = sessionPath + "/001";
        for (int k = 1; k <= c.finished; ++k) {
            SCOPED_TRACE(k);
            const std::string name = "0" + std::to_string(k);
            const std::string session = readAll(run + "/" + name + "/_session.txt");
            for (const char* entry : {"StartTime : \"", "FinishTime : \"", "CalculationTime : ", "SessionSize : "})
                EXPECT_TRUE(contains(session, entry)) << session;
            EXPECT_FALSE(contains(session, "Time : \"\"")) << session;
            // What every later run saw is the final description.
            for (int later = k + 1; later <= 3; ++later)
                EXPECT_EQ(readAll(run + "/0" + std::to_string(later) + "/seen-" + name + ".txt"), session) << later;
        }
        ASSERT_EQ(state.tabSessions[file].size(), 1u);
        EXPECT_EQ(state.tabSessions[file][0].GetCalcTimes().size(), static_cast<std::size_t>(c.finished));
        EXPECT_EQ(state.tabSessions[file][0].GetSessionSizes().size(), static_cast<std::size_t>(c.finished));
    }
}

} // namespace

// The templates File > New offers run as they stand: none holds a comment
// that reads as a directive.
TEST_F(BatchRun, TheTemplatesRunAsTheyStand)
{
    for (const char* name : {"orvFull", "orvPreProcess", "orvPostProcess"}) {
        SCOPED_TRACE(name);
        const std::string text = readAll(std::string(ORV_SOURCE_ROOT) + "/resources/templates/" + name + ".txt");
        ASSERT_FALSE(text.empty());
        int file = -1;
        EXPECT_TRUE(runOnce(std::string(name) + ".txt", text, false, file));
    }
}
