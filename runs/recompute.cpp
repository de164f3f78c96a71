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

} // namespace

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
