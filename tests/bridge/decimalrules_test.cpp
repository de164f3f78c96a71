// The value rules against Python's decimal arithmetic over random texts:
// rounding by a tolerance (references, the record, bare words) and a bare
// word's own digits, each compared with what exact decimal arithmetic gives.
#include <gtest/gtest.h>

#include "core/valuecheck.h"
#include "macro/Macros.h"
#include "macro/expand.h"
#include "macro/macroreg.h"
#include "platform/numbers.h"
#include "pyenv.h"

#include <random>
#include <sstream>

namespace {

// The reference, in exact decimal arithmetic (rounding half away from zero).
const char* kReference = R"(
import decimal
from decimal import Decimal, ROUND_HALF_UP, ROUND_DOWN
from fractions import Fraction
decimal.getcontext().prec = 3000

def _unsigned_zero(s):
    return s[1:] if s.startswith('-') and Decimal(s) == 0 else s

def _plain(d):
    s = format(d, 'f')
    if '.' in s:
        s = s.rstrip('0').rstrip('.')
    return _unsigned_zero(s)

def _rounded(x, a, r):
    # at the first significant digit of the error a + |x * r|
    power = abs(Decimal(a) + abs(Decimal(x) * Decimal(r))).adjusted()
    return Decimal(x).quantize(Decimal(1).scaleb(power), rounding=ROUND_HALF_UP)

def bare(x, a, r):
    return _plain(_rounded(x, a, r))

def shown(x, t):
    # with at least as many decimals as the tolerance is written with
    q = _rounded(x, t, '0')
    own = _plain(q)
    n = max(len(own.partition('.')[2]), -min(0, Decimal(t).normalize().as_tuple().exponent))
    return _unsigned_zero(format(q.quantize(Decimal(1).scaleb(-n)), 'f'))

def int_rule(t):
    # The whole number of the text's exact value, when it lies within
    # 1e-9 * max(1, |x|) of one (a tie goes toward zero); "edge" where the
    # distance is that bound itself, to a double's accuracy.
    s = t.strip()
    negative = s.startswith('-')
    s = s.lstrip('+-')
    if s[:2].lower() == '0x':
        m, _, p = s[2:].lower().partition('p')
        i, _, f = m.partition('.')
        v = Fraction(int(i + f or '0', 16)) * Fraction(2) ** (int(p or '0') - 4 * len(f))
    else:
        v = Fraction(Decimal(s))
    if negative:
        v = -v
    r = v.numerator // v.denominator
    if v - r > Fraction(1, 2) or (v - r == Fraction(1, 2) and v < 0):
        r += 1
    d = abs(v - r)
    noise = 1e-9 * max(1.0, abs(float(v)))
    if abs(float(d) - noise) <= 1e-6 * noise:
        return 'edge'
    return str(r) if d <= Fraction(noise) else 'no'

def cut_to(out, x, n):
    d = Decimal(x)
    return Decimal(out) == d.quantize(Decimal(1).scaleb(d.adjusted() - n + 1), rounding=ROUND_DOWN)
)";

