// Parsed JSON5 documents: the value tree, its typed accessors and text escaping.
#include "json5_value.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace json {

exception::exception(std::string message) : message_(std::move(message)) {}
exception::~exception() = default;
const char* exception::what() const noexcept
{
    // The pointer refers to message_, or to a literal when the message is empty, so it must not be
    // used after the exception is destroyed.
    return message_.empty() ? "Unknown exception" : message_.c_str();
}

value::value() noexcept = default;
// text_ holds the escaped form: a line break arrives as one byte and is stored as a backslash and
// an n. asString reverses this, while payload hands it out as it is.
value::value(std::string text) : kind_(json::kind::string), text_(escapeText(std::move(text))) {}
// A null pointer gives an empty string value, not a null value.
value::value(const char* text) : value(std::string(text ? text : "")) {}
value::value(double number) : kind_(json::kind::number), text_(numberText(number)) {}
value::value(bool flag) : kind_(json::kind::boolean), text_(flag ? "true" : "false") {}
value::value(object members)
    : kind_(json::kind::object), object_(std::make_unique<object>(std::move(members))) {}
value::value(array elements)
    : kind_(json::kind::array), array_(std::make_unique<array>(std::move(elements))) {}

// Deep copy: each container is cloned together with its whole subtree, so the two values share
// nothing.
value::value(const value& other) : kind_(other.kind_), text_(other.text_)
{
    if (other.array_) array_ = std::make_unique<array>(*other.array_);
    if (other.object_) object_ = std::make_unique<object>(*other.object_);
}

value::value(value&& other) noexcept
    : kind_(other.kind_), text_(std::move(other.text_)), array_(std::move(other.array_)),
      object_(std::move(other.object_))
{
    // The pointers have just been moved out, so the kind must drop to null as well. Left as array
    // or object, the accessors would dereference an empty pointer.
    other.kind_ = json::kind::null;
    other.text_.clear();
}

