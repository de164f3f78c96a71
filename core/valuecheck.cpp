// Number checks and rounding of value texts. Their traces go below
// defaultProjectPath, not the launch log folder.
#include "core/valuecheck.h"

#include <cmath>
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

// Index after the last non-"0" character behind the first ".", or 0 when that
// character is the first one behind the "." or there is none.
std::size_t cutAfterDecimals(const std::string& s, std::size_t dot)
{
    const std::size_t last = s.find_last_not_of('0');
    if (last == std::string::npos || last <= dot + 1)
        return 0;
    return last + 1;
}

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

double CustomRound(double x, double absErr, double relErr)
{
    const double e = absErr + std::fabs(x * relErr);
    const std::string eText = orv::formatF(e);
    const std::size_t dot = eText.find('.');
    const std::string intPart = eText.substr(0, dot);
    const std::string fracPart = dot == std::string::npos ? std::string() : eText.substr(dot + 1);

    double result;
    if (intPart == "0") {
        std::size_t k = fracPart.find_first_not_of('0');
        if (k == std::string::npos)
            k = 0;
        const double scale = std::pow(10.0, static_cast<double>(k + 1));
        result = std::round(x * scale) / scale;
    } else {
        const double scale = std::pow(10.0, static_cast<double>(intPart.size()) - 1.0);
        result = std::round(x / scale) * scale;
    }

    orv::TraceWriter trace = openTrace("CustomRound.txt", true);
    trace << "VALUE: " << x << "\n" << e << "\n" << intPart << " " << fracPart << "\n"
          << "RESULT " << result << "\n";
    return result;
}

std::string StrRound(std::string value, double absErr, double relErr, int digits, std::string type)
{
    if (type != "real" && type != "int")
        return value;

    orv::TraceWriter trace = openTrace("StrRound.txt", true);
    trace << "VALUE PRE: " << value << " " << absErr << " " << relErr << "\n";
    trace << absErr << " " << relErr << " " << digits << " " << type << "\n";

    std::size_t used = 0;
    bool outOfRange = false;
    const double x = orv::parseDoublePrefix(value, &used, &outOfRange);
    if (used == 0 || (outOfRange && std::isinf(x))) {
        // Not a number, or too large for a double: report it, keep the text.
        trace << "NOT A NUMBER\n";
        trace.close();
        LogMessage("ME002", value, "");
        return value;
    }

    std::string s;
    if (std::fabs(x * relErr + absErr) == 0)
        s = charRound(value, digits, type);
    else
        s = orv::formatF(CustomRound(x, absErr, relErr));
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
    trace << "ROUND RESULT: " << s << "\n";
    return s;
}

std::string StrRound(double value, double absErr, double relErr, std::string type)
{
    orv::TraceWriter trace = openTrace("StrRound.txt", true);
    trace << "VALUE PRE: " << value << " " << absErr << " " << relErr << "\n";
    const double r = CustomRound(value, absErr, relErr);
    trace << "VALUE: " << value << "\n";
    std::string s = orv::formatF(r);
    trace << s << "\n";

    const std::string absText = orv::formatF(absErr);
    const std::size_t absDot = absText.find('.');
    const std::size_t absCut = absDot == std::string::npos ? 0 : cutAfterDecimals(absText, absDot);
    const std::size_t a = absCut == 0 ? 0 : absCut - 1;
    trace << "ABS POINT: " << a << "\n";

    const std::size_t q = s.find('.');
    if (q != std::string::npos) {
        const std::size_t c = cutAfterDecimals(s, q);
        trace << "CUTPOINT " << c << "\n";
        std::size_t keep;
        if (c == 0) {
            keep = type == "real" ? q + a : q;
        } else {
            trace << q << " " << (c - q < a ? "1" : "0") << "\n";
            // Fewer significant decimals than the error shows: pad to the
            // error's decimals, as the whole-number case does.
            keep = c - q < a ? q + a : c;
        }
        if (keep < s.size())
            s.resize(keep);
    }
    trace << s << "\n";
    return s;
}

std::string charRound(std::string value, int digits, std::string type)
{
    orv::TraceWriter trace = openTrace("charRound.txt", true);
    trace << value << " " << digits << " " << type << "\n";
    // Fewer than one significant character asks for nothing sensible: keep the text.
    if (static_cast<long long>(value.size()) < digits || value.empty() || digits < 1)
        return value;

    const long long len = static_cast<long long>(value.size());
    const std::size_t dotPos = value.find('.');
    const long long p = dotPos == std::string::npos ? -1 : static_cast<long long>(dotPos);
    const std::size_t firstPos = value.find_first_not_of('0');
    long long c;
    long long shift;
    if (firstPos == std::string::npos) {
        c = len - 1;
        shift = 0;
    } else {
        c = static_cast<long long>(firstPos) + digits;
        shift = p - c;
    }
    trace << len << " " << c << " "
          << (dotPos == std::string::npos ? std::numeric_limits<std::size_t>::max() : dotPos) << " "
          << shift << "\n";

    auto clampLen = [&](long long n) { return static_cast<std::size_t>(n < 0 ? 0 : n > len ? len : n); };
    const std::size_t withDot = clampLen(c + 1);
    std::string kept = value.substr(0, withDot).find('.') != std::string::npos
        ? value.substr(0, withDot)
        : value.substr(0, clampLen(c));
    if (shift > 0) {
        if (type == "real")
            kept += "e+" + orv::formatInt(shift);
        else
            kept.append(static_cast<std::size_t>(shift), '0');
    }
    return kept;
}
