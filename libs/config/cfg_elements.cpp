// Typed element lists ("z"): mixed arrays read into Types records, and recorded.
#include <memory>
#include <vector>

#include "cfg_elements.h"
#include "cfg_internal.h"
#include "cfg_text.h"
#include "cfg_values.h"
#include "json5_section.h"

// Turns a mixed JSON array into an array of tagged records and writes such records back into the
// request logs. The type field says which pointer of a record is live, and decoding, release and
// recording all switch on it, so it must agree with the field that was filled. ParamZ looks the
// list up, decodes it element by element and returns either a complete new array or the caller's
// default. releaseTypes frees an array made here, including one abandoned halfway. pushForZ only
// reads the records it logs and takes no ownership.
Types::Types()
    : intValue(0), doubleValue(0), stringValue(nullptr), color(nullptr), palette(nullptr), intArray(nullptr),
      arraySize(0), doubleArray(nullptr), stringArray(nullptr), colorArray(nullptr), paletteArray(nullptr), type(0)
{
}
Types::Types(const Types&) = default;
Types& Types::operator=(const Types&) = default;
// Moving raw pointers copies them and leaves the source unchanged, so afterwards two records refer
// to the same memory and only one of them may be released.
Types& Types::operator=(Types&&) = default;

namespace {

void releaseOne(Types* t)
{
    if (!t) return;
    // Only the field that type names is freed. Changing type on a filled record would leak its
    // memory or free the wrong pointer.
    switch (t->type) {
    case Types::Text: delete[] t->stringValue; break;
    case Types::Color: delete[] t->color; break;
    case Types::Palette: releasePalette(t->palette); break;
    case Types::IntArray: delete[] t->intArray; break;
    case Types::RealArray: delete[] t->doubleArray; break;
    case Types::TextArray:
        // Slots may be null when decoding stopped partway; delete[] accepts that, but the outer
        // array has to be tested before it is indexed.
        for (int i = 0; t->stringArray && i < t->arraySize; ++i) delete[] t->stringArray[i];
        delete[] t->stringArray;
        break;
    case Types::ColorArray:
        for (int i = 0; t->colorArray && i < t->arraySize; ++i) delete[] t->colorArray[i];
        delete[] t->colorArray;
        break;
    case Types::PaletteArray:
        for (int i = 0; t->paletteArray && i < t->arraySize; ++i) releasePalette(t->paletteArray[i]);
        delete[] t->paletteArray;
        break;
    default: break;
    }
    delete t;
}

// A palette of a "z" list: name and index as far as they are given; null
// when an index or point value does not fit.
PaletteParam* readPalette(const json::object& o, const std::function<void()>& badLength, bool& ok)
{
    std::string name;
    // The result is ignored on purpose of the rule above: a name that is not text does not fail
    // the palette, while an index or point that does not fit does.
    cfgToText(o.at("sName"), name);
    // -1 remains when iIndex is not a number. A number is cut toward zero, so 3.7 gives 3, and one
    // outside the int range fails the palette.
    int index = -1;
    const json::value& idx = o.at("iIndex");
    if (isNumber(idx) && !cfgToInt(idx, index)) {
        ok = false;
        return nullptr;
    }
    std::vector<double> values;
    std::vector<ColorParam> colors;
    // asArray needs no kind test here because both calls in decode come after isPaletteObject,
    // which has checked arColorSet.
    if (!readPalettePoints(o.at("arColorSet").asArray(), values, colors, badLength)) {
        ok = false;
        return nullptr;
    }
    const std::wstring wname = toWide(name);
    // The constructor copies points and name, so handing it pointers into these locals is enough.
    return new PaletteParam(values.data(), colors.data(), static_cast<int>(values.size()), index, wname.c_str());
}

bool isPaletteObject(const json::value& v)
{
    // The order matters: asObject is reached only for an object, and at only once the member is
    // known to exist.
    return isObject(v) && hasPaletteMembers(v.asObject()) && isArray(v.asObject().at("arColorSet"));
}

// Decodes one element into t (all zero on entry); false when an item does not
// fit the kind that the element's first item gave.
bool decode(const json::value& e, Types& t, const std::function<void()>& badLength)
{
    if (isNumber(e)) {
        // Every number becomes Real, whole ones too: 5 is stored as 5.0 in doubleValue, and
        // intValue stays 0.
        t.type = Types::Real;
        return cfgToDouble(e, t.doubleValue);
    }
    if (isString(e)) {
        std::string text;
        cfgToText(e, text);
        t.type = Types::Text;
        t.stringValue = newWide(toWide(text));
        return true;
    }
    if (isPaletteObject(e)) {
        bool ok = true;
        PaletteParam* p = readPalette(e.asObject(), badLength, ok);
        // type is still 0 and no palette was made, so the record has nothing to free.
        if (!ok) return false;
        t.type = Types::Palette;
        t.palette = p;
        return true;
    }
    // Null, true, false, an empty array and an object that is no palette all end here and succeed.
    // The record stays as constructed, which reads as the integer 0.
    if (!isArray(e) || e.asArray().empty()) return true;  // type 0
    const json::array& a = e.asArray();
    const int n = static_cast<int>(a.size());
    // The first item fixes the kind for the whole array. [1, "a"] fails because "a" is no number,
    // while [null, 1] is accepted as type 0 without its second item being looked at.
    const json::value& first = a[0];
    if (isNumber(first)) {
        // Kind and length are set before the items are read, so that a failure partway leaves a
        // record releaseOne can free. The array kinds below follow the same order.
        t.type = Types::RealArray;
        t.arraySize = n;
        t.doubleArray = new double[n];
        for (int i = 0; i < n; ++i)
            if (!cfgToDouble(a[i], t.doubleArray[i])) return false;
        return true;
    }
    if (isString(first)) {
        t.type = Types::TextArray;
        t.arraySize = n;
        // The trailing () makes every slot null; release walks all n slots even if only some were
        // filled.
        t.stringArray = new const wchar_t*[n]();
        for (int i = 0; i < n; ++i) {
            std::string text;
            if (!cfgToText(a[i], text)) return false;
            t.stringArray[i] = newWide(toWide(text));
        }
        return true;
    }
    // Only nested arrays become colours: [[1, 2, 3, 4]] is one colour, whereas [1, 2, 3, 4] has
    // been taken above as four reals.
    if (isArray(first)) {
        t.type = Types::ColorArray;
        t.arraySize = n;
        t.colorArray = new int*[n]();
        for (int i = 0; i < n; ++i) {
            // Skipped slots keep their place. [[1, 2, 3, 4], [1, 2], null] gives arraySize 3 with
            // slots 1 and 2 null; a number or string among the colours fails the request instead.
            if (a[i].isNull()) continue;
            if (!isArray(a[i])) return false;
            const json::array& c = a[i].asArray();
            if (c.size() != 4) continue;  // no colour in this slot
            // The slot is stored before its components are converted, so a component that does not
            // fit leaves the memory reachable for release.
            t.colorArray[i] = new int[4];
            for (int k = 0; k < 4; ++k)
                if (!cfgToInt(c[k], t.colorArray[i][k])) return false;
        }
        return true;
    }
    if (isObject(first)) {
        t.type = Types::PaletteArray;
        t.arraySize = n;
        t.paletteArray = new PaletteParam*[n]();
        for (int i = 0; i < n; ++i) {
            if (a[i].isNull()) continue;
            if (!isObject(a[i])) return false;
            if (!isPaletteObject(a[i])) continue;  // no palette in this slot
            bool ok = true;
            // Storing before testing ok is harmless to release, since readPalette returns null
            // when it fails.
            t.paletteArray[i] = readPalette(a[i].asObject(), badLength, ok);
            if (!ok) return false;
        }
        return true;
    }
    return true;  // an array of null, true or false: type 0
}

}  // namespace

