// Recording scalar requests in the call logs.
#include "cfg_internal.h"
#include "cfg_text.h"
#include "json5_section.h"

// Records one scalar request, text or number, in a call log: each value reaches recordRequest as a
// function that makes the logged item, the int form going through the double form, and comes back
// to the caller unchanged.
const wchar_t* JSON5Section0::pushForConstantValue(json5::builder& log, const wchar_t* key,
                                                   const wchar_t* value, bool constant,
                                                   const wchar_t* comment) {
    const std::string text = narrowArg(value);
    recordRequest(&log, narrowArg(key), constant, comment,
                  [&](json5::builder& b) { return b.addText(text); });
    return value;
}

int JSON5Section0::pushForConstantValue(json5::builder& log, const wchar_t* key, int value,
                                        bool constant, const wchar_t* comment) {
    // An int is recorded as the equal double.
    pushForConstantValue(log, key, double(value), constant, comment);
    // Returns the original int rather than the double; the call above has already made the one log
    // entry.
    return value;
}

double JSON5Section0::pushForConstantValue(json5::builder& log, const wchar_t* key, double value,
                                           bool constant, const wchar_t* comment) {
    recordRequest(&log, narrowArg(key), constant, comment,
                  [&](json5::builder&) { return json5::item::number(value); });
    return value;
}
