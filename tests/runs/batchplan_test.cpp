// Batch plans from "list" and "loop" lines: values, iteration counts and refusals.
#include <gtest/gtest.h>

#include "macro/Macros.h"
#include "runs/batchplan.h"

namespace {

Macros storeWithEnum()
{
    Macros m;
    m.AddEnum("mat", enumCreate("mat steel=\xC2\xABSteel\xC2\xBB alu=\xC2\xAB" "Alu\xC2\xBB wood=\xC2\xABWood\xC2\xBB"));
    return m;
}

// The enum mat and the macros the plans below set: numbers (no type line)
// and texts s, m, j (jstr) and a (astr).
Macros planStore()
{
    Macros m = storeWithEnum();
    for (const char* name : {"s", "m"})
        m.AddTypeLog(name, "str");
    m.AddTypeLog("j", "jstr");
    m.AddTypeLog("a", "astr");
    for (const char* name : {"x", "t", "u", "v", "gap", "w", "e", "s", "m", "j", "a", "E"})
        m.AddLog("1", name);
    return m;
}

struct PlanCase {
    const char* name;
    std::vector<std::string> list, loop;
    BatchVars expected;
    int iterations;
};

TEST(BatchPlan, ValuesAndIterationCounts)
{
    const std::vector<PlanCase> cases = {
        {"list and loop", {"x 1 2 3"}, {"t 0 0.5 3"},
         {{"t", {"0", "0.5", "1", "1.5"}}, {"x", {"1", "2", "3"}}}, 4},
        {"pairs run on", {}, {"t 1 1 2 10 1"}, {{"t", {"1", "2", "3", "13"}}}, 4},
        {"a zero count", {}, {"t 5 1 0"}, {{"t", {"5"}}}, 1},
        {"a negative count", {}, {"t 5 1 -3 2 1"}, {{"t", {"5", "7"}}}, 2},
        {"start as written", {}, {"t 1e1 0.25 1"}, {{"t", {"1e1", "10.25"}}}, 2},
        {"an enum value", {"m mat[2] mat[0]"}, {}, {{"m", {"wood", "steel"}}}, 2},
        // A quoted value runs to the quote that a blank or the line's end
        // follows: blanks and inner quotes are its own.
        {"quoted words", {"s \"abc\" \"a b\" p,q \"say \"hi\"\" \"\"  \"\"\"\"  \"C:\\t\\n\""}, {},
         {{"s", {"abc", "a b", "p,q", "say \"hi\"", "", "\"\"", "C:\\t\\n"}}}, 7},
        {"a quoted jstr", {"s \"{\"k\": 1}\"\t\"a\tb\""}, {}, {{"s", {"{\"k\": 1}", "a\tb"}}}, 2},
        {"inner quotes in pairs before blanks", {"s \"say \"hi\" now\" \"a \"b\" \"c\" d\""}, {},
         {{"s", {"say \"hi\" now", "a \"b\" \"c\" d"}}}, 2},
        {"a quoted enum reference is a text", {"s \"mat[1]\""}, {}, {{"s", {"mat[1]"}}}, 1},
        // On a jstr or astr line a value from { or [ runs to its bracket.
        {"jstr values", {"j {\"k\": 1} {\"k\": \"a } b\", \"l\": [1, {\"m\": 2}]}"}, {},
         {{"j", {"{\"k\": 1}", "{\"k\": \"a } b\", \"l\": [1, {\"m\": 2}]}"}}}, 2},
        {"astr values", {"a [1, 2] ['a ]', \"b\\\" c\"]"}, {}, {{"a", {"[1, 2]", "['a ]', \"b\\\" c\"]"}}}, 2},
        // An apostrophe within an item is a letter, as in the edit block.
        {"an apostrophe in an astr item", {"a [O'Brien, Smith] [Jones]"}, {},
         {{"a", {"[O'Brien, Smith]", "[Jones]"}}}, 2},
        {"an apostrophe in a jstr text", {"j {\"name\": \"O'Brien\"} {\"k\": 'a]'}"}, {},
         {{"j", {"{\"name\": \"O'Brien\"}", "{\"k\": 'a]'}"}}}, 2},
        {"a jstr's quoted and plain values", {"j \"{\"k\": 1}\" 5"}, {}, {{"j", {"{\"k\": 1}", "5"}}}, 2},
        {"tabs split words", {"x\t1\t2"}, {}, {{"x", {"1", "2"}}}, 2},
        {"loop replaces list, list still counts", {"t 1 2 3 4 5"}, {"t 0 1 1"}, {{"t", {"0", "1"}}}, 5},
        {"a later list line replaces", {"x 1 2 3", "x 7"}, {}, {{"x", {"7"}}}, 3},
        {"no lines", {}, {}, {}, 0},
        // Each value is start + k * step worked out exactly in decimal,
        // written as its shortest text: no six-decimal cut, no float noise.
        {"a fine step", {}, {"gap 1.0000001 0.0000001 2"}, {{"gap", {"1.0000001", "1.0000002", "1.0000003"}}}, 3},
        {"a fine step on a large start", {}, {"x 1234.5678912 0.0000001 2"},
         {{"x", {"1234.5678912", "1234.5678913", "1234.5678914"}}}, 3},
        {"tenths without noise", {}, {"w 0.1 0.1 3"}, {{"w", {"0.1", "0.2", "0.3", "0.4"}}}, 4},
        {"a negative step through zero", {}, {"w 0.2 -0.1 3"}, {{"w", {"0.2", "0.1", "0", "-0.1"}}}, 4},
        {"small values in the exponent form", {}, {"e 8.85e-9 1e-11 1"}, {{"e", {"8.85e-9", "8.86e-09"}}}, 2},
        {"large values in the exponent form", {}, {"e 1e22 1e22 1"}, {{"e", {"1e22", "2e+22"}}}, 2},
        // Written without an exponent, every value goes without one.
        {"a modulus sweep", {}, {"E 100000 100000 2"}, {{"E", {"100000", "200000", "300000"}}}, 3},
        {"small fixed steps", {}, {"t 0.00001 0.00001 1"}, {{"t", {"0.00001", "0.00002"}}}, 2},
        {"exact across pairs", {}, {"t 0.1 0.2 1 0.0000001 1"}, {{"t", {"0.1", "0.3", "0.3000001"}}}, 3},
        {"a hexadecimal step in double", {}, {"t 1 0x1p-1 2"}, {{"t", {"1", "1.5", "2"}}}, 3},
        {"the largest plan", {}, {"t 0 1 99999"}, {}, 100000},
    };
    const Macros store = planStore();
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        BatchPlan plan;
        ASSERT_TRUE(readBatchPlan(c.list, c.loop, store, plan)) << plan.badLine;
        EXPECT_EQ(plan.iterations, c.iterations);
        EXPECT_TRUE(plan.badLine.empty());
        if (c.iterations == 100000) {
            EXPECT_EQ(plan.batchVars.at("t").size(), 100000u);
            EXPECT_EQ(plan.batchVars.at("t").back(), "99999");
        } else {
            EXPECT_EQ(plan.batchVars, c.expected);
        }
    }
}

