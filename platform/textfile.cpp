// Text files: CR-stripping line reader, whole reads, atomic writes.
#include "platform/textfile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace orv {

LineReader::~LineReader()
{
    close();
    std::free(buf_);
}

bool LineReader::open(const std::string& path)
{
    close();
    failed_ = false;
    file_ = std::fopen(path.c_str(), "rb");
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
    std::FILE* f = std::fopen(path.c_str(), "rb");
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

std::string readFirstLine(const std::string& path)
{
    LineReader reader(path);
    std::string line;
    reader.next(line);
    return line;
}

bool writeFileAtomic(const std::string& linkOrPath, std::string_view content)
{
    // A symbolic link stays a link: the file it points to is replaced.
    std::string path = linkOrPath;
    struct stat lst;
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    }
    std::string tmp = path + ".tmpXXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return false;
    // Keep the permissions of the file being replaced.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    else
        ::fchmod(fd, 0666 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
    const char* p = content.data();
    std::size_t left = content.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

} // namespace orv
