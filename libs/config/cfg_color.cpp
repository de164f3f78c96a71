// Colour parameters: single colours and colour arrays, read and recorded.
#include <cstring>
#include <vector>

#include "cfg_color.h"
#include "cfg_internal.h"
#include "cfg_text.h"
#include "json5_section.h"

ColorParam::ColorParam(int first, int second, int third, int fourth) : c1(first), c2(second), c3(third), c4(fourth) {}
ColorParam::ColorParam() : c1(-1), c2(-1), c3(-1), c4(-1) {}

namespace {

json5::item colorItem(json5::builder& b, int c1, int c2, int c3, int c4)
{
    b.openArray();
    b.append(json5::item::number(c1)).append(json5::item::number(c2));
    b.append(json5::item::number(c3)).append(json5::item::number(c4));
    return b.close();
}

json5::item emptyArray(json5::builder& b)
{
    b.openArray();
    return b.close();
}

// Four components of a "c" member (null: memberByPrefix wrote its line). A
// value that is no array, and every item that is not a number, writes one
// mismatch line; an array of another length writes the not-a-colour line; any
// item the int range cannot hold fails too, so nothing from the file escapes
// as an exception.
template <class NotColor, class Mismatch>
bool readColor(const json::value* v, NotColor notColor, Mismatch mismatch, int out[4])
{
    if (!v) return false;
    if (!isArray(*v)) {
        mismatch();
        return false;
    }
    const json::array& a = v->asArray();
    if (a.size() != 4) {
        notColor();
        return false;
    }
    bool ok = true;
    for (int i = 0; i < 4; ++i)
        if (!isNumber(a[i])) {
            mismatch();
            ok = false;
        }
    if (!ok) return false;
    for (int i = 0; i < 4; ++i)
        if (!cfgToInt(a[i], out[i])) {
            mismatch();
            return false;
        }
    return true;
}

// Components of one "ac" element: items 0 to 3 when present (a missing one
// stays -1); false when an item is no number or does not fit an int.
bool readColorItems(const json::array& a, int out[4])
{
    for (int i = 0; i < 4; ++i) out[i] = -1;
    for (std::size_t i = 0; i < a.size() && i < 4; ++i)
        if (!cfgToInt(a[i], out[i])) return false;
    return true;
}

// Every element of an "ac" member as four components (missing ones -1). An
// element that is not an array of four writes one mismatch line; an element
// that is neither an array nor null, or an item that cannot be read, fails the
// whole array.
template <class Mismatch>
bool readColorElements(const json::array& a, Mismatch mismatch, std::vector<int>& comps)
{
    bool readable = true;
    for (const json::value& e : a) {
        if (!(isArray(e) && e.asArray().size() == 4)) mismatch();
        if (!isArray(e) && !e.isNull()) readable = false;
    }
    // Items read as colours below; a wrong item fails the request.
    comps.resize(a.size() * 4);
    for (std::size_t i = 0; i < a.size() && readable; ++i) {
        if (!readColorItems(a[i].asArray(), &comps[i * 4])) {
            mismatch();
            readable = false;
        }
    }
    return readable;
}

}  // namespace

// --------------------------------------------------------------- one colour

int* JSON5Section0::ParamColor(const wchar_t* key, int* def, bool& found, const wchar_t* comment, bool isConstant)
{
    const std::string keyAnsi = narrowArg(key);
    checkRepeat(keyAnsi);
    if (answersDefault(isConstant, found)) {
        recordRequest(defaults_, keyAnsi, true, comment, [&](json5::builder& b) {
            // A null default has no components to read: recorded as no colour.
            return def ? colorItem(b, def[0], def[1], def[2], def[3]) : emptyArray(b);
        });
        return def;
    }
    if (!def)
        recordRequest(nullptr, keyAnsi, false, comment, emptyArray);
    else
        recordRequest(fileRequests_, keyAnsi, false, comment,
                      [&](json5::builder& b) { return colorItem(b, def[0], def[1], def[2], def[3]); });
    found = false;
    int c[4];
    if (!readColor(memberByPrefix(keyAnsi, "c"), [&] { Message5(keyAnsi); }, [&] { Message6(keyAnsi, "c"); }, c))
        return def;
    int* out = new int[4];
    std::memcpy(out, c, sizeof c);
    found = true;
    return out;
}

