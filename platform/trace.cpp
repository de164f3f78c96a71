// Buffered trace file writer.
#include "platform/trace.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orv {

namespace {
// Writes diagnostic text to files in two ways. TraceWriter collects text in buffer_ and hands it
// to a stdio stream in blocks of 64 KiB or on flush, while an optional limit cuts the text and
// counts what was left out. RewrittenTrace goes straight to a descriptor and replaces the file's
// text on each call. Both open through openTraceFile, and both use sameFile to notice that the
// path now names another file. Failed opens and writes are not logged here.
constexpr std::size_t kFlushAt = 1 << 16;

template <typename T>
void writeNumber(TraceWriter& w, T v)
{
    // 64 characters hold any 64-bit integer, which takes at most 20 with its sign; to_chars adds
    // no terminating zero, so the length comes from r.ptr.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    w.write(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// Whether fd is the file that path names now.
bool sameFile(int fd, const std::string& path)
{
    // Device and inode together identify a file, so one removed and created again under the same
    // name counts as different, and so does a missing name.
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}
// A trace file of its own: never written through a link, and no FIFO or
// device at its name blocks or takes the trace. -1 when refused.
// flags: O_APPEND, O_TRUNC or none.
int openTraceFile(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags, 0666);
    if (fd < 0)
        return -1;
    struct stat st;
    // The check is made on the open descriptor, not the path, so the file judged is the very one
    // that will be written.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::FILE* openTraceStream(const std::string& path, bool append)
{
    const int fd = openTraceFile(path, append ? O_APPEND : O_TRUNC);
    if (fd < 0)
        return nullptr;
    // "wb" does not truncate through fdopen; O_TRUNC has done that already. On success the stream
    // owns fd and fclose closes it, on failure fd must be closed here.
    std::FILE* file = ::fdopen(fd, append ? "ab" : "wb");
    if (!file)
        ::close(fd);
    return file;
}
} // namespace

TraceWriter::TraceWriter(const std::string& path, bool append) { open(path, append); }

TraceWriter::~TraceWriter() { close(); }

// Taking file_ out of other leaves it closed, so only one writer ever calls fclose on the stream.
TraceWriter::TraceWriter(TraceWriter&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), buffer_(std::move(other.buffer_)), path_(std::move(other.path_)),
      limit_(std::exchange(other.limit_, 0)), written_(std::exchange(other.written_, 0)),
      dropped_(std::exchange(other.dropped_, 0))
{
}

TraceWriter& TraceWriter::operator=(TraceWriter&& other) noexcept
{
    if (this != &other) {
        // The text still pending here belongs to the old file and must reach it before the members
        // are replaced.
        close();
        file_ = std::exchange(other.file_, nullptr);
        buffer_ = std::move(other.buffer_);
        path_ = std::move(other.path_);
        limit_ = std::exchange(other.limit_, 0);
        written_ = std::exchange(other.written_, 0);
        dropped_ = std::exchange(other.dropped_, 0);
    }
    return *this;
}

bool TraceWriter::open(const std::string& path, bool append)
{
    // Must come before the counters are reset: closing writes the old file's count of dropped
    // bytes.
    close();
    path_ = path;
    limit_ = written_ = dropped_ = 0;
    file_ = openTraceStream(path, append);
    return file_ != nullptr;
}

bool TraceWriter::reopenIfMoved()
{
    // An empty path_ means there is nothing to reopen. A writer with a path but no stream, after a
    // failed open or a close, tries again here.
    if (path_.empty() || (file_ && sameFile(::fileno(file_), path_)))
        return false;
    // Buffered text goes to the file still held, even if that one has been renamed; the limit and
    // its counts carry on into the new file.
    flush();
    dropFile();
    file_ = openTraceStream(path_, true);
    return file_ != nullptr;
}

void TraceWriter::setLimit(std::size_t bytes)
{
    limit_ = bytes;
    // Only text written from now on counts against the bound.
    written_ = 0;
}

void TraceWriter::liftLimit()
{
    // Cleared first, or the note written below would itself be cut by the bound.
    limit_ = 0;
    if (dropped_ == 0)
        return;
    const std::size_t dropped = std::exchange(dropped_, 0);
    *this << "\n... " << static_cast<unsigned long long>(dropped) << " bytes not traced\n";
}

void TraceWriter::dropFile()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void TraceWriter::flush()
{
    if (file_ && !buffer_.empty()) {
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        std::fflush(file_);
    }
    // Emptied even without a stream, so old text cannot turn up in a file opened later.
    buffer_.clear();
}

void TraceWriter::close()
{
    if (!file_)
        return;
    // The order matters: the note on dropped bytes enters the buffer, the buffer goes to the
    // stream, and only then is the stream closed.
    liftLimit();
    flush();
    dropFile();
}

void TraceWriter::write(std::string_view text)
{
    if (!file_)
        return;
    if (limit_ != 0) {
        // A single text past the bound is cut there too.
        const std::size_t room = written_ < limit_ ? limit_ - written_ : 0;
        if (text.size() > room) {
            dropped_ += text.size() - room;
            text = text.substr(0, room);
        }
        if (text.empty())
            return;
        written_ += text.size();
    }
    buffer_.append(text.data(), text.size());
    if (buffer_.size() >= kFlushAt) {
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        buffer_.clear();
    }
}

void TraceWriter::line(std::string_view text)
{
    write(text);
    write("\n");
}

TraceWriter& TraceWriter::operator<<(int v) { writeNumber(*this, v); return *this; }
TraceWriter& TraceWriter::operator<<(long v) { writeNumber(*this, v); return *this; }
TraceWriter& TraceWriter::operator<<(long long v) { writeNumber(*this, v); return *this; }
TraceWriter& TraceWriter::operator<<(unsigned v) { writeNumber(*this, v); return *this; }
TraceWriter& TraceWriter::operator<<(unsigned long v) { writeNumber(*this, v); return *this; }
TraceWriter& TraceWriter::operator<<(unsigned long long v) { writeNumber(*this, v); return *this; }
TraceWriter& TraceWriter::operator<<(double v)
{
    // Same text as printf "%f" under the "C" locale, without the locale.
    char buf[512];
    // The largest double has 309 digits before the point; with sign, point and 6 decimals that is
    // 317 characters, well within the buffer.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    write(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    return *this;
}

RewrittenTrace::~RewrittenTrace() { close(); }

void RewrittenTrace::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    path_.clear();
}

void RewrittenTrace::rewrite(const std::string& path, std::string_view text)
{
    if (fd_ < 0 || path != path_ || !sameFile(fd_, path)) {
        close();
        // No O_TRUNC: the old text stays until it is overwritten, and the cut at the end removes
        // what is left of it.
        fd_ = openTraceFile(path, 0);
        if (fd_ < 0)
            return;
        path_ = path;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        // Explicit offsets from 0 make each call start at the head of the file without a seek.
        const ssize_t n = ::pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // On an error the loop ends, and the file is cut to the bytes that did get written.
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // Cut after writing: the file never passes through empty.
    if (::ftruncate(fd_, static_cast<off_t>(done)) != 0) {
        // Diagnostics only: a file that cannot be cut keeps a longer tail.
    }
}

} // namespace orv
