// External programs through posix_spawn: no shell, so no argument is ever
// interpreted; the caller waits for the end. Guarded runs go under a guard
// process that ends them with their caller.
#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orv {

namespace {

// The log of a run, close-on-exec; -1 with the error set when it cannot be opened.
int openLog(const RunOptions& options, RunResult& result)
{
    const int fd = options.logPath.empty()
        ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
        : ::open(options.logPath.c_str(),
                 O_WRONLY | O_CREAT | O_CLOEXEC | (options.appendLog ? O_APPEND : O_TRUNC), 0666);
    if (fd < 0) {
        result.logError = std::strerror(errno);
        result.error = "cannot open log file " + options.logPath + ": " + result.logError;
    }
    return fd;
}

// program and args as an exec argument vector; they must outlive it.
std::vector<char*> argvOf(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

} // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options)
{
    RunResult result;
    if (program.empty()) {
        result.error = "no program given";
        return result;
    }

    const int logFd = openLog(options, result);
    if (logFd < 0)
        return result;

    std::vector<char*> argv = argvOf(program, args);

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

std::string lastTextLine(const std::string& text)
{
    constexpr std::size_t kLine = 1000;
    const char* blanks = " \t\r\n\v\f";
    const std::size_t end = text.find_last_not_of(blanks);
    if (end == std::string::npos)
        return std::string();
    const std::size_t newline = text.rfind('\n', end);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    std::string out = text.substr(start, end + 1 - start);
    out.erase(0, out.find_first_not_of(blanks));
    return out.size() > kLine ? out.substr(0, kLine) + "..." : out;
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

// ---------------------------------------------------------------- guarded runs

void RunControl::stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    if (guard_ > 0)
        ::kill(guard_, SIGTERM);
}

bool RunControl::stopRequested() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
}

void RunControl::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = false;
}

bool RunControl::attach(int guard)
{
    std::lock_guard<std::mutex> lock(mutex_);
    guard_ = guard;
    return !stop_;
}

void RunControl::detach()
{
    std::lock_guard<std::mutex> lock(mutex_);
    guard_ = 0;
}

namespace {

// What the guard tells its caller through a pipe before it ends.
struct GuardReport {
    int execError = 0;   // errno of a failed start
    int status = 0;      // wait status of the program
    int stopped = 0;
};

// Signals the guard takes in turn instead of dying of them.
sigset_t guardSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGCHLD, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE})
        sigaddset(&set, s);
    return set;
}

long long nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// program as a path: itself when it holds a "/", else its first executable
// file along PATH; empty when there is none.
std::string resolveProgram(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    const char* env = std::getenv("PATH");
    const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = path.find(':', from);
        std::string folder = path.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (folder.empty())
            folder = ".";
        const std::string candidate = folder + "/" + program;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            return std::string();
        from = end + 1;
    }
}

// Everything the two forked processes use, made before the fork: after it
// they make only system calls.
struct Launch {
    const char* path;
    char* const* argv;
    char* const* envp;
    const char* workDir;   // null: stay
    int in, out, err;      // the program's standard streams
    int report;            // the guard's pipe to its caller
    int graceMs;
    pid_t caller;
};

// The program's side of the second fork: its own process group, killed with
// its guard, clean signal state, then exec. A failed exec reports errno.
[[noreturn]] void programChild(const Launch& l, int execReport)
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP)
            ::sigaction(s, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    int error = 0;
    if (::dup2(l.in, STDIN_FILENO) < 0 || ::dup2(l.out, STDOUT_FILENO) < 0 || ::dup2(l.err, STDERR_FILENO) < 0)
        error = errno;
    if (!error && l.workDir && ::chdir(l.workDir) != 0)
        error = errno;
    if (!error) {
        // The window's own files stay out of the program.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        ::execve(l.path, l.argv, l.envp);
        error = errno;
    }
    writeAll(execReport, reinterpret_cast<const char*>(&error), sizeof error);
    ::_exit(127);
}

