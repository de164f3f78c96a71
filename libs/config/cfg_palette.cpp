// Palettes and colour scales: the value types, their getters and recorders.
#include <cmath>
#include <cstring>
#include <vector>

#include "cfg_internal.h"
#include "cfg_palette.h"
#include "cfg_text.h"
#include "cfg_values.h"
#include "json5_section.h"

namespace {

// Holds the palette and scale values, reads them from the configuration and records the requested
// defaults in the logs. The value types copy the arrays and names passed to them into new[]
// memory, which releasePalette and releaseScale free. Each getter records its default first, then
// looks up the member, checks its shape and converts it into locals, and builds a new object only
// when that succeeded; otherwise the caller's default comes back. Palette points go through
// readPalettePoints, which the typed element lists use too. PaletteAccess::item produces the one
// recorded form of a palette for all recorders.
wchar_t* copyName(const wchar_t* text)
{
    return newWide(text ? std::wstring(text) : std::wstring());
}

}  // namespace

// ------------------------------------------------------------ value types

PaletteParam::PaletteParam(double* values, ColorParam* colors, int count, int index, const wchar_t* name)
    : count(count > 0 ? count : 0), index(index), name(copyName(name))
{
    // The parameter count hides the member, and only the member is clamped: a count of -3 gives 0
    // points. The plain parameter here would ask for a negative length.
    points = new Point[this->count];
    for (int i = 0; i < this->count; ++i) {
        // A null array is allowed for either half: values become 0.0 and colours the all -1
        // default.
        points[i].value = values ? values[i] : 0.0;
        points[i].color = colors ? colors[i] : ColorParam();
    }
}

PaletteParam::PaletteParam() = default;

// The pointer is the palette's own copy and ends with releasePalette; callers must not free it.
const wchar_t* PaletteParam::getName() { return name; }
int PaletteParam::getIndex() { return index; }

void PaletteParam::getColorSet(double*& values, ColorParam*& colors, int& count)
{
    // Both arrays are fresh copies the caller must delete[], even for a palette without points.
    // Again this->count is the palette's length, while count is the output.
    values = new double[this->count];
    colors = new ColorParam[this->count];
    for (int i = 0; i < this->count; ++i) {
        values[i] = points[i].value;
        colors[i] = points[i].color;
    }
    count = this->count;
}

void releasePalette(PaletteParam* palette)
{
    // Null is accepted because palette arrays use null slots for elements that could not be read.
    if (!palette) return;
    delete[] palette->points;
    delete[] palette->name;
    delete palette;
}

ScaleParam::ScaleParam(const wchar_t* paletteName, double* marks, int markCount, int type1, int type2,
                       int markType, int scaleDirection, double start, double end, int numberOfColorGradations,
                       int numberOfUniformScaleMarks)
    : paletteName(copyName(paletteName)), type1(type1), type2(type2), markType(markType),
      scaleDirection(scaleDirection), start(start), end(end), numberOfColorGradations(numberOfColorGradations),
      numberOfUniformScaleMarks(numberOfUniformScaleMarks), scaleMarkCount(markCount > 0 ? markCount : 0)
{
    // Allocated in the body, when scaleMarkCount already holds its clamped value, so the order in
    // which the members are declared does not matter.
    listOfScaleMarks = new double[scaleMarkCount];
    for (int i = 0; i < scaleMarkCount; ++i) listOfScaleMarks[i] = marks ? marks[i] : 0.0;
}

wchar_t* ScaleParam::getPaletteName() { return paletteName; }
int ScaleParam::getType1() { return type1; }
int ScaleParam::getType2() { return type2; }
int ScaleParam::getMarkType() { return markType; }
int ScaleParam::getScaleDirection() { return scaleDirection; }
double ScaleParam::getStart() { return start; }
double ScaleParam::getEnd() { return end; }
// The cast cuts toward zero, as the trunc in the recorder does, so both show the same number.
int ScaleParam::getNumberOfColorGradations() { return static_cast<int>(numberOfColorGradations); }
double* ScaleParam::getListOfScaleMarks(int& count)
{
    // Unlike getColorSet this hands out the scale's own array, not a copy: it must not be freed
    // and ends with releaseScale.
    count = scaleMarkCount;
    return listOfScaleMarks;
}
int ScaleParam::getNumberOfUniformScaleMarks() { return numberOfUniformScaleMarks; }

void releaseScale(ScaleParam* scale)
{
    if (!scale) return;
    delete[] scale->paletteName;
    delete[] scale->listOfScaleMarks;
    delete scale;
}

