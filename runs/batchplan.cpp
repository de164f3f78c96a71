// Reading a batch plan from the "list" and "loop" blocks.
#include "runs/batchplan.h"

#include "core/logger.h"
#include "macro/Macros.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "macro/macroreg.h"
#include "macro/sourcelines.h"
#include "platform/numbers.h"
#include "platform/trace.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r\n", i);
        if (start == std::string::npos)
            break;
        std::size_t end = line.find_first_of(" \t\r\n", start);
        if (end == std::string::npos)
            end = line.size();
        out.push_back(line.substr(start, end - start));
        i = end;
    }
    return out;
}

// A value word of a list line as written: literal for a quoted or a
// bracketed text, which is never an enum reference.
struct ListWord {
    std::string text;
    bool literal = false;
};

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end (one past) of the bracketed text that opens at from, brackets of
// both kinds counted and quoted texts inside skipped; npos when it never closes.
// A quote opens a text only where an item or a value begins (after a
// bracket, a comma or a colon): the apostrophe of [O'Brien, Smith] is a letter.
std::size_t bracketEnd(const std::string& line, std::size_t from)
{
    int depth = 0;
    char quote = 0;
    char before = 0; // the last character before c that is no blank
    for (std::size_t i = from; i < line.size(); ++i) {
        const char c = line[i];
        const char last = before;
        if (!blank(c))
            before = c;
        if (quote) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if ((c == '"' || c == '\'') &&
                   (last == '[' || last == '{' || last == ',' || last == ':')) {
            quote = c;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && --depth == 0) {
            return i + 1;
        }
    }
    return std::string::npos;
}

// Cuts a list line from from into values: at blanks and tabs, except that
// a word that begins with a double quote runs to its closing quote (the next
// double quote that a blank, a tab or the line's end follows, with the inner
// quotes before it paired) and gives the text between, blanks and inner
// quotes included; on an astr or jstr macro's line (brackets) a word that
// begins with [ or { runs to its matching bracket. false: a quote or a
// bracket is never closed.
bool listWords(const std::string& line, std::size_t from, bool brackets, std::vector<ListWord>& out)
{
    std::size_t i = from;
    for (;;) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (i == line.size())
            return true;
        ListWord w;
        std::size_t end = i;
        if (line[i] == '"') {
            // Inner quotes come in pairs ("say "hi" now"): a quote before a
            // blank that leaves one of them open is no closing quote.
            std::size_t q = i, inner = 0;
            for (;;) {
                const std::size_t next = line.find('"', q + 1);
                if (next == std::string::npos)
                    return false;
                if ((next + 1 == line.size() || blank(line[next + 1])) && inner % 2 == 0) {
                    q = next;
                    break;
                }
                ++inner;
                q = next;
            }
            w.text = line.substr(i + 1, q - i - 1);
            w.literal = true;
            end = q + 1;
        } else if (brackets && (line[i] == '[' || line[i] == '{')) {
            end = bracketEnd(line, i);
            if (end == std::string::npos || (end < line.size() && !blank(line[end])))
                return false;
            w.text = line.substr(i, end - i);
            w.literal = true;
        } else {
            while (end < line.size() && !blank(line[end]))
                ++end;
            w.text = line.substr(i, end - i);
        }
        out.push_back(std::move(w));
        i = end;
    }
}

// A list word: the text of a quoted or bracketed word, an enum's value, or
// the word.
struct ListValue {
    bool ok = true;
    bool isEnum = false;
    std::string value;
};

ListValue listValue(const ListWord& word, const Macros& store)
{
    ListValue v;
    if (word.literal) {
        v.value = word.text;
        return v;
    }
    const std::size_t open = word.text.find('[');
    if (open == std::string::npos) {
        v.value = word.text;
        return v;
    }
    v.isEnum = true;
    const MacroEnum* e = store.GetEnumRecord(word.text.substr(0, open));
    const std::size_t close = word.text.find(']', open + 1);
    const std::string index =
        word.text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    long long n = -1;
    bool digits = !index.empty() && index.find_first_not_of("0123456789") == std::string::npos;
    if (!e || !digits || !orv::parseInt(index, n) || n < 0 || n >= static_cast<long long>(e->values.size())) {
        v.ok = false;
        return v;
    }
    v.value = e->valueAt(static_cast<int32_t>(n));
    return v;
}

bool finiteNumber(const std::string& word, double& value)
{
    return orv::parseDouble(word, value) && std::isfinite(value);
}

bool wholeNumber(const std::string& word, long long& value)
{
    const std::size_t digits = (!word.empty() && (word[0] == '-' || word[0] == '+')) ? 1 : 0;
    return word.size() > digits && word.find_first_not_of("0123456789", digits) == std::string::npos &&
           orv::parseInt(word, value);
}

