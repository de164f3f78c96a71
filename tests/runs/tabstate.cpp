// What a tab of an Orvell text holds and what a real run of it writes.
#include "tabstate.h"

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
#include "testutil.h"

#include <algorithm>
#include <filesystem>
#include <map>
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

// Writes one line per entry, in the map's own order, so the text is only stable for a map with a
// fixed order.
template <class Map>
void dumpMap(std::ostringstream& out, const char* what, const Map& map)
{
    for (const auto& [key, value] : map) {
        out << what << " " << key << " =";
        // Chosen at compile time by the value type. A string is itself a range, and without this
        // branch it would be written letter by letter, each in brackets.
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
            out << " " << value;
        } else {
            // A list such as {12.5, 0.01} becomes " [12.5] [0.01]".
            for (const auto& part : value)
                out << " [" << part << "]";
        }
        out << "\n";
    }
}

// The brackets keep empty items and blanks visible: {"a", ""} gives " [a] []", which differs from
// a list of one.
void dumpList(std::ostringstream& out, const char* what, const std::vector<std::string>& list)
{
    out << what << ":";
    for (const std::string& item : list)
        out << " [" << item << "]";
    out << "\n";
}

// Gives an empty text for a file the list does not reach. A negative index becomes a huge one in
// the cast and ends the same way.
std::string element(const std::vector<std::string>& v, int file)
{
    return static_cast<std::size_t>(file) < v.size() ? v[static_cast<std::size_t>(file)] : std::string();
}

} // namespace

void freshProgramHeader() { orvtest::startHeaderSettings(); }

// Replaces what differs from run to run by fixed marks, so that two texts can be compared as
// strings. Precondition: folder is not empty, since an empty text is found at every position and
// the last loop would not end.
std::string sameFolders(const std::string& text, const std::string& folder)
{
    // The trailing blank belongs to the pattern, so a message's stamp goes with its separator,
    // while a time followed by a quote or comma stays.
    static const std::regex clock("[0-9]{2}:[0-9]{2}:[0-9]{2} ");
    static const std::regex module("macroScript[0-9]+");
    // The part after the hyphen is optional: "calculation 12" and "calculation 12-ab3" both become
    // "calculation @RUN@".
    static const std::regex run("calculation [0-9]+(-[A-Za-z0-9]+)?");
    std::string out = std::regex_replace(std::regex_replace(text, clock, ""), module, "macroScript");
    out = std::regex_replace(out, run, "calculation @RUN@");
    // Sessions are replaced before the tab's folder. If that folder were a leading part of
    // sessionPath, replacing it first would leave no session path to find.
    const std::string sessions = sessionPath + "/";
    // Each pass removes the match it found, and the mark does not contain the searched path, so
    // the loop ends.
    for (std::size_t p; (p = out.find(sessions)) != std::string::npos;) {
        // Skips the session's number, then, after a hyphen, a run of letters and digits. With
        // sessionPath "/p", "/p/007-ab/ref.txt" becomes "@SESSION@/ref.txt".
        std::size_t end = out.find_first_not_of("0123456789", p + sessions.size());
        if (end != std::string::npos && out[end] == '-')
            end = out.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", end + 1);
        // No end found means the session's name reaches the end of the text, so everything from p
        // on is replaced.
        out.replace(p, (end == std::string::npos ? out.size() : end) - p, "@SESSION@");
    }
    for (std::size_t p; (p = out.find(folder)) != std::string::npos;)
        out.replace(p, folder.size(), "@TAB@");
    return out;
}

std::string messagesSince(std::size_t size, const std::string& folder)
{
    std::string out;
    for (const std::string& line : testenv::newMessages(size))
        out += "message " + sameFolders(line, folder) + "\n";
    return out;
}

