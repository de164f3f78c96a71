// Local time through localtime_r.
#include "platform/localtime.h"

namespace orv {

// Reads the clock as local calendar fields and prints them with strftime; the overloads without a
// time take the present moment and hand it on.
std::tm localNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&now, &t);
    return t;
}

std::string formatLocalTime(const std::tm& t, const char* format)
{
    char buf[256];
    const std::size_t n = std::strftime(buf, sizeof buf, format, &t);
    // A text that does not fit makes strftime return 0, which gives an empty string.
    return std::string(buf, n);
}

std::string formatLocalTime(const char* format) { return formatLocalTime(localNow(), format); }

std::string timeOfDay(const std::tm& t) { return formatLocalTime(t, "%H:%M:%S"); }

std::string timeOfDay() { return timeOfDay(localNow()); }

} // namespace orv
