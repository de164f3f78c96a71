// Coded messages: the message table, the program log and messageList.
#pragma once

#include <string>

// Formats one coded message and records it in the program log and messageList.
void LogMessage(std::string code, std::string first, std::string second);
// A file named with why it could not be written: "path : No space left on
// device"; the path alone when no reason is known.
std::string WithCause(const std::string& path, const std::string& why);
// The same line into the program log only: a warning. messageList never sees
// it, since callers take any growth of that list for a failed step.
void LogWarning(std::string code, std::string first, std::string second);
// Empties the program log file and fills messageTable.
void buildMessageTable();
void setProgramLogPath(std::string path);
// A copy of messageList entry index; empty when index is out of range.
std::string GetMessageAt(int index);
// A messageList line without the time of day LogMessage put before it.
std::string MessageWithoutTime(const std::string& line);

// Fills "%s" and "% s": the first with first, every later one with second.
std::string FillPlaceholders(const std::string& templ, const std::string& first,
                             const std::string& second);
