// The message dictionaries: loading, language choice and formatting.
#include <gtest/gtest.h>

#include <string>

#include "platform/errstrings.h"
#include "platform/paths.h"
#include "testutil.h"

using orvtest::TempDir;

namespace {

// Runs ErrStr on a buffer prefilled with '#' and returns the text up to the first null. ErrStr
// must write the terminator itself: without one, leftover '#' characters would show up in the
// result.
std::wstring errStr(const wchar_t* code, const wchar_t* a, const wchar_t* b, int size = 1000)
{
    std::wstring buf(static_cast<std::size_t>(size), L'#');
    ErrStr(buf.data(), size, code, a, b);
    return std::wstring(buf.c_str());
}

class ErrStrings : public ::testing::Test {
protected:
    // Loaded dictionaries and the chosen language outlive a single call, so they are cleared on
    // both sides of each test and none inherits another's messages.
    void SetUp() override { ClearDicts(); }
    void TearDown() override { ClearDicts(); }
    TempDir tmp;
    // Widens byte by byte, which is right only while the temporary path is plain ASCII.
    std::wstring folder() const { return std::wstring(tmp.path().begin(), tmp.path().end()); }
};

} // namespace

TEST_F(ErrStrings, GetFormatHandsBackTheCode)
{
    EXPECT_STREQ(GetFormat(L"PS001"), L"PS001");
    EXPECT_STREQ(GetFormat(L""), L"");
    EXPECT_STREQ(GetFormat(nullptr), L"");
}

TEST_F(ErrStrings, LoadChooseAndFormat)
{
    // The first line names the language and each later line is a code, a space and its message.
    // The byte order mark is a separate literal because the 'e' of "en" is a hex digit and would
    // otherwise join the \xBF escape.
    orvtest::writeBytes(tmp.file("en.txt"),
                        "\xEF\xBB\xBF" "en English\r\n# comment\r\n\r\nPE000 Done% s and %s then % s\r\n"
                        "ME001 Two\\nlines\r\n");
    orvtest::writeBytes(tmp.file("ru.txt"), "ru\nPE000 \xD0\x93\xD0\xBE\xD1\x82\xD0\xBE\xD0\xB2\xD0\xBE% s\n");
    EXPECT_EQ(LoadDict(folder().c_str(), L"en.txt"), 0);
    EXPECT_EQ(LoadDict(folder().c_str(), L"ru.txt"), 0);

    // The first dictionary loaded is current.
    EXPECT_EQ(errStr(L"PE000", L"A", L"B"), L"DoneA and B then B");
    // The file holds a backslash and an 'n', which come out as a real line break.
    EXPECT_EQ(errStr(L"ME001", L"", L""), L"Two\nlines");
    // An argument is inserted as it stands: its own "%s" is not filled with the second argument.
    EXPECT_EQ(errStr(L"PE000", L"%s", L"x"), L"Done%s and x then x");

    EXPECT_EQ(UseLang(L"ru"), 0);
    EXPECT_EQ(errStr(L"PE000", L"!", L""), L"\u0413\u043E\u0442\u043E\u0432\u043E!");
    // An unknown language fails and leaves the current one in force, as the next line confirms.
    EXPECT_EQ(UseLang(L"de"), -1);
    EXPECT_EQ(errStr(L"PE000", L"!", L""), L"\u0413\u043E\u0442\u043E\u0432\u043E!"); // unchanged
    EXPECT_EQ(UseLang(L"en"), 0);
}

TEST_F(ErrStrings, UnknownCodesAndBadCalls)
{
    EXPECT_EQ(errStr(L"XX999", L"a", L"b"), L"XX999 a b");
    // Empty and null arguments add nothing, not even the separating space.
    EXPECT_EQ(errStr(L"XX999", L"", nullptr), L"XX999");
    // Size 6 leaves room for five characters and the terminator, exactly the code.
    EXPECT_EQ(errStr(L"XX999", L"abcdefgh", L"", 6), L"XX999"); // cut to the buffer
    EXPECT_EQ(ErrStr(nullptr, 10, L"X", L"", L""), -1);
    wchar_t one[1] = {L'#'};
    EXPECT_EQ(ErrStr(one, 1, L"XX999", L"", L""), 0);
    EXPECT_EQ(one[0], L'\0');

    EXPECT_EQ(LoadDict(folder().c_str(), L"missing.txt"), -2);
    orvtest::writeBytes(tmp.file("empty.txt"), "");
    EXPECT_EQ(LoadDict(folder().c_str(), L"empty.txt"), -1);
    // The first line holds only spaces and so names no language; the message after it does not
    // rescue the file.
    orvtest::writeBytes(tmp.file("blank.txt"), "  \nPE000 x\n");
    EXPECT_EQ(LoadDict(folder().c_str(), L"blank.txt"), -1);
    // None of the failed loads may have registered a language.
    EXPECT_EQ(UseLang(L"en"), -1);
}

TEST_F(ErrStrings, ShippedDictionaryLoads)
{
    const char* src = std::getenv("ORVELL_SOURCE_DIR");
    if (!src)
        GTEST_SKIP() << "ORVELL_SOURCE_DIR not set";
    const std::string dir = std::string(src) + "/resources/LANG/ERR";
    const std::wstring wdir(dir.begin(), dir.end());
    for (const auto& name : orv::listFiles(dir)) {
        const std::wstring wname(name.begin(), name.end());
        EXPECT_EQ(LoadDict(wdir.c_str(), wname.c_str()), 0) << name;
    }
    // Files load in listing order, so English need not be the current language and is chosen
    // explicitly.
    EXPECT_EQ(UseLang(L"en"), 0);
    EXPECT_EQ(errStr(L"ME002", L"x", L" abc"), L"Variable valuex is not a number abc");
    EXPECT_EQ(errStr(L"AE001", L"boom", L""), L"An error occurred while running orvAPI : boom");
}
