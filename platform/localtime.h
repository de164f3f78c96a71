// Local time through localtime_r.
#pragma once

#include <ctime>
#include <string>

namespace orv {

std::tm localNow();
// "HH:MM:SS".
std::string timeOfDay();
std::string timeOfDay(const std::tm& t);
// strftime of the current local time.
std::string formatLocalTime(const char* format);
std::string formatLocalTime(const std::tm& t, const char* format);

} // namespace orv