// Runs the Python call texts (one expression each, giving a text) and
// returns their results in order.
std::vector<std::string> reference(const std::vector<std::string>& calls)
{
    std::string list = "__results = [";
    for (const std::string& c : calls)
        list += c + ",\n";
    EXPECT_EQ(testenv::runPython(list + "]\n__joined = ' '.join(map(str, __results))\n"), "");
    std::string joined = testenv::evalPython("__joined");
    EXPECT_GE(joined.size(), 2u);
    std::istringstream in(joined.substr(1, joined.size() - 2));
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    EXPECT_EQ(out.size(), calls.size());
    out.resize(calls.size());
    return out;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

class RandomTexts {
public:
    explicit RandomTexts(unsigned seed) : rng_(seed) {}
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::string digits(int n)
    {
        std::string d(1, static_cast<char>('1' + pick(0, 8)));
        while (static_cast<int>(d.size()) < n)
            d += static_cast<char>('0' + pick(0, 9));
        return d;
    }

    // A decimal text of 1 to maxDigits digits, often ending on a tie or
    // just beside one, with its first digit at 10^(lead) for lead in
    // [leadLo, leadHi].
    std::string value(int maxDigits, int leadLo, int leadHi)
    {
        std::string d = digits(pick(1, maxDigits));
        switch (pick(0, 4)) {
        case 1: d += "5"; break;
        case 2: d += "4999999999999999999"; break;
        case 3: d += "5000000000000000001"; break;
        default: break;
        }
        const int lead = pick(leadLo, leadHi);
        const int size = static_cast<int>(d.size());
        std::string text;
        if (lead < 0)
            text = "0." + std::string(static_cast<std::size_t>(-lead - 1), '0') + d;
        else if (lead + 1 >= size)
            text = d + std::string(static_cast<std::size_t>(lead + 1 - size), '0');
        else
            text = d.substr(0, static_cast<std::size_t>(lead + 1)) + "." + d.substr(static_cast<std::size_t>(lead + 1));
        return (pick(0, 3) == 0 ? "-" : "") + text;
    }

    // A tolerance of one to three digits (9.6e-6, 7e-7, 0.25, 12.5, 1e-11),
    // often just below a power of ten.
    std::string tolerance(int expLo, int expHi)
    {
        const int kind = pick(0, 3);
        const std::string m = kind == 0 ? digits(pick(1, 3)) : kind == 1 ? std::to_string(pick(1, 9))
                            : kind == 2 ? std::to_string(pick(91, 99)) : std::to_string(pick(951, 999));
        return m + "e" + std::to_string(pick(expLo, expHi));
    }

private:
    std::mt19937_64 rng_;
};

double number(const std::string& text)
{
    double x = 0.0;
    EXPECT_TRUE(orv::parseDouble(text, x)) << text;
    return x;
}

// Reports the first differences, with their inputs.
void expectSame(const std::vector<std::string>& got, const std::vector<std::string>& want,
                const std::vector<std::string>& inputs)
{
    ASSERT_EQ(got.size(), want.size());
    std::size_t differ = 0;
    std::string shown;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && ++differ <= 10)
            shown += inputs[i] + ": " + got[i] + ", exactly " + want[i] + "\n";
    EXPECT_EQ(differ, 0u) << "of " << got.size() << "\n" << shown;
}

class DecimalRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::startPython();
        ASSERT_EQ(testenv::runPython(kReference), "");
    }
    RoundingTraceSession traces;
};

} // namespace

// A reference and a record value round at the first significant digit of
// their tolerance and show as many decimals as it is written with: from the
// text's digits (a reference) or the double's shortest digits (the record).
TEST_F(DecimalRules, ATolerancesPlaceAndDecimalsAreItsOwnDigits)
{
    RandomTexts random(64003);
    std::vector<std::string> got, calls, inputs;
    for (int i = 0; i < 20000; ++i) {
        const std::string x = random.value(18, -7, 12);
        const std::string t = random.tolerance(-12, 2);
        const double tol = number(t);
        const std::string tolText = quoted(orv::formatShortest(tol));
        got.push_back(StrRoundText(x, tol, 0.0, "real"));
        calls.push_back("shown(" + quoted(x) + ", " + tolText + ")");
        inputs.push_back("reference " + x + " " + t);
        got.push_back(StrRound(number(x), tol, 0.0, "real"));
        calls.push_back("shown(repr(float(" + quoted(x) + ")), " + tolText + ")");
        inputs.push_back("record " + x + " " + t);
    }
    expectSame(got, reference(calls), inputs);
}

// A bare word with errors rounds its own digits at the first significant
// digit of absErr + |x * relErr|, worked out exactly, whatever the size of
// the number.
TEST_F(DecimalRules, ABareWordRoundsItsOwnDigitsAtItsErrorsPlace)
{
    RandomTexts random(64002);
    std::vector<std::string> got, calls, inputs;
    for (int i = 0; i < 20000; ++i) {
        const bool small = i % 2 == 0;
        const std::string x = small ? random.value(28, -12, -5) : random.value(18, -4, 12);
        const std::string a = random.pick(0, 2) == 0 ? "0" : random.tolerance(small ? -13 : -8, small ? -6 : 1);
        const std::string r = a == "0" || random.pick(0, 1) == 0 ? random.tolerance(-6, -1) : "0";
        Macros store;
        ASSERT_TRUE(store.AddTypeLog("t", "real " + a + " " + r));
        ASSERT_TRUE(store.AddLog(x, "t"));
        got.push_back(FormatMacroValue(store, "t", store.GetMacro("t", false)));
        calls.push_back("bare(" + quoted(x) + ", repr(float(" + quoted(a) + ")), repr(float(" + quoted(r) + ")))");
        inputs.push_back(x + " " + a + " " + r);
    }
    expectSame(got, reference(calls), inputs);

    // The figures that were seen wrong: the text's digits decide the tie.
    Macros store;
    ASSERT_TRUE(store.AddTypeLog("t", "real 1e-7 0"));
    ASSERT_TRUE(store.AddLog("0.0000267499999999999999999", "t"));
    EXPECT_EQ(FormatMacroValue(store, "t", store.GetMacro("t", false)), "0.0000267");
}

