// The JSON5 parser: text to a json::value tree, with positioned error messages.
#include "json5_parser.h"

#include "json5_chars.h"

#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace json {

parser5::exception::exception(const std::string& name, const std::string& error, const std::string& position)
    : json::exception("JSON5: [" + name + "] " + error + "\n" + position + "\n")
{
}
parser5::exception::~exception() = default;
const char* parser5::exception::what() const noexcept { return json::exception::what(); }

parser5::InvalidChar::InvalidChar(const std::string& character, const std::string& position)
    : exception("Invalid Char", "Unexpected token '" + character + "'", position)
{
}
parser5::InvalidChar::~InvalidChar() = default;
const char* parser5::InvalidChar::what() const noexcept { return exception::what(); }

parser5::InvalidIdentifier::InvalidIdentifier(const std::string& error, const std::string& position)
    : exception("Invalid Identifier", error, position)
{
}
parser5::InvalidIdentifier::~InvalidIdentifier() = default;
const char* parser5::InvalidIdentifier::what() const noexcept { return exception::what(); }

parser5::InvalidEOF::InvalidEOF(const std::string& error, const std::string& position)
    : exception("Invalid EOF", error, position)
{
}
parser5::InvalidEOF::~InvalidEOF() = default;
const char* parser5::InvalidEOF::what() const noexcept { return exception::what(); }

