// Locale-free number conversions: the "C" locale object, never the process locale.
#include "platform/numbers.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <locale.h>
#include <vector>

namespace orv {

namespace {

// Turns numbers into text and back without regard to the process locale. Doubles go through
// strtod_l with the "C" locale object made here, through to_chars, or through formatC, which
// borrows that locale. Where binary rounding would show, decimals stay exact: readDecimal splits a
// text into sign, digits and point, and the rounding, comparing and error functions work on those
// digits. Hexadecimal texts become whole numbers of any size in 32-bit limbs. Failure is told by
// the return value, or by an empty string when formatting.
locale_t cLocale()
{
    // Made once at the first call and kept for the life of the process, since later calls use it
    // again.
    static locale_t loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// from_chars knows a minus but neither a plus nor leading blanks, so one plus is taken off by
// hand. The whole text must be used up, and a number too large for T fails. value changes only on
// success.
template <typename T>
bool parseWholeInt(std::string_view text, T& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') // "+-5" is no number
            return false;
    }
    if (first == last)
        return false;
    T v{};
    auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last)
        return false;
    value = v;
    return true;
}

} // namespace

// Takes what strtod takes: leading blanks, hexadecimal, "inf" and "nan" included. consumed counts
// the blanks too and is 0 when no number was found.
double parseDoublePrefix(std::string_view text, std::size_t* consumed, bool* outOfRange)
{
    const std::string s(text); // strtod needs a terminated text
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an older ERANGE would be taken
    // for its own.
    errno = 0;
    const double v = ::strtod_l(s.c_str(), &end, cLocale());
    if (consumed)
        *consumed = static_cast<std::size_t>(end - s.c_str());
    if (outOfRange)
        *outOfRange = errno == ERANGE;
    return v;
}

// Fails on overflow ("1e999") but takes a number too small for a double, and also the word "inf",
// which is no range error. consumed is set even when the result is false.
bool leadingDouble(std::string_view text, double& value, std::size_t* consumed)
{
    std::size_t used = 0;
    bool outOfRange = false;
    const double v = parseDoublePrefix(text, &used, &outOfRange);
    if (consumed)
        *consumed = used;
    // strtod flags an underflow as out of range too, yet gives its number.
    if (used == 0 || (outOfRange && std::isinf(v)))
        return false;
    value = v;
    return true;
}

// The whole text must be the number. strtod would skip leading blanks, so they are refused first;
// trailing ones fail the length check. Unlike leadingDouble it does not ask about the range:
// "1e999" succeeds with infinity.
bool parseDouble(std::string_view text, double& value)
{
    if (text.empty() || text.front() == ' ' || text.front() == '\t' || text.front() == '\n'
        || text.front() == '\r' || text.front() == '\v' || text.front() == '\f')
        return false;
    std::size_t used = 0;
    const double v = parseDoublePrefix(text, &used);
    if (used != text.size())
        return false;
    value = v;
    return true;
}

bool parseInt(std::string_view text, long long& value) { return parseWholeInt(text, value); }
bool parseInt(std::string_view text, int& value) { return parseWholeInt(text, value); }

// A negative count of decimals is treated as 0.
std::string formatFixed(double value, int decimals)
{
    // 309 integer digits at most, plus sign, point and decimals.
    std::vector<char> buf(static_cast<std::size_t>(330 + (decimals > 0 ? decimals : 0)));
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed,
                           decimals < 0 ? 0 : decimals);
    if (r.ec != std::errc())
        return std::string();
    return std::string(buf.data(), r.ptr);
}

std::string formatF(double value)
{
    // to_chars writes "inf"/"nan" as printf does, without its "-nan" sign quirks.
    return formatFixed(value, 6);
}