TEST(BatchPlan, InvalidLinesAreRefusedBeforeAnyValue)
{
    struct Bad {
        const char* name;
        std::vector<std::string> list, loop;
        std::string badLine;
    };
    const std::vector<Bad> cases = {
        {"an unknown enum", {"x 1", "m other[0]"}, {}, "m other[0]"},
        {"an index outside the enum", {"m mat[3]"}, {}, "m mat[3]"},
        {"a negative index", {"m mat[-1]"}, {}, "m mat[-1]"},
        {"an index that is no number", {"m mat[x]"}, {}, "m mat[x]"},
        {"an empty index", {"m mat[]"}, {}, "m mat[]"},
        {"a list line with only a name", {"x"}, {}, "x"},
        {"a loop line with only a name", {"x 1 2"}, {"t"}, "t"},
        {"a start that is no number", {}, {"t a 1 2"}, "t a 1 2"},
        {"a step that is no number", {}, {"t 0 b 2"}, "t 0 b 2"},
        {"a count that is no integer", {}, {"t 0 1 2.5"}, "t 0 1 2.5"},
        {"a step without a count", {}, {"t 0 1 2 1"}, "t 0 1 2 1"},
        {"an infinite step", {}, {"t 0 inf 2"}, "t 0 inf 2"},
        {"too many iterations", {}, {"t 0 1 50000 1 50000"}, "t 0 1 50000 1 50000"},
        {"a huge count", {}, {"t 0 1 99999999999999999999"}, "t 0 1 99999999999999999999"},
        {"the first bad line of the loop", {"x 1"}, {"t 0 1 2", "u 0 1", "v"}, "u 0 1"},
        {"a quote never closed", {"s \"a b"}, {}, "s \"a b"},
        {"a quote closed within a word", {"s \"abc\"def"}, {}, "s \"abc\"def"},
        {"an inner quote left open", {"s \"a\" \"x \"y\""}, {}, "s \"a\" \"x \"y\""},
        {"a jstr bracket never closed", {"j {\"k\": 1"}, {}, "j {\"k\": 1"},
        {"a jstr bracket closed within a word", {"j {\"k\": 1}x"}, {}, "j {\"k\": 1}x"},
        {"a quoted name with only a value", {"s \"a\""}, {"t"}, "t"},
    };
    const Macros store = planStore();
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        BatchPlan plan;
        plan.batchVars["stale"] = {"1"};
        EXPECT_FALSE(readBatchPlan(c.list, c.loop, store, plan));
        EXPECT_EQ(plan.badLine, c.badLine);
        EXPECT_TRUE(plan.batchVars.empty());
        EXPECT_EQ(plan.iterations, 0);
    }
}

