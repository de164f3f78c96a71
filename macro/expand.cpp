// Text expansion: words and delimiters, inline expressions, macro values.
#include "macro/expand.h"

#include "core/globals.h"
#include "core/logger.h"
#include "core/valuecheck.h"
#include "libs/bridge/KelApi.h"
#include "macro/directives.h"
#include "macro/macrocreate.h"
#include "macro/macroglobals.h"
#include "macro/macroreg.h"
#include "macro/parsedheader.h"
#include "macro/pyengine.h"
#include "platform/numbers.h"
#include "platform/trace.h"
#include "platform/paths.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

namespace {

const std::size_t npos = std::string::npos;

struct DelimSet {
    std::array<bool, 256> is{};
    std::string text;
    bool operator()(char c) const { return is[static_cast<unsigned char>(c)]; }
};

DelimSet delimiterSet(int file)
{
    DelimSet d;
    d.text = "\t ,;";
    if (CheckBlock(file, "delim")) {
        std::vector<std::string> block = GetBlockData(file, "delim");
        if (!block.empty())
            d.text = block[0];
    }
    if (d.text.find(' ') != npos && d.text.find('\t') == npos)
        d.text += '\t';
    for (char c : d.text)
        d.is[static_cast<unsigned char>(c)] = true;
    return d;
}

// Cuts line into words; delims has one entry more than words (D0 first).
// Both are views into line: a large deck cuts each line without allocating.
// A word is a run of characters between delimiters; an inline expression in
// it runs to its end mark, so delimiters inside the expression stay in the
// word, and so does text joined to either side of it ("N{i}", "{a}x{b}").
void cutLine(std::string_view line, const DelimSet& d, std::vector<std::string_view>& words,
             std::vector<std::string_view>& delims)
{
    words.clear();
    delims.clear();
    const bool marks = !inlineSt.empty() && !inlineEnd.empty();
    std::size_t st = marks ? line.find(inlineSt) : npos; // next start mark at or after i
    const std::size_t n = line.size();
    std::size_t i = 0;
    for (;;) {
        const std::size_t runFrom = i;
        while (i < n && d(line[i]))
            ++i;
        delims.push_back(line.substr(runFrom, i - runFrom));
        if (i == n)
            return;
        if (st < i)
            st = line.find(inlineSt, i);
        const std::size_t wordFrom = i;
        while (i < n && !d(line[i])) {
            if (i != st) {
                ++i;
                continue;
            }
            const std::size_t close = line.find(inlineEnd, st + inlineSt.size());
            if (close == npos) {
                st = npos; // no expression closes from here on
                ++i;
                continue;
            }
            i = close + inlineEnd.size();
            st = line.find(inlineSt, i);
        }
        words.push_back(line.substr(wordFrom, i - wordFrom));
    }
}

double partNumber(const std::vector<std::string>& desc, std::size_t i)
{
    if (i >= desc.size())
        return 0.0;
    std::size_t used = 0;
    double v = orv::parseDoublePrefix(desc[i], &used);
    return used ? v : 0.0;
}

// Digit counts come from user text ("real 1 0 1e12 2"): clamped into int
// instead of overflowing the conversion or the sum.
long long partInt(const std::vector<std::string>& desc, std::size_t i)
{
    const double v = partNumber(desc, i);
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<long long>(v);
}

int digitCount(const std::vector<std::string>& desc)
{
    const long long sum = partInt(desc, 3) + partInt(desc, 4);
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, sum)));
}

// Tells without a lookup that most words name no macro: a word can only be a
// name of the store when some name has its first byte and its length (from
// 63 bytes on, one class). Words that pass are looked up as before.
class NameFilter {
public:
    explicit NameFilter(const Macros* store) : store_(store) { refresh(); }

    // Names are added while an expansion runs (an expression's setMacro):
    // the filter is built again when the store's size has changed.
    void refresh()
    {
        if (!store_ || (store_->values.size() == values_ && store_->enums.size() == enums_))
            return;
        values_ = store_->values.size();
        enums_ = store_->enums.size();
        lengths_.fill(0);
        for (const auto& entry : store_->values)
            add(entry.first);
        for (const auto& entry : store_->enums)
            add(entry.first);
    }

    bool mayName(std::string_view word) const
    {
        if (!store_)
            return false;
        if (word.empty())
            return true;
        return (lengths_[static_cast<unsigned char>(word[0])] & bit(word.size())) != 0;
    }

private:
    static std::uint64_t bit(std::size_t length) { return std::uint64_t(1) << std::min<std::size_t>(length, 63); }
    void add(const std::string& name)
    {
        if (!name.empty())
            lengths_[static_cast<unsigned char>(name[0])] |= bit(name.size());
    }

