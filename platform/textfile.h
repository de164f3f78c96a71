// Text files: line reading that drops the "\r" of CRLF, whole reads, atomic writes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

// Reads a file line by line. A line ends at "\n"; a "\r" right before it is
// dropped. A last line without "\n" is still a line; the empty rest after a
// final "\n" is not.
class LineReader {
public:
    LineReader() = default;
    explicit LineReader(const std::string& path) { open(path); }
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    void close();
    // False at the end of the file or on a read error.
    bool next(std::string& line);
    // Whether the line last returned ended with "\r\n".
    bool lastHadCR() const { return lastCR_; }
    // Whether reading stopped on an error rather than at the end of the file
    // (a folder, an I/O error): the lines so far are not the whole file.
    bool failed() const { return failed_; }

private:
    std::FILE* file_ = nullptr;
    bool lastCR_ = false;
    bool failed_ = false;
    char* buf_ = nullptr;   // getline's buffer, kept for the next line
    std::size_t cap_ = 0;
};

// All lines of a file (as LineReader gives them). False when it cannot be
// read to its end.
bool readLines(const std::string& path, std::vector<std::string>& lines);
// The whole file, bytes unchanged. False when it cannot be read.
bool readFile(const std::string& path, std::string& content);
enum class FileRead { Ok, Missing, NotRegular, TooLarge, Failed };
// Reads a regular file (or a link to one) of at most maxBytes into content;
// with content null only checks it. Never waits on what is not a regular
// file (a FIFO, a device). content is empty unless the result is Ok.
FileRead readRegularFile(const std::string& path, std::size_t maxBytes, std::string* content);
// The same for a file already open as fd (left open): what fstat says of it
// decides, so nothing can be swapped in between the check and the reading.
FileRead readRegularDescriptor(int fd, std::size_t maxBytes, std::string* content);
// Why a file was refused, for a message: "it is not a regular file".
const char* fileReadText(FileRead state);
// The wide encoding whose byte-order mark text starts with: "UTF-16" (FF FE or
// FE FF; Windows Notepad's "Unicode") or "UTF-32"; null for none.
const char* wideTextEncoding(std::string_view text);
// First line of a file ("" when missing or empty).
std::string readFirstLine(const std::string& path);

// What a write does with a symbolic link at its target's name: Follow
// replaces the regular file it leads to (a user's link stays a link);
// Refuse writes nothing, for a file that must be one of its own.
enum class TargetLink { Follow, Refuse };
// Writes content to a temporary file beside path, then renames it over path.
// Only a regular file (or, as link allows, a symbolic link to one) or a
// missing file is replaced; anything else is refused. On failure the old file
// stays whole, no temporary file is left, false is returned and error (when
// given) says why: "it is a link", "No space left on device".
// A temporary file that a killed save of the same target left is removed.
bool writeFileAtomic(const std::string& path, std::string_view content, std::string* error = nullptr,
                     TargetLink link = TargetLink::Follow);
// Several files the same way, each (path, content): every one is written
// beside its target before the first is renamed into place, so a file that
// cannot be written leaves none of them changed. A rename that fails after
// that leaves the files before it replaced. failed (when given) is the index
// of the file that failed.
bool writeFilesAtomic(const std::vector<std::pair<std::string, std::string>>& files, std::size_t* failed = nullptr,
                      std::string* error = nullptr);

} // namespace orv
