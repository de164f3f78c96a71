// Buffered trace file writer: one open stream for the length of an operation.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace orv {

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
    std::FILE* file_ = nullptr;
    std::string buffer_;
};

} // namespace orv
