// Conversions between UTF-8, the system code page (UTF-8 here) and wide texts.
#pragma once

#include <string>

// wchar_t holds whole code points (UTF-32) on Linux.
std::string WStringToUtf8(const std::wstring& w);
std::wstring Utf8ToWString(const std::string& s);
std::string WStringToAnsi(const std::wstring& w);
std::wstring AnsiToWString(const std::string& s);
std::wstring toWideString(const std::string& s);
std::string AnsiToUtf8(const std::string& s);
