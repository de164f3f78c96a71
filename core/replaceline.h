// Rewrites one line of a text file.
#pragma once

#include <string>

// True when the file had line lineNumber (0-based) and was rewritten with it
// replaced by text; false otherwise, and the file is left as it was, with why
// a write failed in why ("No space left on device").
bool ReplaceLine(std::string path, int lineNumber, std::string text, std::string* why = nullptr);
