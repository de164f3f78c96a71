// Files of a run's folder, never followed out of it through a link.
#include "platform/ownfiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace orv {

namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
    // Negative means nothing is held, so a failed open can be stored here as it is and the
    // destructor skips it.
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // With two owners the same number would be closed twice, and the second close could hit an
    // unrelated file that had been given the number in between.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Hands the descriptor to the caller, who must now close it. openIn uses this to keep a file
    // open past its own return, listOwnFolder to pass the folder to fdopendir.
    int release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

// Sorts an errno of a failed open into the states callers tell apart. Whatever is not listed, such
// as EACCES, is Failed.
FileRead stateOf(int error)
{
    if (error == ENOENT)
        return FileRead::Missing;
    // ELOOP: a link where O_NOFOLLOW allows none; ENOTDIR: no folder;
    // ENXIO: a FIFO without a reader or a socket.
    if (error == ELOOP || error == ENOTDIR || error == ENXIO)
        return FileRead::NotRegular;
    return FileRead::Failed;
}

// The constant false lets a caller record the reason and return in one statement. A null why drops
// the text.
bool failed(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}

std::string errnoText(int error) { return std::strerror(error); }

// The folder itself, its own name no link. A trailing "/" would have the
// system follow a link, so it goes.
int openFolder(std::string folder, FileRead& state)
{
    // "run//" becomes "run", while the size check keeps "/" from shrinking to nothing.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        folder = ".";
    // Depending on the system, a link here is refused with ELOOP or ENOTDIR. stateOf turns both
    // into NotRegular, hence the wording "a link or no folder" in the messages.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    state = fd < 0 ? stateOf(errno) : FileRead::Ok;
    return fd;
}

// The folder of path, opened as above, and the name in it.
int openFolderOf(const std::string& path, std::string& name, FileRead& state)
{
    name = fileName(path);
    // These names stand for a folder rather than an entry in one, so they are refused before
    // anything is opened.
    if (name.empty() || name == "." || name == "..") {
        state = FileRead::NotRegular;
        return -1;
    }
    return openFolder(parentFolder(path), state);
}

// name in folder dir, opened for reading as a regular file of its own.
int openIn(int dir, const std::string& name, FileRead& state)
{
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before its kind could be
    // checked. O_NOCTTY keeps a terminal from becoming the process's controlling one.
    Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.fd < 0) {
        state = stateOf(errno);
        return -1;
    }
    struct stat st {};
    // Asks the open descriptor, not the name: what is checked is then what gets read, even if the
    // name is replaced meanwhile.
    if (::fstat(fd.fd, &st) != 0) {
        state = FileRead::Failed;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        state = FileRead::NotRegular;
        return -1;
    }
    ::fcntl(fd.fd, F_SETFL, ::fcntl(fd.fd, F_GETFL) & ~O_NONBLOCK);
    state = FileRead::Ok;
    return fd.release();
}

// One write may take only part of the data: if 4 of 10 bytes go through, the loop goes on with the
// other 6. An empty input succeeds without a call, which touchOwnFile relies on. error is set only
// on failure.
bool writeAll(int fd, const char* p, std::size_t left, int& error)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno and could repeat forever, so it is reported as a
            // full disk.
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Opens name in dir for writing with flags (O_TRUNC, O_APPEND, O_EXCL...),
// never through a link and only as a regular file.
int openForWriting(int dir, const std::string& name, int flags, mode_t mode, int& error)
{
    const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags,
                            mode);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // EINVAL doubles as the mark for "opened, but not a regular file"; writeIn words it that
        // way.
        error = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool writeIn(const std::string& path, std::string_view content, int flags, std::string* why)
{
    std::string name;
    FileRead state;
    const Fd dir(openFolderOf(path, name, state));
    if (dir.fd < 0)
        return failed(why, state == FileRead::NotRegular ? "its folder is a link or no folder" : errnoText(errno));
    int error = 0;
    const int fd = openForWriting(dir.fd, name, flags, 0666, error);
    if (fd < 0)
        return failed(why, error == ELOOP ? "it is a link"
                           // A folder, or a FIFO with no reader, refuses before its kind is seen.
                           : error == EINVAL || error == EISDIR || error == ENXIO ? "it is not a regular file"
                                                                                : errnoText(error));
    bool ok = writeAll(fd, content.data(), content.size(), error);
    // A write the system accepted may still fail when it reaches the disk.
    if (::close(fd) != 0 && ok) {
        // Only when the writes went well, so the first error is the one reported.
        error = errno;
        ok = false;
    }
    return ok || failed(why, errnoText(error));
}

} // namespace

// The folder's descriptor closes on return, but the file stays open without it. The caller owns
// the result; on -1, state says why.
int openOwnFile(const std::string& path, FileRead& state)
{
    std::string name;
    const Fd dir(openFolderOf(path, name, state));
    if (dir.fd < 0)
        return -1;
    return openIn(dir.fd, name, state);
}

FileRead readOwnFile(const std::string& path, std::size_t maxBytes, std::string* content)
{
    if (content)
        content->clear();
    FileRead state;
    const Fd fd(openOwnFile(path, state));
    if (fd.fd < 0)
        return state;
    return readRegularDescriptor(fd.fd, maxBytes, content);
}

