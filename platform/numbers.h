// Number <-> text conversions that ignore the process locale.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// strtod under the "C" locale: leading white space allowed, stops at the first
// character that does not belong to the number. *consumed gets the number of
// characters taken (0 when there is no number). Out of range gives +-HUGE_VAL
// or 0 and sets *outOfRange.
double parseDoublePrefix(std::string_view text, std::size_t* consumed, bool* outOfRange = nullptr);
// The leading number of text as parseDoublePrefix reads it, when there is one
// within a double's range: a subnormal (1e-310) and one that rounds to 0
// (1e-400) are numbers, an overflow (1e999) is none. *consumed as there.
bool leadingDouble(std::string_view text, double& value, std::size_t* consumed = nullptr);
// The whole text is one number (no leading or trailing blanks).
bool parseDouble(std::string_view text, double& value);
bool parseInt(std::string_view text, long long& value);
bool parseInt(std::string_view text, int& value);

// printf "%f": six decimals.
std::string formatF(double value);
// printf "%.Nf".
std::string formatFixed(double value, int decimals);
// Shortest text that reads back as the same double, with no digit beyond
// its shortest digits (1.2345678901234568e+20, never 123456789012345683968).
std::string formatShortest(double value);
// A number for a later reader (a data file, an argument, a session file):
// the "%f" text while it keeps six significant digits or the value itself,
// otherwise the shortest text that holds the value to 15 significant digits,
// so a small value never becomes 0 (7.85e-9 gives 7.85e-09).
std::string formatSignificant(double value);
std::string formatInt(long long value);

// A plain decimal text: an optional sign, digits with an optional point,
// an optional exponent. Without leadingZeros a 0 before further integer
// digits (007) is refused: Python reads no such literal.
bool plainDecimalText(std::string_view text, bool leadingZeros);

// A decimal number held exactly: digits x 10^-scale. Loop values are worked
// out in it, so 1.0000001 + 0.0000001 is 1.0000002 and 0.1 + 0.2 is 0.3.
struct ExactDecimal {
    __int128 digits = 0;
    int scale = 0;
};
// A plain decimal text ("-1.25", ".5", "3e-7"); false for other forms
// (hexadecimal, inf, nan) and for more digits than the type holds.
bool parseExactDecimal(std::string_view text, ExactDecimal& value);
// base + k * step; false when the result would not fit.
bool exactStep(const ExactDecimal& base, const ExactDecimal& step, long long k, ExactDecimal& value);
// The shortest text of the number, fixed or with an exponent as
// formatShortest chooses them (0.3, 1.0000002, 8.85e-09, 1e+22); always
// fixed when fixed is set (200000, never 2e+05).
std::string formatExactDecimal(const ExactDecimal& value, bool fixed = false);
// A plain decimal text ("-1.25", "3e30", "91162137079657887e2") in fixed
// form, worked out from its digits so no digit goes through a double: with
// round, half away from zero to places decimals (negative: tens, hundreds,
// ...), then at least minDecimals decimals ("3000000000000000000000000000000.000000").
// No sign on a zero. False for another text and for an exponent beyond
// any double's range.
bool fixedDecimalText(std::string_view text, bool round, int places, int minDecimals, std::string& out);
// A plain decimal text in the exponent form a double's shortest text takes,
// with every digit written and no trailing zero ("0.0000267499999999999999"
// as 2.67499999999999999e-05, "-1230e2" as -1.23e+05). False for another
// text and for a zero, which has no first digit.
bool scientificDecimalText(std::string_view text, std::string& out);
// The power of ten of the first significant digit of an error that grows
// with a value, |absErr + |x * relErr||, worked out in decimal from the three
// plain decimal texts: 0.0023 gives -3, 7e-7 gives -7, 1 gives 0, 12.5
// gives 1, and 0.07 + 7 * 0.0043 (0.1001) gives -1, whatever a double's
// product or sum would make of it. False for another text and for a zero.
bool errorLeadingPower(std::string_view absErr, std::string_view x, std::string_view relErr, long long& power);
// The decimals a plain decimal text's number is written with, trailing
// zeros aside: 0.25 and 0.250 give 2, 0.1 gives 1, 7e-7 gives 7, 1, 1200
// and 1.5e3 give 0. -1 for another text.
int decimalPlaces(std::string_view text);
// The order of two plain decimal texts by their exact values (<0, 0, >0),
// leading white space skipped: 9007199254740993 is above 9007199254740992,
// which a double cannot tell. False when either is no such text.
bool compareDecimalTexts(std::string_view a, std::string_view b, int& order);
// A hexadecimal number text as strtod reads it, without sign or blanks
// ("0x1A", "0X1.8p3", "0x.8p-1"), held exactly: whole gets the decimal
// digits of its whole part, however many (0x20000000000001 as
// 9007199254740993, which a double cannot hold), fraction what lies
// beyond them. False for another text.
struct BinaryFraction {
    bool zero = true;       // the number is whole
    bool aboveHalf = false; // more than one half, exactly
    double value = 0.0;     // near enough for a comparison with a tolerance
};
bool hexWholePart(std::string_view text, std::string& whole, BinaryFraction& fraction);
// A whole number in hexadecimal with an optional sign ("-0x20000000000001")
// as its decimal text ("-9007199254740993"); false for another text and for
// one with a fraction.
bool hexWholeDecimal(std::string_view text, std::string& out);
// snprintf under the "C" locale, for formats the helpers above do not cover.
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace orv
