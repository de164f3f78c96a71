// Scalar getters: values, defaults, found flags, error-log lines, repeats, comments.
#include <cmath>

#include "cfg_fixture.h"

using namespace cfgtest;

namespace {

const char* const kFile = R"({
  P: {
    iA: 12, iB: 1.5, iC: -3.7, iD: 2e3, iE: 0x1F, iF: Infinity, iG: NaN, iH: 3000000000,
    iI: 'text', iJ: -2147483648, iK: [1],
    rA: 1e-7, rB: 3000000000, rC: -Infinity, rD: 'x', rE: 0.1, rF: 12345678.123456789,
    sA: 'h\u00e9llo \"q\"', sB: 5, sC: '', dA: '2024-01-31', tA: '12:30', sEsc: "a\tb\\c",
    iN_comment_EN: 'an int', CONSTANT_iN_comment_EN: 'a constant', iM_comment_EN: 7,
  },
})";

const auto mismatch = mismatchLine;

class Params : public HandleTest {
protected:
    // The handle remembers which keys were requested, so each test opens its own. That is why iA
    // can be a first request in several tests without tripping the repeat check.
    void SetUp() override {
        HandleTest::SetUp();
        openHandle(kFile);
    }
};

// Keys are listed once per table because a second request on the same handle throws. Fractions are
// cut towards zero (1.5 gives 1, -3.7 gives -3). 3000000000 exceeds 2147483647 and is refused
// rather than wrapped, while -2147483648 is still accepted. rQ is absent from the document, yet
// its expected line is about the prefix, so the prefix is checked before the lookup.
TEST_F(Params, IntAndDouble) {
    const struct {
        const char* key;
        double value;  // expected result; the default is -7
        bool found;
        std::string line;
    } ints[] = {
        {"iA", 12, true, ""},
        {"iB", 1, true, ""},
        {"iC", -3, true, ""},
        {"iD", 2000, true, ""},
        {"iE", 31, true, ""},
        {"iJ", -2147483648.0, true, ""},
        {"iF", -7, false, mismatch("i", "iF")},
        {"iG", -7, false, mismatch("i", "iG")},
        {"iH", -7, false, mismatch("i", "iH")},
        {"iI", -7, false, mismatch("i", "iI")},
        {"iK", -7, false, mismatch("i", "iK")},
        {"iZ", -7, false, "JSON does not contain a value by key \"iZ\"\n"},
        {"rQ", -7, false,
         "Parameter prefix rQ specified for this function type is incorrect : not contains i\n"},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.key);
        // Starting from the opposite of the expected flag makes a getter that leaves found
        // untouched fail the check below.
        bool found = !c.found;
        EXPECT_EQ(handle->ParamInt(W(c.key).c_str(), -7, found, L"", false), int(c.value));
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(newLines(), c.line);
    }
    const struct {
        const char* key;
        double value;  // the default is 0.25
        bool found;
        std::string line;
    } reals[] = {
        {"rA", 1e-7, true, ""},
        {"rB", 3000000000.0, true, ""},
        {"rC", -INFINITY, true, ""},
        {"rE", 0.1, true, ""},
        {"rF", 12345678.123456789, true, ""},
        {"rD", 0.25, false, mismatch("r", "rD")},
        {"rZ", 0.25, false, "JSON does not contain a value by key \"rZ\"\n"},
        {"iQ", 0.25, false,
         "Parameter prefix iQ specified for this function type is incorrect : not contains r\n"},
    };
    for (const auto& c : reals) {
        SCOPED_TRACE(c.key);
        bool found = !c.found;
        // The comparison is exact, with no tolerance, so 1e-7 and 12345678.123456789 must arrive
        // with full precision. A NaN row could not pass here, since NaN never equals itself.
        EXPECT_EQ(handle->ParamDouble(W(c.key).c_str(), 0.25, found, L"", false), c.value);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(newLines(), c.line);
    }
}

TEST_F(Params, Texts) {
    using Getter = const wchar_t* (JSON5Section::*)(const wchar_t*, const wchar_t*, bool&,
                                                    const wchar_t*, bool);
    const struct {
        Getter get;
        const char* key;
        // A null here also decides the expected flag: text rows must be found, null rows must not.
        const wchar_t* value;  // null: the default pointer itself
        std::string line;
    } cases[] = {
        {&JSON5Section::ParamString, "sA", L"h\u00e9llo \"q\"", ""},
        {&JSON5Section::ParamString, "sC", L"", ""},
        {&JSON5Section::ParamString, "sEsc", L"a\tb\\c", ""},
        {&JSON5Section::ParamString, "sB", nullptr, mismatch("s", "sB")},
        {&JSON5Section::ParamString, "sZ", nullptr, "JSON does not contain a value by key \"sZ\"\n"},
        {&JSON5Section::ParamString, "dQ", nullptr,
         "Parameter prefix dQ specified for this function type is incorrect : not contains s\n"},
        {&JSON5Section::ParamDate, "dA", L"2024-01-31", ""},
        {&JSON5Section::ParamTime, "tA", L"12:30", ""},
        {&JSON5Section::ParamTime, "sQ", nullptr,
         "Parameter prefix sQ specified for this function type is incorrect : not contains t\n"},
    };
    const wchar_t* def = L"default";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        bool found = c.value == nullptr;
        // The three getters share one signature, so a member pointer picks the one under test for
        // the row.
        const wchar_t* got = (handle.get()->*c.get)(W(c.key).c_str(), def, found, L"", false);
        EXPECT_EQ(newLines(), c.line);
        if (c.value) {
            EXPECT_TRUE(found);
            // A found text is a new array owned by the caller and released with delete[]. The
            // default comes back as the same pointer, here to a literal, and must not be deleted.
            // Callers therefore have to look at found, or compare pointers, before releasing the
            // result.
            EXPECT_NE(got, def);
            EXPECT_EQ(std::wstring(got), c.value);
            delete[] got;
        } else {
            EXPECT_FALSE(found);
            EXPECT_EQ(got, def);
        }
    }
}

