// A tab that parsed one text and then another holds what a fresh tab of the
// second text holds: its store, header settings, blocks, scripts and what a
// real run of it writes. Edits of every kind of block line, as a table and
// as a seeded random walk checked after every step.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/logger.h"
#include "libs/bridge/KelApi.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "macrotables.h"
#include "openfile.h"
#include "platform/paths.h"
#include "pyenv.h"
#include "recordedboxes.h"
#include "runs/runstate.h"
#include "testutil.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testenv::readAll;
using testenv::writeAll;

namespace {

// Records its arguments and answers with one property.
const char* const kProcessor = R"(#!/bin/sh
printf '%s\n' "$@" > "$1/args.txt"
cat > "$1/_property.txt" <<EOF
{
	Load: {
		Properties: {
			x: {
				vartype: "str",
				value: "done",
			},
		},
	},
}
EOF
)";

// One text as a choice per kind of block line; "" leaves the line out.
struct Kind {
    const char* name;
    std::vector<std::string> variants;
};

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> k = {
        {"program", {"@@orvell type=mono ext=txt", "@@orvell type=multy ext=inp", "@@orvell", ""}},
        {"format", {"", "@@format comm=#_@/* @*/", "@@format inline=[ ]"}},
        {"job", {"", "@@job id=J1 name=beam tag1=a"}},
        {"mtype line", {"@@mtype", "@@mtype itol=2,0,4,2 rtol=0.01,0,4,2"}},
        {"mtype n", {"n int", "", "n real 0.001"}},
        {"mtype t", {"t str", ""}},
        {"edit n", {"n 2 \" count", "n 2.0", "n 2.50 \" other count", ""}},
        {"edit p", {"p 100 \" pressure", "p 130", ""}},
        {"edit t", {"t \"Beam\" \" title", ""}},
        {"math", {"q = p*2", "", "q = p/3 \" third", "m = n*2"}},
        {"enum", {"mat steel=\xC2\xABSteel\xC2\xBB alu=\xC2\xAB" "Alu\xC2\xBB", "", "mat 1=\xC2\xABone\xC2\xBB 2=\xC2\xABtwo\xC2\xBB"}},
        {"ptype", {"pb real", "", "pb int", "pb str"}},
        {"ref", {"pb 216.7", "", "pb 3", "pb {p} 0.01", "pc 1.5 0.1"}},
        {"func", {"", "def proc_make():\n    macroAPI.setMacro('p', 140)"}},
        {"func2",
         {"def edit_info():\n    return 'p ' + str(p)", "", "def edit_proof():\n    return 'bad' if p > 120 else ''"}},
        {"param", {"@@param\np", "", "@@param\np\nn"}},
        {"proc", {"", "@@proc default=2\na solverA x\nb solverB y"}},
        {"chart", {"@@chart num=3 name=Stress\np \xC2\xABPressure\xC2\xBB\nq \xC2\xABQ\xC2\xBB", "", "@@chart\np \xC2\xABP\xC2\xBB"}},
        {"doc", {"", "@@doc num=2 tag=T dofile=1\ndoc line {p}"}},
        {"datafile", {"@@datafile_1 ext=inp comm=**\nload {p} n", "", "@@datafile_2 ext=dat\nsecond {p}"}},
        {"body", {"body n p {p}\nx // tail note", "plain\n@/*\nhidden\n@*/\nafter"}},
    };
    return k;
}

using Choice = std::vector<std::size_t>;   // a variant per kind

std::size_t kindIndex(const std::string& name)
{
    for (std::size_t i = 0; i < kinds().size(); ++i)
        if (name == kinds()[i].name)
            return i;
    ADD_FAILURE() << "no kind " << name;
    return 0;
}

std::string textOf(const Choice& c)
{
    auto line = [&](const char* kind) -> std::string {
        const std::string& v = kinds()[kindIndex(kind)].variants[c[kindIndex(kind)]];
        return v.empty() ? std::string() : v + "\n";
    };
    auto block = [&](const char* head, std::initializer_list<const char*> lines) {
        std::string body;
        for (const char* k : lines)
            body += line(k);
        return body.empty() ? std::string() : std::string(head) + "\n" + body;
    };
    return line("program") + line("format") + line("job") + line("mtype line") + line("mtype n") + line("mtype t") +
           block("@@edit", {"edit n", "edit p", "edit t"}) + block("@@math", {"math"}) + block("@@enum", {"enum"}) +
           block("@@ptype", {"ptype"}) + block("@@ref", {"ref"}) + block("@@func", {"func"}) +
           block("@@func2", {"func2"}) + line("param") + line("proc") + line("chart") + line("doc") +
           line("datafile") + "@@end\n" + line("body");
}