// --------------------------------------------------------- reading palettes

bool hasPaletteMembers(const json::object& o)
{
    // Tests presence only, which permits at on these names; callers still have to check the kind
    // of each value.
    return json::hasMember(o, "arColorSet") && json::hasMember(o, "sName") && json::hasMember(o, "iIndex");
}

bool readPalettePoints(const json::array& set, std::vector<double>& values, std::vector<ColorParam>& colors,
                       const std::function<void()>& badLength)
{
    // Both vectors get one slot per point at the start, so index j stays aligned with the file. A
    // skipped point remains as value 0.0 with colour -1, -1, -1, -1 and is not removed.
    values.assign(set.size(), 0.0);
    colors.assign(set.size(), ColorParam());
    for (std::size_t j = 0; j < set.size(); ++j) {
        // A point that is no array is skipped without a call to badLength.
        if (!isArray(set[j])) continue;
        const json::array& p = set[j].asArray();
        // A point is its value followed by four components: [0.5, 10, 20, 30, 40] gives values[j]
        // = 0.5 and the colour 10, 20, 30, 40.
        if (p.size() != 5) {
            badLength();
            continue;
        }
        int c[4];
        // A number that does not fit, or an item that is no number, fails the whole set. The
        // vectors are then partly filled and must be discarded.
        if (!cfgToDouble(p[0], values[j])) return false;
        for (int k = 0; k < 4; ++k)
            if (!cfgToInt(p[k + 1], c[k])) return false;
        // The colour is stored only once all four components have been converted.
        colors[j] = ColorParam(c[0], c[1], c[2], c[3]);
    }
    return true;
}

PaletteParam* JSON5Section0::getPalette(const wchar_t* key, PaletteParam* def, bool& found,
                                        const wchar_t* comment, bool isConstant)
{
    const std::string keyAnsi = narrowArg(key);
    checkRepeat(keyAnsi);
    // pushForConstantValue returns the palette it was given, so this records the default and
    // answers with it in one step.
    if (answersDefault(isConstant, found)) return pushForConstantValue(*defaults_, key, def, isConstant, comment);
    pushForConstantValue(*fileRequests_, key, def, false, comment);
    // Cleared once here, so that every early return of def below reports the right state.
    found = false;
    const json::value* v = memberByPrefix(keyAnsi, "p");
    if (!v) return def;
    // The test covers what the at calls below need; a missing member is reported like a value of
    // the wrong kind.
    if (!isObject(*v) || !hasPaletteMembers(v->asObject())) {
        Message8(keyAnsi);
        return def;
    }
    const json::object& o = v->asObject();
    std::string name;
    // A name that is not text does not stop the palette, and neither does an index that is no
    // number, which leaves -1.
    cfgToText(o.at("sName"), name);
    int index = -1;
    const json::value& idx = o.at("iIndex");
    if (isNumber(idx) && !cfgToInt(idx, index)) {
        Message8(keyAnsi);  // an index no int can hold
        return def;
    }
    const json::value& set = o.at("arColorSet");
    if (!isArray(set)) return def;
    std::vector<double> values;
    std::vector<ColorParam> colors;
    // The callback reports each point of the wrong length and reading goes on: two such points
    // write two lines and the palette is still returned. The line below is for a conversion that
    // failed.
    if (!readPalettePoints(set.asArray(), values, colors, [&] { Message8(keyAnsi); })) {
        Message8(keyAnsi);
        return def;
    }
    const std::wstring wname = toWide(name);
    found = true;
    // The new palette belongs to the caller and is freed with releasePalette.
    return new PaletteParam(values.data(), colors.data(), static_cast<int>(values.size()), index, wname.c_str());
}

