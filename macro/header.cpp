// Header lines and special blocks: parameters, format/job/doc/proc/mtype/chart
// lines, and the completion of datafile, proc, doc and chart blocks.
#include "macro/header.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/globals.h"
#include "core/logger.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "macro/macroreg.h"
#include "platform/trace.h"
#include "platform/paths.h"

namespace {

void rtrim(std::string& s, const char* chars)
{
    std::size_t end = s.find_last_not_of(chars);
    s.erase(end == std::string::npos ? 0 : end + 1);
}

// The mark of a delim/comm/liner value: the value, or its text before a
// closing guillemet; "//" when the value holds an opening guillemet.
std::string formatMark(const std::string& value, const char* code)
{
    GuillemetHit open = findGuillemet(value, true);
    if (open.pos != std::string::npos) {
        LogMessage(code, "", "");
        return "//";
    }
    GuillemetHit close = findGuillemet(value, false);
    if (close.pos != std::string::npos && close.pos + close.len - 1 > 0)
        return value.substr(0, close.pos);
    return value;
}

// Removes trailing guillemets of one kind (and the given blanks) from s.
void stripTrailing(std::string& s, bool open, bool utf8, const char* blanks)
{
    for (;;) {
        if (*blanks)
            rtrim(s, blanks);
        const std::size_t width = utf8 ? 2 : 1;
        if (s.size() < width)
            return;
        GuillemetHit g = findGuillemet(s, open, utf8, s.size() - width);
        if (g.pos == std::string::npos || g.pos + g.len != s.size())
            return;
        s.resize(g.pos);
    }
}

// A pair of marks, as the comm and inline values give them: the first and
// the rest, parted by one or several blanks or tabs; a value of one mark
// gives it to both.
void splitMarks(const std::string& value, std::string& start, std::string& end)
{
    std::string rest;
    start = firstField(value, &rest);
    end = rest.empty() ? start : rest;
}

void setFormatBlock(int file, const std::string& key, const std::vector<std::string>& lines)
{
    BlockMap& blocks = (*FD)[file];
    blocks.try_emplace(key, lines);
    if (blockOrder.size() <= static_cast<std::size_t>(file))
        blockOrder.resize(static_cast<std::size_t>(file) + 1);
    blockOrder[file].push_back(key);
}

} // namespace

namespace {

// Where the value written after an "=" at from ends: after its closing
// guillemet or double quote when it opens with one, else at the first blank,
// tab or "=". A plain word that stands after blanks and is followed by its
// own "=" is the next parameter's name: the value is then empty.
std::size_t paramValueEnd(const std::string& line, std::size_t from, bool utf8)
{
    const std::size_t start = line.find_first_not_of(" \t", from);
    if (start == std::string::npos)
        return line.size();
    const GuillemetHit open = findGuillemet(line, true, utf8, start);
    if (open.pos == start) {
        const GuillemetHit close = findGuillemet(line, false, utf8, start + open.len);
        return close.pos == std::string::npos ? line.size() : close.pos + close.len;
    }
    if (line[start] == '"') {
        const std::size_t q = line.find('"', start + 1);
        return q == std::string::npos ? line.size() : q + 1;
    }
    const std::size_t end = std::min(line.find_first_of(" \t=", start), line.size());
    if (start > from) {
        const std::size_t next = line.find_first_not_of(" \t", end);
        if (next != std::string::npos && line[next] == '=')
            return from;
    }
    return end;
}

} // namespace

std::size_t ParamValueStart(const std::string& line, const std::string& name, std::size_t* equals)
{
    if (equals)
        *equals = std::string::npos;
    // The line read as fields: a parameter is a whole word followed by "=",
    // and the value after it is skipped whole, so a name standing inside a
    // word or a value ("id" in name=solid) is never taken.
    const bool utf8 = isUtf8Text(line);
    std::size_t pos = 0;
    while (pos < line.size()) {
        pos = line.find_first_not_of(" \t=", pos);
        if (pos == std::string::npos)
            break;
        if (line[pos] == '"' || findGuillemet(line, true, utf8, pos).pos == pos) {
            pos = paramValueEnd(line, pos, utf8);
            continue;
        }
        const std::size_t wordEnd = std::min(line.find_first_of(" \t=", pos), line.size());
        const std::size_t eq = line.find_first_not_of(" \t", wordEnd);
        if (eq == std::string::npos || line[eq] != '=') {
            pos = wordEnd;
            continue;
        }
        if (line.compare(pos, wordEnd - pos, name) == 0 && !name.empty()) {
            if (equals)
                *equals = eq;
            return line.find_first_not_of(" \t", eq + 1);
        }
        pos = paramValueEnd(line, eq + 1, utf8);
    }
    return std::string::npos;
}