void releaseTypes(Types** values, int count)
{
    // count must be the length the array was made with. ParamZ can also return the caller's own
    // def, which is not an array allocated here.
    if (!values) return;
    for (int i = 0; i < count; ++i) releaseOne(values[i]);
    delete[] values;
}

Types** JSON5Section0::ParamZ(const wchar_t* key, int& count, Types** def, int defCount, bool& found,
                              const wchar_t* comment, bool isConstant)
{
    const std::string keyAnsi = narrowArg(key);
    auto record = [&](json5::builder& log, bool constant) { pushForZ(log, key, def, defCount, constant, comment); };
    // The default is what gets recorded, not the value read. A non-null answer is used as an array
    // below without another test, relying on the kind passed here.
    const json::value* v =
        arrayMember(keyAnsi, "z", json::kind::array, isConstant, isConstant, found, record, [&] { Message6(keyAnsi, "z"); });
    if (!v) return defaultArrayAnswer(def, defCount, count);
    auto failAnswer = [&] {
        found = false;
        return defaultArrayAnswer(def, defCount, count);
    };
    const json::array& a = v->asArray();
    // An empty list is a success with a null result, so callers must go by found and count, not by
    // the pointer; releaseTypes accepts the null.
    if (a.empty()) {
        count = 0;
        found = true;  // as the array getters report an empty array
        return nullptr;
    }
    const int n = static_cast<int>(a.size());
    // Null slots let releaseTypes run over all n entries at any moment: if element 2 of 5 fails,
    // slots 0 to 2 are freed and 3 and 4 are null.
    Types** out = new Types*[n]();
    // Reports a palette point of the wrong length. Such a point does not fail the request by
    // itself.
    const std::function<void()> badLength = [&] { Message8(keyAnsi); };
    for (int i = 0; i < n; ++i) {
        out[i] = new Types();
        if (!decode(a[i], *out[i], badLength)) {
            // An item that does not fit its element's kind: the request fails
            // instead of handing the conversion error to the caller.
            Message6(keyAnsi, "z");
            releaseTypes(out, n);
            return failAnswer();
        }
    }
    // The outputs are set only after every element has decoded, so a caller gets the whole list or
    // its default, never a part.
    count = n;
    found = true;
    return out;
}

