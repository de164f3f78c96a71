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
#include "platform/paths.h"
#include "platform/trace.h"
#include "runs/batchplan.h"
#include "runs/command.h"
#include "runs/packet.h"
#include "runs/recompute.h"
#include "runs/runstate.h"
#include "runs/runtrace.h"

#include <QString>

#include <ctime>

namespace {

// What pass A keeps of an iteration for pass B.
struct Prepared {
    std::string name;     // "01", "02"...
    std::string folder;
    std::vector<std::string> dataFiles;
    std::vector<std::string> params;
    // The references as the iteration's values give them.
    std::map<std::string, std::string> refs;
    // Every macro as the iteration's data files get it.
    std::map<std::string, std::string> macros;
};

} // namespace

bool RunState::CreateDuplicate(std::string path, std::vector<std::string>& fileNames, int fileIndex)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "CreateDuplicate.txt"), true);
    trace.line("FOLDER " + path);
    if (!orv::folderExists(path) && !orv::makeFolders(path))
        return refuse("FE002", path);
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
    writeRunFile(orv::joinPath(sessionPath, tabFileName(fileIndex)),
                 parserTextNormalize(TextUnBlock(fileIndex), fileIndex, true));
    std::string param = blockText(fileIndex, "prop");
    const std::string mprop = blockText(fileIndex, "mprop");
    param += parserTextNormalize(mprop, fileIndex, false) + "\n";
    writeRunFile(orv::joinPath(sessionPath, "paramFile.txt"), param);
    const std::time_t now = std::time(nullptr);
    char stamp[64] = {0};
    ctime_r(&now, stamp);
    writeRunFile(orv::joinPath(sessionPath, "_start.txt"), std::string(stamp) + "\n");
    // Process counts the run as a session of its own; this iteration is not one.
    const int counter = sessionCounter;
    Process(pName, fileIndex, true, sessionPath, fNames);
    sessionCounter = counter;
}

