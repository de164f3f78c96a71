// Description files of a session folder, run measurements and "charts.json".
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/globals.h"
#include "core/logger.h"
#include "libs/config/json5_value.h"
#include "macro/macroglobals.h"
#include "platform/numbers.h"
#include "platform/ownfiles.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"
#include "runs/batchplan.h"
#include "runs/runstate.h"
#include "runs/runtrace.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A JSON5 decimal number: sign, digits with an optional point, exponent.
// An integer part of two digits or more starts with no 0 (007 and 01 are
// no JSON5 numbers).
bool isNumberText(const std::string& t)
{
    std::size_t i = 0;
    const std::size_t n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && isDigit(t[i]))
        ++i, ++digits;
    if (digits > 1 && t[i - digits] == '0')
        return false;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && isDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t exp = 0;
        while (i < n && isDigit(t[i]))
            ++i, ++exp;
        if (exp == 0)
            return false;
    }
    return i == n;
}

std::string jsonText(const std::string& text) { return "\"" + json::escapeText(text) + "\""; }

// A value written bare when it is a number, quoted otherwise, so the file
// stays readable whatever the value holds.
std::string bare(const std::string& text) { return isNumberText(text) ? text : jsonText(text); }

// GetMacro answers "0" and a NUL byte for an unknown name: no NUL goes into a file.
std::string cutAtNul(std::string text)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.erase(nul);
    return text;
}

std::string lookup(const std::map<std::string, std::string>& m, const std::string& key)
{
    const auto it = m.find(key);
    return it == m.end() ? std::string() : it->second;
}

std::string tabs(int n) { return std::string(static_cast<std::size_t>(n), '\t'); }

// "HH:MM:SS" to seconds since midnight; -1 when it is not a time of day.
long secondsOfDay(std::string text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return -1;
    text = text.substr(first, last - first + 1);
    long parts[3] = {0, 0, 0};
    std::size_t i = 0;
    for (int p = 0; p < 3; ++p) {
        if (p > 0) {
            if (i >= text.size() || text[i] != ':')
                return -1;
            ++i;
        }
        std::size_t digits = 0;
        while (i < text.size() && isDigit(text[i]) && digits < 2)
            parts[p] = parts[p] * 10 + (text[i++] - '0'), ++digits;
        if (digits == 0)
            return -1;
    }
    if (i != text.size() || parts[0] > 23 || parts[1] > 59 || parts[2] > 60)
        return -1;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

// The first line of the stamp file name of folder ("" for an empty file);
// false when it is missing or no file of the folder's own.
bool stampLine(const std::string& folder, const char* name, std::string& line)
{
    std::vector<std::string> lines;
    line.clear();
    if (orv::readOwnLines(orv::joinPath(folder, name), kMaxResultBytes, lines) != orv::FileRead::Ok)
        return false;
    if (!lines.empty())
        line = lines.front();
    return true;
}

} // namespace

