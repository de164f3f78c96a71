// UTF-8 <-> UTF-32 conversions of the configuration library.
#include "cfg_text.h"

#include "utf8_codec.h"

std::string toNarrow(std::wstring text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<char32_t>(wc);
        // Surrogates and values past U+10FFFF have no UTF-8 form.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            out += '?';
        else
            cordane::utf8::append(out, c);
    }
    // The byte-order mark would turn into "?" under a code page; here it has
    // a form of its own, so it is dropped as well.
    static const std::string bom = "\xEF\xBB\xBF";
    std::size_t start = 0;
    for (;;) {
        if (start < out.size() && out[start] == '?')
            ++start;
        else if (out.compare(start, bom.size(), bom) == 0)
            start += bom.size();
        else
            break;
    }
    return out.substr(start);
}

std::wstring toWide(std::string text) {
    std::wstring out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char b = *p;
        char32_t c;
        int extra;
        char32_t min;
        if (b < 0x80) { c = b; extra = 0; min = 0; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; min = 0x800; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; min = 0x10000; }
        else { out += L'\xFFFD'; ++p; continue; }
        int n = 0;
        while (n < extra && p + 1 + n < end && (p[1 + n] & 0xC0) == 0x80) {
            c = (c << 6) | (p[1 + n] & 0x3F);
            ++n;
        }
        if (n < extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // Malformed: one replacement for the lead byte and what it took.
            out += L'\xFFFD';
            p += 1 + n;
            continue;
        }
        out += static_cast<wchar_t>(c);
        p += 1 + extra;
    }
    std::size_t start = 0;
    while (start < out.size() && out[start] == L'\xFEFF')
        ++start;
    return out.substr(start);
}