value& value::operator=(const value& other)
{
    if (this != &other) {
        // The copy is finished before this value changes, so a failed allocation leaves it intact,
        // and other may be a node inside this value's own subtree.
        value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

value& value::operator=(value&& other) noexcept
{
    if (this != &other) {
        // Keep the old subtree alive until the move is done: other may live inside it.
        std::unique_ptr<array> oldArray = std::move(array_);
        std::unique_ptr<object> oldObject = std::move(object_);
        kind_ = other.kind_;
        text_ = std::move(other.text_);
        array_ = std::move(other.array_);
        object_ = std::move(other.object_);
        other.kind_ = json::kind::null;
        other.text_.clear();
    }
    return *this;
}

value::~value() = default;

// Keeps the rule the accessors rely on: an array or object kind comes with its container
// allocated. The payload is dropped for containers and is not escaped here, so string text must
// already be in escaped form.
value value::raw(json::kind k, std::string payload)
{
    value v;
    v.kind_ = k;
    if (k == json::kind::array)
        v.array_ = std::make_unique<array>();
    else if (k == json::kind::object)
        v.object_ = std::make_unique<object>();
    else
        v.text_ = std::move(payload);
    return v;
}

namespace {

// Where stoi and stod start reading a number text: past leading white space
// and one optional sign, which sets negative.
const char* afterSpaceAndSign(const char* p, const char* end, bool& negative)
{
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    return p;
}

}  // namespace

// Reads only the leading digits and ignores what follows: "12.7" gives 12 and "1e3" gives 1. Text
// without a leading digit, such as "nan" or ".5", throws invalid_argument.
int value::asInt() const
{
    if (kind_ != json::kind::number) throw exception("Wrong Type");
    // stoi: leading white space, an optional sign, then the longest run of digits.
    const char* end = text_.c_str() + text_.size();
    bool negative;
    const char* p = afterSpaceAndSign(text_.c_str(), end, negative);
    const char* digits = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    if (p == digits) throw std::invalid_argument("invalid stoi argument");
    long long result = 0;
    // The limit is checked after each digit, so result cannot overflow. It allows INT_MAX + 1
    // because "-2147483648" passes through 2147483648 before the sign is applied; the same digits
    // without a minus fail the range check below.
    for (const char* q = digits; q < p; ++q) {
        result = result * 10 + (*q - '0');
        if (result > static_cast<long long>(INT_MAX) + 1)
            throw std::out_of_range("stoi argument out of range");
    }
    if (negative) result = -result;
    if (result < INT_MIN || result > INT_MAX) throw std::out_of_range("stoi argument out of range");
    return static_cast<int>(result);
}

double value::asDouble() const
{
    if (kind_ != json::kind::number) throw exception("Wrong Type");
    // stod without the locale: white space, a sign, then the number.
    const char* end = text_.c_str() + text_.size();
    bool negative;
    const char* p = afterSpaceAndSign(text_.c_str(), end, negative);
    // from_chars accepts a minus itself, so without this check "--5" would be read as -5 and then
    // negated to 5.
    if (p < end && (*p == '+' || *p == '-')) throw std::invalid_argument("invalid stod argument");
    double d = 0;
    auto r = std::from_chars(p, end, d);
    if (r.ec == std::errc::invalid_argument) throw std::invalid_argument("invalid stod argument");
    // from_chars leaves d untouched here but sets r.ptr past the number, so just the matched
    // characters are judged: "1e400" throws, "1e-400" gives 0.
    if (r.ec == std::errc::result_out_of_range) {
        // Only a value beyond the double range fails; a tiny one reads as zero.
        if (numberTooLarge(std::string_view(p, r.ptr - p))) throw std::out_of_range("stod argument out of range");
        d = 0;
    }
    return negative ? -d : d;
}

std::string value::asString() const
{
    if (kind_ != json::kind::string) throw exception("Wrong Type");
    return unescapeText(text_);
}

// Calling this on a null value changes it for good, even if the caller only meant to read; the
// const overload leaves it null.
array& value::asArray()
{
    if (kind_ == json::kind::null) {
        kind_ = json::kind::array;
        array_ = std::make_unique<array>();
    }
    if (kind_ != json::kind::array) throw exception("Wrong Type");
    return *array_;
}

object& value::asObject()
{
    if (kind_ == json::kind::null) {
        kind_ = json::kind::object;
        object_ = std::make_unique<object>();
    }
    if (kind_ != json::kind::object) throw exception("Wrong Type or data empty");
    return *object_;
}

const array& value::asArray() const
{
    // Static, because the returned reference must outlive the call; all null values share this one
    // empty array.
    static const array empty;
    if (kind_ == json::kind::null) return empty;
    if (kind_ != json::kind::array) throw exception("Wrong Type");
    return *array_;
}

const object& value::asObject() const
{
    static const object empty;
    if (kind_ == json::kind::null) return empty;
    if (kind_ != json::kind::object) throw exception("Wrong Type or data empty");
    return *object_;
}

// A missing name is inserted with a null value, which can itself turn into an object, so
// member("a").member("b") builds both levels from a null value. Throws when this value is neither
// null nor an object.
value& value::member(const std::string& name)
{
    return asObject()[name];
}

value& value::member(std::string&& name)
{
    return asObject()[std::move(name)];
}

// Looks the name up without inserting it, unlike member.
bool hasMember(const object& o, const std::string& name)
{
    return o.find(name) != o.end();
}

std::string escapeText(std::string text)
{
    // Each escape adds exactly one byte, so this count gives the final size, and text with nothing
    // to escape is returned without building a second string.
    std::size_t extra = 0;
    for (char c : text) {
        switch (c) {
        case '\b': case '\t': case '\n': case '\f': case '\r': case '"': case '\\': ++extra; break;
        default: break;
        }
    }
    if (extra == 0) return text;
    std::string out;
    out.reserve(text.size() + extra);
    for (char c : text) {
        switch (c) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string unescapeText(std::string text)
{
    if (text.size() < 2 || text.find('\\') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    // Stops one short of the end so that text[i + 1] exists. An escape at the very end moves i to
    // n, which keeps the final append from adding its second byte again.
    for (; i + 1 < n; ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        char next = text[i + 1];
        switch (next) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        default: return std::string();
        }
        ++i;
    }
    if (i < n) out += text[i];  // the last byte, a lone backslash included
    return out;
}

// Only meaningful for text that from_chars has already found out of range: a plain "5" also
// returns true.
bool numberTooLarge(std::string_view text)
{
    // The decimal exponent of the leading significant digit decides.
    long magnitude = 0;
    bool seenDigit = false, afterPoint = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') { afterPoint = true; continue; }
        if (c < '0' || c > '9') break;
        // Counts the power of ten of the first non-zero digit: "123" ends at 2, and "0.001" goes
        // down once per zero and once for the 1, ending at -3.
        if (!seenDigit) {
            if (c != '0') { seenDigit = true; if (!afterPoint) magnitude = 0; }
            else if (afterPoint) --magnitude;
            if (seenDigit && afterPoint) --magnitude;
        } else if (!afterPoint) {
            ++magnitude;
        }
    }
    if (!seenDigit) return false;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        // Digits stop being added once the exponent reaches nine digits, so a very long one cannot
        // overflow a 32-bit long.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if (exponent < 100000000) exponent = exponent * 10 + (text[i] - '0');
        if (negative) exponent = -exponent;
    }
    // "0.001e400" gives -3 + 400 = 397, too large; "12e-400" gives 1 - 400 = -399, too small.
    return magnitude + exponent >= 0;
}

std::string numberText(double number)
{
    if (std::isnan(number)) return "nan";
    if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
    // The largest double needs 309 digits, plus a sign, the point and six decimals, 317 characters
    // in all.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::fixed, 6);
    if (r.ec == std::errc()) {
        double back = 0;
        const char* p = buf;
        bool negative = *p == '-';
        if (negative) ++p;
        std::from_chars(p, r.ptr, back);
        if (negative) back = -back;
        // 0.5 becomes "0.500000" and reads back equal; 1e-7 becomes "0.000000", reads back as 0
        // and falls through.
        if (back == number) return std::string(buf, r.ptr);
    }
    // Six decimals would lose the value (1e-7): the shortest exact fixed text.
    r = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

}  // namespace json

// Empty pieces are kept, so "a,,b" gives three and an empty text gives one. The caller's string is
// emptied as a side effect.
std::vector<std::string> splitAtCommas(std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            // After a trailing comma start equals the text's size, which is still a valid position
            // and yields an empty last piece.
            pieces.emplace_back(text, start);
            break;
        }
        pieces.emplace_back(text, start, comma - start);
        start = comma + 1;
    }
    text.clear();
    return pieces;
}

std::vector<std::string> splitAtCommas(std::string&& text)
{
    // A named rvalue reference is an lvalue, so this picks the other overload and does not
    // recurse.
    return splitAtCommas(text);
}
