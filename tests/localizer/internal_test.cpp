// Internal helpers of the localizer: field splitting, text decoding and the
// value dictionaries that the exported interface fills but never shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhyVal.h"
#include "internal.h"
#include "textcodec.h"
#include "testutil.h"

using orvtest::TempDir;

using namespace tolvane_loc;

// The last field takes the rest of the line, inner blanks included: "a b c d e " cut into 4 ends
// with "d e ". A line that yields fewer than n fields gives an empty result instead of a short
// one, so "x // y z" with n = 2 fails once the comment is cut. A closing \r counts as a separator
// and leaves a blank in the last field, hence "radian ".
TEST(SplitFields, Table)
{
    struct Case {
        std::wstring line;
        size_t n;
        std::vector<std::wstring> fields;
    };
    const std::vector<Case> cases = {
        {L"a b c d e ", 4, {L"a", L"b", L"c", L"d e "}},
        {L"  \t a\t\tb", 2, {L"a", L"b"}},
        {L"a\tb", 3, {}},
        {L"x // y z", 2, {}},
        {L"10\t\t0.0\t\t\t\t\tL\t\tlength // \u043F\u0440\u0438", 4, {L"10", L"0.0", L"L", L"length "}},
        {L"40002\t57.29577951308232\trad\t\tradian\r", 4, {L"40002", L"57.29577951308232", L"rad", L"radian "}},
        // The metre and degree symbols are graphic whatever the process locale.
        {L"10001\t1.0\t\t\t\t\t\u043C\t\tmeter\r", 4, {L"10001", L"1.0", L"\u043C", L"meter "}},
        {L"40001\t1.0\t\u00B0\t\tdegree\r", 4, {L"40001", L"1.0", L"\u00B0", L"degree "}},
        {L"\uFEFF//\u0412\u0435\u0440\u0441\u0438\u044F\r", 4, {}},
        {L"a\u0007b\u00A0c d", 3, {L"a", L"b", L"c d"}},
        {L"", 1, {}},
        {L"one", 1, {L"one"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitFields(c.line, c.n), c.fields) << "line of " << c.line.size() << " chars";
}

// On a bad sequence DecodeUtf8 returns false but leaves in out what it decoded before it, so
// callers can still use the good prefix.
TEST(TextCodec, Utf8StopsAtTheFirstBadSequence)
{
    struct Case {
        std::string bytes;
        bool whole;
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {"ab\xD0\xBC\xC2\xB0\xE2\x82\xAC\xF0\x9F\x98\x80", true, L"ab\u043C\u00B0\u20AC\U0001F600"},
        {"a\xC0\x80z", false, L"a"},         // overlong
        {"a\xED\xA0\x80z", false, L"a"},     // surrogate
        {"a\xF4\x90\x80\x80z", false, L"a"}, // beyond U+10FFFF
        {"a\x80z", false, L"a"},             // lone continuation
        {"ab\xE2\x82", false, L"ab"},        // cut short
        {"a\xD0z", false, L"a"},             // bad continuation
        {"", true, L""},
    };
    for (const Case& c : cases) {
        std::wstring out;
        EXPECT_EQ(DecodeUtf8(c.bytes, out), c.whole) << c.bytes;
        EXPECT_EQ(out, c.text) << c.bytes;
        // Only a whole decode can be turned back into the same bytes; a stopped one has lost its
        // tail.
        if (c.whole) {
            EXPECT_EQ(EncodeUtf8(out), c.bytes);
        }
    }
}

TEST(TextCodec, Utf16LittleEndian)
{
    // Low byte first: FF FE gives U+FEFF, which is kept, 3C 04 gives U+043C, and the pair D83D
    // DE00 joins into U+1F600. The lone low surrogate DC00 and the odd last byte 42 leave nothing
    // in the result, while the 'A' between them survives.
    const unsigned char bytes[] = {0xFF, 0xFE, 0x3C, 0x04, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xDC, 0x41, 0x00, 0x42};
    EXPECT_EQ(DecodeUtf16Le(bytes, sizeof bytes), L"\uFEFF\u043C\U0001F600A");
}

TEST(UnitResource, HoldsNineRowsInOrder)
{
    BuildUnitTable(std::string());
    const std::vector<int> codes = {10, 10001, 10002, 20, 20001, 30001, 40, 40001, 40002};
    std::vector<int> got;
    for (const auto& row : UnitTable()) {
        got.push_back(row.code);
        // Dictionary users see this blank too: a name lookup has to include it once the rows come
        // from the resource.
        EXPECT_EQ(row.longName.back(), L' ') << row.code;
    }
    EXPECT_EQ(got, codes);
    EXPECT_EQ(UnitTable()[2].factor, 0.0254);
    EXPECT_EQ(UnitTable()[8].factor, 57.29577951308232);
    EXPECT_EQ(UnitTable()[0].longName, L"length ");
    EXPECT_EQ(UnitTable()[6].longName, L"plane angle ");
    const std::wstring text = ResourceText();
    // The byte order mark counts as one of the 350 characters, at two bytes each.
    EXPECT_EQ(text.size(), 350u); // 700 bytes of UTF-16
    EXPECT_EQ(text.front(), L'\uFEFF');
}

class ValueDictionaryTest : public ::testing::Test {
protected:
    // The error list is shared by the whole process, so it is emptied before each test. The
    // dictionaries are not emptied, which is why the tests below use different language ids: ru,
    // en and id.
    void SetUp() override { ValueErrors().clear(); }
    std::vector<std::wstring> errors()
    {
        std::vector<std::wstring> out;
        for (int i = 0; i < ValueErrors().count(); ++i)
            out.push_back(ValueErrors().at(i));
        return out;
    }
    TempDir dir;
};

TEST_F(ValueDictionaryTest, InitLoadsTheLanguagesValueDictionary)
{
    // The first row for a code wins: the second 10001 is dropped without an error. The empty line
    // is skipped silently, but a line that is only a comment and one with too few fields are each
    // reported, in file order.
    dir.write("LANG/ru-val.txt",
              "ru \xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9\r\n"
              "10001\t\xD0\xBC\xD0\xB5\xD1\x82\xD1\x80\t\xD0\xBC\xD0\xB5\xD1\x82\xD1\x80 \xD0\xB4\xD0\xBB\xD0\xB8\xD0\xBD\xD1\x8B\r\n"
              "\r\n"
              "10002 in inch // a comment\r\n"
              "// only a comment\r\n"
              "10001 again dropped\r\n"
              "broken line\r\n");
    EXPECT_EQ(Init(dir.wpath().c_str(), L"ru"), 0);
    const ValueDictionary& ru = ValueDictionaries().at(L"ru");
    ASSERT_EQ(ru.size(), 2u);
    EXPECT_EQ(ru.at(10001).first, L"\u043C\u0435\u0442\u0440");
    EXPECT_EQ(ru.at(10001).second, L"\u043C\u0435\u0442\u0440 \u0434\u043B\u0438\u043D\u044B ");
    EXPECT_EQ(ru.at(10002).second, L"inch ");
    const std::wstring path = dir.wpath() + L"/LANG/ru-val.txt";
    EXPECT_EQ(errors(), (std::vector<std::wstring>{
                            L"EV101. Error parse string.\nString: // only a comment\nDictionary: " + path,
                            L"EV101. Error parse string.\nString: broken line\nDictionary: " + path,
                        }));
}

TEST_F(ValueDictionaryTest, Init0LoadsItsFixedNameAndExtends)
{
    dir.write("lang-val.text", "en English\n40002 rad radian\n");
    dir.write("more/lang-val.text", "en again\n40002 x y\n40001 deg degree\n");
    EXPECT_EQ(Init0(dir.wpath().c_str()), 0);
    EXPECT_EQ(Init0((dir.wpath() + L"/more").c_str()), 0);
    const ValueDictionary& en = ValueDictionaries().at(L"en");
    // The second load adds 40001 but does not replace 40002 with "x y". These files end lines with
    // \n alone, so "radian" carries no closing blank, unlike the names from the \r\n file above.
    EXPECT_EQ(en.at(40002), std::make_pair(std::wstring(L"rad"), std::wstring(L"radian")));
    EXPECT_EQ(en.at(40001).first, L"deg");
    EXPECT_TRUE(errors().empty());
}

TEST_F(ValueDictionaryTest, UnreadableFilesAreReported)
{
    struct Case {
        const char* folder;
        const char* bytes; // nullptr: no file
        std::wstring message;
    };
    // The literal of the damaged file is split after \xFF, since the hex escape would otherwise
    // take the following 2 as one more digit.
    const std::vector<Case> cases = {
        {"missing", nullptr, L"EV111. Dictionary file not found or corrupted\nDictionary: "},
        {"empty", "", L"EV111. Dictionary file not found or corrupted\nDictionary: "},
        {"oneword", "id\n1 a b\n", L"EV111. Dictionary file not found or corrupted\nDictionary: "},
        {"damaged", "id x\n1 a b\n\xFF" "2 c\n", L"EL111. Dictionary loading error\nDictionary: "},
    };
    for (const Case& c : cases) {
        // Each case expects exactly one message, so those of the case before must go first.
        ValueErrors().clear();
        const std::string sub = c.folder;
        if (c.bytes)
            dir.write(sub + "/lang-val.text", c.bytes);
        const std::wstring folder = dir.wpath() + L"/" + std::wstring(sub.begin(), sub.end());
        Init0(folder.c_str());
        EXPECT_EQ(errors(), std::vector<std::wstring>{c.message + folder + L"/lang-val.text"}) << c.folder;
    }
    // The damaged file still filled its dictionary: the row ahead of the bad byte stays.
    EXPECT_EQ(ValueDictionaries().at(L"id").at(1).second, L"b");
}
