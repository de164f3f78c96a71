// UTF-8 <-> wide texts and exact Windows-1251 bytes.
#include <gtest/gtest.h>

#include "platform/cp1251.h"
#include "platform/utf8.h"

TEST(Utf8, CodePointsAndTheirBytes)
{
    struct Case { char32_t cp; std::string bytes; };
    // The values sit on both sides of each change in length: 0x7F and 0x80 (one to two bytes),
    // 0x7FF and 0x800 (two to three), 0xFFFF and 0x10000 (three to four), up to the last code
    // point, 0x10FFFF.
    const Case cases[] = {
        {U'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x416, "\xD0\x96"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        // One wide unit holds a whole code point, which needs the 32-bit wchar_t of Linux.
        const std::wstring w(1, static_cast<wchar_t>(c.cp));
        EXPECT_EQ(orv::wideToUtf8(w), c.bytes) << std::hex << c.cp;
        EXPECT_EQ(orv::utf8ToWide(c.bytes), w) << std::hex << c.cp;
    }
    const std::wstring mixed = L"a\u0416\u20AC\U0001F600z";
    EXPECT_EQ(orv::utf8ToWide(orv::wideToUtf8(mixed)), mixed);
}

TEST(Utf8, InvalidInputIsSkippedByteByByteKeepingWhatFollows)
{
    struct Case { const char* name; std::string bytes; std::wstring wide; };
    // Some literals are split, as in "\xC3" "A", because a hex escape would otherwise swallow the
    // letter as another digit. The last case is a surrogate pair with three bytes for each half:
    // D83D and DE00 join to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    const std::vector<Case> cases = {
        {"empty", "", L""},
        {"cut lead at end", "a\xC3", L"a"},
        {"lead then ascii", "\xC3" "A", L"A"},
        {"stray continuation", "\x80x\xBF", L"x"},
        {"cut 3-byte", "\xE2\x82", L""},
        {"cut 4-byte then ascii", "\xF0\x9F\x98" "z", L"z"},
        {"overlong slash", "\xC0\xAF", L""},
        {"overlong 3-byte", "\xE0\x80\xAF", L""},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", L""},
        {"invalid lead F8", "\xF8\x88\x80\x80\x80", L""},
        {"zero byte kept", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
        {"windows pair form", "\xED\xA0\xBD\xED\xB8\x80", L"\U0001F600"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orv::utf8ToWide(c.bytes), c.wide) << c.name;
}

TEST(Utf8, WideEdgeCases)
{
    EXPECT_EQ(orv::wideToUtf8(L""), "");
    EXPECT_EQ(orv::wideToUtf8(std::wstring(L"ab\0cd", 5)), "ab"); // a zero unit ends the text
    // A UTF-16 pair in a wide text becomes one 4-byte sequence.
    EXPECT_EQ(orv::wideToUtf8(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "\xF0\x9F\x98\x80");
    // One past the last code point has no UTF-8 form and is dropped without a mark.
    EXPECT_EQ(orv::wideToUtf8(std::wstring(1, wchar_t(0x110000))), "");
}

TEST(Cp1251, ExactBytesBothWays)
{
    struct Case { std::string utf8; std::string cp; };
    const Case cases[] = {
        {"abc", "abc"},
        {"\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB", "\xC6\xF3\xF0\xED\xE0\xEB"}, // Журнал
        {"\xD0\x81\xD1\x91", "\xA8\xB8"},                                                 // Ёё
        {"\xC2\xAB" "x" "\xC2\xBB", "\xAB" "x" "\xBB"},                                  // «x»
        {"\xE2\x82\xAC", "\x88"},                                                         // €
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orv::utf8ToCp1251(c.utf8), c.cp) << c.utf8;
        EXPECT_EQ(orv::cp1251ToUtf8(c.cp), c.utf8) << c.utf8;
    }
    // Unlike the wide conversion, which skips what it cannot read, this one puts a "?" in its
    // place, one for a whole character however many bytes it had.
    EXPECT_EQ(orv::utf8ToCp1251("a\xE4\xB8\xADz"), "a?z");      // not in the code page
    EXPECT_EQ(orv::utf8ToCp1251("a\xC3z"), "a?z");              // broken UTF-8
    EXPECT_EQ(orv::utf8ToCp1251("a\xF0\x9F\x98\x80z"), "a?z");  // one mark per character
    EXPECT_EQ(orv::cp1251ToUtf8("a\x98z"), "a?z");              // unassigned byte
    // Byte E6 is a Cyrillic letter that takes two bytes in UTF-8, so the result must grow to twice
    // the input.
    const std::string big(100000, '\xE6');
    EXPECT_EQ(orv::cp1251ToUtf8(big).size(), 200000u);
}
