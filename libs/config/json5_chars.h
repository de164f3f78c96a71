// Character classes and UTF-8 reading and writing shared by the JSON5 parser and builder.
#pragma once

#include "cordane_export.h"

#include <cstddef>
#include <string>

namespace json {
namespace chars {

CORDANE_API bool isWhite(char32_t c);          // white space between tokens
CORDANE_API bool isLineTerminator(char32_t c);
CORDANE_API bool isNameStart(char32_t c);      // $, _, ASCII letters, Lu Ll Lt Lm Lo Nl
CORDANE_API bool isNamePart(char32_t c);       // name start, digits, ZWNJ, ZWJ, Mn Mc Nd Pc
CORDANE_API bool isHexDigit(char32_t c);

// Appends the UTF-8 bytes of c.
CORDANE_API void appendUtf8(std::string& out, char32_t c);

// Decodes the character at p (p < end). A malformed or cut sequence reads as
// its first byte alone, as U+FFFD (no class of its own), so reading always
// moves forward and never past end. Sets *length to the bytes taken.
CORDANE_API char32_t decodeUtf8(const char* p, const char* end, std::size_t* length);

}  // namespace chars
}  // namespace json