bool ParseParamLine(std::string line, std::string name, std::string& value)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "ParseParamLine.txt"), true);
    trace << "LINE: " << line << "\n" << "PARAM NAME: " << name << "\n";
    std::size_t eq = std::string::npos;
    const std::size_t start = ParamValueStart(line, name, &eq);
    if (eq == std::string::npos)
        return false;
    if (start == std::string::npos) {
        // "name=" with nothing after it reads as an empty value.
        value.clear();
        return false;
    }
    std::string r = line.substr(start);
    trace << "Param line: " << r << "\n";
    const bool utf8 = isUtf8Text(r);
    std::size_t further = r.find('=');
    bool cut = false;
    if (further != std::string::npos) {
        GuillemetHit open = findGuillemet(r, true, utf8, 0);
        GuillemetHit close = findGuillemet(r, false, utf8, 0);
        bool inside = open.pos != std::string::npos && close.pos != std::string::npos
                      && further > open.pos && further < close.pos;
        if (inside) {
            trace.line("Equal not in parentesis");
        } else {
            r.resize(further);
            cut = true;
        }
    }
    if (!cut)
        r += ' ';
    trace << "LIN: " << r << "\n";
    std::string result;
    GuillemetHit open = findGuillemet(r, true, utf8, 0);
    if (open.pos != std::string::npos) {
        std::size_t from = open.pos + open.len;
        GuillemetHit close = findGuillemet(r, false, utf8, from);
        result = r.substr(from, close.pos == std::string::npos ? std::string::npos : close.pos - from);
    } else if (r.find('"') != std::string::npos) {
        std::size_t b = r.find_first_not_of(" \t\"");
        if (b != std::string::npos) {
            std::size_t q = r.find('"', b);
            result = r.substr(b, q == std::string::npos ? std::string::npos : q - b);
        }
    } else if (r.find_first_of(" \t") != std::string::npos) {
        // Any blank ends the value: a tab before the next parameter too.
        result = r.substr(0, r.find_first_of(" \t"));
    } else {
        result = r;
    }
    trace << "Param " << result << "\n";
    value = result;
    return !value.empty();
}

int ParseWholeNumber(const std::string& text, bool* ok)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(begin, &end, 10);
    bool good = end != begin && errno != ERANGE && v >= INT_MIN && v <= INT_MAX;
    if (ok)
        *ok = good;
    return good ? static_cast<int>(v) : 0;
}

void HeaderProgramLine(const std::string& line, bool withExt, orv::TraceWriter* trace)
{
    std::string type;
    outputMode = ParseParamLine(line, "type", type) ? type : "auto";
    std::string ext;
    if (withExt && ParseParamLine(line, "ext", ext))
        fileExt = ext;
}

void HeaderChartLine(const std::string& line, orv::TraceWriter* trace)
{
    std::string v;
    if (ParseParamLine(line, "num", v))
        chartNum = v;
    if (ParseParamLine(line, "name", v))
        chartName = v;
}

