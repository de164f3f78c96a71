// Writing and running the recompute module of a batch iteration.
#include "runs/recompute.h"

#include "core/globals.h"
#include "macro/pyengine.h"
#include "macro/Macros.h"
#include "macro/filetable.h"
#include "macro/macrocreate.h"
#include "macro/macroglobals.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"
#include "runs/runstate.h"

namespace {

// A number as Python reads it: such a value is written unquoted.
bool pythonNumber(const std::string& v)
{
    std::size_t i = 0;
    if (i < v.size() && (v[i] == '+' || v[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9')
        ++i, ++digits;
    if (i < v.size() && v[i] == '.') {
        ++i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < v.size() && (v[i] == '+' || v[i] == '-'))
            ++i;
        const std::size_t start = i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9')
            ++i;
        if (i == start)
            return false;
    }
    return i == v.size();
}

std::string assignment(Macros& store, const std::string& name)
{
    const std::string value = store.GetMacro(name, false);
    if (store.typeCheck(name).find("str") != std::string::npos)
        return name + "= str(" + orv::PyLiteral(value) + ")";
    // A value that is no number stays a text rather than becoming code.
    return name + "=" + (pythonNumber(value) ? value : orv::PyLiteral(value));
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

// One Python assignment per macro of store, in name order.
std::vector<std::string> assignments(Macros& store)
{
    // One open trace stream for all the lookups, not one open per macro.
    Macros::TraceSession traces;
    std::vector<std::string> lines;
    lines.reserve(store.values.size());
    for (const auto& entry : store.values)
        lines.push_back(assignment(store, entry.first));
    return lines;
}

} // namespace

std::string recomputeModuleName(int iteration) { return "mytestpythonmodule" + std::to_string(iteration); }

std::string recomputeModulePath(int iteration)
{
    return orv::joinPath(generatedScriptsFolder(), recomputeModuleName(iteration) + ".py");
}

std::string recomputeModuleText(Macros& store, const std::vector<std::string>& funcLines,
                                const std::vector<std::string>& mathLines, const BatchVars& batchVars)
{
    std::string text = "import orvAPI as macroAPI\nimport math\nimport sys\n";
    std::string redo = "def mathRedo():\n";
    for (const std::string& line : assignments(store)) {
        text += line + "\n";
        redo += "\t" + line + "\n";
    }
    for (const std::string& line : funcLines)
        text += line + "\n";
    text += "def inline_eval(line):\n\treturn eval(line)\n";
    for (const std::string& raw : mathLines) {
        const std::string line = mathLine(raw);
        std::string name = line.substr(0, line.find('='));
        name = name.substr(0, name.find(' '));
        if (batchVars.count(name))
            continue;
        redo += "\t" + line + "\n\tmacroAPI.setMacro('" + name + "', " + name + ")\n";
    }
    redo += "\treturn 'test'\n";
    return text + "\n" + redo + "\n";
}

namespace {

std::vector<std::string> funcBlockLines(int file)
{
    std::vector<std::string> lines;
    for (const char* block : {"func", "func2", "func3"})
        if (CheckBlock(file, block))
            for (std::string& l : GetBlockData(file, block))
                lines.push_back(std::move(l));
    return lines;
}

// Writes "edit_script0.py" and the module of iteration into this launch's
// scripts folder (never the working folder); false when the module cannot
// be written.
bool writeRecomputeModule(int iteration, int file, const std::vector<std::string>& funcLines,
                          const BatchVars& batchVars)
{
    if (!macrores || file < 0 || static_cast<std::size_t>(file) >= macrores->size())
        return false;
    // Nothing reads this file: failing to write it stops nothing.
    // Generated files, rewritten every iteration: plain writes, no syncing.
    orv::makeFolders(generatedScriptsFolder());
    writeRunFile(orv::joinPath(generatedScriptsFolder(), "edit_script0.py"), "import orvAPI as macroAPI\nimport math\n\n");
    const std::string text = recomputeModuleText((*macrores)[static_cast<std::size_t>(file)], funcLines,
                                                 GetBlockData(file, "math"), batchVars);
    return writeRunFile(recomputeModulePath(iteration), text);
}

} // namespace

bool runRecompute(int iteration, int file, const BatchVars& batchVars, orv::TraceWriter* trace)
{
    const std::vector<std::string> funcLines = funcBlockLines(file);
    if (!writeRecomputeModule(iteration, file, funcLines, batchVars)) {
        if (trace)
            trace->line("RECOMPUTE MODULE NOT WRITTEN");
        return false;
    }
    if (trace)
        trace->line("PRE MACRO");
    LabelClear(file);
    const std::string module = recomputeModuleName(iteration);
    PythonLaunch(module, "mathRedo");
    // Inline expressions of the data files run in the file's own module:
    // its names take the iteration's values, math macros included.
    Macros& store = (*macrores)[static_cast<std::size_t>(file)];
    std::string values;
    for (const std::string& line : assignments(store))
        values += line + "\n";
    if (EnsureFileModule(file))
        PythonExecIn(macroModuleName(file), values);
    // A file without proc_make has nothing to run again; the marker is the
    // one macro creation looks for.
    bool procMake = false;
    for (const std::string& line : funcLines)
        if (line.find("proc_make()") != std::string::npos)
            procMake = true;
    if (procMake)
        PythonLaunch(module, "proc_make");
    return true;
}