// The header settings a fresh program starts with; a fresh tab's parse
// follows no earlier text.
void freshProgramHeader() { orvtest::startHeaderSettings(); }

template <class Map>
void dumpMap(std::ostringstream& out, const char* what, const Map& map)
{
    for (const auto& [key, value] : map) {
        out << what << " " << key << " =";
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
            out << " " << value;
        } else {
            for (const auto& part : value)
                out << " [" << part << "]";
        }
        out << "\n";
    }
}

void dumpList(std::ostringstream& out, const char* what, const std::vector<std::string>& list)
{
    out << what << ":";
    for (const std::string& item : list)
        out << " [" << item << "]";
    out << "\n";
}

std::string element(const std::vector<std::string>& v, int file)
{
    return static_cast<std::size_t>(file) < v.size() ? v[static_cast<std::size_t>(file)] : std::string();
}

// A text with the tab's folder and the session folders named alike, and
// without the clock times of its messages.
std::string sameFolders(const std::string& text, const std::string& folder)
{
    static const std::regex clock("[0-9]{2}:[0-9]{2}:[0-9]{2} ");
    static const std::regex module("macroScript[0-9]+");
    static const std::regex run("calculation [0-9]+(-[A-Za-z0-9]+)?");
    std::string out = std::regex_replace(std::regex_replace(text, clock, ""), module, "macroScript");
    out = std::regex_replace(out, run, "calculation @RUN@");
    const std::string sessions = sessionPath + "/";
    for (std::size_t p; (p = out.find(sessions)) != std::string::npos;) {
        std::size_t end = out.find_first_not_of("0123456789", p + sessions.size());
        if (end != std::string::npos && out[end] == '-')
            end = out.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", end + 1);
        out.replace(p, (end == std::string::npos ? out.size() : end) - p, "@SESSION@");
    }
    for (std::size_t p; (p = out.find(folder)) != std::string::npos;)
        out.replace(p, folder.size(), "@TAB@");
    return out;
}

// Messages since size, without their time.
std::string messagesSince(std::size_t size, const std::string& folder)
{
    std::string out;
    for (const std::string& line : testenv::newMessages(size))
        out += "message " + sameFolders(line, folder) + "\n";
    return out;
}

// What a parse leaves of the tab's file, right after it: the store, the
// header settings, the blocks and their order, the script texts.
std::string parsedState(int file)
{
    std::ostringstream out;
    const Macros& s = (*macrores)[static_cast<std::size_t>(file)];
    for (const auto& [name, e] : s.enums) {
        out << "enum " << name << " " << e.name << " " << e.auxText << " " << e.typeWord << " " << e.current;
        for (std::size_t i = 0; i < e.values.size(); ++i)
            out << " " << e.values[i] << "=" << (i < e.texts.size() ? e.texts[i] : "?");
        out << "\n";
    }
    dumpMap(out, "mtype", s.macroTypes);
    dumpMap(out, "ptype", s.propTypes);
    dumpMap(out, "ref", s.refs);
    dumpMap(out, "value", s.values);
    dumpMap(out, "comment", s.comments);
    dumpList(out, "realSpec", s.realSpec);
    dumpList(out, "intSpec", s.intSpec);

    out << "outputMode " << outputMode << "\nfileExt " << fileExt << "\ndefaultProc " << defaultProc << "\n";
    dumpList(out, "procNames", procNames);
    out << "job " << jobId << "|" << jobName << "|" << jobTag1 << "|" << jobTag2 << "|" << jobTag3 << "\n";
    out << "tolerances " << itol << "|" << rtol << "\nmarks " << inlineSt << " " << inlineEnd << " " << commLine
        << " " << commStart << " " << commEnd << "\nblockTag " << blockTag << "\n";
    dumpList(out, "rowComments", rowComments);
    dumpMap(out, "docBlock", docBlocks);
    out << "docNumber " << docNumber << "\nchart " << chartNum << " " << chartName << "\n";
    for (const auto& [n, c] : chartMap) {
        out << "chartMap " << n << " " << c.name << " " << c.num;
        for (std::size_t i = 0; i < c.axes.size(); ++i)
            out << " " << c.axes[i] << "/" << (i < c.descriptions.size() ? c.descriptions[i] : "?");
        out << "\n";
    }
    dumpList(out, "names", macroNameList);
    out << "macroCount " << macroCount << "\n";

    const auto fd = FD->find(file);
    if (fd != FD->end()) {
        const std::map<std::string, std::vector<std::string>> sorted(fd->second.begin(), fd->second.end());
        for (const auto& [key, lines] : sorted)
            dumpList(out, ("block " + key).c_str(), lines);
    }
    dumpList(out, "order", blockOrder[static_cast<std::size_t>(file)]);
    out << "info " << element(infores, file) << "\nproof " << element(profres, file) << "\n";
    out << "macroLines " << element(macroLines, file) << "\nmathLines " << element(mathLines, file)
        << "\nscriptLines " << element(scriptLines, file) << "\n";
    return out.str();
}

