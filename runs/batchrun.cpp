// The batch run: every iteration prepared first, then every processor run,
// then every result read into one record, then the packet program.
#include "core/globals.h"
#include "runs/runtexts.h"
#include "core/logger.h"
#include "core/valuecheck.h"
#include "libs/localizer/Localizer.h"
#include "macro/Macros.h"
#include "macro/expand.h"
#include "macro/filetable.h"
#include "macro/macrocreate.h"
#include "macro/macroglobals.h"
#include "macro/pyengine.h"
#include "platform/ownfiles.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "runs/batchplan.h"
#include "runs/command.h"
#include "runs/packet.h"
#include "runs/recompute.h"
#include "runs/runmessages.h"
#include "runs/runstate.h"
#include "runs/runtrace.h"

#include <QString>

#include <ctime>
#include <optional>

namespace {

// What pass A keeps of an iteration for pass B.
struct Prepared {
    std::string name;     // "01", "02"...
    std::string folder;
    std::vector<std::string> dataFiles;
    std::vector<std::string> params;
    // The references as the iteration's values give them.
    std::map<std::string, std::string> refs;
    // The store's values of the iteration, each as the run used it: its
    // processor's template gets them.
    std::map<std::string, std::string> values;
    // What its record keeps: those values and the choice of each enum the
    // plan sets.
    std::map<std::string, std::string> macros;
    // Its "_session.txt" before the run's times went in.
    std::string unfinished;
};

} // namespace

bool RunState::CreateDuplicate(std::string path, std::vector<std::string>& fileNames, int fileIndex)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "CreateDuplicate.txt"), true);
    trace.line("FOLDER " + path);
    std::string why;
    if (!orv::folderExists(path) && !orv::makeFolders(path, &why))
        return refuse("FE002", WithCause(path, why));
    if (outputMode != "auto" && outputMode != "mono" && outputMode != "multy")
        return true;
    // The single run's writer: the same names, expansion and boxes.
    std::vector<std::string> written;
    if (!WriteDataFiles(fileIndex, path, written)) {
        trace.line("EXPANSION FAILED");
        return false;
    }
    if (monoOutput(fileIndex)) {
        fileNames.insert(fileNames.end(), written.begin(), written.end());
    } else {
        for (std::size_t i = 0; i < written.size(); ++i) {
            if (written[i] == "NULL")
                continue;
            if (fileNames.size() < i + 1)
                fileNames.resize(i + 1, "NULL");
            fileNames[i] = written[i];
        }
    }
    for (const std::string& f : written)
        trace.line(f);
    return true;
}

void RunState::PacketIteration(std::string pName, std::string definition, int j,
                               const std::map<std::string, std::vector<std::string>>& vars,
                               std::string sessionPath, std::vector<std::string> fNames, int fileIndex)
{
    orv::makeFolders(sessionPath);
    orv::TraceWriter trace(orv::joinPath(logPath, "PacketIteration" + std::to_string(j) + ".txt"), false);
    for (const auto& [name, values] : vars)
        trace.line(name + " " + batchValue(values, j));
    const std::string property = orv::joinPath(sessionPath, "_property.txt");
    if (orv::pathExists(property))
        std::remove(property.c_str());
    // A file that cannot be written: its message in its box, and no run.
    const auto written = [this](const std::string& path, const std::string& text) {
        if (writeRunFileLogged(path, text))
            return true;
        showRunBox(RunBoxKind::Warning, "Processing Error", GetLastMessage());
        return false;
    };
    FileLines deckLines;
    const std::string deck = TextUnBlock(fileIndex, &deckLines);
    if (!written(orv::joinPath(sessionPath, tabFileName(fileIndex)),
                 parserTextNormalize(deck, fileIndex, true, nullptr, BareWords::Rounded, &deckLines)))
        return;
    std::string param = blockText(fileIndex, "prop");
    const std::string mprop = blockText(fileIndex, "mprop");
    const FileLines mpropLines = GetBlockLines(fileIndex, "mprop");
    param += parserTextNormalize(mprop, fileIndex, false, nullptr, BareWords::Rounded, &mpropLines) + "\n";
    if (!written(orv::joinPath(sessionPath, "paramFile.txt"), param))
        return;
    const std::time_t now = std::time(nullptr);
    char stamp[64] = {0};
    ctime_r(&now, stamp);
    if (!written(orv::joinPath(sessionPath, "_start.txt"), std::string(stamp) + "\n"))
        return;
    // Process counts the run as a session of its own; this iteration is not one.
    const int counter = sessionCounter;
    Process(pName, fileIndex, true, sessionPath, fNames);
    sessionCounter = counter;
}

