// Character classes and UTF-8 reading and writing shared by the JSON5 parser and builder.
#include "json5_chars.h"

#include "utf8_codec.h"

#include <unicode/uchar.h>

#include <array>
#include <cstdint>

namespace json {
namespace chars {
namespace {

// Sorts code points into classes held as bit flags, and converts between code points and UTF-8
// bytes. classify works out the flags, a table keeps its answers for codes below 0x10000, and
// bitsOf chooses between the two for the predicates. The table is filled once and only read
// afterwards. decodeUtf8 uses none of this and reports malformed input as U+FFFD with length 1.
enum : std::uint8_t { White = 1, LineEnd = 2, NameStart = 4, NamePart = 8, Hex = 16 };

std::uint8_t classify(UChar32 c)
{
    std::uint8_t bits = 0;
    switch (c) {
    case 0x09: case 0x0B: case 0x0C: case 0x20: case 0xA0: case 0xFEFF:
        bits |= White;
        break;
    // Line ends are white space too, so the parser's isWhite test also skips U+2028 and U+2029
    // between tokens.
    case 0x0A: case 0x0D: case 0x2028: case 0x2029:
        bits |= White | LineEnd;
        break;
    default:
        break;
    }
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) bits |= Hex;
    if (c == '$' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) bits |= NameStart | NamePart;
    // The joiners U+200C and U+200D are format characters, which the category switch below gives
    // no class; like digits, they cannot start a name.
    if ((c >= '0' && c <= '9') || c == 0x200C || c == 0x200D) bits |= NamePart;
    if (c >= 0x80) {
        switch (u_charType(c)) {
        case U_SPACE_SEPARATOR:
            bits |= White;
            break;
        case U_UPPERCASE_LETTER: case U_LOWERCASE_LETTER: case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER: case U_OTHER_LETTER: case U_LETTER_NUMBER:
            bits |= NameStart | NamePart;
            break;
        case U_NON_SPACING_MARK: case U_COMBINING_SPACING_MARK: case U_DECIMAL_DIGIT_NUMBER:
        case U_CONNECTOR_PUNCTUATION:
            bits |= NamePart;
            break;
        default:
            break;
        }
    }
    return bits;
}

// The Basic Multilingual Plane, classified once at load; other planes ask ICU.
struct Table {
    std::array<std::uint8_t, 0x10000> bits;
    Table()
    {
        for (UChar32 c = 0; c < 0x10000; ++c) bits[c] = classify(c);
    }
};

const Table& table()
{
    static const Table t;
    return t;
}

// Forces the build during static initialisation; an earlier call still works because bitsOf goes
// through table(), not this reference.
const Table& loaded = table();

inline std::uint8_t bitsOf(char32_t c)
{
    if (c < 0x10000) return table().bits[c];
    // Also catches the parser's EndOfText, 0xFFFFFFFF, so the end of the text has no class.
    if (c > 0x10FFFF) return 0;
    return classify(static_cast<UChar32>(c));
}

}  // namespace

bool isWhite(char32_t c) { return bitsOf(c) & White; }
bool isLineTerminator(char32_t c) { return bitsOf(c) & LineEnd; }
bool isNameStart(char32_t c) { return bitsOf(c) & NameStart; }
bool isNamePart(char32_t c) { return bitsOf(c) & NamePart; }
bool isHexDigit(char32_t c) { return c < 0x80 && (bitsOf(c) & Hex); }

void appendUtf8(std::string& out, char32_t c) { cordane::utf8::append(out, c); }

char32_t decodeUtf8(const char* p, const char* end, std::size_t* length)
{
    const unsigned char b = static_cast<unsigned char>(*p);
    *length = 1;
    if (b < 0x80) return b;
    int n = 0;
    char32_t c = 0;
    if (b >= 0xC2 && b <= 0xDF) { n = 2; c = b & 0x1F; }
    else if (b >= 0xE0 && b <= 0xEF) { n = 3; c = b & 0x0F; }
    else if (b >= 0xF0 && b <= 0xF4) { n = 4; c = b & 0x07; }
    else return 0xFFFD;  // stray continuation or invalid lead byte: one byte, no class
    // *length stays 1 on this and every later failure, so the caller resumes at the very next
    // byte.
    if (end - p < n) return 0xFFFD;
    for (int i = 1; i < n; ++i) {
        const unsigned char cb = static_cast<unsigned char>(p[i]);
        if ((cb & 0xC0) != 0x80) return 0xFFFD;
        // Each continuation byte adds six bits: E2 82 AC gives 0x02, then 0x82, then 0x20AC.
        c = (c << 6) | (cb & 0x3F);
    }
    // Overlong forms, surrogates and codes past U+10FFFF are malformed too.
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
        return 0xFFFD;
    *length = n;
    return c;
}

}  // namespace chars
}  // namespace json
