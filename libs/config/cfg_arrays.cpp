// Array, list and number-pair parameters, and how their defaults are recorded.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <functional>
#include <vector>

#include "cfg_internal.h"
#include "cfg_text.h"
#include "json5_section.h"

namespace {

// Reads array-valued parameters, written either as a JSON array or as one comma-separated text,
// into heap arrays for the caller. The typed Param methods, except ParamF, pass through
// arrayParam. It has arrayMember log the request and find the member, converts the elements into a
// vector, and copies that to raw storage once all have converted. ParamF shares the lookup but
// converts pairs itself. A missing, mistyped or unconvertible member is answered with the caller's
// default and found set to false. The recorders at the end write the default into whichever log
// arrayMember picks.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Where a list item's number starts: past leading blanks and one optional
// sign, which sets negative.
std::size_t afterBlanksAndSign(const std::string& s, bool& negative) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    negative = false;
    // The index moves past the sign after it is compared, so "-5" gives 1 with negative set. Only
    // one sign is taken: "+-5" also stops at 1, on the minus, and both callers refuse that.
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    return i;
}

// A list item as a decimal int: leading blanks, an optional sign, at least one
// digit; whatever follows the digits is ignored.
bool itemToInt(const std::string& s, int& out) {
    bool negative;
    std::size_t i = afterBlanksAndSign(s, negative);
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i])))
        return false;
    std::int64_t v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        v = v * 10 + (s[i] - '0');
        // Checking after each digit keeps the 64-bit sum from overflowing on long input.
        // 2147483648 itself must pass here, because with a minus sign it is the smallest int.
        if (v > 2147483648LL)
            return false;
    }
    if (negative)
        v = -v;
    // Without a minus sign 2147483648 is one too large: "2147483648" fails here while
    // "-2147483648" succeeds.
    if (v > 2147483647LL)
        return false;
    out = static_cast<int>(v);
    return true;
}

// A list item as a decimal real: leading blanks, then the longest number
// (decimal, hexadecimal with 0x, inf, nan); the rest is ignored. A value
// beyond the range of a double fails.
bool itemToDouble(const std::string& s, double& out) {
    bool negative;
    const char* p = s.data() + afterBlanksAndSign(s, negative);
    const char* end = s.data() + s.size();
    // from_chars accepts a minus of its own, so without this test "--5" would be read as -5 and
    // then negated to 5.
    if (p == end || *p == '+' || *p == '-')
        return false;
    double v = 0;
    bool done = false;
    // from_chars does not accept the 0x prefix in hex format, so it is skipped by hand. At least
    // one character must follow it.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        auto r = std::from_chars(p + 2, end, v, std::chars_format::hex);
        if (r.ec == std::errc::result_out_of_range)
            return false;
        // With no hex digit after the prefix, as in "0xg", done stays false and the general
        // reading below takes just the leading "0", giving 0.
        done = r.ec == std::errc();
    }
    if (!done) {
        // Reading stops at the first character that cannot continue the number, so "2.5mm" gives
        // 2.5. A text with no number and one such as "1e999" both fail.
        auto r = std::from_chars(p, end, v, std::chars_format::general);
        if (r.ec != std::errc())
            return false;
    }
    out = negative ? -v : v;
    return true;
}

// One array element or one list item converted to the result's element type.
bool readElement(const json::value& e, int& out) { return cfgToInt(e, out); }
bool readElement(const json::value& e, double& out) { return cfgToDouble(e, out); }
bool readElement(const json::value& e, std::wstring& out) {
    std::string text;
    if (!cfgToText(e, text))
        return false;
    out = toWide(std::move(text));
    return true;
}
bool readItem(const std::string& s, int& out) { return itemToInt(s, out); }
bool readItem(const std::string& s, double& out) { return itemToDouble(s, out); }
// The item is taken by non-const reference so that its text can be moved out. readList can allow
// this because its items are local and each is read once.
bool readItem(std::string& s, std::wstring& out) {
    out = toWide(std::move(s));
    return true;
}

