// Whole-sequence UTF-8 / UTF-16LE conversions and whole-file reading.
#include "textcodec.h"

#include <cstdio>

namespace tolvane_loc {

// Turns bytes into wide text and back, one code point per wchar_t. File bytes come in whole
// through ReadFileBytes and are decoded strictly by DecodeUtf8, which stops at the first bad
// sequence, while DecodeUtf16Le drops broken units and goes on. EncodeUtf8 goes the other way, for
// instance for the path given to ReadFileBytes. Nothing is kept between calls, and both functions
// with an out parameter empty it first.
bool DecodeUtf8(std::string_view bytes, std::wstring& out)
{
    out.clear();
    out.reserve(bytes.size());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            out.push_back(static_cast<wchar_t>(b0));
            ++i;
            continue;
        }
        int len;
        char32_t cp;
        char32_t min;
        if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
        else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
        else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
        else return false;
        // Checked before the continuation bytes are read, so a sequence cut short at the end
        // cannot lead to a read past the view.
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            const unsigned char b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // min is the smallest code point that needs len bytes, which catches overlong forms: C0 AF
        // gives 0x2F, below 0x80.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out.push_back(static_cast<wchar_t>(cp));
        i += len;
    }
    return true;
}

std::wstring DecodeUtf16Le(const unsigned char* bytes, size_t size)
{
    std::wstring out;
    out.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char32_t u = bytes[i] | (bytes[i + 1] << 8);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 3 < size) {
                const char32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. Without a low half only the
                // high one is dropped, and the next unit is read on its own.
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
                    i += 2;
                }
            }
            continue;
        }
        if (u >= 0xDC00 && u <= 0xDFFF)
            continue;
        out.push_back(static_cast<wchar_t>(u));
    }
    return out;
}

std::string EncodeUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        char32_t cp = static_cast<char32_t>(wc);
        // Must come before the length is chosen: the last branch has room for 21 bits only.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

bool ReadFileBytes(const std::string& path, std::string& out)
{
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buf[65536];
    size_t got;
    // Zero bytes mean either end of file or an error; ferror tells them apart after the loop. On
    // an error out keeps what was read so far.
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, got);
    // A folder opens but cannot be read: treat it as not openable.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace tolvane_loc