bool RunState::PacketProcess(std::string procName, int fileIndex, std::string definition)
{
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
    const std::string runFolder = newSessionFolder(fileIndex);
    if (runFolder.empty())
        return false;
    trace.line("FOLDER " + runFolder);
    // Until results are read the record is empty: a batch that stops before
    // leaves none.
    const int32_t record = lastRecord(fileIndex)->id;
    const auto taskFailed = [this]() {
        showRunBox(RunBoxKind::Information, "Task Failed", runText(L"msg_ProcessFail", "Processing failed"));
        return false;
    };
    const auto failedEmpty = [&](bool box) {
        dropRecord(fileIndex, record);
        return box ? taskFailed() : false;
    };
    const std::string reportFolder = orv::joinPath(runFolder, "_REPORT");
    if (!orv::makeFolder(reportFolder)) {
        refuse("FE002", reportFolder, "Processing Error");
        return failedEmpty(false);
    }

    // Pass A: every iteration's values, recomputed macros and files. Any
    // message stops the batch before a processor has run.
    Macros& store = (*macrores)[static_cast<std::size_t>(fileIndex)];
    std::vector<Prepared> prepared(static_cast<std::size_t>(plan.iterations));
    for (int i = 0; i < plan.iterations; ++i) {
        Prepared& it = prepared[static_cast<std::size_t>(i)];
        it.name = iterationFolderName(i);
        it.folder = orv::joinPath(runFolder, it.name);
        const std::size_t before = messageList->size();
        bool boxShown = false;
        bool ok = true;
        {
            Macros::TraceSession macroTraces;
            for (const auto& [name, values] : plan.batchVars)
                store.changeMacros(name, batchValue(values, i));
            // The values as set, before the math macros follow them.
            if (!ProcessorParams(fileIndex, it.params)) {
                ok = false;
                boxShown = true;
            }
            if (ok && !runRecompute(i, fileIndex, plan.batchVars, &trace, plan.loopVars)) {
                LogMessage("FE002", recomputeModulePath(i), "");
                ok = false;
            }
            // Each run is measured against its own references, worked out
            // from its values like its data files.
            if (ok && !ReadReferences(fileIndex, &trace))
                ok = false;
            it.refs = store.refs;
            if (ok) {
                RoundingTraceSession rounding;
                for (const auto& [name, value] : store.values)
                    it.macros[name] = FormatMacroValue(store, name, value);
            }
            ok = ok && messageList->size() == before;
            // The run folder is new and this run's own; a folder already
            // there was put there by someone else and is never written into.
            if (ok && orv::makeNewFolder(it.folder) != orv::NewFolder::Created) {
                LogMessage("FE002", it.folder, "");
                ok = false;
            }
            if (ok && !CreateDuplicate(it.folder, it.dataFiles, fileIndex)) {
                ok = false;
                boxShown = true;
            }
        }
        if (ok) {
            onSessionStart(it.folder, i, plan.batchVars, fileIndex);
            for (const auto& [key, doc] : docBlocks) {
                if (doc.size() < 3 || doc[2] != "1" || !CheckBlock(fileIndex, "doc_" + doc[0]))
                    continue;
                const std::string path = orv::joinPath(it.folder, docFileName(doc[0], doc[1]));
                if (!writeRunFile(path, blockText(fileIndex, "doc_" + doc[0])))
                    trace.line("FILE NOT OPPENED " + path);
            }
        }
        if (!ok || messageList->size() > before) {
            trace.line("PREPARATION FAILED " + it.name);
            if (!boxShown)
                showRunBox(RunBoxKind::Warning, "Processing Error", GetLastMessage());
            return failedEmpty(true);
        }
    }

    // Pass B: the processor in every folder; the first failure ends the batch.
    for (int k = 1; k <= plan.iterations; ++k) {
        const Prepared& it = prepared[static_cast<std::size_t>(k - 1)];
        LogMessage("PM018", std::to_string(k), "");
        const std::size_t before = messageList->size();
        LaunchProcessor(it.folder, procName, it.dataFiles, it.params, fileIndex);
        if (messageList->size() > before) {
            trace.line("PROCESSOR FAILED " + it.name);
            return failedEmpty(true);
        }
        gatherReports(it.folder, it.name, reportFolder, &trace);
        LogMessage("PM118", std::to_string(k), "");
    }

    // Pass C: every result into the run's record.
    for (int k = 1; k <= plan.iterations; ++k) {
        const Prepared& it = prepared[static_cast<std::size_t>(k - 1)];
        // The reader takes the iteration's own references from the store.
        if (macrores && static_cast<std::size_t>(fileIndex) < macrores->size())
            (*macrores)[static_cast<std::size_t>(fileIndex)].refs = it.refs;
        if (!ReadResult(it.folder, fileIndex)) {
            // The reader removed the record and showed its box.
            trace.line("Read failed");
            calcTimes.clear();
            sessionSizes.clear();
            return false;
        }
        if (SessionResult* read = lastRecord(fileIndex))
            read->SetRunMacros(k - 1, it.macros);
        CalculateTime(it.folder);
        sessionSizes.push_back(FolderSize(it.folder));
        onSessionFinish(it.folder, k - 1);
    }

    GraphOut(runFolder);
    const auto keepMeasurements = [this, fileIndex]() {
        if (SessionResult* record = lastRecord(fileIndex)) {
            record->SetCalcTimes(calcTimes);
            record->SetSessionSizes(sessionSizes);
        }
        calcTimes.clear();
        sessionSizes.clear();
    };

    // The packet program over the run folder ("default": no key, no program).
    const auto proc = processors.find(procName);
    if (proc != processors.end() && proc->second.packetFileName.size() > 2) {
        ProcInfo packet = proc->second;
        if (packet.packetFileName == "default")
            packet.packetFileName = "NONE";
        LogMessage("PM019", "", "");
        const std::size_t before = messageList->size();
        const orv::RunResult result = whileBusy(runFolder, [&](orv::RunControl* control) {
            return commandPacket(packet, runFolder, prepared[0].dataFiles, prepared[0].params, fileIndex, control);
        });
        if (processorFailed(before, result, "Processing Error", runFolder)) {
            trace.line("PACKET FAILED");
            keepMeasurements();
            return taskFailed();
        }
        LogMessage("PM119", "", "");
        const std::string packResult = orv::joinPath(runFolder, "_property.txt");
        if (!ReadPackResult(runFolder, fileIndex) && orv::pathExists(packResult)) {
            // Unreadable: the record keeps the iterations' results.
            trace.line("PACK READ FAILED");
            keepMeasurements();
            return taskFailed();
        }
    }
    LogMessage("PM121", "", "");
    keepMeasurements();
    sessionCounter += 1;
    showRunBox(RunBoxKind::Information, "Task Complete", runText(L"msg_ProcessDone", "Processing Done"));
    return true;
}