// Every file a real run of the tab writes into its session folder, but its
// clock times, sizes and the session's number, with the run's outcome and
// the record the property viewer shows.
std::string runOutput(RunState& state, RecordedBoxes& boxes, int file, const std::string& folder)
{
    const std::size_t before = messageList->size();
    boxes.boxes.clear();
    const int counter = state.sessionCounter;
    const std::size_t runs = state.tabSessions[file].size();
    std::ostringstream out;
    out << "run " << state.Process("keep", file) << "\n";
    state.sessionCounter = counter;
    for (const Box& b : boxes.boxes)
        out << "box " << b.title << ": " << sameFolders(b.text, folder) << "\n";
    out << messagesSince(before, folder);
    // A run that failed keeps no record; the tab's earlier ones are not its.
    if (state.tabSessions[file].size() == runs)
        return out.str();
    const SessionResult& record = state.tabSessions[file].back();
    for (const RunVariable& v : record.variables)
        out << "variable " << v.name << " " << v.type << "\n";
    dumpMap(out, "runRef", record.runRefs);
    dumpMap(out, "runMacro", record.runMacros);
    const std::string session = record.sessionFolder;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(session))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    static const std::vector<std::string> clocks = {"_start.txt", "_finish.txt", "_path.txt", "cummulativeRes.txt"};
    static const std::vector<std::string> volatileKeys = {"StartTime", "FinishTime", "CalculationTime",
                                                          "SessionSize", "SessionNumber"};
    for (const std::string& name : names) {
        out << "file " << name << "\n";
        if (std::find(clocks.begin(), clocks.end(), name) != clocks.end())
            continue;
        std::istringstream lines(readAll(session + "/" + name));
        for (std::string line; std::getline(lines, line);) {
            if (std::any_of(volatileKeys.begin(), volatileKeys.end(),
                            [&](const std::string& k) { return line.find(k + " : ") != std::string::npos; }))
                continue;
            out << "  " << sameFolders(line, folder) << "\n";
        }
    }
    return out.str();
}

class ReparseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(freshRunProgram(program, {}));
        orvtest::resetMacroTables();
        writeAll(program + "/processors/static/keep.sh", kProcessor);
        state.processors["keep"] = ProcInfo(1, "keep", "txt", "keep.sh", "NONE", "S", "S", 0, 1, {"txt"}, false, "");
        state.setRunBoxService(&boxes);
    }

    // Opens a new tab of text in a folder of its own (the file name is the
    // same in every tab), parses it; its folder.
    int openTab(const std::string& text, std::string& folder)
    {
        folder = program + "/files/tab" + std::to_string(fileTable.size());
        fs::create_directories(folder);
        const std::string path = folder + "/deck.orv";
        writeAll(path, text);
        orvOpen(path, "", "");
        const int file = static_cast<int>(fileTable.size()) - 1;
        openFilePaths.resize(fileTable.size());
        openFilePaths[static_cast<std::size_t>(file)] = path;
        return file;
    }

    // The tab takes text and is parsed, as the window does before a run.
    std::string parse(int file, const std::string& text, const std::string& folder)
    {
        setFileText(file, text);
        CKelApi::SetCurrentFile(file);
        const std::size_t before = messageList->size();
        const std::string status = orvUpdate(file, "", false);
        return "status " + status + "\n" + messagesSince(before, folder) + parsedState(file);
    }

    // A fresh tab of text in a fresh program: what a tab of text holds.
    std::string fresh(const std::string& text)
    {
        freshProgramHeader();
        std::string folder;
        const int file = openTab(text, folder);
        const std::string parsed = parse(file, text, folder);
        return parsed + runOutput(state, boxes, file, folder);
    }

    std::string program;
    RunState state;
    RecordedBoxes boxes;
};