// The fewest digits that read back as the same double, as to_chars finds them. Texts with a point
// or an exponent go out as they are; only whole numbers need the check below.
std::string formatShortest(double value)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, r.ptr);
    if (!std::isfinite(value) || text.find_first_of(".e") != std::string::npos)
        return text;
    // A whole number in the fixed form writes the double's every binary
    // digit (123456789012345683968): where those go beyond its shortest
    // digits, the exponent form with them, as Python writes it.
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string scientific(buf, r.ptr);
    std::string digits = scientific.substr(0, scientific.find('e'));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const std::string fixed = text[0] == '-' ? text.substr(1) : text;
    if (digits[0] == '-')
        digits.erase(0, 1);
    // 1000 has the shortest digit "1" followed by zeros only, so "1000" stays.
    // 123456789012345683968 goes on with "3968" after its 17 shortest digits, so
    // 1.2345678901234568e+20 is returned. The first test catches shortest digits that were rounded
    // up and so differ from the fixed ones.
    const bool noise = fixed.compare(0, digits.size(), digits) != 0 ||
                       fixed.find_first_not_of('0', digits.size()) != std::string::npos;
    return noise ? scientific : text;
}

// Keeps the six-decimal form while it loses nothing or still shows six significant digits, else
// gives up to 15 digits. 0.5 gives "0.500000"; 0.000123456789 would show only "0.000123", three
// digits, and gives "0.000123456789".
std::string formatSignificant(double value)
{
    const std::string six = formatF(value);
    if (!std::isfinite(value))
        return six;
    // "%.15g" drops trailing zeros: the shortest text of 15 digits, without
    // the noise of the last binary digits (8.850000000000001e-09).
    const std::string fifteen = formatC("%.15g", value);
    double sixValue = 0.0, fifteenValue = 0.0;
    if (parseDouble(six, sixValue) && parseDouble(fifteen, fifteenValue) && sixValue == fifteenValue)
        return six;
    // Counts from the first nonzero digit on; zeros after it count, those before it do not.
    std::size_t digits = 0;
    for (char c : six)
        if (c >= '1' && c <= '9')
            ++digits;
        else if (c == '0' && digits > 0)
            ++digits;
    return digits >= 6 ? six : fifteen;
}

std::string formatInt(long long value)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

// Takes an optional sign, digits with at most one point, and an optional exponent; blanks,
// hexadecimal and "inf" are refused. Without leadingZeros, "007" and "00.5" fail while "0" and
// "0.5" pass.
bool plainDecimalText(std::string_view t, bool leadingZeros)
{
    std::size_t i = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    const std::size_t intFrom = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    std::size_t digits = i - intFrom;
    if (!leadingZeros && digits > 1 && t[intFrom] == '0')
        return false;
    if (i < t.size() && t[i] == '.') {
        const std::size_t fracFrom = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        digits += i - fracFrom;
    }
    // A digit on either side of the point is enough: ".5" and "5." pass, "." does not.
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        if (++i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        const std::size_t expFrom = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        if (i == expFrom)
            return false;
    }
    return i == t.size();
}

// The number is digits divided by 10 to the power of scale. "-1.50e2" gives digits 150 with two
// decimals, less the exponent 2: scale 0, so -150. value is written only on success.
bool parseExactDecimal(std::string_view text, ExactDecimal& value)
{
    // Well below the 38 digits of the type: room for a step's multiples.
    constexpr int kMaxDigits = 30;
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    __int128 digits = 0;
    int significant = 0, fraction = 0, seen = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        ++seen;
        // Leading zeros do not use up the digit limit, but behind the point they still move the
        // scale: "0.05" is digits 5 with scale 2.
        if (significant == 0 && c == '0') {
            if (point)
                ++fraction;
            continue;
        }
        if (++significant > kMaxDigits)
            return false;
        digits = digits * 10 + (c - '0');
        if (point)
            ++fraction;
    }
    if (seen == 0)
        return false;
    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            expNegative = text[i++] == '-';
        const std::size_t from = i;
        // The limit is checked at each digit, so the exponent cannot overflow however long its
        // text is.
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
            if ((exponent = exponent * 10 + (text[i] - '0')) > 100000)
                return false;
        if (i == from)
            return false;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != n)
        return false;
    // A negative scale stands for trailing zeros: 1.8e308 keeps its 2 digits,
    // and a sum with a step of its size needs no more.
    const long long scale = fraction - exponent;
    value.digits = negative ? -digits : digits;
    // Zero gets scale 0 whatever its exponent, so that exactStep need not bring the other number
    // to a meaningless scale.
    value.scale = digits == 0 ? 0 : static_cast<int>(scale);
    return true;
}

