// The single calculation run and the processor launch of a batch iteration.
#include "macro/expand.h"
#include "core/globals.h"
#include "runs/runtexts.h"
#include "core/logger.h"
#include "libs/localizer/Localizer.h"
#include "macro/macroglobals.h"
#include "platform/localtime.h"
#include "macro/pyengine.h"
#include "platform/ownfiles.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"
#include "runs/command.h"
#include "runs/runmessages.h"
#include "runs/runstate.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The time of day into a stamp file of the run; false with FE002 logged.
bool stamp(const std::string& path)
{
    return writeRunFileLogged(path, orv::formatLocalTime("%H:%M:%S") + "\n");
}

// The file made for the processor to add to, its content kept; false with FE002 logged.
bool touch(const std::string& path)
{
    std::string why;
    if (orv::touchOwnFile(path, &why))
        return true;
    LogMessage("FE002", WithCause(path, why), "");
    return false;
}

// Marks the run busy for its length, whatever way it ends.
struct BusyGuard {
    bool& flag;
    explicit BusyGuard(bool& f) : flag(f) { flag = true; }
    ~BusyGuard() { flag = false; }
};

// How a processor ended, with its last line of output: "line (exit status 3)",
// "line (killed by signal 9)".
std::string processorEnd(const orv::RunResult& result)
{
    std::string status;
    if (result.signaled)
        status = "killed by signal " + std::to_string(result.exitCode - 128);
    else
        status = "exit status " + std::to_string(result.exitCode);
    const std::string& line = result.lastErrorLine.empty() ? result.lastOutputLine : result.lastErrorLine;
    return line.empty() ? status : line + " (" + status + ")";
}

} // namespace

std::string sessionNumberText(int n)
{
    std::string s = std::to_string(n);
    while (n <= 99 && s.size() < 3)
        s = "0" + s;
    return s;
}

int nextSessionNumber(const std::string& sessions, int counter)
{
    int highest = counter;
    for (const orv::FolderEntry& e : orv::listFolder(sessions)) {
        const std::size_t digits = e.name.find_first_not_of("0123456789");
        if (digits == 0 || (digits != std::string::npos && e.name[digits] != '-'))
            continue;
        const std::string number = e.name.substr(0, digits);
        if (number.size() > 9)
            continue;
        highest = std::max(highest, std::stoi(number));
    }
    return highest + 1;
}