// Mixes two kinds of state: the tables indexed by file belong to the tab, but the header settings,
// names and charts are globals that the next parse may overwrite. Call it before another tab is
// parsed.
std::string parsedState(int file)
{
    std::ostringstream out;
    // Not checked here, so the store for file must exist already.
    const Macros& s = (*macrores)[static_cast<std::size_t>(file)];
    for (const auto& [name, e] : s.enums) {
        out << "enum " << name << " " << e.name << " " << e.auxText << " " << e.typeWord << " " << e.current;
        // A value without a text shows as "?", so values {1, 2} with texts {a} give "1=a 2=?" and
        // the lengths need not agree.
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
        // Axes and descriptions are paired by index; a chart with fewer descriptions shows "?" for
        // the rest.
        for (std::size_t i = 0; i < c.axes.size(); ++i)
            out << " " << c.axes[i] << "/" << (i < c.descriptions.size() ? c.descriptions[i] : "?");
        out << "\n";
    }
    dumpList(out, "names", macroNameList);
    out << "macroCount " << macroCount << "\n";

    const auto fd = FD->find(file);
    if (fd != FD->end()) {
        // Copied into an ordered map so that the blocks come out by key, whatever order the table
        // itself iterates in. The order in the text is written separately below.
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

// Runs the tab once with the processor "keep" and builds the text in a fixed order: outcome,
// boxes, messages, record, then the session's files by name.
std::string runOutput(RunState& state, RecordedBoxes& boxes, int file, const std::string& folder)
{
    // Messages, boxes and records are marked or cleared before the run, so that only what this run
    // adds is reported.
    const std::size_t before = messageList->size();
    boxes.boxes.clear();
    const int counter = state.sessionCounter;
    const std::size_t runs = state.tabSessions[file].size();
    std::ostringstream out;
    out << "run " << state.Process("keep", file) << "\n";
    // Put back so that the run leaves the count as it found it and a later run starts from the
    // same number.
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
    // The order of directory_iterator is unspecified, so without sorting the same run could give
    // different texts.
    std::sort(names.begin(), names.end());
    // The names of these files are still listed, so a missing one shows, but their content is left
    // out because it varies.
    static const std::vector<std::string> clocks = {"_start.txt", "_finish.txt", "_path.txt", "cummulativeRes.txt"};
    // Lines with one of these keys are dropped from any other file. The match needs the key
    // followed by " : ", so a line that only mentions the word stays.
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

// The order matters: program must be a usable folder before the script is written below it, and
// ASSERT_TRUE leaves SetUp at once if it is not.
void TabStateTest::SetUp()
{
    ASSERT_TRUE(freshRunProgram(program, {}));
    orvtest::resetMacroTables();
    writeAll(program + "/processors/static/keep.sh", kProcessor);
    // The key is the name runOutput hands to Process, and keep.sh is the script written just
    // above.
    state.processors["keep"] = ProcInfo(1, "keep", "txt", "keep.sh", "NONE", "S", "S", 0, 1, {"txt"}, false, "");
    // Boxes the run raises are recorded in boxes, where runOutput reads them.
    state.setRunBoxService(&boxes);
}

int TabStateTest::openTab(const std::string& text, std::string& folder)
{
    // Numbered by the table's size before the opening, so each tab gets a folder of its own as the
    // table grows.
    folder = program + "/files/tab" + std::to_string(fileTable.size());
    fs::create_directories(folder);
    const std::string path = folder + "/deck.orv";
    writeAll(path, text);
    orvOpen(path, "", "");
    // The tab just opened is taken to be the last entry of fileTable, so nothing else may be
    // opened in between.
    const int file = static_cast<int>(fileTable.size()) - 1;
    // Keeps this list as long as fileTable, so that the same index serves both.
    openFilePaths.resize(fileTable.size());
    openFilePaths[static_cast<std::size_t>(file)] = path;
    return file;
}

// Returns the status, the messages and the state as one text. The state is read directly after the
// update, while the globals still belong to this tab.
std::string TabStateTest::parse(int file, const std::string& text, const std::string& folder)
{
    setFileText(file, text);
    CKelApi::SetCurrentFile(file);
    // Taken after the text is set and the tab made current, so only messages of the update itself
    // are reported.
    const std::size_t before = messageList->size();
    const std::string status = orvUpdate(file, "", false);
    return "status " + status + "\n" + messagesSince(before, folder) + parsedState(file);
}

std::string TabStateTest::fresh(const std::string& text)
{
    // The header settings are globals, so without this reset an earlier tab's header would show in
    // the result.
    freshProgramHeader();
    std::string folder;
    const int file = openTab(text, folder);
    const std::string parsed = parse(file, text, folder);
    // The run comes after the parse because it works on what the parse left. folder, filled by
    // openTab, lets both parts replace the same path.
    return parsed + runOutput(state, boxes, file, folder);
}