// A sign, then "0x" or "0X".
bool hexText(const std::string& t)
{
    const std::size_t from = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    return t.size() > from + 1 && t[from] == '0' && (t[from + 1] == 'x' || t[from + 1] == 'X');
}

// A loop's start or step held exactly: a plain decimal text, or a whole
// number in hexadecimal (0x20000000000001, which a double cannot hold).
bool exactLoopNumber(const std::string& t, orv::ExactDecimal& value)
{
    std::string decimal;
    return orv::parseExactDecimal(t, value) ||
           (orv::hexWholeDecimal(t, decimal) && orv::parseExactDecimal(decimal, value));
}

// The checked form of a loop line: start, then (step, count) pairs.
struct LoopLine {
    std::string name;
    std::string start;
    double startValue = 0;
    std::vector<std::pair<double, long long>> pairs;
    std::vector<std::string> steps;  // each pair's step as written
    long long count = 0;  // values the line gives
};

// The values after the start: the k-th of a pair is the pair's base plus k
// steps, worked out exactly in decimal where start and steps are decimal
// texts or hexadecimal whole numbers (1.0000001 + 0.0000001 is 1.0000002,
// never 1.000000), else in
// double; each written as its shortest text, without an exponent when none
// of the line's numbers has one (100000 100000 gives 200000, which Python
// reads as the int a single run gives, not 2e+05).
void appendLoopValues(const LoopLine& loop, std::vector<std::string>& out)
{
    orv::ExactDecimal base;
    bool exact = exactLoopNumber(loop.start, base);
    const auto noExponent = [](const std::string& t) {
        return t.find_first_of(hexText(t) ? "pP" : "eE") == std::string::npos;
    };
    bool fixed = noExponent(loop.start);
    for (const std::string& step : loop.steps)
        fixed = fixed && noExponent(step);
    double x = loop.startValue;
    for (std::size_t p = 0; p < loop.pairs.size(); ++p) {
        const auto [step, count] = loop.pairs[p];
        orv::ExactDecimal stepValue;
        exact = exact && exactLoopNumber(loop.steps[p], stepValue);
        for (long long k = 1; k <= count; ++k) {
            orv::ExactDecimal value;
            if (exact && orv::exactStep(base, stepValue, k, value)) {
                out.push_back(orv::formatExactDecimal(value, fixed));
                continue;
            }
            exact = false;
            // One rounding, so no product beyond a double's range on the way.
            out.push_back(orv::formatShortest(std::fma(static_cast<double>(k), step, x)));
        }
        // The next pair runs on from this one's last value.
        if (count > 0 && !(exact && orv::exactStep(base, stepValue, count, base)))
            exact = false;
        if (count > 0)
            orv::parseDouble(out.back(), x);
    }
}

// bad gets the field that is refused, when one is.
bool checkLoop(const std::vector<std::string>& w, LoopLine& loop, std::string& bad)
{
    if (w.size() < 2 || w.size() % 2 != 0)
        return false;  // no value at all, or a step without its count
    loop.name = w[0];
    loop.start = w[1];
    if (!finiteNumber(w[1], loop.startValue)) {
        bad = w[1];
        return false;
    }
    loop.count = 1;
    for (std::size_t i = 2; i + 1 < w.size(); i += 2) {
        double step = 0;
        long long count = 0;
        if (!finiteNumber(w[i], step) || !wholeNumber(w[i + 1], count)) {
            bad = finiteNumber(w[i], step) ? w[i + 1] : w[i];
            return false;
        }
        loop.pairs.emplace_back(step, count);
        loop.steps.push_back(w[i]);
        if (count > 0)
            loop.count += count;
        if (loop.count > maxBatchIterations)
            return false;
    }
    return true;
}

// The position of value among the enum's choices: the same text, or for an
// enum of numbers the same number (a loop's 2 is the choice 2.0); -1 when
// it is none of them.
int choiceOf(const Macros& store, const std::string& name, const MacroEnum& e, const std::string& value)
{
    for (std::size_t k = 0; k < e.values.size(); ++k)
        if (e.values[k] == value)
            return static_cast<int>(k);
    const std::string type = store.typeCheck(name);
    // An int's choices are whole numbers, compared as such: two above 2^53
    // may be one double (0x20000000000001 is no 9007199254740992).
    std::string whole, choice;
    if (type == "int") {
        if (!MacroValueText(type, value, whole))
            return -1;
        for (std::size_t k = 0; k < e.values.size(); ++k)
            if (MacroValueText(type, e.values[k], choice) && choice == whole)
                return static_cast<int>(k);
        return -1;
    }
    double v = 0, c = 0;
    if (type.find("str") != std::string::npos || !finiteNumber(value, v))
        return -1;
    for (std::size_t k = 0; k < e.values.size(); ++k)
        if (finiteNumber(e.values[k], c) && c == v)
            return static_cast<int>(k);
    return -1;
}

} // namespace

