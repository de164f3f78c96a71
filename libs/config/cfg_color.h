// Colours of the configuration library: four integer components, as the file holds them.
#pragma once

#include "cordane_export.h"

// Four components in file order; the library gives them no meaning and checks
// no range. A component of -1 marks the no-colour default.
struct CORDANE_API ColorParam {
    int c1, c2, c3, c4;

    ColorParam(int first, int second, int third, int fourth);
    ColorParam();  // all -1
    ColorParam(const ColorParam&) = default;
    ColorParam(ColorParam&&) = default;
    ColorParam& operator=(const ColorParam&) = default;
    ColorParam& operator=(ColorParam&&) = default;
};
