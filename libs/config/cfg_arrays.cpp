// Array, list and number-pair parameters, and how their defaults are recorded.
#include <cctype>
#include <charconv>
#include <cstdint>
#include <vector>

#include "cfg_internal.h"
#include "cfg_text.h"
#include "json5_section.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A list item as a decimal int: leading blanks, an optional sign, at least one
// digit; whatever follows the digits is ignored.
bool itemToInt(const std::string& s, int& out) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i])))
        return false;
    std::int64_t v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > 2147483648LL)
            return false;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        return false;
    out = static_cast<int>(v);
    return true;
}

// A list item as a decimal real: leading blanks, then the longest number
// (decimal, hexadecimal with 0x, inf, nan); the rest is ignored. A value
// beyond the range of a double fails.
bool itemToDouble(const std::string& s, double& out) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    const char* p = s.data() + i;
    const char* end = s.data() + s.size();
    if (p == end || *p == '+' || *p == '-')
        return false;
    double v = 0;
    bool done = false;
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        auto r = std::from_chars(p + 2, end, v, std::chars_format::hex);
        if (r.ec == std::errc::result_out_of_range)
            return false;
        done = r.ec == std::errc();
    }
    if (!done) {
        auto r = std::from_chars(p, end, v, std::chars_format::general);
        if (r.ec != std::errc())
            return false;
    }
    out = negative ? -v : v;
    return true;
}

template <class T>
T* copyOut(const std::vector<T>& v) {
    T* out = new T[v.size()];
    for (std::size_t i = 0; i < v.size(); ++i)
        out[i] = v[i];
    return out;
}

const wchar_t** newTexts(const std::vector<std::wstring>& texts) {
    const wchar_t** out = new const wchar_t*[texts.size()];
    for (std::size_t i = 0; i < texts.size(); ++i)
        out[i] = newWide(texts[i]);
    return out;
}

} // namespace

// ------------------------------------------------------------------ arrays

// The request protocol of the array and list getters up to the kind check.
// Returns the member when the file is to be read, else null with the default
// answer given (result, count and found already set).
#define CORDANE_ARRAY_PROLOGUE(PREFIX, KIND_OK, LIST)                                          \
    const std::string keyAnsi = narrowArg(key);                                                \
    checkRepeat(keyAnsi);                                                                      \
    if (answersDefault(isConstant, found)) {                                                   \
        count = defCount;                                                                      \
        return pushForConstantArrayValue(*defaults_, key, def, defCount, true, LIST, comment); \
    }                                                                                          \
    pushForConstantArrayValue(*fileRequests_, key, def, defCount, false, LIST, comment);       \
    auto failAnswer = [&] {                                                                    \
        count = defCount;                                                                      \
        found = false;                                                                         \
        return def;                                                                            \
    };                                                                                         \
    const json::value* v = memberByPrefix(keyAnsi, PREFIX);                                    \
    if (!v)                                                                                    \
        return failAnswer();                                                                   \
    if (!(KIND_OK)) {                                                                          \
        Message6(keyAnsi, PREFIX);                                                             \
        return failAnswer();                                                                   \
    }

int* JSON5Section0::ParamIntArray(const wchar_t* key, int& count, int* def, int defCount,
                                  bool& found, const wchar_t* comment, bool isConstant) {
    CORDANE_ARRAY_PROLOGUE("ai", isArray(*v), false)
    const json::array& a = v->asArray();
    std::vector<int> out(a.size());
    bool ok = true;
    for (const json::value& e : a)
        if (!isNumber(e)) {
            Message6(keyAnsi, "ai");
            ok = false;
        }
    if (!ok)
        return failAnswer();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!cfgToInt(a[i], out[i])) {
            Message6(keyAnsi, "ai");
            return failAnswer();
        }
    count = static_cast<int>(out.size());
    found = true;
    return copyOut(out);
}

double* JSON5Section0::ParamDoubleArray(const wchar_t* key, int& count, double* def, int defCount,
                                        bool& found, const wchar_t* comment, bool isConstant) {
    CORDANE_ARRAY_PROLOGUE("ar", isArray(*v), false)
    const json::array& a = v->asArray();
    std::vector<double> out(a.size());
    bool ok = true;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!cfgToDouble(a[i], out[i])) {
            Message6(keyAnsi, "ar");
            ok = false;
        }
    if (!ok)
        return failAnswer();
    count = static_cast<int>(out.size());
    found = true;
    return copyOut(out);
}

