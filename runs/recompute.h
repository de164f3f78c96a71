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
