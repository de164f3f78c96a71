// The core's text encodings: UTF-8 and the system code page (UTF-8 here).
#include <gtest/gtest.h>

#include "core/encoding.h"

TEST(Encoding, CodePointsRoundTrip)
{
    struct Case { std::wstring wide; std::string utf8; };
    const Case cases[] = {
        {L"", ""},
        {L"abc", "abc"},
        {L"\u0416", "\xD0\x96"},
        {L"\u20AC", "\xE2\x82\xAC"},
        {L"\uFFFF", "\xEF\xBF\xBF"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {L"x\U00010348y", "x\xF0\x90\x8D\x88y"},
        {L"\u00AB\u0417\u00BB", "\xC2\xAB\xD0\x97\xC2\xBB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WStringToUtf8(c.wide), c.utf8);
        EXPECT_EQ(Utf8ToWString(c.utf8), c.wide);
        EXPECT_EQ(WStringToAnsi(c.wide), c.utf8);
        EXPECT_EQ(AnsiToWString(c.utf8), c.wide);
        EXPECT_EQ(toWideString(c.utf8), c.wide);
        EXPECT_EQ(AnsiToUtf8(c.utf8), c.utf8);
        EXPECT_EQ(AnsiToUtf8(c.utf8), WStringToUtf8(AnsiToWString(c.utf8)));
    }
}

TEST(Encoding, ZerosAndBrokenInput)
{
    EXPECT_EQ(WStringToUtf8(std::wstring(L"ab\0c", 4)), "ab");
    EXPECT_EQ(Utf8ToWString(std::string("ab\0c", 4)), std::wstring(L"ab\0c", 4));
    EXPECT_EQ(Utf8ToWString("\xC3"), L"");
    EXPECT_EQ(Utf8ToWString("\xC3" "A"), L"A"); // a lead byte never swallows an ASCII byte
    EXPECT_EQ(Utf8ToWString("a\x80\xFF" "b"), L"ab");
    // A pair written as two 3-byte forms decodes to the one character.
    EXPECT_EQ(Utf8ToWString("\xED\xA0\xBD\xED\xB8\x80"), L"\U0001F600");
    EXPECT_EQ(AnsiToUtf8("a\xC3"), "a");
}
