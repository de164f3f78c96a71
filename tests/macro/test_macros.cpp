// Macro store and registration: reads, enums, checked values, types, refs.
#include "macro_fixture.h"

#include <cmath>

#include "macro/Macros.h"
#include "macro/macroglobals.h"
#include "macro/macroreg.h"
#include "platform/textfile.h"
#include "testutil.h"

TEST_F(MacroTest, StoreReads)
{
    Macros m;
    m.values["b"] = "C:\\data\\x";
    m.values["a"] = "1";
    // With true, GetMacro returns the text without its backslashes; the stored value stays as it
    // was, as the third check shows.
    EXPECT_EQ(m.GetMacro("b", true), "C:datax");
    EXPECT_EQ(m.GetMacro("b", false), "C:\\data\\x");
    EXPECT_EQ(m.values["b"], "C:\\data\\x");
    // An absent name reads as "0", and asking for it adds no entry: NameSearch(2) below still
    // finds only two names.
    EXPECT_EQ(m.GetMacro("zz", false), std::string("0"));
    EXPECT_EQ(m.GetMacro("zz", false).size(), 1u);

    // The index counts names in sorted order, not in order of storing: "b" was stored first, yet
    // "a" is number 0. An index outside the store on either side gives "None".
    EXPECT_EQ(m.NameSearch(0), "a");
    EXPECT_EQ(m.NameSearch(1), "b");
    EXPECT_EQ(m.NameSearch(2), "None");
    EXPECT_EQ(m.NameSearch(-1), "None");

    m.values["n"] = "5";
    EXPECT_EQ(joinLines(m.GetMacroDescriptor("n")), "real|0.0|0.0|4|2");
    EXPECT_EQ(m.typeCheck("n"), "real");
    m.macroTypes["n"] = {"int", "1", "0", "4", "2"};
    EXPECT_EQ(m.typeCheck("n"), "int");
    EXPECT_TRUE(m.hasMacroType("n"));
    EXPECT_TRUE(m.hasMacroValue("n"));
    EXPECT_FALSE(m.hasPropType("n"));
    // GetType looks at property types only: n is declared int as a macro but has no property type,
    // so the default "real" comes back.
    EXPECT_EQ(m.GetType("n"), "real");
    m.propTypes["p"] = {"str", "NULL", "NULL"};
    EXPECT_EQ(m.GetType("p"), "str");

    m.refs["e"] = "";
    m.refs["r"] = "3.5";
    // CheckRef tells whether an entry exists, GetRef gives its text. An empty ref and an absent
    // one both read "No ref", so only CheckRef separates them.
    EXPECT_TRUE(m.CheckRef("e"));
    EXPECT_EQ(m.GetRef("e"), "No ref");
    EXPECT_EQ(m.GetRef("r"), "3.5");
    EXPECT_FALSE(m.CheckRef("q"));
    EXPECT_EQ(m.GetRef("q"), "No ref");

    m.comments["a"] = "note";
    EXPECT_EQ(m.GetMacroComment("a"), "note");
    EXPECT_EQ(m.GetMacroComment("b"), "");

    m.changeMacros("a", "2");
    m.changeMacros("new", "3");
    EXPECT_EQ(m.values["a"], "2");
    // changeMacros edits existing entries and creates none. count is used because values["new"]
    // would itself add the entry.
    EXPECT_EQ(m.values.count("new"), 0u);
}

