// Processor command lines: the argument vector of a processor run, its trace
// text, and the run itself with the event loop turning.
#pragma once

#include <string>
#include <vector>

#include "platform/process.h"
#include "runs/procinfo.h"

// A processor call ready to start.
struct ProcessorCall {
    bool ready = false;       // false: a message was logged, nothing is to run
    std::string program;      // the processor, or /bin/sh for a script
    std::vector<std::string> args;
    std::string text;         // the command text, for the trace and the user
};

// Builds the call of the calculation processor (packet false) or of the
// packet processor (packet true) for folder. A dynamic template is expanded
// with the macros of file tab and written as folder/DynProcessor.bat.
// Logs FE001 for a missing program or template, PE022 for an mbat name
// without a macro, PE025 for a processor name that would leave its folder.
ProcessorCall buildProcessorCall(const ProcInfo& processor, const std::string& folder,
                                 const std::vector<std::string>& dataFiles,
                                 const std::vector<std::string>& params, int tab, bool packet);

// Starts the call and waits for its end with the event loop turning (a plain
// wait when there is no application object). The processor runs guarded:
// control stops it, and it ends with the program. Output goes to outputLog,
// its head and tail.
orv::RunResult runProcessorCall(const ProcessorCall& call, const std::string& outputLog,
                                orv::RunControl* control = nullptr);

// The calculation processor of one session or iteration; the caller judges
// failure by messages added and by the result.
orv::RunResult command(ProcInfo& processor, std::string folder, std::vector<std::string> dataFiles,
                       std::vector<std::string> params, int tab, orv::RunControl* control = nullptr);
// The packet processor over a whole run folder; nothing runs for "NONE".
orv::RunResult commandPacket(ProcInfo& processor, std::string folder, std::vector<std::string> dataFiles,
                             std::vector<std::string> params, int tab, orv::RunControl* control = nullptr);

// True when name can be one path component: not empty, no "/", no NUL, not "." or "..".
bool safeName(const std::string& name);
// The output file of a processor run in the launch log folder: named after
// the run folder, and after its session folder too when it is nested in one.
std::string processorLogPath(const std::string& folder);