void HeaderFormatLine(const std::string& line, int file, orv::TraceWriter* trace)
{
    std::string v;
    if (ParseParamLine(line, "delim", v))
        setFormatBlock(file, "delim", {formatMark(v, "SE009")});
    if (ParseParamLine(line, "comm", v)) {
        if (trace)
            *trace << "PARAM: " << v << "\n";
        std::size_t us = v.find('_');
        if (us != std::string::npos) {
            commLine = v.substr(0, us);
            splitMarks(v.substr(us + 1), commStart, commEnd);
            if (trace)
                *trace << commLine << "|" << commStart << "|" << commEnd << "\n";
        }
        std::string mark = formatMark(v, "SE009");
        if (trace)
            *trace << "COM : " << mark << "\n";
        setFormatBlock(file, "comm", {mark});
    }
    if (ParseParamLine(line, "info", v)) {
        bool ok = false;
        int n = ParseWholeNumber(v, &ok);
        if (ok && n == 1)
            setFormatBlock(file, "header", {});
        else if (ok && n == 2)
            setFormatBlock(file, "footer", {});
        else
            LogMessage("SE010", "", "");
    }
    if (ParseParamLine(line, "liner", v)) {
        if (trace)
            *trace << "LIN FOUND! " << line << "\n";
        setFormatBlock(file, "liner", {formatMark(v, "SE010")});
    }
    if (ParseParamLine(line, "inline", v))
        splitMarks(v, inlineSt, inlineEnd);
    // The format blocks always live in the parsed file's own entry.
    FD->try_emplace(file);
}

namespace {
const std::string kCopyMarks = "@@format inline=";

// The marks line's value as the parse reads it: the marks, or false.
bool copyMarksOf(const std::string& line, std::string& start, std::string& end)
{
    std::string value;
    if (line.compare(0, kCopyMarks.size(), kCopyMarks) != 0 || !ParseParamLine(line, "inline", value))
        return false;
    splitMarks(value, start, end);
    return true;
}
} // namespace

bool CopyMarksLine(const std::string& inlineStart, const std::string& inlineFinish, std::string& line)
{
    line.clear();
    if (inlineStart == "{" && inlineFinish == "}")
        return true;
    const std::string value = inlineStart + " " + inlineFinish;
    // Quoted, or between guillemets for marks holding a quote or "=": the
    // form kept is the one the parse reads back as these very marks.
    for (const std::string& form : {"\"" + value + "\"", "\u00ab" + value + "\u00bb"}) {
        std::string start, end;
        if (copyMarksOf(kCopyMarks + form, start, end) && start == inlineStart && end == inlineFinish) {
            line = kCopyMarks + form;
            return true;
        }
    }
    return false;
}

bool ReadCopyMarksLine(const std::string& line)
{
    std::string start, end;
    if (!copyMarksOf(line, start, end))
        return false;
    inlineSt = start;
    inlineEnd = end;
    return true;
}

void HeaderJobLine(const std::string& line, orv::TraceWriter* trace)
{
    ParseParamLine(line, "id", jobId);
    ParseParamLine(line, "name", jobName);
    ParseParamLine(line, "tag1", jobTag1);
    ParseParamLine(line, "tag2", jobTag2);
    ParseParamLine(line, "tag3", jobTag3);
}

void HeaderDocLine(const std::string& line, bool reducedParser, orv::TraceWriter* trace)
{
    std::string num = std::to_string(docBlocks.size() + 1);
    std::string tag = reducedParser ? "0" : "";
    std::string dofile = "0";
    ParseParamLine(line, "num", num);
    ParseParamLine(line, "tag", tag);
    ParseParamLine(line, "dofile", dofile);
    docNumber = ParseWholeNumber(num);
    docBlocks.try_emplace(docNumber, std::vector<std::string>{num, tag, dofile});
}

void HeaderProcLine(const std::string& line, orv::TraceWriter* trace)
{
    std::string v;
    defaultProc = ParseParamLine(line, "default", v) ? v : "NULL";
    if (trace)
        *trace << "DEF: " << defaultProc << "\n";
}

void HeaderMtypeLine(const std::string& line, int file, std::size_t lineNumber, orv::TraceWriter* trace)
{
    tolPlace = linePlace(file, static_cast<int>(lineNumber), line);
    std::string v;
    itol = ParseParamLine(line, "itol", v) ? v : "1.0,0,4,2";
    rtol = ParseParamLine(line, "rtol", v) ? v : "0.0,0,4,2";
}

