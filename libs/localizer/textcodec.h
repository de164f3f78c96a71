// Whole-sequence text conversions of the localizer (wchar_t is UTF-32 here).
#pragma once

#include <string>
#include <string_view>

namespace tolvane_loc {

// Decodes UTF-8 up to the first sequence that is not valid UTF-8 (bad lead or
// continuation byte, overlong form, surrogate, beyond U+10FFFF, cut short at
// the end). Returns false when it stopped early; out holds what was read.
bool DecodeUtf8(std::string_view bytes, std::wstring& out);

// Decodes UTF-16 little-endian bytes, surrogate pairs joined; an odd last byte
// and unpaired surrogates are dropped.
std::wstring DecodeUtf16Le(const unsigned char* bytes, size_t size);

// Encodes to UTF-8; characters that are not Unicode scalar values become U+FFFD.
std::string EncodeUtf8(std::wstring_view text);

// Reads a whole file; false when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::string& out);

} // namespace tolvane_loc
