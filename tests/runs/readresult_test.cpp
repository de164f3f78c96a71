// The result readers on real result files, the shipped processors' among
// them, with a real macro store.
#include "runs_fixture.h"

#include "core/valuecheck.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/trace.h"

#include <cstdio>
#include <functional>
#include <ostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Values = std::vector<std::string>;

class ReadResultTest : public RunsTest {
protected:
    // A session folder holding the fixture file as "_property.txt".
    std::string session(const std::string& name, const std::string& fixture)
    {
        const std::string folder = dir + "/sessions/" + name;
        writeFile("sessions/" + name + "/_property.txt", dataText(fixture));
        return folder;
    }
};

TEST_F(ReadResultTest, SingleRunFileFillsTheLastRecordOfTheTab)
{
    Macros& macros = store(0);
    ASSERT_TRUE(macros.AddPTypeLog("T", "real"));
    macros.AddRef("T", "12.35 0.01");
    macros.refs["N"] = "";
    const int32_t firstId = addRecord(0).id;
    addRecord(0, dir + "/sessions/001");

    ASSERT_TRUE(runs.ReadResult(session("001", "single_run.txt"), 0));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(newMessages().empty());
    ASSERT_EQ(runs.tabSessions[0].size(), 2u);
    EXPECT_EQ(runs.tabSessions[0][0].id, firstId);
    const SessionResult& r = runs.tabSessions[0][1];

    // Every top-level section is a group, in byte order: "Results" first.
    EXPECT_EQ(r.groupNames, (Values{"Results", "a_group", "b_group"}));
    ASSERT_EQ(r.propValues.size(), 3u);
    EXPECT_TRUE(r.propValues[0].empty());

    // Rounding by vartype: "int" or "real" anywhere in it.
    const auto& a = r.propValues[1];
    EXPECT_EQ(a.at("S"), Values{StrRound(3.7, 1, 0, "pointint")});
    EXPECT_EQ(a.at("S"), Values{"4"});
    EXPECT_EQ(a.at("J"), Values{"3.14159"});
    EXPECT_EQ(a.at("W"), Values{"a, b"});
    const auto& b = r.propValues[2];
    EXPECT_EQ(b.at("T"), Values{"12.35"});
    EXPECT_EQ(b.at("N"), Values{"8"});
    EXPECT_EQ(b.at("label"), Values{"12.3456"});

    // Vartype, last comment, tolerance as read, reference.
    EXPECT_EQ(r.propInfo[2].at("T"), (Values{"real", "second", "0.01", "12.35"}));
    EXPECT_EQ(r.propInfo[2].at("N"), (Values{"int", "", "1", "No ref"}));
    EXPECT_EQ(r.propInfo[1].at("S"), (Values{"pointint", "", "1", "No ref"}));
    EXPECT_EQ(r.entryKeyAt("T", 2), "real");
    EXPECT_EQ(r.entryFieldAt("T", 2), "12.35");
    EXPECT_EQ(r.propComments[2].at("T"), (std::map<std::string, std::string>{{"a", "first"}, {"b", "second"}}));
    EXPECT_TRUE(r.propComments[2].at("N").empty());

    const RampInfo ramp = r.GetRamp("b_group", "T", 0);
    EXPECT_EQ(ramp.value1, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(ramp.value2, (std::vector<double>{10.5, 11.5, 12.5}));
    EXPECT_EQ(ramp.err1, (std::vector<double>{0.1, 0.1, 0.1}));
    EXPECT_TRUE(ramp.err2.empty());
    EXPECT_EQ(ramp.quantity2, "T");

    // The quantity keyed last stays; its name is the last "name" entry.
    ASSERT_EQ(r.quantities.count("b_group"), 1u);
    const QuantityInfo& q = r.quantities.at("b_group");
    EXPECT_EQ(q.symbol, "T");
    EXPECT_EQ(q.name, "temperature");
    EXPECT_EQ(q.uname, "kelvin");
    EXPECT_EQ(q.usymbol, "K");
    EXPECT_EQ(r.GetGroupSize(2), 1);
}

TEST_F(ReadResultTest, ASecondReadingAppendsToTheSameRecord)
{
    store(0);
    addRecord(0);
    ASSERT_TRUE(runs.ReadResult(session("01", "single_run.txt"), 0));
    ASSERT_TRUE(runs.ReadResult(session("02", "single_run.txt"), 0));
    const SessionResult& r = runs.tabSessions[0].back();
    // The runs share their groups by name.
    EXPECT_EQ(r.groupNames, (Values{"Results", "a_group", "b_group"}));
    EXPECT_EQ(r.propValues[2].at("T"), (Values{"12.35", "12.35"}));
    EXPECT_EQ(r.GetGroupSize(2), 2);
    EXPECT_EQ(r.ramps.at("b_group").at("T").size(), 2u);
}

TEST_F(ReadResultTest, TheCallersTabIsReadNotAnother)
{
    store(0);
    store(1).refs["T"] = "7";
    addRecord(0);
    addRecord(1);
    ASSERT_TRUE(runs.ReadResult(session("001", "single_run.txt"), 1));
    EXPECT_TRUE(runs.tabSessions[0].back().groupNames.empty());
    EXPECT_EQ(runs.tabSessions[1].back().entryFieldAt("T", 2), "7");
}

// What stands at "_property.txt".
enum class Left { Text, Nothing, Fifo, LinkToDevZero, LinkToAGoodResult, Folder, Huge, Shipped };

struct ResultFile {
    std::string name;
    Left left;
    std::string content;   // Left::Text: the file; Left::Shipped: the processor below "processors/"
    const char* code;      // the code of the refusal; null: the file is read
    Values groups;         // read: the record's groups
    const char* property;  // read: a property the record holds ("" for none at all)
    bool withStore = true;
};

void PrintTo(const ResultFile& c, std::ostream* os) { *os << c.name; }

ResultFile whole(const char* name, std::string content, Values groups, const char* property = "")
{
    return {name, Left::Text, std::move(content), nullptr, std::move(groups), property};
}

ResultFile shipped(const char* name, const char* processor, Values groups, const char* property)
{
    return {name, Left::Shipped, processor, nullptr, std::move(groups), property};
}

ResultFile refused(const char* name, std::string content, bool withStore = true)
{
    return {name, Left::Text, std::move(content), "PF002", {}, "", withStore};
}

ResultFile refused(const char* name, Left left, const char* code = "PF002")
{
    return {name, left, "", code, {}, ""};
}

bool holds(const SessionResult& r, const std::string& property)
{
    for (const auto& group : r.propValues)
        if (group.count(property))
            return true;
    return false;
}

// The data file of the shipped processors' runs: one brick, clamped at one
// end and pulled at the other, for CalculiX.
const char* const kBrick = "*NODE\n1,0,0,0\n2,1,0,0\n3,1,1,0\n4,0,1,0\n5,0,0,1\n6,1,0,1\n7,1,1,1\n8,0,1,1\n"
                           "*ELEMENT,TYPE=C3D8,ELSET=EALL\n1,1,2,3,4,5,6,7,8\n*NSET,NSET=FIX\n1,4,5,8\n"
                           "*MATERIAL,NAME=STEEL\n*ELASTIC\n210000,0.3\n*SOLID SECTION,ELSET=EALL,MATERIAL=STEEL\n"
                           "*STEP\n*STATIC\n*BOUNDARY\nFIX,1,3\n*CLOAD\n2,1,1.\n3,1,1.\n6,1,1.\n7,1,1.\n"
                           "*NODE FILE\nU\n*EL FILE\nS\n*END STEP\n";

class ResultFiles : public ReadResultTest, public ::testing::WithParamInterface<ResultFile> {
protected:
    // The shipped processor run on folder as a single run runs it.
    void runShipped(const std::string& processor, const std::string& folder)
    {
        const std::string deck = writeFile("sessions/one/brick.inp", kBrick);
        const std::string log = dir + "/processor.log";
        const orv::RunResult r = orv::runScript(orvtest::runtimeDir() + "/processors/" + processor,
                                                {folder, deck, "-param"}, {dir, log, false});
        ASSERT_TRUE(r.started) << r.error;
        ASSERT_EQ(r.exitCode, 0) << readFile(log);
    }
};

// A result file is read whatever its sections, and refused only when it is
// no whole document or cannot be read safely: the record removed, the box.
TEST_P(ResultFiles, ReadWhenWholeElseRefused)
{
    const ResultFile& c = GetParam();
    if (c.withStore)
        store(0);
    const int32_t keptId = addRecord(0).id;
    addRecord(0);
    addRecord(1);
    const std::string folder = this->folder("sessions/one");
    const std::string file = folder + "/_property.txt";
    switch (c.left) {
    case Left::Text: writeFile("sessions/one/_property.txt", c.content); break;
    case Left::Nothing: break;
    case Left::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
    case Left::LinkToDevZero: ASSERT_EQ(::symlink("/dev/zero", file.c_str()), 0); break;
    case Left::LinkToAGoodResult:
        ASSERT_EQ(::symlink(writeFile("elsewhere/_property.txt",
                                      "{ \"G\": { \"Properties\": { \"p\": { \"vartype\": \"str\", \"value\": \"x\" } } } }\n")
                                .c_str(),
                            file.c_str()),
                  0);
        break;
    case Left::Folder: this->folder("sessions/one/_property.txt"); break;
    case Left::Huge: ASSERT_EQ(::truncate(writeFile("sessions/one/_property.txt", "").c_str(), 500LL << 20), 0); break;
    case Left::Shipped: ASSERT_NO_FATAL_FAILURE(runShipped(c.content, folder)); break;
    }

    const bool stored = runs.ReadResult(folder, 0);
    EXPECT_EQ(runs.tabSessions[1].size(), 1u);
    if (!c.code) {
        ASSERT_TRUE(stored) << readFile(logPath + "/ReadResult.txt");
        EXPECT_TRUE(newMessages().empty());
        EXPECT_TRUE(boxes.boxes.empty());
        ASSERT_EQ(runs.tabSessions[0].size(), 2u);
        const SessionResult& r = runs.tabSessions[0].back();
        EXPECT_EQ(r.groupNames, c.groups);
        if (*c.property) {
            EXPECT_TRUE(holds(r, c.property)) << c.property;
        } else {
            for (const auto& group : r.propValues)
                EXPECT_TRUE(group.empty());
        }
        return;
    }
    EXPECT_FALSE(stored);
    const std::string expected = std::string(c.code) == "PF001" ? msg("PF001") : msg("PF002", file);
    EXPECT_EQ(newMessages(), Values{expected});
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, RunBoxKind::Warning);
    EXPECT_EQ(boxes.boxes[0].title, "Processing");
    EXPECT_EQ(boxes.boxes[0].text, messageList->back());
    ASSERT_EQ(runs.tabSessions[0].size(), 1u);
    EXPECT_EQ(runs.tabSessions[0][0].id, keptId);
}

