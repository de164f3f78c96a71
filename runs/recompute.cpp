// Writing and running the recompute module of a batch iteration.
#include "runs/recompute.h"

#include "core/globals.h"
#include "libs/bridge/KelApi.h"
#include "core/logger.h"
#include "macro/pyengine.h"
#include "macro/Macros.h"
#include "macro/filetable.h"
#include "macro/header.h"
#include "macro/macrocreate.h"
#include "macro/macroglobals.h"
#include "macro/macroreg.h"
#include "macro/pydefs.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"
#include "runs/runstate.h"

#include <algorithm>
#include <cmath>

namespace {

// The text a macro is bound to in Python, the form a single run gives for
// its value: an edit-block number as written (2000 stays an int, 2.5e3 a
// float), unless the plan sets it; a plan's value by the same rule, from the
// one text every other place gets (a loop's 100000 an int, its 2.0 a float,
// 9007199254740993 every digit); an int as its whole number; a text as a
// literal.
std::string pythonValue(Macros& store, const std::string& name, const BatchVars& batchVars,
                        const IterationForms& forms)
{
    const std::string value = store.GetMacro(name, false);
    const std::string type = store.typeCheck(name);
    if (type.find("str") != std::string::npos)
        return "str(" + orv::PyLiteral(value) + ")";
    if (!batchVars.count(name)) {
        const auto edit = forms.edit.find(name);
        if (edit != forms.edit.end())
            return edit->second;
    }
    std::string whole;
    if (type == "int" && macroWholeText(value, whole) == MacroWhole::Whole)
        return whole;
    if (orv::plainDecimalText(value, false))
        return value;
    // A loop value Python would not read as written (0x10) goes as its number.
    double x = 0.0;
    if (forms.loops.count(name) && batchVars.count(name) && orv::parseDouble(value, x) && std::isfinite(x))
        return orv::formatShortest(x);
    // A value that is no number stays a text rather than becoming code.
    return orv::plainDecimalText(value, true) ? value : orv::PyLiteral(value);
}

std::string assignment(Macros& store, const std::string& name, const BatchVars& batchVars,
                       const IterationForms& forms)
{
    const std::string v = pythonValue(store, name, batchVars, forms);
    return name + (v.compare(0, 4, "str(") == 0 ? "= " : "=") + v;
}

// One Python assignment per macro of store, in name order.
std::vector<std::string> assignments(Macros& store, const BatchVars& batchVars, const IterationForms& forms)
{
    // One open trace stream for all the lookups, not one open per macro.
    Macros::TraceSession traces;
    std::vector<std::string> lines;
    lines.reserve(store.values.size());
    for (const auto& entry : store.values)
        // A math line's target such as "x, y" is no name to bind.
        if (BoundName(entry.first))
            lines.push_back(assignment(store, entry.first, batchVars, forms));
    // Enums the plan does not set, bound as the file's own module binds them.
    for (const auto& entry : store.enums) {
        std::string line = store.values.count(entry.first) ? std::string() : EnumBindingLine(store, entry.first, "");
        if (!line.empty()) {
            line.pop_back();
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

// The code a run of a batch gives a math line: the line, its values stored
// but for the plan's variables, which keep the iteration's value; empty for
// a blank line and one whose every stored name is a plan variable.
std::string batchMathCode(const MathLine& m, Macros& store, const BatchVars& batchVars, const IterationForms& forms,
                          const std::string& indent, bool storeValues)
{
    std::set<std::string> planned;
    for (const std::string& name : m.stored)
        if (batchVars.count(name))
            planned.insert(name);
    if (m.blank || (!m.stored.empty() && planned.size() == m.stored.size()))
        return std::string();
    std::string code = m.code;
    code.erase(code.find_last_not_of(" \t") + 1);
    code = indent + code + "\n";
    if (storeValues)
        code += MathStoreLines(m, &store, indent, planned, ", ");
    else
        for (const std::string& name : m.stored)
            if (!planned.count(name))
                code += IntRereadLine(store, name, indent);
    for (const std::string& name : planned)
        code += indent + assignment(store, name, batchVars, forms) + "\n";
    return code;
}

} // namespace

std::string recomputeModuleName(int iteration) { return "mytestpythonmodule" + std::to_string(iteration); }

std::string recomputeModulePath(int iteration)
{
    return orv::joinPath(generatedScriptsFolder(), recomputeModuleName(iteration) + ".py");
}

std::string recomputeModuleText(Macros& store, const std::vector<std::string>& funcLines,
                                const std::vector<std::string>& mathLines, const BatchVars& batchVars,
                                const IterationForms& forms, std::map<int, std::string>* lineOf,
                                RecomputeLines* from)
{
    RecomputeLines none;
    RecomputeLines& numbers = from ? *from : none;
    const auto numberOf = [](const FileLines& lines, std::size_t i) { return i < lines.size() ? lines[i] : 0; };
    LinedText text, redo;
    text.add("import orvAPI as macroAPI\nimport math\nimport sys\n");
    redo.add("def mathRedo():\n");
    for (const std::string& line : assignments(store, batchVars, forms)) {
        text.add(line + "\n");
        redo.add("\t" + line + "\n");
    }
    for (std::size_t i = 0; i < funcLines.size(); ++i)
        text.add(funcLines[i] + "\n", numberOf(numbers.func, i));
    text.add("def inline_eval(line):\n\treturn eval(line)\n");
    const auto lines = [](const std::string& t) { return static_cast<int>(std::count(t.begin(), t.end(), '\n')); };
    // The module is text, a blank line, then mathRedo: the number of the
    // module's line that the next piece of mathRedo starts.
    int next = lines(text.text()) + 2 + lines(redo.text());
    const std::vector<MathLine> read = ReadMathLines(mathLines);
    for (std::size_t i = 0; i < read.size(); ++i) {
        const std::string piece = batchMathCode(read[i], store, batchVars, forms, "\t", true);
        if (piece.empty())
            continue;
        const std::string line = piece.substr(1, piece.find('\n') - 1);
        redo.add(piece, numberOf(numbers.math, i));
        for (const int end = next + lines(piece); next < end; ++next)
            if (lineOf)
                (*lineOf)[next] = line;
    }
    redo.add("\treturn 'test'\n");
    text.add("\n");
    text.add(redo);
    text.add("\n");
    numbers.module = text.lines();
    return text.text();
}

std::set<std::string> mathMacroNames(int file)
{
    std::set<std::string> names;
    for (const MathLine& line : ReadMathLines(GetBlockData(file, "math"))) {
        names.insert(line.stored.begin(), line.stored.end());
        names.insert(line.guarded.begin(), line.guarded.end());
    }
    return names;
}

IterationForms iterationForms(int file, const std::set<std::string>& loopVars)
{
    IterationForms forms;
    forms.loops = loopVars;
    if (macrores && file >= 0 && static_cast<std::size_t>(file) < macrores->size())
        for (const auto& entry : (*macrores)[static_cast<std::size_t>(file)].values) {
            const std::string v = MacroEditValue(file, entry.first);
            if (!v.empty())
                forms.edit[entry.first] = v;
        }
    return forms;
}

bool runRecompute(int iteration, int file, const BatchVars& batchVars, orv::TraceWriter* trace,
                  const std::set<std::string>& loopVars)
{
    (void)iteration;
    if (!macrores || file < 0 || static_cast<std::size_t>(file) >= macrores->size()) {
        LogMessage("FE002", macroModulePath(file), "");
        return false;
    }
    if (trace)
        trace->line("PRE MACRO");
    // The run is the single run of its values: the file's own module, run
    // afresh with the plan's values bound where the edit block binds them.
    const IterationForms forms = iterationForms(file, loopVars);
    Macros& store = (*macrores)[static_cast<std::size_t>(file)];
    std::set<std::string> planned;
    for (const auto& entry : batchVars)
        planned.insert(entry.first);
    const ModuleBinding bind = [&](const std::string& name) {
        return assignment(store, name, batchVars, forms);
    };
    if (!RunFileModuleForRun(file, bind, planned)) {
        if (trace)
            trace->line("RECOMPUTE MODULE NOT WRITTEN");
        return false;
    }
    return true;
}
