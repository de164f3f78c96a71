// The main window's run state: registries, session records and the collected
// times and sizes of a run, with the operations that read and write them.
// The main window derives from it; tests build it on its own.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runs/runboxservice.h"
#include "runs/procinfo.h"
#include "runs/sessionresult.h"

class RunState {
public:
    RunState() = default;
    virtual ~RunState() = default;

    // Boxes go to this service; without one they go to the libraries' box hook.
    void setRunBoxService(RunBoxService* service) { boxService_ = service; }

    // Result readers (fileIndex: the tab whose run is read).
    bool ReadResult(std::string sessionPath, int fileIndex);
    bool ReadPackResult(std::string sessionPath, int fileIndex);

    // Session description files.
    void onSessionStart(std::string folder, int iteration,
                        std::map<std::string, std::vector<std::string>> batch, int fileIndex);
    void onSessionFinish(std::string folder, int iteration);
    void CalculateTime(std::string folder);
    void GraphOut(std::string folder);

    // Registries from the user configuration.
    void InitializeProcessors();
    void InitializeViewers();

    // Chart builder (chartbuilder.cpp): request is UTF-8; path is not used;
    // sessionNum counts from 0 in the current tab's list. Ends with graphCreated().
    void onGraphCreate(std::string request, std::string path = std::string(), int sessionNum = 0,
                       bool show = true, bool multyRamp = false);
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

protected:
    void showRunBox(RunBoxKind kind, const std::string& title, const std::string& text);

private:
    // The last record of the tab, or null when it has none.
    SessionResult* lastRecord(int fileIndex);
    void dropLastRecord(int fileIndex);

    RunBoxService* boxService_ = nullptr;
};

// Size in kilobytes of the files in path and in its folders one level down;
// -1/1024 when path does not exist.
double FolderSize(std::string path);