// Every element of a JSON array; each one that does not convert is reported
// on its own, and any of them fails the whole array.
template <class T, class Report>
bool readElements(const json::value& v, std::vector<T>& out, Report report) {
    const json::array& a = v.asArray();
    // Sized up front so that elements can be written by index. After a failure the vector holds a
    // mix of converted and untouched elements, which arrayParam discards.
    out.resize(a.size());
    bool ok = true;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!readElement(a[i], out[i])) {
            report();
            ok = false;
        }
    return ok;
}

// Every item of a comma-separated list text; the first that does not convert
// is reported and fails the list.
template <class T, class Report>
bool readList(const json::value& v, std::vector<T>& out, Report report) {
    // With int elements, "1,x,y" is reported once, at x, and y is not looked at. readElements, by
    // contrast, goes on to the end and reports each bad element.
    std::vector<std::string> items = splitAtCommas(v.asString());
    out.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!readItem(items[i], out[i])) {
            report();
            return false;
        }
    return true;
}

// The array comes from new[] and is handed over as a raw pointer. An empty vector still gives a
// non-null pointer, so the count, not the pointer, tells whether there is anything to read.
template <class T>
T* newArray(const std::vector<T>& v) {
    T* out = new T[v.size()];
    std::copy(v.begin(), v.end(), out);
    return out;
}

// Being a plain function, this is preferred over the template for wide strings, which would
// otherwise yield an array of std::wstring instead of the pointers the callers return.
const wchar_t** newArray(const std::vector<std::wstring>& texts) {
    const wchar_t** out = new const wchar_t*[texts.size()];
    for (std::size_t i = 0; i < texts.size(); ++i)
        out[i] = newWide(texts[i]);
    return out;
}

// A default element as it is recorded: in the list text, and as an item.
std::string listPiece(int v) { return std::to_string(v); }
std::string listPiece(double v) { return fixed6(v); }
std::string listPiece(const wchar_t* v) { return narrowArg(v); }
// A double holds any 32-bit int exactly, so nothing is lost. The builder is needed only by the
// text overload.
json5::item logItem(json5::builder&, int v) { return json5::item::number(double(v)); }
json5::item logItem(json5::builder&, double v) { return json5::item::number(v); }
json5::item logItem(json5::builder& b, const wchar_t* v) { return b.addText(narrowArg(v)); }

// Builds the recorded form of a default array: the list text joined by ","
// or a JSON array of its elements. A null array records no elements.
template <class T>
std::function<json5::item(json5::builder&)> defaultForm(const T* values, int count, bool listForm) {
    // A null pointer with a count of 3 is treated as 0 elements, so neither form below
    // dereferences it.
    const int n = values ? count : 0;
    if (listForm) {
        std::string list;
        for (int i = 0; i < n; ++i) {
            if (i)
                list += ',';
            list += listPiece(values[i]);
        }
        // The finished text, for example "1,2,3" for the ints 1, 2 and 3, is copied into the
        // function, which then no longer needs the array.
        return [list](json5::builder& b) { return b.addText(list); };
    }
    // Only the pointer is copied here, so the default array must still exist when the returned
    // function runs.
    return [values, n](json5::builder& b) {
        b.openArray();
        for (int i = 0; i < n; ++i) {
            json5::item it = logItem(b, values[i]);
            b.append(it);
        }
        return b.close();
    };
}

} // namespace

// ------------------------------------------------------------------ arrays

const json::value* JSON5Section0::arrayMember(const std::string& keyAnsi, const char* prefix,
                                              json::kind kind, bool isConstant,
                                              bool defaultsConstant, bool& found,
                                              const DefaultRecorder& record,
                                              const std::function<void()>& wrongKind) {
    checkRepeat(keyAnsi);
    // A request is logged exactly once: in defaults_ when the default answers it, otherwise in
    // fileRequests_. The second entry is made before the lookup, so it exists even if the member
    // turns out to be missing or of the wrong kind.
    if (answersDefault(isConstant, found)) {
        record(*defaults_, defaultsConstant);
        return nullptr;
    }
    record(*fileRequests_, false);
    // Stays false until the caller has converted the whole value; finding the member alone does
    // not count as found.
    found = false;
    const json::value* v = memberByPrefix(keyAnsi, prefix);
    if (!v)
        return nullptr;
    // A member of the wrong kind is reported, whereas a missing one returns null silently above.
    if (v->kind() != kind) {
        wrongKind();
        return nullptr;
    }
    return v;
}

