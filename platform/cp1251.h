// Exact Windows-1251 bytes through iconv.
#pragma once

#include <string>

namespace orv {

// Characters that Windows-1251 lacks become "?"; invalid UTF-8 bytes too.
std::string utf8ToCp1251(const std::string& utf8);
std::string cp1251ToUtf8(const std::string& cp1251);

} // namespace orv
