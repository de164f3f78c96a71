// Paths and folders on Linux.
#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

// Wraps the system calls for making, naming, testing, listing, locking and removing folders, and
// reports failure by return value, not by exception. joinPath and parentFolder work on text alone;
// the other functions ask the file system afresh on each call, so an answer can be stale by the
// time it is used. Where a name must be claimed, mkdir itself is the test: makeOwnFolder goes
// through makeNewFolder until one call creates the folder. Removal is the strict part: it walks
// open descriptors and does not follow links, while the existence tests and listFolder do.
std::string joinPath(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    if (aSlash && bSlash)
        return a + b.substr(1);
    if (aSlash || bSlash)
        return a + b;
    return a + "/" + b;
}

std::string programFolder()
{
    std::string buf(4096, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return ".";
        // readlink cuts a long path silently and adds no terminator, so a result that fills the
        // buffer may be incomplete: it is read again with 8192 bytes, and so on.
        if (static_cast<std::size_t>(n) < buf.size()) {
            buf.resize(static_cast<std::size_t>(n));
            break;
        }
        buf.resize(buf.size() * 2);
    }
    std::string parent = parentFolder(buf);
    return parent.empty() ? std::string(".") : parent;
}

std::string fileName(const std::string& path)
{
    const auto pos = path.rfind('/');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

// Purely textual: "/usr" gives "/", "a/b" gives "a", and a trailing slash counts, so "a/b/" gives
// "a/b".
std::string parentFolder(const std::string& path)
{
    const auto pos = path.rfind('/');
    if (pos == std::string::npos)
        return std::string();
    if (pos == 0)
        return "/";
    return path.substr(0, pos);
}

// stat follows links, so a link whose target is gone counts as missing.
bool pathExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string fileIdentity(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::string();
    // The size joins the change time, so a rewrite that falls within one clock step still shows
    // when the length differs.
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_ctim.tv_sec) +
           "." + std::to_string(st.st_ctim.tv_nsec) + ":" + std::to_string(st.st_size);
}

bool folderExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool canCreateFiles(const std::string& folder, std::string* why)
{
    std::string name = joinPath(folder, ".orvell-probe-XXXXXX");
    // mkstemp writes the chosen characters into name itself, which is why the same string can be
    // unlinked afterwards.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        if (why)
            *why = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(name.c_str());
    return true;
}

namespace {

bool failedWith(int error, std::string* why)
{
    if (why)
        *why = std::strerror(error);
    return false;
}

} // namespace

bool makeFolder(const std::string& path, std::string* why)
{
    if (path.empty())
        return failedWith(ENOENT, why);
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    // Saved at once, because later calls may overwrite errno.
    const int error = errno;
    if (error != EEXIST)
        return failedWith(error, why);
    // EEXIST also comes when a plain file has the name; only a folder, or a link to one, counts as
    // success.
    return folderExists(path) || failedWith(ENOTDIR, why);
}

bool makeFolders(const std::string& path, std::string* why)
{
    if (path.empty())
        return failedWith(ENOENT, why);
    if (folderExists(path))
        return true;
    const std::string parent = parentFolder(path);
    // Recurses up to the nearest existing folder, then creates on the way back: for "a/b/c" with
    // only "a" present, "a/b" is made first. The parent != path test ends the recursion at "/",
    // which is its own parent.
    if (!parent.empty() && parent != path && !folderExists(parent) && !makeFolders(parent, why))
        return false;
    return makeFolder(path, why);
}

NewFolder makeNewFolder(const std::string& path, std::string* why)
{
    if (path.empty()) {
        failedWith(ENOENT, why);
        return NewFolder::Failed;
    }
    if (::mkdir(path.c_str(), 0777) == 0)
        return NewFolder::Created;
    const int error = errno;
    failedWith(error, why);
    return error == EEXIST ? NewFolder::Exists : NewFolder::Failed;
}

std::string makeOwnFolder(const std::string& parent, const std::string& base)
{
    for (int n = 1; n <= 10000; ++n) {
        const std::string path = joinPath(parent, n == 1 ? base : base + "-" + std::to_string(n));
        const NewFolder made = makeNewFolder(path);
        if (made == NewFolder::Created)
            return path;
        // Only a taken name is worth another number; a missing parent or a full disk would fail
        // the same way for each of them.
        if (made == NewFolder::Failed)
            return std::string();
    }
    return std::string();
}

std::string makeTempFolder(const std::string& prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X characters in place, so templ holds
    // the real path on success.
    std::string templ = joinPath(tmp && *tmp ? tmp : "/tmp", prefix + "-XXXXXX");
    return ::mkdtemp(templ.data()) ? templ : std::string();
}

FolderLock::FolderLock(const std::string& folder)
{
    // The lock belongs to this open descriptor, not to the process: a second FolderLock on the
    // same folder in one thread would wait out its tries and end up unlocked.
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    // Holders keep it for a few file operations; one that stopped while
    // holding it costs two seconds, never a hang.
    for (int tries = 0; tries < 400; ++tries) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return;
        // Held by another or interrupted by a signal: try again. Other errors will not pass by
        // waiting.
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        ::usleep(5000);
    }
    ::close(fd_);
    // Makes locked() false and keeps the destructor from closing a descriptor number that may
    // since have been reused.
    fd_ = -1;
}

FolderLock::~FolderLock()
{
    // Closing the descriptor releases the lock.
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {

// Removes the entries of an open folder; works relative to its descriptor so
// a renamed or linked entry cannot lead outside it.
bool removeContents(int dirFd)
{
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    bool ok = true;
    // Names are gathered before anything is deleted, since deleting while reading may disturb what
    // readdir returns.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    for (const auto& name : names) {
        struct stat st;
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // One failure does not stop the rest: as much as possible is removed.
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW makes the open fail if the folder was swapped for a link after the
            // fstatat.
            const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0 || !removeContents(sub)) {
                ok = false;
                continue;
            }
            if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0)
                ok = false;
        } else if (::unlinkat(dirFd, name.c_str(), 0) != 0) {
            ok = false;
        }
    }
    ::closedir(dir);
    return ok;
}

} // namespace

bool removeFolder(const std::string& path)
{
    struct stat st;
    if (path.empty())
        return false;
    // lstat looks at the link itself, so a link to a folder is unlinked below and its target
    // stays. A path that is already gone counts as success.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(path.c_str()) == 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The result can be ignored: rmdir refuses a folder that still has entries.
    removeContents(fd);
    return ::rmdir(path.c_str()) == 0;
}

std::vector<FolderEntry> listFolder(const std::string& path)
{
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return entries;
    const int fd = ::dirfd(dir);
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = false;
        // Some file systems give no type, and a link's type says nothing of its target, so these
        // two cases need a stat. A link to a folder is listed as a folder, a broken link is not.
        if (e->d_type == DT_DIR) {
            isFolder = true;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            isFolder = ::fstatat(fd, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({std::move(name), isFolder});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

// Links to folders are left out too, while broken links, pipes and sockets are included.
std::vector<std::string> listFiles(const std::string& path)
{
    std::vector<std::string> names;
    for (auto& e : listFolder(path))
        if (!e.isFolder)
            names.push_back(std::move(e.name));
    return names;
}

} // namespace orv