// A group with a property, and a group of values only.
const std::string kGroups = "{\n\t\"beam\": {\n\t\t\"Properties\": {\n\t\t\t\"mass\": {\n\t\t\t\t\"vartype\": \"real\",\n"
                            "\t\t\t\t\"value\": 12.5,\n\t\t\t\t\"tolerance\": 0.1\n\t\t\t}\n\t\t}\n\t},\n"
                            "\t\"notes\": {\n\t\t\"text\": \"x\"\n\t}\n}\n";
// The same groups after a "Results" section: cut off, still no whole document.
const std::string kWithResults = "{\n\tResults: {\n\t\tiFiles: 0,\n\t},\n" + kGroups.substr(2);
// A property p of group g whose value line is given.
std::string withValue(const std::string& line)
{
    return "{\n\"g\": {\n\"Properties\": {\n\"p\": {\n\"vartype\": \"str\",\n" + line + "\n}\n}\n}\n}\n";
}

// One section more than the reader accepts, closed again.
const std::string kDeep = [] {
    std::string text = "{\n";
    for (int i = 0; i <= 64; ++i)
        text += "\"s" + std::to_string(i) + "\": {\n";
    for (int i = 0; i <= 64; ++i)
        text += "}\n";
    return text + "}\n";
}();

INSTANTIATE_TEST_SUITE_P(
    ReadResult, ResultFiles,
    ::testing::Values(
        // Read: a whole document, whatever its sections.
        whole("EmptyBracedDocument", "{ }\n", {}),
        whole("GroupsOnly", kGroups, {"beam", "notes"}, "mass"),
        whole("ResultsOnly", "{\n\tResults: {\n\t\tiFiles: 0,\n\t},\n}\n", {"Results"}),
        // Braces in a quoted text are no structure; a quote left open ends with its line.
        whole("BraceInAQuotedValue", withValue("\"value\": \"a \\\"{\\\" b\""), {"g"}, "p"),
        whole("QuoteLeftOpenOnItsLine", withValue("\"value\": \"a }"), {"g"}, "p"),
        // Whatever the layout: one line as json.dump writes it, comments
        // around and inside it.
        whole("OneLine", "{\"g\": {\"Properties\": {\"p\": {\"vartype\": \"real\", \"value\": 2.5, "
                         "\"tolerance\": 0.001}}}}", {"g"}, "p"),
        whole("CommentsBeforeAndInside", "// run 1: {\n/* } */\n{ /* { */\n" + withValue("\"value\": 1 // }").substr(2),
              {"g"}, "p"),
        shipped("ExampleProcessor", "static/example.sh", {"Example", "Results"}, "paramSum"),
        shipped("CalculixProcessor", "static/calculix.sh", {"CalculiX", "Results"}, "maxDisplacement"),
        shipped("DynamicTemplate", "dynamic/example_dynamic.sh", {"Results", "Template"}, "count"),
        // No whole document.
        refused("ZeroBytes", ""),
        refused("BlankLinesOnly", "\n \t\n\r\n"),
        refused("OneLineOfText", "garbage that is no result file\n"),
        refused("CutOffInsideAGroup", kWithResults.substr(0, kWithResults.find("\t\t\"text\""))),
        refused("CutOffAfterAClosedGroup", kWithResults.substr(0, kWithResults.find("\t\"notes\""))),
        refused("OneLineCutOff", "{\"g\": {\"Properties\": {\"p\": {\"vartype\": \"str\", \"value\": \"}}}}"),
        refused("CommentsOnly", "// {\n/* { } */\n"),
        // Never opened for reading: none of them may hold the window.
        refused("MissingFile", Left::Nothing, "PF001"),
        refused("Fifo", Left::Fifo),
        refused("LinkToDevZero", Left::LinkToDevZero),
        // What lies outside the session folder is no result of it.
        refused("LinkToAGoodResultElsewhere", Left::LinkToAGoodResult),
        refused("Folder", Left::Folder),
        refused("OverTheSizeLimit", Left::Huge),
        // Whole, but what it holds cannot be read.
        refused("RealWithoutTolerance",
                "{\n\"g\": {\n\"Properties\": {\n\"p\": {\n\"vartype\": \"real\",\n\"value\": 1\n}\n}\n}\n}\n"),
        refused("IntValueNotANumber",
                "{\n\"g\": {\n\"Properties\": {\n\"p\": {\n\"vartype\": \"int\",\n\"value\": \"abc\",\n"
                "\"tolerance\": 1\n}\n}\n}\n}\n"),
        // A number the whole value is, blanks around it aside: no unit, no text after it.
        whole("NumbersWithBlanksAroundAndInJson5Forms",
              "{\n\"g\": {\n\"Properties\": {\n\"p\": {\n\"vartype\": \"real\",\n\"value\": \" 12 \",\n"
              "\"tolerance\": +.5e-1,\n\"ramp\": {\n\"value1\": [0x10, -1.5E2],\n\"value2\": [1, 2]\n}\n}\n}\n}\n}\n",
              {"g"}, "p"),
        refused("RealValueNumberThenLetters",
                "{\n\"g\": {\n\"Properties\": {\n\"p\": {\n\"vartype\": \"real\",\n\"value\": 12abc,\n"
                "\"tolerance\": 0.1\n}\n}\n}\n}\n"),
        refused("ToleranceWithAUnit",
                "{\n\"g\": {\n\"Properties\": {\n\"p\": {\n\"vartype\": \"real\",\n\"value\": 12,\n"
                "\"tolerance\": \"0.1 mm\"\n}\n}\n}\n}\n"),
        refused("RampItemNumberThenLetters",
                "{\n\"g\": {\n\"Properties\": {\n\"p\": {\n\"vartype\": \"str\",\n\"value\": \"v\",\n"
                "\"ramp\": {\n\"value1\": [1, 2x],\n\"value2\": [1, 2]\n}\n}\n}\n}\n}\n"),
        refused("RampItemNotANumber",
                "{\n\"g\": {\n\"Properties\": {\n\"p\": {\n\"vartype\": \"str\",\n\"value\": \"v\",\n"
                "\"ramp\": {\n\"value1\": [1, x],\n\"value2\": [1, 2]\n}\n}\n}\n}\n}\n"),
        refused("NumberBeyondDouble",
                "{\n\"g\": {\n\"Properties\": {\n\"p\": {\n\"vartype\": \"real\",\n\"value\": 1e999,\n"
                "\"tolerance\": 1\n}\n}\n}\n}\n"),
        refused("RampItemBeyondDouble",
                "{\n\"g\": {\n\"Properties\": {\n\"p\": {\n\"vartype\": \"str\",\n\"value\": \"v\",\n"
                "\"ramp\": {\n\"value1\": [1, -1e999],\n\"value2\": [1, 2]\n}\n}\n}\n}\n}\n"),
        // Every finite double is a number, the smallest ones and one that rounds to 0 too.
        whole("SubnormalValueToleranceAndRampItems",
              "{\n\"g\": {\n\"Properties\": {\n\"p\": {\n\"vartype\": \"real\",\n\"value\": 4.9e-324,\n"
              "\"tolerance\": 1e-310,\n\"ramp\": {\n\"value1\": [1e-310, 1e-400],\n\"value2\": [1, 2]\n}\n}\n}\n}\n}\n",
              {"g"}, "p"),
        refused("RejectedLine", "{\n\"g\": {\n\"\": 1\n}\n}\n"),
        refused("NestedTooDeep", kDeep),
        refused("NoMacroStore", withValue("\"value\": \"v\""), false)),
    [](const ::testing::TestParamInfo<ResultFile>& info) { return info.param.name; });

