// Macro registration: checked insertion of values, comments, enums, types, refs.
#include "macro/Macros.h"
#include "macro/macroreg.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/globals.h"
#include "core/logger.h"
#include "core/valuecheck.h"
#include "platform/numbers.h"
#include "platform/trace.h"
#include "platform/paths.h"

namespace {

bool isBlankText(const std::string& text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}

orv::TraceWriter logsTrace(const char* name)
{
    return orv::TraceWriter(orv::joinPath(orv::joinPath(programDir, "logs"), name), true);
}

orv::TraceWriter launchTrace(const char* name)
{
    return orv::TraceWriter(orv::joinPath(logPath, name), true);
}

// The common start of the type registrations: trace, blank test, words and the
// type-word test. False (after one coded message) when the descriptor is refused.
bool typeDescriptorWords(orv::TraceWriter& trace, const std::string& typeWords, const std::string& name,
                         const std::string& descriptor, const char* badTypeCode,
                         std::vector<std::string>& parts, const std::string& place)
{
    trace << name << "|" << descriptor << "\n";
    if (isBlankText(descriptor)) {
        trace.line("error");
        LogMessage("ME001", name, withPlace("", place));
        return false;
    }
    parts = macroWords(descriptor);
    for (const auto& p : parts)
        trace << "VALUE PART: " << p << "\n";
    const std::vector<std::string> known = macroWords(typeWords);
    if (parts.empty() || std::find(known.begin(), known.end(), parts[0]) == known.end()) {
        LogMessage(badTypeCode, parts.empty() ? std::string() : parts[0], withPlace("", place));
        return false;
    }
    return true;
}

} // namespace

std::vector<std::string> macroWords(const std::string& text)
{
    std::vector<std::string> words;
    const char* white = " \t\r\n\v\f";
    std::size_t pos = text.find_first_not_of(white);
    while (pos != std::string::npos) {
        std::size_t end = text.find_first_of(white, pos);
        words.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end == std::string::npos ? end : text.find_first_not_of(white, end);
    }
    return words;
}

