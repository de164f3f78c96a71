// Files the program generates in its own folders for its own use: the Python
// modules it runs, the data a chart script reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// FE002 for a file that could not be written: its path and why.
void LogUnwritten(const std::string& path, const std::string& why);
// How many files LogUnwritten has named since start: a step that failed on
// one failed for no fault of the file's text.
std::size_t UnwrittenCount();
// Whether messageList's line index is one LogUnwritten logged.
bool IsUnwrittenMessage(std::size_t index);

// Writes text to path whole (beside it, then renamed), its folder made first.
// False after FE002 naming the file and why (a full disk, a folder that takes
// no file, a link, FIFO or folder at its name): Python would otherwise read a
// missing or an earlier file.
bool writeGeneratedFile(const std::string& path, std::string_view text);