TEST_F(MacroTest, DefaultSpecsFromCommaLists)
{
    // A list has up to four parts, and an absent or empty one takes its default: "2.5,,3" gives
    // 2.5, 0.0, 3 and 2. The first two parts keep their text as written, the last two become plain
    // digits, so "4.0,0x2" at the end gives 4 and 2. Six parts are refused with the first surplus
    // one, "5", in the message.
    const struct {
        const char* list;
        const char* intSpec;
        std::vector<std::string> messages;
    } cases[] = {
        {"1.0,0,4,2", "int|1.0|0|4|2", {}},
        {"2.5,,3", "int|2.5|0.0|3|2", {}},
        {"0.5,", "int|0.5|0.0|4|2", {}},
        {"", "int|1.0|0.0|4|2", {}},
        {"0.01,0,4.0,0x2", "int|0.01|0|4|2", {}},
        // A list the parts cannot take changes none of them.
        {"1,2,3,4,5,6", "int|1.0|0.0|4|2", {msg("PE036", "itol", "5")}},
        {"abc,0.1,x,1e12", "int|1.0|0.0|4|2", {msg("PE036", "itol", "abc")}},
        {"0.01,0,4.5,2", "int|1.0|0.0|4|2", {msg("PE036", "itol", "4.5")}},
        {"0.01,0,-4,2", "int|1.0|0.0|4|2", {msg("PE036", "itol", "-4")}},
        {"-0.01", "int|1.0|0.0|4|2", {msg("PE036", "itol", "-0.01")}},
    };
    for (const auto& c : cases) {
        Macros m;
        EXPECT_EQ(m.setIntSpec(c.list), c.messages.empty()) << c.list;
        EXPECT_EQ(joinLines(m.intSpec), c.intSpec) << c.list;
        EXPECT_EQ(joinLines(m.realSpec), "real|0.0|0.0|4|2");
        EXPECT_EQ(newMessages(), c.messages) << c.list;
    }
    Macros m;
    // The comma at the end opens an empty fifth part, which is let through; a fifth part with text
    // is refused, as the table shows.
    m.setRealSpec("0.0,0,4,2,");
    EXPECT_EQ(joinLines(m.realSpec), "real|0.0|0|4|2");
    EXPECT_FALSE(m.setRealSpec("1e999"));
    EXPECT_EQ(newMessages(), std::vector<std::string>{msg("PE036", "rtol", "1e999")});
}

TEST_F(MacroTest, EnumCreateCases)
{
    // The first word is the name, and each key=text pair after it adds one choice. Guillemets
    // bound the text, so it may hold "=" itself, as x=y does. A name without pairs is accepted,
    // and "1=" is a choice with no text.
    const struct {
        const char* line;
        const char* name;
        const char* values;
        const char* texts;
    } cases[] = {
        {"color 1=\xC2\xABred\xC2\xBB 2=\xC2\xAB" "blue\xC2\xBB", "color", "1|2", "red|blue"},
        // CP1251: one byte per guillemet and per letter.
        {"color 1=\xAB\xEA\xF0\xE0\xF1\xED\xFB\xE9\xBB 2=\xAB\xF1\xE8\xED\xE8\xE9\xBB", "color", "1|2",
         "\xEA\xF0\xE0\xF1\xED\xFB\xE9|\xF1\xE8\xED\xE8\xE9"},
        // UTF-8 letters ending in 0xBB or 0xAB (the Cyrillic l and Y) stay whole.
        {"m a=\xC2\xAB\xD0\xBB\xD0\xAB\xC2\xBB b=\xC2\xABx=y\xC2\xBB", "m", "a|b", "\xD0\xBB\xD0\xAB|x=y"},
        {"mode", "mode", "", ""},
        {"plain 1=red", "plain", "1", "red"},
        {"odd 1=", "odd", "1", ""},
    };
    for (const auto& c : cases) {
        MacroEnum e = enumCreate(c.line);
        EXPECT_EQ(e.name, c.name) << c.line;
        EXPECT_EQ(joinLines(e.values), c.values) << c.line;
        EXPECT_EQ(joinLines(e.texts), c.texts) << c.line;
        EXPECT_EQ(e.typeWord, "real");
        EXPECT_EQ(e.current, 0);
        EXPECT_EQ(e.auxText, "");
    }
    MacroEnum two = enumCreate("c 1=\xC2\xAB" "a\xC2\xBB 2=\xC2\xAB" "b\xC2\xBB");
    EXPECT_EQ(two.valueAt(1), "2");
    // Indexes count from 0, and one outside the list gives an empty text in either direction, so
    // callers need no bounds check before valueAt.
    EXPECT_EQ(two.valueAt(2), "");
    EXPECT_EQ(two.valueAt(-1), "");
}

