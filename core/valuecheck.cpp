// Number checks and rounding of value texts. Their traces go below
// defaultProjectPath, not the launch log folder.
#include "core/valuecheck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/globals.h"
#include "core/logger.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/trace.h"

namespace {

orv::TraceWriter openTrace(const char* name, bool append)
{
    return orv::TraceWriter(orv::joinPath(orv::joinPath(defaultProjectPath, "logs"), name), append);
}

// The streams of a RoundingTraceSession, each opened at its first line (a
// file that no call writes is not created); null outside a session.
struct RoundingStreams {
    struct Stream {
        orv::TraceWriter writer;
        bool tried = false;
    };
    Stream strRound, charRound, customRound;
};
RoundingStreams* roundingSession = nullptr;

// An appended trace: the session's stream while one lives, else its own.
class AppendedTrace {
public:
    AppendedTrace(RoundingStreams::Stream RoundingStreams::*stream, const char* name)
    {
        if (!roundingSession) {
            own_ = openTrace(name, true);
            return;
        }
        RoundingStreams::Stream& s = roundingSession->*stream;
        if (!s.tried) {
            s.writer = openTrace(name, true);
            s.tried = true;
        }
        use_ = &s.writer;
    }
    orv::TraceWriter& operator*() { return *use_; }

private:
    orv::TraceWriter own_;
    orv::TraceWriter* use_ = &own_;
};

} // namespace

bool doubleCheck(std::string text)
{
    std::size_t used = 0;
    orv::parseDoublePrefix(text, &used);
    const bool ok = used > 0 && used == text.size();
    // Holds only the last call: rewritten in place rather than reopened with
    // truncation, which costs a disk flush per call.
    static orv::RewrittenTrace* trace = new orv::RewrittenTrace;
    trace->rewrite(orv::joinPath(orv::joinPath(defaultProjectPath, "logs"), "doubleCheck.txt"),
                   text + (ok ? "\n1\n" : "\n0\n"));
    return ok;
}