const wchar_t** JSON5Section0::ParamStringArray(const wchar_t* key, int& count,
                                                const wchar_t** def, int defCount, bool& found,
                                                const wchar_t* comment, bool isConstant) {
    CORDANE_ARRAY_PROLOGUE("as", isArray(*v), false)
    const json::array& a = v->asArray();
    std::vector<std::wstring> out(a.size());
    bool ok = true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::string text;
        if (!cfgToText(a[i], text)) {
            Message6(keyAnsi, "as");
            ok = false;
        } else {
            out[i] = toWide(text);
        }
    }
    if (!ok)
        return failAnswer();
    count = static_cast<int>(out.size());
    found = true;
    return newTexts(out);
}

// ------------------------------------------------------------------- lists

int* JSON5Section0::ParamLI(const wchar_t* key, int& count, int* def, int defCount, bool& found,
                            const wchar_t* comment, bool isConstant) {
    CORDANE_ARRAY_PROLOGUE("li", isString(*v), true)
    std::vector<std::string> items = splitAtCommas(v->asString());
    std::vector<int> out(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!itemToInt(items[i], out[i])) {
            Message6(keyAnsi, "li");
            return failAnswer();
        }
    count = static_cast<int>(out.size());
    found = true;
    return copyOut(out);
}

double* JSON5Section0::ParamLR(const wchar_t* key, int& count, double* def, int defCount,
                               bool& found, const wchar_t* comment, bool isConstant) {
    CORDANE_ARRAY_PROLOGUE("lr", isString(*v), true)
    std::vector<std::string> items = splitAtCommas(v->asString());
    std::vector<double> out(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!itemToDouble(items[i], out[i])) {
            Message6(keyAnsi, "lr");
            return failAnswer();
        }
    count = static_cast<int>(out.size());
    found = true;
    return copyOut(out);
}

#define CORDANE_TEXT_LIST(NAME, PREFIX)                                                        \
    const wchar_t** JSON5Section0::NAME(const wchar_t* key, int& count, const wchar_t** def,  \
                                        int defCount, bool& found, const wchar_t* comment,    \
                                        bool isConstant) {                                    \
        CORDANE_ARRAY_PROLOGUE(PREFIX, isString(*v), true)                                    \
        std::vector<std::string> items = splitAtCommas(v->asString());                        \
        std::vector<std::wstring> out;                                                        \
        out.reserve(items.size());                                                            \
        for (std::string& item : items)                                                       \
            out.push_back(toWide(std::move(item)));                                           \
        count = static_cast<int>(out.size());                                                 \
        found = true;                                                                         \
        return newTexts(out);                                                                 \
    }

CORDANE_TEXT_LIST(ParamLS, "ls")
CORDANE_TEXT_LIST(ParamLX, "lx")
#undef CORDANE_TEXT_LIST
#undef CORDANE_ARRAY_PROLOGUE

// ------------------------------------------------------------ number pairs

double** JSON5Section0::ParamF(const wchar_t* key, int& count, double** def, int defCount,
                               bool& found, const wchar_t* comment, bool isConstant) {
    const std::string keyAnsi = narrowArg(key);
    checkRepeat(keyAnsi);
    if (answersDefault(isConstant, found)) {
        count = defCount;
        return pushForConstantArrayValue(*defaults_, key, def, defCount, isConstant, comment);
    }
    pushForConstantArrayValue(*fileRequests_, key, def, defCount, false, comment);
    auto failAnswer = [&] {
        count = defCount;
        found = false;
        return def;
    };
    const json::value* v = memberByPrefix(keyAnsi, "f");
    if (!v)
        return failAnswer();
    if (!isArray(*v)) {
        Message6(keyAnsi, "f");
        return failAnswer();
    }
    const json::array& a = v->asArray();
    bool ok = true;
    for (const json::value& e : a)
        if (!isArray(e) || e.asArray().size() != 2) {
            Message6(keyAnsi, "f");
            // More than two items still give a pair; fewer give none.
            if (!isArray(e) || e.asArray().size() < 2)
                ok = false;
        }
    if (!ok)
        return failAnswer();
    std::vector<std::pair<double, double>> pairs(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const json::array& items = a[i].asArray();
        if (!cfgToDouble(items[0], pairs[i].first) || !cfgToDouble(items[1], pairs[i].second)) {
            Message6(keyAnsi, "f");
            return failAnswer();
        }
    }
    double** out = new double*[pairs.size()];
    for (std::size_t i = 0; i < pairs.size(); ++i)
        out[i] = new double[2]{pairs[i].first, pairs[i].second};
    count = static_cast<int>(pairs.size());
    found = true;
    return out;
}

// --------------------------------------------------------------- recorders

namespace {

std::string joinInts(const int* values, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i)
            s += ',';
        s += std::to_string(values[i]);
    }
    return s;
}