    const Macros* store_;
    std::size_t values_ = npos, enums_ = npos;
    std::array<std::uint64_t, 256> lengths_{};
};

// A line whose output is the line itself: no inline start mark, and no word
// that may name a macro. Most lines of a deck are such lines.
bool unchangedLine(std::string_view line, const DelimSet& d, const NameFilter& names)
{
    if (!inlineSt.empty() && !inlineEnd.empty() && line.find(inlineSt) != npos)
        return false;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && d(line[i]))
            ++i;
        const std::size_t from = i;
        while (i < line.size() && !d(line[i]))
            ++i;
        if (i > from && names.mayName(line.substr(from, i - from)))
            return false;
    }
    return true;
}

// A trace appended at every expansion keeps a large deck's text and lines
// only up to a bound.
constexpr std::size_t kTracedText = 64 * 1024;
constexpr std::size_t kTracedLines = 500;

} // namespace

void traceBoundedText(orv::TraceWriter& trace, const char* word, const std::string& text)
{
    trace << word;
    if (text.size() <= kTracedText) {
        trace << text << "\n";
        return;
    }
    trace.write(std::string_view(text).substr(0, kTracedText));
    trace << "\n... " << static_cast<unsigned long long>(text.size()) << " bytes\n";
}

std::string ResolveMacroWord(std::string& word, int file, Macros* store, orv::TraceWriter* trace)
{
    orv::TraceWriter own;
    if (!trace) {
        own.open(orv::joinPath(programDir, "logs/MacroLog.txt"), true);
        trace = &own;
    }
    if (!trace->isOpen())
        trace = nullptr;
    if (trace)
        trace->line("MACR TEST");
    if (!store) {
        if (file < 0 || macrores->size() < static_cast<std::size_t>(file) + 1)
            return std::string();
        store = &(*macrores)[static_cast<std::size_t>(file)];
    }
    if (trace)
        trace->line("STRING: " + word);
    if (macrores->empty())
        return std::string();
    // Most words name no macro: the map answers that before any number test.
    auto v = store->values.find(word);
    auto e = v == store->values.end() ? store->enums.find(word) : store->enums.end();
    if (v == store->values.end() && e == store->enums.end()) {
        if (trace)
            trace->line("THERE");
        return std::string();
    }
    // A number word ("inf", "1e3") is never a macro's name here.
    std::size_t used = 0;
    orv::parseDoublePrefix(word, &used);
    if (used == word.size() && !word.empty())
        return std::string();
    if (trace)
        trace->line("CHECK " + word);
    if (v != store->values.end()) {
        if (trace)
            trace->line("THIS");
        // A text goes out as written: a path's or a JSON text's backslashes
        // are part of it, as {x}, -param and the session files keep them.
        std::string value = store->GetMacro(word, false);
        if (trace) {
            trace->line("WORD: " + word);
            trace->line("VALUE:" + value);
        }
        word.clear();
        if (trace)
            trace->line("CONV: " + value);
        return value;
    }
    if (e != store->enums.end()) {
        if (trace)
            trace->line("ENUM " + word);
        const MacroEnum& rec = e->second;
        std::string value;
        if (rec.current >= 0 && static_cast<std::size_t>(rec.current) < rec.values.size())
            value = rec.values[static_cast<std::size_t>(rec.current)];
        word.clear();
        return value;
    }
    if (trace)
        trace->line("THERE");
    return std::string();
}

namespace {

// How a macro's values are written: its type and what its descriptor says.
struct ValueForm {
    std::string type;
    double absErr = 0.0;
    double relErr = 0.0;
    int digits = 0;
};

ValueForm valueFormOf(Macros& store, const std::string& name)
{
    ValueForm form;
    form.type = store.typeCheck(name);
    if (form.type.find("str") != npos)
        return form;
    const auto d = store.macroTypes.find(name);
    const std::vector<std::string>& desc =
        d != store.macroTypes.end() ? d->second : (form.type == "real" ? store.realSpec : store.intSpec);
    form.absErr = partNumber(desc, 1);
    form.relErr = partNumber(desc, 2);
    form.digits = digitCount(desc);
    return form;
}

std::string formatValue(const ValueForm& form, const std::string& value)
{
    if (form.type.find("str") != npos)
        return value;
    // A real is rounded from one form of its number, whichever text gave
    // it (2.5, 2.50 and 25e-1 write alike); the text itself goes elsewhere whole.
    double x = 0.0;
    if (form.type == "real" && macroNumber(value, x) && std::isfinite(x))
        return StrRound(macroRealText(value, x), form.absErr, form.relErr, form.digits, form.type);
    return StrRound(value, form.absErr, form.relErr, form.digits, form.type);
}

} // namespace

std::string FormatMacroValue(Macros& store, const std::string& name, const std::string& value)
{
    return formatValue(valueFormOf(store, name), value);
}