std::string firstField(const std::string& line, std::string* rest)
{
    const char* blanks = " \t";
    const std::size_t from = line.find_first_not_of(blanks);
    if (from == std::string::npos) {
        if (rest)
            rest->clear();
        return std::string();
    }
    const std::size_t end = line.find_first_of(blanks, from);
    if (rest)
        *rest = end == std::string::npos ? std::string() : trimFieldBlanks(line.substr(end));
    return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::string trimFieldBlanks(const std::string& text)
{
    const std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    return text.substr(b, text.find_last_not_of(" \t") - b + 1);
}

bool finiteMacroNumber(const std::string& text, double& value)
{
    double v = 0.0;
    if (!macroNumber(text, v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool typeFieldText(std::size_t index, const std::string& text, std::string& out)
{
    if (index >= kTypeFields)
        return false;
    if (index >= 3) {
        std::string whole;
        if (macroWholeText(text, whole) != MacroWhole::Whole || whole[0] == '-')
            return false;
        out = whole;
        return true;
    }
    double v = 0.0;
    if (!finiteMacroNumber(text, v) || v < 0.0)
        return false;
    out = text;
    return true;
}

std::string withPlace(const std::string& argument, const std::string& place)
{
    return place.empty() ? argument : argument + " : " + place;
}

bool macroNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    std::size_t used = 0;
    double v = 0;
    if (!orv::leadingDouble(text, v, &used) || used != text.size())
        return false;
    value = v;
    return true;
}

namespace {

// |x - round(x)| within this of a whole number is rounding noise.
double wholeNoise(double x) { return 1e-9 * std::max(1.0, std::fabs(x)); }

// Adds one to a text of decimal digits.
std::string plusOne(std::string digits)
{
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9')
        digits[--i] = '0';
    if (i == 0)
        return "1" + digits;
    ++digits[i - 1];
    return digits;
}

} // namespace

namespace {

// A number text after its sign as its whole part's decimal digits, however
// many, and its fraction; false for a form read only through its double.
bool wholeAndFraction(std::string written, std::string& digits, orv::BinaryFraction& fraction)
{
    if (orv::hexWholePart(written, digits, fraction))
        return true;
    // An exponent form (91162137079657887e2) is written out in its digits
    // first, so it keeps every digit as the same number written out does.
    std::string fixed;
    if (orv::plainDecimalText(written, true) && written.find_first_of("eE") != std::string::npos &&
        orv::fixedDecimalText(written, false, 0, 0, fixed))
        written = fixed;
    const std::size_t intEnd = written.find_first_not_of("0123456789");
    std::size_t fracEnd = intEnd;
    if (intEnd != std::string::npos && written[intEnd] == '.')
        fracEnd = written.find_first_not_of("0123456789", intEnd + 1);
    if (fracEnd != std::string::npos)
        return false;
    digits = written.substr(0, intEnd);
    std::string tail = intEnd == std::string::npos ? std::string() : written.substr(intEnd + 1);
    tail.erase(tail.find_last_not_of('0') + 1);
    fraction = orv::BinaryFraction();
    if (tail.empty())
        return true;
    fraction.zero = false;
    fraction.aboveHalf = tail[0] > '5' || (tail[0] == '5' && tail.size() > 1);
    macroNumber("0." + tail, fraction.value);
    return true;
}

} // namespace

MacroWhole macroWholeText(const std::string& text, std::string& whole)
{
    double x = 0.0;
    if (!macroNumber(text, x))
        return MacroWhole::NotANumber;
    if (!std::isfinite(x))
        return MacroWhole::NotWhole;
    // What strtod skips before the number.
    std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    // Read as written, decimal or hexadecimal, so a long number keeps every
    // digit a double would lose (0x20000000000001 is 9007199254740993).
    std::string digits;
    orv::BinaryFraction fraction;
    if (wholeAndFraction(text.substr(i), digits, fraction)) {
        if (!fraction.zero) {
            const double f = fraction.value;
            if (fraction.aboveHalf ? 1.0 - f > wholeNoise(x) : f > wholeNoise(x))
                return MacroWhole::NotWhole;
            if (fraction.aboveHalf)
                digits = plusOne(digits);
        }
        const std::size_t first = digits.find_first_not_of('0');
        digits = first == std::string::npos ? "0" : digits.substr(first);
        whole = (negative && digits != "0" ? "-" : "") + digits;
        return MacroWhole::Whole;
    }
    // An exponent far beyond a double's range (1e-99999): through its double.
    const double r = std::round(x);
    if (std::fabs(x - r) > wholeNoise(x))
        return MacroWhole::NotWhole;
    char buf[400];
    const auto end = std::to_chars(buf, buf + sizeof buf, r == 0.0 ? 0.0 : r, std::chars_format::fixed, 0);
    whole.assign(buf, end.ptr);
    return MacroWhole::Whole;
}

void LogIntRefusal(const std::string& name, const std::string& value, const std::string& place)
{
    double unused = 0.0;
    LogMessage(macroNumber(value, unused) ? "ME005" : "ME002", name, withPlace(value, place));
}

bool MacroValueText(const std::string& type, const std::string& text, std::string& out)
{
    if (type == "int") {
        std::string whole;
        if (macroWholeText(text, whole) != MacroWhole::Whole)
            return false;
        out = whole;
        return true;
    }
    if (type != "real") {
        out = text;
        return true;
    }
    double x = 0.0;
    if (!macroNumber(text, x) || !std::isfinite(x))
        return false;
    const std::size_t from = text.find_first_not_of(" \t\n\v\f\r");
    const std::string written = text.substr(from);
    // As written where Python and a JSON5 reader both take it so.
    out = orv::plainDecimalText(written, false) ? written : orv::formatShortest(x);
    return true;
}

void LogValueRefusal(const std::string& type, const std::string& name, const std::string& value,
                     const std::string& place)
{
    if (type == "int")
        LogIntRefusal(name, value, place);
    else
        LogMessage("ME002", name, withPlace(value, place));
}

std::string macroRealText(double v)
{
    // Above 2^53 the "%f" form writes the double's binary expansion, which
    // may lie below the number (3e30 as 2999999999999999...): the digits of
    // its shortest text instead, taken from the exponent form (the fixed one
    // may be shorter and write the binary digits, 123456789012345683968).
    char buf[512];
    std::string digits;
    if (std::isfinite(v) && std::fabs(v) >= 9007199254740992.0) {
        const auto s = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
        if (orv::fixedDecimalText(std::string_view(buf, static_cast<std::size_t>(s.ptr - buf)), false, 0, 6, digits))
            return digits;
    }
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    std::string text(buf, r.ptr);
    // Six decimals that do not read back as the same number (1.26e-6 as
    // 0.000001) give way to the shortest exact text.
    double back = 0.0;
    if (!std::isnan(v) && (!macroNumber(text, back) || back != v)) {
        r = std::to_chars(buf, buf + sizeof buf, v);
        text.assign(buf, r.ptr);
    }
    return text;
}

std::string macroRealText(const std::string& text, double v)
{
    // The text's own digits in the form the double's text takes: those hold
    // every digit written (123456789012345678901, 0.1000000000000000001,
    // 0.0000267499999999999999 as 2.67499999999999999e-05).
    std::string text6 = macroRealText(v), digits;
    const std::size_t from = text.find_first_not_of(" \t\n\v\f\r");
    if (from == std::string::npos)
        return text6;
    const std::string_view written = std::string_view(text).substr(from);
    const bool ok = text6.find_first_of("eE") == std::string::npos
                        ? orv::fixedDecimalText(written, false, 0, 6, digits)
                        : orv::scientificDecimalText(written, digits);
    return ok ? digits : text6;
}

bool isUtf8Text(std::string_view s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        if (c < 0x80) { ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) extra = 1;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3;
        else return false;
        if (i + extra >= n) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

GuillemetHit findGuillemet(std::string_view s, bool open, bool utf8, std::size_t from)
{
    const unsigned char last = open ? 0xAB : 0xBB;
    for (std::size_t i = from; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) != last)
            continue;
        if (!utf8)
            return {i, 1};
        if (i > 0 && static_cast<unsigned char>(s[i - 1]) == 0xC2)
            return {i - 1, 2};
    }
    return {std::string_view::npos, 0};
}

GuillemetHit findGuillemet(std::string_view s, bool open, std::size_t from)
{
    return findGuillemet(s, open, isUtf8Text(s), from);
}

bool Macros::AddLog(std::string value, std::string name, const std::string& place)
{
    orv::TraceWriter trace = logsTrace("AddLog.txt");
    trace << "\n\n" << value << " " << name << "\n";
    if (isBlankText(value)) {
        trace.line("error");
        LogMessage("ME001", name, withPlace("", place));
        return false;
    }
    // Only the macro's own descriptor: dumping every entry on each call would
    // make macro creation quadratic in the number of macros.
    auto typeIt = macroTypes.find(name);
    if (typeIt != macroTypes.end()) {
        const auto& d = typeIt->second;
        trace << name << " has value ";
        for (std::size_t i = 0; i < 3 && i < d.size(); ++i)
            trace << (i ? " " : "") << d[i];
        trace << "\n";
    }
    trace << "IS TYPE: " << name << " " << (typeIt != macroTypes.end() ? 1 : 0) << "\n";
    std::string type = typeCheck(name);
    trace << "TYPE: " << type << "\n";
    // "int" values are tested like "real" ones: a text that is not a number
    // would otherwise reach Python and the expansion as a number, and one
    // that is no whole number would be rounded in the output while Python
    // and the conditions compute with the fraction. A whole number is kept
    // as its plain digits, which getMacro, the modules and the expansion
    // all read as that number.
    // A real keeps its text as written, every digit, where Python and a
    // JSON5 reader take it so (007 and 0x1p3 go as 7 and 8); inf and nan
    // are no value a deck or a script can use.
    if (type == "real" || type == "int") {
        std::string text;
        const bool ok = MacroValueText(type, value, text);
        trace << "Test: " << (ok ? 1 : 0) << " " << value << "\n";
        if (!ok) {
            trace.line("error");
            LogValueRefusal(type, name, value, place);
            return false;
        }
        value = text;
    }
    trace << name << " " << value << "\n";
    values[name] = value;
    trace << name << " IS ADDED" << 1 << "\n";
    return true;
}

void Macros::AddCommLog(std::string name, std::string comment)
{
    logsTrace("AddCommLog.txt") << name << " " << comment << "\n";
    comments[name] = comment;
}

bool Macros::AddEnum(std::string name, MacroEnum record, const std::string& place)
{
    orv::TraceWriter trace = launchTrace("AddEnum.txt");
    trace << "NAME " << name << " " << record.name << "\n";
    // Every parse builds the file's enums anew, so an edited choice list
    // and its first choice are taken at once. The type comes from the new
    // choices (an untyped enum of words is a "str"), so the record goes in
    // first and the one it replaced comes back when a choice is refused.
    const auto old = enums.find(name);
    const bool hadOne = old != enums.end();
    MacroEnum previous = hadOne ? old->second : MacroEnum();
    MacroEnum& stored = enums[name] = std::move(record);
    // A choice is a value of the enum's type: it takes the one text an
    // edit value of that type takes everywhere (2.0 and 1e3 of an int as 2
    // and 1000, a real's 007 as 7), and a value that type refuses (an int's
    // 4.5) is refused as an edit value is.
    const std::string type = typeCheck(name);
    for (std::string& choice : stored.values) {
        std::string text;
        if (MacroValueText(type, choice, text)) {
            choice = text;
            continue;
        }
        trace << "REFUSED " << choice << "\n";
        LogValueRefusal(type, name, choice, place);
        if (hadOne)
            enums[name] = std::move(previous);
        else
            enums.erase(name);
        return false;
    }
    trace.line("INSERTED");
    return true;
}

bool Macros::AddTypeLog(std::string name, std::string descriptor, const std::string& place)
{
    orv::TraceWriter trace = logsTrace("AddTypeLog.txt");
    std::vector<std::string> parts;
    if (!typeDescriptorWords(trace, typeWords, name, descriptor, "PE012", parts, place))
        return false;
    // The accuracies round every value of the macro: each field is read by
    // its own rule, and a line with more fields than a descriptor holds is
    // refused rather than read in part.
    if (parts.size() > kTypeFields) {
        LogMessage("PE036", name, withPlace(parts[kTypeFields], place));
        return false;
    }
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (!typeFieldText(i, parts[i], parts[i])) {
            LogMessage("PE036", name, withPlace(parts[i], place));
            return false;
        }
    const std::vector<std::string>& spec = parts[0] == "real" ? realSpec : intSpec;
    for (std::size_t i = parts.size(); i < 5 && i < spec.size(); ++i)
        parts.push_back(spec[i]);
    trace.line("RETURN");
    for (const auto& p : parts)
        trace.line(p);
    macroTypes[name] = std::move(parts);
    return true;
}

bool Macros::AddPTypeLog(std::string name, std::string descriptor, const std::string& place)
{
    orv::TraceWriter trace = logsTrace("AddTypeLog.txt");
    std::vector<std::string> parts;
    if (!typeDescriptorWords(trace, typeWords, name, descriptor, "PE011", parts, place))
        return false;
    // A property's type line holds its type and at most two tolerances.
    if (parts.size() > 3) {
        LogMessage("PE036", name, withPlace(parts[3], place));
        return false;
    }
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (!typeFieldText(1, parts[i], parts[i])) {
            LogMessage("PE036", name, withPlace(parts[i], place));
            return false;
        }
    while (parts.size() < 3)
        parts.push_back("NULL");
    propTypes[name] = std::move(parts);
    trace.line("RETURN");
    return true;
}

bool Macros::AddRef(std::string name, std::string refText, const std::string& line)
{
    orv::TraceWriter trace = launchTrace("AddRef.txt");
    trace << name << " " << refText << "\n";
    const auto refuse = [&](const char* code, const std::string& first, const std::string& second) {
        LogMessage(code, first, withPlace(second, line));
        return false;
    };
    std::string type = "real";
    auto it = propTypes.find(name);
    if (it != propTypes.end() && !it->second.empty())
        type = it->second[0];
    // A number reference is its first field and the tolerance the rest, after
    // blanks or tabs; a text reference is the whole value, inner blanks and
    // all, and takes no tolerance.
    refText = trimFieldBlanks(refText);
    if (type == "real" || type == "int") {
        std::string tolerance;
        std::string ref = firstField(refText, &tolerance);
        if (tolerance.empty())
            tolerance = "0.001";
        double value = 0.0, tol = 0.0;
        // An int is a whole number in any notation a value takes (25e-1 is
        // none, 1e3 is 1000) and is recorded as that number.
        std::string whole;
        if (!finiteMacroNumber(ref, value) ||
            (type == "int" && macroWholeText(ref, whole) != MacroWhole::Whole))
            return refuse("PE013", type, ref);
        if (!finiteMacroNumber(tolerance, tol))
            return refuse("PE015", name, tolerance);
        // Rounded from the text itself: a macro's value keeps every digit
        // the tolerance keeps (35273.36857 of 35273.368568...).
        refText = type == "real" ? StrRoundText(ref, tol, 0.0, "real") : whole;
    }
    trace << name << " " << refText << "\n";
    refs[name] = refText;
    return true;
}