void PrepareDatafileBlock(const std::string& line, std::string& name, int target,
                          std::vector<std::string>& lines, orv::TraceWriter* trace)
{
    std::string n;
    if (!ParseParamLine(line, "num", n)) {
        if (name.find("datafile_") != std::string::npos)
            n = name.substr(name.find('_') + 1);
        else
            n = std::to_string(rowComments.size() + 1);
    }
    if (name.find("datafile_") != std::string::npos)
        name = "datafile";
    BlockMap& blocks = (*FD)[target];
    auto it = blocks.find("datafile");
    if (it != blocks.end()) {
        // The block is stored back under "datafile" when its body ends, so its
        // lines are taken over rather than copied: a deck of many datafile
        // blocks then parses in linear time.
        if (name == "datafile")
            lines = std::move(it->second);
        else
            lines = it->second;
    }
    std::string ext;
    if (ParseParamLine(line, "ext", ext))
        rtrim(ext, " \t\r\n");
    else
        ext.clear();
    if (fileExt.empty())
        fileExt = ext;
    bool ok = false;
    int number = ParseWholeNumber(n, &ok);
    // Numbers below 1 or absurdly large name no comment slot; the block itself is kept.
    if (ok && number >= 1 && number <= kMaxDatafileNumber) {
        if (rowComments.size() < static_cast<std::size_t>(number))
            rowComments.resize(static_cast<std::size_t>(number), "NULL");
        std::string comm;
        if (ParseParamLine(line, "comm", comm))
            rowComments[static_cast<std::size_t>(number) - 1] = comm;
    }
    lines.push_back("##" + n + " " + ext);
    if (trace)
        *trace << "DATAFILE: " << n << " " << ext << "\n";
}

void ProcessorLine(const std::string& line, orv::TraceWriter* trace)
{
    // Number, name, then the comment: the rest of the line, blanks and all.
    std::vector<std::string> parts = macroWords(line);
    if (parts.size() < 3) {
        LogMessage("PE019", line, "");
        parts.resize(3);
    }
    procNames.push_back(parts[1]);
}

void CompleteProcBlock(orv::TraceWriter* trace)
{
    if (trace)
        *trace << "PROCS: " << static_cast<unsigned long long>(procNames.size()) << " " << defaultProc << "\n";
    if (procNames.empty())
        return;
    if (defaultProc == "NULL") {
        defaultProc = procNames[0];
    } else {
        bool ok = false;
        int n = ParseWholeNumber(defaultProc, &ok);
        if (ok && n >= 1 && static_cast<std::size_t>(n) <= procNames.size()) {
            defaultProc = procNames[static_cast<std::size_t>(n) - 1];
        } else {
            LogMessage("PE021", defaultProc, std::to_string(procNames.size()));
            // No processor matches: the runs then ask for one.
            defaultProc = "NULL";
        }
    }
    if (trace)
        *trace << "DEFAULT: " << defaultProc << "\n";
}

void CompleteDocBlock(std::string& name, const std::vector<std::string>& lines, orv::TraceWriter* trace)
{
    auto it = docBlocks.find(docNumber);
    if (it == docBlocks.end())
        it = docBlocks.emplace(docNumber, std::vector<std::string>{std::to_string(docNumber), "", "0"}).first;
    it->second.insert(it->second.end(), lines.begin(), lines.end());
    name = "doc_" + it->second[0];
}

void CompleteChartBlock(const std::vector<std::string>& lines, orv::TraceWriter* trace)
{
    std::vector<std::string> axes;
    std::vector<std::string> descriptions;
    for (const auto& line : lines) {
        const bool utf8 = isUtf8Text(line);
        GuillemetHit open = findGuillemet(line, true, utf8, 0);
        std::string axis = open.pos == std::string::npos ? line : line.substr(0, open.pos);
        // Blanks before the line belong to no field.
        axis.erase(0, std::min(axis.find_first_not_of(" \t"), axis.size()));
        std::string description = open.pos == std::string::npos ? line : line.substr(open.pos + open.len);
        // Trailing blanks, tabs and opening guillemets off the axis, closing
        // guillemets and the blanks after the line off the description.
        stripTrailing(axis, true, utf8, " \t");
        rtrim(description, " \t");
        stripTrailing(description, false, utf8, "");
        if (trace)
            *trace << "CHART BASE: " << axis << "\n" << "CHART COMMENT: " << description << "\n";
        axes.push_back(axis);
        descriptions.push_back(description);
    }
    chartMap[ParseWholeNumber(chartNum)] = ChartInfo(chartName, axes, descriptions, chartNum);
    if (trace)
        *trace << "CHART ADDED " << static_cast<unsigned long long>(chartMap.size()) << "\n";
}