// The guard: starts the program, waits for it, and ends its whole group,
// terminate first and kill after the grace period, when asked to stop or
// when the caller dies.
[[noreturn]] void guardMain(const Launch& l)
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &dfl, nullptr);   // SIGCHLD must be generated, not ignored
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    bool stopping = ::getppid() != l.caller;

    GuardReport report;
    int execPipe[2];
    if (::pipe2(execPipe, O_CLOEXEC) != 0) {
        report.execError = errno;
        writeAll(l.report, reinterpret_cast<const char*>(&report), sizeof report);
        ::_exit(0);
    }
    // vfork: the guard's copy of the caller's memory is not copied again;
    // the child only sets itself up and execs.
    const pid_t pid = ::vfork();
    if (pid == 0) {
        ::close(execPipe[0]);
        programChild(l, execPipe[1]);
    }
    if (pid < 0) {
        report.execError = errno;
        writeAll(l.report, reinterpret_cast<const char*>(&report), sizeof report);
        ::_exit(0);
    }
    ::setpgid(pid, pid);
    ::close(execPipe[1]);
    ssize_t got;
    do {
        got = ::read(execPipe[0], &report.execError, sizeof report.execError);
    } while (got < 0 && errno == EINTR);
    if (got != sizeof report.execError)
        report.execError = 0;
    // The guard keeps only its report pipe of the caller's files.
    if (l.report > 3)
        ::close_range(3, static_cast<unsigned>(l.report) - 1, 0);
    ::close_range(static_cast<unsigned>(l.report) + 1, ~0U, 0);
    if (report.execError) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        writeAll(l.report, reinterpret_cast<const char*>(&report), sizeof report);
        ::_exit(0);
    }

    const sigset_t signals = guardSignals();
    long long deadline = 0;
    bool killed = false;
    const auto beginStop = [&] {
        stopping = true;
        ::kill(-pid, SIGTERM);
        ::kill(-pid, SIGCONT);
        deadline = nowMs() + l.graceMs;
    };
    if (stopping)
        beginStop();
    int status = 0;
    for (;;) {
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid || (w < 0 && errno != EINTR))
            break;
        int sig;
        if (!stopping || killed) {
            sig = ::sigwaitinfo(&signals, nullptr);
        } else {
            const long long left = deadline - nowMs();
            if (left <= 0) {
                ::kill(-pid, SIGKILL);
                killed = true;
                continue;
            }
            timespec wait{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000};
            sig = ::sigtimedwait(&signals, nullptr, &wait);
        }
        if (!stopping && (sig == SIGTERM || sig == SIGHUP || sig == SIGINT || sig == SIGQUIT))
            beginStop();
    }
    // Whatever of the group is left goes too.
    if (stopping)
        ::kill(-pid, SIGKILL);
    report.status = status;
    report.stopped = stopping ? 1 : 0;
    writeAll(l.report, reinterpret_cast<const char*>(&report), sizeof report);
    ::_exit(0);
}

// The log of a run: the head of the output as it comes, the tail kept in
// memory and written at the end after the count of what was left out.
class BoundedLog {
public:
    BoundedLog(int fd, std::size_t head, std::size_t tail) : fd_(fd), head_(head), tail_(tail) {}

    void add(const char* data, std::size_t size)
    {
        total_ += size;
        if (written_ < head_) {
            const std::size_t n = std::min(size, head_ - written_);
            writeAll(fd_, data, n);
            written_ += n;
            data += n;
            size -= n;
        }
        if (size == 0 || tail_ == 0)
            return;
        kept_.append(data, size);
        if (kept_.size() > 2 * tail_)
            kept_.erase(0, kept_.size() - tail_);
    }

    void finish()
    {
        if (kept_.size() > tail_)
            kept_.erase(0, kept_.size() - tail_);
        const unsigned long long dropped = total_ - written_ - kept_.size();
        if (dropped > 0) {
            const std::string note = "\n... " + std::to_string(dropped) + " bytes of output left out ...\n";
            writeAll(fd_, note.data(), note.size());
        }
        writeAll(fd_, kept_.data(), kept_.size());
        dropped_ = dropped;
    }

    unsigned long long total() const { return total_; }
    unsigned long long dropped() const { return dropped_; }

private:
    int fd_;
    std::size_t head_, tail_;
    std::size_t written_ = 0;
    unsigned long long total_ = 0;
    unsigned long long dropped_ = 0;
    std::string kept_;
};

// The last line of a stream that holds more than blanks, from its last bytes.
class LastLine {
public:
    void add(const char* data, std::size_t size)
    {
        tail_.append(data, size);
        if (tail_.size() > 2 * kKeep)
            tail_.erase(0, tail_.size() - kKeep);
    }

    std::string line() const { return lastTextLine(tail_); }

private:
    static constexpr std::size_t kKeep = 8192;
    std::string tail_;
};

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