bool RunState::Process(std::string name, int fileIndex, bool pack, std::string sPath,
                       std::vector<std::string> fNames)
{
    const RunScope scope(*this, fileIndex);
    orv::TraceWriter trace(orv::joinPath(logPath, "ProcessMC.txt"), true);
    trace.line("PROCESS " + name + " FILE " + std::to_string(fileIndex));
    // Measurements of an earlier run never reach this one.
    calcTimes.clear();
    sessionSizes.clear();
    if (!pack) {
        beginRun();
        LogMessage("PM016", name, "");
    }
    const auto it = processors.find(name);
    if (it == processors.end())
        return refuse("PE024", name, "Process Error");
    std::string folder;
    int32_t record = 0;   // this run's record; none in pack mode
    if (pack) {
        // A batch iteration runs in the folder its caller prepared.
        folder = sPath;
    } else {
        if (!CheckRunNames(fileIndex))
            return false;
        std::string tried;
        folder = newSessionFolder(fileIndex, &tried);
        if (folder.empty())
            return failedBeforeFiles(GetLastMessage(), orv::fileName(tried));
        record = lastRecord(fileIndex)->id;
    }
    // A run that stops leaves no empty record behind.
    const auto failed = [&] {
        if (record)
            dropRecord(fileIndex, record);
        return false;
    };
    // A file of the run it could not write ends it (FE002 logged).
    const auto unwritten = [&] {
        runFileFailed();
        return failed();
    };
    trace.line("FOLDER " + folder);
    const std::string property = orv::joinPath(folder, "_property.txt");
    if (orv::pathExists(property) && std::remove(property.c_str()) != 0) {
        refuse("FE002", WithCause(property, std::strerror(errno)));
        return failed();
    }

    std::vector<std::string> dataFiles = fNames;
    // A name of @@param that stands for nothing fails the run before
    // anything of a session is written.
    std::vector<std::string> params;
    const auto takeParams = [&] {
        const runs::OwnMessages parameters;
        if (pack || ProcessorParams(fileIndex, params))
            return true;
        failedBeforeFiles(parameters.last(), orv::fileName(folder));
        return false;
    };
    if (!takeParams())
        return failed();
    const runs::OwnMessages expansion;
    if (!pack && !WriteDataFiles(fileIndex, folder, dataFiles)) {
        // Its messages have their boxes; the run ends here, in the log and a
        // box that names why.
        const std::string why = expansion.last();
        LogMessage("PE031", orv::fileName(folder), "");
        // Stopped in the file's Python: the stop's own box said so, no
        // session began, and the folder made for it goes.
        if (pythonStoppedInRun()) {
            orv::removeFolder(folder);
            return failed();
        }
        showRunBox(RunBoxKind::Warning, "Task Failed",
                   runText(L"msg_ProcessFail", "Processing failed") + (why.empty() ? "" : "\n" + why));
        return failed();
    }
    // The arguments are the values the data files ended with, as
    // _session.txt and the record give them: an inline expression may have
    // set one through setMacro.
    if (!takeParams())
        return failed();
    // Every file the processor is given is whole, or it never starts.
    if (!stamp(orv::joinPath(folder, "_start.txt")) || !onSessionStart(folder, -1, {}, fileIndex) ||
        !GraphOut(folder))
        return unwritten();
    trace.close();

    if (pack && !ProcessorParams(fileIndex, params))
        return failed();
    if (!WriteDocFiles(fileIndex, folder))
        return unwritten();

    const runs::OwnMessages own;
    const orv::RunResult result = whileBusy({orv::fileName(folder)}, folder, [&](orv::RunControl* control) {
        return command(it->second, folder, dataFiles, params, fileIndex, control);
    });
    fileIndex = runFile(fileIndex);
    switch (processorEnded(own, result, "Processing Error", folder, name)) {
    case ProcessorEnd::Stopped:
        // The user's own choice: said in the log, no box; the folder stays.
        LogMessage("PM021", orv::fileName(folder), "");
        return failed();
    case ProcessorEnd::Failed:
        return failed();
    case ProcessorEnd::Done:
        break;
    }
    trace.open(orv::joinPath(logPath, "ProcessMC.txt"), true);
    LogMessage("PM116", "", "");
    // A run whose own files are not whole is no run that completed.
    if (!stamp(orv::joinPath(folder, "_finish.txt")))
        return unwritten();
    CalculateTime(folder);
    sessionSizes.push_back(FolderSize(folder));
    if (!touch(orv::joinPath(folder, "cummulativeRes.txt")))
        return unwritten();
    const bool read = ReadResult(folder, fileIndex);
    const bool finished = onSessionFinish(folder, -1);
    sessionCounter += 1;
    if (!read || !finished) {
        // The reader removed this run's record, or the run's description
        // is not whole: its measurements go nowhere.
        calcTimes.clear();
        sessionSizes.clear();
        if (!finished)
            return unwritten();
        showRunBox(RunBoxKind::Warning, "Task Failed", runText(L"msg_ProcessFail", "Processing failed"));
        return false;
    }
    if (SessionResult* record = lastRecord(fileIndex)) {
        record->SetCalcTimes(calcTimes);
        record->SetSessionSizes(sessionSizes);
    }
    calcTimes.clear();
    sessionSizes.clear();
    showRunBox(RunBoxKind::Information, "Task Complete", runText(L"msg_ProcessDone", "Processing Done"));
    return true;
}

