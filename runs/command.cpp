// Processor command lines and the processor run.
#include "runs/command.h"

#include "core/globals.h"
#include "core/logger.h"
#include "macro/Macros.h"
#include "macro/expand.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "macro/macroreg.h"
#include "platform/localtime.h"
#include "platform/ownfiles.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"
#include "runs/runmessages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <filesystem>
#include <thread>

namespace {

// Turns a processor description into a program and argument vector, then runs it while the event
// loop keeps turning. buildProcessorCall checks the name, finds the static program or expands a
// template into a script in the run folder, and marks the call ready only at the end. command and
// commandPacket hand a ready call to runProcessorCall, with a log path derived from the run
// folder. Failures on the way are signalled through the shared message list, whose growth
// expandTemplate also uses to detect a failed expansion.
bool endsWith(const std::string& s, const char* tail)
{
    const std::string t(tail);
    // The size test must come first: the subtraction is unsigned and would wrap for a text shorter
    // than the tail. "a.sh" with ".sh" compares from position 4 - 3 = 1.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The match is case-sensitive, so "RUN.BAT" does not count as a script.
bool isScript(const std::string& path) { return endsWith(path, ".bat") || endsWith(path, ".sh"); }


// The dynamic template expanded with the file's macros, or only with those
// the mbat block lists. False when an mbat name has no macro (PE022 logged)
// or the expansion logged an error: a half-expanded script is never run.
bool expandTemplate(const std::string& templ, int tab, std::string& out)
{
    // Only growth past this count marks a failure, so messages left by earlier steps do not spoil
    // this expansion.
    const std::size_t before = messageList ? messageList->size() : 0;
    const auto expanded = [&]() {
        if (!messageList || messageList->size() == before)
            return true;
        // The last message is read before PE028 is added, so PE028 names the template together
        // with the expansion's own final complaint.
        LogMessage("PE028", templ, MessageWithoutTime(messageList->back()));
        return false;
    };
    std::string text;
    std::vector<std::string> lines;
    if (orv::readLines(templ, lines))
        for (const std::string& l : lines)
            text += l + "\n";
    if (CheckBlock(tab, "mbat")) {
        if (!macrores || tab < 0 || static_cast<std::size_t>(tab) >= macrores->size())
            return false;
        Macros& own = (*macrores)[static_cast<std::size_t>(tab)];
        Macros mbat;
        for (const std::string& line : GetBlockData(tab, "mbat")) {
            // Only the first field of an mbat line is the macro name; lines without one are
            // skipped.
            const std::string name = firstField(line);
            if (name.empty())
                continue;
            if (!own.hasMacroValue(name)) {
                // An enum stands for its selected choice here too.
                if (const MacroEnum* e = own.GetEnumRecord(name)) {
                    mbat.enums[name] = *e;
                    const auto type = own.macroTypes.find(name);
                    if (type != own.macroTypes.end())
                        mbat.macroTypes[name] = type->second;
                    continue;
                }
                LogMessage("PE022", name, "");
                return false;
            }
            // Taken as stored: the empty store knows no types, and a checked
            // add would read every value as a real and refuse a text.
            mbat.values[name] = own.GetMacro(name, false);
            const auto type = own.macroTypes.find(name);
            if (type != own.macroTypes.end())
                mbat.macroTypes[name] = type->second;
        }
        out = parserTextNormalize(text, tab, true, &mbat);
    } else {
        out = parserTextNormalize(text, tab, true);
    }
    return expanded();
}

} // namespace

// The test is on the text alone and does not touch the disk. Only the whole names "." and ".." are
// refused, so "a..b" passes. CheckRunNames applies the same rule to job and file names.
bool safeName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

std::string processorLogPath(const std::string& folder)
{
    std::string name = orv::fileName(folder);
    // A batch iteration folder ("01", "02"...) repeats in every session:
    // its session folder's name keeps the logs of two batches apart.
    std::filesystem::path own = std::filesystem::path(folder).lexically_normal();
    // A folder given with a trailing slash has an empty last component after normalizing; stepping
    // up once drops the slash, so "/s/A/01/" and "/s/A/01" have the same parent.
    if (own.filename().empty())
        own = own.parent_path();
    const std::filesystem::path parent = own.parent_path();
    const std::filesystem::path sessions = std::filesystem::path(sessionPath + "/").lexically_normal().parent_path();
    // With sessionPath "/s", folder "/s/A" gives "processor-A.txt" and "/s/A/01" gives
    // "processor-A-01.txt". The comparison is of normalized text, so links are not resolved.
    if (!parent.empty() && parent != sessions && !parent.filename().empty())
        name = parent.filename().string() + "-" + name;
    return orv::joinPath(logPath, "processor-" + name + ".txt");
}

ProcessorCall buildProcessorCall(const ProcInfo& processor, const std::string& folder,
                                 const std::vector<std::string>& dataFiles,
                                 const std::vector<std::string>& params, int tab, bool packet)
{
    ProcessorCall call;
    orv::TraceWriter trace(orv::joinPath(logPath, packet ? "commandPacket.txt" : "command.txt"), false);
    const std::string fileName = packet ? processor.packetFileName : processor.calcFileName;
    // Checked before the name is joined to a folder, so both branches below look only directly
    // inside their own processors folder.
    if (!safeName(fileName)) {
        LogMessage("PE025", fileName, "");
        trace.line("UNSAFE NAME " + fileName);
        return call;
    }
    std::string program;
    // Only "S" selects a ready program; every other type value takes the template branch.
    if (processor.calcFileType == "S") {
        program = orv::joinPath(orv::joinPath(programDir, "processors/static"), fileName);
        if (!orv::isRegularFile(program)) {
            LogMessage("FE001", program, "");
            trace.line("NO PROGRAM " + program);
            return call;
        }
    } else {
        const std::string templ = orv::joinPath(orv::joinPath(programDir, "processors/dynamic"), fileName);
        if (!orv::isRegularFile(templ)) {
            LogMessage("FE001", templ, "");
            trace.line("NO TEMPLATE " + templ);
            return call;
        }
        std::string text;
        if (!expandTemplate(templ, tab, text)) {
            trace.line("EXPANSION FAIL");
            return call;
        }
        program = orv::joinPath(folder, "DynProcessor.bat");
        std::string why;
        if (!orv::writeOwnFile(program, text + "\n", &why)) {
            LogMessage("FE002", program + " : " + why, "");
            trace.line("NOT WRITTEN " + program);
            return call;
        }
    }

    // The text a command interpreter would have run, kept for the user.
    call.text = program + " " + folder + " ";
    for (const std::string& d : dataFiles)
        call.text += d + " ";
    for (const std::string& p : params)
        call.text += p + " ";
    // This ending belongs to the text alone and never reaches the arguments. Program "/p/x",
    // folder "/r/A", data "a.inp" and parameter "-param" give "/p/x /r/A a.inp -param  && exit".
    call.text += " && exit";
    trace.line(call.text);

    // The processor finds its input by position: folder, data files, parameters. WriteDataFiles
    // fills unused block numbers with "NULL", so blocks 1 and 3 arrive as path, "NULL", path;
    // dropping such entries would shift the later ones.
    std::vector<std::string> args{folder};
    args.insert(args.end(), dataFiles.begin(), dataFiles.end());
    args.insert(args.end(), params.begin(), params.end());
    // The shell gets the script's path as its first argument, so the script needs no execute
    // permission, and the run folder becomes its $1.
    if (isScript(program) || processor.calcFileType != "S") {
        call.program = "/bin/sh";
        call.args = {program};
        call.args.insert(call.args.end(), args.begin(), args.end());
    } else {
        call.program = program;
        call.args = std::move(args);
    }
    call.ready = true;
    return call;
}

orv::RunResult runProcessorCall(const ProcessorCall& call, const std::string& outputLog, orv::RunControl* control)
{
    orv::RunOptions options;
    options.logPath = outputLog;
    orv::GuardOptions guard;
    guard.control = control;
    if (!QCoreApplication::instance())
        return orv::runGuarded(call.program, call.args, options, guard);
    // The spawn and the wait go to a worker thread while the event loop
    // turns, and the window keeps painting.
    orv::RunResult result;
    QEventLoop loop;
    // The worker uses this function's locals and the caller's call by reference, so the function
    // must not return before the join. Quit is queued to the loop's thread: if the run ends before
    // exec starts, the event waits there and still ends the loop, where a direct quit would be
    // lost.
    std::thread worker([&] {
        result = orv::runGuarded(call.program, call.args, options, guard);
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    {
        // What the user does meanwhile logs its own messages: none is the run's.
        const runs::OthersLogging others;
        loop.exec();
    }
    // The result may be read only after the join. Should the loop end early because the
    // application quits, this still waits for the run to finish.
    worker.join();
    return result;
}

orv::RunResult command(ProcInfo& processor, std::string folder, std::vector<std::string> dataFiles,
                       std::vector<std::string> params, int tab, orv::RunControl* control)
{
    const ProcessorCall call = buildProcessorCall(processor, folder, dataFiles, params, tab, false);
    if (!call.ready)
        return {};
    return runProcessorCall(call, processorLogPath(folder), control);
}

orv::RunResult commandPacket(ProcInfo& processor, std::string folder, std::vector<std::string> dataFiles,
                             std::vector<std::string> params, int tab, orv::RunControl* control)
{
    orv::RunResult none;
    // Decided before anything is built, so no name check or trace happens. The result is filled in
    // as a started run with exit code 0, which reads as success.
    if (processor.packetFileName == "NONE") {
        none.started = true;
        none.exitCode = 0;
        return none;
    }
    const ProcessorCall call = buildProcessorCall(processor, folder, dataFiles, params, tab, true);
    if (!call.ready)
        return none;
    return runProcessorCall(call, processorLogPath(folder), control);
}