namespace {

// Where an error rounds: d decimals (negative: tens, hundreds, ...).
struct Rounding {
    double value = 0.0;
    int places = 0;
    bool kept = false; // no rounding: no error, or one finer than the double holds
    bool noError = false;
};

// Fixed-point text of a rounded value that keeps every digit it was rounded to.
std::string roundedText(const Rounding& r)
{
    if (r.kept) {
        const std::string six = orv::formatF(r.value);
        double back = 0.0;
        if (orv::parseDouble(six, back) && back == r.value)
            return six;
        char buf[400];
        auto res = std::to_chars(buf, buf + sizeof buf, r.value, std::chars_format::fixed);
        return res.ec == std::errc() ? std::string(buf, res.ptr) : six;
    }
    return orv::formatFixed(r.value, r.places > 6 ? r.places : 6);
}

// The fixed-point text of a value text rounded as r says, from its digits,
// so no binary tail of a double shows (3942857142857.1, not ...100098) and a
// tie rounds as written; a text of no plain decimal form goes by its double.
std::string roundedDigits(const std::string& value, const Rounding& r)
{
    const std::size_t from = value.find_first_not_of(" \t\n\v\f\r");
    std::string out;
    if (from != std::string::npos &&
        orv::fixedDecimalText(std::string_view(value).substr(from), !r.noError, r.places,
                              r.places > 6 ? r.places : 6, out))
        return out;
    return roundedText(r);
}

// A value's text for the exact work on its digits: the text itself where it
// is a plain decimal, else the shortest text of its double.
std::string decimalTextOf(const std::string& value, double x)
{
    const std::size_t from = value.find_first_not_of(" \t\n\v\f\r");
    if (from != std::string::npos && orv::plainDecimalText(std::string_view(value).substr(from), true))
        return value.substr(from);
    return orv::formatShortest(x);
}

// Where an error e = absErr + |x * relErr| rounds x: at the place of e's
// first significant digit, as e's decimal digits give it, never a double's
// (0.0023 and 0.0025 round to 3 decimals, 0.25 to 1, 7e-7 to 7, 1e-11 to
// 11, 1 to units, 12.5 to tens). xText: x's decimal text (decimalTextOf).
Rounding roundByError(double x, double absErr, double relErr, const std::string& xText)
{
    const double e = absErr + std::fabs(x * relErr);
    long long power = 0;
    Rounding r;
    r.value = x;
    if (e == 0.0) {
        // No error: nothing to round the value to.
        r.kept = true;
        r.noError = true;
    } else if (!std::isfinite(e) ||
               !orv::errorLeadingPower(orv::formatShortest(absErr), xText,
                                       relErr == 0.0 ? "0" : orv::formatShortest(relErr), power)) {
        r.kept = true; // an error beyond any number, or one that cancels out
    } else {
        r.places = static_cast<int>(-power);
    }
    if (!r.kept) {
        const double scale = std::pow(10.0, static_cast<double>(std::abs(r.places)));
        if (r.places >= 0) {
            const double y = x * scale;
            // Beyond 2^52 a double has no fraction left to round away.
            if (!std::isfinite(y) || std::fabs(y) >= 4503599627370496.0)
                r.kept = true;
            else
                r.value = std::round(y) / scale;
        } else {
            r.value = std::round(x / scale) * scale;
        }
    }
    if (r.value == 0.0)
        r.value = 0.0; // never "-0"
    AppendedTrace trace(&RoundingStreams::customRound, "CustomRound.txt");
    const std::string eText = orv::formatF(e);
    const std::size_t dot = eText.find('.');
    *trace << "VALUE: " << x << "\n" << e << "\n" << eText.substr(0, dot) << " "
           << (dot == std::string::npos ? std::string() : eText.substr(dot + 1)) << "\n"
           << "RESULT " << r.value << "\n";
    return r;
}

// A whole number written in digits, rounded half away from zero to
// 10^-places (places < 0: tens, hundreds, ...) in its text, so a number a
// double does not hold (above 2^53) keeps its digits. False for another text.
bool roundWholeText(const std::string& value, int places, std::string& out)
{
    const std::size_t from = !value.empty() && (value[0] == '-' || value[0] == '+') ? 1 : 0;
    if (value.size() == from || value.find_first_not_of("0123456789", from) != std::string::npos)
        return false;
    std::string digits = value.substr(from);
    const std::size_t drop = places < 0 ? static_cast<std::size_t>(-static_cast<long long>(places)) : 0;
    if (drop > 0) {
        std::string kept;
        bool up = false;
        if (drop < digits.size()) {
            kept = digits.substr(0, digits.size() - drop);
            up = digits[digits.size() - drop] >= '5';
        } else {
            kept = "0";
            up = drop == digits.size() && digits[0] >= '5';
        }
        if (up) {
            std::size_t i = kept.size();
            while (i > 0 && kept[i - 1] == '9')
                kept[--i] = '0';
            if (i == 0)
                kept.insert(kept.begin(), '1');
            else
                ++kept[i - 1];
        }
        digits = kept + std::string(drop, '0');
    }
    const std::size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    out = (value[0] == '-' && digits != "0" ? "-" : "") + digits;
    return true;
}

// A zero result reads "0", whatever sign the text came with.
void dropSignOfZero(std::string& s)
{
    if (s.empty() || s[0] != '-')
        return;
    std::size_t used = 0;
    const double v = orv::parseDoublePrefix(s, &used);
    if (used > 0 && v == 0.0)
        s.erase(0, 1);
}

} // namespace

double CustomRound(double x, double absErr, double relErr)
{
    return roundByError(x, absErr, relErr, orv::formatShortest(x)).value;
}