// A bare word with declared digits keeps the text's own leading digits, in
// the form its number always took (small numbers with an exponent).
TEST_F(DecimalRules, ABareWordWithDeclaredDigitsCutsItsOwnDigits)
{
    RandomTexts random(64004);
    std::vector<std::string> got, calls, inputs;
    for (int i = 0; i < 20000; ++i) {
        const std::string x = i % 2 == 0 ? random.value(30, -12, -5) : random.value(30, -4, 12);
        const int a = random.pick(1, 20), b = random.pick(0, 10);
        Macros store;
        ASSERT_TRUE(store.AddTypeLog("d", "real 0 0 " + std::to_string(a) + " " + std::to_string(b)));
        ASSERT_TRUE(store.AddLog(x, "d"));
        const std::string out = FormatMacroValue(store, "d", store.GetMacro("d", false));
        const bool exponentForm = macroRealText(number(x)).find('e') != std::string::npos;
        EXPECT_EQ(out.find("e-") != std::string::npos, exponentForm) << x << " " << out;
        got.push_back(out);
        calls.push_back("cut_to(" + quoted(out) + ", " + quoted(x) + ", " + std::to_string(a + b) + ")");
        inputs.push_back(x + " with " + std::to_string(a + b) + " digits as " + out);
    }
    expectSame(std::vector<std::string>(got.size(), "True"), reference(calls), inputs);

    Macros store;
    ASSERT_TRUE(store.AddTypeLog("d", "real 0 0 20 10"));
    ASSERT_TRUE(store.AddLog("0.000000123456789012345678901", "d"));
    EXPECT_EQ(FormatMacroValue(store, "d", store.GetMacro("d", false)), "1.23456789012345678901e-07");
}

// An int takes the exact whole number of any text it accepts, against
// exact arithmetic: decimal and hexadecimal texts (0x20000000000001, which
// no double holds), with signs, blanks, points, exponents, fractions within
// rounding noise of a whole number and fractions far from one.
TEST_F(DecimalRules, AnIntIsTheWholeNumberItsTextWrites)
{
    RandomTexts random(64005);
    const auto hex = [&](int n) {
        std::string d;
        for (int k = 0; k < n; ++k)
            d += "0123456789abcdefABCDEF"[random.pick(0, 21)];
        return d;
    };
    std::vector<std::string> got, calls, inputs;
    for (int i = 0; i < 20000; ++i) {
        std::string t = random.pick(0, 3) == 0 ? "-" : random.pick(0, 3) == 0 ? "+" : "";
        switch (random.pick(0, 4)) {
        case 0: // hexadecimal, often above 2^53, a point, a binary exponent
            t += std::string(random.pick(0, 1) ? "0x" : "0X") + hex(random.pick(1, 30));
            if (random.pick(0, 2) == 0)
                t += "." + hex(random.pick(0, 6));
            if (random.pick(0, 1) == 0)
                t += (random.pick(0, 1) ? "p" : "P") + std::to_string(random.pick(-60, 60));
            break;
        case 1: // hexadecimal a hair beside a whole number
            t += "0x" + hex(random.pick(1, 16)) + "." + (random.pick(0, 1) ? "00000000" : "ffffffff") + hex(random.pick(1, 4));
            break;
        case 2: // decimal digits with a point, trailing zeros, an exponent
            t += random.digits(random.pick(1, 40));
            if (random.pick(0, 2) == 0)
                t += "." + std::string(static_cast<std::size_t>(random.pick(0, 3)), '0');
            if (random.pick(0, 2) == 0)
                t += "e" + std::to_string(random.pick(-5, 30));
            break;
        case 3: // decimal a hair beside a whole number
            t += random.digits(random.pick(1, 17)) + "." + (random.pick(0, 1) ? "000000000" : "999999999") +
                 random.digits(random.pick(1, 12));
            break;
        default: // a small number with a fraction, its own sign
            t = random.value(6, -3, 4);
            break;
        }
        const std::string text = random.pick(0, 5) == 0 ? " " + t : t;
        std::string whole;
        const MacroWhole w = macroWholeText(text, whole);
        ASSERT_NE(w, MacroWhole::NotANumber) << text;
        got.push_back(w == MacroWhole::Whole ? whole : "no");
        calls.push_back("int_rule(" + quoted(text) + ")");
        inputs.push_back(text);
    }
    std::vector<std::string> want = reference(calls);
    for (std::size_t i = 0; i < want.size(); ++i)
        if (want[i] == "edge")
            want[i] = got[i];
    expectSame(got, want, inputs);
}