// Element is the type converted into and is named by each caller; Result is the returned pointer
// type, deduced from def. They differ for strings: std::wstring against const wchar_t**.
template <class Element, class Result>
Result JSON5Section0::arrayParam(const char* prefix, bool listForm, const wchar_t* key, int& count,
                                 Result def, int defCount, bool& found, const wchar_t* comment,
                                 bool isConstant) {
    const std::string keyAnsi = narrowArg(key);
    auto record = [&](json5::builder& log, bool constant) {
        pushForConstantArrayValue(log, key, def, defCount, constant, listForm, comment);
    };
    auto mismatch = [&] { Message6(keyAnsi, prefix); };
    const json::value* v =
        arrayMember(keyAnsi, prefix, listForm ? json::kind::string : json::kind::array, isConstant,
                    true, found, record, mismatch);
    // Null covers a request answered by the default, a missing member and a wrong kind.
    // arrayMember has already done the logging and any message.
    if (!v)
        return defaultArrayAnswer(def, defCount, count);
    std::vector<Element> out;
    // Nothing has been allocated with new[] yet, so a failed conversion leaves nothing to free.
    if (!(listForm ? readList(*v, out, mismatch) : readElements(*v, out, mismatch))) {
        found = false;
        return defaultArrayAnswer(def, defCount, count);
    }
    count = static_cast<int>(out.size());
    found = true;
    return newArray(out);
}

int* JSON5Section0::ParamIntArray(const wchar_t* key, int& count, int* def, int defCount,
                                  bool& found, const wchar_t* comment, bool isConstant) {
    return arrayParam<int>("ai", false, key, count, def, defCount, found, comment, isConstant);
}

double* JSON5Section0::ParamDoubleArray(const wchar_t* key, int& count, double* def, int defCount,
                                        bool& found, const wchar_t* comment, bool isConstant) {
    return arrayParam<double>("ar", false, key, count, def, defCount, found, comment, isConstant);
}

const wchar_t** JSON5Section0::ParamStringArray(const wchar_t* key, int& count,
                                                const wchar_t** def, int defCount, bool& found,
                                                const wchar_t* comment, bool isConstant) {
    return arrayParam<std::wstring>("as", false, key, count, def, defCount, found, comment,
                                    isConstant);
}

int* JSON5Section0::ParamLI(const wchar_t* key, int& count, int* def, int defCount, bool& found,
                            const wchar_t* comment, bool isConstant) {
    // The same result as ParamIntArray, but taken from one text such as "1,2,3" and converted by
    // itemToInt, which ignores anything after the digits.
    return arrayParam<int>("li", true, key, count, def, defCount, found, comment, isConstant);
}

double* JSON5Section0::ParamLR(const wchar_t* key, int& count, double* def, int defCount,
                               bool& found, const wchar_t* comment, bool isConstant) {
    return arrayParam<double>("lr", true, key, count, def, defCount, found, comment, isConstant);
}

const wchar_t** JSON5Section0::ParamLS(const wchar_t* key, int& count, const wchar_t** def,
                                       int defCount, bool& found, const wchar_t* comment,
                                       bool isConstant) {
    return arrayParam<std::wstring>("ls", true, key, count, def, defCount, found, comment,
                                    isConstant);
}

const wchar_t** JSON5Section0::ParamLX(const wchar_t* key, int& count, const wchar_t** def,
                                       int defCount, bool& found, const wchar_t* comment,
                                       bool isConstant) {
    // Differs from ParamLS only in the prefix, which is used for the lookup and in the message.
    return arrayParam<std::wstring>("lx", true, key, count, def, defCount, found, comment,
                                    isConstant);
}

// ------------------------------------------------------------ number pairs

