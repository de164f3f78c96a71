// Scalar parameters, comments, and the conversions every getter shares.
#include <charconv>
#include <cmath>
#include <cstring>

#include "cfg_internal.h"
#include "cfg_text.h"
#include "json5_section.h"

// ------------------------------------------------------------ conversions

wchar_t* newWide(const std::wstring& text) {
    wchar_t* out = new wchar_t[text.size() + 1];
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return out;
}

bool cfgToDouble(const json::value& v, double& out) {
    if (v.kind() != json::kind::number)
        return false;
    try {
        out = v.asDouble();
        return true;
    } catch (...) {
        return false;
    }
}

bool cfgToInt(const json::value& v, int& out) {
    double d;
    if (!cfgToDouble(v, d) || !std::isfinite(d))
        return false;
    // The integer part, as the decimal text of the number reads.
    const double t = std::trunc(d);
    if (t < -2147483648.0 || t > 2147483647.0)
        return false;
    out = static_cast<int>(t);
    return true;
}

bool cfgToText(const json::value& v, std::string& out) {
    if (v.kind() != json::kind::string)
        return false;
    try {
        out = v.asString();
        return true;
    } catch (...) {
        return false;
    }
}

std::string fixed6(double d) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}

// ------------------------------------------------------------- scalars

namespace {
const wchar_t kNoComment[] = L"";
} // namespace

int JSON5Section0::ParamInt(const wchar_t* key, int def, bool& found, const wchar_t* comment,
                            bool isConstant) {
    const std::string keyAnsi = narrowArg(key);
    checkRepeat(keyAnsi);
    if (answersDefault(isConstant, found))
        return pushForConstantValue(*defaults_, key, def, true, comment);
    pushForConstantValue(*fileRequests_, key, def, false, comment);
    const json::value* v = memberByPrefix(keyAnsi, "i");
    int out;
    if (v && !(isNumber(*v) && cfgToInt(*v, out)))
        Message6(keyAnsi, "i");
    else if (v) {
        found = true;
        return out;
    }
    found = false;
    return def;
}

double JSON5Section0::ParamDouble(const wchar_t* key, double def, bool& found,
                                  const wchar_t* comment, bool isConstant) {
    const std::string keyAnsi = narrowArg(key);
    checkRepeat(keyAnsi);
    if (answersDefault(isConstant, found))
        return pushForConstantValue(*defaults_, key, def, true, comment);
    pushForConstantValue(*fileRequests_, key, def, false, comment);
    const json::value* v = memberByPrefix(keyAnsi, "r");
    double out;
    if (v && !cfgToDouble(*v, out))
        Message6(keyAnsi, "r");
    else if (v) {
        found = true;
        return out;
    }
    found = false;
    return def;
}

namespace {

// ParamString, ParamDate and ParamTime differ only by their prefix.
template <class Worker, class Push, class Lookup, class Mismatch>
const wchar_t* textParam(Worker& w, const std::string& keyAnsi, const char* prefix,
                         const wchar_t* def, bool& found, Push push, Lookup lookup,
                         Mismatch mismatch) {
    (void)w;
    push();
    const json::value* v = lookup(keyAnsi, prefix);
    std::string text;
    if (v && !cfgToText(*v, text))
        mismatch(keyAnsi, prefix);
    else if (v) {
        found = true;
        return newWide(toWide(text));
    }
    found = false;
    return def;
}

} // namespace

#define CORDANE_TEXT_PARAM(NAME, PREFIX)                                                          \
    const wchar_t* JSON5Section0::NAME(const wchar_t* key, const wchar_t* def, bool& found,      \
                                       const wchar_t* comment, bool isConstant) {               \
        const std::string keyAnsi = narrowArg(key);                                             \
        checkRepeat(keyAnsi);                                                                   \
        if (answersDefault(isConstant, found))                                                  \
            return pushForConstantValue(*defaults_, key, def, true, comment);                   \
        return textParam(                                                                       \
            *this, keyAnsi, PREFIX, def, found,                                                 \
            [&] { pushForConstantValue(*fileRequests_, key, def, false, comment); },            \
            [&](const std::string& k, const char* p) { return memberByPrefix(k, p); },          \
            [&](const std::string& k, const char* p) { Message6(k, p); });                      \
    }

CORDANE_TEXT_PARAM(ParamString, "s")
CORDANE_TEXT_PARAM(ParamDate, "d")
CORDANE_TEXT_PARAM(ParamTime, "t")
#undef CORDANE_TEXT_PARAM

const wchar_t* JSON5Section0::getComment(const wchar_t* key, const wchar_t* language,
                                         bool isConstant) {
    const std::string name =
        prefixConstant(isConstant) + narrowArg(key) + "_comment_" + narrowArg(language);
    auto it = members_.find(name);
    std::string text;
    if (it != members_.end() && cfgToText(it->second, text))
        return newWide(toWide(text));
    return kNoComment;
}

void JSON5Section0::addComment(const wchar_t* key, const wchar_t* language,
                               const wchar_t* comment) {
    const std::string text = narrowArg(comment);
    if (text.empty() || (logs_ && logs_->closed))
        return;
    const std::string name = narrowArg(key) + "_comment_" + narrowArg(language);
    for (json5::builder* b : {allRequests_, defaults_, fileRequests_}) {
        if (!b || b->openCount() < 1)
            continue;
        json5::item t = b->addText(text);
        b->key(name) = t;
    }
}

// ------------------------------------------------------------- the handle

int JSON5Section::ParamInt(const wchar_t* key, int def, bool& found, const wchar_t* comment,
                           bool isConstant) {
    return worker_->ParamInt(key, def, found, comment, isConstant);
}

double JSON5Section::ParamDouble(const wchar_t* key, double def, bool& found,
                                 const wchar_t* comment, bool isConstant) {
    return worker_->ParamDouble(key, def, found, comment, isConstant);
}

const wchar_t* JSON5Section::ParamString(const wchar_t* key, const wchar_t* def, bool& found,
                                         const wchar_t* comment, bool isConstant) {
    return worker_->ParamString(key, def, found, comment, isConstant);
}

const wchar_t* JSON5Section::ParamDate(const wchar_t* key, const wchar_t* def, bool& found,
                                       const wchar_t* comment, bool isConstant) {
    return worker_->ParamDate(key, def, found, comment, isConstant);
}

const wchar_t* JSON5Section::ParamTime(const wchar_t* key, const wchar_t* def, bool& found,
                                       const wchar_t* comment, bool isConstant) {
    return worker_->ParamTime(key, def, found, comment, isConstant);
}

const wchar_t* JSON5Section::getComment(const wchar_t* key, const wchar_t* language,
                                        bool isConstant) {
    return worker_->getComment(key, language, isConstant);
}

void JSON5Section::addComment(const wchar_t* key, const wchar_t* language,
                              const wchar_t* comment) {
    worker_->addComment(key, language, comment);
}
