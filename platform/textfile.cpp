// Text files: CR-stripping line reader, whole reads, atomic writes.
#include "platform/textfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace orv {

namespace {

// A file or folder to read; a pipe, device or socket is refused without
// waiting (opening a FIFO with no writer would never return).
std::FILE* openForReading(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f)
        ::close(fd);
    return f;
}

} // namespace

LineReader::~LineReader()
{
    close();
    std::free(buf_);
}

bool LineReader::open(const std::string& path)
{
    close();
    failed_ = false;
    file_ = openForReading(path);
    return file_ != nullptr;
}

void LineReader::close()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

bool LineReader::next(std::string& line)
{
    line.clear();
    lastCR_ = false;
    if (!file_)
        return false;
    const ssize_t n = ::getline(&buf_, &cap_, file_);
    if (n <= 0) {
        failed_ = std::ferror(file_) != 0;
        return false;
    }
    std::size_t len = static_cast<std::size_t>(n);
    if (buf_[len - 1] == '\n') {
        --len;
        if (len > 0 && buf_[len - 1] == '\r') {
            --len;
            lastCR_ = true;
        }
    }
    line.assign(buf_, len);
    return true;
}

bool readLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    LineReader reader;
    if (!reader.open(path))
        return false;
    std::string line;
    while (reader.next(line))
        lines.push_back(line);
    return !reader.failed();
}

bool readFile(const std::string& path, std::string& content)
{
    content.clear();
    std::FILE* f = openForReading(path);
    if (!f)
        return false;
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        content.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

FileRead readRegularFile(const std::string& path, std::size_t maxBytes, std::string* content)
{
    if (content)
        content->clear();
    // Non-blocking: opening a FIFO for reading must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Failed;
    const FileRead state = readRegularDescriptor(fd, maxBytes, content);
    ::close(fd);
    return state;
}

FileRead readRegularDescriptor(int fd, std::size_t maxBytes, std::string* content)
{
    if (content)
        content->clear();
    struct stat st {};
    FileRead state = FileRead::Ok;
    if (::fstat(fd, &st) != 0)
        state = FileRead::Failed;
    else if (!S_ISREG(st.st_mode))
        state = FileRead::NotRegular;
    else if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        state = FileRead::TooLarge;
    if (state == FileRead::Ok && content) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        char buf[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                state = FileRead::Failed;
                break;
            }
            if (n == 0)
                break;
            // A file that grows while it is read is held to the bound too.
            if (content->size() + static_cast<std::size_t>(n) > maxBytes) {
                state = FileRead::TooLarge;
                break;
            }
            content->append(buf, static_cast<std::size_t>(n));
        }
        if (state != FileRead::Ok)
            content->clear();
    }
    return state;
}

const char* fileReadText(FileRead state)
{
    switch (state) {
    case FileRead::Ok: return "";
    case FileRead::Missing: return "it does not exist";
    case FileRead::NotRegular: return "it is not a regular file";
    case FileRead::TooLarge: return "it is too large";
    case FileRead::Failed: return "it cannot be read";
    }
    return "";
}

const char* wideTextEncoding(std::string_view text)
{
    const auto starts = [text](std::string_view mark) { return text.substr(0, mark.size()) == mark; };
    using namespace std::string_view_literals;
    if (starts("\xFF\xFE\0\0"sv) || starts("\0\0\xFE\xFF"sv))
        return "UTF-32";
    if (starts("\xFF\xFE"sv) || starts("\xFE\xFF"sv))
        return "UTF-16";
    return nullptr;
}

std::string readFirstLine(const std::string& path)
{
    LineReader reader(path);
    std::string line;
    reader.next(line);
    return line;
}