// The repeat check runs before the prefix check: ParamDouble on iA reports a repeated request, not
// a wrong prefix. iF counts as requested although its first request ended in a mismatch.
TEST_F(Params, RepeatedKeyIsFatal) {
    bool found = false;
    EXPECT_EQ(handle->ParamInt(L"iA", 10, found, L"", false), 12);
    // Whatever getter asks again, and also after a failed request.
    handle->ParamInt(L"iF", 0, found, L"", false);
    // Drops the mismatch line logged for iF, so that the loop sees only the lines of the repeats.
    newLines();
    for (const wchar_t* key : {L"iA", L"iF"}) {
        try {
            handle->ParamDouble(key, 0, found, L"", false);
            FAIL();
        } catch (const std::string& s) {
            EXPECT_EQ(s, "Re-requesting a parameter \"" + toNarrow(key) + "\"");
            EXPECT_EQ(newLines(), s + "\n");
        }
    }
    // One box per repeated request. The size is asserted because the next check indexes the list.
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].first, "Cordane:orvell");
    // The handle stays usable.
    EXPECT_EQ(handle->ParamInt(L"iB", 0, found, L"", false), 1);
}

// With the constant flag set, the getter answers the default and reports it as found, even where
// the document holds another value: iA gives 10, not 12. An absent key is answered the same way
// and logs nothing.
TEST_F(Params, ConstantAndMissingSectionAnswerTheDefault) {
    bool found = false;
    EXPECT_EQ(handle->ParamInt(L"iA", 10, found, L"", true), 10);
    EXPECT_TRUE(found);
    EXPECT_EQ(handle->ParamInt(L"iAbsent", 11, found, L"", true), 11);
    EXPECT_TRUE(found);
    EXPECT_EQ(newLines(), "");

    // The failed lookup still returns a usable handle and logs one line. Getters on that handle
    // then stay silent and clear found, with or without the constant flag.
    auto missing = section(*parser, L"Nowhere");
    EXPECT_EQ(newLines(), "JSON does not contain section with key \"Nowhere\"\n");
    const wchar_t* def = L"d";
    for (bool constant : {false, true}) {
        found = true;
        // Both sides are pointers, so this checks that the default itself is returned, not an
        // equal text. Each round uses its own keys to keep the repeat check out of play.
        EXPECT_EQ(missing->ParamString(constant ? L"sK" : L"sL", def, found, L"", constant), def);
        EXPECT_FALSE(found);
        found = true;
        EXPECT_EQ(missing->ParamDouble(constant ? L"rK" : L"rL", 1.5, found, L"", constant), 1.5);
        EXPECT_FALSE(found);
    }
    EXPECT_EQ(newLines(), "");
    // Constant requests count as requested too.
    EXPECT_THROW(handle->ParamInt(L"iA", 10, found, L"", false), std::string);
}

// The member name is built from the key and the language: iN with EN reads iN_comment_EN, and the
// last argument switches to CONSTANT_iN_comment_EN. A comment that is found is a new array for the
// caller to delete[].
TEST_F(Params, Comments) {
    const wchar_t* c = handle->getComment(L"iN", L"EN", false);
    EXPECT_EQ(std::wstring(c), L"an int");
    delete[] c;
    c = handle->getComment(L"iN", L"EN", true);
    EXPECT_EQ(std::wstring(c), L"a constant");
    delete[] c;
    // No comment, or one that is no text: the shared empty text.
    const wchar_t* none1 = handle->getComment(L"iN", L"RU", false);
    // iM_comment_EN holds the number 7, which is no text. Both results are the same shared
    // pointer, so they must not be deleted.
    const wchar_t* none2 = handle->getComment(L"iM", L"EN", false);
    EXPECT_EQ(std::wstring(none1), L"");
    EXPECT_EQ(none1, none2);
    // Comments take no part in the repeat check.
    bool found = false;
    // iN was already named in three comment requests, yet this is its first value request, so it
    // logs a missing key instead of throwing.
    EXPECT_EQ(handle->ParamInt(L"iN", 4, found, L"", false), 4);
    EXPECT_EQ(newLines(), "JSON does not contain a value by key \"iN\"\n");
}

}  // namespace