bool RunState::onSessionStart(std::string folder, int iteration,
                              const std::map<std::string, std::vector<std::string>>& batch, int fileIndex)
{
    runs::TraceScope scope;
    runs::traceLine("onSessionStart.txt", folder + " " + std::to_string(iteration));

    Macros empty;
    Macros& store = macrores && fileIndex >= 0 && static_cast<std::size_t>(fileIndex) < macrores->size()
                        ? (*macrores)[static_cast<std::size_t>(fileIndex)]
                        : empty;

    const std::size_t slash = programDir.rfind('/');
    const std::string parent = slash == std::string::npos ? programDir : programDir.substr(0, slash);
    // Session files are the program's own, written once per run: plain
    // writes, without the syncing of a user's file.
    if (!writeRunFileLogged(orv::joinPath(folder, "_path.txt"), parent))
        return false;

    // Each value as the run used it, every digit, a plan enum's choice
    // included: the texts its record keeps.
    const std::map<std::string, std::string> written = PlanMacrosAsWritten(store, batch);
    std::string session = "{\n\tSessionData: {\n\t\tSessionType : \"calc\",\n\t\tEditableVariables : {\n";
    const auto variable = [&](const std::string& name, bool inBatch) {
        const auto w = written.find(name);
        const std::string value = w != written.end() ? w->second : cutAtNul(store.GetMacro(name, false));
        const bool isStr = store.typeCheck(name).find("str") != std::string::npos;
        std::string description = lookup(store.comments, name);
        const std::size_t start = description.find_first_not_of("\" \t");
        description = start == std::string::npos ? std::string() : description.substr(start);
        session += tabs(3) + name + " : {\n";
        session += tabs(4) + "value : " + (isStr ? jsonText(value) : bare(value)) + ",\n";
        session += tabs(4) + "description : " + jsonText(description) + ",\n";
        session += tabs(4) + "batch : " + (inBatch ? "1" : "0") + ",\n";
        session += tabs(3) + "},\n";
    };
    const std::size_t count =
        std::min(macroNameList.size(), static_cast<std::size_t>(std::max(macroCount, 0)));
    // Plan variables the name list does not hold follow it.
    const auto listEnd = macroNameList.begin() + static_cast<std::ptrdiff_t>(count);
    for (auto name = macroNameList.begin(); name != listEnd; ++name)
        variable(*name, batch.count(*name) != 0 && std::find(macroNameList.begin(), name, *name) == name);
    for (const auto& entry : batch)
        if (std::find(macroNameList.begin(), listEnd, entry.first) == listEnd)
            variable(entry.first, true);
    // Every enum the plan does not set, single runs' included, with the
    // choice the run used; one a script set by setMacro, with that value.
    const auto otherEnum = [&](const std::string& name) {
        return store.GetEnumRecord(name) && !batch.count(name) &&
               std::find(macroNameList.begin(), listEnd, name) == listEnd;
    };
    for (const auto& entry : store.enums)
        if (otherEnum(entry.first))
            variable(entry.first, false);
    session += "\t\t},\n\t\tReferences : {\n";

    std::string ref = "{\n\tReferences : {\n";
    for (const auto& [name, value] : store.refs) {
        const std::string type = jsonText(store.typeCheck(name));
        const std::string comment = jsonText(lookup(store.comments, name));
        for (int base : {3, 2}) {
            std::string& out = base == 3 ? session : ref;
            out += tabs(base) + name + " : {\n";
            out += tabs(base + 1) + "value : " + bare(value) + ",\n";
            out += tabs(base + 1) + "type : " + type + ",\n";
            out += tabs(base + 1) + "description : " + comment + ",\n";
            out += tabs(base) + "},\n";
        }
    }
    session += "\t\t},\n";
    ref += "\t},\n}\n";

    // The run's own record, a single run's or the batch's above this
    // iteration's folder, keeps what these files say of the file's macros.
    SessionResult* record = lastRecord(fileIndex);
    if (record) {
        const bool single = iteration < 0 && record->sessionFolder == folder;
        const std::size_t up = folder.rfind('/');
        const bool iterationOf =
            iteration >= 0 && up != std::string::npos && folder.substr(0, up) == record->sessionFolder;
        if (single || iterationOf) {
            record->variables.clear();
            for (auto name = macroNameList.begin(); name != listEnd; ++name)
                if (std::find(macroNameList.begin(), name, *name) == name)
                    record->variables.push_back({*name, store.typeCheck(*name)});
            // An enum the plan sets is a variable of the batch as well.
            for (const auto& entry : batch)
                if (PlanEnum(store, entry.first) &&
                    std::find(macroNameList.begin(), listEnd, entry.first) == listEnd)
                    record->variables.push_back({entry.first, store.typeCheck(entry.first)});
            for (const auto& entry : store.enums)
                if (otherEnum(entry.first))
                    record->variables.push_back({entry.first, store.typeCheck(entry.first)});
            record->runRefs = store.refs;
        }
        if (single)
            record->SetRunMacros(0, written);
    }
    session += "\t\tJob : {\n";
    session += tabs(3) + "id : " + jsonText(jobId) + ",\n";
    session += tabs(4) + "name : " + jsonText(jobName) + ",\n";
    session += tabs(4) + "tag1 : " + jsonText(jobTag1) + ",\n";
    session += tabs(4) + "tag2 : " + jsonText(jobTag2) + ",\n";
    session += tabs(4) + "tag3 : " + jsonText(jobTag3) + ",\n";
    session += "\t\t},\n";
    session += "\t\tSessionNumber : " + std::to_string(sessionCounter) + ",\n";
    session += "\t\tFileName : " + jsonText(record ? record->spareText1 : std::string()) + ",\n";
    session += "\t\tProcessorName : " + jsonText(record ? record->spareText2 : std::string()) + ",\n";
    session += "\t},\n}\n";

    return writeRunFileLogged(orv::joinPath(folder, "ref.txt"), ref) &&
           writeRunFileLogged(orv::joinPath(folder, "_session.txt"), session);
}

