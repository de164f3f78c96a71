// The configuration library's two text conversions: wide (UTF-32) <-> UTF-8.
#pragma once

#include <string>

#include "cordane_export.h"

// Wide text to the narrow (UTF-8) form used for keys, names, paths and
// recorded texts. Code points that UTF-8 cannot hold become "?", and the
// leading "?" run is dropped (so a byte-order mark never reaches a key).
CORDANE_API std::string toNarrow(std::wstring text);

// UTF-8 text from the file to wide text for the caller. Whole sequences are
// decoded; a malformed byte becomes U+FFFD. Leading U+FEFF are dropped.
CORDANE_API std::wstring toWide(std::string text);
