// External programs through posix_spawn: no shell, so no argument is ever
// interpreted; the caller waits for the end.
#include "platform/process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orv {

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options)
{
    RunResult result;
    if (program.empty()) {
        result.error = "no program given";
        return result;
    }

    const int logFd = options.logPath.empty()
        ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
        : ::open(options.logPath.c_str(),
                 O_WRONLY | O_CREAT | O_CLOEXEC | (options.appendLog ? O_APPEND : O_TRUNC), 0666);
    if (logFd < 0) {
        result.error = "cannot open log file " + options.logPath + ": " + std::strerror(errno);
        return result;
    }

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, logFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, logFd, STDERR_FILENO);
    if (!options.workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workDir.c_str());

    pid_t pid = 0;
    const bool search = program.find('/') == std::string::npos;
    const int rc = search
        ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
        : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(logFd);
    if (rc != 0) {
        result.error = "cannot start " + program + ": " + std::strerror(rc);
        return result;
    }

    int status = 0;
    pid_t w;
    do {
        w = ::waitpid(pid, &status, 0);
    } while (w < 0 && errno == EINTR);
    if (w < 0) {
        result.error = std::string("waitpid failed: ") + std::strerror(errno);
        return result;
    }
    result.started = true;
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signaled = true;
        result.exitCode = 128 + WTERMSIG(status);
    }
    return result;
}

RunResult runScript(const std::string& scriptPath, const std::vector<std::string>& args,
                    const RunOptions& options)
{
    // "--": a script whose name starts with "-" is still a script, not options.
    std::vector<std::string> all;
    all.reserve(args.size() + 2);
    all.push_back("--");
    all.push_back(scriptPath);
    all.insert(all.end(), args.begin(), args.end());
    return runProgram("/bin/sh", all, options);
}

} // namespace orv
