// Text encodings. The system code page is UTF-8 here, so the "ANSI" forms are
// the UTF-8 forms; wchar_t is UTF-32, so whole code points pass.
#include "core/encoding.h"

#include "platform/utf8.h"

std::string WStringToUtf8(const std::wstring& w) { return orv::wideToUtf8(w); }

std::wstring Utf8ToWString(const std::string& s) { return orv::utf8ToWide(s); }

std::string WStringToAnsi(const std::wstring& w) { return orv::wideToUtf8(w); }

std::wstring AnsiToWString(const std::string& s) { return orv::utf8ToWide(s); }

std::wstring toWideString(const std::string& s) { return orv::utf8ToWide(s); }

std::string AnsiToUtf8(const std::string& s) { return orv::wideToUtf8(orv::utf8ToWide(s)); }
