// Colour getters: single colours and colour arrays, error-log lines, recorded forms.
#include <optional>

#include "cfg_color.h"
#include "cfg_logview.h"

using namespace cfgtest;

namespace {

// Checks the colour getters in two styles: ParamColor and ParamColorArray work with int pointers,
// ParamColor2 and ParamColorArray2 with ColorParam. Both styles run through the same case tables,
// so they must agree on components, found flag and log text. Sections are opened from the
// fixture's parser, and in the table tests the lines logged by then are dropped before the first
// case. The last test makes requests with different defaults, lets the sections go, and compares
// the recorded text under three mode numbers.
const char* const kFile = R"({
  C: {
    cA: [255.9, 0, 0, 255], cB: [1, 2, 3], cC: [1, 'x', 3, 'y'], cD: 'red', cE: [1e10, 0, 0, 0],
    cF: [-3.7, 300, 0, -1], cG: [NaN, 0, 0, 0], cH: null,
    acA: [], acB: [[1, 2, 3, 4], [5, 6, 7, 8, 9]], acC: [[1, 2, 3, 4], 7], acD: [null, [1, 2]],
    acE: 'x', acF: [[1, 'x', 3, 4]], acG: [[Infinity, 0, 0, 0]],
  },
})";

const auto mismatch = mismatchLine;
const auto noKey = noKeyLine;
const auto badPrefix = badPrefixLine;
// Expected for cB, whose elements are numbers but too few; elements of the wrong type give the
// mismatch line instead.
std::string notColor(const std::string& key) { return "Value is not color for key \"" + key + "\"\n"; }

// Opens the parser but no section, which lets RecordedForms end its sections before it reads the
// records.
class Colors : public CfgTest {
protected:
    void SetUp() override
    {
        CfgTest::SetUp();
        parser = open(kFile);
    }
    std::unique_ptr<CfgParser> parser;
};

using Color = std::optional<std::vector<int>>;

struct SingleCase {
    const char* key;
    Color colour;  // none: the default answer
    std::string lines;
};

// Built on the first call and kept for the rest of the run, so the returned reference stays valid
// for both tests that use it.
const std::vector<SingleCase>& singleCases()
{
    // Components are cut towards zero but not limited to 0..255: 255.9 gives 255 and -3.7 gives
    // -3, while 300 and -1 stay as they are. A bad component costs one line, so the two strings in
    // cC log the mismatch twice.
    static const std::vector<SingleCase> cases = {
        {"cA", std::vector<int>{255, 0, 0, 255}, ""},
        {"cF", std::vector<int>{-3, 300, 0, -1}, ""},
        {"cB", std::nullopt, notColor("cB")},
        {"cC", std::nullopt, mismatch("c", "cC") + mismatch("c", "cC")},
        {"cD", std::nullopt, mismatch("c", "cD")},
        {"cH", std::nullopt, mismatch("c", "cH")},
        // Values no int can hold answer the default instead of throwing.
        {"cE", std::nullopt, mismatch("c", "cE")},
        {"cG", std::nullopt, mismatch("c", "cG")},
        {"cZ", std::nullopt, noKey("cZ")},
        {"xA", std::nullopt, badPrefix("xA", "c")},
    };
    return cases;
}

}  // namespace

TEST_F(Colors, ParamColor)
{
    auto s = section(*parser, L"C");
    // Opening the section may log something itself; reading it here keeps it out of the first
    // case.
    newLines();
    int def[4] = {9, 9, 9, 9};
    for (const auto& c : singleCases()) {
        SCOPED_TRACE(c.key);
        // Starts opposite to the expected flag, so an unwritten flag fails the check below.
        bool found = !c.colour;
        int* got = s->ParamColor(W(c.key).c_str(), def, found, L"", false);
        EXPECT_EQ(newLines(), c.lines);
        EXPECT_EQ(found, c.colour.has_value());
        if (c.colour) {
            // Has to stop the test on failure, because def is a local array and delete[] on it
            // would be undefined behaviour.
            ASSERT_NE(got, def);
            EXPECT_EQ(std::vector<int>(got, got + 4), *c.colour);
            delete[] got;
        } else {
            EXPECT_EQ(got, def);
        }
    }
    // A null default comes back as it is.
    bool found = true;
    EXPECT_EQ(s->ParamColor(L"cNone", nullptr, found, L"", false), nullptr);
    EXPECT_FALSE(found);
    EXPECT_EQ(newLines(), noKey("cNone"));
}

