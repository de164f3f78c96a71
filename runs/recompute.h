// A batch iteration's Python: the file's module run again with the run's values,
// its math macros computed again and its proc_make run again.
#pragma once

#include "macro/sourcelines.h"
#include "runs/batchplan.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class Macros;
namespace orv { class TraceWriter; }

// "mytestpythonmodule" followed by the iteration number.
std::string recomputeModuleName(int iteration);
// Its file, in the folder of this launch's generated modules.
std::string recomputeModulePath(int iteration);

// The module's text: imports, one assignment per macro of store (name
// order), the lines of the func blocks, inline_eval, and mathRedo, which
// assigns the macros again, runs every math line whose macro is no batch
// variable and stores its value through setMacro (an int macro's name then
// takes the whole number stored). Values are Python literals in the forms a
// single run gives (forms): a value that needs no escape is written as it
// stands.
// What an iteration knows of its macros beyond their stored texts, so that
// each reaches Python in the form a single run gives it.
struct IterationForms {
    // Plan variables that a loop gave their values: a value Python reads
    // as written goes so, any other as its number's shortest text.
    std::set<std::string> loops;
    // Edit-block number macros, the value each is bound to in the file's
    // own module (MacroEditValue); used while the plan does not set it.
    std::map<std::string, std::string> edit;
};

// The file's line of each func and math line given; module gets that of
// each line of the module.
struct RecomputeLines {
    FileLines func, math, module;
};

// lineOf, when given, gets for each line of mathRedo that a math line wrote
// (its assignment and the storing after it) that math line, by its line
// number in the module (from 1).
std::string recomputeModuleText(Macros& store, const std::vector<std::string>& funcLines,
                                const std::vector<std::string>& mathLines, const BatchVars& batchVars,
                                const IterationForms& forms = {}, std::map<int, std::string>* lineOf = nullptr,
                                RecomputeLines* from = nullptr);

// The macros that the math lines of an open file set.
std::set<std::string> mathMacroNames(int file);

// The forms of an open file: its edit-block values as its module bound them
// at its last creation, and the loop variables given.
IterationForms iterationForms(int file, const std::set<std::string>& loopVars);

// The whole step for one iteration, the single run of its values: the
// file's own module written and run afresh (RunFileModuleForRun), each edit
// macro bound in the form a single run gives its value (a plan variable's
// by the loop rule for loopVars), the math lines of plan variables left
// out; then proc_make when the file defines one. A math line that fails is
// PE034, naming the file and the line; another failure of the module PE005,
// of proc_make PE035 (nothing runs after either). False only when the
// module could not be written (FE002).
bool runRecompute(int iteration, int file, const BatchVars& batchVars, orv::TraceWriter* trace = nullptr,
                  const std::set<std::string>& loopVars = {});