// Computes base + k * step without rounding. 1.5 and 0.25 with k = 3 become 150 and 25 at scale 2,
// and 150 + 75 = 225 stands for 2.25. False when 128 bits do not suffice; value may then hold a
// useless number of digits. Working on copies lets value be the same object as base or step.
bool exactStep(const ExactDecimal& base, const ExactDecimal& step, long long k, ExactDecimal& value)
{
    ExactDecimal a = base, b = step;
    // Ten times the digits at a scale one higher is the same number. Scales are only raised, since
    // lowering one could lose digits.
    const auto rescale = [](ExactDecimal& d, int scale) {
        for (; d.scale < scale; ++d.scale)
            if (__builtin_mul_overflow(d.digits, __int128(10), &d.digits))
                return false;
        return true;
    };
    const int scale = std::max(a.scale, b.scale);
    __int128 times = 0;
    if (!rescale(a, scale) || !rescale(b, scale) || __builtin_mul_overflow(b.digits, __int128(k), &times) ||
        __builtin_add_overflow(a.digits, times, &value.digits))
        return false;
    value.scale = scale;
    return true;
}

// With fixed set the result has no exponent; otherwise the shorter of the two forms is taken.
std::string formatExactDecimal(const ExactDecimal& value, bool fixed)
{
    __int128 d = value.digits;
    const bool negative = d < 0;
    std::string digits;
    do {
        // The remainder of a negative number is negative, so the sign is dropped digit by digit.
        // Negating the whole number first would overflow for the smallest 128-bit value.
        const int last = static_cast<int>(d % 10);
        digits.insert(digits.begin(), static_cast<char>('0' + (last < 0 ? -last : last)));
        d /= 10;
    } while (d != 0);
    long long scale = value.scale;
    // Drops zeros behind the point only: digits 150 at scale 1 become "15" at scale 0, and the
    // zeros of a whole number remain.
    while (scale > 0 && digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        --scale;
    }
    if (digits == "0")
        return "0";
    const std::string sign = negative ? "-" : "";
    const long long size = static_cast<long long>(digits.size());
    std::string plain;
    // Digits "15" give "1500" at scale -2, "1.5" at scale 1 and "0.015" at scale 3.
    if (scale <= 0)
        plain = digits + std::string(static_cast<std::size_t>(-scale), '0');
    else if (size > scale)
        plain = digits.substr(0, static_cast<std::size_t>(size - scale)) + "." +
                digits.substr(static_cast<std::size_t>(size - scale));
    else
        plain = "0." + std::string(static_cast<std::size_t>(scale - size), '0') + digits;
    if (fixed)
        return sign + plain;
    // The power of ten of the first digit: "15" at scale 3 has 2 - 1 - 3 = -2, hence 1.5e-02.
    const long long exponent = size - 1 - scale;
    std::string mantissa = digits.substr(0, digits.find_last_not_of('0') + 1);
    if (mantissa.size() > 1)
        mantissa.insert(1, ".");
    const std::string expDigits = formatInt(exponent < 0 ? -exponent : exponent);
    const std::string scientific =
        mantissa + (exponent < 0 ? "e-" : "e+") + (expDigits.size() < 2 ? "0" : "") + expDigits;
    // On equal length the plain form wins: 10000 stays, while 100000 becomes 1e+05.
    return sign + (scientific.size() < plain.size() ? scientific : plain);
}