bool readBatchPlan(const std::vector<std::string>& listLines, const std::vector<std::string>& loopLines,
                   const Macros& store, BatchPlan& plan, orv::TraceWriter* trace)
{
    plan = BatchPlan();
    auto refuse = [&](const std::string& line) {
        plan = BatchPlan();
        plan.badLine = line;
        return false;
    };

    // A line must set a macro of the file: a mistyped name would run every
    // iteration alike, with a value no line gave.
    const auto refuseName = [&](const std::string& line, const std::string& name) {
        refuse(line);
        plan.badName = name;
        plan.noMacro = true;
        return false;
    };
    const auto isMacro = [&](const std::string& name) {
        return store.hasMacroValue(name) || store.GetEnumRecord(name) != nullptr;
    };
    // Every line is checked first, so a refused plan makes no value.
    std::vector<std::pair<std::string, std::vector<ListValue>>> lists;
    for (const std::string& line : listLines) {
        const std::vector<std::string> head = words(line);
        if (head.empty())
            return refuse(line);
        const std::string& name = head[0];
        const std::string type = store.hasMacroValue(name) ? store.typeCheck(name) : std::string();
        std::vector<ListWord> w;
        const std::size_t from = line.find_first_not_of(" \t") + name.size();
        if (!listWords(line, from, type == "astr" || type == "jstr", w) || w.empty() ||
            static_cast<long long>(w.size()) > maxBatchIterations)
            return refuse(line);
        if (!isMacro(name))
            return refuseName(line, name);
        std::vector<ListValue> values;
        for (const ListWord& word : w) {
            values.push_back(listValue(word, store));
            if (!values.back().ok) {
                refuse(line);
                plan.badValue = word.text;
                return false;
            }
        }
        lists.emplace_back(name, std::move(values));
    }
    std::vector<LoopLine> loops;
    for (const std::string& line : loopLines) {
        LoopLine loop;
        std::string bad;
        if (!checkLoop(words(line), loop, bad)) {
            refuse(line);
            plan.badValue = bad;
            return false;
        }
        if (!isMacro(loop.name))
            return refuseName(line, loop.name);
        loops.push_back(std::move(loop));
    }

    // The line that gave each variable its values, for a refused value.
    std::map<std::string, const std::string*> sources;
    for (std::size_t k = 0; k < lists.size(); ++k) {
        const auto& [name, values] = lists[k];
        sources[name] = &listLines[k];
        std::vector<std::string>& out = plan.batchVars[name];
        out.clear();
        for (const ListValue& v : values) {
            out.push_back(v.value);
            if (v.isEnum && trace)
                *trace << "ENUM " << name << " " << v.value << "\n";
        }
        plan.iterations = std::max(plan.iterations, static_cast<int>(values.size()));
    }
    for (std::size_t k = 0; k < loops.size(); ++k) {
        const LoopLine& loop = loops[k];
        sources[loop.name] = &loopLines[k];
        std::vector<std::string>& out = plan.batchVars[loop.name];
        out.clear();
        out.reserve(static_cast<std::size_t>(loop.count));
        out.push_back(loop.start);
        appendLoopValues(loop, out);
        plan.iterations = std::max(plan.iterations, static_cast<int>(loop.count));
        if (trace) {
            *trace << "LOOP " << loop.name << ":";
            for (const std::string& v : out)
                *trace << " " << v;
            *trace << "\n";
        }
    }
    // A value its macro refuses: the plan is refused, naming the line, the
    // macro and the value (copied first: refusing clears the plan).
    const auto refuseValue = [&](const std::string& name, const std::string& v, const std::string& type,
                                 bool noChoice) {
        const std::string line = *sources.at(name), value = v, macro = name;
        refuse(line);
        plan.badName = macro;
        plan.badValue = value;
        plan.badType = type;
        plan.noChoice = noChoice;
        return false;
    };
    // An int takes whole numbers only, by the rule its own blocks follow,
    // and each is kept as the whole number it is (a loop's 2.000000 as 2):
    // the processor's arguments and the session files get what its data
    // files and Python get.
    // A real takes finite numbers, each as the text every place gets
    // (MacroValueText).
    for (auto& [name, values] : plan.batchVars) {
        const std::string type = store.typeCheck(name);
        if (!store.hasMacroValue(name) || (type != "int" && type != "real"))
            continue;
        for (std::string& v : values) {
            if (!MacroValueText(type, v, v))
                return refuseValue(name, v, type, false);
        }
    }
    // An enum takes its choices only: any other value would leave its
    // selection as it was and run that choice again, unseen.
    for (auto& [name, values] : plan.batchVars) {
        const MacroEnum* e = PlanEnum(store, name);
        if (!e)
            continue;
        for (std::string& v : values) {
            const int k = choiceOf(store, name, *e, v);
            if (k < 0)
                return refuseValue(name, v, std::string(), true);
            v = e->values[static_cast<std::size_t>(k)];
        }
    }
    for (const LoopLine& loop : loops)
        plan.loopVars.insert(loop.name);
    return true;
}

