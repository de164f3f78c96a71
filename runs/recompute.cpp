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

// The part of a math line before its last quoted text, unless that part ends
// in an operator (then the quote belongs to the expression).
std::string mathLine(const std::string& line)
{
    const std::size_t last = line.rfind('"');
    if (last == std::string::npos)
        return line;
    const std::string head = line.substr(0, last);
    const std::string part = head.substr(0, head.rfind('"'));
    const std::size_t end = part.find_last_not_of(' ');
    if (end != std::string::npos && std::string("+=/*").find(part[end]) != std::string::npos)
        return line;
    return end == std::string::npos ? std::string() : part.substr(0, end + 1);
}

// The name a math line stores; none for a line that assigns nothing (an
// import, a call) or opens with a keyword (a loop, with, if), which the
// file's own module runs as it stands.
std::string mathName(const std::string& line)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return std::string();
    const std::string name = firstField(line.substr(0, eq));
    return PythonKeyword(name) ? std::string() : name;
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
    for (std::size_t i = 0; i < mathLines.size(); ++i) {
        const std::string line = mathLine(mathLines[i]);
        const std::string name = mathName(line);
        if (batchVars.count(name))
            continue;
        const std::string piece = "\t" + line + "\n" +
                                  (name.empty() ? std::string()
                                                : "\tmacroAPI.setMacro('" + name + "', " + name + ")\n" +
                                                      IntRereadLine(store, name, "\t"));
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

namespace {

// The lines of the func blocks, with the file's line of each in from.
std::vector<std::string> funcBlockLines(int file, FileLines* from = nullptr)
{
    std::vector<std::string> lines;
    for (const char* block : {"func", "func2", "func3"})
        if (CheckBlock(file, block)) {
            std::vector<std::string> own = GetBlockData(file, block);
            if (from) {
                FileLines numbers = GetBlockLines(file, block);
                numbers.resize(own.size(), 0);
                from->insert(from->end(), numbers.begin(), numbers.end());
            }
            for (std::string& l : own)
                lines.push_back(std::move(l));
        }
    return lines;
}

// Writes "edit_script0.py" and the module of iteration into this launch's
// scripts folder (never the working folder); false after FE002 when the
// module cannot be written.
bool writeRecomputeModule(int iteration, int file, const std::vector<std::string>& funcLines,
                          const BatchVars& batchVars, const IterationForms& forms,
                          std::map<int, std::string>& lineOf)
{
    if (!macrores || file < 0 || static_cast<std::size_t>(file) >= macrores->size()) {
        LogMessage("FE002", recomputeModulePath(iteration), "");
        return false;
    }
    // Nothing reads this file: failing to write it stops nothing, but is said so.
    // Generated files, rewritten every iteration: plain writes, no syncing.
    orv::makeFolders(generatedScriptsFolder());
    writeRunFileLogged(orv::joinPath(generatedScriptsFolder(), "edit_script0.py"), "import orvAPI as macroAPI\nimport math\n\n");
    RecomputeLines from;
    funcBlockLines(file, &from.func);
    from.math = GetBlockLines(file, "math");
    const std::string text = recomputeModuleText((*macrores)[static_cast<std::size_t>(file)], funcLines,
                                                 GetBlockData(file, "math"), batchVars, forms, &lineOf, &from);
    SetModuleSource(recomputeModuleName(iteration) + ".py", file, from.module);
    return writeRunFileLogged(recomputeModulePath(iteration), text);
}

} // namespace

std::set<std::string> mathMacroNames(int file)
{
    std::set<std::string> names;
    for (const std::string& raw : GetBlockData(file, "math")) {
        const std::string line = mathLine(raw);
        if (line.find_first_not_of(" \t\r") != std::string::npos && !mathName(line).empty())
            names.insert(mathName(line));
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
    const std::vector<std::string> funcLines = funcBlockLines(file);
    const IterationForms forms = iterationForms(file, loopVars);
    std::map<int, std::string> lineOf;
    if (!writeRecomputeModule(iteration, file, funcLines, batchVars, forms, lineOf)) {
        if (trace)
            trace->line("RECOMPUTE MODULE NOT WRITTEN");
        return false;
    }
    if (trace)
        trace->line("PRE MACRO");
    LabelClear(file);
    const std::string module = recomputeModuleName(iteration);
    // The iteration's module serves this iteration only: the interpreter
    // keeps no module per run of a batch once it is done.
    struct Forget {
        const std::string& name;
        ~Forget() { ForgetModule(name); }
    } forget{module};
    std::string report;
    const bool recomputed = PythonLaunch(module, "mathRedo", nullptr, nullptr, &report) != "NULL";
    if (!recomputed) {
        // Say which line of the file failed, not a function it never had.
        const std::string line = ReportedLine(report, "/" + module + ".py\", line ", "mathRedo", lineOf);
        if (!line.empty())
            LogMessage("PE034", tabFileName(file), line + "\nError text : " + report);
        else
            LogMessage("PE005", report, "");
        // The iteration has failed: nothing more of its Python runs, so the
        // failure is said once (after a stop every call would say the stop).
        return true;
    }
    // The iteration's values for the code that runs next: every macro in
    // the form a single run gives it, the math macros computed again as a
    // module's own import computes them (the store already holds their
    // values: nothing is stored twice).
    Macros& store = (*macrores)[static_cast<std::size_t>(file)];
    LinedText values;
    for (const std::string& line : assignments(store, batchVars, forms))
        values.add(line + "\n");
    // The function blocks as the file's module holds them, run again: each
    // run's module runs them once, so a list a math line appends to starts
    // empty in every iteration, and a name set there from a macro takes the
    // iteration's value.
    if (static_cast<std::size_t>(file) < macroScriptFuncs.size() &&
        macroScriptFuncs[static_cast<std::size_t>(file)].find_first_not_of(" \t\r\n") != std::string::npos)
        values.add(macroScriptFuncs[static_cast<std::size_t>(file)], FileScriptSources(file).script);
    // Each line of a math line's code names that math line when it fails.
    std::map<int, std::string> formulas;
    const std::vector<std::string> math = GetBlockData(file, "math");
    const FileLines mathFrom = GetBlockLines(file, "math");
    int counted = CountLines(values.text());
    for (std::size_t i = 0; i < math.size(); ++i) {
        const std::string line = mathLine(math[i]);
        if (line.find_first_not_of(" \t\r") == std::string::npos || batchVars.count(mathName(line)))
            continue;
        const std::string code = line + "\n" + IntRereadLine(store, mathName(line), "");
        for (const int end = counted + CountLines(code); counted < end;)
            formulas[++counted] = line;
        values.add(code, i < mathFrom.size() ? mathFrom[i] : 0);
    }
    // Inline expressions of the data files run in the file's own module. A
    // stop there ends the iteration's Python, as a failure above does.
    if (EnsureFileModule(file) && !RunAgainInFileModule(file, values, formulas) && orv::PythonStopped())
        return true;
    // A file without proc_make has nothing to run again; the definition is
    // the one macro creation looks for.
    const bool procMake = DefinesTopLevel(funcLines, "proc_make");
    // proc_make runs in the module as mathRedo left it, given the same
    // values: a reload would run its top level again, with the math macros
    // of the iteration before.
    if (!procMake)
        return true;
    std::vector<std::string> made;
    {
        const SetMacroRecord record;
        std::string report;
        // Under a name of its own whose lines lead back to the file's: a
        // function of the file that fails or is stopped names its line.
        LinedText make = values;
        make.add("proc_make()\n");
        const std::string source = module + "_make.py";
        SetModuleSource(source, file, make.lines());
        // The message names the function that failed.
        if (!PythonExecIn(module, make.text(), &report, orv::joinPath(generatedScriptsFolder(), source)))
            LogMessage("PE035", "proc_make()", report);
        made = record.names;
    }
    // What it set reaches the file's module and the math lines that are no
    // plan variables, as it reaches the store.
    std::set<std::string> planned;
    for (const auto& entry : batchVars)
        planned.insert(entry.first);
    FollowScriptValues(file, made, planned, false);
    return true;
}