namespace {

// A plain decimal text as its sign, its digits as written and the number of
// them before the point (the exponent moves it). False for another text and
// for an exponent beyond any double's range: a double ends near 1e308 and
// 1e-324, and a number far beyond is no number anyone means to write out.
bool readDecimal(std::string_view t, bool& negative, std::string& digits, long long& point)
{
    std::size_t i = 0;
    const std::size_t n = t.size();
    negative = i < n && t[i] == '-';
    if (i < n && (t[i] == '+' || t[i] == '-'))
        ++i;
    digits.clear();
    point = -1; // digits before the point
    for (; i < n; ++i) {
        if (t[i] == '.' && point < 0) {
            point = static_cast<long long>(digits.size());
            continue;
        }
        if (t[i] < '0' || t[i] > '9')
            break;
        // Leading zeros are kept, so "0.05" has the digits "005" and the point at 1. Callers that
        // need the first significant digit look for it themselves.
        digits += t[i];
    }
    if (digits.empty())
        return false;
    if (point < 0)
        point = static_cast<long long>(digits.size());
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            expNegative = t[i++] == '-';
        const std::size_t from = i;
        long long exponent = 0;
        for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i)
            if ((exponent = exponent * 10 + (t[i] - '0')) > 100000)
                return false;
        if (i == from)
            return false;
        // An exponent only moves the point: "12.5e1" has digits "125" and the point goes from 2 to
        // 3. It may end up below 0 or beyond the last digit, and callers add the zeros in between.
        point += expNegative ? -exponent : exponent;
    }
    if (i != n)
        return false;
    const std::size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos) {
        // Bounds the zeros callers have to write for a nonzero number. A zero has no first
        // significant digit and skips this check; its exponent is held only by the limit above.
        const long long magnitude = point - static_cast<long long>(first);
        if (magnitude > 400 || magnitude < -400)
            return false;
    }
    return true;
}

} // namespace

