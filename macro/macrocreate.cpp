// Macro creation and the generated macro module's run.
#include "macro/macrocreate.h"

#include "core/generated.h"
#include "core/globals.h"
#include "core/logger.h"
#include "core/valuecheck.h"
#include "libs/bridge/KelApi.h"
#include "macro/Macros.h"
#include "macro/expand.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "macro/macroreg.h"
#include "macro/pydefs.h"
#include "macro/pyengine.h"
#include "macro/sourcelines.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace {

const std::size_t npos = std::string::npos;

// Module names written and run in this process.
std::set<std::string>& freshModules()
{
    static std::set<std::string> modules;
    return modules;
}

void grow(std::vector<std::string>& list, int file)
{
    if (list.size() < static_cast<std::size_t>(file) + 1)
        list.resize(static_cast<std::size_t>(file) + 1);
}

void growStores(int file)
{
    if (macrores->size() < static_cast<std::size_t>(file) + 1)
        macrores->resize(static_cast<std::size_t>(file) + 1);
}

bool present(const std::string& part) { return part.size() > 2; }

// A blank-only line (a hand-edited file's trailing line) declares nothing.
bool blankLine(const std::string& s) { return s.find_first_not_of(" \t\r") == npos; }

struct Creation {
    int file = 0;
    orv::TraceWriter trace;
    std::string editGetters;
    std::string mathGetters;
    std::string procedure;
    std::string enumPart;
    bool procFlag = false;
    bool initFlag = false;
    // The file's line of each line of macroLines, mathLines, the procedure
    // and the enum part of the file.
    FileLines macroFrom, mathFrom, procedureFrom, enumFrom;
};

// Per file (by its serial), where the lines of its script texts came from.
std::map<int, ScriptSources>& scriptSources()
{
    static std::map<int, ScriptSources> sources;
    return sources;
}

// What a file's module is made of, kept per file (by its serial) so that
// every run of the file (a single run, each run of a batch) writes its
// module one way, with that run's values.
struct ModuleParts {
    struct Binding {
        std::string name, assignment;
        int from = 0;
    };
    std::vector<Binding> edits;
    std::vector<std::pair<std::string, int>> enums;
    bool init = false;
};

std::map<int, ModuleParts>& moduleParts()
{
    static std::map<int, ModuleParts> parts;
    return parts;
}

// Appends add to text, and for each of its lines from to numbers.
void addLines(std::string& text, FileLines& numbers, const std::string& add, int from)
{
    text += add;
    numbers.insert(numbers.end(), static_cast<std::size_t>(CountLines(add)), from);
}

// Per file (by its serial, which a tab's close leaves alone), the value each
// edit-block number macro is bound to in the file's module: the store's text
// (MacroValueText).
std::map<int, std::map<std::string, std::string>>& editValues()
{
    static std::map<int, std::map<std::string, std::string>> values;
    return values;
}

// An int macro's Python name takes the whole number its store keeps once the
// value is stored, so scripts compute with a Python int, as getMacro gives.
std::string intRereadLine(const Macros& store, const std::string& name, const std::string& indent)
{
    if (store.typeCheck(name) != "int")
        return std::string();
    return indent + name + "=macroAPI.getMacro('" + name + "')\n";
}

bool pythonKeyword(const std::string& word)
{
    static const std::set<std::string> keywords = {
        "False", "None", "True", "and", "as", "assert", "async", "await", "break", "class", "continue", "def", "del",
        "elif", "else", "except", "finally", "for", "from", "global", "if", "import", "in", "is", "lambda",
        "nonlocal", "not", "or", "pass", "raise", "return", "try", "while", "with", "yield"};
    return keywords.count(word) > 0;
}

// A name a math line binds as a plain name: an identifier (letters beyond
// ASCII too, as Python takes them), no keyword. A target such as "x, y" or
// d['k'] is none.
bool boundName(const std::string& name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9') || pythonKeyword(name))
        return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
               static_cast<unsigned char>(ch) >= 0x80;
    });
}

// A name Python code can use as written: an ASCII identifier, no keyword.
bool pythonName(const std::string& name)
{
    return boundName(name) &&
           std::none_of(name.begin(), name.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
}

// A line ends the operation through this, as a failed text position would.
[[noreturn]] void malformed(const std::string& what, const std::string& line)
{
    throw std::out_of_range(what + ": " + line);
}

// Where a str value that follows its opening quote ends: at the first
// double quote that ends the line (blanks aside) or that blanks part from
// the comment's quote, so a text may hold quotes ("a "b" c" is a "b" c);
// without one, at its next double quote (npos: the text has none).
std::size_t strValueEnd(const std::string& s)
{
    for (std::size_t q = s.find('"'); q != npos; q = s.find('"', q + 1)) {
        const std::size_t next = s.find_first_not_of(" \t\r", q + 1);
        if (next == npos || (next > q + 1 && s[next] == '"'))
            return q;
    }
    return s.find('"');
}

// The brace that closes s's first one, braces in JSON texts skipped; the
// last brace when none does (npos: s has none).
std::size_t matchingBrace(const std::string& s)
{
    int depth = 0;
    bool text = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (text) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                text = false;
        } else if (c == '"') {
            text = true;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return i;
        }
    }
    return s.rfind('}');
}