PaletteParam** JSON5Section0::getPaletteArray(const wchar_t* key, int& count, PaletteParam** def, int defCount,
                                              bool& found, const wchar_t* comment, bool isConstant)
{
    const std::string keyAnsi = narrowArg(key);
    auto record = [&](json5::builder& log, bool constant) {
        pushForConstantArrayValue(log, key, def, defCount, constant, comment);
    };
    const json::value* v =
        arrayMember(keyAnsi, "ap", json::kind::array, isConstant, isConstant, found, record, [&] { Message9(keyAnsi); });
    if (!v) return defaultArrayAnswer(def, defCount, count);
    auto failAnswer = [&] {
        found = false;
        return defaultArrayAnswer(def, defCount, count);
    };
    const json::array& a = v->asArray();
    // One null slot per file element. Elements that are skipped keep their null, so result[i]
    // still matches element i of the file.
    std::vector<PaletteParam*> out(a.size(), nullptr);
    // Needed on each failing exit after the loop has begun, since the vector holds plain pointers
    // and would not free the palettes made so far.
    auto dropAll = [&] {
        for (PaletteParam* p : out) releasePalette(p);
    };
    for (std::size_t i = 0; i < a.size(); ++i) {
        const json::value& e = a[i];
        if (!isObject(e) || !hasPaletteMembers(e.asObject())) {
            Message9(keyAnsi);
            continue;
        }
        const json::object& o = e.asObject();
        std::string name;
        // The line is written but the palette is still built, in contrast to a missing member,
        // which skips the element.
        if (!cfgToText(o.at("sName"), name)) Message9(keyAnsi);
        int index = -1;
        const json::value& idx = o.at("iIndex");
        // Two outcomes: an index of another kind is reported and stays -1, while a number no int
        // can hold abandons the whole array.
        if (!isNumber(idx)) {
            Message9(keyAnsi);
        } else if (!cfgToInt(idx, index)) {
            Message9(keyAnsi);
            dropAll();
            return failAnswer();
        }
        const json::value& set = o.at("arColorSet");
        if (!isArray(set)) {
            Message9(keyAnsi);
            continue;
        }
        std::vector<double> values;
        std::vector<ColorParam> colors;
        // A point of the wrong length writes its own line and is kept as a blank point; only a
        // failed conversion gives up all palettes.
        if (!readPalettePoints(set.asArray(), values, colors, [&] { Message8(keyAnsi); })) {
            Message9(keyAnsi);
            dropAll();
            return failAnswer();
        }
        const std::wstring wname = toWide(name);
        out[i] = new PaletteParam(values.data(), colors.data(), static_cast<int>(values.size()), index,
                                  wname.c_str());
    }
    // Ownership passes to the caller: each entry goes to releasePalette and the array to delete[].
    // An empty list gives a non-null array of length 0 with found true, where ParamZ answers null.
    PaletteParam** result = new PaletteParam*[out.size()];
    for (std::size_t i = 0; i < out.size(); ++i) result[i] = out[i];
    count = static_cast<int>(out.size());
    found = true;
    return result;
}

ScaleParam* JSON5Section0::ParamScale(const wchar_t* key, ScaleParam* def, bool& found, const wchar_t* comment,
                                      bool isConstant)
{
    const std::string keyAnsi = narrowArg(key);
    checkRepeat(keyAnsi);
    if (answersDefault(isConstant, found)) return pushForConstantValue(*defaults_, key, def, isConstant, comment);
    // Recorded before the lookup, so the log holds the requested default whether or not the file
    // has a usable scale.
    pushForConstantValue(*fileRequests_, key, def, false, comment);
    found = false;
    const json::value* v = memberByPrefix(keyAnsi, "v");
    if (!v) return def;
    // Shared exit for every shape or conversion error; found is already false at this point.
    auto notScale = [&] {
        Message10(keyAnsi);
        return def;
    };
    if (!isObject(*v)) return notScale();
    const json::object& o = v->asObject();
    // All four names must exist before any at call below. Their kinds are checked one by one
    // afterwards.
    for (const char* m : {"sPaletteName", "aiTunes", "arRange", "arScaleMarks"})
        if (!json::hasMember(o, m)) return notScale();
    std::string name;
    // A name that is no text is reported but, unlike the other members, does not reject the scale.
    if (!cfgToText(o.at("sPaletteName"), name)) Message10(keyAnsi);
    const json::value& tunes = o.at("aiTunes");
    const json::value& range = o.at("arRange");
    const json::value& marks = o.at("arScaleMarks");
    // The exact lengths are what make the fixed-size arrays t and r and their indices below valid.
    if (!isArray(tunes) || tunes.asArray().size() != 6) return notScale();
    if (!isArray(range) || range.asArray().size() != 2) return notScale();
    if (!isArray(marks)) return notScale();
    int t[6];
    for (int i = 0; i < 6; ++i)
        if (!cfgToInt(tunes.asArray()[i], t[i])) return notScale();
    double r[2];
    for (int i = 0; i < 2; ++i)
        if (!cfgToDouble(range.asArray()[i], r[i])) return notScale();
    // Marks may be empty, which gives a scale with scaleMarkCount 0.
    std::vector<double> m(marks.asArray().size());
    for (std::size_t i = 0; i < m.size(); ++i)
        if (!cfgToDouble(marks.asArray()[i], m[i])) return notScale();
    const std::wstring wname = toWide(name);
    found = true;
    // The argument order differs from the file: the range sits between the fourth and fifth tune.
    // aiTunes [1, 2, 3, 4, 5, 6] with arRange [0, 10] gives type1 1, type2 2, markType 3,
    // scaleDirection 4, start 0, end 10, 5 gradations and 6 uniform marks.
    return new ScaleParam(wname.c_str(), m.data(), static_cast<int>(m.size()), t[0], t[1], t[2], t[3], r[0], r[1],
                          t[4], t[5]);
}

