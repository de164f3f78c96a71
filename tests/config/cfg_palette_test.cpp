// Palette, palette-array and scale getters: value types, error-log lines, recorded forms.
#include <optional>

#include "cfg_logview.h"
#include "cfg_palette.h"

using namespace cfgtest;

namespace {

const char* const kFile = R"({
  P: {
    pA: {sName: 'Rainbow', iIndex: 2, arColorSet: [[0, 0, 0, 255, 255], [1, 255, 0, 0, 255]], extra: 1},
    pB: {sName: 'x', arColorSet: []},
    pC: {sName: 'x', iIndex: 'two', arColorSet: [[0.5, 127.9, -0.5, 0, 1]]},
    pD: {sName: 5, iIndex: 1, arColorSet: [[0, 1, 2, 3], 'skip', [1, 1, 2, 3, 4]]},
    pE: {sName: 'x', iIndex: 1, arColorSet: 5},
    pF: [1],
    pG: {sName: 'x', iIndex: 1, arColorSet: [[0, 'r', 0, 0, 0]]},
    pH: {sName: 'x', iIndex: 1e10, arColorSet: []},
    apA: [{sName: 'a', iIndex: 0, arColorSet: [[0, 1, 2, 3, 4]]}, 7,
          {sName: 3, iIndex: 'i', arColorSet: []}, {sName: 'b', iIndex: 1, arColorSet: 'x'}, {sName: 'c'}],
    apB: {}, apC: [{sName: 'a', iIndex: 0, arColorSet: [[0, 'x', 2, 3, 4]]}], apD: [],
    vA: {sPaletteName: 'Rainbow', aiTunes: [1, 2, 3, 4, 10, 5], arRange: [0, 100], arScaleMarks: [0, 50, 100]},
    vB: {sPaletteName: 'R', aiTunes: [1, 2, 3, 4, 10], arRange: [0, 100], arScaleMarks: []},
    vC: {sPaletteName: 1, aiTunes: [1, 2, 3, 4, 10.7, 5], arRange: [-1.5, 1e-7], arScaleMarks: []},
    vD: {sPaletteName: 'R', aiTunes: [1, 2, 3, 4, 10, 5], arRange: [0, 100]},
    vE: {sPaletteName: 'R', aiTunes: [1, 2, 3, 4, 'x', 5], arRange: [0, 100], arScaleMarks: []},
    vF: {sPaletteName: 'R', aiTunes: [1, 2, 3, 4, 10, 5], arRange: [0], arScaleMarks: []},
    vG: 5,
    vH: {sPaletteName: 'R', aiTunes: [1, 2, 3, 4, 10, 5], arRange: [0, 100], arScaleMarks: [1, null]},
  },
})";

// Expected when a member is there but its shape is wrong; an absent key gets noKeyLine instead.
std::string notPalette(const std::string& key) { return "Value is not palette for key \"" + key + "\"\n"; }
std::string notPalettes(const std::string& key) { return "Value is not array of palette for key \"" + key + "\"\n"; }
std::string notScale(const std::string& key) { return "Value is not scale for key \"" + key + "\"\n"; }

class Palettes : public CfgTest {
protected:
    void SetUp() override
    {
        // open() needs the folder that the base creates, so this call comes first.
        CfgTest::SetUp();
        parser = open(kFile);
    }
    std::unique_ptr<CfgParser> parser;
};

// name|index|value:c1,c2,c3,c4;... of a palette, freed afterwards.
std::string describe(PaletteParam* p)
{
    if (!p) return "null";
    std::string s = toNarrow(p->getName()) + "|" + std::to_string(p->getIndex()) + "|";
    double* values = nullptr;
    ColorParam* colors = nullptr;
    int n = -1;
    // getColorSet allocates both arrays for the caller, hence the delete[] below. The palette
    // itself is not released here.
    p->getColorSet(values, colors, n);
    for (int i = 0; i < n; ++i)
        s += json5::numberText(values[i]) + ":" + std::to_string(colors[i].c1) + "," + std::to_string(colors[i].c2) +
             "," + std::to_string(colors[i].c3) + "," + std::to_string(colors[i].c4) + ";";
    delete[] values;
    delete[] colors;
    return s;
}

}  // namespace