// Edit-block value line; false ends the operation with PE005.
bool valueLine(Creation& c, const std::string& L, Macros& store, int from)
{
    c.trace.line(L);
    const std::string place = linePlace(c.file, from, L);
    std::string value, comment, rest;
    // Blanks or tabs, one or several, part the name from its value.
    const std::string name = firstField(L, &rest);
    const std::string type = store.typeCheck(name);
    // A text value is the field after the name, opening with its own mark:
    // a mark further on belongs to a comment, and the words before it would
    // be lost.
    if (type == "str") {
        if (rest.empty() || rest[0] != '"')
            malformed("str value without a double quote " + firstField(rest), place);
        std::string s = rest.substr(1);
        const std::size_t q2 = strValueEnd(s);
        value = s.substr(0, q2);
        if (q2 != npos && q2 + 1 < s.size())
            comment = s.substr(q2 + 1);
        if (comment.find('"') != npos) {
            std::size_t k = comment.find_first_not_of("\t\" ");
            if (k == npos) {
                comment.clear();
            } else if (comment.find('"') < k) {
                comment = comment.substr(k);
                std::size_t cq = comment.find('"');
                if (cq != npos)
                    comment = comment.substr(cq + 1);
            }
        }
    } else if (type == "astr" || type == "jstr") {
        const bool list = type == "astr";
        if (rest.empty() || rest[0] != (list ? '[' : '{'))
            malformed((list ? "astr value without [ " : "jstr value without { ") + firstField(rest), place);
        const std::string& s = rest;
        const char close = list ? ']' : '}';
        // A jstr runs to the brace that closes its first one, so a nested
        // object keeps its closing braces and a comment's braces stay out.
        std::size_t end = list ? s.rfind(close) : matchingBrace(s);
        value = end == npos ? std::string() : s.substr(0, end + 1);
        std::size_t last = s.rfind(close);
        if (last != npos) {
            std::size_t from = last + (s.find('\xBB') != npos ? 4 : 2);
            if (from < s.size())
                comment = s.substr(from);
        }
    } else {
        std::size_t q = L.find('"');
        std::string line = L;
        if (!rest.empty() && rest[0] == '"') {
            LogMessage("ME004", name, withPlace("", place));
            return false;
        }
        if (q != npos) {
            comment = L.substr(q + 1);
            std::size_t lq = comment.rfind('"');
            if (lq != npos)
                comment = comment.substr(lq + 1);
            line = L.substr(0, q);
        }
        firstField(line, &value);
        if (value.empty())
            malformed("value line without a value", place);
    }
    if (comment.find('"') != npos) {
        std::size_t k = comment.find_first_not_of("\" ");
        comment = k == npos ? std::string() : comment.substr(k);
    }
    // Blanks after the line's end belong to no field.
    comment.erase(comment.find_last_not_of(" \t") + 1);
    c.trace.line(name + "|" + value);
    growStores(c.file);
    if (!store.AddLog(value, name, place))
        return false;
    macroNameList.push_back(name);
    ++macroCount;
    store.AddCommLog(name, comment);
    grow(macroLines, c.file);

    std::string assignment;
    if (store.typeCheck(name).find("str") == npos) {
        const bool number = doubleCheck(value);
        c.trace.line(std::string("TEST: ") + (number ? "1" : "0") + " " + name);
        if (!number) {
            LogMessage("ME002", name, withPlace("", place));
            return false;
        }
        // Bound to the text the store keeps: an int's whole number (4.0 and
        // 1e3 as 4 and 1000, a Python int, as getMacro gives it), a real's
        // text as written or, where Python would not read that, its
        // shortest form (007 as 7).
        const std::string type = store.typeCheck(name);
        const std::string bound = type == "int" || type == "real" ? store.values[name] : value;
        editValues()[fileSerial(c.file)][name] = bound;
        assignment = name + "=" + bound;
    } else {
        // Text values go in as Python literals, whatever quotes or
        // backslashes they hold.
        assignment = name + "= str(" + orv::PyLiteral(value) + ")";
    }
    c.editGetters += name + "=macroAPI.getMacro('" + name + "')\n";
    c.trace.line("MACRO LINE " + assignment);
    moduleParts()[fileSerial(c.file)].edits.push_back({name, assignment, from});
    addLines(macroLines[static_cast<std::size_t>(c.file)], c.macroFrom, assignment + "\n", from);
    return true;
}

// Splits a math line holding a double quote into expression and comment.
std::string splitMathLine(const std::string& c, std::string& comment)
{
    static const char* ops = "-+=/*";
    std::size_t eq = c.find('=');
    const std::size_t e = eq == npos ? 0 : eq + 1;
    std::size_t q = c.find('"', e);
    bool inLiteral = true;
    bool done = false;
    std::size_t cut = e;

    std::size_t chPos = c.find_first_not_of("= \t", e);
    if (chPos != npos && c[chPos] != '"') {
        std::size_t firstQ = c.find('"');
        std::string t = c.substr(0, firstQ);
        std::size_t opAfterE = t.find_first_of(ops, e);
        std::size_t lastOp = t.find_last_of(ops);
        std::size_t lastOther = t.find_last_not_of("-+=/* ");
        if (opAfterE == npos || (lastOther != npos && lastOp < lastOther)) {
            cut = firstQ;
            comment = c.substr(firstQ + 1);
            done = true;
        }
    }
    while (q != npos && !done) {
        const std::size_t p = q;
        if (cut == e || !inLiteral) {
            inLiteral = true;
            q = c.find('"', p + 1);
        } else {
            std::size_t opAfterCut = c.find_first_of(ops, cut);
            std::size_t nextOp = c.find_first_of(ops, p + 1);
            std::size_t nextQ = c.find('"', p + 1);
            if (opAfterCut == npos || !(nextOp != npos && nextOp < nextQ)) {
                comment = p + 1 < c.size() ? c.substr(p + 1) : std::string();
                done = true;
            } else {
                inLiteral = false;
                q = nextQ;
            }
        }
        cut = p + 1;
    }
    return c.substr(0, cut);
}

// The names a script set among those set while a module ran: the store
// calls of the file's math lines are the lines' own.
std::vector<std::string> scriptSetNames(int file, const std::vector<std::string>& names)
{
    std::map<std::string, int> formulas;
    for (const MathLine& line : ReadMathLines(GetBlockData(file, "math")))
        for (const auto* list : {&line.stored, &line.guarded})
            for (const std::string& name : *list)
                ++formulas[name];
    std::vector<std::string> out;
    for (const std::string& name : names) {
        auto f = formulas.find(name);
        if (f != formulas.end() && f->second > 0)
            --f->second;
        else
            out.push_back(name);
    }
    return out;
}