// ---------------------------------------------------------------- recording

json5::item PaletteAccess::item(json5::builder& b, PaletteParam* p)
{
    b.openObject();
    // A null palette records as an empty object, so it keeps its position in an array.
    if (p) {
        b.openArray();
        for (int i = 0; i < p->count; ++i) {
            const PaletteParam::Point& pt = p->points[i];
            b.openArray();
            b.append(json5::item::number(pt.value));
            b.append(json5::item::number(pt.color.c1)).append(json5::item::number(pt.color.c2));
            b.append(json5::item::number(pt.color.c3)).append(json5::item::number(pt.color.c4));
            const json5::item point = b.close();
            b.append(point);
        }
        // The set is closed before key is used, because the object has to be the innermost open
        // container again when its member is written.
        const json5::item set = b.close();
        b.key("arColorSet") = set;
        const json5::item name = b.addText(toNarrow(p->name ? std::wstring(p->name) : std::wstring()));
        b.key("sName") = name;
        b.key("iIndex") = json5::item::number(p->index);
    }
    return b.close();
}

PaletteParam* JSON5Section0::pushForConstantValue(json5::builder& log, const wchar_t* key, PaletteParam* palette,
                                                  bool constant, const wchar_t* comment)
{
    recordRequest(&log, narrowArg(key), constant, comment,
                  [&](json5::builder& b) { return PaletteAccess::item(b, palette); });
    return palette;
}

PaletteParam** JSON5Section0::pushForConstantArrayValue(json5::builder& log, const wchar_t* key,
                                                        PaletteParam** palettes, int count, bool constant,
                                                        const wchar_t* comment)
{
    recordRequest(&log, narrowArg(key), constant, comment, [&](json5::builder& b) {
        b.openArray();
        for (int i = 0; palettes && i < count; ++i) {
            // Null entries are not dropped, so the recorded array has count items and their
            // positions match the caller's.
            const json5::item p = PaletteAccess::item(b, palettes[i]);
            b.append(p);
        }
        return b.close();
    });
    return palettes;
}

ScaleParam* JSON5Section0::pushForConstantValue(json5::builder& log, const wchar_t* key, ScaleParam* scale,
                                                bool constant, const wchar_t* comment)
{
    recordRequest(&log, narrowArg(key), constant, comment, [&](json5::builder& b) {
        b.openObject();
        // As with palettes, a null scale records as an empty object.
        if (scale) {
            const json5::item name =
                b.addText(toNarrow(scale->paletteName ? std::wstring(scale->paletteName) : std::wstring()));
            b.key("sPaletteName") = name;
            b.openArray();
            // The six tunes are written in the order ParamScale reads them, so a recorded scale
            // has the shape the getter accepts.
            b.append(json5::item::number(scale->type1)).append(json5::item::number(scale->type2));
            b.append(json5::item::number(scale->markType)).append(json5::item::number(scale->scaleDirection));
            b.append(json5::item::number(std::trunc(scale->numberOfColorGradations)));
            b.append(json5::item::number(scale->numberOfUniformScaleMarks));
            const json5::item tunes = b.close();
            b.key("aiTunes") = tunes;
            b.openArray();
            b.append(json5::item::number(scale->start)).append(json5::item::number(scale->end));
            const json5::item range = b.close();
            b.key("arRange") = range;
            b.openArray();
            // A null list of marks records as an empty array, which keeps the member present as
            // ParamScale requires.
            for (int i = 0; scale->listOfScaleMarks && i < scale->scaleMarkCount; ++i)
                b.append(json5::item::number(scale->listOfScaleMarks[i]));
            const json5::item marks = b.close();
            b.key("arScaleMarks") = marks;
        }
        return b.close();
    });
    return scale;
}
