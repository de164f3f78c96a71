// Locale-free number conversions.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/numbers.h"

TEST(Numbers, PrefixParseFollowsStrtod)
{
    // used counts the characters consumed, leading blanks included: " 2.5" gives 4 but "2.5 "
    // gives 3. An unfinished exponent is left unread, so "1e" yields 1.0 with one character used,
    // and "1,5" stops at the comma.
    struct Case { const char* text; std::size_t used; double value; };
    const Case cases[] = {
        {"2.5", 3, 2.5},      {" 2.5", 4, 2.5},   {"2.5 ", 3, 2.5},  {"1e3", 3, 1000.0},
        {"-0.125x", 6, -0.125}, {"abc", 0, 0.0},   {"", 0, 0.0},      {"1,5", 1, 1.0},
        {".5", 2, 0.5},       {"+7", 2, 7.0},     {"1e", 1, 1.0},    {"0x10", 4, 16.0},
    };
    for (const auto& c : cases) {
        // Starting at 99 shows up a call that fails to set the count, even when the count should
        // be 0.
        std::size_t used = 99;
        const double v = orv::parseDoublePrefix(c.text, &used);
        EXPECT_EQ(used, c.used) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    bool range = false;
    std::size_t used = 0;
    EXPECT_TRUE(std::isinf(orv::parseDoublePrefix("1e999", &used, &range)));
    EXPECT_TRUE(range);
    // The flag is still true from the overflow above, so this also proves that a good parse resets
    // it.
    orv::parseDoublePrefix("1.5", &used, &range);
    EXPECT_FALSE(range);
}

// A number within a double's range, its smallest included; an overflow is none.
TEST(Numbers, LeadingDoubleTakesEveryFiniteDouble)
{
    // number tells whether the text gave a finite double. An overflow is still consumed: "1e999"
    // is refused with used at 5, while "abc" is refused with used at 0. Underflow is accepted, so
    // "1e-400" is the number 0.
    struct Case { const char* text; bool number; double value; std::size_t used; };
    const Case cases[] = {
        {"1e-310", true, 1e-310, 6},          {"4.9e-324 mm", true, 4.9e-324, 8},
        {"-2.2250738585072014e-308", true, -2.2250738585072014e-308, 24},
        {"1e-400", true, 0.0, 6},             {" 2.5x", true, 2.5, 4},
        {"1e999", false, 0.0, 5},             {"-1e999", false, 0.0, 6},
        {"abc", false, 0.0, 0},
    };
    for (const auto& c : cases) {
        double v = -7;
        std::size_t used = 99;
        EXPECT_EQ(orv::leadingDouble(c.text, v, &used), c.number) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
        // On refusal the output must still hold the -7 set above.
        EXPECT_EQ(v, c.number ? c.value : -7) << c.text;
    }
}

TEST(Numbers, WholeTextParse)
{
    double d = -1;
    EXPECT_TRUE(orv::parseDouble("3.25", d));
    EXPECT_EQ(d, 3.25);
    // Unlike the prefix parse, the whole text must be the number: a blank on either side or an
    // unfinished exponent refuses it.
    for (const char* bad : {"", " 1", "1 ", "1,5", "x", "1e"})
        EXPECT_FALSE(orv::parseDouble(bad, d)) << bad;

    int i = 0;
    long long l = 0;
    EXPECT_TRUE(orv::parseInt("-42", i));
    EXPECT_EQ(i, -42);
    EXPECT_TRUE(orv::parseInt("+7", i));
    EXPECT_EQ(i, 7);
    // The type of the output sets the range: 9000000000 fits a long long, but the loop below
    // expects the same text to be refused for an int.
    EXPECT_TRUE(orv::parseInt("9000000000", l));
    EXPECT_EQ(l, 9000000000LL);
    for (const char* bad : {"", "+", "1.0", "12a", "9000000000", " 1", "+-5", "--5"})
        EXPECT_FALSE(orv::parseInt(bad, i)) << bad;
}

TEST(Numbers, FormatsLikePrintfUnderC)
{
    struct Case { double v; const char* f; };
    const Case cases[] = {
        {0.0, "0.000000"}, {2.5, "2.500000"}, {-0.0000004, "-0.000000"}, {1234567.8912345, "1234567.891235"},
        {0.0000015, "0.000002"}, {1e20, "100000000000000000000.000000"},
    };
    // Each value is checked against a written text and against snprintf, which agree only while
    // the process runs under a point-decimal locale such as "C".
    for (const auto& c : cases) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%f", c.v);
        EXPECT_EQ(orv::formatF(c.v), c.f);
        EXPECT_EQ(orv::formatF(c.v), buf);
    }
    EXPECT_EQ(orv::formatFixed(3.14159, 2), "3.14");
    // 2.5 is held exactly, so this is a true tie and goes to the even digit, 2. The 2.25 below
    // likewise becomes 2.2, then is padded to five columns.
    EXPECT_EQ(orv::formatFixed(2.5, 0), "2");
    EXPECT_EQ(orv::formatInt(-12), "-12");
    EXPECT_EQ(orv::formatC("%5.1f|%d|%s", 2.25, 3, "x"), "  2.2|3|x");
    // The result must grow with its content; a fixed internal buffer would cut this text short.
    EXPECT_EQ(orv::formatC("%s", std::string(1000, 'a').c_str()).size(), 1000u);
    // The text must carry enough digits to parse back to the identical double, from 1e-300 up to
    // values beyond 2^53.
    for (double v : {0.1, 1.0 / 3.0, 1e-300, 123456789.125, -2.5e17, 123456789012345678901.0, -1.2345678901234567e19}) {
        double back = 0;
        ASSERT_TRUE(orv::parseDouble(orv::formatShortest(v), back));
        EXPECT_EQ(back, v);
    }
    EXPECT_EQ(orv::formatShortest(0.1), "0.1");
    // Only the shortest digits, never the binary ones past them.
    EXPECT_EQ(orv::formatShortest(123456789012345678901.0), "1.2345678901234568e+20");
    EXPECT_EQ(orv::formatShortest(-1.2345678901234567e19), "-1.2345678901234567e+19");
    // 2^53 is written in full, while 1e20 below takes the much shorter exponent form.
    EXPECT_EQ(orv::formatShortest(9007199254740992.0), "9007199254740992");
    EXPECT_EQ(orv::formatShortest(-123456789012345680.0), "-123456789012345680");
    EXPECT_EQ(orv::formatShortest(1e20), "1e+20");
    EXPECT_EQ(orv::formatShortest(-0.0), "-0");
}

