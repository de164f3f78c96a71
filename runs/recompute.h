// The recompute module of a batch iteration: the file's math macros computed
// again from the iteration's values, and its proc_make run again.
#pragma once

#include "runs/batchplan.h"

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
// variable and stores its value through setMacro. Values are Python
// literals; a value that needs no escape is written as it stands.
std::string recomputeModuleText(Macros& store, const std::vector<std::string>& funcLines,
                                const std::vector<std::string>& mathLines, const BatchVars& batchVars);

// The whole step for one iteration: writes the module, empties the file's
// label blocks and calls mathRedo, then proc_make when the func blocks define
// one. Failures are the PE008 messages of PythonLaunch; false also when the
// module could not be written.
bool runRecompute(int iteration, int file, const BatchVars& batchVars, orv::TraceWriter* trace = nullptr);
