// Typed element lists ("z"): decoding of every element kind, failures, recorded forms.
#include "cfg_elements.h"
#include "cfg_logview.h"

using namespace cfgtest;

namespace {

// zA to zD decode. zE to zJ and zL cannot be read: an inner item has the wrong kind, a number is
// beyond int (1e10 in zI), or a text stands in place of the list.
const char* const kFile = R"({
  Z: {
    zA: [1.5, 'text\u00e9', [1, 2, 3], [[1, 2, 3, 4], [5, 6, 7, 8]], ['a', 'b'], [1, 2, 3, 4]],
    zB: [true, false, null, [], [null, 1], {sName: 'p', arColorSet: []}, {sName: 'p', iIndex: 1, arColorSet: 3}],
    zC: [{sName: 'p', iIndex: 'x', arColorSet: []}, {sName: 1, iIndex: 3, arColorSet: [[0, 1, 2, 3], [2, 1, 2, 3, 4]]}],
    zD: [[{sName: 'q', iIndex: 1, arColorSet: []}, null, {x: 1}], [[1, 2, 3], null]],
    zE: [[1, 'x']], zF: [['a', 1]], zG: [[[1, 2, 3, 4], 5]], zH: [[{sName: 'q', iIndex: 1, arColorSet: []}, 5]],
    zI: [[[1e10, 0, 0, 0]]], zJ: [{sName: 'q', iIndex: 1, arColorSet: [[0, 'x', 0, 0, 0]]}],
    zK: [], zL: 'x',
  },
})";

// A compact text of one element, by its type code; frees nothing.
std::string describe(const Types& t)
{
    auto n = [](double d) { return json5::numberText(d); };
    std::string s = std::to_string(t.type) + ":";
    switch (t.type) {
    case 0: return s + std::to_string(t.intValue);
    case 1: return s + n(t.doubleValue);
    case 2: return s + toNarrow(t.stringValue);
    case 4: return s + (t.palette ? toNarrow(t.palette->getName()) + "/" + std::to_string(t.palette->getIndex()) : "null");
    case 6:
        for (int i = 0; i < t.arraySize; ++i) s += (i ? "," : "") + n(t.doubleArray[i]);
        return s;
    case 7:
        for (int i = 0; i < t.arraySize; ++i) s += (i ? "," : "") + toNarrow(t.stringArray[i]);
        return s;
    case 8:
        for (int i = 0; i < t.arraySize; ++i) {
            s += i ? ";" : "";
            if (!t.colorArray[i]) s += "null";
            else for (int k = 0; k < 4; ++k) s += (k ? "," : "") + std::to_string(t.colorArray[i][k]);
        }
        return s;
    case 9:
        for (int i = 0; i < t.arraySize; ++i)
            s += (i ? ";" : "") + (t.paletteArray[i] ? toNarrow(t.paletteArray[i]->getName()) : std::string("null"));
        return s;
    }
    // Codes without a case, such as 3 and 5, end here: type 5 gives "5:?", which matches no
    // expected text and so fails the test.
    return s + "?";
}

class Elements : public CfgTest {
protected:
    void SetUp() override
    {
        // The base creates the temporary folder that open() writes into, so it has to run first.
        CfgTest::SetUp();
        parser = open(kFile);
    }
    std::unique_ptr<CfgParser> parser;
};

}  // namespace

TEST_F(Elements, DecodesEveryKind)
{
    struct Case {
        const char* key;
        std::vector<std::string> elements;
        std::string lines;
    };
    // In zB each item gives the integer 0, even a palette object that lacks iIndex or has a number
    // as arColorSet. In zC the text index becomes -1 and the number as name becomes an empty name,
    // hence "4:/3"; the four-number point writes the one line. In zD, null and {x: 1} beside a
    // palette become null entries, and [1, 2, 3] is a null row because a colour needs four
    // numbers.
    const std::vector<Case> cases = {
        // Four numbers are a real array, not a colour; colours come only in arrays of arrays.
        {"zA", {"1:1.5", "2:text\xC3\xA9", "6:1,2,3", "8:1,2,3,4;5,6,7,8", "7:a,b", "6:1,2,3,4"}, ""},
        {"zB", {"0:0", "0:0", "0:0", "0:0", "0:0", "0:0", "0:0"}, ""},
        {"zC", {"4:p/-1", "4:/3"}, "Value is not palette for key \"zC\"\n"},
        {"zD", {"9:q;null;null", "8:null;null"}, ""},
    };
    auto s = section(*parser, L"Z");
    newLines();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        int count = -1;
        bool found = false;
        Types** got = s->ParamZ(W(c.key).c_str(), count, nullptr, 0, found, L"", false);
        EXPECT_TRUE(found);
        ASSERT_EQ(count, static_cast<int>(c.elements.size()));
        std::vector<std::string> read;
        for (int i = 0; i < count; ++i) read.push_back(describe(*got[i]));
        EXPECT_EQ(read, c.elements);
        EXPECT_EQ(newLines(), c.lines);
        releaseTypes(got, count);
    }
}