namespace {

// A leftover of a save killed before its rename: name + ".tmp" and the six
// characters mkstemp adds. A live save holds a lock on its temporary file.
void removeLeftoverTemps(const std::string& path)
{
    const std::string folder = parentFolder(path);
    const std::string prefix = fileName(path) + ".tmp";
    for (const std::string& name : listFiles(folder.empty() ? "." : folder)) {
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string leftover = folder.empty() ? name : joinPath(folder, name);
        const int fd = ::open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(leftover.c_str());
        ::close(fd);
    }
}

void syncFolderOf(const std::string& path)
{
    const std::string folder = parentFolder(path);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool refuse(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}


// A file written beside its target, synced and locked, not yet renamed.
struct Staged {
    std::string path;   // the target, a link resolved
    std::string tmp;
    int fd = -1;
};

void dropStaged(Staged& s)
{
    if (s.fd < 0)
        return;
    ::unlink(s.tmp.c_str());
    ::close(s.fd);
    s.fd = -1;
}

std::string errnoText() { return std::strerror(errno); }

bool stage(const std::string& linkOrPath, std::string_view content, Staged& out, std::string* error,
           TargetLink link)
{
    // Only a regular file or a missing one is replaced. A symbolic link a
    // write may follow stays a link: the regular file it leads to is
    // replaced; a link that leads nowhere, or to anything else, is refused,
    // as is a device, FIFO or folder.
    std::string path = linkOrPath;
    struct stat lst;
    if (::lstat(path.c_str(), &lst) == 0) {
        if (S_ISLNK(lst.st_mode)) {
            if (link == TargetLink::Refuse)
                return refuse(error, "it is a link");
            struct stat target;
            if (::stat(path.c_str(), &target) != 0)
                return refuse(error, "it is a link that leads to no file");
            if (!S_ISREG(target.st_mode))
                return refuse(error, "it is a link to something that is not a regular file");
            char* real = ::realpath(path.c_str(), nullptr);
            if (!real)
                return refuse(error, "its link cannot be followed: " + errnoText());
            path = real;
            std::free(real);
        } else if (!S_ISREG(lst.st_mode)) {
            return refuse(error, "it is not a regular file");
        }
    }
    removeLeftoverTemps(path);

    std::string tmp = path + ".tmpXXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return refuse(error, errnoText());
    // Held until the rename: a save of the same target in another process
    // knows this file from a leftover.
    ::flock(fd, LOCK_EX | LOCK_NB);
    // Keep the permissions of the file being replaced.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    else
        ::fchmod(fd, 0666 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
    out = Staged{path, tmp, fd};
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const std::string why = errnoText();
            dropStaged(out);
            return refuse(error, why);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const std::string why = errnoText();
        dropStaged(out);
        return refuse(error, why);
    }
    return true;
}

// Renames the staged file over its target.
bool commit(Staged& s, std::string* error)
{
    if (::rename(s.tmp.c_str(), s.path.c_str()) != 0) {
        const std::string why = errnoText();
        dropStaged(s);
        return refuse(error, why);
    }
    ::close(s.fd);
    s.fd = -1;
    // The rename itself reaches the disk only with its folder.
    syncFolderOf(s.path);
    return true;
}

} // namespace

bool writeFileAtomic(const std::string& linkOrPath, std::string_view content, std::string* error, TargetLink link)
{
    Staged s;
    return stage(linkOrPath, content, s, error, link) && commit(s, error);
}

bool writeFilesAtomic(const std::vector<std::pair<std::string, std::string>>& files, std::size_t* failed,
                      std::string* error)
{
    std::vector<Staged> staged(files.size());
    auto fail = [&](std::size_t k) {
        for (Staged& s : staged)
            dropStaged(s);
        if (failed)
            *failed = k;
        return false;
    };
    for (std::size_t k = 0; k < files.size(); ++k)
        if (!stage(files[k].first, files[k].second, staged[k], error, TargetLink::Follow))
            return fail(k);
    for (std::size_t k = 0; k < files.size(); ++k)
        if (!commit(staged[k], error))
            return fail(k);
    return true;
}

} // namespace orv