ColorParam JSON5Section0::ParamColor2(const wchar_t* key, ColorParam def, bool& found, const wchar_t* comment,
                                      bool isConstant)
{
    const std::string keyAnsi = narrowArg(key);
    checkRepeat(keyAnsi);
    auto full = [&](json5::builder& b) { return colorItem(b, def.c1, def.c2, def.c3, def.c4); };
    if (answersDefault(isConstant, found)) {
        recordRequest(defaults_, keyAnsi, true, comment, full);
        return def;
    }
    const bool noColour = def.c1 == -1 || def.c2 == -1 || def.c3 == -1 || def.c4 == -1;
    if (noColour)
        recordRequest(nullptr, keyAnsi, false, comment, emptyArray);
    else
        recordRequest(fileRequests_, keyAnsi, false, comment, full);
    found = false;
    int c[4];
    if (!readColor(memberByPrefix(keyAnsi, "c"), [&] { Message5(keyAnsi); }, [&] { Message6(keyAnsi, "c"); }, c))
        return def;
    found = true;
    return ColorParam(c[0], c[1], c[2], c[3]);
}

// ------------------------------------------------------------ colour arrays

template <class Result>
bool JSON5Section0::colorComponents(const wchar_t* key, int& count, Result def, int defCount,
                                    bool& found, const wchar_t* comment, bool isConstant,
                                    std::vector<int>& comps)
{
    const std::string keyAnsi = narrowArg(key);
    auto record = [&](json5::builder& log, bool constant) {
        pushForConstantArrayValue(log, key, def, defCount, constant, comment);
    };
    auto mismatch = [&] { Message6(keyAnsi, "ac"); };
    const json::value* v = arrayMember(keyAnsi, "ac", json::kind::array, isConstant, true, found, record, mismatch);
    if (!v) {
        defaultArrayAnswer(def, defCount, count);
        return false;
    }
    if (!readColorElements(v->asArray(), mismatch, comps)) {
        found = false;
        defaultArrayAnswer(def, defCount, count);
        return false;
    }
    count = static_cast<int>(v->asArray().size());
    return true;
}

int** JSON5Section0::ParamColorArray(const wchar_t* key, int& count, int** def, int defCount, bool& found,
                                     const wchar_t* comment, bool isConstant)
{
    std::vector<int> comps;
    if (!colorComponents(key, count, def, defCount, found, comment, isConstant, comps)) return def;
    const std::size_t n = comps.size() / 4;
    int** out = new int*[n];
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = new int[4];
        std::memcpy(out[i], &comps[i * 4], 4 * sizeof(int));
    }
    found = true;
    return out;
}

ColorParam* JSON5Section0::ParamColorArray2(const wchar_t* key, int& count, ColorParam* def, int defCount,
                                            bool& found, const wchar_t* comment, bool isConstant)
{
    std::vector<int> comps;
    if (!colorComponents(key, count, def, defCount, found, comment, isConstant, comps)) return def;
    const std::size_t n = comps.size() / 4;
    ColorParam* out = new ColorParam[n];
    for (std::size_t i = 0; i < n; ++i)
        out[i] = ColorParam(comps[i * 4], comps[i * 4 + 1], comps[i * 4 + 2], comps[i * 4 + 3]);
    found = true;
    return out;
}

int** JSON5Section0::pushForConstantArrayValue(json5::builder& log, const wchar_t* key, int** colors, int count,
                                               bool constant, const wchar_t* comment)
{
    recordRequest(&log, narrowArg(key), constant, comment, [&](json5::builder& b) {
        b.openArray();
        for (int i = 0; colors && i < count; ++i) {
            const int* c = colors[i];
            const json5::item inner = c ? colorItem(b, c[0], c[1], c[2], c[3]) : colorItem(b, -1, -1, -1, -1);
            b.append(inner);
        }
        return b.close();
    });
    return colors;
}

ColorParam* JSON5Section0::pushForConstantArrayValue(json5::builder& log, const wchar_t* key, ColorParam* colors,
                                                     int count, bool constant, const wchar_t* comment)
{
    recordRequest(&log, narrowArg(key), constant, comment, [&](json5::builder& b) {
        b.openArray();
        for (int i = 0; colors && i < count; ++i) {
            const ColorParam& c = colors[i];
            const json5::item inner = colorItem(b, c.c1, c.c2, c.c3, c.c4);
            b.append(inner);
        }
        return b.close();
    });
    return colors;
}
