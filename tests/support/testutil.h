// Temporary folders and small file helpers, shared by every test area.
#pragma once

#include <string>
#include <vector>

namespace orvtest {

// A fresh folder below TMPDIR (or /tmp), removed with everything in it at scope end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::wstring wpath() const;
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes raw bytes to a file below the folder, creating sub-folders.
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

// Caps the size of files this process writes (works as root too), so a write
// fails midway; restored at scope end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long oldSoft_ = 0;
    void (*oldHandler_)(int) = nullptr;
};

// A small real filesystem (tmpfs) mounted over folder, which only root may
// do: a real full or read-only disk. Unmounted at scope end.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& folder);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    // Why it could not be mounted.
    const std::string& why() const { return why_; }
    // Takes every page but pages of them, with a file nothing else reads.
    bool leaveFree(int pages) const;
    // Turns the folder read-only (a read-only mount of it over it, so files
    // the program holds open stay as they are), until scope end.
    bool readOnly();

private:
    std::string folder_;
    std::string why_;
    bool mounted_ = false;
    bool readOnly_ = false;
};

// Counts events of one file of a folder (inotify, the mask events), from
// construction on.
class FileEventCounter {
public:
    FileEventCounter(const std::string& folder, const std::string& name, unsigned events);
    ~FileEventCounter();
    FileEventCounter(const FileEventCounter&) = delete;
    FileEventCounter& operator=(const FileEventCounter&) = delete;
    int count();

private:
    int fd_ = -1;
    std::string name_;
    int count_ = 0;
};

// Counts the opens of one file of a folder.
class OpenCounter : public FileEventCounter {
public:
    OpenCounter(const std::string& folder, const std::string& name);
    int opens() { return count(); }
};

// Counts the times one file of a folder got a new content: closed after a
// write, or another file renamed onto it.
class WriteCounter : public FileEventCounter {
public:
    WriteCounter(const std::string& folder, const std::string& name);
    int writes() { return count(); }
};

// The paths of the descriptors a child process inherits (a real /bin/sh
// listing its own /proc/self/fd).
std::string inheritedPaths();

// Whether process pid runs; a zombie waiting for its parent does not.
bool processRuns(int pid);

// Lines joined, each ended by "\n"; text split into its lines.
std::string joined(const std::vector<std::string>& lines);
std::vector<std::string> linesOf(const std::string& text);

// The run-time program tree the build lays out (ORVELL_RUNTIME_DIR; "" when unset).
std::string runtimeDir();

void writeBytes(const std::string& path, const std::string& bytes);
std::string readBytes(const std::string& path);

} // namespace orvtest