bool RunState::failedBeforeFiles(const std::string& why, const std::string& session)
{
    LogMessage("PE032", session, "");
    showRunBox(RunBoxKind::Warning, "Task Failed",
               runText(L"msg_ProcessFail", "Processing failed") + (why.empty() ? "" : "\n" + why));
    return false;
}

bool RunState::runFileFailed()
{
    showRunBox(RunBoxKind::Warning, "Task Failed",
               runText(L"msg_ProcessFail", "Processing failed") + "\n" + GetLastMessage());
    return false;
}

bool RunState::refuse(const char* code, const std::string& what, const char* title)
{
    LogMessage(code, what, "");
    showRunBox(RunBoxKind::Warning, title, GetLastMessage());
    return false;
}

std::string RunState::newSessionFolder(int fileIndex, std::string* tried)
{
    const auto named = [this](int number) {
        return orv::joinPath(sessionPath, sessionNumberText(number) + (jobId.empty() ? "" : "-" + jobId));
    };
    // The caller ends the run, in the log and its one box.
    std::string why;
    if (!orv::folderExists(sessionPath) && !orv::makeFolders(sessionPath, &why)) {
        LogMessage("FE002", WithCause(sessionPath, why), "");
        if (tried)
            *tried = named(sessionCounter + 1);
        return std::string();
    }
    // Another window may number its sessions in the same folder: the choice
    // and the making take turns, and a folder is made only where no name is
    // yet, else the next number is taken. A number is never shared.
    orv::FolderLock turn(sessionPath);
    int number = nextSessionNumber(sessionPath, sessionCounter);
    std::string folder;
    for (int tries = 0;; ++tries) {
        folder = named(number);
        const orv::NewFolder made = orv::makeNewFolder(folder, &why);
        if (made == orv::NewFolder::Created)
            break;
        if (made == orv::NewFolder::Failed || tries >= 1000) {
            LogMessage("FE002", WithCause(folder, why), "");
            if (tried)
                *tried = folder;
            return std::string();
        }
        number = std::max(number, nextSessionNumber(sessionPath, sessionCounter) - 1) + 1;
    }
    // Only a folder that exists takes its number.
    sessionCounter = number - 1;
    tabSessions[fileIndex].push_back(SessionResult(folder, chartMap, "", "", "", ""));
    return folder;
}

void RunState::beginRun()
{
    calcTimes.clear();
    sessionSizes.clear();
    processorErrors_.clear();
    runControl_.reset();
    stoppedByUser_ = false;
    pythonStopSeen_ = false;
}

bool RunState::pythonStoppedInRun() const { return pythonStopSeen_ || orv::PythonStopped(); }

RunState::RunScope::RunScope(RunState& state, int fileIndex) : state_(state), outer_(state.runTab_ < 0)
{
    if (!outer_)
        return;
    state_.runTab_ = fileIndex;
    // The run reads its own file's settings, whatever tab was parsed last.
    UseFileHeader(fileIndex);
    state_.runHeader_ = ParsedHeader::current();
    state_.userHeader_.reset();
}

RunState::RunScope::~RunScope()
{
    if (!outer_)
        return;
    // The file the user opened during the run is again the one parsed last.
    if (state_.userHeader_)
        state_.userHeader_->apply();
    state_.runHeader_.reset();
    state_.userHeader_.reset();
    state_.runTab_ = -1;
}

orv::RunResult RunState::whileBusy(const RunProgress& progress, const std::string& folder,
                                   const std::function<orv::RunResult(orv::RunControl*)>& call)
{
    orv::RunResult result;
    {
        BusyGuard guard(busy_);
        runStarted(progress);
        result = call(&runControl_);
        runEnded();
    }
    // A file the user opened meanwhile was parsed last; what the run reads
    // next (chart declarations, a template's marks) is its own file's.
    if (runHeader_) {
        ParsedHeader now = ParsedHeader::current();
        if (now != *runHeader_) {
            userHeader_ = std::move(now);
            runHeader_->apply();
        }
    }
    // Why it failed, if it did, for the boxes that report it. A log that could
    // not be opened is the program's failure, not a reason of the processor's.
    processorErrors_[folder] = result.started ? result.lastErrorLine
                             : result.logError.empty() ? result.error : std::string();
    return result;
}