RunResult runGuarded(const std::string& program, const std::vector<std::string>& args, const RunOptions& options,
                     const GuardOptions& guard)
{
    RunResult result;
    if (guard.control && guard.control->stopRequested()) {
        result.stopped = true;
        result.error = "stopped before it started";
        return result;
    }
    const std::string path = program.empty() ? std::string() : resolveProgram(program);
    if (path.empty()) {
        result.error = program.empty() ? "no program given"
                                       : "cannot start " + program + ": " + std::strerror(ENOENT);
        return result;
    }
    const int logFd = openLog(options, result);
    if (logFd < 0)
        return result;
    int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out[2] = {-1, -1}, err[2] = {-1, -1}, rep[2] = {-1, -1};
    if (devNull < 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(rep, O_CLOEXEC) != 0) {
        result.error = std::string("cannot make pipes: ") + std::strerror(errno);
        for (int* fd : {&devNull, &out[0], &out[1], &err[0], &err[1], &rep[0], &rep[1]})
            closeFd(*fd);
        ::close(logFd);
        return result;
    }

    std::vector<char*> argv = argvOf(program, args);
    const Launch launch{path.c_str(), argv.data(), environ,
                        options.workDir.empty() ? nullptr : options.workDir.c_str(),
                        devNull, out[1], err[1], rep[1], std::max(0, guard.graceMs), ::getpid()};

    // The guard starts with its signals blocked, so none ends it before it waits for them.
    const sigset_t signals = guardSignals();
    sigset_t old;
    ::pthread_sigmask(SIG_BLOCK, &signals, &old);
    const pid_t guardPid = ::_Fork();
    if (guardPid == 0)
        guardMain(launch);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    for (int* fd : {&devNull, &out[1], &err[1], &rep[1]})
        closeFd(*fd);
    if (guardPid < 0) {
        result.error = std::string("cannot start a guard: ") + std::strerror(forkError);
        for (int* fd : {&out[0], &err[0], &rep[0]})
            closeFd(*fd);
        ::close(logFd);
        return result;
    }
    if (guard.control && !guard.control->attach(guardPid))
        ::kill(guardPid, SIGTERM);

    BoundedLog log(logFd, guard.keepHead, guard.keepTail);
    LastLine lastError, lastOutput;
    GuardReport report;
    bool reported = false;
    std::size_t reportGot = 0;
    char buffer[65536];
    // Reads fd once (once) or until it is empty; closes it at its end.
    const auto drain = [&](int& fd, bool isErr, bool once) {
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || (n < 0 && errno != EAGAIN)) {
                closeFd(fd);
                return;
            }
            if (n < 0)
                return;
            log.add(buffer, static_cast<std::size_t>(n));
            (isErr ? lastError : lastOutput).add(buffer, static_cast<std::size_t>(n));
            if (once)
                return;
        }
    };
    for (int fd : {out[0], err[0]})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    while (rep[0] >= 0) {
        pollfd fds[3] = {{rep[0], POLLIN, 0}, {out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents)
            drain(out[0], false, true);
        if (fds[2].revents)
            drain(err[0], true, true);
        if (fds[0].revents) {
            const ssize_t n = ::read(rep[0], reinterpret_cast<char*>(&report) + reportGot, sizeof report - reportGot);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0)
                reportGot += static_cast<std::size_t>(n);
            reported = reportGot == sizeof report;
            if (n <= 0 || reported)
                closeFd(rep[0]);
        }
    }
    // The program has ended: what it wrote is in the pipes. Anything still
    // holding them open later is not waited for.
    if (out[0] >= 0)
        drain(out[0], false, false);
    if (err[0] >= 0)
        drain(err[0], true, false);
    closeFd(out[0]);
    closeFd(err[0]);
    if (guard.control)
        guard.control->detach();
    int guardStatus = 0;
    while (::waitpid(guardPid, &guardStatus, 0) < 0 && errno == EINTR) {
    }
    log.finish();
    ::close(logFd);
    result.outputBytes = log.total();
    result.outputDropped = log.dropped();
    result.lastErrorLine = lastError.line();
    result.lastOutputLine = lastOutput.line();

    if (!reported) {
        // The guard itself was killed; its death took the program with it.
        result.started = true;
        result.signaled = true;
        result.stopped = true;
        result.exitCode = 128 + (WIFSIGNALED(guardStatus) ? WTERMSIG(guardStatus) : SIGKILL);
        return result;
    }
    if (report.execError) {
        result.error = "cannot start " + program + ": " + std::strerror(report.execError);
        return result;
    }
    result.started = true;
    result.stopped = report.stopped != 0;
    if (WIFEXITED(report.status)) {
        result.exitCode = WEXITSTATUS(report.status);
    } else if (WIFSIGNALED(report.status)) {
        result.signaled = true;
        result.exitCode = 128 + WTERMSIG(report.status);
    }
    return result;
}

} // namespace orv