namespace {

constexpr char32_t EndOfText = 0xFFFFFFFF;

// ASCII name characters ($, _, letters, digits), looked up without a call.
struct AsciiNames {
    bool part[128] = {};
    AsciiNames()
    {
        for (int c = 0; c < 128; ++c)
            part[c] = c == '$' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
};
const AsciiNames asciiNames;

// The value of a hexadecimal digit (one that isHexDigit accepts).
inline char32_t hexValue(char32_t c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

enum class PState { start, beforeKey, afterKey, beforeMemberValue, afterMemberValue, beforeElement, afterElement, end };

enum class Tok { punctuator, identifier, null, boolean, number, string, end };

class Parser {
public:
    explicit Parser(const std::string& text)
    {
        p_ = text.data();
        // A zero byte ends the text: nothing after it is ever read.
        const void* nul = std::memchr(p_, 0, text.size());
        end_ = nul ? static_cast<const char*>(nul) : p_ + text.size();
        lineStart_ = p_;
    }

    value run();

private:
    // ---- reading characters ----
    const char* p_;
    const char* end_;
    const char* lineStart_;
    long line_ = 1;
    long column_ = 0;
    long width_ = 0;

    bool atEnd() const { return p_ >= end_; }

    // After a line feed: p_ is the first byte of the next line.
    void newLine()
    {
        ++line_;
        column_ = 0;
        width_ = 0;
        lineStart_ = p_;
    }
    // Takes the one-column ASCII bytes [p_, q) at once.
    void skipTo(const char* q)
    {
        column_ += q - p_;
        width_ += q - p_;
        p_ = q;
    }

    // Moves over the characters of a string that stand for themselves, up
    // to a quote of its kind, a backslash, a line break or the end; notes in
    // escapes_ the bytes that the stored form escapes.
    void plainRun()
    {
        const char* q = p_;
        long columns = 0, width = 0;
        bool esc = false;
        while (q < end_) {
            const unsigned char k = static_cast<unsigned char>(*q);
            if (k < 0x80) {
                if (k == quote_ || k == '\\' || k == '\n' || k == '\r') break;
                esc |= k < 0x20 || k == '"';
                ++q;
                ++width;
            } else {
                std::size_t len;
                chars::decodeUtf8(q, end_, &len);
                q += len;
                width += len == 1 ? 1 : 2;
            }
            ++columns;
        }
        escapes_ |= esc;
        column_ += columns;
        width_ += width;
        p_ = q;
    }

    // The current character, or EndOfText; *len gets its byte count.
    char32_t peek(std::size_t* len) const
    {
        if (p_ >= end_) {
            *len = 0;
            return EndOfText;
        }
        const unsigned char b = static_cast<unsigned char>(*p_);
        if (b < 0x80) {
            *len = 1;
            return b;
        }
        return chars::decodeUtf8(p_, end_, len);
    }
    char32_t peek() const
    {
        std::size_t len;
        return peek(&len);
    }

    // Reads the current character; returns it.
    char32_t read()
    {
        if (p_ < end_ && static_cast<unsigned char>(*p_) < 0x80) {
            const char32_t c = static_cast<unsigned char>(*p_++);
            if (c == '\n') {
                newLine();
            } else {
                ++column_;
                ++width_;
            }
            return c;
        }
        std::size_t len;
        const char32_t c = peek(&len);
        if (c == EndOfText) return c;
        p_ += len;
        if (c == '\n') {
            newLine();
        } else {
            ++column_;
            width_ += len == 1 ? 1 : 2;
        }
        return c;
    }

    // Reads the current character and appends its bytes, as written, to out.
    void append(std::string& out)
    {
        const char* from = p_;
        read();
        out.append(from, p_ - from);
    }

    std::string position() const
    {
        std::string s = "at line " + std::to_string(line_) + ", column " + std::to_string(column_ + 1) + "\n";
        const char* q = lineStart_;
        // The line up to the error point (never a line feed: it starts the line).
        s.append(q, p_ - q);
        q = p_;
        for (int i = 0; i < 5 && q < end_ && *q != '\n'; ++i) {
            std::size_t len = 1;
            if (static_cast<unsigned char>(*q) >= 0x80) chars::decodeUtf8(q, end_, &len);
            q += len;
        }
        s.append(p_, q - p_);
        s += "\n";
        s.append(static_cast<std::size_t>(width_), ' ');
        s += "^\n";
        return s;
    }

    // Invalid Char naming the current (looked at) character.
    [[noreturn]] void invalidCurrent() const
    {
        std::size_t len;
        peek(&len);
        throw parser5::InvalidChar(std::string(p_, len), position());
    }
    // Invalid Char naming the character just read (bytes [from, p_)).
    [[noreturn]] void invalidRead(const char* from) const
    {
        throw parser5::InvalidChar(std::string(from, p_ - from), position());
    }
    [[noreturn]] void invalidEOF() const { throw parser5::InvalidEOF(std::string(), position()); }

    // ---- tokens ----
    Tok tok_ = Tok::end;
    std::string buf_;       // identifier or decoded string, number text
    // The text of a string or identifier token: the bytes in the document
    // when the token holds no escape (no copy is made), otherwise buf_.
    std::string_view text_;
    char punct_ = 0;        // the punctuator of a punctuator token
    // A number token's text: in num_ when short, else in buf_ (numLen_ -1).
    char num_[32];
    int numLen_ = -1;
    bool escapes_ = false;  // the string token holds bytes that its stored form escapes

    void setNumber(const char* text, std::size_t n)
    {
        tok_ = Tok::number;
        if (n < sizeof num_) {
            std::memcpy(num_, text, n);
            numLen_ = static_cast<int>(n);
        } else {
            buf_.assign(text, n);
            numLen_ = -1;
        }
    }
    void setNumber(const char* text) { setNumber(text, std::strlen(text)); }
    // The "%f" text of a short decimal without an exponent: the digits as
    // written (at most 9 before the point, 6 after), padded to six decimals.
    void setShortDecimal(const char* digits, std::size_t intDigits, const char* decimals, std::size_t decimalCount)
    {
        char* t = num_;
        if (sign_ < 0) *t++ = '-';
        if (intDigits == 0) *t++ = '0';
        std::memcpy(t, digits, intDigits);
        t += intDigits;
        *t++ = '.';
        std::memcpy(t, decimals, decimalCount);
        t += decimalCount;
        std::memset(t, '0', 6 - decimalCount);
        t += 6 - decimalCount;
        tok_ = Tok::number;
        numLen_ = static_cast<int>(t - num_);
    }
    char32_t quote_ = '"';
    int sign_ = 1;

    PState state_ = PState::start;
    std::string pendingKey_;
    value root_;
    bool haveRoot_ = false;
    std::vector<value*> stack_;
    // Elements of the open arrays, one list per depth: an array gets its
    // elements when it closes, in one allocation of the exact size.
    std::vector<std::vector<value>> scratch_;

    // Reads the characters of word, the current one included.
    void literal(const char* word)
    {
        for (; *word; ++word) {
            const char* from = p_;
            const char32_t c = read();
            if (c != static_cast<unsigned char>(*word)) invalidRead(from);
        }
    }

    void punctuator(char c)
    {
        ++p_;  // always one ASCII byte, never a line feed
        ++column_;
        ++width_;
        tok_ = Tok::punctuator;
        punct_ = c;
    }

    void nextToken();
    void lexValue(char32_t c);
    void lexString();
    void lexEscape();
    void lexName();
    char32_t hexDigits(int n);
    void lexNumberFrom(char32_t c);
    void finishNumber(int state);

    void push();
    void pop();
    void afterValue();
};

// The lexer state betweenTokens: white space and comments; leaves the current
// character at the start of a token or at the end of the text.
void Parser::nextToken()
{
    for (;;) {
        // Plain ASCII white space at once; the counters are updated per run,
        // not per byte.
        const char* q = p_;
        for (;;) {
            const char* run = q;
            while (q < end_ && (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\v' || *q == '\f')) ++q;
            column_ += q - run;
            width_ += q - run;
            if (q < end_ && *q == '\n') {
                p_ = ++q;
                newLine();
                continue;
            }
            break;
        }
        p_ = q;
        std::size_t len;
        const char32_t c = peek(&len);
        if (c == EndOfText) {
            tok_ = Tok::end;
            return;
        }
        if (c == '/') {
            read();
            const char32_t k = peek();
            if (k == '*') {
                read();
                // blockComment and blockCommentStar
                bool star = false;
                for (;;) {
                    // ASCII bytes that neither end the comment nor a line, at once.
                    const char* q = p_;
                    while (q < end_ && static_cast<unsigned char>(*q) < 0x80 && *q != '*' && *q != '/' && *q != '\n') ++q;
                    if (q != p_) {
                        skipTo(q);
                        star = false;
                    }
                    const char32_t d = peek();
                    if (d == EndOfText) invalidCurrent();
                    read();
                    if (star && d == '/') break;
                    star = d == '*';
                }
                continue;
            }
            if (k == '/') {
                read();
                for (;;) {
                    // ASCII bytes other than line terminators, at once.
                    const char* q = p_;
                    while (q < end_ && static_cast<unsigned char>(*q) < 0x80 && *q != '\n' && *q != '\r') ++q;
                    skipTo(q);
                    const char32_t d = peek();
                    if (d == EndOfText) break;
                    read();
                    if (chars::isLineTerminator(d)) break;
                }
                continue;
            }
            invalidCurrent();
        }
        if (c < 0x80 ? (c == ' ' || (c >= 0x09 && c <= 0x0D)) : chars::isWhite(c)) {
            read();
            continue;
        }
        break;
    }

    const char32_t c = peek();
    switch (state_) {
    case PState::start:
        if (c == '{' || c == '[') return punctuator(static_cast<char>(c));
        return lexValue(c);
    case PState::beforeKey:
        if (c == '}') return punctuator('}');
        if (c == '"' || c == '\'') {
            read();
            quote_ = c;
            return lexString();
        }
        if (c == '\\') {
            read();
            const char32_t u = peek();
            if (u != 'u') invalidCurrent();
            read();
            const char32_t e = hexDigits(4);
            if (!(e == '$' || e == '_' || chars::isNameStart(e)))
                throw parser5::InvalidIdentifier(std::string(), position());
            buf_.clear();
            chars::appendUtf8(buf_, e);
            return lexName();
        }
        if (c < 0x80 && asciiNames.part[c] && !(c >= '0' && c <= '9')) {
            // Common case first: ASCII name characters up to a byte that
            // ends the name, so the token is the document's own bytes.
            const char* q = p_ + 1;
            while (q < end_ && static_cast<unsigned char>(*q) < 0x80 && asciiNames.part[static_cast<unsigned char>(*q)]) ++q;
            if (q == end_ || (static_cast<unsigned char>(*q) < 0x80 && *q != '\\')) {
                text_ = std::string_view(p_, q - p_);
                skipTo(q);
                tok_ = Tok::identifier;
                return;
            }
        }
        if (c == '$' || c == '_' || chars::isNameStart(c)) {
            buf_.clear();
            append(buf_);
            return lexName();
        }
        invalidCurrent();
    case PState::afterKey:
        if (c == ':') return punctuator(':');
        invalidCurrent();
    case PState::beforeMemberValue:
        return lexValue(c);
    case PState::afterMemberValue:
        if (c == ',' || c == '}') return punctuator(static_cast<char>(c));
        invalidCurrent();
    case PState::beforeElement:
        if (c == ']') return punctuator(']');
        return lexValue(c);
    case PState::afterElement:
        if (c == ',' || c == ']') return punctuator(static_cast<char>(c));
        invalidCurrent();
    case PState::end:
        invalidCurrent();
    }
}

void Parser::lexName()
{
    // buf_ holds the name so far; text_ is set at its end.
    for (;;) {
        // A run of ASCII name characters at once.
        const char* q = p_;
        while (q < end_ && static_cast<unsigned char>(*q) < 0x80 && asciiNames.part[static_cast<unsigned char>(*q)]) ++q;
        if (q != p_) {
            buf_.append(p_, q - p_);
            skipTo(q);
        }
        const char32_t c = peek();
        if (c == EndOfText) break;
        if (c == '\\') {
            read();
            if (peek() != 'u') invalidCurrent();
            read();
            const char32_t e = hexDigits(4);
            if (!(e == '$' || e == '_' || e == 0x200C || e == 0x200D || chars::isNamePart(e)))
                throw parser5::InvalidIdentifier(std::string(), position());
            chars::appendUtf8(buf_, e);
            continue;
        }
        if (c == '$' || c == '_' || c == 0x200C || c == 0x200D || chars::isNamePart(c)) {
            append(buf_);
            continue;
        }
        break;
    }
    text_ = buf_;
    tok_ = Tok::identifier;
}

char32_t Parser::hexDigits(int n)
{
    char32_t code = 0;
    for (int i = 0; i < n; ++i) {
        const char32_t c = peek();
        if (!chars::isHexDigit(c)) invalidCurrent();
        read();
        code = code * 16 + hexValue(c);
    }
    return code;
}

void Parser::lexValue(char32_t c)
{
    switch (c) {
    case '{':
    case '[':
        return punctuator(static_cast<char>(c));
    case 'n':
        literal("null");
        tok_ = Tok::null;
        buf_.clear();
        return;
    case 't':
        literal("true");
        tok_ = Tok::boolean;
        buf_ = "true";
        return;
    case 'f':
        literal("false");
        tok_ = Tok::boolean;
        buf_ = "false";
        return;
    case '"':
    case '\'':
        read();
        quote_ = c;
        return lexString();
    default:
        break;
    }
    // One sign at most, then the number itself.
    sign_ = 1;
    if (c == '+' || c == '-') {
        read();
        if (c == '-') sign_ = -1;
        c = peek();
    }
    if (c == 'I') {
        literal("Infinity");
        setNumber(sign_ < 0 ? "-inf" : "inf");
        return;
    }
    if (c == 'N') {
        literal("NaN");
        setNumber("nan");
        return;
    }
    if (c == '.' || (c >= '0' && c <= '9')) return lexNumberFrom(c);
    invalidCurrent();
}

enum NumState { nZero, nInteger, nLeadingPoint, nPoint, nFraction, nExponent, nExponentSign, nExponentDigits, nHexPrefix, nHexDigits };

// Kept out of lexValue: inlined there it makes the hot value dispatch larger
// and parsing measurably slower.
__attribute__((noinline)) void Parser::lexNumberFrom(char32_t c)
{
    buf_.clear();
    if (c >= '1' && c <= '9') {
        // Common case first: digits, maybe a point and digits, then a byte
        // that ends the number. Anything else takes the full state walk.
        const char* q = p_ + 1;
        while (q < end_ && *q >= '0' && *q <= '9') ++q;
        int st = nInteger;
        if (q < end_ && *q == '.') {
            st = nPoint;
            ++q;
            if (q < end_ && *q >= '0' && *q <= '9') st = nFraction;
            while (q < end_ && *q >= '0' && *q <= '9') ++q;
        }
        if (q >= end_ || (*q != 'e' && *q != 'E')) {
            const std::size_t len = q - p_;
            const char* dot = st == nInteger ? q : static_cast<const char*>(std::memchr(p_, '.', len));
            const std::size_t intDigits = dot - p_;
            const std::size_t decimals = st == nInteger ? 0 : q - dot - 1;
            if (intDigits <= 9 && decimals <= 6) {
                setShortDecimal(p_, intDigits, dot + 1, decimals);
            } else {
                buf_.assign(p_, len);
                finishNumber(st);
            }
            skipTo(q);
            return;
        }
    }
    int st;
    if (c == '.') st = nLeadingPoint;
    else if (c == '0') st = nZero;
    else st = nInteger;
    buf_ += static_cast<char>(c);
    read();
    auto isDigit = [](char32_t d) { return d >= '0' && d <= '9'; };
    for (;;) {
        const char32_t d = peek();
        switch (st) {
        case nZero:
            if (d == '.') { st = nPoint; break; }
            if (d == 'e' || d == 'E') { st = nExponent; break; }
            if (d == 'x' || d == 'X') { st = nHexPrefix; break; }
            return finishNumber(st);
        case nInteger:
            if (d == '.') { st = nPoint; break; }
            if (d == 'e' || d == 'E') { st = nExponent; break; }
            if (isDigit(d)) break;
            return finishNumber(st);
        case nLeadingPoint:
            if (isDigit(d)) { st = nFraction; break; }
            invalidCurrent();
        case nPoint:
            if (d == 'e' || d == 'E') { st = nExponent; break; }
            if (isDigit(d)) { st = nFraction; break; }
            return finishNumber(st);
        case nFraction:
            if (d == 'e' || d == 'E') { st = nExponent; break; }
            if (isDigit(d)) break;
            return finishNumber(st);
        case nExponent:
            if (d == '+' || d == '-') { st = nExponentSign; break; }
            if (isDigit(d)) { st = nExponentDigits; break; }
            invalidCurrent();
        case nExponentSign:
            if (isDigit(d)) { st = nExponentDigits; break; }
            invalidCurrent();
        case nExponentDigits:
            if (isDigit(d)) break;
            return finishNumber(st);
        case nHexPrefix:
            if (chars::isHexDigit(d)) { st = nHexDigits; break; }
            invalidCurrent();
        case nHexDigits:
            if (chars::isHexDigit(d)) break;
            return finishNumber(st);
        }
        buf_ += static_cast<char>(d);
        read();
        if (st == nInteger || st == nFraction || st == nExponentDigits) {
            // The rest of a run of digits at once.
            const char* q = p_;
            while (q < end_ && *q >= '0' && *q <= '9') ++q;
            if (q != p_) {
                buf_.append(p_, q - p_);
                skipTo(q);
            }
        }
    }
}

// The number text of the collected buffer (without its sign).
void Parser::finishNumber(int st)
{
    if (st == nZero) {
        setNumber("0");
        return;
    }
    // Short decimals without an exponent: the "%f" text is the buffer itself,
    // padded to six decimals, so no conversion is needed.
    if (st == nInteger || st == nPoint || st == nFraction) {
        const std::size_t dot = buf_.find('.');
        const std::size_t intDigits = dot == std::string::npos ? buf_.size() : dot;
        const std::size_t decimals = dot == std::string::npos ? 0 : buf_.size() - dot - 1;
        if (intDigits <= 9 && decimals <= 6) {
            setShortDecimal(buf_.data(), intDigits, buf_.data() + intDigits + (decimals ? 1 : 0), decimals);
            return;
        }
    }
    double d = 0;
    std::from_chars_result r;
    if (st == nHexDigits)
        r = std::from_chars(buf_.data() + 2, buf_.data() + buf_.size(), d, std::chars_format::hex);
    else
        r = std::from_chars(buf_.data(), buf_.data() + buf_.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the double range is an error; below it the value is zero.
        if (st == nHexDigits || numberTooLarge(buf_)) throw std::out_of_range("stod argument out of range");
        d = 0;
    }
    const std::string text = numberText(sign_ * d);
    setNumber(text.data(), text.size());
}

void Parser::lexString()
{
    escapes_ = false;
    // Common case first: no escape up to the closing quote, so the token is
    // the document's own bytes.
    const char* start = p_;
    plainRun();
    if (p_ < end_ && static_cast<unsigned char>(*p_) == quote_) {
        text_ = std::string_view(start, p_ - start);
        read();
        tok_ = Tok::string;
        return;
    }
    buf_.assign(start, p_ - start);
    for (;;) {
        if (p_ >= end_) invalidCurrent();
        const unsigned char b = static_cast<unsigned char>(*p_);
        if (b == quote_) {
            read();
            text_ = buf_;
            tok_ = Tok::string;
            return;
        }
        if (b == '\\') {
            read();
            escapes_ = true;  // whatever it adds, the stored form is checked
            lexEscape();
            continue;
        }
        if (b == '\n' || b == '\r') invalidCurrent();
        const char* from = p_;
        plainRun();
        buf_.append(from, p_ - from);
    }
}

void Parser::lexEscape()
{
    const char32_t c = peek();
    switch (c) {
    case 'b': read(); buf_ += '\b'; return;
    case 'f': read(); buf_ += '\f'; return;
    case 'n': read(); buf_ += '\n'; return;
    case 'r': read(); buf_ += '\r'; return;
    case 't': read(); buf_ += '\t'; return;
    case 'v': read(); buf_ += '\v'; return;
    case '0':
        read();
        if (peek() >= '0' && peek() <= '9') invalidCurrent();
        return;
    case 'x': {
        read();
        const char32_t code = hexDigits(2);
        if (code) chars::appendUtf8(buf_, code);
        return;
    }
    case 'u': {
        read();
        char32_t code = hexDigits(4);
        if (code >= 0xD800 && code <= 0xDBFF) {
            // A high surrogate joins a directly following escaped low one.
            if (end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
                char32_t low = 0;
                bool hex = true;
                for (int i = 2; i < 6 && hex; ++i) {
                    const char32_t h = static_cast<unsigned char>(p_[i]);
                    hex = chars::isHexDigit(h);
                    if (hex) low = low * 16 + hexValue(h);
                }
                if (hex && low >= 0xDC00 && low <= 0xDFFF) {
                    for (int i = 0; i < 6; ++i) read();
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
            }
        }
        // A surrogate left alone has no UTF-8 form.
        if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
        if (code) chars::appendUtf8(buf_, code);
        return;
    }
    case '\n':
    case 0x2028:
    case 0x2029:
        read();
        return;
    case '\r':
        read();
        if (peek() == '\n') read();
        return;
    case EndOfText:
        invalidCurrent();
    default:
        if (c >= '1' && c <= '9') invalidCurrent();
        append(buf_);
        return;
    }
}

void Parser::afterValue()
{
    if (stack_.empty())
        state_ = PState::end;
    else if (stack_.back()->kind() == json::kind::array)
        state_ = PState::afterElement;
    else
        state_ = PState::afterMemberValue;
}

void Parser::push()
{
    value v = tok_ == Tok::punctuator ? value::raw(punct_ == '{' ? json::kind::object : json::kind::array, std::string())
              : tok_ == Tok::boolean  ? value::raw(json::kind::boolean, std::move(buf_))
              : tok_ == Tok::number   ? value::raw(json::kind::number, numLen_ >= 0 ? std::string(num_, numLen_) : std::move(buf_))
              : tok_ == Tok::string || tok_ == Tok::identifier ? value::raw(json::kind::string, escapes_ || tok_ == Tok::identifier ? escapeText(std::string(text_)) : std::string(text_))
                                                                 : value();
    const json::kind k = v.kind();
    const bool container = k == json::kind::array || k == json::kind::object;
    if (container && stack_.size() >= static_cast<std::size_t>(parser5::maxDepth))
        throw parser5::exception("Too Deep", "More than " + std::to_string(parser5::maxDepth) +
                                                 " nested arrays and objects", position());
    value* stored;
    if (!haveRoot_) {
        root_ = std::move(v);
        haveRoot_ = true;
        stored = &root_;
    } else if (stack_.back()->kind() == json::kind::array) {
        stored = &scratch_[stack_.size() - 1].emplace_back(std::move(v));
    } else {
        object& o = stack_.back()->asObject();
        stored = &o.insert_or_assign(std::move(pendingKey_), std::move(v)).first->second;
    }
    if (container) {
        stack_.push_back(stored);
        if (scratch_.size() < stack_.size()) scratch_.resize(stack_.size());
        state_ = k == json::kind::object ? PState::beforeKey : PState::beforeElement;
    } else {
        afterValue();
    }
}

void Parser::pop()
{
    if (stack_.back()->kind() == json::kind::array) {
        std::vector<value>& elements = scratch_[stack_.size() - 1];
        array& a = stack_.back()->asArray();
        a.reserve(elements.size());
        for (value& e : elements) a.push_back(std::move(e));
        elements.clear();
    }
    stack_.pop_back();
    afterValue();
}

value Parser::run()
{
    for (;;) {
        nextToken();
        // The text may end only after the root value; in the end state the
        // lexer lets nothing else through.
        if (tok_ == Tok::end) {
            if (state_ != PState::end) invalidEOF();
            return std::move(root_);
        }
        switch (state_) {
        case PState::start:
        case PState::beforeMemberValue:
            push();
            break;
        case PState::beforeKey:
            if (tok_ == Tok::identifier || tok_ == Tok::string) {
                pendingKey_.assign(text_.data(), text_.size());
                state_ = PState::afterKey;
            } else {
                pop();
            }
            break;
        case PState::afterKey:
            state_ = PState::beforeMemberValue;
            break;
        case PState::afterMemberValue:
            if (punct_ == ',') state_ = PState::beforeKey;
            else pop();
            break;
        case PState::beforeElement:
            if (tok_ == Tok::punctuator && punct_ == ']') pop();
            else push();
            break;
        case PState::afterElement:
            if (punct_ == ',') state_ = PState::beforeElement;
            else pop();
            break;
        case PState::end:
            break;
        }
    }
}

}  // namespace

std::optional<value> parser5::parse(const std::string& text, std::string* error)
{
    try {
        Parser parser(text);
        return parser.run();
    } catch (const parser5::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace json