// Every field the single-run reader fills, as text.
std::string recordText(const SessionResult& r)
{
    std::ostringstream o;
    const auto list = [&o](const auto& items) {
        o << "[";
        for (const auto& item : items)
            o << item << "|";
        o << "]";
    };
    o << "groups ";
    list(r.groupNames);
    for (std::size_t g = 0; g < r.propValues.size(); ++g)
        for (const auto& [name, values] : r.propValues[g]) {
            o << "\n" << g << " " << name << " values ";
            list(values);
            o << " info ";
            list(r.propInfo.at(g).at(name));
            o << " comments";
            for (const auto& [key, text] : r.propComments.at(g).at(name))
                o << " " << key << "=" << text;
        }
    for (const auto& [group, props] : r.ramps)
        for (const auto& [name, runs] : props)
            for (const RampInfo& ramp : runs) {
                o << "\nramp " << group << " " << name << " ";
                list(ramp.value1);
                list(ramp.value2);
                list(ramp.err1);
                list(ramp.err2);
                o << ramp.quantity2;
            }
    for (const auto& [group, q] : r.quantities)
        o << "\nquantity " << group << " " << q.symbol << " " << q.name << " " << q.uname << " " << q.usymbol;
    return o.str();
}

// Each layout's text; "python:<dict> <mode>" is written by Python's own json
// module from the dicts below, as a processor in Python writes it.
struct Layout {
    const char* name;
    std::string text;
};

