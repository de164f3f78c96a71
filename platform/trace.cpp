// Buffered trace file writer.
#include "platform/trace.h"

#include <charconv>
#include <utility>

namespace orv {

namespace {
constexpr std::size_t kFlushAt = 1 << 16;

template <typename T>
void writeNumber(TraceWriter& w, T v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    w.write(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}
} // namespace

TraceWriter::TraceWriter(const std::string& path, bool append) { open(path, append); }

TraceWriter::~TraceWriter() { close(); }

TraceWriter::TraceWriter(TraceWriter&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), buffer_(std::move(other.buffer_))
{
}

TraceWriter& TraceWriter::operator=(TraceWriter&& other) noexcept
{
    if (this != &other) {
        close();
        file_ = std::exchange(other.file_, nullptr);
        buffer_ = std::move(other.buffer_);
    }
    return *this;
}

bool TraceWriter::open(const std::string& path, bool append)
{
    close();
    file_ = std::fopen(path.c_str(), append ? "ab" : "wb");
    return file_ != nullptr;
}

void TraceWriter::flush()
{
    if (file_ && !buffer_.empty()) {
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        std::fflush(file_);
    }
    buffer_.clear();
}

void TraceWriter::close()
{
    if (!file_)
        return;
    flush();
    std::fclose(file_);
    file_ = nullptr;
}

void TraceWriter::write(std::string_view text)
{
    if (!file_)
        return;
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
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    write(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    return *this;
}

} // namespace orv