// An int macro takes whole numbers only, as in the file's own blocks: a
// plan that gives it another value is refused with that value; the values
// it takes are kept as the whole numbers they are.
TEST(BatchPlan, IntMacrosTakeWholeNumbersOnly)
{
    struct Case {
        const char* name;
        std::vector<std::string> list, loop;
        std::string badValue;  // empty: accepted
        std::vector<std::string> values;  // n's values when accepted
    };
    const std::vector<Case> cases = {
        {"whole values", {"n 2 -3 +4 5.000"}, {}, "", {"2", "-3", "4", "5"}},
        {"a whole loop", {}, {"n 1 1 2"}, "", {"1", "2", "3"}},
        {"a fraction", {"n 2 2.5 3"}, {}, "2.5", {}},
        {"a loop step of a half", {}, {"n 1 0.5 2"}, "1.5", {}},
        {"beyond a double's digits", {"n 9007199254740993 123456789012345678901234567890"}, {}, "",
         {"9007199254740993", "123456789012345678901234567890"}},
        {"an exponent", {"n 1e2"}, {}, "", {"100"}},
        {"no number", {"n abc"}, {}, "abc", {}},
        {"a loop replaces the list", {"n 2.5"}, {"n 1 1 1"}, "", {"1", "2"}},
        {"real and untyped names take fractions", {"r 2.5", "u 0.5"}, {}, "", {}},
    };
    Macros store;
    ASSERT_TRUE(store.AddTypeLog("n", "int"));
    ASSERT_TRUE(store.AddLog("1", "n"));
    ASSERT_TRUE(store.AddTypeLog("r", "real"));
    ASSERT_TRUE(store.AddLog("1", "r"));
    ASSERT_TRUE(store.AddLog("1", "u"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchPlan plan;
        const bool read = readBatchPlan(c.list, c.loop, store, plan);
        EXPECT_EQ(read, c.badValue.empty());
        EXPECT_EQ(plan.badValue, c.badValue);
        EXPECT_EQ(plan.badName, c.badValue.empty() ? "" : "n");
        if (!read) {
            EXPECT_EQ(plan.badLine, c.list.empty() ? c.loop[0] : c.list[0]);
            EXPECT_TRUE(plan.batchVars.empty());
        } else if (!c.values.empty()) {
            EXPECT_EQ(plan.batchVars.at("n"), c.values);
        }
    }
}

// A real macro takes finite numbers: each plan value is kept as written,
// every digit, where Python and a JSON5 reader take it so, else as the
// shortest text of its number; inf, nan and no number are refused with the
// value, before anything is made.
TEST(BatchPlan, RealMacrosTakeFiniteNumbersAsTheirTexts)
{
    struct Case {
        const char* name;
        std::vector<std::string> list, loop;
        std::string badValue;             // empty: accepted
        std::vector<std::string> values;  // r's values when accepted
    };
    const std::vector<Case> cases = {
        {"close values", {"r 1.0000001 1.0000002 1.0000003"}, {}, "", {"1.0000001", "1.0000002", "1.0000003"}},
        {"every digit", {"r 3.14159265358979 210000.5 123456789.99 1.23456789e-8"}, {}, "",
         {"3.14159265358979", "210000.5", "123456789.99", "1.23456789e-8"}},
        {"forms Python does not read", {"r 007 0100 0x1p3"}, {}, "", {"7", "100", "8"}},
        {"a loop start of leading zeros", {}, {"r 007 1 1"}, "", {"7", "8"}},
        // Near a double's end, worked out exactly like any loop: no
        // product on the way goes beyond it.
        {"a loop near a double's end", {}, {"r 1.7976931348623157e308 -1e308 2"}, "",
         {"1.7976931348623157e308", "7.976931348623157e+307", "-2.023068651376843e+307"}},
        {"a hexadecimal loop near a double's end", {}, {"r 0x1.fffffffffffffp1023 -1e308 2"}, "",
         {"1.7976931348623157e+308", "7.976931348623157e+307", "-2.0230686513768431e+307"}},  // the double's
        {"a loop beyond a double's end", {}, {"r 1e308 1e308 1"}, "2e+308", {}},
        {"inf", {"r 1 inf"}, {}, "inf", {}},
        {"nan", {"r nan"}, {}, "nan", {}},
        {"no number", {"r 1 abc"}, {}, "abc", {}},
    };
    Macros store;
    ASSERT_TRUE(store.AddTypeLog("r", "real"));
    ASSERT_TRUE(store.AddLog("1", "r"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchPlan plan;
        const bool read = readBatchPlan(c.list, c.loop, store, plan);
        EXPECT_EQ(read, c.badValue.empty());
        EXPECT_EQ(plan.badValue, c.badValue);
        if (read)
            EXPECT_EQ(plan.batchVars.at("r"), c.values);
        else
            EXPECT_EQ(plan.badName, "r");
    }
}

TEST(BatchPlan, ValueOfAnIteration)
{
    const std::vector<std::string> values{"1", "2", "3"};
    const std::vector<std::pair<int, std::string>> cases = {{0, "1"}, {2, "3"}, {3, "3"}, {99, "3"}};
    for (const auto& [i, v] : cases)
        EXPECT_EQ(batchValue(values, i), v) << i;
    EXPECT_EQ(batchValue({}, 0), "");
}

} // namespace

// An enum that is no edit macro takes its choices only: a value is its
// choice as written, a number the choice of the same number; any other value
// is refused, naming the enum and the value. An edit macro of an enum's name
// takes what its own type takes.
TEST(BatchPlan, EnumsTakeTheirChoicesOnly)
{
    struct Case {
        const char* name;
        std::vector<std::string> list, loop;
        std::string badName, badValue;    // empty: accepted
        BatchVars values;                 // when accepted
    };
    const std::vector<Case> cases = {
        {"choices by value", {"mat alu steel"}, {}, "", "", {{"mat", {"alu", "steel"}}}},
        {"a quoted choice", {"mat \"wood\""}, {}, "", "", {{"mat", {"wood"}}}},
        {"a word that is no choice", {"mat alu copper"}, {}, "mat", "copper", {}},
        {"a choice's display text", {"mat Alu"}, {}, "mat", "Alu", {}},
        {"a number is its choice's text", {"n 1 2.50"}, {}, "", "", {{"n", {"1.0", "2.5"}}}},
        {"a loop over numbers", {}, {"n 1 1.5 1"}, "", "", {{"n", {"1.0", "2.5"}}}},
        {"a number that is no choice", {"n 1 3"}, {}, "n", "3", {}},
        {"an edit macro of an enum's name", {"e 5 6"}, {}, "", "", {{"e", {"5", "6"}}}},
    };
    Macros store = storeWithEnum();
    store.AddEnum("n", enumCreate("n 1.0=\xC2\xABone\xC2\xBB 2.5=\xC2\xABtwo\xC2\xBB"));
    store.AddEnum("e", enumCreate("e a=\xC2\xAB" "A\xC2\xBB"));
    ASSERT_TRUE(store.AddLog("1", "e"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchPlan plan;
        const bool read = readBatchPlan(c.list, c.loop, store, plan);
        EXPECT_EQ(read, c.badValue.empty());
        EXPECT_EQ(plan.noChoice, !read);
        EXPECT_EQ(plan.badName, c.badName);
        EXPECT_EQ(plan.badValue, c.badValue);
        if (read)
            EXPECT_EQ(plan.batchVars, c.values);
        else
            EXPECT_EQ(plan.badLine, c.list.empty() ? c.loop[0] : c.list[0]);
    }
}


// A line must set a macro of the file, an edit or math value or an enum: a
// mistyped name is refused with its line, before any value is made, and
// whichever line comes first of the list, then the loop, is named.
TEST(BatchPlan, ALineThatNamesNoMacroIsRefused)
{
    struct Case {
        const char* name;
        std::vector<std::string> list, loop;
        std::string badName, badLine;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {"a misspelled list name", {"length 1 2", "lenght 5 6"}, {}, "lenght", "lenght 5 6"},
        {"a misspelled loop name", {"length 1 2"}, {"lenght 5 1 2"}, "lenght", "lenght 5 1 2"},
        {"a name of another case", {"Length 1"}, {}, "Length", "Length 1"},
        {"an enum's display text", {"Steel steel"}, {}, "Steel", "Steel steel"},
        {"an edit, a math value and an enum", {"length 1 2", "mat alu"}, {"area 1 1 1"}, "", ""},
    };
    Macros store = storeWithEnum();
    ASSERT_TRUE(store.AddLog("1", "length"));
    ASSERT_TRUE(store.AddLog("1", "area"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchPlan plan;
        plan.batchVars["stale"] = {"1"};
        const bool read = readBatchPlan(c.list, c.loop, store, plan);
        EXPECT_EQ(read, c.badName.empty());
        EXPECT_EQ(plan.noMacro, !read);
        EXPECT_EQ(plan.badName, c.badName);
        EXPECT_EQ(plan.badLine, c.badLine);
        if (!read) {
            EXPECT_TRUE(plan.batchVars.empty());
            EXPECT_EQ(plan.iterations, 0);
        }
    }
}
