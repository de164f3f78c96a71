// Temporary folders and small file helpers, shared by every test area.
#include "testutil.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <cstdio>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/paths.h"
#include "platform/textfile.h"

namespace orvtest {

TempDir::TempDir()
{
    // An empty TMPDIR counts as unset.
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/orvtest-XXXXXX";
    // mkdtemp needs a writable, zero-ended buffer, as it puts the final name in place.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir() { orv::removeFolder(path_); }

std::wstring TempDir::wpath() const { return std::filesystem::path(path_).wstring(); }

void TempDir::write(const std::string& name, const std::string& bytes) const
{
    const std::string path = file(name);
    // Lets name hold sub-folders, such as "a/b.txt".
    orv::makeFolders(orv::parentFolder(path));
    writeBytes(path, bytes);
}

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    // With the signal ignored, a write past the cap fails with EFBIG instead of ending the
    // process.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim;
    ::getrlimit(RLIMIT_FSIZE, &lim);
    oldSoft_ = lim.rlim_cur;
    // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again.
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit lim;
    ::getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = oldSoft_;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    // Put back after the limit, so a write that still meets the cap finds the signal ignored.
    std::signal(SIGXFSZ, oldHandler_);
}

SmallDisk::SmallDisk(const std::string& folder) : folder_(folder)
{
    // 256k is 64 pages of 4096 bytes. errno is read at once on failure, before another call can
    // change it.
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k,mode=0755") == 0;
    if (!mounted_)
        why_ = std::strerror(errno);
}

SmallDisk::~SmallDisk()
{
    // The read-only mount lies on top of the tmpfs, so it goes first; MNT_DETACH works even while
    // files are open.
    if (readOnly_)
        ::umount2(folder_.c_str(), MNT_DETACH);
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
}

bool SmallDisk::leaveFree(int pages) const
{
    const int fd = ::open((folder_ + "/.filled").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string page(4096, 'f');
    // Goes on after a short write and stops at the first that writes nothing, as on a full disk.
    while (::write(fd, page.data(), page.size()) > 0) {
    }
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // A file of 262144 bytes with pages 2 is cut to 253952, which frees 8192 bytes; max keeps the
    // length from going below 0.
    const bool ok = ::ftruncate(fd, std::max<off_t>(0, size - 4096 * static_cast<off_t>(pages))) == 0;
    ::close(fd);
    return ok;
}

bool SmallDisk::readOnly()
{
    // Binds the folder over itself, as only a mount can be made read-only apart from the
    // filesystem below. A second call returns false.
    if (!mounted_ || readOnly_ || ::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    // Set before the remount, so the destructor removes the bind mount even if the remount fails.
    readOnly_ = true;
    return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

FileEventCounter::FileEventCounter(const std::string& folder, const std::string& name, unsigned events)
    : name_(name)
{
    // Non-blocking, so count() ends when the queue is empty instead of waiting for another event.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), events) < 0)
        throw std::runtime_error("inotify failed on " + folder);
}

FileEventCounter::~FileEventCounter() { ::close(fd_); }

OpenCounter::OpenCounter(const std::string& folder, const std::string& name)
    : FileEventCounter(folder, name, IN_OPEN)
{
}

WriteCounter::WriteCounter(const std::string& folder, const std::string& name)
    : FileEventCounter(folder, name, IN_CLOSE_WRITE | IN_MOVED_TO)
{
}

int FileEventCounter::count()
{
    // One read may return many events; the alignment lets them be read in place as inotify_event.
    alignas(inotify_event) char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + i);
            // Events on the folder itself carry no name, so len is 0 and name must not be read.
            if (e->len > 0 && name_ == e->name)
                ++count_;
            // Events vary in length: the header, then len bytes of name with its padding.
            i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    // A running total: a second call adds the events since the first.
    return count_;
}

std::string inheritedPaths()
{
    TempDir tmp;
    const std::string out = tmp.file("fds.txt");
    // $$ stays the shell's pid inside readlink's arguments; exit 0 keeps a descriptor that is
    // already gone from failing the listing.
    const std::string cmd = "for f in /proc/$$/fd/*; do readlink \"$f\"; done > '" + out + "'; exit 0";
    if (std::system(cmd.c_str()) != 0)
        throw std::runtime_error("cannot list inherited descriptors");
    return readBytes(out);
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    // A final newline adds no line: "a\n" gives one line, "a\n\n" gives "a" and "", and "" gives
    // none.
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

bool processRuns(int pid)
{
    // Signal 0 only asks whether the process exists, which a zombie still does; a pid of 0 or less
    // would address process groups.
    if (pid <= 0 || ::kill(pid, 0) != 0)
        return false;
    // A zombie may be reaped between the two looks: a stat that cannot be
    // read is a process gone, or a wait for its end would flicker.
    std::string stat;
    if (!orv::readFile("/proc/" + std::to_string(pid) + "/stat", stat))
        return false;
    // The name in brackets may itself hold ")", so the last one counts: in "12 (a) b) Z 1" the
    // state is two characters after it.
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

std::string runtimeDir()
{
    const char* dir = std::getenv("ORVELL_RUNTIME_DIR");
    return dir ? dir : "";
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string readBytes(const std::string& path)
{
    std::string s;
    if (!orv::readFile(path, s))
        throw std::runtime_error("cannot read " + path);
    return s;
}

} // namespace orvtest