TEST_F(Elements, FailuresAnswerTheDefault)
{
    auto s = section(*parser, L"Z");
    newLines();
    Types one;
    one.type = Types::Int;
    one.intValue = 4;
    Types* def[] = {&one};
    // Items that do not fit their element's kind answer the default instead of throwing.
    for (const char* key : {"zE", "zF", "zG", "zH", "zI", "zJ", "zL"}) {
        int count = -1;
        // Starts as the opposite of the expected answer, so a call that leaves it untouched fails
        // the check.
        bool found = true;
        // Compares pointers: the answer is the caller's own array, so there is nothing to release.
        EXPECT_EQ(s->ParamZ(W(key).c_str(), count, def, 1, found, L"", false), def) << key;
        EXPECT_FALSE(found) << key;
        EXPECT_EQ(count, 1) << key;
        EXPECT_EQ(newLines(), std::string("Value does not match the requested type z for key \"") + key + "\"\n");
    }
    int count = -1;
    bool found = false;
    // An empty list is a value, not a failure: the answer is null with count 0, although a default
    // of one element was offered.
    EXPECT_EQ(s->ParamZ(L"zK", count, def, 1, found, L"", false), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(s->ParamZ(L"zNone", count, def, 1, found, L"", false), def);
    EXPECT_EQ(newLines(), "JSON does not contain a value by key \"zNone\"\n");
    // The section has no aZ either, yet only the prefix line is written: the prefix is tested
    // before the lookup.
    EXPECT_EQ(s->ParamZ(L"aZ", count, def, 1, found, L"", false), def);
    EXPECT_EQ(newLines(), "Parameter prefix aZ specified for this function type is incorrect : not contains z\n");
}

TEST_F(Elements, RecordedForms)
{
    int ints[] = {1, 2};
    double reals[] = {0.5};
    const wchar_t* texts[] = {L"a", L"\u00e9"};
    int c0[] = {1, 2, 3, 4};
    int* colours[] = {c0, nullptr};
    double values[] = {0};
    ColorParam colors[] = {ColorParam(9, 8, 7, 6)};
    PaletteParam* pal = new PaletteParam(values, colors, 1, 3, L"p");
    PaletteParam* pals[] = {pal, nullptr};
    std::vector<Types> t(11);
    t[0].type = 0, t[0].intValue = -3;
    t[1].type = 1, t[1].doubleValue = 2.5;
    t[2].type = 2, t[2].stringValue = L"s";
    t[3].type = 3, t[3].color = c0;
    t[4].type = 4, t[4].palette = pal;
    t[5].type = 5, t[5].intArray = ints, t[5].arraySize = 2;
    t[6].type = 6, t[6].doubleArray = reals, t[6].arraySize = 1;
    t[7].type = 7, t[7].stringArray = texts, t[7].arraySize = 2;
    t[8].type = 8, t[8].colorArray = colours, t[8].arraySize = 2;
    t[9].type = 9, t[9].paletteArray = pals, t[9].arraySize = 2;
    t[10].type = 12;  // no recorded form
    // def points into t, so t must not grow from here on.
    std::vector<Types*> def;
    for (auto& e : t) def.push_back(&e);
    {
        auto s = section(*parser, L"Z");
        int count = 0;
        bool found = false;
        EXPECT_EQ(s->ParamZ(L"zAll", count, def.data(), 11, found, L"all", false), def.data());
        EXPECT_FALSE(found);
        EXPECT_EQ(count, 11);
        // A constant request counts as found though the file has no zConst. Only the first two
        // pointers are passed, so [-3,2.5] is recorded.
        s->ParamZ(L"zConst", count, def.data(), 2, found, L"k", true);
        EXPECT_TRUE(found);
        EXPECT_EQ(count, 2);
        // Without a default list the count passed in comes back unchanged, and the record is an
        // empty list.
        s->ParamZ(L"zNull", count, nullptr, 3, found, L"", false);
        EXPECT_EQ(count, 3);
    }
    {
        int count = 0;
        bool found = true;
        auto missing = section(*parser, L"Nowhere");
        missing->ParamZ(L"zM", count, def.data(), 1, found, L"m", false);
        EXPECT_FALSE(found);
    }
    // The eleventh element leaves no trace, a null colour row is recorded as [] and a null palette
    // as {}. A colour point is its value followed by the four components: 0 and ColorParam(9, 8,
    // 7, 6) give [0,9,8,7,6].
    EXPECT_EQ(loggedSection(*parser, dir, 0, "Z"),
              "{zAll:[-3,2.5,'s',[1,2,3,4],{arColorSet:[[0,9,8,7,6]],iIndex:3,sName:'p'},[1,2],[0.5],"
              "['a','\xC3\xA9'],[[1,2,3,4],[]],[{arColorSet:[[0,9,8,7,6]],iIndex:3,sName:'p'},{}]],"
              "zAll_comment_EN:'all',zNull:[]}");
    EXPECT_EQ(loggedSection(*parser, dir, 1, "Z"), "{CONSTANT_zConst_comment_EN:'k',zConst:[-3,2.5]}");
    // A request on a missing section goes to the log of defaults (mode 1), here without the
    // CONSTANT_ mark because its constant flag was false.
    EXPECT_EQ(loggedSection(*parser, dir, 1, "Nowhere"), "{zM:[-3],zM_comment_EN:'m'}");
    // t and pals only borrow pal, which appears in both, so it is released once, after its last
    // use.
    releasePalette(pal);
}
