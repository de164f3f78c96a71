// Typed elements of "z" lists: one value of one of ten kinds per element.
#pragma once

#include "cordane_export.h"
#include "cfg_palette.h"

class CORDANE_API Types {
public:
    enum Code {
        Int = 0, Real = 1, Text = 2, Color = 3, Palette = 4,
        IntArray = 5, RealArray = 6, TextArray = 7, ColorArray = 8, PaletteArray = 9
    };

    int intValue;
    double doubleValue;
    const wchar_t* stringValue;
    int* color;                  // four components
    PaletteParam* palette;
    int* intArray;
    int arraySize;               // elements of the array kinds 5 to 9
    double* doubleArray;
    const wchar_t** stringArray;
    int** colorArray;            // each four components, or null
    PaletteParam** paletteArray; // each a palette, or null
    int type;

    // Every field zero or null (type 0, the integer 0).
    Types();
    // Fields are copied one by one: pointers, not what they point to.
    Types(const Types&);
    Types& operator=(const Types&);
    Types& operator=(Types&&);
};

// Frees what a "z" list handed out by the library owns: each element's
// values, the elements and the array. Null entries are allowed.
CORDANE_API void releaseTypes(Types** values, int count);