Choice firstVariants() { return Choice(kinds().size(), 0); }

Choice with(Choice c, const char* kind, std::size_t variant)
{
    c[kindIndex(kind)] = variant;
    return c;
}

struct Edit {
    const char* what;
    Choice from;
    Choice to;
};

// Every kind of block line, removed or changed.
std::vector<Edit> edits()
{
    const Choice base = firstVariants();
    std::vector<Edit> e = {
        {"ref deleted", base, with(base, "ref", 1)},
        {"ref of another property", base, with(base, "ref", 4)},
        {"mtype deleted, 2.0 stays a real", with(with(base, "edit n", 1), "mtype n", 0),
         with(with(base, "edit n", 1), "mtype n", 1)},
        {"mtype with tolerance deleted", with(base, "mtype n", 2), with(base, "mtype n", 1)},
        {"ptype int deleted", with(with(base, "ptype", 2), "ref", 2), with(with(base, "ptype", 1), "ref", 2)},
        {"ptype int to real", with(base, "ptype", 2), base},
        {"enum deleted", base, with(base, "enum", 1)},
        {"enum choices changed", base, with(base, "enum", 2)},
        {"edit value changed", base, with(base, "edit n", 2)},
        {"edit line deleted", base, with(base, "edit p", 2)},
        {"comment deleted", base, with(base, "edit n", 1)},
        {"math changed", base, with(base, "math", 2)},
        {"math deleted", base, with(base, "math", 1)},
        {"program type changed", with(base, "program", 1), base},
        {"program line deleted, a plain deck", base, with(base, "program", 3)},
        {"comment marks deleted", with(base, "format", 1), base},
        {"inline marks deleted", with(base, "format", 2), base},
        {"job deleted", with(base, "job", 1), base},
        {"tolerances deleted", with(base, "mtype line", 1), base},
        {"chart without its number", base, with(base, "chart", 2)},
        {"chart deleted", base, with(base, "chart", 1)},
        {"doc deleted", with(base, "doc", 1), base},
        {"datafile renumbered", base, with(base, "datafile", 2)},
        {"processors deleted", with(base, "proc", 1), base},
        {"edit_info deleted", base, with(base, "func2", 1)},
        {"edit_info to edit_proof", base, with(base, "func2", 2)},
        {"proc_make deleted", with(base, "func", 1), base},
        {"param deleted", with(base, "param", 2), with(base, "param", 1)},
        {"comment block", base, with(base, "body", 1)},
    };
    return e;
}

TEST_F(ReparseTest, EditedTabHoldsWhatAFreshTabHolds)
{
    for (const Edit& edit : edits()) {
        SCOPED_TRACE(edit.what);
        const std::string a = textOf(edit.from);
        const std::string b = textOf(edit.to);
        ASSERT_NE(a, b);
        const std::string expected = fresh(b);
        std::string folder;
        const int tab = openTab(a, folder);
        parse(tab, a, folder);
        runOutput(state, boxes, tab, folder);
        const std::string parsed = parse(tab, b, folder);
        EXPECT_EQ(parsed + runOutput(state, boxes, tab, folder), expected) << "from\n" << a << "to\n" << b;
    }
}

// Random edits of one tab, each compared with a fresh tab of its text.
TEST_F(ReparseTest, RandomEditsKeepNothingOfEarlierTexts)
{
    std::mt19937 random(62);
    Choice now = firstVariants();
    std::string folder;
    const int tab = openTab(textOf(now), folder);
    parse(tab, textOf(now), folder);
    for (int step = 0; step < 40; ++step) {
        const std::size_t k = random() % kinds().size();
        now[k] = random() % kinds()[k].variants.size();
        const std::string text = textOf(now);
        SCOPED_TRACE("step " + std::to_string(step) + ", " + kinds()[k].name + "\n" + text);
        const std::string expected = fresh(text);
        const std::string parsed = parse(tab, text, folder);
        ASSERT_EQ(parsed + runOutput(state, boxes, tab, folder), expected);
    }
}

} // namespace