// The Python text a stored value binds to, by the rule edit values follow:
// a text as a literal, an int's whole number, a real as its text where
// Python reads it so, else its shortest form. False for a value no Python
// number holds.
bool storedBinding(const Macros& store, const std::string& name, std::string& out)
{
    const auto v = store.values.find(name);
    if (v == store.values.end())
        return false;
    const std::string type = store.typeCheck(name);
    if (type.find("str") != npos) {
        out = "str(" + orv::PyLiteral(v->second) + ")";
        return true;
    }
    if (type == "int")
        return macroWholeText(v->second, out) == MacroWhole::Whole;
    if (orv::plainDecimalText(v->second, false)) {
        out = v->second;
        return true;
    }
    double x = 0.0;
    if (!macroNumber(v->second, x) || !std::isfinite(x))
        return false;
    out = orv::formatShortest(x);
    return true;
}

void mathLine(Creation& c, const MathLine& line, Macros& store, int from)
{
    if (line.blank)
        return; // an empty line sets nothing
    if (line.code.size() != line.text.size())
        c.trace.line("FINAL LINE: " + line.code);
    grow(mathLines, c.file);
    std::string& math = mathLines[static_cast<std::size_t>(c.file)];
    // The lines that store its values are the formula's too: a value that is
    // no number fails there.
    addLines(math, c.mathFrom, line.code + "\n" + MathStoreLines(line, &store, ""), from);
    for (const std::string& name : line.stored) {
        store.AddCommLog(name, line.comment);
        c.mathGetters += name + "=macroAPI.getMacro('" + name + "')\n";
        macroNameList.push_back(name);
    }
}

// The getter lines of getters whose names the definition's own scope does
// not declare global or nonlocal (a getter would stand before the
// declaration, which Python refuses).
std::string gettersFor(const std::string& getters, const PyDefinition& d, const std::string& indent)
{
    std::string out;
    for (std::size_t start = 0; start < getters.size();) {
        const std::size_t nl = getters.find('\n', start);
        const std::string line = getters.substr(start, nl - start + 1);
        start = nl == npos ? getters.size() : nl + 1;
        if (!d.declared.count(line.substr(0, line.find('='))))
            out += indent + line;
    }
    return out;
}

// getterMode: 0 none (func), 1 edit getters (func2), 2 edit and math (func3).
// numbers: the file's line of each element of S.
void scriptBlock(Creation& c, const std::vector<std::string>& S, const FileLines& numbers, int getterMode)
{
    const std::string getters = getterMode == 0 ? std::string()
                               : getterMode == 1 ? c.editGetters
                                                 : c.editGetters + c.mathGetters;
    const std::vector<PyDefinition> defs = PyDefinitions(S);
    // Per line, the definition whose header ends there, or whose one-line
    // body starts there, when getters go into it.
    std::map<std::size_t, const PyDefinition*> headerEnds, bodyStarts;
    std::set<std::size_t> carried; // backslash lines between such a colon and its body
    if (!getters.empty())
        for (const PyDefinition& d : defs) {
            headerEnds[d.colonLine] = &d;
            if (!d.inlineBody)
                continue;
            bodyStarts[d.bodyLine] = &d;
            for (std::size_t j = d.colonLine + 1; j < d.bodyLine; ++j)
                carried.insert(j);
        }
    // Line i into a text: every function starts by reading the macros back,
    // its getters the first statements of its body. A one-line definition
    // is split at the colon that ends its header, so they stand before the
    // statements that followed it.
    auto emit = [&](std::size_t i, std::string& into, FileLines& from) {
        const int at = lineOfElement(numbers, i);
        const auto h = headerEnds.find(i);
        const auto b = bodyStarts.find(i);
        const PyDefinition* split = h != headerEnds.end() && h->second->inlineBody ? h->second
                                    : b != bodyStarts.end()                       ? b->second
                                                                                  : nullptr;
        if (split) {
            if (i == split->colonLine)
                addLines(into, from,
                         S[i].substr(0, split->colon + 1) + "\n" + gettersFor(getters, *split, split->bodyIndent), at);
            if (i == split->bodyLine)
                addLines(into, from, split->bodyIndent + S[i].substr(split->bodyColumn) + "\n", at);
            return;
        }
        if (carried.count(i))
            return;
        addLines(into, from, S[i] + "\n", at);
        if (h != headerEnds.end())
            addLines(into, from, gettersFor(getters, *h->second, h->second->bodyIndent), at);
    };
    // The file's own checks and procedure are the top-level definitions of
    // those names, decorators and all, to the end of their bodies.
    std::map<std::size_t, const PyDefinition*> sections;
    for (const PyDefinition& d : defs)
        if (d.topLevel && (d.name == "proc_make" || d.name == "edit_proof" || d.name == "edit_info"))
            sections[d.first] = &d;
        else if (d.topLevel && d.name == "proc_init")
            c.initFlag = true;
    std::string blockProc;
    FileLines blockProcFrom;
    ScriptSources& sources = scriptSources()[fileSerial(c.file)];
    const std::size_t fi = static_cast<std::size_t>(c.file);
    std::size_t i = 0;
    while (i < S.size()) {
        const auto section = sections.find(i);
        if (section != sections.end()) {
            const PyDefinition& d = *section->second;
            std::string* target;
            FileLines* from;
            if (d.name == "proc_make") {
                c.trace.line("PROC");
                target = &blockProc;
                from = &blockProcFrom;
            } else if (d.name == "edit_proof") {
                c.trace.line("EDIT");
                grow(profres, c.file);
                target = &profres[fi];
                from = &sources.proof;
            } else {
                c.trace.line("EDIT");
                grow(infores, c.file);
                target = &infores[fi];
                from = &sources.info;
            }
            for (std::size_t j = i; j < d.end; ++j)
                emit(j, *target, *from);
            if (target == &blockProc) {
                c.procedure = blockProc;
                c.procedureFrom = blockProcFrom;
                c.procFlag = true;
                c.trace.line("PROC SCRIPT " + std::to_string(c.file) + " " + blockProc);
            }
            i = d.end;
            continue;
        }
        grow(scriptLines, c.file);
        emit(i, scriptLines[fi], sources.script);
        ++i;
    }
}

bool typeBlock(Creation& c, const std::vector<std::string>& lines, const FileLines& numbers, Macros& store,
               bool prop)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (blankLine(line))
            continue;
        const std::string place = linePlace(c.file, lineOfElement(numbers, i), line);
        std::size_t q = line.find('"');
        if (q != npos)
            line.erase(q);
        std::string descriptor;
        const std::string name = firstField(line, &descriptor);
        c.trace.line(name + "|" + descriptor);
        if (!(prop ? store.AddPTypeLog(name, descriptor, place) : store.AddTypeLog(name, descriptor, place)))
            return false;
        c.trace.line("CHECK ADDING " + name + " " +
                     ((prop ? store.hasPropType(name) : store.hasMacroType(name)) ? "1" : "0"));
    }
    return true;
}