std::string StrRound(std::string value, double absErr, double relErr, int digits, std::string type)
{
    if (type != "real" && type != "int")
        return value;

    AppendedTrace session(&RoundingStreams::strRound, "StrRound.txt");
    orv::TraceWriter& trace = *session;
    trace << "VALUE PRE: " << value << " " << absErr << " " << relErr << "\n";
    trace << absErr << " " << relErr << " " << digits << " " << type << "\n";

    double x = 0;
    if (!orv::leadingDouble(value, x)) {
        // Not a number, or too large for a double: report it, keep the text.
        trace << "NOT A NUMBER\n";
        LogMessage("ME002", value, "");
        return value;
    }

    std::string s;
    if (std::fabs(x * relErr + absErr) == 0) {
        s = charRound(value, digits, type);
    } else {
        const Rounding r = roundByError(x, absErr, relErr, decimalTextOf(value, x));
        if (type != "int")
            s = roundedDigits(value, r);
        else if (!roundWholeText(value, r.places, s))
            s = roundedText(r);
    }
    trace << "VALUE: " << value << "\n" << s << "\n";

    const std::size_t dot = s.find('.');
    if (dot != std::string::npos) {
        // Only the decimals lose their trailing zeros: an exponent that a
        // value text brings along ("1.50e10") keeps its digits.
        std::size_t end = dot + 1;
        while (end < s.size() && s[end] >= '0' && s[end] <= '9')
            ++end;
        std::size_t last = end;
        while (last > dot + 1 && s[last - 1] == '0')
            --last;
        const std::size_t cut = last == dot + 1 ? dot : last;
        s.erase(cut, end - cut);
    }
    dropSignOfZero(s);
    trace << "ROUND RESULT: " << s << "\n";
    return s;
}

namespace {

// The decimals of a rounded text s as the error absErr shows them: as many
// as absErr is written with (0.01 and 0.25 two, 0.1 and 12.5 one, 7e-7
// seven, 1 none; 20 with 0.1 is 20.0), more where s's own decimals go
// further (1.94 with 0.5 is 1.9). A whole number of a type other than
// "real" stays whole.
std::string errorDecimals(std::string s, double absErr, const std::string& type, orv::TraceWriter& trace)
{
    trace << s << "\n";
    const int shown = std::max(0, orv::decimalPlaces(orv::formatShortest(std::fabs(absErr))));
    trace << "ABS POINT: " << shown << "\n";

    const std::size_t q = s.find('.');
    if (q != std::string::npos) {
        const std::size_t lastDigit = s.find_last_not_of('0');
        const std::size_t own = lastDigit != std::string::npos && lastDigit > q ? lastDigit - q : 0;
        std::size_t decimals = own == 0 && type != "real" ? 0 : std::max(own, static_cast<std::size_t>(shown));
        trace << "CUTPOINT " << decimals << "\n";
        if (decimals == 0)
            s.resize(q);
        else
            s.resize(q + 1 + decimals, '0');
    }
    dropSignOfZero(s);
    trace << s << "\n";
    return s;
}

} // namespace

std::string StrRound(double value, double absErr, double relErr, std::string type)
{
    AppendedTrace session(&RoundingStreams::strRound, "StrRound.txt");
    orv::TraceWriter& trace = *session;
    trace << "VALUE PRE: " << value << " " << absErr << " " << relErr << "\n";
    // Rounded on the digits of its shortest text, as a value text is.
    const std::string shortest = orv::formatShortest(value);
    const Rounding r = roundByError(value, absErr, relErr, shortest);
    trace << "VALUE: " << value << "\n";
    return errorDecimals(std::isfinite(value) ? roundedDigits(shortest, r) : roundedText(r), absErr, type, trace);
}

std::string StrRoundText(const std::string& value, double absErr, double relErr, std::string type)
{
    std::size_t used = 0;
    const double x = orv::parseDoublePrefix(value, &used);
    AppendedTrace session(&RoundingStreams::strRound, "StrRound.txt");
    orv::TraceWriter& trace = *session;
    trace << "VALUE PRE: " << value << " " << absErr << " " << relErr << "\n";
    const Rounding r = roundByError(x, absErr, relErr, decimalTextOf(value, x));
    trace << "VALUE: " << value << "\n";
    return errorDecimals(roundedDigits(value, r), absErr, type, trace);
}