void PrintTo(const Layout& c, std::ostream* os) { *os << c.name; }

const char* const kJsonWriter = R"(import json, sys
beam = {
    "beam": {
        "Properties": {
            "tip": {
                "vartype": "real", "value": 2.51234, "tolerance": 0.001,
                "comment": {"en": "Tip {U2}, at the free end", "de": "Spitze"},
                "ramp": {"value1": [0, 1, 2], "value2": [0.5, 1.5, 2.5], "err1": [0.1, 0.1, 0.1],
                         "quantity2": "U"},
            },
            "nodes": {"vartype": "int", "value": 40, "tolerance": 1},
            "label": {"vartype": "str", "value": "a \"{,}\" b", "tolerance": "0"},
        },
        "Quantities": {"u": {"symbol": "U", "uname": "millimetre", "usymbol": "mm",
                             "name": {"en": "Displacement"}}},
    },
    "Results": {"rTip": 2.51234, "sSet": "TIP, {all}"},
}
pack = {
    "g1": {
        "Properties": {
            "p1": {"vartype": "real", "value": 1.23456, "tolerance": 0.01, "comment": "first, {one}"},
            "p2": {"vartype": "str", "value": "two", "tolerance": 0, "comment": "second"},
        },
        "Proc": {"ImageList": {"a": "b"}},
    },
    "g2": {
        "Properties": {"p3": {"vartype": "int", "value": 7.4, "tolerance": 1, "comment": "third"}},
        "Proc": {},
    },
}
data = {"beam": beam, "pack": pack}[sys.argv[2]]
kind = sys.argv[3]
with open(sys.argv[1], "w") as f:
    if kind == "line":
        json.dump(data, f)
    elif kind == "indent":
        json.dump(data, f, indent=4)
    else:
        json.dump(data, f, separators=(",", ":"))
)";

// The beam's results as a processor writes them by hand: one key per line.
const std::string kBeamByLines =
    "{\n\t\"beam\": {\n\t\t\"Properties\": {\n\t\t\t\"tip\": {\n\t\t\t\t\"vartype\": \"real\",\n"
    "\t\t\t\t\"value\": 2.51234,\n\t\t\t\t\"tolerance\": 0.001,\n\t\t\t\t\"comment\": {\n"
    "\t\t\t\t\t\"en\": \"Tip {U2}, at the free end\",\n\t\t\t\t\t\"de\": \"Spitze\"\n\t\t\t\t},\n"
    "\t\t\t\t\"ramp\": {\n\t\t\t\t\t\"value1\": [0, 1, 2],\n\t\t\t\t\t\"value2\": [0.5, 1.5, 2.5],\n"
    "\t\t\t\t\t\"err1\": [0.1, 0.1, 0.1],\n\t\t\t\t\t\"quantity2\": \"U\"\n\t\t\t\t}\n\t\t\t},\n"
    "\t\t\t\"nodes\": {\n\t\t\t\t\"vartype\": \"int\",\n\t\t\t\t\"value\": 40,\n\t\t\t\t\"tolerance\": 1\n\t\t\t},\n"
    "\t\t\t\"label\": {\n\t\t\t\t\"vartype\": \"str\",\n\t\t\t\t\"value\": \"a \\\"{,}\\\" b\",\n"
    "\t\t\t\t\"tolerance\": \"0\"\n\t\t\t}\n\t\t},\n\t\t\"Quantities\": {\n\t\t\t\"u\": {\n"
    "\t\t\t\t\"symbol\": \"U\",\n\t\t\t\t\"uname\": \"millimetre\",\n\t\t\t\t\"usymbol\": \"mm\",\n"
    "\t\t\t\t\"name\": {\n\t\t\t\t\t\"en\": \"Displacement\"\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t},\n"
    "\t\"Results\": {\n\t\t\"rTip\": 2.51234,\n\t\t\"sSet\": \"TIP, {all}\"\n\t}\n}\n";

