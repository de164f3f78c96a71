// Internals shared by the colour, palette and typed-list sources (not installed).
#pragma once

#include <functional>
#include <vector>

#include "cfg_palette.h"
#include "json5_builder.h"
#include "json5_value.h"

// Reading and recording palettes, for the getters of palettes and "z" lists.
struct PaletteAccess {
    // The recorded form {arColorSet: [[value, c1, c2, c3, c4], ...], sName,
    // iIndex}; a null palette is an empty object.
    static json5::item item(json5::builder& b, PaletteParam* p);
};

// Whether an object has the three palette members.
bool hasPaletteMembers(const json::object& o);

// The points of an "arColorSet" array. A point that is no array is skipped
// quietly, one of another length than five after badLength(); a skipped point
// keeps the colour -1 and the value 0. False when an item of a five-item point
// is no number or does not fit an int (colours) or a double (values).
bool readPalettePoints(const json::array& set, std::vector<double>& values, std::vector<ColorParam>& colors,
                       const std::function<void()>& badLength);
