// The sizes of fonts and windows that the program takes: what the Settings
// window accepts, and what start-up takes from the user configuration.
#pragma once

#include <cmath>

namespace sizelimits {

// A font size in pixels; 0 stands for the window's own font. Below the
// floor no text of a window can be read, and the next launch would be the same.
constexpr long kMinFontSize = 6;
constexpr long kMaxFontSize = 99;
inline bool fontSizeAccepted(long n) { return n == 0 || (n >= kMinFontSize && n <= kMaxFontSize); }

// The factor of every window's size.
inline bool sizeScaleAccepted(double d) { return std::isfinite(d) && d > 0 && d <= 10; }

// What a launch uses where the configuration has no accepted value.
constexpr int kDefaultFontSize = 20;
constexpr double kDefaultSizeScale = 1.0;

} // namespace sizelimits
