// Rewrites one line of a text file.
#pragma once

#include <string>

// True when the file had line lineNumber (0-based) and was rewritten with it
// replaced by text; false otherwise, and the file is left as it was.
bool ReplaceLine(std::string path, int lineNumber, std::string text);
