// Number texts of macro values: checks and the six-decimal form.
#pragma once

#include <string>

// True when the whole text is a finite number that a double holds (leading
// blanks allowed, as strtod reads them); value gets it.
bool macroNumber(const std::string& text, double& value);
// The "%f" form of v; a nonzero v that "%f" would print as zero gets the
// shortest text that reads back as v instead.
std::string macroRealText(double v);