// The same in JSON5 with comments, bare keys, trailing commas, sections on
// one line, a list over two lines and Windows line ends.
const std::string kBeamJson5 = [] {
    const std::string lf =
        "// Results of the beam: { and } in a comment are no sections\n"
        "{\n"
        "\tbeam: {   /* one group, \"quoted\" } */\n"
        "\t\tProperties: {\n"
        "\t\t\ttip: { vartype: \"real\", value: 2.51234, tolerance: 0.001,\n"
        "\t\t\t\tcomment: { en: \"Tip {U2}, at the free end\", de: \"Spitze\", },\n"
        "\t\t\t\tramp: {\n"
        "\t\t\t\t\tvalue1: [0, 1, 2],\n"
        "\t\t\t\t\tvalue2: [0.5, 1.5,   // a list over two lines\n"
        "\t\t\t\t\t         2.5],\n"
        "\t\t\t\t\terr1: [0.1, 0.1, 0.1], quantity2: \"U\",\n"
        "\t\t\t\t},\n"
        "\t\t\t},\n"
        "\t\t\tnodes: { vartype: \"int\", value: 40, tolerance: 1 },\n"
        "\t\t\tlabel: { vartype: \"str\", value: \"a \\\"{,}\\\" b\", tolerance: \"0\" },\n"
        "\t\t},\n"
        "\t\tQuantities: { u: { symbol: \"U\", uname: \"millimetre\", usymbol: \"mm\", name: { en: \"Displacement\" } } },\n"
        "\t},\n"
        "\tResults: { rTip: 2.51234, sSet: \"TIP, {all}\" },\n"
        "}\n";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
}();

class LayoutTest : public ReadResultTest {
protected:
    // The text of a layout: as it stands, or written by Python's json module.
    std::string layoutText(const std::string& text)
    {
        if (text.compare(0, 7, "python:") != 0)
            return text;
        const std::string script = writeFile("writer.py", kJsonWriter);
        const std::string out = dir + "/written.json";
        const std::size_t blank = text.find(' ');
        const orv::RunResult r = orv::runProgram(
            "/usr/bin/python3", {script, out, text.substr(7, blank - 7), text.substr(blank + 1)}, {dir, dir + "/py.log", false});
        EXPECT_TRUE(r.started && r.exitCode == 0) << r.error << readFile(dir + "/py.log");
        return readFile(out);
    }

    // The record the single-run reader makes of text in a new session.
    std::string singleRecord(const std::string& name, const std::string& text)
    {
        addRecord(0);
        writeFile("sessions/" + name + "/_property.txt", text);
        EXPECT_TRUE(runs.ReadResult(dir + "/sessions/" + name, 0)) << name << "\n" << text;
        return recordText(runs.tabSessions[0].back());
    }
};

class ResultLayouts : public LayoutTest, public ::testing::WithParamInterface<Layout> {};