TEST_F(Palettes, GetPalette)
{
    struct Case {
        const char* key;
        std::optional<std::string> palette;
        std::string lines;
    };
    // Components lose their fraction toward zero, so 127.9 gives 127 and -0.5 gives 0, and a text
    // as iIndex becomes -1 without a line. In pD the number as name becomes an empty name; the
    // four-number point and 'skip' keep their places as value 0 with four components of -1, so the
    // set still has three points. pB lacks iIndex, pE answers the default without a line, and the
    // index of pH is beyond int.
    const std::vector<Case> cases = {
        {"pA", "Rainbow|2|0:0,0,255,255;1:255,0,0,255;", ""},
        {"pC", "x|-1|0.5:127,0,0,1;", ""},
        // Points of another length than five are skipped with a line; others quietly.
        {"pD", "|1|0:-1,-1,-1,-1;0:-1,-1,-1,-1;1:1,2,3,4;", notPalette("pD")},
        {"pB", std::nullopt, notPalette("pB")},
        {"pE", std::nullopt, ""},
        {"pF", std::nullopt, notPalette("pF")},
        // Items that cannot be read answer the default instead of throwing.
        {"pG", std::nullopt, notPalette("pG")},
        {"pH", std::nullopt, notPalette("pH")},
        {"pZ", std::nullopt, noKeyLine("pZ")},
        {"vA", std::nullopt,
         badPrefixLine("vA", "p")},
    };
    auto s = section(*parser, L"P");
    newLines();
    PaletteParam def;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Starts as the opposite of the expected answer, so the getter has to write it in both
        // outcomes.
        bool found = !c.palette;
        PaletteParam* got = s->ParamPalette(W(c.key).c_str(), &def, found, L"", false);
        EXPECT_EQ(newLines(), c.lines);
        EXPECT_EQ(found, c.palette.has_value());
        if (c.palette) {
            // A decoded palette is a new object that the test must release, while def stays the
            // test's own.
            ASSERT_NE(got, &def);
            EXPECT_EQ(describe(got), *c.palette);
            releasePalette(got);
        } else {
            EXPECT_EQ(got, &def);
        }
    }
}

TEST_F(Palettes, GetPaletteArray)
{
    auto s = section(*parser, L"P");
    newLines();
    PaletteParam* def[1] = {nullptr};
    int count = -1;
    bool found = false;
    // An item that is no usable palette leaves a null at its place, so positions and the count of
    // five are kept. The third item has a number as name and a text as index, and is still a
    // palette, with an empty name and index -1.
    PaletteParam** got = s->ParamPaletteArray(L"apA", count, def, 1, found, L"", false);
    EXPECT_TRUE(found);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(describe(got[0]), "a|0|0:1,2,3,4;");
    EXPECT_EQ(got[1], nullptr);
    EXPECT_EQ(describe(got[2]), "|-1|");
    EXPECT_EQ(got[3], nullptr);
    EXPECT_EQ(got[4], nullptr);
    for (int i = 0; i < count; ++i) releasePalette(got[i]);
    delete[] got;
    // The lines name the key of the list, not the item, so the five are alike.
    EXPECT_EQ(newLines(), notPalettes("apA") + notPalettes("apA") + notPalettes("apA") + notPalettes("apA") +
                              notPalettes("apA"));

    // Unlike the unusable items of apA, a colour component that is a text, as in apC, makes the
    // whole list answer the default. So does the object in apB.
    for (const char* key : {"apB", "apC"}) {
        found = true;
        EXPECT_EQ(s->ParamPaletteArray(W(key).c_str(), count, def, 1, found, L"", false), def) << key;
        EXPECT_FALSE(found);
        // count held 5 after apA, so 1 shows that the getter wrote the length of the default.
        EXPECT_EQ(count, 1);
        EXPECT_EQ(newLines(), notPalettes(key));
    }
    got = s->ParamPaletteArray(L"apD", count, def, 1, found, L"", false);
    EXPECT_TRUE(found);
    EXPECT_EQ(count, 0);
    delete[] got;
    // pA is in the section, but without the prefix ap this getter refuses it.
    EXPECT_EQ(s->ParamPaletteArray(L"pA", count, def, 1, found, L"", false), def);
    EXPECT_EQ(newLines(), badPrefixLine("pA", "ap"));
}

TEST_F(Palettes, ParamScale)
{
    auto s = section(*parser, L"P");
    newLines();
    bool found = false;
    ScaleParam* got = s->ParamScale(L"vA", nullptr, found, L"", false);
    ASSERT_TRUE(found);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(toNarrow(got->getPaletteName()), "Rainbow");
    // aiTunes is read by position: 1, 2, 3, 4, 10, 5 are the two types, the mark type, the
    // direction, the gradations and the uniform marks.
    EXPECT_EQ(got->getType1(), 1);
    EXPECT_EQ(got->getType2(), 2);
    EXPECT_EQ(got->getMarkType(), 3);
    EXPECT_EQ(got->getScaleDirection(), 4);
    EXPECT_EQ(got->getNumberOfColorGradations(), 10);
    EXPECT_EQ(got->getNumberOfUniformScaleMarks(), 5);
    EXPECT_EQ(got->getStart(), 0);
    EXPECT_EQ(got->getEnd(), 100);
    int marks = 0;
    double* m = got->getListOfScaleMarks(marks);
    EXPECT_EQ(std::vector<double>(m, m + marks), (std::vector<double>{0, 50, 100}));
    releaseScale(got);
    EXPECT_EQ(newLines(), "");

    // A name that is no text: the line, an empty name, still a scale.
    got = s->ParamScale(L"vC", nullptr, found, L"", false);
    ASSERT_TRUE(found);
    EXPECT_EQ(toNarrow(got->getPaletteName()), "");
    // 10.7 in aiTunes is cut to 10, while the range keeps its fractions.
    EXPECT_EQ(got->getNumberOfColorGradations(), 10);
    EXPECT_EQ(got->getStart(), -1.5);
    EXPECT_EQ(got->getEnd(), 1e-7);
    got->getListOfScaleMarks(marks);
    EXPECT_EQ(marks, 0);
    releaseScale(got);
    EXPECT_EQ(newLines(), notScale("vC"));

    ScaleParam def(L"d", nullptr, 0, 0, 0, 0, 0, 0, 1, 2, 3);
    // Each key has one flaw: vB five numbers in aiTunes instead of six, vD no arScaleMarks, vE a
    // text among the numbers, vF a range of one number, vG a number as the value, vH a null mark.
    // Unlike a wrong name, each of these costs the whole scale.
    for (const char* key : {"vB", "vD", "vE", "vF", "vG", "vH"}) {
        found = true;
        EXPECT_EQ(s->ParamScale(W(key).c_str(), &def, found, L"", false), &def) << key;
        EXPECT_FALSE(found) << key;
        EXPECT_EQ(newLines(), notScale(key));
    }
    int none = -1;
    // def is a local object, so the test frees its mark array and its name through the getters.
    delete[] def.getListOfScaleMarks(none);
    delete[] def.getPaletteName();
}

