// Files of a folder the program made for a run, which an outside program
// writes into too: read, written, listed and copied without ever following a
// symbolic link out of it. A link, as the file or as the folder's own name, is
// refused; each check is made on the opened descriptor, never on a name that
// could be swapped in between.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/textfile.h"

namespace orv {

// Opens path (folder + "/" + name) for reading: a regular file, not a link,
// in a folder whose own name is no link. The descriptor (caller closes) or
// -1 with state saying why (NotRegular for a link or anything else that is
// no regular file).
int openOwnFile(const std::string& path, FileRead& state);
// As readRegularFile, for such a file.
FileRead readOwnFile(const std::string& path, std::size_t maxBytes, std::string* content);
// Its lines, as LineReader gives them (at most maxBytes of them). The state
// of the reading; lines is empty unless it is Ok.
FileRead readOwnLines(const std::string& path, std::size_t maxBytes, std::vector<std::string>& lines);

// Writes content to path, created or truncated: only a regular file or a
// missing one, never through a link. False, with errno's text in why, when
// any byte was not written (a full disk) or the file was refused.
bool writeOwnFile(const std::string& path, std::string_view content, std::string* why = nullptr);
// Creates path empty when it is missing and leaves its content; false as above.
bool touchOwnFile(const std::string& path, std::string* why = nullptr);

enum class EntryKind { File, Folder, Other };   // Other: a link, FIFO, socket or device
struct OwnEntry {
    std::string name;
    EntryKind kind = EntryKind::Other;
};
// The entries of folder (no link itself), sorted by name, each told without
// following links. Missing when there is no such folder, NotRegular when it
// is a link or no folder.
FileRead listOwnFolder(const std::string& folder, std::vector<OwnEntry>& entries);

// Copies the file name of folder from into folder to as newName: the source
// only when it is a regular file (source says what it was), written beside
// its target and renamed over it, so a link there is replaced, never followed.
// False when the source was refused or a byte could not be written (why).
bool copyOwnFile(const std::string& from, const std::string& name, const std::string& to,
                 const std::string& newName, FileRead& source, std::string* why = nullptr);

} // namespace orv