// The pending Python error's report; its capture file is emptied.
std::string pendingPythonError()
{
    const std::string errFile = orv::joinPath(programDir, "logs/stderr0.txt");
    std::string text = orv::CapturePythonError(errFile);
    orv::writeFileAtomic(errFile, "", nullptr, orv::TargetLink::Refuse);
    return text;
}

// Reports a module's failure (report) as PE005.
std::string scriptFailure(orv::TraceWriter& trace, const std::string& modulePath, const std::string& report)
{
    trace.line("NO MODULE IMPORTED");
    trace.line("LINES: " + report);
    LogMessage("PE005", report, "");
    trace.line(modulePath + " error");
    return "PE005";
}

const char* kModuleHead = "import orvAPI as macroAPI \nimport math \nimport sys\n";

// Writes the file's module. One that cannot be written is said so (FE002),
// and the module the interpreter holds is no longer taken for the file's:
// the file's text is never blamed by an import of an earlier module, or of none.
bool writeFileModule(int file, const std::string& text)
{
    if (writeGeneratedFile(macroModulePath(file), text))
        return true;
    freshModules().erase(macroModuleName(file));
    return false;
}

// Writes and runs the minimal module of a file that has no Python parts.
bool writeAndRunMinimal(int file, orv::TraceWriter* trace)
{
    const std::string path = macroModulePath(file);
    ForgetModuleSource(macroModuleName(file) + ".py");
    if (!writeFileModule(file, kModuleHead + InlineEvalDefinition() + "\n"))
        return false;
    if (!pythonAvailable || !pyStarted())
        return true;
    PyObject* mod = nullptr;
    {
        const CurrentFileScope scripts(file);
        mod = RunScriptModule(macroModuleName(file));
    }
    if (!mod) {
        orv::TraceWriter none;
        scriptFailure(trace ? *trace : none, path, pendingPythonError());
        return false;
    }
    PythonRelease(mod);
    freshModules().insert(macroModuleName(file));
    return true;
}

// The file's module for one run: the creation's parts, each edit macro
// bound by bind (the creation's own binding where it gives none), every
// math line but those whose macro skip names, each enum as enumBind gives
// it (as the store chooses where it gives none). mathLineOf gets, per line
// of the module a math line wrote, that math line. Empty when the file has
// no Python parts.
LinedText fileModuleText(int file, const ModuleBinding& bind, const std::set<std::string>& skip,
                         std::map<int, std::string>* mathLineOf, const ModuleBinding& enumBind = nullptr)
{
    const std::size_t fi = static_cast<std::size_t>(file);
    const ModuleParts& parts = moduleParts()[fileSerial(file)];
    const Macros* store = macrores && fi < macrores->size() ? &(*macrores)[fi] : nullptr;
    const ScriptSources sources = FileScriptSources(file);
    const std::string script = fi < scriptLines.size() ? scriptLines[fi] : std::string();
    LinedText edits, enums, math;
    for (const ModuleParts::Binding& b : parts.edits) {
        const std::string own = bind ? bind(b.name) : std::string();
        edits.add((own.empty() ? b.assignment : own) + "\n", b.from);
    }
    if (store)
        for (const auto& [name, from] : parts.enums) {
            const std::string own = enumBind ? enumBind(name) : std::string();
            enums.add(own.empty() ? EnumBindingLine(*store, name, "") : own, from);
        }
    const std::vector<std::string> formulas = GetBlockData(file, "math");
    const FileLines mathFrom = GetBlockLines(file, "math");
    // A math line's code for this run: the names skip holds keep the run's
    // value, bound again after the line; a line that stores nothing else
    // does not run.
    const std::vector<MathLine> read = ReadMathLines(formulas);
    std::vector<std::string> mathCode(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const MathLine& m = read[i];
        if (m.blank)
            continue;
        std::set<std::string> kept;
        for (const std::string& name : m.stored)
            if (skip.count(name))
                kept.insert(name);
        if (!m.stored.empty() && kept.size() == m.stored.size())
            continue;
        std::string code = m.code + "\n" + MathStoreLines(m, store, "", kept);
        for (const std::string& name : kept) {
            const std::string own = bind ? bind(name) : std::string();
            if (!own.empty())
                code += own + "\n";
        }
        mathCode[i] = code;
        math.add(code, lineOfElement(mathFrom, i));
    }
    if (!present(edits.text()) && !present(enums.text()) && !present(script) && !present(math.text()))
        return LinedText();

    LinedText module;
    module.add(kModuleHead);
    if (present(sources.procedure)) {
        module.add(sources.procedure, sources.procedureFrom);
        module.add("\n");
    }
    if (present(edits.text()))
        module.add(edits);
    if (present(enums.text()))
        module.add(enums);
    if (present(script))
        module.add(script, sources.script);
    module.add(InlineEvalDefinition());
    if (present(math.text())) {
        if (mathLineOf) {
            // Each line a math line wrote names that math line.
            int at = CountLines(module.text());
            for (const std::string& lines : mathCode) {
                if (lines.empty())
                    continue;
                std::string shown = lines.substr(0, lines.find('\n'));
                shown.erase(shown.find_last_not_of(" \t") + 1);
                for (const int end = at + CountLines(lines); at < end;)
                    (*mathLineOf)[++at] = shown;
            }
        }
        module.add(math);
    }
    // The initialiser runs once everything above is bound and defined.
    if (parts.init && present(edits.text()))
        module.add("proc_init()\n");
    return module;
}