// Writes the number without an exponent. With round set it keeps places decimals, or with negative
// places rounds to tens, hundreds and so on; otherwise the digits stay as written. Zeros then fill
// up to minDecimals. out is set only on success.
bool fixedDecimalText(std::string_view t, bool round, int places, int minDecimals, std::string& out)
{
    bool negative = false;
    std::string digits;
    long long point = 0;
    if (!readDecimal(t, negative, digits, point))
        return false;
    // Integer digits and fraction digits.
    std::string whole, fraction;
    // "5e-3" has the digit "5" and the point at -2: two zeros go before it, giving 0.005.
    if (point <= 0) {
        whole = "0";
        fraction = std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point >= static_cast<long long>(digits.size())) {
        whole = digits + std::string(static_cast<std::size_t>(point - static_cast<long long>(digits.size())), '0');
    } else {
        whole = digits.substr(0, static_cast<std::size_t>(point));
        fraction = digits.substr(static_cast<std::size_t>(point));
    }
    if (round) {
        // Rounds at one digit of whole + fraction, half away from zero.
        std::string all = whole + fraction;
        // "12.345" at 2 places keeps 2 + 2 = 4 digits of "12345". The next digit is 5, so 1234
        // goes up to 1235 and the result is 12.35.
        long long keep = static_cast<long long>(whole.size()) + places; // digits kept of all
        bool up = false;
        // The rounding place lies above the first digit, so the number is less than a tenth of
        // that unit and becomes 0: "12" at -3 places.
        if (keep < 0) {
            keep = 0;
        } else if (keep < static_cast<long long>(all.size())) {
            up = all[static_cast<std::size_t>(keep)] >= '5';
        }
        if (keep < static_cast<long long>(all.size()))
            all.resize(static_cast<std::size_t>(keep));
        else
            all.append(static_cast<std::size_t>(keep - static_cast<long long>(all.size())), '0');
        if (up) {
            std::size_t k = all.size();
            // Nines turn to zeros as the carry moves left; past the first digit a new 1 is put in
            // front. 9.96 at one place goes from "99" to "100", which reads 10.0 because the
            // decimals are counted from the right.
            while (k > 0 && all[k - 1] == '9')
                all[--k] = '0';
            if (k == 0)
                all.insert(all.begin(), '1');
            else
                ++all[k - 1];
        }
        const long long decimals = places > 0 ? places : 0;
        const long long wholeDigits = static_cast<long long>(all.size()) - decimals;
        whole = all.substr(0, static_cast<std::size_t>(std::max(0LL, wholeDigits)));
        // Puts back the places that were cut: "70" at -2 places keeps no digit, the carry makes
        // "1", and two zeros make it 100.
        if (places < 0)
            whole.append(static_cast<std::size_t>(-static_cast<long long>(places)), '0');
        fraction = all.substr(static_cast<std::size_t>(std::max(0LL, wholeDigits)));
    }
    const std::size_t lead = whole.find_first_not_of('0');
    whole = lead == std::string::npos ? "0" : whole.substr(lead);
    if (fraction.size() < static_cast<std::size_t>(std::max(0, minDecimals)))
        fraction.append(static_cast<std::size_t>(minDecimals) - fraction.size(), '0');
    // A number rounded down to zero loses its minus: "-0.001" at two places is "0.00".
    const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    out = (negative && !zero ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
    return true;
}

// Drops zeros on both sides of the significant digits: "0.00150" gives "1.5e-03". Zero has no
// leading digit to put before the point and returns false.
bool scientificDecimalText(std::string_view t, std::string& out)
{
    bool negative = false;
    std::string digits;
    long long point = 0;
    if (!readDecimal(t, negative, digits, point))
        return false;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return false;
    const long long exponent = point - static_cast<long long>(first) - 1;
    std::string mantissa = digits.substr(first, digits.find_last_not_of('0') + 1 - first);
    if (mantissa.size() > 1)
        mantissa.insert(1, ".");
    const std::string expDigits = formatInt(exponent < 0 ? -exponent : exponent);
    out = (negative ? "-" : "") + mantissa + (exponent < 0 ? "e-" : "e+") + (expDigits.size() < 2 ? "0" : "") +
          expDigits;
    return true;
}

namespace {

// A decimal number held exactly: its digits, least significant first,
// times 10^exponent.
struct ExactNumber {
    // The high end may hold zeros, so code that wants the leading digit must search for it.
    std::vector<int> digits;
    long long exponent = 0;
    bool negative = false;
};

bool exactNumberOf(std::string_view t, ExactNumber& n)
{
    std::string digits;
    long long point = 0;
    if (!readDecimal(t, n.negative, digits, point))
        return false;
    // "1.25" has the digits "125" with the point at 1: 125 times 10^(1 - 3).
    n.exponent = point - static_cast<long long>(digits.size());
    n.digits.assign(digits.rbegin(), digits.rend());
    for (int& d : n.digits)
        d -= '0';
    return true;
}

// Multiplication as on paper, each digit of a by all of b. The digit counts added together are
// always room enough for the product.
ExactNumber exactProduct(const ExactNumber& a, const ExactNumber& b)
{
    ExactNumber p;
    p.exponent = a.exponent + b.exponent;
    p.negative = a.negative != b.negative;
    p.digits.assign(a.digits.size() + b.digits.size(), 0);
    for (std::size_t i = 0; i < a.digits.size(); ++i) {
        int carry = 0;
        // Goes on past b's last digit while a carry is left, which would otherwise be lost.
        for (std::size_t j = 0; j < b.digits.size() || carry; ++j) {
            const int t = p.digits[i + j] + carry + (j < b.digits.size() ? a.digits[i] * b.digits[j] : 0);
            p.digits[i + j] = t % 10;
            carry = t / 10;
        }
    }
    return p;
}

// Digits of a at b's exponent (b's no larger), zeros added below.
std::vector<int> digitsAt(const ExactNumber& a, long long exponent)
{
    std::vector<int> d(static_cast<std::size_t>(a.exponent - exponent), 0);
    d.insert(d.end(), a.digits.begin(), a.digits.end());
    return d;
}

// |a| against |b| at one exponent: <0, 0, >0.
int compareDigits(const std::vector<int>& a, const std::vector<int>& b)
{
    for (std::size_t i = std::max(a.size(), b.size()); i-- > 0;) {
        const int x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// With unlike signs the smaller amount is taken from the larger, whose sign the result gets. That
// way no borrow is left over at the top.
ExactNumber exactSum(const ExactNumber& a, const ExactNumber& b)
{
    ExactNumber s;
    s.exponent = std::min(a.exponent, b.exponent);
    std::vector<int> x = digitsAt(a, s.exponent), y = digitsAt(b, s.exponent);
    s.negative = a.negative;
    if (a.negative != b.negative && compareDigits(x, y) < 0) {
        std::swap(x, y);
        s.negative = b.negative;
    }
    const int sign = a.negative == b.negative ? 1 : -1;
    // One digit more than the longer number, for a last carry; it is often zero.
    s.digits.assign(std::max(x.size(), y.size()) + 1, 0);
    int carry = 0;
    for (std::size_t i = 0; i < s.digits.size(); ++i) {
        int t = (i < x.size() ? x[i] : 0) + sign * (i < y.size() ? y[i] : 0) + carry;
        // A difference below 0 borrows from the next digit: 3 - 7 = -4 is written as 6 with a
        // carry of -1.
        carry = t < 0 ? -1 : t / 10;
        s.digits[i] = t < 0 ? t + 10 : t % 10;
    }
    return s;
}

} // namespace

// Finds the power of ten of the first digit of absErr + |x * relErr|. For 0.02, 300 and 0.01 that
// is 0.02 + 3 = 3.02, so power is 0. False when a text it needs cannot be read or the sum is zero.
bool errorLeadingPower(std::string_view absErr, std::string_view x, std::string_view relErr, long long& power)
{
    ExactNumber a, v, r;
    if (!exactNumberOf(absErr, a) || !exactNumberOf(relErr, r))
        return false;
    ExactNumber e;
    if (std::all_of(r.digits.begin(), r.digits.end(), [](int d) { return d == 0; })) {
        e = std::move(a); // no error that grows with x: x plays no part
    } else {
        if (!exactNumberOf(x, v))
            return false;
        ExactNumber grown = exactProduct(v, r);
        // The error grows with the size of x, whatever its sign.
        grown.negative = false;
        e = exactSum(a, grown);
    }
    for (std::size_t i = e.digits.size(); i-- > 0;)
        if (e.digits[i] != 0) {
            power = static_cast<long long>(i) + e.exponent;
            return true;
        }
    return false;
}

// Decimals needed to write the number out, trailing zeros not counted: "1.500" gives 1, "2e-3"
// gives 3, "100" and zero give 0. -1 means the text is no number it can read.
int decimalPlaces(std::string_view text)
{
    bool negative = false;
    std::string digits;
    long long point = 0;
    if (!readDecimal(text, negative, digits, point))
        return -1;
    const std::size_t last = digits.find_last_not_of('0');
    if (last == std::string::npos)
        return 0;
    return static_cast<int>(std::max(0LL, static_cast<long long>(last) + 1 - point));
}

// Compares digit by digit without going through a double, so long numbers differing in a late
// digit are told apart and "0.1" equals "0.10". order becomes -1, 0 or 1. Leading blanks are
// skipped; trailing ones make it fail.
bool compareDecimalTexts(std::string_view a, std::string_view b, int& order)
{
    const auto fixed = [](std::string_view t, std::string& out) {
        const std::size_t from = t.find_first_not_of(" \t\n\v\f\r");
        return from != std::string_view::npos && fixedDecimalText(t.substr(from), false, 0, 0, out);
    };
    std::string x, y;
    if (!fixed(a, x) || !fixed(b, y))
        return false;
    // fixedDecimalText writes no minus before a zero, so "-0" and "0" reach the comparison as
    // equals.
    const bool xNeg = x[0] == '-', yNeg = y[0] == '-';
    if (xNeg != yNeg) {
        order = xNeg ? -1 : 1;
        return true;
    }
    // Same sign: the longer whole part is larger, then digit by digit (the
    // decimals padded with zeros).
    const auto split = [](std::string_view t) {
        const std::size_t dot = t.find('.');
        return std::pair(t.substr(0, dot), dot == std::string_view::npos ? std::string_view() : t.substr(dot + 1));
    };
    const auto [uWhole, uFraction] = split(std::string_view(x).substr(xNeg ? 1 : 0));
    const auto [vWhole, vFraction] = split(std::string_view(y).substr(yNeg ? 1 : 0));
    // Works because the whole parts have no leading zeros: 99 is shorter than 100 and therefore
    // smaller. At equal length the text order is the number order.
    int magnitude = uWhole.size() != vWhole.size() ? (uWhole.size() < vWhole.size() ? -1 : 1)
                                                   : uWhole.compare(vWhole);
    for (std::size_t i = 0; magnitude == 0 && i < std::max(uFraction.size(), vFraction.size()); ++i) {
        const char c = i < uFraction.size() ? uFraction[i] : '0', d = i < vFraction.size() ? vFraction[i] : '0';
        if (c != d)
            magnitude = c < d ? -1 : 1;
    }
    magnitude = magnitude < 0 ? -1 : (magnitude > 0 ? 1 : 0);
    order = xNeg ? -magnitude : magnitude;
    return true;
}

namespace {

// An unsigned whole number of any size: 32-bit limbs, least significant first.
using Limbs = std::vector<std::uint32_t>;

// Positions outside the number read as 0, so callers may ask below the lowest or above the highest
// bit.
bool bitAt(const Limbs& n, long long i)
{
    if (i < 0 || i >= static_cast<long long>(n.size()) * 32)
        return false;
    return (n[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1u;
}

// Positive bits multiply by a power of two; negative bits divide and drop what falls below the
// point. The result may have zero limbs at the top.
Limbs shifted(const Limbs& n, long long bits)
{
    Limbs out;
    if (bits >= 0) {
        const std::size_t limbs = static_cast<std::size_t>(bits / 32), rest = static_cast<std::size_t>(bits % 32);
        out.assign(n.size() + limbs + 1, 0);
        for (std::size_t i = 0; i < n.size(); ++i) {
            // Widened to 64 bits so that the bits pushed out of this limb land in the upper half,
            // which goes to the next one.
            const std::uint64_t v = static_cast<std::uint64_t>(n[i]) << rest;
            out[i + limbs] |= static_cast<std::uint32_t>(v);
            out[i + limbs + 1] |= static_cast<std::uint32_t>(v >> 32);
        }
        return out;
    }
    const std::size_t limbs = static_cast<std::size_t>(-bits / 32), rest = static_cast<std::size_t>(-bits % 32);
    for (std::size_t i = limbs; i < n.size(); ++i) {
        std::uint64_t v = n[i] >> rest;
        if (rest && i + 1 < n.size())
            v |= static_cast<std::uint64_t>(n[i + 1]) << (32 - rest);
        out.push_back(static_cast<std::uint32_t>(v));
    }
    return out;
}

// Divides by 10^9 again and again; each remainder gives nine decimal digits, lowest group first.
std::string decimalDigits(Limbs n)
{
    while (!n.empty() && n.back() == 0)
        n.pop_back();
    if (n.empty())
        return "0";
    std::string digits; // least significant first
    while (!n.empty()) {
        std::uint64_t rest = 0;
        for (std::size_t i = n.size(); i-- > 0;) {
            const std::uint64_t cur = (rest << 32) | n[i];
            // The remainder carried down is below 10^9, so this quotient fits in 32 bits.
            n[i] = static_cast<std::uint32_t>(cur / 1000000000u);
            rest = cur % 1000000000u;
        }
        while (!n.empty() && n.back() == 0)
            n.pop_back();
        // Groups below the top one are padded to nine digits, while the top one ends at its last
        // nonzero digit. For 1000000005 the first remainder 5 gives "500000000", then comes "1",
        // and the reversal sets them right.
        for (int k = 0; k < 9 && (rest || !n.empty()); ++k, rest /= 10)
            digits += static_cast<char>('0' + rest % 10);
    }
    return std::string(digits.rbegin(), digits.rend());
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Splits an unsigned hexadecimal text into its whole part in decimal and what is left of it.
// "0x1.8p3" is 0x18 = 24 shifted by 3 - 4 = -1 bits, so 12 with no fraction; "0x1.8" is shifted by
// -4 and gives 1 with the fraction 0.5.
bool hexWholePart(std::string_view t, std::string& whole, BinaryFraction& fraction)
{
    if (t.size() < 3 || t[0] != '0' || (t[1] != 'x' && t[1] != 'X'))
        return false;
    std::vector<int> nibbles; // most significant first, leading zeros left out
    long long fractionNibbles = 0;
    bool point = false;
    std::size_t i = 2, seen = 0;
    for (; i < t.size(); ++i) {
        if (t[i] == '.' && !point) {
            point = true;
            continue;
        }
        const int v = hexDigitValue(t[i]);
        if (v < 0)
            break;
        ++seen;
        if (point)
            ++fractionNibbles;
        // Leading zeros are not stored, but those behind the point have been counted above, as
        // they shift the value.
        if (v != 0 || !nibbles.empty())
            nibbles.push_back(v);
    }
    if (seen == 0)
        return false;
    // The binary exponent; one far beyond any double's stays far beyond.
    constexpr long long kFar = 1LL << 40;
    long long exponent = 0;
    if (i < t.size() && (t[i] == 'p' || t[i] == 'P')) {
        ++i;
        bool negative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            negative = t[i++] == '-';
        const std::size_t from = i;
        // Capped at each step, so a long exponent text cannot overflow.
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
            exponent = std::min(kFar, exponent * 10 + (t[i] - '0'));
        if (i == from)
            return false;
        if (negative)
            exponent = -exponent;
    }
    if (i != t.size())
        return false;
    fraction = BinaryFraction();
    if (nibbles.empty()) {
        whole = "0";
        return true;
    }
    Limbs n((nibbles.size() + 7) / 8, 0);
    for (std::size_t k = 0; k < nibbles.size(); ++k) {
        const std::size_t at = nibbles.size() - 1 - k; // nibble k from the least significant
        n[k / 8] |= static_cast<std::uint32_t>(nibbles[at]) << (4 * (k % 8));
    }
    long long bits = static_cast<long long>(nibbles.size()) * 4;
    // Leaves the count of significant bits. The top nibble is not zero, so this takes three steps
    // at most.
    while (bits > 0 && !bitAt(n, bits - 1))
        --bits;
    const long long shift = exponent - 4 * fractionNibbles;
    if (shift >= 0) {
        // Far beyond a double's range: no number anyone writes out.
        if (bits + shift > 1 << 16)
            return false;
        whole = decimalDigits(shifted(n, shift));
        return true;
    }
    const long long below = -shift; // the bits that lie below the point
    whole = below >= bits ? std::string("0") : decimalDigits(shifted(n, shift));
    bool rest = false; // a bit below the half's
    // Starts one below the half's bit and no higher than the number's top bit, so a huge negative
    // exponent does not mean a huge loop.
    for (long long b = std::min(below - 1, bits); b-- > 0 && !rest;)
        rest = bitAt(n, b);
    const bool half = bitAt(n, below - 1);
    fraction.zero = !half && !rest;
    fraction.aboveHalf = half && rest;
    // The first 64 bits behind the point, the half's bit on top. The value made of them is
    // rounded: it can reach 1.0 for a long run of ones and be 0 for a tiny rest. The zero and
    // aboveHalf flags come from all the bits and stay exact.
    std::uint64_t top = 0;
    for (int j = 0; j < 64; ++j)
        if (bitAt(n, below - 1 - j))
            top |= std::uint64_t(1) << (63 - j);
    fraction.value = std::ldexp(static_cast<double>(top), -64);
    return true;
}

// Takes one sign before the "0x" and succeeds only for a whole number: "-0x1.8p3" gives "-12",
// "0x1.8" fails. Zero is written without a minus.
bool hexWholeDecimal(std::string_view text, std::string& out)
{
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        text.remove_prefix(1);
    std::string whole;
    BinaryFraction fraction;
    if (!hexWholePart(text, whole, fraction) || !fraction.zero)
        return false;
    out = (negative && whole != "0" ? "-" : "") + whole;
    return true;
}

// Prints like printf but with the "C" locale's decimal point. uselocale switches the calling
// thread only, and the old locale is put back before returning.
std::string formatC(const char* format, ...)
{
    const locale_t old = ::uselocale(cLocale());
    va_list ap;
    va_start(ap, format);
    va_list ap2;
    // The first vsnprintf uses up its argument list, so a second pass needs a copy taken
    // beforehand.
    va_copy(ap2, ap);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, format, ap);
    std::string out;
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else if (n >= 0) {
        // n does not count the terminating zero that vsnprintf writes too; the extra place for it
        // is cut off again afterwards.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, ap2);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(ap2);
    va_end(ap);
    ::uselocale(old);
    return out;
}

} // namespace orv
