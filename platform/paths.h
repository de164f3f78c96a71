// Paths and folders: "/"-separated UTF-8 byte strings.
#pragma once

#include <string>
#include <vector>

namespace orv {

// a + "/" + b, without doubling a separator; an empty side gives the other.
std::string joinPath(const std::string& a, const std::string& b);
// Folder of the running executable (from /proc/self/exe), never the working folder.
std::string programFolder();
// Part after the last "/" (the whole text when there is none).
std::string fileName(const std::string& path);
// Part before the last "/" ("" when there is none, "/" for a root entry).
std::string parentFolder(const std::string& path);

bool pathExists(const std::string& path);
bool fileExists(const std::string& path);   // exists and is not a folder
// A regular file: not a folder, pipe or device (those could block or never end).
bool isRegularFile(const std::string& path);
bool folderExists(const std::string& path);
// A file can be made in the folder now: tried with a file of its own, removed
// again (permission bits say nothing for root or on a read-only mount).
// False with the system's reason in why otherwise.
bool canCreateFiles(const std::string& folder, std::string* why = nullptr);
// Which file stands at path now (device, inode, change time); "" when none.
// A file replaced by a rename, or rewritten, has another one.
std::string fileIdentity(const std::string& path);

// One level; true when the folder exists afterwards, else false with the
// system's reason in why ("No space left on device", "Not a directory").
bool makeFolder(const std::string& path, std::string* why = nullptr);
// With every missing parent; true when the folder exists afterwards, else as
// makeFolder.
bool makeFolders(const std::string& path, std::string* why = nullptr);

// One level, made only when nothing is at path yet (mkdir that fails when
// the name exists): what a process makes this way is its own.
// Exists and Failed give the system's reason in why.
enum class NewFolder { Created, Exists, Failed };
NewFolder makeNewFolder(const std::string& path, std::string* why = nullptr);
// A folder of this process's own below parent: base, else base-2, base-3...
// the first name that nobody has taken. "" when none can be made.
std::string makeOwnFolder(const std::string& parent, const std::string& base);

// A new folder of this process's own in the system's temporary folder
// ($TMPDIR, else /tmp), named prefix and six random characters; "" on failure.
std::string makeTempFolder(const std::string& prefix);

// Holds an exclusive lock on a folder for its lifetime, so that processes
// that choose a name in it, or read and rewrite a file there, take turns.
// Where the folder cannot be locked (or stays locked for two seconds) the
// guard does nothing.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
// The folder and everything below it (symbolic links are removed, not followed).
// True when nothing is left at path.
bool removeFolder(const std::string& path);

struct FolderEntry {
    std::string name;      // file name only
    bool isFolder = false;
};
// Entries of a folder without "." and "..", sorted by name (byte order).
// Empty when the folder cannot be read.
std::vector<FolderEntry> listFolder(const std::string& path);
// Names of the entries that are not folders, sorted.
std::vector<std::string> listFiles(const std::string& path);

} // namespace orv