bool RunState::onSessionFinish(std::string folder, int iteration)
{
    runs::TraceScope scope;
    runs::traceLine("onSessionFinish.txt", folder + " " + std::to_string(iteration));
    const std::string path = orv::joinPath(folder, "_session.txt");
    std::vector<std::string> lines;
    // The run's own file only: what a link leads to is neither read nor written.
    const orv::FileRead state = orv::readOwnLines(path, kMaxResultBytes, lines);
    if (state == orv::FileRead::Missing) {
        // No description to complete: nothing is made up.
        runs::traceLine("onSessionFinish.txt", "NO FILE");
        return true;
    }
    if (state != orv::FileRead::Ok) {
        LogMessage("FE002", path + " : " + orv::fileReadText(state), "");
        return false;
    }
    if (lines.size() >= 2)
        lines.resize(lines.size() - 2);

    const auto stamp = [&](const char* name) {
        std::string line;
        return stampLine(folder, name, line) ? line : std::string("0");
    };
    const std::size_t entry = iteration < 0 ? 0 : static_cast<std::size_t>(iteration);
    const double seconds = entry < calcTimes.size() ? calcTimes[entry] : 0.0;
    const double size = entry < sessionSizes.size() ? sessionSizes[entry] : 0.0;

    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    out += "\t\tStartTime : " + jsonText(stamp("_start.txt")) + ",\n";
    out += "\t\tFinishTime : " + jsonText(stamp("_finish.txt")) + ",\n";
    out += "\t\tCalculationTime : " + orv::formatF(seconds) + ",\n";
    out += "\t\tSessionSize : " + orv::formatF(size) + ",\n";
    out += "\t},\n}\n";
    return writeRunFileLogged(path, out);
}

void RunState::CalculateTime(std::string folder)
{
    std::string start, finish;
    stampLine(folder, "_start.txt", start);
    stampLine(folder, "_finish.txt", finish);
    orv::TraceWriter trace(orv::joinPath(logPath, "CalculateTime.txt"), true);
    trace << start << " " << finish << "\n";
    const long s = secondsOfDay(start);
    const long f = secondsOfDay(finish);
    if (s < 0 || f < 0) {
        trace << "NO TIME OF DAY: 0\n";
        calcTimes.push_back(0.0);
        return;
    }
    long diff = f - s;
    // A run that passes midnight finishes "before" it started.
    if (diff < 0)
        diff += 86400;
    trace << "RESULT: " << diff << "\n";
    calcTimes.push_back(static_cast<double>(diff));
}

double FolderSize(std::string path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    double result;
    if (!fs::exists(fs::symlink_status(path, ec)) || ec) {
        result = -1.0 / 1024.0;
    } else {
        std::uintmax_t sum = 0;
        // What a link leads to lies outside the run: a link has no size here.
        const auto fileSize = [](const fs::path& p) -> std::uintmax_t {
            std::error_code e;
            if (!fs::is_regular_file(fs::symlink_status(p, e)))
                return 0;
            const std::uintmax_t n = fs::file_size(p, e);
            return e ? 0 : n;
        };
        // Folders are told without following links, so a linked folder
        // counts as one entry of no size.
        const auto isRealFolder = [](const fs::path& p) {
            std::error_code e;
            return fs::is_directory(fs::symlink_status(p, e));
        };
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path entry = it->path();
            if (!isRealFolder(entry)) {
                sum += fileSize(entry);
                continue;
            }
            std::error_code inner;
            for (fs::directory_iterator sub(entry, inner); !inner && sub != end; sub.increment(inner))
                if (!isRealFolder(sub->path()))
                    sum += fileSize(sub->path());
        }
        result = static_cast<double>(sum) / 1024.0;
    }
    orv::TraceWriter trace(orv::joinPath(orv::joinPath(defaultProjectPath, "logs"), "FolderSize.txt"), true);
    trace << "RESULT: " << result << "\n";
    return result;
}

bool RunState::GraphOut(std::string folder)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "GraphOut.txt"), true);
    const auto at = [](const std::vector<std::string>& list, std::size_t i) {
        return i < list.size() ? list[i] : std::string();
    };
    const auto variable = [](const std::string& axis) {
        const std::size_t blank = axis.rfind(' ');
        return blank == std::string::npos ? axis : axis.substr(blank + 1);
    };
    std::string out = "{\n";
    for (const auto& [key, chart] : chartMap) {
        const std::vector<std::string> axes = chart.GetAxes();
        const std::vector<std::string> descr = chart.GetDescriptions();
        for (const std::string& a : axes)
            trace << a << "\n";
        std::string num = chart.GetNum();
        if (!isNumberText(num))
            num = std::to_string(key);
        out += "\tChart" + num + " : {\n";
        out += "\t\tName : " + jsonText(chart.GetName()) + ",\n";
        out += "\t\tNum : " + num + ",\n";
        out += "\t\tOX: " + jsonText(variable(at(axes, 0))) + ",\n";
        out += "\t\tOXdescr: " + jsonText(at(descr, 0)) + ",\n";
        out += "\t\tOY1: " + jsonText(variable(at(axes, 1))) + ",\n";
        out += "\t\tOY1descr: " + jsonText(at(descr, 1)) + ",\n";
        if (axes.size() > 2) {
            out += "\t\tOY2: " + jsonText(variable(axes[2])) + ",\n";
            out += "\t\tOY2descr: " + jsonText(at(descr, 2)) + ",\n";
        } else {
            out += "\t\tOY2 : \"\",\n";
            out += "\t\tOY2descr : \"\",\n";
        }
        out += "\t},\n";
    }
    out += "}\n";
    return writeRunFileLogged(orv::joinPath(folder, "charts.json"), out);
}