std::string GetLastMessage()
{
    if (!messageList || messageList->empty())
        return std::string();
    return messageList->back();
}

std::string parserTextNormalize(const std::string& text, int file, bool withoutMarks, Macros* store, BareWords bare,
                                const FileLines* fileLines)
{
    std::string result;
    parserTextNormalize(text, file, withoutMarks, store, result, bare, fileLines);
    return result;
}

void parserTextNormalize(const std::string& input, int file, bool withoutMarks, Macros* store, std::string& result,
                         BareWords bare, const FileLines* fileLines)
{
    if (&input == &result) {
        const std::string text = input;
        parserTextNormalize(text, file, withoutMarks, store, result, bare, fileLines);
        return;
    }
    // The file's own marks and settings, whatever tab was parsed last.
    UseFileHeader(file);
    const bool refLine = bare == BareWords::RefLine;
    result.clear();
    const std::size_t before = messageList->size();
    std::string unflagged;
    FileLines unflaggedLines;
    const std::string* unflaggedPtr = unflaggedText(input, file, unflagged, fileLines, &unflaggedLines);
    if (!unflaggedPtr || messageList->size() != before)
        return;
    const std::string& text = *unflaggedPtr;
    // The file's line of each line expanded, where the caller knows them.
    const FileLines* numbers = !fileLines ? nullptr : unflaggedPtr == &input ? fileLines : &unflaggedLines;

    orv::TraceWriter trace(orv::joinPath(logPath, "parserTextNormalize.txt"), true);
    trace.line("\n\nSTART " + std::string(withoutMarks ? "1" : "0") + " " + std::to_string(file));
    trace.line(store ? "MBAT MACRO" : "STANDART MACRO");
    Macros* words = store;
    if (!words && file >= 0 && static_cast<std::size_t>(file) < macrores->size())
        words = &(*macrores)[static_cast<std::size_t>(file)];

    const DelimSet delims = delimiterSet(file);
    trace.line("DELIMETERS:" + delims.text);
    trace.line("INLINES " + inlineSt + " " + inlineEnd);
    traceBoundedText(trace, "TEXT ", text);

    const bool liner = CheckBlock(file, "liner");
    std::string marker, comm = "//";
    if (liner) {
        std::vector<std::string> b = GetBlockData(file, "liner");
        marker = b.empty() ? std::string() : b[0];
        if (CheckBlock(file, "comm")) {
            std::vector<std::string> c = GetBlockData(file, "comm");
            if (!c.empty())
                comm = c[0];
        }
    }

    // Expressions run in this file's own module, against this file's store.
    const int previous = CKelApi::CurrentFile();
    CKelApi::SetCurrentFile(file);
    // Without an interpreter nothing is imported; each expression then
    // fails on its own (PE023 and ME003) and plain texts expand cleanly.
    PyObject* module = nullptr;
    if (pyStarted() && pythonAvailable) {
        EnsureFileModule(file);
        module = PythonLoad(macroModuleName(file));
    }
    result.reserve(text.size() + text.size() / 8);
    {
        Macros::TraceSession valueTrace;
        RoundingTraceSession roundingTrace;
        InlineEvaluator evaluator(module);
        orv::TraceWriter macroLog(orv::joinPath(programDir, "logs/MacroLog.txt"), true);
        orv::TraceWriter silent; // never opened: writes nothing
        NameFilter names(macrores->empty() ? nullptr : words);
        const bool markLines = liner && !withoutMarks;
        std::vector<std::string_view> ws, ds;
        std::string word, expr, outLine;
        // A deck names the same few macros thousands of times: the form of
        // each is read once, and again after an expression has set a value.
        std::map<std::string, ValueForm, std::less<>> forms;
        std::size_t lines = 0, expressions = 0, substitutions = 0;
        std::size_t start = 0;
        bool stopped = false;
        // Unchanged lines past the traced ones are copied in runs, each run
        // at once when a changed line or the end of the text comes.
        std::size_t runFrom = npos;
        auto endRun = [&](std::size_t upTo) {
            if (runFrom != npos)
                result.append(text, runFrom, upTo - runFrom);
            runFrom = npos;
        };
        while (start < text.size()) {
            std::size_t nl = text.find('\n', start);
            std::size_t end = nl == npos ? text.size() : nl;
            const std::string_view line(text.data() + start, end - start);
            const std::size_t lineFrom = start;
            start = nl == npos ? text.size() : nl + 1;
            ++lines;
            // Past the traced lines the per-line trace calls are skipped whole.
            const bool traced = lines <= kTracedLines;
            if (lines == kTracedLines + 1)
                trace.line("...");
            if (!traced) {
                names.refresh();
                if (unchangedLine(line, delims, names)) {
                    if (runFrom == npos)
                        runFrom = lineFrom;
                    if (nl == npos) {
                        endRun(text.size());
                        result += '\n';
                    }
                    continue;
                }
                endRun(lineFrom);
            }
            if (traced)
                trace << "LINE " << line << "\n";
            if (line.empty()) {
                result += '\n';
                continue;
            }
            cutLine(line, delims, ws, ds);
            if (traced) {
                trace << "PARTS NUM: " << static_cast<unsigned long>(ws.size()) << "\n";
                trace.line("PARTS");
                for (std::string_view w : ws)
                    trace << "Part: " << w << "\n";
                trace << "DELIMS " << static_cast<unsigned long>(ds.size()) << "\n";
                for (std::string_view d : ds)
                    trace << "Delim: " << d << "\n";
                trace << "POS: " << static_cast<unsigned long>(ds[0].size()) << "\n";
            }
            result += ds[0];
            // A marked line goes out after its marker, known only at the line's
            // end; every other line is written straight into the result.
            std::string& out = markLines ? outLine : result;
            const std::size_t lineStart = markLines ? 0 : result.size();
            outLine.clear();
            bool replaced = false;
            for (std::size_t i = 0; i < ws.size(); ++i) {
                const std::string_view w = ws[i];
                std::size_t s = w.find(inlineSt);
                std::size_t e = s == npos ? npos : w.find(inlineEnd, s + inlineSt.size());
                if (!inlineSt.empty() && !inlineEnd.empty() && s != npos && e != npos) {
                    // Each expression gives its value; the text joined to
                    // them ("N{i}", "{a}x{b}") stays as written.
                    std::size_t from = 0;
                    while (s != npos && e != npos) {
                        if (traced) {
                            trace.line("INLINE Candidate");
                            trace << "POS " << static_cast<unsigned long>(s) << " " << static_cast<unsigned long>(e)
                                  << "\n";
                        }
                        out.append(w, from, s - from);
                        expr.assign(w, s + inlineSt.size(), e - s - inlineSt.size());
                        const int fileLine = numbers && lines <= numbers->size() ? (*numbers)[lines - 1] : 0;
                        std::vector<std::string> set;
                        std::string value;
                        {
                            const SetMacroRecord record;
                            value = evaluator.eval(expr, fileLine);
                            set = std::move(record.names);
                        }
                        // A stop ends the expansion it was asked for: the
                        // expressions after it are not failed one by one.
                        if (value == "NULL" && orv::PythonStopped()) {
                            stopped = true;
                            break;
                        }
                        // What it set reaches {name} and the math lines
                        // after it, as it reaches the bare word.
                        if (!set.empty()) {
                            FollowScriptValues(file, set, {}, false);
                            forms.clear();
                        }
                        names.refresh(); // the expression may have set a new macro
                        ++expressions;
                        if (value == "NULL")
                            LogMessage("ME003", std::string(w), "");
                        if (traced)
                            trace << "Val " << value << "\n";
                        out += value;
                        from = e + inlineEnd.size();
                        s = w.find(inlineSt, from);
                        e = s == npos ? npos : w.find(inlineEnd, s + inlineSt.size());
                    }
                    if (stopped)
                        break;
                    out.append(w, from);
                    replaced = true;
                } else if (words && !(refLine && i == 0) && (traced || names.mayName(w))) {
                    word.assign(w);
                    std::string value = ResolveMacroWord(word, file, words, traced ? &macroLog : &silent);
                    if (word.empty()) {
                        if (traced)
                            trace << "Val " << value << "\n";
                        ++substitutions;
                        replaced = true;
                        if (refLine) {
                            out += value;
                        } else {
                            auto form = forms.find(w);
                            if (form == forms.end()) {
                                word.assign(w);
                                form = forms.emplace(word, valueFormOf(*words, word)).first;
                            }
                            out += formatValue(form->second, value);
                        }
                    } else {
                        if (traced)
                            trace.line("Same");
                        out += w;
                    }
                } else {
                    if (traced)
                        trace.line("Same");
                    out += w;
                }
                out += ds[i + 1];
                if (traced)
                    trace << std::string_view(out).substr(lineStart) << "\n";
            }
            if (stopped)
                break;
            out += '\n';
            if (traced)
                trace << "Line FINAL: " << std::string_view(out).substr(lineStart);
            if (!markLines)
                continue;
            if (replaced) {
                result += comm;
                result += marker;
                result += ' ';
                result += line;
                result += '\n';
            }
            result += outLine;
        }
        endRun(text.size());
        trace.line("LINES " + std::to_string(lines) + " INLINE " + std::to_string(expressions) + " MACRO " +
                   std::to_string(substitutions));
    }
    PythonRelease(module);
    CKelApi::SetCurrentFile(previous);
    traceBoundedText(trace, "", result);
}
