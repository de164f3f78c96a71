// UTF-8 <-> UTF-32 wide texts, whole sequences at a time.
#pragma once

#include <string>

namespace orv {

// Stops at a zero unit; a UTF-16 surrogate pair is joined into one code point.
std::string wideToUtf8(const std::wstring& w);
// Bytes that do not start a whole, valid sequence are skipped one at a time;
// a zero byte gives a zero unit. Two 3-byte surrogate forms (as Windows
// writes a pair) are joined into one code point.
std::wstring utf8ToWide(const std::string& s);

} // namespace orv