std::string charRound(std::string value, int digits, std::string type)
{
    AppendedTrace session(&RoundingStreams::charRound, "charRound.txt");
    orv::TraceWriter& trace = *session;
    trace << value << " " << digits << " " << type << "\n";
    // Fewer than one significant character asks for nothing sensible: keep the text.
    if (static_cast<long long>(value.size()) < digits || value.empty() || digits < 1)
        return value;

    if (value.find_first_not_of('0') == std::string::npos) {
        // All "0": one character fewer, no shift.
        trace << value.size() << " " << value.size() - 1 << " " << std::numeric_limits<std::size_t>::max()
              << " 0\n";
        return value.substr(0, value.size() - 1);
    }

    // [sign] mantissa [exponent]; anything else ("inf", "0x1p3", "12a") is
    // no decimal text to count digits in and stays as it is.
    std::size_t i = value[0] == '-' || value[0] == '+' ? 1 : 0;
    const std::size_t mantStart = i;
    std::size_t dotPos = std::string::npos;
    std::size_t digitsSeen = 0;
    for (; i < value.size(); ++i) {
        const char ch = value[i];
        if (ch >= '0' && ch <= '9')
            ++digitsSeen;
        else if (ch == '.' && dotPos == std::string::npos)
            dotPos = i;
        else
            break;
    }
    const std::size_t mantEnd = i;
    long long exponent = 0;
    bool hasExponent = false;
    if (i < value.size() && (value[i] == 'e' || value[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < value.size() && (value[j] == '-' || value[j] == '+'))
            ++j;
        const std::size_t expDigits = j;
        while (j < value.size() && value[j] >= '0' && value[j] <= '9')
            ++j;
        if (j > expDigits && j == value.size()) {
            hasExponent = true;
            // Far beyond any double's range; only keeps the sum below from overflowing.
            exponent = std::max(-1000000000LL, std::min(1000000000LL, std::strtoll(value.c_str() + i + 1, nullptr, 10)));
            i = j;
        }
    }
    if (digitsSeen == 0 || i != value.size() || mantEnd == mantStart)
        return value;

    // Significant digits count from the first non-zero digit; a text without
    // a point has it after its last digit.
    const std::size_t first = value.find_first_of("123456789", mantStart);
    if (first == std::string::npos || first >= mantEnd)
        return value; // a zero has no digit to cut
    const std::size_t point = dotPos == std::string::npos ? mantEnd : dotPos;
    std::size_t keep = first;
    for (int counted = 0; keep < mantEnd && counted < digits; ++keep)
        if (value[keep] != '.')
            ++counted;
    if (keep < mantEnd && value[keep] == '.')
        ++keep; // the point right after the last kept digit stays, as it always did
    const long long shift = keep < point ? static_cast<long long>(point - keep) : 0;
    trace << value.size() << " " << keep << " "
          << (dotPos == std::string::npos ? std::numeric_limits<std::size_t>::max() : dotPos) << " " << shift
          << "\n";

    std::string kept = value.substr(0, keep);
    const std::string exponentText = value.substr(mantEnd);
    if (shift > 0) {
        if (type == "real") {
            // The cut digits become a power of ten, joined with the text's own.
            const long long total = hasExponent ? exponent + shift : shift;
            kept += total < 0 ? "e-" : "e+";
            kept += orv::formatInt(total < 0 ? -total : total);
            return kept;
        }
        kept.append(static_cast<std::size_t>(shift), '0');
    }
    return kept + exponentText;
}

RoundingTraceSession::RoundingTraceSession()
{
    if (roundingSession)
        return; // the outer session keeps the streams
    roundingSession = new RoundingStreams;
    owner_ = true;
}

RoundingTraceSession::~RoundingTraceSession()
{
    if (!owner_)
        return;
    delete roundingSession;
    roundingSession = nullptr;
}