// An int is judged by its value: 2.9999999999999996 is within rounding noise of 3 and is stored as
// "3", 2.999 is not and gives ME005, and 1e3 becomes "1000". The digits cannot simply go through a
// double, which has no 2^53 + 1: "0x20000000000001" has to be stored as 9007199254740993.
TEST_F(MacroTest, AddLogChecksValuesByType)
{
    // In "0x1.00000000000001p60" the last digit stands 14 places, or 56 bits, after the point, so
    // it adds 2^4 and the result is 2^60 + 16 = 1152921504606846992. In "0x4000000000000001.cp0"
    // the fraction c is 12/16 = 0.75; doubles of that size lie 1024 apart, so the fraction is
    // noise and the number rounds up to 4611686018427387906, while .8, one half, goes down to
    // 4611686018427387905. "0x3.4" is 3.25, plainly no whole number, and gives ME005.
    const struct {
        const char* type;   // "" for an undeclared macro
        const char* value;
        bool stored;
        const char* result; // stored value, or the message text
    } cases[] = {
        // A real keeps its text as written, every digit, where Python and
        // a JSON5 reader take it so; other number forms go as their
        // shortest text, and inf and nan are refused.
        {"real", "2.5", true, "2.5"},
        {"real", " 7", true, "7"},
        {"", "-3", true, "-3"},
        {"real", "1e-9", true, "1e-9"},
        {"real", "-4e-7", true, "-4e-7"},
        {"real", "0", true, "0"},
        {"real", "10", true, "10"},
        {"real", "3.14159265358979", true, "3.14159265358979"},
        {"real", "210000.5", true, "210000.5"},
        {"real", "123456789.99", true, "123456789.99"},
        {"real", "1.23456789e-8", true, "1.23456789e-8"},
        {"real", "1.0000001", true, "1.0000001"},
        {"real", "9007199254740993", true, "9007199254740993"},
        {"real", "+2.50", true, "+2.50"},
        {"real", ".5", true, ".5"},
        {"real", "5.", true, "5."},
        {"real", "0.5", true, "0.5"},
        {"real", "007", true, "7"},
        {"real", "0100", true, "100"},
        {"real", "-007.5", true, "-7.5"},
        {"real", "0x1p3", true, "8"},
        {"real", "0X10", true, "16"},
        {"real", "inf", false, "ME002"},
        {"real", "-Infinity", false, "ME002"},
        {"real", "nan", false, "ME002"},
        {"", "NAN", false, "ME002"},
        {"real", "abc", false, "ME002"},
        {"", "abc", false, "ME002"},
        {"real", "1e999", false, "ME002"},
        {"real", " \t ", false, "ME001"},
        {"int", "", false, "ME001"},
        {"int", "abc", false, "ME002"},
        // An int takes whole numbers, whatever their form, and keeps each as
        // its plain digits; a number within rounding noise of a whole number
        // is that number. Any other number is ME005.
        {"int", "12", true, "12"},
        {"int", "-3", true, "-3"},
        {"int", "+4", true, "4"},
        {"int", "-0", true, "0"},
        {"int", "007", true, "7"},
        {"int", "3.000000", true, "3"},
        {"int", "4.0", true, "4"},
        {"int", "2.", true, "2"},
        {"int", ".0", true, "0"},
        {"int", "1e3", true, "1000"},
        {"int", "-2.5E2", true, "-250"},
        {"int", "0x10", true, "16"},
        {"int", "2.9999999999999996", true, "3"},   // 0.3/0.1
        {"int", "5.999999999999999", true, "6"},
        {"int", "-2.9999999999999996", true, "-3"},
        {"int", "9.9999999999999999", true, "10"},
        {"int", "1e-12", true, "0"},
        {"int", "12345678901234567890123", true, "12345678901234567890123"},
        // An exponent form keeps every digit as well.
        {"int", "91162137079657887e2", true, "9116213707965788700"},
        {"int", "9.007199254740993e15", true, "9007199254740993"},
        {"int", "-1.5E1", true, "-15"},
        {"int", "2.9999999999999996e0", true, "3"},
        {"int", "1e-400", true, "0"},
        // Hexadecimal keeps every digit too, beyond what a double holds.
        {"int", "0x20000000000001", true, "9007199254740993"},
        {"int", "-0X20000000000001", true, "-9007199254740993"},
        {"int", " +0x7fffffffffffffffff", true, "2361183241434822606847"},
        {"int", "0x20000000000001p3", true, "72057594037927944"},
        {"int", "0x1.00000000000001p60", true, "1152921504606846992"},
        {"int", "0x1.8p1", true, "3"},
        {"int", "0x.8P1", true, "1"},
        {"int", "0x2.fffffffffffffp0", true, "3"},
        {"int", "0x4000000000000001.cp0", true, "4611686018427387906"},
        {"int", "0x4000000000000001.8p0", true, "4611686018427387905"},
        {"int", "0x1.8p0", false, "ME005"},
        {"int", "0x3.4", false, "ME005"},
        {"int", "15e-1", false, "ME005"},
        {"int", "2.5", false, "ME005"},
        {"int", "2.7", false, "ME005"},
        {"int", "2.999", false, "ME005"},
        {"int", "2.000001", false, "ME005"},
        {"int", "-0.5", false, "ME005"},
        {"int", "1e-3", false, "ME005"},
        {"int", "inf", false, "ME005"},
        {"int", "nan", false, "ME005"},
        {"int", "1e999", false, "ME002"},
        {"int", "3 apples", false, "ME002"},
        {"str", "abc def", true, "abc def"},
        {"astr", "", false, "ME001"},
        {"astr", "x", true, "x"},
        {"jstr", "[1, 2]", true, "[1, 2]"},
    };
    for (const auto& c : cases) {
        Macros m;
        // An undeclared macro is left without a type and is then checked as a real: "abc" gives
        // ME002 and "-3" is stored.
        if (*c.type) {
            ASSERT_TRUE(m.AddTypeLog("v", c.type));
        }
        // Discards anything the declaration logged, so that msgs below holds the messages of
        // AddLog alone.
        newMessages();
        EXPECT_EQ(m.AddLog(c.value, "v"), c.stored) << c.type << " " << c.value;
        std::vector<std::string> msgs = newMessages();
        if (c.stored) {
            EXPECT_EQ(m.values["v"], c.result) << c.value;
            EXPECT_TRUE(msgs.empty());
        } else {
            EXPECT_EQ(m.values.count("v"), 0u) << c.value;
            ASSERT_EQ(msgs.size(), 1u) << c.value;
            // ME001 is for a blank value and carries the name alone; the other codes carry the
            // name and the refused text.
            EXPECT_EQ(msgs[0], std::string(c.result) == "ME001" ? msg("ME001", "v") : msg(c.result, "v", c.value));
        }
    }
}