// Six decimals while they keep six significant digits or the value; else the
// shortest text of 15 digits. A small value is never 0, a sum never noise.
TEST(Numbers, SignificantKeepsTheValue)
{
    const double inf = std::numeric_limits<double>::infinity();
    // For 0.0123456789 six decimals would give 0.012346, only five significant digits and not the
    // value, so the longer text is used. 0.05 has few digits too, but six decimals hold it
    // exactly, so it stays fixed. 1.26e-6 would shrink to 0.000001. The 15-digit limit hides the
    // binary noise of sums such as 7.85e-9 + 1e-9.
    struct Case { const char* name; double v; const char* text; };
    const Case cases[] = {
        {"0.3", 0.3, "0.300000"},
        {"0.1 + 0.2", 0.1 + 0.2, "0.300000"},
        {"rounded to six decimals", 1.2345678901, "1.234568"},
        {"six digits after zeros", 0.1234564, "0.123456"},
        {"large", 1e20, "100000000000000000000.000000"},
        {"loop sum", 5000.0 + 5000.0, "10000.000000"},
        {"zero", 0.0, "0.000000"},
        {"exact in six decimals", 0.05, "0.050000"},
        {"steel density", 7.85e-9, "7.85e-09"},
        {"density plus a step", 7.85e-9 + 1e-9, "8.85e-09"},
        {"density plus two steps", 7.85e-9 + 1e-9 + 1e-9, "9.85e-09"},
        {"20 % off as %f", 1.26e-6, "1.26e-06"},
        {"negative", -1.26e-6, "-1.26e-06"},
        {"five digits", 0.0123456789, "0.0123456789"},
        {"tiny", 1e-300, "1e-300"},
        {"infinite", inf, "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orv::formatSignificant(c.v), c.text) << c.name;
}

// A loop value: base + k * step worked out exactly in decimal and written
// as its shortest text, fixed or with an exponent as formatShortest chooses.
TEST(Numbers, ExactDecimalSteps)
{
    // The result is base + k * step: "0.1" with step "0.1" and k 2 gives 0.3, where double
    // arithmetic gives 0.30000000000000004. The form follows the result and not the input: "1E7"
    // plus 1 is written 10000001, but "1e7" plus 0 is 1e+07. In the row with k 2 near the end of
    // the range, the product -2e308 fits no double although the sum does.
    struct Case { const char* base; const char* step; long long k; const char* text; };
    const Case cases[] = {
        {"1.0000001", "0.0000001", 1, "1.0000002"},
        {"1.0000001", "0.0000001", 2, "1.0000003"},
        {"1234.5678912", "0.0000001", 1, "1234.5678913"},
        {"0.1", "0.2", 1, "0.3"},
        {"0.1", "0.1", 2, "0.3"},
        {"0.2", "-0.1", 2, "0"},
        {"0.2", "-0.1", 3, "-0.1"},
        {"1", "1", 1, "2"},
        {"1e1", "0.25", 1, "10.25"},
        {"5000", "5000", 2, "15000"},
        {"1E7", "1", 1, "10000001"},
        {"1e7", "0", 1, "1e+07"},
        {"1e22", "1e22", 1, "2e+22"},
        {"8.85e-9", "1e-11", 1, "8.86e-09"},
        {"0.00000001", "0.00000001", 1, "2e-08"},
        {".5", "5.", 1, "5.5"},
        {"+2.50", "-0.5", 1, "2"},
        {"-1.5", "0.5", 1, "-1"},
        {"210000.", "0.0000001", 2, "210000.0000002"},
        {"123456789012345678901234567890", "1", 1, "123456789012345678901234567891"},
        // Near a double's end: no product beyond it on the way.
        {"1.7976931348623157e308", "-1e308", 1, "7.976931348623157e+307"},
        {"1.7976931348623157e308", "-1e308", 2, "-2.023068651376843e+307"},
        {"-1e308", "5e307", 4, "1e+308"},
    };
    for (const Case& c : cases) {
        // Names the row in each failure message, including those of the ASSERT lines, which end
        // the whole test.
        SCOPED_TRACE(std::string(c.base) + " + " + std::to_string(c.k) + " * " + c.step);
        orv::ExactDecimal base, step, value;
        ASSERT_TRUE(orv::parseExactDecimal(c.base, base));
        ASSERT_TRUE(orv::parseExactDecimal(c.step, step));
        ASSERT_TRUE(orv::exactStep(base, step, c.k, value));
        EXPECT_EQ(orv::formatExactDecimal(value), c.text);
    }
    // Other forms, and more digits than the type holds, are no exact decimal.
    orv::ExactDecimal d;
    // The last text has 31 digits, one more than the longest base in the table above. Blanks are
    // refused here, though the prefix parse skips leading ones.
    for (const char* text : {"", ".", "-", "1e", "1e+", "0x1p3", "inf", "nan", "1,5", " 1", "1 ", "1e999999",
                             "1234567890123456789012345678901"})
        EXPECT_FALSE(orv::parseExactDecimal(text, d)) << text;
    // A result beyond the type is refused rather than wrapped.
    orv::ExactDecimal big, tiny, out;
    // Both operands fit by themselves; it is their sum, needing all the nines plus thirty
    // decimals, that does not.
    ASSERT_TRUE(orv::parseExactDecimal("999999999999999999999999999999", big));
    ASSERT_TRUE(orv::parseExactDecimal("1e-30", tiny));
    EXPECT_FALSE(orv::exactStep(big, tiny, 1, out));
}

// Decimal texts order by their exact values, beyond a double's digits too.
TEST(Numbers, CompareDecimalTexts)
{
    // order is 1, 0 or -1 as a is greater than, equal to or less than b. 9007199254740993 is 2^53
    // + 1, which no double holds; compared as doubles, the first two rows would come out equal.
    struct Case { const char* a; const char* b; int order; };
    const Case cases[] = {
        {"9007199254740993", "9007199254740992", 1},
        {"9007199254740992", "9007199254740993", -1},
        {"9007199254740993", "9007199254740993.0", 0},
        {"2.50", "25e-1", 0},
        {" 3", "3", 0},
        {"-0", "0", 0},
        {"-1.5", "-1.25", -1},
        {"-1.25", "-1.5", 1},
        {"-2", "1", -1},
        {"12.5", "12", 1},
        {"0.1000000000000000001", "0.1", 1},
        {"123456789012345678901", "1.23456789012345678901e20", 0},
    };
    for (const Case& c : cases) {
        // 7 is no valid order, so a call that returns true without setting the result is caught.
        int order = 7;
        ASSERT_TRUE(orv::compareDecimalTexts(c.a, c.b, order)) << c.a << " " << c.b;
        EXPECT_EQ(order, c.order) << c.a << " " << c.b;
    }
    int order = 0;
    // A leading blank was accepted above, but a blank inside the text is not. "1e999" is refused
    // although it is written as a decimal.
    for (const char* other : {"inf", "nan", "0x10", "1e999", "", "1 2"})
        EXPECT_FALSE(orv::compareDecimalTexts("1", other, order)) << other;
}

// A decimal text written out and rounded from its own digits: no digit goes
// through a double, so numbers above 2^53 and long fractions keep their value.
TEST(Numbers, FixedDecimalTextKeepsEveryDigit)
{
    // places counts only when round is true; a negative value rounds to the left of the point.
    // minDecimals then pads with zeros: 35273.36860670194 at 5 places is 35273.36861, padded to
    // 35273.368610. At -1, 7 goes to the nearest ten, 10; at -2 it is nearer to 0 than to 100,
    // while 70 becomes 100. 2.675 gives 2.68 because the digits decide, whereas the nearest double
    // lies just below the tie. A result of zero loses its minus sign.
    struct Case { const char* text; bool round; int places, minDecimals; const char* out; };
    const Case cases[] = {
        {"3e30", false, 0, 6, "3000000000000000000000000000000.000000"},
        {"1e23", false, 0, 0, "100000000000000000000000"},
        {"91162137079657887e2", false, 0, 0, "9116213707965788700"},
        {"9.007199254740993e15", false, 0, 0, "9007199254740993"},
        {"1.5e-3", false, 0, 6, "0.001500"},
        {"-.25", false, 0, 0, "-0.25"},
        {"+007.50", false, 0, 0, "7.50"},
        {"-0.000", false, 0, 0, "0.000"},
        // Half away from zero at places decimals, then padded.
        {"35273.36860670194", true, 5, 6, "35273.368610"},
        {"1234.56789", true, 5, 0, "1234.56789"},
        {"9007199254740993", true, 3, 6, "9007199254740993.000000"},
        {"9007199254740993", true, -1, 0, "9007199254740990"},
        {"9007199254740995", true, -1, 0, "9007199254741000"},
        {"2.675", true, 2, 0, "2.68"},
        {"-2.675", true, 2, 0, "-2.68"},
        {"9.999", true, 2, 0, "10.00"},
        {"999.5", true, 0, 0, "1000"},
        {"7", true, -1, 0, "10"},
        {"7", true, -2, 0, "0"},
        {"70", true, -2, 0, "100"},
        {"0.7", true, -1, 0, "0"},
        {"-0.004", true, 2, 0, "0.00"},
        {"3e30", true, -20, 6, "3000000000000000000000000000000.000000"},
        {"123456789012345678901234567890.45", true, 1, 0, "123456789012345678901234567890.5"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(orv::fixedDecimalText(c.text, c.round, c.places, c.minDecimals, out)) << c.text;
        EXPECT_EQ(out, c.out) << c.text << " " << c.places;
    }
    std::string out = "kept";
    // Exponents such as 500 and -500 are refused instead of being written out as hundreds of
    // zeros, and no failure may touch the output.
    for (const char* text : {"", ".", "-", "1e", "0x1p3", "inf", "nan", "1,5", " 1", "1 ", "1e999999", "1e500",
                             "1e-500"})
        EXPECT_FALSE(orv::fixedDecimalText(text, false, 0, 0, out)) << text;
    EXPECT_EQ(out, "kept");
}

// A hexadecimal text held exactly: the whole part's digits, however many,
// and where the fraction lies against one half.
TEST(Numbers, HexadecimalTextsKeepEveryDigit)
{
    // The whole part is cut, not rounded, and the exponent is a power of two: 0x1.8p1 is 1.5 * 2,
    // so 3. The hex digit 8 after the point is 8/16, exactly one half, so "0x1.8" has fraction 1;
    // 9/16 is above it and has fraction 2. A huge exponent is harmless on a zero but refused on
    // any of the other digits tried here.
    const struct {
        const char* text;
        const char* whole;  // nullptr: no such text
        int fraction;       // 0 none, 1 below or at one half, 2 above it
    } cases[] = {
        {"0x20000000000001", "9007199254740993", 0},
        {"0XfffffffffffffffffffF", "1208925819614629174706175", 0},
        {"0x1.8p1", "3", 0},
        {"0x.8P1", "1", 0},
        {"0x1p-1", "0", 1},
        {"0x1.8", "1", 1},
        {"0x1.9", "1", 2},
        {"0x4000000000000001.8p0", "4611686018427387905", 1},
        {"0x0.0000000000000000000000001p0", "0", 1},
        {"0x0p99999999999", "0", 0},
        {"0x1p99999999999", nullptr, 0},
        {"0x", nullptr, 0},
        {"0x1p", nullptr, 0},
        {"0x1g", nullptr, 0},
        {"-0x1", nullptr, 0},
        {"12", nullptr, 0},
    };
    for (const auto& c : cases) {
        std::string whole;
        orv::BinaryFraction fraction;
        ASSERT_EQ(orv::hexWholePart(c.text, whole, fraction), c.whole != nullptr) << c.text;
        // A refused text has no whole part or fraction to compare.
        if (!c.whole)
            continue;
        EXPECT_EQ(whole, c.whole) << c.text;
        // The two flags together tell the three cases apart: with both false, the fraction is
        // present but at most one half.
        EXPECT_EQ(fraction.zero, c.fraction == 0) << c.text;
        EXPECT_EQ(fraction.aboveHalf, c.fraction == 2) << c.text;
    }
    std::string out;
    // Here a sign is taken, though hexWholePart refuses "-0x1". The value must be whole, so
    // "0x1.8" fails, and a text without the 0x prefix fails too.
    EXPECT_TRUE(orv::hexWholeDecimal("-0X20000000000001", out));
    EXPECT_EQ(out, "-9007199254740993");
    EXPECT_TRUE(orv::hexWholeDecimal("+0x10", out));
    EXPECT_EQ(out, "16");
    EXPECT_TRUE(orv::hexWholeDecimal("-0x0", out));
    EXPECT_EQ(out, "0");
    EXPECT_FALSE(orv::hexWholeDecimal("0x1.8", out));
    EXPECT_FALSE(orv::hexWholeDecimal("16", out));
}

TEST(Numbers, CommaDecimalLocaleChangesNothing)
{
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "ru_RU.UTF-8", "ru_RU.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        // setlocale returns null for a name that is not installed and changes nothing, so the
        // first success is the locale now in force.
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    }
    if (!found)
        GTEST_SKIP() << "no comma-decimal locale installed";
    // Proves that the locale really writes a decimal comma; otherwise the checks below would pass
    // without testing anything.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    const bool comma = std::string(buf) == "1,5";
    double d = 0;
    const bool parsed = orv::parseDouble("1.5", d);
    const std::string f = orv::formatF(1.5);
    const std::string c = orv::formatC("%.2f", 0.25);
    // The locale belongs to the whole process. Results are gathered under it first and judged only
    // after the reset, so a failed check cannot leave it set for the other tests.
    std::setlocale(LC_ALL, "C");
    EXPECT_TRUE(comma) << found;
    EXPECT_TRUE(parsed);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(f, "1.500000");
    EXPECT_EQ(c, "0.25");
}