RunState::ProcessorEnd RunState::processorEnded(const runs::OwnMessages& own, const orv::RunResult& result,
                                                const char* title, const std::string& folder,
                                                const std::string& procName)
{
    // Its command could not be built or written: the run's own message.
    if (own.any()) {
        showRunBox(RunBoxKind::Warning, title, withProcessorError(own.last(), folder));
        return ProcessorEnd::Failed;
    }
    if (stopRequested() && (result.stopped || !result.started)) {
        stoppedByUser_ = true;
        return ProcessorEnd::Stopped;
    }
    if (!result.logError.empty()) {
        // The processor never ran: the run could not write its own log.
        LogMessage("PF020", orv::parentFolder(processorLogPath(folder)), result.logError);
        showRunBox(RunBoxKind::Warning, title, own.last());
        return ProcessorEnd::Failed;
    }
    if (!result.started) {
        LogMessage("PE018", "", "");
        showRunBox(RunBoxKind::Warning, title, withProcessorError(own.last(), folder));
        return ProcessorEnd::Failed;
    }
    const bool killed = result.signaled || result.stopped;
    if (!killed && result.exitCode == 0)
        return ProcessorEnd::Done;
    // Without a result file the run fails on that, as it always did.
    const std::string property = orv::joinPath(folder, "_property.txt");
    if (!killed && orv::readOwnFile(property, kMaxResultBytes, nullptr) == orv::FileRead::Missing)
        return ProcessorEnd::Done;
    // A result its processor disowns is none.
    LogMessage("PE029", procName, processorEnd(result));
    showRunBox(RunBoxKind::Warning, title, own.last());
    return ProcessorEnd::Failed;
}

bool RunState::LaunchProcessor(std::string path, std::string procName, std::vector<std::string> fileNames,
                               std::vector<std::string> procParams, int fileIndex, const RunProgress* progress)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "LaunchProcessors.txt"), true);
    trace.line("LAUNCH " + procName + " IN " + path);
    // An old result is never read as this run's.
    const std::string property = orv::joinPath(path, "_property.txt");
    if (orv::pathExists(property) && std::remove(property.c_str()) != 0)
        return refuse("FE002", WithCause(property, std::strerror(errno)), "Processing error");
    // A file it cannot write ends the launch, in a box with its message.
    const auto unwritten = [this] {
        showRunBox(RunBoxKind::Warning, "Processing error", GetLastMessage());
        return false;
    };
    if (!stamp(orv::joinPath(path, "_start.txt")))
        return unwritten();
    const runs::OwnMessages own;
    const auto it = processors.find(procName);
    if (it == processors.end())
        return refuse("PE024", procName, "Processing error");
    const RunProgress shown = progress ? *progress : RunProgress{orv::fileName(path)};
    const orv::RunResult result = whileBusy(shown, path, [&](orv::RunControl* control) {
        return command(it->second, path, fileNames, procParams, fileIndex, control);
    });
    fileIndex = runFile(fileIndex);
    if (processorEnded(own, result, "Processing error", path, procName) != ProcessorEnd::Done)
        return false;
    if (!stamp(orv::joinPath(path, "_finish.txt")) || !touch(orv::joinPath(path, "cummulativeRes.txt")))
        return unwritten();
    // Checked, not read: a FIFO left there holds nothing up.
    const orv::FileRead state = orv::readOwnFile(property, kMaxResultBytes, nullptr);
    if (state == orv::FileRead::Ok)
        return true;
    trace.line(std::string("ERROR NO FILE: ") + orv::fileReadText(state));
    dropLastRecord(fileIndex);
    if (state == orv::FileRead::Missing)
        LogMessage("PF001", "", "");
    else
        LogMessage("PF002", property, "");
    showRunBox(RunBoxKind::Warning, "Processing", withProcessorError(own.last(), path));
    return false;
}