double** JSON5Section0::ParamF(const wchar_t* key, int& count, double** def, int defCount,
                               bool& found, const wchar_t* comment, bool isConstant) {
    const std::string keyAnsi = narrowArg(key);
    auto record = [&](json5::builder& log, bool constant) {
        pushForConstantArrayValue(log, key, def, defCount, constant, comment);
    };
    // Unlike arrayParam, which passes true, this marks the entry in the defaults log as constant
    // only when isConstant is set.
    const json::value* v = arrayMember(keyAnsi, "f", json::kind::array, isConstant, isConstant,
                                       found, record, [&] { Message6(keyAnsi, "f"); });
    if (!v)
        return defaultArrayAnswer(def, defCount, count);
    auto failAnswer = [&] {
        found = false;
        return defaultArrayAnswer(def, defCount, count);
    };
    const json::array& a = v->asArray();
    bool ok = true;
    // This pass checks shapes only and reports each bad one. With [[1,2,3],[4]] both are reported,
    // but only the second, having fewer than two items, makes the whole parameter fail.
    for (const json::value& e : a)
        if (!isArray(e) || e.asArray().size() != 2) {
            Message6(keyAnsi, "f");
            // More than two items still give a pair; fewer give none.
            if (!isArray(e) || e.asArray().size() < 2)
                ok = false;
        }
    if (!ok)
        return failAnswer();
    // Values are gathered here first, so a failure halfway leaves no rows to free.
    std::vector<std::pair<double, double>> pairs(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The pass above has made sure that each element is an array of at least two items, so
        // indexes 0 and 1 exist; further items are ignored.
        const json::array& items = a[i].asArray();
        if (!cfgToDouble(items[0], pairs[i].first) || !cfgToDouble(items[1], pairs[i].second)) {
            Message6(keyAnsi, "f");
            return failAnswer();
        }
    }
    // Each row is its own new double[2], so releasing the result takes a delete[] for each row and
    // one for the outer array.
    double** out = new double*[pairs.size()];
    for (std::size_t i = 0; i < pairs.size(); ++i)
        out[i] = new double[2]{pairs[i].first, pairs[i].second};
    count = static_cast<int>(pairs.size());
    found = true;
    return out;
}

// --------------------------------------------------------------- recorders

int* JSON5Section0::pushForConstantArrayValue(json5::builder& log, const wchar_t* key, int* values,
                                              int count, bool constant, bool listForm,
                                              const wchar_t* comment) {
    // The log gets the default's contents, while the caller gets back the same pointer, not a
    // copy.
    recordRequest(&log, narrowArg(key), constant, comment, defaultForm(values, count, listForm));
    return values;
}

double* JSON5Section0::pushForConstantArrayValue(json5::builder& log, const wchar_t* key,
                                                 double* values, int count, bool constant,
                                                 bool listForm, const wchar_t* comment) {
    recordRequest(&log, narrowArg(key), constant, comment, defaultForm(values, count, listForm));
    return values;
}

const wchar_t** JSON5Section0::pushForConstantArrayValue(json5::builder& log, const wchar_t* key,
                                                         const wchar_t** values, int count,
                                                         bool constant, bool listForm,
                                                         const wchar_t* comment) {
    recordRequest(&log, narrowArg(key), constant, comment, defaultForm(values, count, listForm));
    return values;
}

double** JSON5Section0::pushForConstantArrayValue(json5::builder& log, const wchar_t* key,
                                                  double** pairs, int count, bool constant,
                                                  const wchar_t* comment) {
    const int n = pairs ? count : 0;
    // The function captures by reference, so it must run before this method returns.
    recordRequest(&log, narrowArg(key), constant, comment, [&](json5::builder& b) {
        b.openArray();
        for (int i = 0; i < n; ++i) {
            b.openArray();
            // A null row is recorded as an empty array, which keeps the later pairs at their
            // positions: {1,2} followed by null becomes [[1,2],[]].
            if (pairs[i]) {
                b.append(json5::item::number(pairs[i][0]));
                b.append(json5::item::number(pairs[i][1]));
            }
            json5::item pair = b.close();
            b.append(pair);
        }
        return b.close();
    });
    return pairs;
}
