// Runs external programs: argument vector, no shell, waits for the end.
#pragma once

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
};

// program is looked up in PATH when it holds no "/". Each element of args is
// one argument, passed unchanged. Standard input is /dev/null.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});
// A script that the Windows build ran as a ".bat" file: /bin/sh script args...
RunResult runScript(const std::string& scriptPath, const std::vector<std::string>& args,
                    const RunOptions& options = {});

} // namespace orv
