// UTF-8 <-> UTF-32 wide texts.
#include "platform/utf8.h"

namespace orv {

namespace {

// Converts text between UTF-8 bytes and wide strings that hold one code point per unit. wideToUtf8
// joins surrogate pairs and encodes each code point through appendUtf8, which picks one to four
// bytes by its size. utf8ToWide decodes by the lead byte, checks the continuation bytes and the
// range, and skips what does not fit. An unpaired surrogate is not rejected in either direction:
// it passes as a three-byte form.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits, then 6, then 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    // Values beyond U+10FFFF are no characters: dropped.
}

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

std::string wideToUtf8(const std::wstring& w)
{
    std::string out;
    if (w.empty())
        return out;
    // Three bytes per unit cover everything up to U+FFFF; longer forms may make the string grow.
    out.reserve(w.size() * 3 + 1);
    for (std::size_t i = 0; i < w.size(); ++i) {
        char32_t c = static_cast<char32_t>(w[i]);
        if (c == 0)
            break; // a zero unit ends the text
        // A UTF-16 pair that reached a wide text is joined into its code point.
        if (isHighSurrogate(c) && i + 1 < w.size() && isLowSurrogate(static_cast<char32_t>(w[i + 1]))) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // low half is then stepped over.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(w[i + 1]) - 0xDC00);
            ++i;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::wstring utf8ToWide(const std::string& s)
{
    std::wstring out;
    if (s.empty())
        return out;
    out.reserve(s.size());
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    // The bounds test comes first, so a sequence cut off by the end of the text fails here instead
    // of reading past it.
    auto cont = [&](std::size_t k) { return k < n && (b[k] & 0xC0) == 0x80; };
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = b[i];
        char32_t cp = 0;
        std::size_t len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0 && cont(i + 1)) {
            cp = (char32_t(c & 0x1F) << 6) | (b[i + 1] & 0x3F);
            // Overlong forms are refused: C1 81 would decode to 0x41, which fits in one byte.
            len = cp >= 0x80 ? 2 : 0;
        } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            cp = (char32_t(c & 0x0F) << 12) | (char32_t(b[i + 1] & 0x3F) << 6) | (b[i + 2] & 0x3F);
            // Surrogates must get through here, since the pair join below depends on them.
            len = cp >= 0x800 ? 3 : 0;
        } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = (char32_t(c & 0x07) << 18) | (char32_t(b[i + 1] & 0x3F) << 12)
                | (char32_t(b[i + 2] & 0x3F) << 6) | (b[i + 3] & 0x3F);
            len = (cp >= 0x10000 && cp < 0x110000) ? 4 : 0;
        }
        if (len == 0) {
            ++i; // not a whole sequence: skip this byte alone, keep what follows
            continue;
        }
        i += len;
        // Texts written by the Windows build hold a pair as two 3-byte forms.
        if (isLowSurrogate(cp) && !out.empty() && isHighSurrogate(static_cast<char32_t>(out.back()))) {
            // The high half was already stored as a unit of its own, so it is replaced, not
            // followed: ED A0 BD ED B8 80 ends as the single unit 0x1F600.
            const char32_t hi = static_cast<char32_t>(out.back());
            out.back() = static_cast<wchar_t>(0x10000 + ((hi - 0xD800) << 10) + (cp - 0xDC00));
            continue;
        }
        out += static_cast<wchar_t>(cp);
    }
    return out;
}

} // namespace orv