// Runs the file's module afresh from its file, as written: what its lines
// set through setMacro (proc_init's too, not the math lines' own) reaches
// the module's names and the math lines but those keep names. Null after a
// failure; report then holds Python's.
PyObject* loadFileModule(int file, const std::set<std::string>& keep, bool creation, std::string& report,
                         bool& followed)
{
    followed = true;
    PyObject* mod = nullptr;
    std::vector<std::string> sets;
    {
        const SetMacroRecord record;
        mod = RunScriptModule(macroModuleName(file));
        sets = record.names;
    }
    if (!mod) {
        report = pendingPythonError();
        return nullptr;
    }
    freshModules().insert(macroModuleName(file));
    followed = FollowScriptValues(file, scriptSetNames(file, sets), keep, creation);
    return mod;
}

// Calls the module's proc_make; what it sets reaches the module and the
// math lines but those keep names. False when it failed (report holds why)
// or what it set could not be followed (logged; report stays empty).
bool callProcMake(int file, PyObject* mod, const std::set<std::string>& keep, bool creation, std::string& report)
{
    std::vector<std::string> made;
    {
        const SetMacroRecord record;
        if (!CallModuleFunction(mod, "proc_make")) {
            report = pendingPythonError();
            return false;
        }
        made = record.names;
    }
    return FollowScriptValues(file, made, keep, creation);
}

std::string scriptStep(Creation& c, bool packet)
{
    const std::size_t fi = static_cast<std::size_t>(c.file);
    grow(macroLines, c.file);
    grow(scriptLines, c.file);
    grow(mathLines, c.file);
    const bool withProc = c.procFlag && present(c.procedure);
    if (withProc) {
        ScriptSources& sources = scriptSources()[fileSerial(c.file)];
        sources.procedure = c.procedure;
        sources.procedureFrom = c.procedureFrom;
    }
    moduleParts()[fileSerial(c.file)].init = c.initFlag;

    const LinedText module = fileModuleText(c.file, nullptr, {}, nullptr);
    const std::string& text = module.text();
    SetModuleSource(macroModuleName(c.file) + ".py", c.file, module.lines());
    c.trace.write("\n\n\n");
    c.trace.line(text);

    const std::string modulePath = macroModulePath(c.file);
    if (text.empty()) {
        // No parts: the file still gets a fresh module of its own, so its
        // inline expressions never run in another file's namespace.
        return writeAndRunMinimal(c.file, &c.trace) ? "" : "PE005";
    }

    if (!writeFileModule(c.file, text + "\n"))
        return "PE005";
    // Nothing reads these two back: one that cannot be written stops nothing,
    // but is said so.
    writeGeneratedFile(orv::joinPath(generatedScriptsFolder(), "macros_edit.py"),
                       withProc ? "import orvAPI as macroAPI\nimport math\n" + c.procedure + "\n" : std::string());
    if (withProc)
        writeGeneratedFile(orv::joinPath(generatedScriptsFolder(), "procScript.py"), "");

    if (!pythonAvailable || !pyStarted())
        return "";

    c.trace.line("SCRIPT " + modulePath + " CREATED");
    std::string report;
    bool followed = true;
    PyObject* mod = loadFileModule(c.file, {}, true, report, followed);
    if (!mod)
        return scriptFailure(c.trace, modulePath, report);
    if (!followed) {
        PythonRelease(mod);
        return "PE005";
    }

    orv::LineReader overrides("macroForm" + std::to_string(c.file) + ".txt");
    std::string line;
    while (overrides.isOpen() && overrides.next(line)) {
        if (line.size() <= 1)
            continue;
        std::size_t blank = line.find(' ');
        std::string name = line.substr(0, blank);
        std::string value = blank == npos ? std::string() : line.substr(blank + 1);
        c.trace.line("LINE " + line);
        c.trace.line(name + " " + value);
        (*macrores)[fi].AddLog(value, name);
    }

    if (c.procFlag && !packet) {
        const bool made = callProcMake(c.file, mod, {}, true, report);
        PythonRelease(mod);
        if (!made && !report.empty())
            return scriptFailure(c.trace, modulePath, report);
        c.trace.line("RES");
        return made ? "" : "PE005";
    }
    PythonRelease(mod);
    return "";
}

} // namespace

std::vector<MathLine> ReadMathLines(const std::vector<std::string>& lines)
{
    // Parsed once per text: a batch reads the same block in every run.
    static std::unordered_map<std::string, PythonBindings> parsed;
    const auto parse = [](const std::vector<std::string>& texts) {
        std::vector<std::string> unread;
        for (const std::string& t : texts)
            if (!parsed.count(t))
                unread.push_back(t);
        if (unread.empty() || !pyStarted())
            return;
        if (parsed.size() > 100000)
            parsed.clear();
        const std::vector<PythonBindings> read = ParseBindings(unread);
        for (std::size_t i = 0; i < unread.size(); ++i)
            parsed[unread[i]] = read[i];
    };
    const auto readable = [](const std::string& t) {
        const auto p = parsed.find(t);
        return p != parsed.end() && p->second.parsed;
    };
    std::vector<MathLine> out(lines.size());
    std::vector<std::string> codes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        MathLine& m = out[i];
        m.text = lines[i];
        if (blankLine(m.text))
            continue;
        m.blank = false;
        m.code = m.text;
        if (m.code.find('"') != npos)
            m.code = splitMathLine(m.text, m.comment);
        codes.push_back(m.code);
    }
    parse(codes);
    // A double quote the comment rule took for the comment's start may
    // belong to Python text (d["k"] = 1 " comment): the code is then the
    // whole line, else the line up to the first double quote that Python
    // reads as no part of it.
    std::vector<std::string> others;
    for (const MathLine& m : out)
        if (!m.blank && !readable(m.code) && m.text.find('"') != npos) {
            others.push_back(m.text);
            for (std::size_t q = m.text.find('"'); q != npos; q = m.text.find('"', q + 1))
                others.push_back(m.text.substr(0, q));
        }
    parse(others);
    for (MathLine& m : out) {
        if (m.blank)
            continue;
        if (!readable(m.code) && m.text.find('"') != npos) {
            std::size_t cut = readable(m.text) ? m.text.size() : npos;
            for (std::size_t q = m.text.find('"'); cut == npos && q != npos; q = m.text.find('"', q + 1))
                if (readable(m.text.substr(0, q)))
                    cut = q;
            if (cut != npos) {
                m.code = m.text.substr(0, cut);
                m.comment = cut < m.text.size() ? m.text.substr(cut + 1) : std::string();
            }
        }
        const auto code = parsed.find(m.code);
        if (code != parsed.end()) {
            m.stored = code->second.stored;
            m.guarded = code->second.guarded;
        }
    }
    return out;
}