TEST_F(Colors, ParamColor2)
{
    auto s = section(*parser, L"C");
    newLines();
    // Four different components, so a default returned with its parts swapped would be noticed.
    const ColorParam def(9, 8, 7, 6);
    for (const auto& c : singleCases()) {
        SCOPED_TRACE(c.key);
        bool found = !c.colour;
        // The colour comes back by value: there is nothing to free, and a default is recognised by
        // its components rather than by its address.
        const ColorParam got = s->ParamColor2(W(c.key).c_str(), def, found, L"", false);
        EXPECT_EQ(newLines(), c.lines);
        EXPECT_EQ(found, c.colour.has_value());
        const std::vector<int> expected = c.colour ? *c.colour : std::vector<int>{9, 8, 7, 6};
        EXPECT_EQ((std::vector<int>{got.c1, got.c2, got.c3, got.c4}), expected);
    }
    // A default-built ColorParam starts at -1, the same value that missing components keep in the
    // acD case.
    EXPECT_EQ(ColorParam().c1, -1);
    EXPECT_EQ(ColorParam().c4, -1);
}

namespace {

struct ArrayCase {
    const char* key;
    // No value stands for the default answer; a present but empty vector, as for acA, means an
    // empty array was read.
    std::optional<std::vector<std::vector<int>>> colours;
    std::string lines;
};

const std::vector<ArrayCase>& arrayCases()
{
    using V = std::vector<std::vector<int>>;
    // Length is treated more gently than in a single colour. The fifth number of acB is logged and
    // dropped, and a short element is kept with -1 in the gaps, where the short cB answers the
    // default. A wrong type or a number outside int still rejects the whole array.
    static const std::vector<ArrayCase> cases = {
        {"acA", V{}, ""},
        {"acB", V{{1, 2, 3, 4}, {5, 6, 7, 8}}, mismatch("ac", "acB")},
        // Null and short elements: the line, then the missing components stay -1.
        {"acD", V{{-1, -1, -1, -1}, {1, 2, -1, -1}}, mismatch("ac", "acD") + mismatch("ac", "acD")},
        // Elements that cannot be read answer the default instead of throwing.
        {"acC", std::nullopt, mismatch("ac", "acC")},
        {"acF", std::nullopt, mismatch("ac", "acF")},
        {"acG", std::nullopt, mismatch("ac", "acG")},
        {"acE", std::nullopt, mismatch("ac", "acE")},
        {"acZ", std::nullopt, noKey("acZ")},
        {"cA", std::nullopt, badPrefix("cA", "ac")},
    };
    return cases;
}

}  // namespace

TEST_F(Colors, ParamColorArray)
{
    auto s = section(*parser, L"C");
    newLines();
    int c0[4] = {1, 1, 1, 1};
    int* def[] = {c0};
    for (const auto& c : arrayCases()) {
        SCOPED_TRACE(c.key);
        int count = -5;
        bool found = !c.colours;
        int** got = s->ParamColorArray(W(c.key).c_str(), count, def, 1, found, L"", false);
        EXPECT_EQ(newLines(), c.lines);
        EXPECT_EQ(found, c.colours.has_value());
        if (c.colours) {
            ASSERT_NE(got, def);
            std::vector<std::vector<int>> read;
            for (int i = 0; i < count; ++i) {
                // Each colour is a separate block of four ints, copied out before it is freed; the
                // pointer array goes last.
                read.emplace_back(got[i], got[i] + 4);
                delete[] got[i];
            }
            delete[] got;
            EXPECT_EQ(read, *c.colours);
        } else {
            EXPECT_EQ(got, def);
            EXPECT_EQ(count, 1);
        }
    }
}

TEST_F(Colors, ParamColorArray2)
{
    auto s = section(*parser, L"C");
    newLines();
    // Two entries, unlike the single one in ParamColorArray, so the expected default count here is
    // 2.
    ColorParam def[2];
    for (const auto& c : arrayCases()) {
        SCOPED_TRACE(c.key);
        int count = -5;
        bool found = !c.colours;
        ColorParam* got = s->ParamColorArray2(W(c.key).c_str(), count, def, 2, found, L"", false);
        EXPECT_EQ(newLines(), c.lines);
        EXPECT_EQ(found, c.colours.has_value());
        if (c.colours) {
            ASSERT_NE(got, def);
            std::vector<std::vector<int>> read;
            for (int i = 0; i < count; ++i) read.push_back({got[i].c1, got[i].c2, got[i].c3, got[i].c4});
            // The colours lie in one block, so a single delete[] frees them, unlike the int**
            // form.
            delete[] got;
            EXPECT_EQ(read, *c.colours);
        } else {
            EXPECT_EQ(got, def);
            EXPECT_EQ(count, 2);
        }
    }
}

