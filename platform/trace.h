// Buffered trace file writer: one open stream for the length of an operation.
// Trace files are opened close-on-exec: the programs a run starts never
// inherit them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace orv {

// Bound of the traces that would otherwise copy a whole deck (the parsers',
// the file loads'): their head, then a count of what was left out.
constexpr std::size_t kTraceLimit = 256 * 1024;

// Trace files are diagnostics: a file that cannot be opened is skipped
// silently, and every write to a closed writer is a no-op.
class TraceWriter {
public:
    TraceWriter() = default;
    // Opens path for appending (append = true) or rewriting (append = false).
    explicit TraceWriter(const std::string& path, bool append = true);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;
    TraceWriter(TraceWriter&& other) noexcept;
    TraceWriter& operator=(TraceWriter&& other) noexcept;

    bool open(const std::string& path, bool append = true);
    bool isOpen() const { return file_ != nullptr; }
    void close();
    void flush();
    // When the file at the path is no longer the one held (removed or
    // rotated away), reopens the path for appending; true when it reopened.
    bool reopenIfMoved();

    // Bounds what the file receives: past `bytes`, text is only counted. The
    // count goes in when the bound is lifted or the writer closes.
    void setLimit(std::size_t bytes);
    void liftLimit();

    void write(std::string_view text);
    // text followed by "\n".
    void line(std::string_view text);

    TraceWriter& operator<<(std::string_view text) { write(text); return *this; }
    TraceWriter& operator<<(const std::string& text) { write(text); return *this; }
    TraceWriter& operator<<(const char* text) { write(text ? std::string_view(text) : std::string_view()); return *this; }
    TraceWriter& operator<<(char c) { write(std::string_view(&c, 1)); return *this; }
    TraceWriter& operator<<(int v);
    TraceWriter& operator<<(long v);
    TraceWriter& operator<<(long long v);
    TraceWriter& operator<<(unsigned v);
    TraceWriter& operator<<(unsigned long v);
    TraceWriter& operator<<(unsigned long long v);
    TraceWriter& operator<<(double v);

private:
    void dropFile();

    std::FILE* file_ = nullptr;
    std::string buffer_;
    std::string path_;
    std::size_t limit_ = 0;     // 0: no bound
    std::size_t written_ = 0;
    std::size_t dropped_ = 0;
};

// A trace file that holds only the last call's text. It stays open and is
// rewritten in place: truncating it by reopening per call costs a disk flush
// at every close (ext4 and others force one after a truncation to zero).
class RewrittenTrace {
public:
    RewrittenTrace() = default;
    ~RewrittenTrace();
    RewrittenTrace(const RewrittenTrace&) = delete;
    RewrittenTrace& operator=(const RewrittenTrace&) = delete;

    // The file at path then holds exactly text. Reopens when the path changed
    // or the file held is no longer the one at the path.
    void rewrite(const std::string& path, std::string_view text);
    void close();

private:
    int fd_ = -1;
    std::string path_;
};

} // namespace orv