std::string joinDoubles(const double* values, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i)
            s += ',';
        s += fixed6(values[i]);
    }
    return s;
}

} // namespace

int* JSON5Section0::pushForConstantArrayValue(json5::builder& log, const wchar_t* key, int* values,
                                              int count, bool constant, bool listForm,
                                              const wchar_t* comment) {
    const int n = values ? count : 0;
    const std::string list = listForm ? joinInts(values, n) : std::string();
    recordRequest(&log, narrowArg(key), constant, comment, [&](json5::builder& b) {
        if (listForm)
            return b.addText(list);
        b.openArray();
        for (int i = 0; i < n; ++i)
            b.append(json5::item::number(double(values[i])));
        return b.close();
    });
    return values;
}

double* JSON5Section0::pushForConstantArrayValue(json5::builder& log, const wchar_t* key,
                                                 double* values, int count, bool constant,
                                                 bool listForm, const wchar_t* comment) {
    const int n = values ? count : 0;
    const std::string list = listForm ? joinDoubles(values, n) : std::string();
    recordRequest(&log, narrowArg(key), constant, comment, [&](json5::builder& b) {
        if (listForm)
            return b.addText(list);
        b.openArray();
        for (int i = 0; i < n; ++i)
            b.append(json5::item::number(values[i]));
        return b.close();
    });
    return values;
}

const wchar_t** JSON5Section0::pushForConstantArrayValue(json5::builder& log, const wchar_t* key,
                                                         const wchar_t** values, int count,
                                                         bool constant, bool listForm,
                                                         const wchar_t* comment) {
    const int n = values ? count : 0;
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i)
        texts.push_back(narrowArg(values[i]));
    std::string list;
    for (int i = 0; i < n; ++i) {
        if (i)
            list += ',';
        list += texts[i];
    }
    recordRequest(&log, narrowArg(key), constant, comment, [&](json5::builder& b) {
        if (listForm)
            return b.addText(list);
        b.openArray();
        for (const std::string& t : texts) {
            json5::item it = b.addText(t);
            b.append(it);
        }
        return b.close();
    });
    return values;
}

double** JSON5Section0::pushForConstantArrayValue(json5::builder& log, const wchar_t* key,
                                                  double** pairs, int count, bool constant,
                                                  const wchar_t* comment) {
    const int n = pairs ? count : 0;
    recordRequest(&log, narrowArg(key), constant, comment, [&](json5::builder& b) {
        b.openArray();
        for (int i = 0; i < n; ++i) {
            b.openArray();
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

// ------------------------------------------------------------- the handle

int* JSON5Section::ParamIntArray(const wchar_t* key, int& count, int* def, int defCount,
                                 bool& found, const wchar_t* comment, bool isConstant) {
    return worker_->ParamIntArray(key, count, def, defCount, found, comment, isConstant);
}
double* JSON5Section::ParamDoubleArray(const wchar_t* key, int& count, double* def, int defCount,
                                       bool& found, const wchar_t* comment, bool isConstant) {
    return worker_->ParamDoubleArray(key, count, def, defCount, found, comment, isConstant);
}
const wchar_t** JSON5Section::ParamStringArray(const wchar_t* key, int& count, const wchar_t** def,
                                               int defCount, bool& found, const wchar_t* comment,
                                               bool isConstant) {
    return worker_->ParamStringArray(key, count, def, defCount, found, comment, isConstant);
}
int* JSON5Section::ParamLI(const wchar_t* key, int& count, int* def, int defCount, bool& found,
                           const wchar_t* comment, bool isConstant) {
    return worker_->ParamLI(key, count, def, defCount, found, comment, isConstant);
}
double* JSON5Section::ParamLR(const wchar_t* key, int& count, double* def, int defCount,
                              bool& found, const wchar_t* comment, bool isConstant) {
    return worker_->ParamLR(key, count, def, defCount, found, comment, isConstant);
}
const wchar_t** JSON5Section::ParamLS(const wchar_t* key, int& count, const wchar_t** def,
                                      int defCount, bool& found, const wchar_t* comment,
                                      bool isConstant) {
    return worker_->ParamLS(key, count, def, defCount, found, comment, isConstant);
}
const wchar_t** JSON5Section::ParamLX(const wchar_t* key, int& count, const wchar_t** def,
                                      int defCount, bool& found, const wchar_t* comment,
                                      bool isConstant) {
    return worker_->ParamLX(key, count, def, defCount, found, comment, isConstant);
}
double** JSON5Section::ParamF(const wchar_t* key, int& count, double** def, int defCount,
                              bool& found, const wchar_t* comment, bool isConstant) {
    return worker_->ParamF(key, count, def, defCount, found, comment, isConstant);
}