bool RunState::PacketProcess(std::string procName, int fileIndex, std::string definition)
{
    const RunScope scope(*this, fileIndex);
    runs::TraceScope traces;
    orv::TraceWriter trace(orv::joinPath(logPath, "PackProcess.txt"), true);
    trace.line("Launch " + procName);
    // Measurements, a stop and errors of an earlier run never reach this one.
    beginRun();
    LogMessage("PM017", tabFileName(fileIndex), procName);

    if (!processors.count(procName))
        return refuse("PE024", procName, "Process Error");
    if (!macrores || fileIndex < 0 || static_cast<std::size_t>(fileIndex) >= macrores->size())
        return refuse("PE027", tabFileName(fileIndex), "Process Error");
    if (!CheckBlock(fileIndex, "batch"))
        return refuse("PF003", "", "Process Error");
    // The whole plan is checked before anything is made.
    BatchPlan plan;
    if (!readBatchPlan(fileIndex, plan, &trace)) {
        LogPlanRefusal(plan);
        showRunBox(RunBoxKind::Warning, "Process Error", GetLastMessage());
        return false;
    }
    if (plan.iterations <= 0)
        return refuse("PF004", "", "Process Error");
    if (!CheckRunNames(fileIndex))
        return false;

    // The run folder: the next number of the sessions folder, so it is always new.
    std::string tried;
    const std::string runFolder = newSessionFolder(fileIndex, &tried);
    if (runFolder.empty())
        return failedBeforeFiles(GetLastMessage(), orv::fileName(tried));
    const std::string session = orv::fileName(runFolder);
    trace.line("FOLDER " + runFolder);
    // Until results are read the record is empty: a batch that stops before
    // its first result leaves none.
    const int32_t record = lastRecord(fileIndex)->id;
    const auto taskFailed = [this](const std::string& where) {
        std::string text = runText(L"msg_ProcessFail", "Processing failed");
        if (!where.empty())
            text += "\n" + where;
        showRunBox(RunBoxKind::Information, "Task Failed", text);
        return false;
    };
    const auto failedEmpty = [&](bool box) {
        dropRecord(fileIndex, record);
        return box ? taskFailed("") : false;
    };
    // "3 of 200"
    const auto runOf = [&plan](int k) { return std::to_string(k) + " of " + std::to_string(plan.iterations); };
    const auto runFailed = [&plan](int k) {
        return dictTextOr(L"msg_BatchRunFailed", "Run %1 of %2 failed.").arg(k).arg(plan.iterations).toStdString();
    };
    const std::string reportFolder = orv::joinPath(runFolder, "_REPORT");
    std::string folderWhy;
    if (!orv::makeFolder(reportFolder, &folderWhy)) {
        refuse("FE002", WithCause(reportFolder, folderWhy), "Processing Error");
        return failedEmpty(false);
    }

    // The enums the plan sets keep the user's choices once the batch is over.
    const PlanEnumChoices userChoices([this, &fileIndex]() { return runFile(fileIndex); }, plan.batchVars);
    // Every run starts from the file's own values, as a single run of the
    // plan's values does: what the run before set through setMacro while its
    // data files were written is none of this run's.
    const std::map<std::string, std::string> fileValues = (*macrores)[static_cast<std::size_t>(fileIndex)].values;
    // Pass A: every iteration's values, recomputed macros and files. Any
    // message stops the batch before a processor has run.
    std::vector<Prepared> prepared(static_cast<std::size_t>(plan.iterations));
    for (int i = 0; i < plan.iterations; ++i) {
        Macros& store = (*macrores)[static_cast<std::size_t>(fileIndex)];
        store.values = fileValues;
        Prepared& it = prepared[static_cast<std::size_t>(i)];
        it.name = iterationFolderName(i);
        it.folder = orv::joinPath(runFolder, it.name);
        const runs::OwnMessages own;
        bool boxShown = false;
        bool ok = true;
        {
            Macros::TraceSession macroTraces;
            for (const auto& [name, values] : plan.batchVars)
                store.changeMacros(name, batchValue(values, i));
            SelectPlanEnums(store, plan.batchVars, i);
            if (!runRecompute(i, fileIndex, plan.batchVars, &trace, plan.loopVars))
                ok = false;
            // A name of @@param that stands for nothing stops the batch
            // before any folder of the run is made.
            if (ok && !ProcessorParams(fileIndex, it.params)) {
                ok = false;
                boxShown = true;
            }
            // Each run is measured against its own references, worked out
            // from its values like its data files.
            if (ok && !ReadReferences(fileIndex, &trace))
                ok = false;
            it.refs = store.refs;
            ok = ok && !own.any();
            // The run folder is new and this run's own; a folder already
            // there was put there by someone else and is never written into.
            if (ok && orv::makeNewFolder(it.folder, &folderWhy) != orv::NewFolder::Created) {
                LogMessage("FE002", WithCause(it.folder, folderWhy), "");
                ok = false;
            }
            if (ok && !CreateDuplicate(it.folder, it.dataFiles, fileIndex)) {
                ok = false;
                boxShown = true;
            }
            // The processor, its template and the record get the values the
            // run's data files ended with, its math macros followed, as its
            // _session.txt gives them and as a single run's get them.
            if (ok && !ProcessorParams(fileIndex, it.params)) {
                ok = false;
                boxShown = true;
            }
            it.values = store.values;
            it.macros = PlanMacrosAsWritten(store, plan.batchVars);
        }
        // Each file the run's processor is given is whole, or none runs.
        if (ok)
            ok = onSessionStart(it.folder, i, plan.batchVars, fileIndex);
        if (ok) {
            for (const auto& [key, doc] : docBlocks) {
                if (doc.size() < 3 || doc[2] != "1" || !CheckBlock(fileIndex, "doc_" + doc[0]))
                    continue;
                const std::string path = orv::joinPath(it.folder, docFileName(doc[0], doc[1]));
                if (!writeRunFileLogged(path, blockText(fileIndex, "doc_" + doc[0]))) {
                    trace.line("FILE NOT WRITTEN " + path);
                    ok = false;
                    break;
                }
            }
        }
        if (!ok || own.any()) {
            trace.line("PREPARATION FAILED " + it.name);
            if (!boxShown)
                showRunBox(RunBoxKind::Warning, "Processing Error", own.last());
            // No processor has run, this run's nor any other: the batch ends
            // here, in the log and a box that say so and name why. The log
            // line names the message itself, as one the scripting bridge
            // logged never reaches the program log.
            const std::string why = own.last();
            const std::string reason = MessageWithoutTime(why.substr(0, why.find('\n')));
            LogMessage("PE033", session, runOf(i + 1) + " failed" + (reason.empty() ? "" : " : " + reason));
            failedEmpty(false);
            // Stopped in the file's Python: no processor ran, the stop's own
            // box said so, and the session's folder goes.
            if (pythonStoppedInRun()) {
                orv::removeFolder(runFolder);
                return false;
            }
            const std::string stopped = dictTextOr(L"msg_BatchDataFilesFailed",
                                                   "The batch stopped before any run: the data files of run %1 of %2 failed.")
                                            .arg(i + 1)
                                            .arg(plan.iterations)
                                            .toStdString();
            return taskFailed(stopped + (why.empty() ? "" : "\n" + why));
        }
    }

    // The store as run i used it: its values and the plan's enum choices.
    const auto usePreparedValues = [&](const Prepared& it, int i) {
        Macros& store = (*macrores)[static_cast<std::size_t>(fileIndex)];
        store.values = it.values;
        SelectPlanEnums(store, plan.batchVars, i);
    };

    // The record as pass A left it, with the file's variables and
    // references: a launch without a result takes it from the list, and the
    // runs before the failure get it back.
    const SessionResult blank = *lastRecord(fileIndex);
    // Pass B: the processor in every folder; the first failure, or a stop
    // the user asked for, ends the batch. Its outcome is the launch's own,
    // whatever the user did meanwhile.
    int ended = 0;   // the run that failed or was stopped
    for (int k = 1; k <= plan.iterations; ++k) {
        Prepared& it = prepared[static_cast<std::size_t>(k - 1)];
        LogMessage("PM018", std::to_string(k), "");
        // A dynamic processor's template is expanded with this run's values.
        usePreparedValues(it, k - 1);
        const RunProgress progress{session, k, plan.iterations, false};
        const bool launched = LaunchProcessor(it.folder, procName, it.dataFiles, it.params, fileIndex, &progress);
        fileIndex = runFile(fileIndex);
        if (!launched) {
            trace.line(std::string(stoppedByUser_ ? "PROCESSOR STOPPED " : "PROCESSOR FAILED ") + it.name);
            ended = k;
            break;
        }
        // Only the run's own regular files are gathered; anything else it
        // left there, or a copy that cannot be written, fails the run.
        std::vector<ReportProblem> problems;
        gatherReports(it.folder, it.name, reportFolder, &trace, &problems);
        if (!problems.empty()) {
            const ReportProblem& p = problems.front();
            const bool refused = p.code == "PF002";
            LogMessage(p.code.c_str(), refused ? p.path : p.path + " : " + p.why, "");
            showRunBox(RunBoxKind::Warning, refused ? "Processing" : "Processing error", GetLastMessage());
            ended = k;
            break;
        }
        // The run's times and size go into its description as it ends: a
        // batch killed later leaves them whole.
        CalculateTime(it.folder);
        sessionSizes.push_back(FolderSize(it.folder));
        orv::readOwnFile(orv::joinPath(it.folder, "_session.txt"), kMaxResultBytes, &it.unfinished);
        if (!onSessionFinish(it.folder, k - 1)) {
            showRunBox(RunBoxKind::Warning, "Processing error", GetLastMessage());
            ended = k;
            break;
        }
        LogMessage("PM118", std::to_string(k), "");
    }
    // Afterwards the store holds the last prepared iteration's values.
    (*macrores)[static_cast<std::size_t>(fileIndex)].values = prepared.back().values;
    if (ended && stoppedByUser_)
        LogMessage("PM022", session, "run " + runOf(ended));
    else if (ended)
        LogMessage("PE030", session, runOf(ended));
    // A launch without a result took the record with it; the runs before
    // keep theirs in it.
    const auto recordKept = [&]() {
        std::vector<SessionResult>& list = tabSessions[fileIndex];
        for (const SessionResult& r : list)
            if (r.id == record)
                return;
        list.push_back(blank);
    };
    if (ended > 1)
        recordKept();

    // Pass C: every result of the runs that ended well into the run's record.
    const int ran = ended ? ended - 1 : plan.iterations;
    int read = 0;
    for (int k = 1; k <= ran; ++k) {
        const Prepared& it = prepared[static_cast<std::size_t>(k - 1)];
        // The reader takes the iteration's own references from the store.
        (*macrores)[static_cast<std::size_t>(fileIndex)].refs = it.refs;
        // A result that cannot be read takes none of the runs before with it.
        std::optional<SessionResult> before;
        if (k > 1)
            if (SessionResult* r = lastRecord(fileIndex))
                before = *r;
        if (!ReadResult(it.folder, fileIndex)) {
            // The reader removed the record and showed its box.
            trace.line("Read failed");
            if (before)
                tabSessions[fileIndex].push_back(std::move(*before));
            LogMessage("PE030", session, runOf(k));
            // This run and those after it are none of the session's: their
            // descriptions go back to how they were before their times.
            for (int j = k; j <= ran; ++j) {
                const Prepared& out = prepared[static_cast<std::size_t>(j - 1)];
                if (!out.unfinished.empty())
                    writeRunFileLogged(orv::joinPath(out.folder, "_session.txt"), out.unfinished);
            }
            ended = k;
            break;
        }
        if (SessionResult* r = lastRecord(fileIndex))
            r->SetRunMacros(k - 1, it.macros);
        read = k;
    }
    // The record measures the runs it holds.
    if (calcTimes.size() > static_cast<std::size_t>(read))
        calcTimes.resize(static_cast<std::size_t>(read));
    if (sessionSizes.size() > static_cast<std::size_t>(read))
        sessionSizes.resize(static_cast<std::size_t>(read));

    const auto keepMeasurements = [this, &fileIndex]() {
        if (SessionResult* r = lastRecord(fileIndex)) {
            r->SetCalcTimes(calcTimes);
            r->SetSessionSizes(sessionSizes);
        }
        calcTimes.clear();
        sessionSizes.clear();
    };
    if (ended) {
        if (read == 0) {
            failedEmpty(false);
        } else {
            // The runs before the failure are the session: shown and charted.
            GraphOut(runFolder);
            keepMeasurements();
        }
        if (stoppedByUser_)
            return false;
        std::string where = runFailed(ended);
        if (read > 0)
            where += " " + runText(L"msg_BatchKeepsRuns", "The session keeps the results of the runs before it.");
        return taskFailed(where);
    }

    if (!GraphOut(runFolder)) {
        // The runs' results are whole: the record keeps them.
        trace.line("CHARTS NOT WRITTEN");
        keepMeasurements();
        return taskFailed(GetLastMessage());
    }
    // The packet program over the run folder ("default": no key, no program).
    const auto proc = processors.find(procName);
    if (proc != processors.end() && proc->second.packetFileName.size() > 2) {
        ProcInfo packet = proc->second;
        if (packet.packetFileName == "default")
            packet.packetFileName = "NONE";
        LogMessage("PM019", "", "");
        const runs::OwnMessages own;
        const RunProgress progress{session, 0, plan.iterations, true};
        // The packet program is given the first run's files and arguments;
        // a dynamic one's template is expanded with that run's values too.
        usePreparedValues(prepared.front(), 0);
        const orv::RunResult result = whileBusy(progress, runFolder, [&](orv::RunControl* control) {
            return commandPacket(packet, runFolder, prepared[0].dataFiles, prepared[0].params, fileIndex, control);
        });
        fileIndex = runFile(fileIndex);
        usePreparedValues(prepared.back(), plan.iterations - 1);
        switch (processorEnded(own, result, "Processing Error", runFolder, procName)) {
        case ProcessorEnd::Stopped:
            trace.line("PACKET STOPPED");
            LogMessage("PM022", session, "its packet program");
            keepMeasurements();
            return false;
        case ProcessorEnd::Failed:
            trace.line("PACKET FAILED");
            keepMeasurements();
            return taskFailed("");
        case ProcessorEnd::Done:
            break;
        }
        LogMessage("PM119", "", "");
        const std::string packResult = orv::joinPath(runFolder, "_property.txt");
        // "NONE" runs no program: a run folder without a result is no
        // missing result then.
        const bool none = packet.packetFileName == "NONE" && !orv::pathExists(packResult);
        if (!none && !ReadPackResult(runFolder, fileIndex) && orv::pathExists(packResult)) {
            // Unreadable: the record keeps the iterations' results; the box
            // names why (PF002), as no other box did.
            trace.line("PACK READ FAILED");
            keepMeasurements();
            return taskFailed(GetLastMessage());
        }
    }
    LogMessage("PM121", "", "");
    keepMeasurements();
    sessionCounter += 1;
    showRunBox(RunBoxKind::Information, "Task Complete", runText(L"msg_ProcessDone", "Processing Done"));
    return true;
}
