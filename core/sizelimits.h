// The sizes of fonts and windows that the program takes: what the Settings
// window accepts, and what start-up takes from the user configuration.
#pragma once

#include <cmath>

namespace sizelimits {

// A font size in pixels; 0 stands for the window's own font.
inline bool fontSizeAccepted(long n) { return n >= 0 && n <= 99; }

// The factor of every window's size.
inline bool sizeScaleAccepted(double d) { return std::isfinite(d) && d > 0 && d <= 10; }

// What a launch uses where the configuration has no accepted value.
constexpr int kDefaultFontSize = 20;
constexpr double kDefaultSizeScale = 1.0;

} // namespace sizelimits