bool readBatchPlan(int file, BatchPlan& plan, orv::TraceWriter* trace)
{
    static const Macros empty;
    const Macros& store = (macrores && file >= 0 && static_cast<std::size_t>(file) < macrores->size())
                              ? (*macrores)[static_cast<std::size_t>(file)]
                              : empty;
    const std::vector<std::string> list = GetBlockData(file, "list"), loop = GetBlockData(file, "loop");
    if (readBatchPlan(list, loop, store, plan, trace))
        return true;
    // The refusal names where the line stands.
    for (const auto& [lines, key] : {std::pair(&list, "list"), std::pair(&loop, "loop")}) {
        const auto at = std::find(lines->begin(), lines->end(), plan.badLine);
        if (at != lines->end()) {
            const auto i = static_cast<std::size_t>(at - lines->begin());
            plan.badLine = linePlace(file, lineOfElement(GetBlockLines(file, key), i), plan.badLine);
            break;
        }
    }
    return false;
}

void LogPlanRefusal(const BatchPlan& plan)
{
    if (plan.noMacro)
        LogMessage("PF009", plan.badName, plan.badLine);
    else if (plan.noChoice)
        LogMessage("PF008", plan.badName, withPlace(plan.badValue, plan.badLine));
    else if (!plan.badName.empty())
        LogValueRefusal(plan.badType, plan.badName, plan.badValue, plan.badLine);
    else
        LogMessage("PF005", plan.badValue.empty() ? plan.badLine : plan.badValue + " : " + plan.badLine, "");
}

const std::string& batchValue(const std::vector<std::string>& values, int iteration)
{
    static const std::string none;
    if (values.empty())
        return none;
    if (iteration < 0)
        return values.front();
    return static_cast<std::size_t>(iteration) < values.size() ? values[static_cast<std::size_t>(iteration)] : values.back();
}

MacroEnum* PlanEnum(Macros& store, const std::string& name)
{
    return const_cast<MacroEnum*>(PlanEnum(static_cast<const Macros&>(store), name));
}

const MacroEnum* PlanEnum(const Macros& store, const std::string& name)
{
    return store.hasMacroValue(name) ? nullptr : store.GetEnumRecord(name);
}

void SelectPlanEnums(Macros& store, const BatchVars& vars, int iteration)
{
    for (const auto& [name, values] : vars) {
        MacroEnum* e = PlanEnum(store, name);
        if (!e)
            continue;
        const int k = choiceOf(store, name, *e, batchValue(values, iteration));
        if (k >= 0)
            e->current = k;
    }
}

std::map<std::string, std::string> PlanMacrosAsWritten(Macros& store, const BatchVars&)
{
    std::map<std::string, std::string> out = store.values;
    // Every enum's choice the run used, the plan's or the file's own.
    for (const auto& entry : store.enums)
        if (const MacroEnum* e = PlanEnum(store, entry.first))
            out[entry.first] = e->valueAt(e->current);
    return out;
}

PlanEnumChoices::PlanEnumChoices(std::function<int()> file, const BatchVars& vars) : file_(std::move(file))
{
    Macros* s = store();
    if (!s)
        return;
    for (const auto& entry : vars)
        if (const MacroEnum* e = PlanEnum(*s, entry.first))
            saved_[entry.first] = e->current;
}

PlanEnumChoices::~PlanEnumChoices()
{
    Macros* s = saved_.empty() ? nullptr : store();
    if (!s)
        return;
    for (const auto& [name, current] : saved_)
        if (MacroEnum* e = PlanEnum(*s, name))
            e->current = current;
}

Macros* PlanEnumChoices::store() const
{
    const int file = file_();
    return macrores && file >= 0 && static_cast<std::size_t>(file) < macrores->size()
               ? &(*macrores)[static_cast<std::size_t>(file)]
               : nullptr;
}
