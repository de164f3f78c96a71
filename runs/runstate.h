// The main window's run state: registries, session records and the collected
// times and sizes of a run, with the operations that read and write them.
// The main window derives from it; tests build it on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "macro/filetable.h"
#include "platform/process.h"
#include "macro/parsedheader.h"
#include "runs/runboxservice.h"
#include "runs/procinfo.h"
#include "runs/sessionresult.h"

namespace runs { class OwnMessages; }

// What a processor run is, for the window to show while it runs.
struct RunProgress {
    std::string session;   // the session folder's name ("001", "002-J1")
    int run = 0;           // the batch's run, from 1; 0 for a single run
    int runs = 0;          // the batch's count of runs
    bool packet = false;   // the batch's packet program
};

class RunState {
public:
    RunState() = default;
    virtual ~RunState() = default;

    // Boxes go to this service; without one they go to the libraries' box hook.
    void setRunBoxService(RunBoxService* service) { boxService_ = service; }

    // Result readers (fileIndex: the tab whose run is read).
    bool ReadResult(std::string sessionPath, int fileIndex);
    bool ReadPackResult(std::string sessionPath, int fileIndex);

    // Session description files. Each that writes is false after a file it
    // could not write (FE002 logged).
    // batch: the plan's variables (empty for a single run), read, not copied.
    bool onSessionStart(std::string folder, int iteration,
                        const std::map<std::string, std::vector<std::string>>& batch, int fileIndex);
    bool onSessionFinish(std::string folder, int iteration);
    void CalculateTime(std::string folder);
    bool GraphOut(std::string folder);

    // A single run of file fileIndex through the processor name, or, with
    // pack true, a batch iteration in the folder sPath whose data files
    // fNames the caller wrote. True when a result was read.
    bool Process(std::string name, int fileIndex, bool pack = false, std::string sPath = "",
                 std::vector<std::string> fNames = {});
    // One processor run in a folder the caller prepared; true when it ended
    // well and left "_property.txt". progress: what the window shows (the
    // folder's name when none).
    bool LaunchProcessor(std::string path, std::string procName, std::vector<std::string> fileNames,
                         std::vector<std::string> procParams, int fileIndex,
                         const RunProgress* progress = nullptr);

    // Input files of a single run. Each returns false when the run must stop
    // (its messages and boxes given).
    // Names and numbers of the file that become paths, checked before
    // anything is written.
    bool CheckRunNames(int fileIndex);
    bool WriteDataFiles(int fileIndex, const std::string& folder, std::vector<std::string>& dataFiles);
    bool ProcessorParams(int fileIndex, std::vector<std::string>& params);
    bool WriteDocFiles(int fileIndex, const std::string& folder);

    // Batch runs (batchrun.cpp). CreateDuplicate makes folder path and
    // writes the data files of file fileIndex into it, filling fileNames
    // ("NULL" for numbers without a data file); false after expansion
    // messages (their boxes shown).
    bool CreateDuplicate(std::string path, std::vector<std::string>& fileNames, int fileIndex);
    // The batch run of file fileIndex through processor procName over the
    // file's plan; definition is not used. True when it completed.
    bool PacketProcess(std::string procName, int fileIndex, std::string definition = ".txt");
    // Prepares the one folder sessionPath and runs a pack-mode Process in it
    // with the data files fNames; j and vars serve the trace. The session
    // counter is left as it was.
    void PacketIteration(std::string pName, std::string definition, int j,
                         const std::map<std::string, std::vector<std::string>>& vars, std::string sessionPath,
                         std::vector<std::string> fNames, int fileIndex);

    // Registries from the user configuration.
    void InitializeProcessors();
    void InitializeViewers();

    // Chart builder (chartbuilder.cpp): request is UTF-8; path is not used;
    // sessionNum counts from 0 in the current tab's list. Ends with graphCreated().
    void onGraphCreate(std::string request, std::string path = std::string(), int sessionNum = 0,
                       bool show = true, bool multyRamp = false);
    // The chart of the session the request names (a window's own record,
    // whatever tab is current or whether its tab is still open); null
    // refuses the request.
    void CreateSessionGraph(std::string request, const SessionResult* session, bool show, bool multyRamp);
    // Properties box (properties.cpp): number counts from 1 in the current tab's list.
    void intShowProperties(std::string number);

    // The window's tab whose file and sessions the builder and the box read.
    virtual int currentTab() const { return 0; }
    // Called at the end of every chart request; the window emits GraphCreated.
    virtual void graphCreated() {}

    std::map<std::string, ProcInfo> processors;
    std::map<std::string, ViewerInfo> viewers;
    std::map<int, std::vector<SessionResult>> tabSessions;
    int sessionCounter = 0;
    std::vector<double> calcTimes;
    std::vector<double> sessionSizes;

