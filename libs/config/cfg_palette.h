// Palettes (named lists of value and colour points) and colour scales.
#pragma once

#include "cordane_export.h"
#include "cfg_color.h"

class JSON5Section0;

// A palette shares its points and name with every copy and never frees them;
// palettes handed out by the library are released with releasePalette.
class CORDANE_API PaletteParam {
public:
    struct Point {
        double value;
        ColorParam color;
    };

    // Copies name, values and colors; the caller keeps its arrays.
    PaletteParam(double* values, ColorParam* colors, int count, int index, const wchar_t* name);
    PaletteParam();  // an empty palette: no points, no name, index 0
    PaletteParam(const PaletteParam&) = default;
    PaletteParam(PaletteParam&&) = default;
    PaletteParam& operator=(const PaletteParam&) = default;
    PaletteParam& operator=(PaletteParam&&) = default;

    const wchar_t* getName();
    int getIndex();
    // New arrays of the values and colours (the caller frees them with delete[]).
    void getColorSet(double*& values, ColorParam*& colors, int& count);

private:
    friend class JSON5Section0;
    friend struct PaletteAccess;
    friend CORDANE_API void releasePalette(PaletteParam* palette);

    Point* points = nullptr;
    int count = 0;
    int index = 0;
    wchar_t* name = nullptr;
};

// A colour scale: the name of its palette, six settings, a range and marks.
// Copies share the name and marks; scales handed out by the library are
// released with releaseScale.
class CORDANE_API ScaleParam {
public:
    ScaleParam(const wchar_t* paletteName, double* marks, int markCount, int type1, int type2, int markType,
               int scaleDirection, double start, double end, int numberOfColorGradations,
               int numberOfUniformScaleMarks);
    ScaleParam(const ScaleParam&) = default;
    ScaleParam(ScaleParam&&) = default;
    ScaleParam& operator=(const ScaleParam&) = default;
    ScaleParam& operator=(ScaleParam&&) = default;

    wchar_t* getPaletteName();
    int getType1();
    int getType2();
    int getMarkType();
    int getScaleDirection();
    double getStart();
    double getEnd();
    int getNumberOfColorGradations();
    double* getListOfScaleMarks(int& count);
    int getNumberOfUniformScaleMarks();

private:
    friend class JSON5Section0;
    friend CORDANE_API void releaseScale(ScaleParam* scale);

    wchar_t* paletteName = nullptr;
    int type1 = 0;
    int type2 = 0;
    int markType = 0;
    int scaleDirection = 0;
    double start = 0;
    double end = 0;
    double numberOfColorGradations = 0;
    int numberOfUniformScaleMarks = 0;
    double* listOfScaleMarks = nullptr;
    int scaleMarkCount = 0;
};

// Frees a palette or scale made with new (as the getters make them), with its
// points, marks and name. Null is allowed.
CORDANE_API void releasePalette(PaletteParam* palette);
CORDANE_API void releaseScale(ScaleParam* scale);
