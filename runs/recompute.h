// The recompute module of a batch iteration: the file's math macros computed
// again from the iteration's values, and its proc_make run again.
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

// The whole step for one iteration: writes the module, empties the file's
// label blocks and calls mathRedo, gives the file's own module the
// iteration's values (math macros computed again there), then calls
// proc_make, when the func blocks define one, in the recompute module given
// the same values; what proc_make sets through setMacro then reaches the
// file's module and its math lines that no plan variable names
// (FollowScriptValues). loopVars names the plan variables a loop gave. A
// math line that fails is PE034, naming the file and the line; other
// failures of the module are PE005 (nothing runs after either), of the code
// run after it PE008, or PE034 for a math line run again there. False
// only when the module could not be written (FE002, naming it and why).
bool runRecompute(int iteration, int file, const BatchVars& batchVars, orv::TraceWriter* trace = nullptr,
                  const std::set<std::string>& loopVars = {});