std::string MathStoreLines(const MathLine& line, const Macros* store, const std::string& indent,
                           const std::set<std::string>& skip, const std::string& comma)
{
    std::string out;
    for (const std::string& name : line.stored) {
        if (skip.count(name))
            continue;
        out += indent + "macroAPI.setMacro('" + name + "'" + comma + name + ")\n";
        if (store)
            out += intRereadLine(*store, name, indent);
    }
    // A loop's, an import's or a branch's name: a macro when it holds a
    // number once the line ran; a module, a text or a name the line left
    // unbound stays the module's own.
    for (const std::string& name : line.guarded)
        if (!skip.count(name))
            out += indent + "try: macroAPI.setMacro('" + name + "'" + comma + name + ") if isinstance(" + name +
                   ",(int,float)) else None\n" + indent + "except NameError: pass\n";
    return out;
}

std::string FormulaModuleLines(std::string line, const Macros* store)
{
    const MathLine m = ReadMathLines({line}).front();
    return m.blank ? std::string() : m.code + "\n" + MathStoreLines(m, store, "");
}

std::string ReportedLine(const std::string& report, const std::string& frame, const std::string& function,
                         const std::map<int, std::string>& lineOf)
{
    std::string found;
    for (std::size_t at = report.find(frame); at != std::string::npos; at = report.find(frame, at + 1)) {
        const std::size_t from = at + frame.size();
        const std::size_t end = report.find_first_not_of("0123456789", from);
        const std::size_t stop = end == std::string::npos ? report.size() : end;
        int n = 0;
        if (stop == from || !orv::parseInt(report.substr(from, stop - from), n))
            continue;
        if (!function.empty() && report.compare(stop, function.size() + 5, ", in " + function) != 0)
            continue;
        const auto it = lineOf.find(n);
        found = it == lineOf.end() ? std::string() : it->second;
    }
    return found;
}

bool FollowScriptValues(int file, const std::vector<std::string>& names, const std::set<std::string>& keep,
                        bool creation)
{
    if (names.empty() || !macrores || file < 0 || static_cast<std::size_t>(file) >= macrores->size())
        return true;
    const CurrentFileScope scripts(file);
    Macros& store = (*macrores)[static_cast<std::size_t>(file)];
    const std::set<std::string> set(names.begin(), names.end());
    LinedText code;
    for (const std::string& name : set) {
        std::string bound;
        if (!pythonName(name) || !storedBinding(store, name, bound))
            continue;
        code.add(name + "=" + bound + "\n");
        if (creation) {
            auto& edit = editValues()[fileSerial(file)];
            const auto e = edit.find(name);
            if (e != edit.end())
                e->second = bound;
        }
    }
    // The math lines again, in their order, from the values just bound; the
    // code's line numbers name the math line each came from.
    std::map<int, std::string> lineOf;
    int codeLines = CountLines(code.text());
    const std::vector<std::string> formulas = GetBlockData(file, "math");
    const FileLines from = GetBlockLines(file, "math");
    const std::vector<MathLine> read = ReadMathLines(formulas);
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        const MathLine& m = read[i];
        if (m.blank || std::any_of(m.stored.begin(), m.stored.end(),
                                   [&](const std::string& n) { return set.count(n) || keep.count(n); }))
            continue;
        const std::string lines = m.code + "\n" + MathStoreLines(m, &store, "");
        std::string shown = lines.substr(0, lines.find('\n'));
        shown.erase(shown.find_last_not_of(" \t") + 1);
        for (const int end = codeLines + CountLines(lines); codeLines < end;)
            lineOf[++codeLines] = shown;
        code.add(lines, lineOfElement(from, i));
    }
    return RunAgainInFileModule(file, code, lineOf);
}

bool RunAgainInFileModule(int file, const LinedText& code, const std::map<int, std::string>& formulas)
{
    if (code.text().empty() || !pythonAvailable || !pyStarted())
        return true;
    // Run under a name of its own, whose lines lead back to the file's.
    const std::string source = macroModuleName(file) + "_again.py";
    SetModuleSource(source, file, code.lines());
    std::string report;
    if (PythonExecIn(macroModuleName(file), code.text(), &report, orv::joinPath(generatedScriptsFolder(), source)))
        return true;
    // Say which math line failed, not a function the file never had.
    const std::string line = ReportedLine(report, "/" + source + "\", line ", "", formulas);
    if (line.empty())
        LogMessage("PE008", report, "");
    else
        LogMessage("PE034", tabFileName(file), line + "\nError text : " + report);
    return false;
}

bool BoundName(const std::string& name) { return boundName(name); }

bool PythonKeyword(const std::string& word) { return pythonKeyword(word); }

std::string IntRereadLine(const Macros& store, const std::string& name, const std::string& indent)
{
    return intRereadLine(store, name, indent);
}

std::string EnumBindingLine(const Macros& store, const std::string& name, const std::string& indent)
{
    const MacroEnum* record = store.GetEnumRecord(name);
    if (!record || !pythonName(name))
        return std::string();
    // A number type whose selected value is a word stays unbound, as before:
    // getMacro would refuse it and fail the whole module.
    const std::string type = store.typeCheck(name);
    const std::string choice = record->valueAt(record->current);
    double unused = 0.0;
    if (type.find("str") == npos && !macroNumber(choice, unused))
        return std::string();
    // A number choice is bound by the rule of an edit text: 10 is the
    // Python int 10, as an edit value 10 is, not the float 10.0.
    std::string bound;
    if ((type == "real" || type == "int") && MacroValueText(type, choice, bound))
        return indent + name + "=" + bound + "\n";
    return indent + name + "=macroAPI.getMacro(" + orv::PyLiteral(name) + ")\n";
}

std::string EnumChoiceExpression(const Macros& store, const std::string& name, const std::string& choice)
{
    const std::string type = store.typeCheck(name);
    std::string bound;
    if ((type == "real" || type == "int") && MacroValueText(type, choice, bound))
        return bound;
    return "str(" + orv::PyLiteral(choice) + ")";
}