    // True while a processor runs.
    bool runBusy() const { return busy_; }
    // The tab whose run is in progress, from its start to its end; -1 when none.
    int runningTab() const { return runTab_; }
    // Ends the processor of the run in progress, its whole process group,
    // and keeps the run from starting another: the run ends, stopped at the
    // user's request, without an error box. Thread-safe.
    void stopRun() { runControl_.stop(); }
    bool stopRequested() const { return runControl_.stopRequested(); }
    // The last run ended by stopRun.
    bool lastRunStopped() const { return stoppedByUser_; }
    // Tab index closed while a run goes on (never the run's own): the run's
    // tab moves down one when it stood after it, and so do its records.
    void tabClosedDuringRun(int index)
    {
        if (runTab_ > index)
            --runTab_;
    }

protected:
    // Called when the processor of a run starts and when it ends; the window
    // disables its run actions meanwhile and shows what runs.
    virtual void runStarted(const RunProgress& progress) {}
    virtual void runEnded() {}
    void showRunBox(RunBoxKind kind, const std::string& title, const std::string& text);
    // The user stopped the file's Python in this run: so it stands, or it
    // stood when a box of the run came (the stop is over once the window
    // waits for the user, in that box too).
    bool pythonStoppedInRun() const;

    // A run of tab fileIndex from its start to its end (an inner one, as a
    // pack-mode Process in a batch, adds nothing). Meanwhile the header
    // values of the file's parse are the ones the run reads after each wait,
    // and afterwards those of the file the user parsed last.
    class RunScope {
    public:
        RunScope(RunState& state, int fileIndex);
        ~RunScope();
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;

    private:
        RunState& state_;
        bool outer_;
    };

private:
    // The run's file after a wait: the user may have closed a tab before it
    // meanwhile (fileIndex outside a run).
    int runFile(int fileIndex) const { return runTab_ >= 0 ? runTab_ : fileIndex; }
    // The last record of the tab, or null when it has none.
    SessionResult* lastRecord(int fileIndex);
    void dropLastRecord(int fileIndex);
    // Removes the record numbered id from the tab's list, and the list when
    // that leaves it empty: a failed run leaves no record behind.
    void dropRecord(int fileIndex, int32_t id);
    // A new run: nothing of an earlier run's measurements, stop or errors.
    void beginRun();
    // text, then the last error line of the processor that ran in folder,
    // when it left one.
    std::string withProcessorError(const std::string& text, const std::string& folder) const;
    // Logs code with what, shows the box titled title with it; false.
    bool refuse(const char* code, const std::string& what, const char* title = "Processing Error");
    // A new numbered folder in the sessions folder for a run of fileIndex,
    // recorded as the tab's newest session; "" (after FE002, no box, the
    // folder it tried in tried) when it cannot be made.
    std::string newSessionFolder(int fileIndex, std::string* tried = nullptr);
    // A file of the run could not be written (FE002 logged): the "Task
    // Failed" box that names it; false.
    bool runFileFailed();
    // The end of a run that failed before its data files were written: PE032
    // naming the session and the "Task Failed" box with why; false.
    bool failedBeforeFiles(const std::string& why, const std::string& session);
    // Runs call (a processor, under the run's stop control) with the run
    // marked busy and the window told; keeps its last error line for folder.
    orv::RunResult whileBusy(const RunProgress& progress, const std::string& folder,
                             const std::function<orv::RunResult(orv::RunControl*)>& call);
    enum class ProcessorEnd { Done, Failed, Stopped };
    // How the processor procName that ran in folder ended, judged by the
    // run's own messages (own: since before its command was built), the
    // stop the user asked for and its exit. Failed: its message logged (PE018,
    // PE029) and the box titled title shown. Stopped: nothing shown. A
    // non-zero exit without "_property.txt" is Done: the missing result says more.
    ProcessorEnd processorEnded(const runs::OwnMessages& own, const orv::RunResult& result, const char* title,
                                const std::string& folder, const std::string& procName);

    RunBoxService* boxService_ = nullptr;
    bool busy_ = false;
    int runTab_ = -1;
    bool stoppedByUser_ = false;
    bool pythonStopSeen_ = false;
    // The header values of the run's parse, and of the user's last parse
    // while the run waited, when there was one.
    std::optional<ParsedHeader> runHeader_;
    std::optional<ParsedHeader> userHeader_;
    orv::RunControl runControl_;
    // Per folder of the run in progress, its processor's last error line.
    std::map<std::string, std::string> processorErrors_;
};

// Result files larger than this are refused before they are read, as decks are.
constexpr std::size_t kMaxResultBytes = 64 * 1024 * 1024;

// Size in kilobytes of the files in path and in its folders one level down;
// -1/1024 when path does not exist.
double FolderSize(std::string path);

// The number of the next session folder: one more than the highest number
// heading an entry of sessions ("007", "005-J1"), never below counter + 1.
int nextSessionNumber(const std::string& sessions, int counter);
// "001" to "099", then plain numbers.
std::string sessionNumberText(int n);
// The lines of block of file fileIndex, each ended by a line feed; "" without the block.
std::string blockText(int fileIndex, const std::string& block);
// Whether the file expands into the one data file named after it.
bool monoOutput(int fileIndex);

// Writes text to path (truncating), never through a link out of its folder;
// false, with the reason in why, when any of it cannot be written.
bool writeRunFile(const std::string& path, const std::string& text, std::string* why = nullptr);
// The same for a file of a run, which the run cannot do without: a failure
// is logged as FE002 naming the file and why.
bool writeRunFileLogged(const std::string& path, const std::string& text);
