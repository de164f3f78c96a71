// Scalar parameters, comments, and the conversions every getter shares.
#include <charconv>
#include <cmath>
#include <cstring>

#include "cfg_internal.h"
#include "cfg_text.h"
#include "json5_section.h"

// ------------------------------------------------------------ conversions

wchar_t* newWide(const std::wstring& text) {
    // The size counts the terminating zero, which the copy takes along from c_str(), so an empty
    // text still gives a one-element array. The caller owns the result and frees it with delete[].
    wchar_t* out = new wchar_t[text.size() + 1];
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return out;
}

namespace {
// Runs read() and answers false where it throws.
template <class Read>
bool quietly(Read read) {
    // Turns a throwing accessor into a plain false. The callers assign inside read(), so when the
    // accessor throws, their output keeps its old value.
    try {
        read();
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

// Infinity and NaN pass here if the value is of kind number; cfgToInt filters them out itself.
bool cfgToDouble(const json::value& v, double& out) {
    return v.kind() == json::kind::number && quietly([&] { out = v.asDouble(); });
}

bool cfgToInt(const json::value& v, int& out) {
    double d;
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined. Testing the truncated value lets fractions at the edge through: 2147483647.9
    // gives 2147483647 and -3.7 gives -3, while 2147483648 is refused.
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
    return v.kind() == json::kind::string && quietly([&] { out = v.asString(); });
}

std::string fixed6(double d) {
    // The longest finite double has 309 integer digits; with a sign, the point and six decimals
    // that is 317 characters, so the buffer always suffices.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}

// ------------------------------------------------------------- scalars

namespace {
// Static storage that getComment returns when it has no text; unlike the copies made by newWide,
// it must not be freed.
const wchar_t kNoComment[] = L"";
} // namespace

namespace {
// The member converted to the getter's result; a text is a new wide copy.
bool readScalar(const json::value& v, int& out) { return cfgToInt(v, out); }
bool readScalar(const json::value& v, double& out) { return cfgToDouble(v, out); }
bool readScalar(const json::value& v, const wchar_t*& out) {
    // On a mismatch nothing is allocated and out stays as it was.
    std::string text;
    if (!cfgToText(v, text))
        return false;
    out = newWide(toWide(std::move(text)));
    return true;
}
} // namespace

// The request protocol of a scalar getter; a member that does not convert to
// the result (wrong kind, Infinity or NaN or a number beyond an int) is a
// mismatch like one of the wrong kind.
template <class T>
T JSON5Section0::scalarParam(const char* prefix, const wchar_t* key, T def, bool& found,
                             const wchar_t* comment, bool isConstant) {
    // The request is recorded in fileRequests_ before the member is looked up, so a key the file
    // lacks still shows up in the exported log. When answersDefault says yes, the file is not
    // consulted and the default goes to defaults_ instead.
    const std::string keyAnsi = narrowArg(key);
    checkRepeat(keyAnsi);
    if (answersDefault(isConstant, found))
        return pushForConstantValue(*defaults_, key, def, true, comment);
    pushForConstantValue(*fileRequests_, key, def, false, comment);
    T out = def;
    const json::value* v = memberByPrefix(keyAnsi, prefix);
    found = v && readScalar(*v, out);
    // A missing member is answered with the default without a message from here; only a member
    // that exists but does not convert is reported.
    if (v && !found)
        Message6(keyAnsi, prefix);
    return found ? out : def;
}

int JSON5Section0::ParamInt(const wchar_t* key, int def, bool& found, const wchar_t* comment,
                            bool isConstant) {
    return scalarParam("i", key, def, found, comment, isConstant);
}

double JSON5Section0::ParamDouble(const wchar_t* key, double def, bool& found,
                                  const wchar_t* comment, bool isConstant) {
    return scalarParam("r", key, def, found, comment, isConstant);
}

const wchar_t* JSON5Section0::ParamString(const wchar_t* key, const wchar_t* def, bool& found,
                                          const wchar_t* comment, bool isConstant) {
    return scalarParam("s", key, def, found, comment, isConstant);
}

// Dates and times are read as plain text: only the prefix differs from ParamString, and the
// content is not checked for being a date.
const wchar_t* JSON5Section0::ParamDate(const wchar_t* key, const wchar_t* def, bool& found,
                                        const wchar_t* comment, bool isConstant) {
    return scalarParam("d", key, def, found, comment, isConstant);
}

const wchar_t* JSON5Section0::ParamTime(const wchar_t* key, const wchar_t* def, bool& found,
                                        const wchar_t* comment, bool isConstant) {
    return scalarParam("t", key, def, found, comment, isConstant);
}

const wchar_t* JSON5Section0::getComment(const wchar_t* key, const wchar_t* language,
                                         bool isConstant) {
    // For key "Width" and language "EN" the member is "Width_comment_EN", preceded by whatever
    // prefixConstant yields. A member that is not text is answered like a missing one.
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
    // Once the logs are closed their trees hold final addresses, so nothing may be added any more.
    const std::string text = narrowArg(comment);
    if (text.empty() || (logs_ && logs_->closed))
        return;
    const std::string name = narrowArg(key) + "_comment_" + narrowArg(language);
    for (json5::builder* b : {allRequests_, defaults_, fileRequests_}) {
        // A builder with no open object has nowhere to put a named member, so it is passed over.
        if (!b || b->openCount() < 1)
            continue;
        json5::item t = b->addText(text);
        b->key(name) = t;
    }
}