namespace {

json5::item numbersItem(json5::builder& b, const int* v, int n)
{
    b.openArray();
    // A null pointer records as an empty array whatever n says.
    for (int i = 0; v && i < n; ++i) b.append(json5::item::number(v[i]));
    return b.close();
}

json5::item numbersItem(json5::builder& b, const double* v, int n)
{
    b.openArray();
    for (int i = 0; v && i < n; ++i) b.append(json5::item::number(v[i]));
    return b.close();
}

std::string narrowText(const wchar_t* t)
{
    return toNarrow(t ? std::wstring(t) : std::wstring());
}

// The recorded form of one element; false for a type code without one.
bool elementItem(json5::builder& b, const Types& t, json5::item& out)
{
    switch (t.type) {
    case Types::Int: out = json5::item::number(t.intValue); return true;
    case Types::Real: out = json5::item::number(t.doubleValue); return true;
    case Types::Text: out = b.addText(narrowText(t.stringValue)); return true;
    // Colour and integer array are kinds decode does not produce, but a caller's default may hold
    // them.
    case Types::Color: out = numbersItem(b, t.color, t.color ? 4 : 0); return true;
    case Types::Palette: out = PaletteAccess::item(b, t.palette); return true;
    case Types::IntArray: out = numbersItem(b, t.intArray, t.arraySize); return true;
    case Types::RealArray: out = numbersItem(b, t.doubleArray, t.arraySize); return true;
    case Types::TextArray:
        b.openArray();
        for (int i = 0; t.stringArray && i < t.arraySize; ++i) {
            // Each inner item is finished while the outer array is open and then appended to it,
            // all in the same builder.
            const json5::item text = b.addText(narrowText(t.stringArray[i]));
            b.append(text);
        }
        out = b.close();
        return true;
    case Types::ColorArray:
        b.openArray();
        for (int i = 0; t.colorArray && i < t.arraySize; ++i) {
            const json5::item c = numbersItem(b, t.colorArray[i], t.colorArray[i] ? 4 : 0);
            b.append(c);
        }
        out = b.close();
        return true;
    case Types::PaletteArray:
        b.openArray();
        for (int i = 0; t.paletteArray && i < t.arraySize; ++i) {
            const json5::item p = PaletteAccess::item(b, t.paletteArray[i]);
            b.append(p);
        }
        out = b.close();
        return true;
    // The caller leaves such an element out instead of recording a placeholder.
    default: return false;
    }
}

}  // namespace

Types** JSON5Section0::pushForZ(json5::builder& log, const wchar_t* key, Types** values, int count, bool constant,
                                const wchar_t* comment)
{
    // The build function can run once for each log that takes the record, so it must only read
    // values and make its items afresh in the builder it is given.
    recordRequest(&log, narrowArg(key), constant, comment, [&](json5::builder& b) {
        b.openArray();
        for (int i = 0; values && i < count; ++i) {
            json5::item e;
            // Null entries and unknown type codes are dropped, so the recorded list can be shorter
            // than count: three entries with a null in the middle record as two.
            if (values[i] && elementItem(b, *values[i], e)) b.append(e);
        }
        return b.close();
    });
    return values;
}