std::string MacroEditValue(int file, const std::string& name)
{
    const auto f = editValues().find(fileSerial(file));
    if (f == editValues().end())
        return std::string();
    const auto v = f->second.find(name);
    return v == f->second.end() ? std::string() : v->second;
}

std::string InlineEvalDefinition() { return "def inline_eval(line):\n\treturn str(eval(line))\n"; }

ScriptSources FileScriptSources(int file)
{
    const auto s = scriptSources().find(fileSerial(file));
    return s == scriptSources().end() ? ScriptSources() : s->second;
}

namespace {

// Files' modules dropped so far (each parse drops the file's first).
unsigned long long modulesForgotten = 0;

// What a file's parse left: the stamp, and the store's values and choices
// its module was given.
struct AsParsed {
    unsigned long long stamp = 0;
    std::map<std::string, std::string> values;
    std::map<std::string, int32_t> choices;
};

// Per file, by its serial.
std::map<int, AsParsed>& parsedAt()
{
    static std::map<int, AsParsed> m;
    return m;
}

std::map<std::string, int32_t> choicesOf(const Macros& store)
{
    std::map<std::string, int32_t> out;
    for (const auto& e : store.enums)
        out[e.first] = e.second.current;
    return out;
}

const Macros* storeOf(int file)
{
    return macrores && file >= 0 && static_cast<std::size_t>(file) < macrores->size()
        ? &(*macrores)[static_cast<std::size_t>(file)]
        : nullptr;
}

} // namespace

unsigned long long PythonStateStamp() { return (modulesForgotten << 32) | orv::PythonCallCount(); }

void NoteModuleAsParsed(int file)
{
    const Macros* store = storeOf(file);
    if (!store)
        return;
    parsedAt()[fileSerial(file)] = AsParsed{PythonStateStamp(), store->values, choicesOf(*store)};
}

bool ModuleAsParsed(int file)
{
    const auto at = parsedAt().find(fileSerial(file));
    const Macros* store = storeOf(file);
    // Nothing ran since, and no value or choice was changed without Python.
    return at != parsedAt().end() && store && at->second.stamp == PythonStateStamp() &&
           at->second.values == store->values && at->second.choices == choicesOf(*store);
}

bool RunProcMakeAgain(int file)
{
    const ScriptSources sources = FileScriptSources(file);
    if (!present(sources.procedure) || !pythonAvailable || !pyStarted())
        return true;
    const CurrentFileScope scripts(file);
    LabelClear(file);
    std::vector<std::string> made;
    bool ran = false;
    {
        const SetMacroRecord record;
        std::string report;
        ran = PythonExecIn(macroModuleName(file), "proc_make()\n", &report);
        if (!ran)
            LogMessage("PE035", "proc_make()", report);
        made = record.names;
    }
    return FollowScriptValues(file, made, {}, false) && ran;
}

namespace {

// The file's module for one run written and run afresh. Null when it could
// not be written (written false, logged), failed (report holds Python's), or
// there is nothing to run.
PyObject* freshFileModule(int file, const ModuleBinding& bind, const ModuleBinding& enumBind,
                          const std::set<std::string>& planned, std::map<int, std::string>& lineOf,
                          std::string& report, bool& written, bool& followed)
{
    written = true;
    followed = true;
    const LinedText module = fileModuleText(file, bind, planned, &lineOf, enumBind);
    // No Python parts: the module every run uses is the one its creation made.
    if (module.text().empty()) {
        EnsureFileModule(file);
        return nullptr;
    }
    SetModuleSource(macroModuleName(file) + ".py", file, module.lines());
    if (!writeFileModule(file, module.text() + "\n")) {
        written = false;
        return nullptr;
    }
    if (!pythonAvailable || !pyStarted())
        return nullptr;
    return loadFileModule(file, planned, false, report, followed);
}

} // namespace

bool RunFileModuleForRun(int file, const ModuleBinding& bind, const std::set<std::string>& planned)
{
    const CurrentFileScope scripts(file);
    LabelClear(file);
    std::map<int, std::string> lineOf;
    std::string report;
    bool written = true, followed = true;
    PyObject* mod = freshFileModule(file, bind, nullptr, planned, lineOf, report, written, followed);
    if (!written)
        return false;
    if (!mod) {
        if (report.empty())
            return true;
        // Say which math line failed, not a function the file never had.
        const std::string line =
            ReportedLine(report, "/" + macroModuleName(file) + ".py\", line ", "<module>", lineOf);
        if (line.empty())
            LogMessage("PE005", report, "");
        else
            LogMessage("PE034", tabFileName(file), line + "\nError text : " + report);
        return true;
    }
    if (followed && present(FileScriptSources(file).procedure) && !callProcMake(file, mod, planned, false, report) &&
        !report.empty())
        LogMessage("PE035", "proc_make()", report);
    PythonRelease(mod);
    return true;
}

bool RunFileModuleWith(int file, const ModuleBinding& bind, const ModuleBinding& enumBind,
                       std::map<int, std::string>& lineOf, std::string& report)
{
    const CurrentFileScope scripts(file);
    report.clear();
    bool written = true, followed = true;
    PyObject* mod = freshFileModule(file, bind, enumBind, {}, lineOf, report, written, followed);
    if (!mod)
        return written && report.empty();
    PythonRelease(mod);
    return true;
}

std::string macroModuleName(int file) { return "macroScript" + std::to_string(fileSerial(file)); }

std::string macroModulePath(int file) { return orv::joinPath(generatedScriptsFolder(), macroModuleName(file) + ".py"); }

bool EnsureFileModule(int file)
{
    if (!pythonAvailable || !pyStarted())
        return false;
    if (freshModules().count(macroModuleName(file)))
        return true;
    return writeAndRunMinimal(file, nullptr);
}

void ForgetFileModule(int file)
{
    const std::string name = macroModuleName(file);
    ++modulesForgotten;
    parsedAt().erase(fileSerial(file));
    editValues().erase(fileSerial(file));
    scriptSources().erase(fileSerial(file));
    moduleParts().erase(fileSerial(file));
    ForgetModuleSource(name + ".py");
    ForgetModuleSource(name + "_again.py");
    ClearBlockLines(file);
    freshModules().erase(name);
    if (pyStarted())
        ForgetModule(name);
    std::remove(macroModulePath(file).c_str());
}