// macroRealText writes six decimals when that text reads back as the same number, and otherwise
// the shortest exact text. The loop checks the way back through macroNumber, the table below it
// the texts themselves.
TEST(MacroRealText, TextReadsBackAsTheSameNumber)
{
    for (double v : {1e-7, -2.5e-300, 4.9e-324, 5e-7, 6e-7, 123.25, 1e20}) {
        std::string t = macroRealText(v);
        double back = 0;
        ASSERT_TRUE(macroNumber(t, back)) << t;
        // At six decimals a number below 5e-7 would come out as zero, so it must read back
        // exactly. From there up the loop asks only that the text does not read as zero.
        if (std::abs(v) < 5e-7) {
            EXPECT_EQ(back, v) << t;
        }
        EXPECT_NE(back, 0.0) << t;
    }
    EXPECT_EQ(macroRealText(5e-7), "5e-07");
    // Six decimals that read back as another number give the exact text.
    struct Case { double v; const char* text; };
    // 0.1234567 would be 0.123457 at six decimals, another number, so its full digits are given,
    // while 123.25 keeps "123.250000". The double nearest to 1e23 is 99999999999999991611392; the
    // text shows the shortest digits filled up with zeros instead. -0.0 has to be compared as text
    // because it equals 0.0 as a number.
    const Case cases[] = {
        {6e-7, "6e-07"},
        {1.26e-6, "1.26e-06"},
        {1.5e-9, "1.5e-09"},
        {0.1234567, "0.1234567"},
        {123.25, "123.250000"},
        {2.5, "2.500000"},
        {0.1, "0.100000"},
        {1e20, "100000000000000000000.000000"},
        // Above 2^53 the digits of the shortest text, not the double's expansion.
        {3e30, "3000000000000000000000000000000.000000"},
        {1e23, "100000000000000000000000.000000"},
        {-1e38, "-100000000000000000000000000000000000000.000000"},
        {9007199254740992.0, "9007199254740992.000000"},
        {123456789012345678901.0, "123456789012345680000.000000"},  // the shortest text would be 123456789012345683968
        {-0.0, "-0.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(macroRealText(c.v), c.text) << c.v;
}

TEST_F(MacroTest, AddTypeLogCompletesDescriptors)
{
    // Fields left out take 0.0, 0.0, 4 and 2, and the last two are stored as plain digits, so "4.0
    // 0x2" becomes 4 and 2. Blanks, tabs and line ends all part the fields. The codes tell
    // refusals apart: PE012 for an unknown type word, PE036 for a field that cannot be taken,
    // ME001 for a blank descriptor.
    const struct {
        const char* descriptor;
        const char* parts;    // nullptr: refused
        std::string message;  // when refused
    } cases[] = {
        {"real", "real|0.0|0.0|4|2", ""},
        {"int 2", "int|2|0.0|4|2", ""},
        {"real 0.1 0.01", "real|0.1|0.01|4|2", ""},
        {"real 0 0 4.0 0x2", "real|0|0|4|2", ""},
        {"str\t1\n2 3 4", "str|1|2|3|4", ""},
        // A type is a whole word, with at most four fields it can take.
        {"rea", nullptr, msg("PE012", "rea")},
        {"jst", nullptr, msg("PE012", "jst")},
        {"float", nullptr, msg("PE012", "float")},
        {"str\t1\n2 3 4 5", nullptr, msg("PE036", "x", "5")},
        {"real fine", nullptr, msg("PE036", "x", "fine")},
        {"real 1e999", nullptr, msg("PE036", "x", "1e999")},
        {"real -0.1", nullptr, msg("PE036", "x", "-0.1")},
        {"real 0 0 4.5 2", nullptr, msg("PE036", "x", "4.5")},
        {"real 0 0 -4 2", nullptr, msg("PE036", "x", "-4")},
        {"  ", nullptr, msg("ME001", "x")},
    };
    for (const auto& c : cases) {
        Macros m;
        EXPECT_EQ(m.AddTypeLog("x", c.descriptor), c.parts != nullptr) << c.descriptor;
        std::vector<std::string> msgs = newMessages();
        if (c.parts) {
            EXPECT_EQ(joinLines(m.macroTypes["x"]), c.parts);
            EXPECT_TRUE(msgs.empty());
        } else {
            EXPECT_EQ(m.macroTypes.count("x"), 0u);
            EXPECT_EQ(msgs, std::vector<std::string>{c.message}) << c.descriptor;
        }
    }
}

TEST_F(MacroTest, AddPTypeLogPadsWithNull)
{
    Macros m;
    // A property descriptor has three parts, and those left out become "NULL", not a number as for
    // macro types.
    EXPECT_TRUE(m.AddPTypeLog("p", "str"));
    EXPECT_EQ(joinLines(m.propTypes["p"]), "str|NULL|NULL");
    EXPECT_TRUE(m.AddPTypeLog("p", "real 1"));
    EXPECT_EQ(joinLines(m.propTypes["p"]), "real|1|NULL");
    EXPECT_TRUE(m.AddPTypeLog("q", "int 1 0"));
    EXPECT_EQ(joinLines(m.propTypes["q"]), "int|1|0");
    EXPECT_FALSE(m.AddPTypeLog("p", "bogus"));
    EXPECT_FALSE(m.AddPTypeLog("p", ""));
    EXPECT_FALSE(m.AddPTypeLog("p", "in"));
    EXPECT_FALSE(m.AddPTypeLog("p", "int a"));
    EXPECT_FALSE(m.AddPTypeLog("p", "int 1 2 3"));
    EXPECT_EQ(newMessages(), (std::vector<std::string>{msg("PE011", "bogus"), msg("ME001", "p"), msg("PE011", "in"),
                                                       msg("PE036", "p", "a"), msg("PE036", "p", "3")}));
    // p still has its declaration "real 1": none of the refused calls touched it.
    EXPECT_EQ(joinLines(m.propTypes["p"]), "real|1|NULL");
}

TEST_F(MacroTest, AddRefByPropertyType)
{
    // A ref is a number and, after a blank or tab, a tolerance that sets the decimals: 0.01 turns
    // 2.71828 into 2.72, and 1 leaves none. Without a tolerance a real gets three decimals,
    // 3.14159 giving 3.142, and an undeclared property counts as real. An int keeps its digits and
    // a str its text. PE013 names a refused number, PE015 a refused tolerance, which is all that
    // follows the number, as "1e-3 extra" shows.
    const struct {
        const char* ptype;  // "" for undeclared
        const char* ref;
        const char* stored; // nullptr: nothing stored
        std::string message;
    } cases[] = {
        {"", "3.14159", "3.142", ""},
        // A value's digits, rounded by the tolerance only.
        {"", "35273.36860670194 0.00001", "35273.36861", ""},
        {"", "1234.56789 0.00001", "1234.56789", ""},
        {"", "9007199254740993", "9007199254740993.000", ""},
        {"real", "3e30 1", "3000000000000000000000000000000", ""},
        {"int", "9007199254740993", "9007199254740993", ""},
        {"real", "2.71828 0.01", "2.72", ""},
        {"real", "abc", nullptr, msg("PE013", "real", "abc")},
        {"real", "1e999", nullptr, msg("PE013", "real", "1e999")},
        {"real", "2.5 tol", nullptr, msg("PE015", "p", "tol")},
        {"int", "3", "3", ""},
        {"int", "3.5", nullptr, msg("PE013", "int", "3.5")},
        {"int", "x", nullptr, msg("PE013", "int", "x")},
        // A text reference is kept whole; a tab parts a number from its
        // tolerance as a blank does; inf, nan and a tolerance that is no
        // number are refused for an int as for a real.
        {"str", "abc def", "abc def", ""},
        {"str", " \tstainless  steel\t", "stainless  steel", ""},
        {"real", "2.71828\t0.01", "2.72", ""},
        {"real", "2.71828 \t 0.01 ", "2.72", ""},
        {"real", "inf", nullptr, msg("PE013", "real", "inf")},
        {"real", "nan 0.01", nullptr, msg("PE013", "real", "nan")},
        {"real", "2.5 inf", nullptr, msg("PE015", "p", "inf")},
        {"int", "12 0,01", nullptr, msg("PE015", "p", "0,01")},
        {"int", "12 1e400", nullptr, msg("PE015", "p", "1e400")},
        {"int", "12\t1e-3 extra", nullptr, msg("PE015", "p", "1e-3 extra")},
        {"int", "inf", nullptr, msg("PE013", "int", "inf")},
    };
    for (const auto& c : cases) {
        Macros m;
        if (*c.ptype) {
            ASSERT_TRUE(m.AddPTypeLog("p", c.ptype));
        }
        EXPECT_EQ(m.AddRef("p", c.ref), c.stored != nullptr) << c.ref;
        std::vector<std::string> msgs = newMessages();
        if (c.stored) {
            EXPECT_EQ(m.refs["p"], c.stored) << c.ref;
            EXPECT_TRUE(msgs.empty()) << c.ref;
        } else {
            EXPECT_EQ(m.refs.count("p"), 0u) << c.ref;
            ASSERT_EQ(msgs.size(), 1u) << c.ref;
            EXPECT_EQ(msgs[0], c.message);
        }
    }
    // Where the ref line stands ends the message.
    Macros m;
    // The third argument goes into the message after " : " and does not make the ref any more
    // acceptable.
    EXPECT_FALSE(m.AddRef("p", "12.3456 0,01", "line 7 of d.orv: p 12.3456 0,01"));
    EXPECT_FALSE(m.AddRef("p", "x 0.01", "line 8 of d.orv: p x 0.01"));
    EXPECT_EQ(newMessages(), (std::vector<std::string>{msg("PE015", "p", "0,01 : line 7 of d.orv: p 12.3456 0,01"),
                                                       msg("PE013", "real", "x : line 8 of d.orv: p x 0.01")}));
    EXPECT_TRUE(m.refs.empty());
}

// A later record of the same name replaces the first: an edited choice list
// is taken at the next parse.
TEST_F(MacroTest, AddEnumReplacesTheRecordAndCommentsReplace)
{
    Macros m;
    m.AddEnum("c", enumCreate("c 1=\xC2\xAB" "a\xC2\xBB"));
    m.GetEnumRecord("c")->current = 0;
    m.AddEnum("c", enumCreate("c 7=\xC2\xAB" "z\xC2\xBB 8=\xC2\xAB" "y\xC2\xBB"));
    // GetEnumRecord gives null for an unknown name, as for "d" below, so the test stops here
    // before the pointer is used.
    ASSERT_NE(m.GetEnumRecord("c"), nullptr);
    EXPECT_EQ(joinLines(m.GetEnumRecord("c")->values), "7|8");
    EXPECT_EQ(m.GetEnumRecord("d"), nullptr);
    m.GetEnumRecord("c")->current = 0;

    m.AddCommLog("v", "first");
    m.AddCommLog("v", "");
    // An empty comment is a value as well and replaces "first". at throws on an absent key, so an
    // erased entry would fail the test.
    EXPECT_EQ(m.comments.at("v"), "");

    Macros copy = m;
    EXPECT_EQ(copy.enums.size(), 1u);
    EXPECT_EQ(copy.comments.size(), 1u);
}

// An expansion or a creation checks the type of every word: within one
// operation the trace is opened once, and keeps every line.
TEST_F(MacroTest, TypeChecksOfAnOperationShareOneTraceWriter)
{
    Macros store;
    store.macroTypes["n"] = {"int", "1.0", "0.0", "4", "2"};
    orvtest::OpenCounter counter(dir, "typeCheck.txt");
    {
        // The session lasts until the inner brace. Ending it before the count and the reading lets
        // both see the finished trace.
        Macros::TraceSession session;
        for (int i = 0; i < 500; ++i) {
            EXPECT_EQ(store.typeCheck("n"), "int");
            EXPECT_EQ(store.typeCheck("x"), "real");
        }
    }
    EXPECT_EQ(counter.opens(), 1);
    std::vector<std::string> lines;
    ASSERT_TRUE(orv::readLines(dir + "/typeCheck.txt", lines));
    // 500 rounds with two checks each give 1000 lines; fewer would mean that lines were lost, for
    // example by reopening the file and emptying it.
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines[0], "n TYPE FOUND: int");
    EXPECT_EQ(lines[1], "x Default Type");
}