TEST_F(Palettes, ValueTypesShareOnCopy)
{
    double values[] = {0, 1};
    ColorParam colors[] = {ColorParam(1, 2, 3, 4), ColorParam(5, 6, 7, 8)};
    PaletteParam* a = new PaletteParam(values, colors, 2, 7, L"name");
    values[0] = 9;  // the palette keeps its own copy
    PaletteParam b;
    b = *a;
    // Equal pointers show that assignment shares the storage of the name instead of copying it, so
    // the one releasePalette below serves both a and b.
    EXPECT_EQ(b.getName(), a->getName());
    EXPECT_EQ(describe(&b), "name|7|0:1,2,3,4;1:5,6,7,8;");
    releasePalette(a);
}

TEST_F(Palettes, RecordedForms)
{
    double values[] = {0.5};
    ColorParam colors[] = {ColorParam(1, 2, 3, 4)};
    PaletteParam* pal = new PaletteParam(values, colors, 1, 2, L"x");
    double marks[] = {0, 50};
    // The order of arguments differs from the recorded form: 0 and 100, the range, come before 10
    // and 5, which are recorded as the last two numbers of aiTunes.
    ScaleParam* scale = new ScaleParam(L"R", marks, 2, 1, 2, 3, 4, 0, 100, 10, 5);
    bool found = false;
    int count = 0;
    {
        auto s = section(*parser, L"P");
        // A null default and a key that is not there: the empty object is recorded.
        EXPECT_EQ(s->ParamPalette(L"pNone", nullptr, found, L"", false), nullptr);
        EXPECT_FALSE(found);
        // The palette read from the file is a new object and is released at once; the default pal
        // is what gets recorded.
        releasePalette(s->ParamPalette(L"pA", pal, found, L"pal", false));
        EXPECT_TRUE(found);
        PaletteParam* two[] = {pal, pal};
        // With an empty comment text the record gets no comment member, unlike vConst below.
        s->ParamPaletteArray(L"apConst", count, two, 2, found, L"", true);
        EXPECT_EQ(count, 2);
        s->ParamScale(L"vConst", scale, found, L"sc", true);
        s->ParamScale(L"vNone", nullptr, found, L"", false);
    }
    {
        auto missing = section(*parser, L"Nowhere");
        EXPECT_EQ(missing->ParamPalette(L"pM", pal, found, L"m", false), pal);
        EXPECT_FALSE(found);
        missing->ParamPaletteArray(L"apM", count, nullptr, 0, found, L"", false);
    }
    const std::string palForm = "{arColorSet:[[0.5,1,2,3,4]],iIndex:2,sName:'x'}";
    const std::string scaleForm = "{aiTunes:[1,2,3,4,10,5],arRange:[0,100],arScaleMarks:[0,50],sPaletteName:'R'}";
    // Constant requests are absent from mode 0. pA shows the one point of the default, not the two
    // points of the file.
    EXPECT_EQ(loggedSection(*parser, dir, 0, "P"), "{pA:" + palForm + ",pA_comment_EN:'pal',pNone:{},vNone:{}}");
    EXPECT_EQ(loggedSection(*parser, dir, 1, "P"),
              "{CONSTANT_vConst_comment_EN:'sc',apConst:[" + palForm + "," + palForm + "],vConst:" + scaleForm + "}");
    // On a missing section the comment member keeps the caller's constant flag.
    EXPECT_EQ(loggedSection(*parser, dir, 1, "Nowhere"), "{apM:[],pM:" + palForm + ",pM_comment_EN:'m'}");
    // Both objects served as defaults in several requests, so they are released only after the
    // last export.
    releasePalette(pal);
    releaseScale(scale);
}