TEST_F(Colors, RecordedForms)
{
    bool found = false;
    int count = 0;
    {
        // The section ends with this block, so it is gone before loggedSection reads the records.
        auto s = section(*parser, L"C");
        // cA exists in the file, so it is missing from mode 0 below; mode 2 lists it as an empty
        // array with its comment.
        s->ParamColor2(L"cA", ColorParam(), found, L"no colour", false);
        EXPECT_TRUE(found);
        // One component of -1 is enough to keep this default out of mode 0, and mode 2 shows it as
        // []. cFull, with four real components, is recorded in full.
        s->ParamColor2(L"cPart", ColorParam(10, 20, 30, -1), found, L"", false);
        s->ParamColor2(L"cFull", ColorParam(10, 20, 30, 40), found, L"full", false);
        // The same -1 components are written out as [-1,-1,-1,-1] once the request is marked
        // constant.
        s->ParamColor2(L"cConst", ColorParam(), found, L"k", true);
        EXPECT_TRUE(found);
        int def[4] = {1, 2, 3, 4};
        s->ParamColor(L"cPtr", def, found, L"", false);
        s->ParamColor(L"cNull", nullptr, found, L"", false);
        int c0[4] = {1, 2, 3, 4}, c1[4] = {5, 6, 7, 8};
        int* two[] = {c0, c1};
        s->ParamColorArray(L"acTwo", count, two, 2, found, L"", false);
        // With a null default the count of 3 is not used for the record, which is an empty array.
        // A null single colour, cNull, appears in mode 2 alone.
        s->ParamColorArray(L"acNull", count, nullptr, 3, found, L"", false);
        ColorParam cp[] = {ColorParam(0, 0, 0, 255)};
        s->ParamColorArray2(L"acConst", count, cp, 1, found, L"c", true);
        // A request counts once: the same key again is the fatal error.
        EXPECT_THROW(s->ParamColor2(L"cFull", ColorParam(), found, L"", false), std::string);
    }
    {
        auto missing = section(*parser, L"Nowhere");
        ColorParam cp[] = {ColorParam(1, 2, 3, 4)};
        // The constant flag is false, yet keys of a section absent from the file are recorded in
        // mode 1 with the CONSTANT_ comment prefix, and found is false.
        missing->ParamColorArray2(L"acM", count, cp, 1, found, L"m", false);
        EXPECT_FALSE(found);
        EXPECT_EQ(count, 1);
        missing->ParamColor2(L"cM", ColorParam(1, 2, 3, 4), found, L"n", false);
        EXPECT_FALSE(found);
    }
    // Mode 0 holds the non-constant keys that were not in the file and had a default to write.
    // Keys appear in sorted order, not in the order of the requests: acNull comes before acTwo.
    EXPECT_EQ(loggedSection(*parser, dir, 0, "C"),
              "{acNull:[],acTwo:[[1,2,3,4],[5,6,7,8]],cFull:[10,20,30,40],cFull_comment_EN:'full',cPtr:[1,2,3,4]}");
    // Mode 1 holds the constants, and the prefix goes on the comment key, not on the value key.
    EXPECT_EQ(loggedSection(*parser, dir, 1, "C"),
              "{CONSTANT_acConst_comment_EN:'c',CONSTANT_cConst_comment_EN:'k',acConst:[[0,0,0,255]],cConst:[-1,-1,-1,-1]}");
    EXPECT_EQ(loggedSection(*parser, dir, 1, "Nowhere"),
              "{CONSTANT_acM_comment_EN:'m',CONSTANT_cM_comment_EN:'n',acM:[[1,2,3,4]],cM:[1,2,3,4]}");
    // Mode 2 joins both groups and adds the keys left out of them, cA, cNull and cPart, with empty
    // arrays.
    EXPECT_EQ(loggedSection(*parser, dir, 2, "C"),
              "{CONSTANT_acConst_comment_EN:'c',CONSTANT_cConst_comment_EN:'k',acConst:[[0,0,0,255]],acNull:[],"
              "acTwo:[[1,2,3,4],[5,6,7,8]],cA:[],cA_comment_EN:'no colour',cConst:[-1,-1,-1,-1],cFull:[10,20,30,40],"
              "cFull_comment_EN:'full',cNull:[],cPart:[],cPtr:[1,2,3,4]}");
}