// The same results give the same record whatever their line layout.
TEST_P(ResultLayouts, GiveTheRecordOfTheFileWithOneKeyPerLine)
{
    store(0);
    const std::string expected = singleRecord("lines", kBeamByLines);
    // What the layouts are measured against holds all of it.
    const SessionResult& r = runs.tabSessions[0].back();
    EXPECT_EQ(r.groupNames, (Values{"Results", "beam"}));
    EXPECT_EQ(r.propValues.at(1).at("tip"), Values{"2.512"});
    EXPECT_EQ(r.propValues.at(1).at("nodes"), Values{"40"});
    EXPECT_EQ(r.propComments.at(1).at("tip").at("en"), "Tip {U2}, at the free end");
    EXPECT_EQ(r.GetRamp("beam", "tip", 0).value2, (std::vector<double>{0.5, 1.5, 2.5}));
    EXPECT_EQ(r.quantities.at("beam").usymbol, "mm");

    const std::string text = layoutText(GetParam().text);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(singleRecord("layout", text), expected) << text;
    EXPECT_TRUE(newMessages().empty());
    EXPECT_TRUE(boxes.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    ReadResult, ResultLayouts,
    ::testing::Values(Layout{"OneKeyPerLine", kBeamByLines},
                      Layout{"JsonDumpOnOneLine", "python:beam line"},
                      Layout{"JsonDumpIndentedWithListsOverLines", "python:beam indent"},
                      Layout{"JsonDumpWithoutBlanks", "python:beam compact"},
                      Layout{"Json5WithCommentsAndSectionsOnOneLine", kBeamJson5}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// A batch result file and what the batch reader makes of it: the record's
// groups, then each group's values ("name=value"); null: refused with PF002.
struct PackFile {
    const char* name;
    std::string text;   // as it stands, "python:pack <mode>" or "shipped:<processor>"
    const char* record;
};

void PrintTo(const PackFile& c, std::ostream* os) { *os << c.name; }

class PackFiles : public LayoutTest, public ::testing::WithParamInterface<PackFile> {};

// The packet program's file in every layout, with the sections of a single
// run's file; the batch reader is the single run's document reader.
TEST_P(PackFiles, ReadAsASingleRunsFileElseRefused)
{
    const PackFile& c = GetParam();
    store(0);
    const std::string folder = this->folder("sessions/pack");
    std::string text = c.text;
    if (text.compare(0, 8, "shipped:") == 0) {
        // The shipped processor's own result: a deck of two lines, parameters 1.5 and x.
        const std::string deck = writeFile("sessions/pack/deck.txt", "a\nb\n");
        const orv::RunResult r = orv::runScript(orvtest::runtimeDir() + "/processors/" + text.substr(8),
                                                {folder, deck, "-param", "1.5", "x"}, {dir, dir + "/p.log", false});
        ASSERT_TRUE(r.started && r.exitCode == 0) << r.error << readFile(dir + "/p.log");
    } else {
        text = layoutText(text);
        writeFile("sessions/pack/_property.txt", text);
    }
    SessionResult& r = addRecord(0);
    const bool read = runs.ReadPackResult(folder, 0);
    EXPECT_TRUE(boxes.boxes.empty());
    if (!c.record) {
        EXPECT_FALSE(read);
        EXPECT_EQ(newMessages(), Values{msg("PF002", folder + "/_property.txt")});
        EXPECT_TRUE(r.groupNames.empty());
        EXPECT_TRUE(r.groupValues.empty());
        return;
    }
    ASSERT_TRUE(read) << readFile(logPath + "/ReadPackResult.txt");
    EXPECT_TRUE(newMessages().empty());
    std::string out;
    for (const std::string& g : r.groupNames)
        out += g + ";";
    for (std::size_t g = 0; g < r.groupValues.size(); ++g)
        for (const auto& [key, value] : r.groupValues[g])
            out += "\n" + std::to_string(g) + " " + key + "=" + value;
    EXPECT_EQ(out, c.record) << text;
    // The groups of the batch's values are groups of properties of the
    // record, as a single run's reading makes them; "Results" is none.
    for (std::size_t g = 0; g < r.groupValues.size(); ++g)
        EXPECT_TRUE(r.groupValues[g].empty() || g < r.propValues.size()) << g;
    EXPECT_EQ(r.propValues.size(), std::string(c.name) == "ShippedExampleLayout" ? 1u : r.groupNames.size());
}

// One group with its "Properties" written one key per line.
std::string packGroup(const std::string& header, const std::string& properties)
{
    return "{\n\t" + header + "\n\t\t\"Properties\": {\n" + properties + "\t\t}\n\t}\n}\n";
}

const char* const kPackRecord = "g1;g2;\n0 p1=1.23\n0 p2=two\n1 p3=7";

INSTANTIATE_TEST_SUITE_P(
    ReadPackResult, PackFiles,
    ::testing::Values(
        PackFile{"Indented", "python:pack indent", kPackRecord},
        PackFile{"OneLine", "python:pack line", kPackRecord},
        PackFile{"CompactWithoutBlanks", "python:pack compact", kPackRecord},
        PackFile{"TextWithAComma",
                 packGroup("\"G\": {", "\t\t\t\"t\": {\n\t\t\t\t\"vartype\": \"str\",\n\t\t\t\t\"value\": \"a, b\",\n"
                                       "\t\t\t\t\"tolerance\": 0,\n\t\t\t\t\"comment\": \"x, y\"\n\t\t\t}\n"),
                 "G;\n0 t=a, b"},
        PackFile{"BlankBeforeAGroupsColon",
                 packGroup("G : {", "\t\t\tp : {\n\t\t\t\tvartype : \"real\",\n\t\t\t\tvalue : 1.53,\n"
                                    "\t\t\t\ttolerance : 0.1\n\t\t\t}\n"),
                 "G;\n0 p=1.5"},
        PackFile{"GroupWithQuantities",
                 "{\n\t\"G\": {\n\t\t\"Properties\": {\n\t\t\t\"p\": {\n\t\t\t\t\"vartype\": \"int\",\n"
                 "\t\t\t\t\"value\": 4,\n\t\t\t\t\"tolerance\": 1\n\t\t\t}\n\t\t},\n\t\t\"Quantities\": {\n"
                 "\t\t\t\"q\": {\n\t\t\t\t\"symbol\": \"S\",\n\t\t\t\t\"uname\": \"metre\",\n\t\t\t\t\"usymbol\": \"m\",\n"
                 "\t\t\t\t\"name\": {\n\t\t\t\t\t\"en\": \"Span\"\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n",
                 "G;\n0 p=4"},
        PackFile{"PropertyWithARamp",
                 packGroup("\"G\": {", "\t\t\t\"p\": {\n\t\t\t\t\"vartype\": \"real\",\n\t\t\t\t\"ramp\": {\n"
                                       "\t\t\t\t\t\"value1\": [0, 1],\n\t\t\t\t\t\"value2\": [1.5, 2.5],\n"
                                       "\t\t\t\t\t\"quantity2\": \"U\"\n\t\t\t\t},\n"
                                       "\t\t\t\t\"value\": 2.25,\n\t\t\t\t\"tolerance\": 0.01\n\t\t\t}\n"),
                 "G;\n0 p=2.25"},
        // Only sections named "Proc" or "extra" are no properties; names
        // that hold those words are.
        PackFile{"NamesHoldingProcOrExtra",
                 packGroup("\"G\": {", "\t\t\t\"maxProcTime\": {\n\t\t\t\t\"vartype\": \"real\",\n"
                                       "\t\t\t\t\"value\": 12.5,\n\t\t\t\t\"tolerance\": 0.1\n\t\t\t},\n"
                                       "\t\t\t\"extraStress\": {\n\t\t\t\t\"vartype\": \"str\",\n"
                                       "\t\t\t\t\"value\": \"high\",\n\t\t\t\t\"tolerance\": 0\n\t\t\t},\n"
                                       "\t\t\t\"Proc\": {\n\t\t\t\t\"ImageList\": {\n\t\t\t\t}\n\t\t\t},\n"
                                       "\t\t\t\"extra\": {\n\t\t\t\t\"note\": \"x\"\n\t\t\t}\n"),
                 "G;\n0 extraStress=high\n0 maxProcTime=12.5"},
        // What the shipped processors write: comments and quantities as sections.
        PackFile{"ShippedExampleLayout", "shipped:static/example.sh",
                 "Example;Results;\n0 files=1\n0 lines=2\n0 paramSum=1.500000\n0 params=1.5 | x"},
        PackFile{"SubnormalValueAndTolerance",
                 packGroup("\"G\": {", "\t\t\t\"p\": {\n\t\t\t\t\"vartype\": \"real\",\n\t\t\t\t\"value\": 1e-310,\n"
                                       "\t\t\t\t\"tolerance\": 0.1\n\t\t\t}\n"),
                 "G;\n0 p=0.0"},
        // Nothing readable, or no number where the type asks for one.
        PackFile{"ZeroBytes", "", nullptr},
        PackFile{"ValueBeyondDouble",
                 packGroup("\"G\": {", "\t\t\t\"p\": {\n\t\t\t\t\"vartype\": \"real\",\n\t\t\t\t\"value\": 1e999,\n"
                                       "\t\t\t\t\"tolerance\": 0.1\n\t\t\t}\n"),
                 nullptr},
        PackFile{"NothingReadable", "garbage that is no result file\n", nullptr},
        PackFile{"CutOff", "{\"g\": {\"Properties\": {\"p\": {\"vartype\": \"str\", \"value\": \"v\"}", nullptr},
        PackFile{"RealValueNumberThenLetters",
                 packGroup("\"G\": {", "\t\t\t\"p\": {\n\t\t\t\t\"vartype\": \"real\",\n\t\t\t\t\"value\": 12abc,\n"
                                       "\t\t\t\t\"tolerance\": 0.1\n\t\t\t}\n"),
                 nullptr}),
    [](const ::testing::TestParamInfo<PackFile>& info) { return std::string(info.param.name); });

// A result file that is no text document: its bytes and what the refusal
// adds to the file's path in PF002 ("" nothing).
struct NotText {
    const char* name;
    std::string bytes;
    const char* named;
};

void PrintTo(const NotText& c, std::ostream* os) { *os << c.name; }

// The groups document in UTF-16 or UTF-32, mark first.
std::string wide(const std::string& mark, int width, bool bigEndian)
{
    std::string out = mark;
    for (const char c : kGroups) {
        std::string unit(static_cast<std::size_t>(width), '\0');
        unit[bigEndian ? unit.size() - 1 : 0] = c;
        out += unit;
    }
    return out;
}

const char* const kUtf16Named = " : it is UTF-16 text, and result files are read as UTF-8 text";

class NotTextFiles : public ReadResultTest, public ::testing::WithParamInterface<NotText> {};

// Neither reader takes such a file for a result: PF002, and the record as it
// was (the single run's removed, with its box).
TEST_P(NotTextFiles, RefusedByBothReaders)
{
    const NotText& c = GetParam();
    store(0);
    const std::string folder = this->folder("sessions/bytes");
    const std::string file = writeFile("sessions/bytes/_property.txt", c.bytes);
    const Values expected{msg("PF002", file + c.named)};

    SessionResult& kept = addRecord(0);
    kept.AddGroupName("kept");
    EXPECT_FALSE(runs.ReadPackResult(folder, 0));
    EXPECT_EQ(newMessages(), expected);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(runs.tabSessions[0].back().groupNames, Values{"kept"});
    EXPECT_TRUE(runs.tabSessions[0].back().groupValues.empty());

    EXPECT_FALSE(runs.ReadResult(folder, 0));
    EXPECT_EQ(newMessages(), expected);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, messageList->back());
    EXPECT_EQ(runs.tabSessions.count(0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    ReadResult, NotTextFiles,
    ::testing::Values(NotText{"Utf16LittleEndianWithMark", wide("\xFF\xFE", 2, false), kUtf16Named},
                      NotText{"Utf16BigEndianWithMark", wide("\xFE\xFF", 2, true), kUtf16Named},
                      NotText{"Utf32WithMark", wide(std::string("\xFF\xFE\0\0", 4), 4, false),
                              " : it is UTF-32 text, and result files are read as UTF-8 text"},
                      NotText{"Utf16WithoutMark", wide("", 2, false), kUtf16Named},
                      NotText{"Utf16BigEndianWithoutMark", wide("", 2, true), kUtf16Named},
                      NotText{"NulAndControlBytesBeforeItsBraces", std::string("\0\1\2", 3) + kGroups, ""},
                      NotText{"ControlBytesBeforeItsBraces", "\x01\x02" + kGroups, ""},
                      NotText{"CtrlZBeforeItsEnd", "\x1a" + kGroups, ""},
                      NotText{"NulInAValue", withValue(std::string("\"value\": \"a") + '\0' + "b\""), ""},
                      NotText{"NulInAComment", std::string("// a\0b\n", 7) + kGroups, ""},
                      NotText{"NulAfterABackslash", withValue(std::string("\"value\": \"a\\") + '\0' + "b\""), ""}),
    [](const ::testing::TestParamInfo<NotText>& info) { return std::string(info.param.name); });

// Bytes that text holds stay readable: a UTF-8 mark, tabs, CR LF line ends,
// form feeds, letters beyond ASCII, a control byte in a comment and a DOS end
// mark (Ctrl-Z) last; maxProcTime and extraStress are properties to the
// single run's reader too.
TEST_F(ReadResultTest, TextWithMarkTabsAndFormFeedsIsRead)
{
    store(0);
    std::string text = "\xEF\xBB\xBF// R\xC3\xA9sultats \x1b[31m\f\r\n";
    for (const char c : kGroups)
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    text += '\x1a';
    text.insert(text.find("\"mass\""), "\"maxProcTime\": {\"vartype\": \"real\", \"value\": 3, \"tolerance\": 1},\n"
                                       "\"extraStress\": {\"vartype\": \"real\", \"value\": 4, \"tolerance\": 1},\n");
    addRecord(0);
    writeFile("sessions/text/_property.txt", text);
    ASSERT_TRUE(runs.ReadResult(dir + "/sessions/text", 0)) << readFile(logPath + "/ReadResult.txt");
    EXPECT_TRUE(newMessages().empty());
    const SessionResult& r = runs.tabSessions[0].back();
    EXPECT_EQ(r.groupNames, (Values{"beam", "notes"}));
    EXPECT_TRUE(holds(r, "maxProcTime"));
    EXPECT_TRUE(holds(r, "extraStress"));
    EXPECT_TRUE(holds(r, "mass"));
}

TEST_F(ReadResultTest, BatchFileFillsGroupValuesOfTheRecordsGroups)
{
    Macros& macros = store(0);
    ASSERT_TRUE(macros.AddPTypeLog("decl", "real"));
    // The iterations read g2 and their own group first.
    SessionResult& r = addRecord(0);
    r.GroupSlot("run");
    r.GroupSlot("g2");
    ASSERT_TRUE(runs.ReadPackResult(session("run", "pack_run.txt"), 0));
    EXPECT_TRUE(newMessages().empty());
    EXPECT_TRUE(boxes.boxes.empty());
    // "Proc" and its "ImageList" are no group and no property; a group
    // without "Proc" ends where its braces close.
    EXPECT_EQ(r.groupNames, (Values{"run", "g2", "g1", "g3"}));
    EXPECT_EQ(r.propValues.size(), 4u);
    ASSERT_EQ(r.groupValues.size(), 4u);
    EXPECT_TRUE(r.groupValues[0].empty());
    // A property's first entry stays; a declared property type rounds a
    // value whatever its vartype says; texts and lists whole.
    EXPECT_EQ(r.groupValues[2], (std::map<std::string, std::string>{
                                    {"decl", "2.35"}, {"p1", "1.23"}, {"p2", "quoted"}, {"p3", "[1, 2, 3]"}}));
    EXPECT_EQ(r.groupValues[1], (std::map<std::string, std::string>{{"next", "n"}, {"short", "s"}}));
    EXPECT_EQ(r.groupValues[3], (std::map<std::string, std::string>{{"late", "L"}}));
}

struct BadPack {
    const char* name;
    const char* properties;   // lines after a "Properties" line of one group
    bool withStore;
};

class ReadPackFailures : public ReadResultTest, public ::testing::WithParamInterface<BadPack> {};

TEST_P(ReadPackFailures, KeepTheRecordAsItWas)
{
    const BadPack& c = GetParam();
    if (c.withStore)
        store(0);
    SessionResult& before = addRecord(0);
    before.AddPackResult("old", "1", 0);
    before.AddGroupName("old");
    const SessionResult copy = before;
    const std::string folder = this->folder("sessions/pack");
    // A whole document: the refusal is the property's own.
    writeFile("sessions/pack/_property.txt",
              std::string("{\n\"ok\": {\n\"Properties\": {\n\"fine\": {\n\"vartype\": \"str\",\n\"value\": \"v\",\n"
                          "\"tolerance\": 0,\n\"comment\": \"c\"\n}\n},\n\"Proc\": {\n}\n},\n\"bad\": {\n\"Properties\": {\n") +
                  c.properties + "}\n}\n}\n}\n");

    EXPECT_FALSE(runs.ReadPackResult(folder, 0));
    EXPECT_EQ(newMessages(), Values{msg("PF002", folder + "/_property.txt")});
    EXPECT_TRUE(boxes.boxes.empty());
    const SessionResult& after = runs.tabSessions[0].back();
    EXPECT_EQ(after.groupValues, copy.groupValues);
    EXPECT_EQ(after.groupNames, copy.groupNames);
    EXPECT_EQ(after.propValues.size(), copy.propValues.size());
}

INSTANTIATE_TEST_SUITE_P(
    ReadPackResult, ReadPackFailures,
    ::testing::Values(
        BadPack{"EmptyPropertyName", "\" \" : {\n\"vartype\": \"str\",\n\"value\": 1,\n\"tolerance\": 0,\n", true},
        BadPack{"EmptyVartype", "\"p\": {\n\"vartype\": \"\",\n\"value\": 1,\n\"tolerance\": 0,\n", true},
        BadPack{"NoVartypeLine", "\"p\": {\n\"value\": 1,\n\"tolerance\": 0,\n", true},
        BadPack{"ValueNotANumber", "\"p\": {\n\"vartype\": \"real\",\n\"value\": abc,\n\"tolerance\": 0,\n", true},
        BadPack{"ValueNumberThenLetters", "\"p\": {\n\"vartype\": \"real\",\n\"value\": 12abc,\n\"tolerance\": 0.1,\n",
                true},
        BadPack{"EmptyTolerance", "\"p\": {\n\"vartype\": \"int\",\n\"value\": 2,\n", true},
        BadPack{"NoMacroStore", "\"p\": {\n\"vartype\": \"str\",\n\"value\": 1,\n\"tolerance\": 0,\n", false}),
    [](const ::testing::TestParamInfo<BadPack>& info) { return std::string(info.param.name); });

TEST_F(ReadResultTest, MissingOrUnreadableBatchFileWithoutBoxOrChange)
{
    store(0);
    addRecord(0).AddGroupName("kept");
    const std::string folder = this->folder("sessions/pack");
    const std::string file = folder + "/_property.txt";
    EXPECT_FALSE(runs.ReadPackResult(folder, 0));
    EXPECT_EQ(newMessages(), Values{msg("PF001")});

    // Refused without being read: nothing of them can hold the window.
    struct Case { const char* name; std::function<void()> leave; };
    const Case cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", file.c_str()), 0); }},
        {"link to a good result elsewhere", [&] {
             const std::string good = writeFile("elsewhere/_property.txt",
                                                "{ \"G\": { \"Properties\": { \"p\": { \"vartype\": \"str\", "
                                                "\"value\": \"x\" } } } }\n");
             ASSERT_EQ(::symlink(good.c_str(), file.c_str()), 0);
         }},
        {"over the size limit", [&] { ASSERT_EQ(::truncate(writeFile("sessions/pack/_property.txt", "").c_str(),
                                                           static_cast<off_t>(kMaxResultBytes) + 1), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(file.c_str());
        c.leave();
        EXPECT_FALSE(runs.ReadPackResult(folder, 0));
        EXPECT_EQ(newMessages(), Values{msg("PF002", file)});
    }
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(runs.tabSessions[0].back().groupNames, Values{"kept"});
}

// A large result file is read whole, but no trace of its reading copies it.
TEST_F(ReadResultTest, TracesOfALargeResultStayBounded)
{
    store(0);
    addRecord(0);
    std::string ramp = "[0";
    for (int i = 1; i < 30; ++i)
        ramp += ", " + std::to_string(i);
    ramp += "]";
    std::string text = "{\n\"big\": {\n\"Properties\": {\n";
    std::size_t count = 0;
    for (; text.size() < 3u << 20; ++count)
        text += "\"p" + std::to_string(count) + "\": {\n\"vartype\": \"str\",\n\"value\": \"" + std::string(200, 'v') +
                "\",\n\"ramp\": {\n\"value1\": " + ramp + ",\n\"value2\": " + ramp + "\n}\n},\n";
    text += "}\n}\n}\n";
    writeFile("sessions/big/_property.txt", text);
    ASSERT_TRUE(runs.ReadResult(dir + "/sessions/big", 0));
    EXPECT_EQ(runs.tabSessions[0].back().propValues.at(0).size(), count);
    for (const char* trace : {"ParseJson.txt", "ReadResult.txt", "StrToVect.txt"}) {
        SCOPED_TRACE(trace);
        const std::string traced = readFile(logPath + "/" + trace);
        EXPECT_GT(traced.size(), 1000u);
        EXPECT_LE(traced.size(), orv::kTraceLimit + 100);
        EXPECT_NE(traced.find("bytes not traced"), std::string::npos);
    }
}

} // namespace
