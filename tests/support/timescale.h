// ORVELL_TEST_TIME_SCALE, which stretches the ctest limits, applied to the
// tests' own deadlines.
#pragma once

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace orvtest {

// The scale as a number; 1 when absent or not a positive number.
inline double timeScale()
{
    const char* text = std::getenv("ORVELL_TEST_TIME_SCALE");
    double scale = 1.0;
    if (!text || std::from_chars(text, text + std::strlen(text), scale).ec != std::errc() || !(scale > 0.0))
        return 1.0;
    return scale;
}

// A deadline of n units (seconds, milliseconds) stretched by the scale, rounded up.
inline int scaled(int n) { return static_cast<int>(n * timeScale() + 0.999); }

} // namespace orvtest