FileRead readOwnLines(const std::string& path, std::size_t maxBytes, std::vector<std::string>& lines)
{
    lines.clear();
    std::string text;
    const FileRead state = readOwnFile(path, maxBytes, &text);
    if (state != FileRead::Ok)
        return state;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool ended = end != std::string::npos;
        if (!ended)
            end = text.size();
        std::size_t len = end - start;
        // Only a "\r" right before a "\n" belongs to the line end: "a\r\nb\r" gives "a" and "b\r".
        // A final "\n" adds no empty line, while "a\n\nb" has one in the middle.
        if (ended && len > 0 && text[end - 1] == '\r')
            --len;
        lines.push_back(text.substr(start, len));
        start = end + 1;
    }
    return state;
}

bool writeOwnFile(const std::string& path, std::string_view content, std::string* why)
{
    return writeIn(path, content, O_TRUNC, why);
}

// O_APPEND instead of O_TRUNC with nothing to write: a missing file is created empty, an existing
// one keeps its content.
bool touchOwnFile(const std::string& path, std::string* why)
{
    return writeIn(path, std::string_view(), O_APPEND, why);
}

FileRead listOwnFolder(const std::string& folder, std::vector<OwnEntry>& entries)
{
    entries.clear();
    FileRead state;
    Fd fd(openFolder(folder, state));
    if (fd.fd < 0)
        return state;
    // fdopendir takes over the descriptor, so it is released from fd first to avoid a second
    // close. The number is kept for fstatat, which needs it until closedir, and for closing by
    // hand if fdopendir fails.
    const int dirFd = fd.fd;
    DIR* dir = ::fdopendir(fd.release());
    if (!dir) {
        ::close(dirFd);
        return FileRead::Failed;
    }
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        EntryKind kind = EntryKind::Other;
        // Links are not followed, so one is listed as Other even when it points to a file. An
        // entry whose state cannot be read is also kept as Other.
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            kind = S_ISREG(st.st_mode) ? EntryKind::File : S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::Other;
        entries.push_back({std::move(name), kind});
    }
    ::closedir(dir);
    // readdir gives no fixed order. This one goes by bytes, so "B" comes before "a".
    std::sort(entries.begin(), entries.end(), [](const OwnEntry& a, const OwnEntry& b) { return a.name < b.name; });
    return FileRead::Ok;
}

// Copies into a temporary file in the target folder and renames it at the end, so newName never
// shows a half-written copy. A false return with source Ok means the failure came after the source
// was opened.
bool copyOwnFile(const std::string& from, const std::string& name, const std::string& to,
                 const std::string& newName, FileRead& source, std::string* why)
{
    const Fd fromDir(openFolder(from, source));
    if (fromDir.fd < 0)
        return failed(why, fileReadText(source));
    const Fd in(openIn(fromDir.fd, name, source));
    if (in.fd < 0)
        return failed(why, fileReadText(source));
    FileRead target;
    const Fd toDir(openFolder(to, target));
    if (toDir.fd < 0)
        return failed(why, target == FileRead::NotRegular ? "the target folder is a link or no folder"
                                                           : errnoText(errno));
    // A name of this process's own beside the target, new each time.
    static std::atomic<unsigned> counter{0};
    int error = 0;
    std::string part;
    int out = -1;
    // Only a name already taken is worth another try with the next number; other errors end the
    // loop at once.
    for (int tries = 0; out < 0 && tries < 100; ++tries) {
        part = "." + newName + ".part" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // O_EXCL refuses an existing entry, so no other file is overwritten. 0600 keeps the copy
        // private until the source's permissions are applied.
        out = openForWriting(toDir.fd, part, O_EXCL, 0600, error);
        if (out < 0 && error != EEXIST)
            break;
    }
    if (out < 0)
        return failed(why, errnoText(error));
    struct stat st {};
    // fchmod ignores the umask, so the permission bits arrive exactly; the mask drops set-user-ID,
    // set-group-ID and sticky bits.
    if (::fstat(in.fd, &st) == 0)
        ::fchmod(out, st.st_mode & 0777);
    bool ok = true;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            ok = false;
            break;
        }
        // At the end of the source n is 0 and the write is skipped, leaving ok true. A 100000-byte
        // file takes reads of 65536, 34464 and 0.
        if (n == 0 || !(ok = writeAll(out, buf, static_cast<std::size_t>(n), error)))
            break;
    }
    if (::close(out) != 0 && ok) {
        error = errno;
        ok = false;
    }
    // Comes after the close, so a late write error still keeps the copy from taking the name.
    // Rename replaces an existing newName in one step, and a link there is itself replaced, not
    // followed.
    if (ok && ::renameat(toDir.fd, part.c_str(), toDir.fd, newName.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    // The message uses the saved error, since unlinkat may change errno.
    if (!ok) {
        ::unlinkat(toDir.fd, part.c_str(), 0);
        return failed(why, errnoText(error));
    }
    return true;
}

} // namespace orv