std::string MacroCreate(std::string text, int file, std::string mode, bool packet)
{
    Creation c;
    // Type and value traces through one writer each for the whole creation.
    Macros::TraceSession traces;
    c.file = file;
    macroCount = 0;
    macroNameList.clear();
    c.trace.open(orv::joinPath(logPath, "MacroCreate.txt"), false);
    c.trace.setLimit(orv::kTraceLimit);
    c.trace.line(text);
    // This file's lines only: the macro editor of another tab still reads
    // that tab's functions.
    for (std::vector<std::string>* lines : {&macroLines, &mathLines, &scriptLines})
        if (static_cast<std::size_t>(file) < lines->size())
            (*lines)[static_cast<std::size_t>(file)].clear();
    editValues().erase(fileSerial(file));
    scriptSources().erase(fileSerial(file));
    moduleParts().erase(fileSerial(file));

    // Scripts run against the file being created.
    const CurrentFileScope scripts(file);

    for (const auto& entry : *FD)
        c.trace.line("TaskID" + std::to_string(entry.first));

    auto block = [&](const char* key) { return GetBlockData(file, key); };
    const std::string fileText = std::to_string(file);

    c.trace.line("MACRO Type In " + fileText);
    growStores(file);
    {
        Macros& store = (*macrores)[static_cast<std::size_t>(file)];
        if (!store.setIntSpec(itol, tolPlace) || !store.setRealSpec(rtol, tolPlace) ||
            !typeBlock(c, block("mtype"), GetBlockLines(file, "mtype"), store, false))
            return "PE005";
    }

    c.trace.line("MACROIN " + fileText);
    const std::vector<std::string> edits = block("edit");
    const FileLines editFrom = GetBlockLines(file, "edit");
    for (std::size_t i = 0; i < edits.size(); ++i)
        if (!blankLine(edits[i]) &&
            !valueLine(c, edits[i], (*macrores)[static_cast<std::size_t>(file)], lineOfElement(editFrom, i)))
            return "PE005";

    c.trace.line("MATH " + fileText);
    const std::vector<MathLine> formulas = ReadMathLines(block("math"));
    const FileLines mathFrom = GetBlockLines(file, "math");
    for (std::size_t i = 0; i < formulas.size(); ++i)
        mathLine(c, formulas[i], (*macrores)[static_cast<std::size_t>(file)], lineOfElement(mathFrom, i));

    std::vector<std::string> enums = block("enum");
    const FileLines enumFrom = GetBlockLines(file, "enum");
    c.trace.line("ENUM IN " + std::to_string(enums.size()));
    for (std::size_t i = 0; i < enums.size(); ++i) {
        if (blankLine(enums[i]))
            continue;
        c.trace.line("I: " + std::to_string(i));
        MacroEnum record = enumCreate(enums[i]);
        const std::string name = record.name;
        c.trace.line("ENUM " + name + " CREATED");
        // A choice its type refuses stops the creation, as an edit value does.
        if (!(*macrores)[static_cast<std::size_t>(file)].AddEnum(name, record,
                                                                 linePlace(file, lineOfElement(enumFrom, i), enums[i])))
            return "PE005";
        c.trace.line("Enum Added");
        // Bound like an edit macro, so inline expressions, math lines and
        // functions use the selected value by its name; an edit macro of the
        // same name keeps its own binding.
        const Macros& store = (*macrores)[static_cast<std::size_t>(file)];
        if (!store.values.count(name))
        {
            addLines(c.enumPart, c.enumFrom, EnumBindingLine(store, name, ""), lineOfElement(enumFrom, i));
            moduleParts()[fileSerial(file)].enums.emplace_back(name, lineOfElement(enumFrom, i));
        }
    }

    c.trace.line("SCIPTIN " + fileText);
    scriptBlock(c, block("func"), GetBlockLines(file, "func"), 0);

    c.trace.line("MACRO Type In " + fileText);
    if (!typeBlock(c, block("ptype"), GetBlockLines(file, "ptype"), (*macrores)[static_cast<std::size_t>(file)], true))
        return "PE005";

    scriptBlock(c, block("func2"), GetBlockLines(file, "func2"), 1);
    scriptBlock(c, block("func3"), GetBlockLines(file, "func3"), 2);

    if (scriptStep(c, packet) == "PE005")
        return "PE005";

    c.trace.line("REFIN " + fileText);
    if (!ReadReferences(file, &c.trace))
        return "PE005";
    c.trace.line("DONE PE003");
    return "PE003";
}

bool ReadReferences(int file, orv::TraceWriter* trace)
{
    orv::TraceWriter none;
    orv::TraceWriter& t = trace ? *trace : none;
    const std::vector<std::string> refs = GetBlockData(file, "ref");
    const FileLines from = GetBlockLines(file, "ref");
    for (std::size_t i = 0; i < refs.size(); ++i) {
        const std::string& ref = refs[i];
        if (blankLine(ref))
            continue;
        t.line("REF LINE " + ref);
        const FileLines own{lineOfElement(from, i)};
        std::string r = parserTextNormalize(ref, file, true, nullptr, BareWords::RefLine, &own);
        t.line("Normalized Line " + r);
        std::string clean;
        for (char ch : r)
            if (ch != '\n' && ch != '\r')
                clean += ch;
        r = clean;
        // A reference refused is no line to pass over: the run would go
        // without it, unseen.
        const std::string line = linePlace(file, lineOfElement(from, i), ref);
        std::size_t q = r.find('"');
        if (q != npos)
            r.erase(q);
        // Blanks or tabs, one or several, part the name from the value.
        std::string value;
        const std::string name = firstField(r, &value);
        if (value.empty()) {
            t.line("ERROR HAPPENED");
            LogMessage("PE014", trimFieldBlanks(r), withPlace("", line));
            return false;
        }
        t.line(name + "|" + value);
        growStores(file);
        if (!(*macrores)[static_cast<std::size_t>(file)].AddRef(name, value, line)) {
            t.line("ERROR HAPPENED");
            return false;
        }
    }
    return true;
}
