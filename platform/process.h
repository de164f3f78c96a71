// Runs external programs: argument vector, no shell, waits for the end.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace orv {

struct RunOptions {
    std::string workDir;     // empty: the current working folder
    std::string logPath;     // stdout and stderr go here; empty: /dev/null
    bool appendLog = false;  // append to logPath instead of rewriting it
};

struct RunResult {
    bool started = false;    // false: the program could not be started
    int exitCode = -1;       // exit status; 128 + signal number when killed
    bool signaled = false;
    std::string error;       // why it could not start
    std::string logError;    // the log could not be opened (the system's reason): it did not start
    // Guarded runs only:
    bool stopped = false;         // ended by a stop request or by the caller's death
    std::string lastErrorLine;    // the last line of its standard error that holds more than blanks
    std::string lastOutputLine;   // the same of its standard output
    unsigned long long outputBytes = 0;    // everything it wrote to stdout and stderr
    unsigned long long outputDropped = 0;  // what of it the log does not keep
};

// program is looked up in PATH when it holds no "/". Each element of args is
// one argument, passed unchanged. Standard input is /dev/null.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});
// A script that the Windows build ran as a ".bat" file: /bin/sh script args...
RunResult runScript(const std::string& scriptPath, const std::vector<std::string>& args,
                    const RunOptions& options = {});

// The last line of a program's output that holds more than blanks, without
// its leading blanks, cut after 1000 bytes; empty when there is none.
std::string lastTextLine(const std::string& text);

class RunControl;

struct GuardOptions {
    RunControl* control = nullptr;           // lets another thread stop the run
    int graceMs = 2000;                      // from terminate to kill
    std::size_t keepHead = 128 * 1024;       // output bytes the log keeps from the start
    std::size_t keepTail = 128 * 1024;       // and from the end
};

// Stops a guarded run from another thread.
class RunControl {
public:
    RunControl() = default;
    // A copy controls no run: a run belongs to the control it started under.
    RunControl(const RunControl&) {}
    RunControl& operator=(const RunControl&) { return *this; }

    // Ends the program's whole process group: terminated now, killed after
    // the grace period. A run that has not started yet does not start.
    void stop();
    bool stopRequested() const;
    // Ready for the next run.
    void reset();

private:
    friend RunResult runGuarded(const std::string&, const std::vector<std::string>&, const RunOptions&,
                                const GuardOptions&);
    // The guard of the run in progress; false when a stop came first.
    bool attach(int guard);
    void detach();

    mutable std::mutex mutex_;
    int guard_ = 0;
    bool stop_ = false;
};

// runProgram for a program that must neither hang its caller nor outlive it.
// It runs in a process group of its own under a small guard process, which
// ends the group (terminate, then kill after the grace period) on a stop
// request or when the calling thread's process dies, by any signal. The log
// keeps the head and the tail of the output with the count of what was left
// out between them.
RunResult runGuarded(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options, const GuardOptions& guard);

} // namespace orv
