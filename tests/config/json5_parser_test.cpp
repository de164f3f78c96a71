// JSON5 parser: error messages with position, number texts, strings, names, nesting.
#include "json5_parser.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// The ASSERT macros cannot be used in a function that returns a value, so a failed parse is
// recorded and a default value is returned. Callers that index into the result check its size
// first.
json::value parseOk(const std::string& text)
{
    std::string error;
    auto v = json::parser5::parse(text, &error);
    EXPECT_TRUE(v.has_value()) << text << "\n" << error;
    return v ? std::move(*v) : json::value();
}

std::string parseError(const std::string& text)
{
    // The starting text would show up in the comparison if a failed parse left the message
    // unwritten.
    std::string error = "untouched";
    auto v = json::parser5::parse(text, &error);
    EXPECT_FALSE(v.has_value()) << text;
    return error;
}

}  // namespace

// A message has four parts: the kind of error with its token, the line and column counted from 1,
// an excerpt of the line, and a caret under the error point. In the first case # is the seventh
// character, so the column is 7 and six spaces precede the caret. The comparison covers the whole
// text, so changing the spacing or the trailing blank line breaks every row that has a message.
TEST(Json5Parser, ErrorMessagesGiveLineColumnExcerptAndCaret)
{
    struct Case {
        std::string text, message;
    };
    const std::vector<Case> cases = {
        {R"({"a": #})", "JSON5: [Invalid Char] Unexpected token '#'\nat line 1, column 7\n{\"a\": #}\n      ^\n\n"},
        {R"('a\1')", "JSON5: [Invalid Char] Unexpected token '1'\nat line 1, column 4\n'a\\1'\n   ^\n\n"},
        {"/* open", "JSON5: [Invalid Char] Unexpected token ''\nat line 1, column 8\n/* open\n       ^\n\n"},
        {"{a:1}\n  xyz", "JSON5: [Invalid Char] Unexpected token 'x'\nat line 2, column 3\n  xyz\n  ^\n\n"},
        {"{a:1}\n// fine\n", ""},
        {"{a:01}", "JSON5: [Invalid Char] Unexpected token '1'\nat line 1, column 5\n{a:01}\n    ^\n\n"},
        {"[,]", "JSON5: [Invalid Char] Unexpected token ','\nat line 1, column 2\n[,]\n ^\n\n"},
        {"{1a:2}", "JSON5: [Invalid Char] Unexpected token '1'\nat line 1, column 2\n{1a:2}\n ^\n\n"},
        {"{\"s\": \"ab\ncd\"}", "JSON5: [Invalid Char] Unexpected token '\n'\nat line 1, column 10\n{\"s\": \"ab\n         ^\n\n"},
        {"", "JSON5: [Invalid EOF] \nat line 1, column 1\n\n^\n\n"},
        {"  // only a comment\n", "JSON5: [Invalid EOF] \nat line 2, column 1\n\n^\n\n"},
        // A misspelt literal is reported just after the character read.
        {"{\n  a: nulx}", "JSON5: [Invalid Char] Unexpected token 'x'\nat line 2, column 10\n  a: nulx}\n         ^\n\n"},
        // Characters of two or more bytes are two columns wide under the caret.
        {"{\"\xC3\xA9\": #}", "JSON5: [Invalid Char] Unexpected token '#'\nat line 1, column 7\n{\"\xC3\xA9\": #}\n       ^\n\n"},
        // The excerpt runs five characters past the error point.
        {"[1, 2, 3, x, 4, 5, 6]", "JSON5: [Invalid Char] Unexpected token 'x'\nat line 1, column 11\n[1, 2, 3, x, 4,\n          ^\n\n"},
        {"{\\u0031:1}", "JSON5: [Invalid Identifier] \nat line 1, column 8\n{\\u0031:1}\n       ^\n\n"},
        {"[1 2]", "JSON5: [Invalid Char] Unexpected token '2'\nat line 1, column 4\n[1 2]\n   ^\n\n"},
        {"{a 1}", "JSON5: [Invalid Char] Unexpected token '1'\nat line 1, column 4\n{a 1}\n   ^\n\n"},
        {"[1,", "JSON5: [Invalid EOF] \nat line 1, column 4\n[1,\n   ^\n\n"},
        {"{a:1,", "JSON5: [Invalid EOF] \nat line 1, column 6\n{a:1,\n     ^\n\n"},
        {"0x", "JSON5: [Invalid Char] Unexpected token ''\nat line 1, column 3\n0x\n  ^\n\n"},
        {"1e+", "JSON5: [Invalid Char] Unexpected token ''\nat line 1, column 4\n1e+\n   ^\n\n"},
        {"-x", "JSON5: [Invalid Char] Unexpected token 'x'\nat line 1, column 2\n-x\n ^\n\n"},
        {"/x", "JSON5: [Invalid Char] Unexpected token 'x'\nat line 1, column 2\n/x\n ^\n\n"},
        {"\"\\x4g\"", "JSON5: [Invalid Char] Unexpected token 'g'\nat line 1, column 5\n\"\\x4g\"\n    ^\n\n"},
        {"\"\\01\"", "JSON5: [Invalid Char] Unexpected token '1'\nat line 1, column 4\n\"\\01\"\n   ^\n\n"},
        // A byte that starts no UTF-8 character is named as it stands.
        {"{\xFF:1}", "JSON5: [Invalid Char] Unexpected token '\xFF'\nat line 1, column 2\n{\xFF:1}\n ^\n\n"},
        // Counting stays right after names, strings and comments that mix
        // plain ASCII with wider characters, escapes or stars and slashes.
        {"['\xC3\xA9\"x', #]", "JSON5: [Invalid Char] Unexpected token '#'\nat line 1, column 9\n['\xC3\xA9\"x', #]\n         ^\n\n"},
        {"// \xC3\xA9 note\n  #", "JSON5: [Invalid Char] Unexpected token '#'\nat line 2, column 3\n  #\n  ^\n\n"},
        {"/* a/ ** / b\n **/ #", "JSON5: [Invalid Char] Unexpected token '#'\nat line 2, column 6\n **/ #\n     ^\n\n"},
        {"/* \xC3\xA9 */ #", "JSON5: [Invalid Char] Unexpected token '#'\nat line 1, column 9\n/* \xC3\xA9 */ #\n         ^\n\n"},
        {"{a\xC3\xA9:1, #}", "JSON5: [Invalid Char] Unexpected token '#'\nat line 1, column 8\n{a\xC3\xA9:1, #}\n        ^\n\n"},
        {"{a\\u0062c:1, #}", "JSON5: [Invalid Char] Unexpected token '#'\nat line 1, column 14\n{a\\u0062c:1, #}\n             ^\n\n"},
        {"[\"ab\\tc\xC3\xA9\", #]", "JSON5: [Invalid Char] Unexpected token '#'\nat line 1, column 12\n[\"ab\\tc\xC3\xA9\", #]\n            ^\n\n"},
        {"{\"k\xC3\xA9y\": 'v', #}", "JSON5: [Invalid Char] Unexpected token '#'\nat line 1, column 14\n{\"k\xC3\xA9y\": 'v', #}\n              ^\n\n"},
    };
    for (const auto& c : cases) {
        // An empty message marks a text that must parse. It covers a line comment after the root
        // value, which is no extra token.
        if (c.message.empty()) {
            parseOk(c.text);
            continue;
        }
        EXPECT_EQ(parseError(c.text), c.message) << c.text;
    }
}

TEST(Json5Parser, NullErrorPointerAndOutOfRangeNumbers)
{
    // Passing null for the message is allowed, and a syntax error then shows only as an empty
    // result.
    EXPECT_FALSE(json::parser5::parse("{", nullptr).has_value());
    try {
        // A number too large for a double is not reported as a JSON5 error. The exception of the
        // conversion passes through parse to the caller, who has to be ready for it even with a
        // null error pointer. Too small a number does not throw: 1e-400 becomes zero in the next
        // test.
        json::parser5::parse("{a: -1e999}", nullptr);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "stod argument out of range");
    }
}

// The payload is a normalised decimal text, not the literal as written. Six decimals are the
// default, and more digits are kept where six would lose some: 0.0025 stays 0.002500, but 1e-7
// becomes 0.0000001. A bare zero is stored as 0 whatever its sign, while -0.0 goes through the
// usual formatting and keeps its minus. 0x10000000000000001 is 2^64 + 1, which rounds to the
// double 2^64.
TEST(Json5Parser, NumberTexts)
{
    struct Case {
        const char* literal;
        const char* text;
    };
    const Case cases[] = {
        {"12", "12.000000"},
        {"-1.5e3", "-1500.000000"},
        {"1E3", "1000.000000"},
        {"0x1F", "31.000000"},
        {"-0x10", "-16.000000"},
        {"0XfF", "255.000000"},
        {".5", "0.500000"},
        {"-.5", "-0.500000"},
        {"5.", "5.000000"},
        {"+5", "5.000000"},
        {"0", "0"},
        {"-0", "0"},
        {"+0", "0"},
        {"0.0", "0.000000"},
        {"-0.0", "-0.000000"},
        {"Infinity", "inf"},
        {"+Infinity", "inf"},
        {"-Infinity", "-inf"},
        {"NaN", "nan"},
        {"-NaN", "nan"},
        {"1234567890123", "1234567890123.000000"},
        {"0.1", "0.100000"},
        {"2.5e-3", "0.002500"},
        // More than six decimals are kept, not rounded away.
        {"1e-7", "0.0000001"},
        {"1.0000001", "1.0000001"},
        {"3.14159265358979", "3.14159265358979"},
        // Below the smallest double: zero.
        {"1e-400", "0.000000"},
        {"0x10000000000000001", "18446744073709551616.000000"},
    };
    for (const auto& c : cases) {
        const json::value root = parseOk(std::string("[") + c.literal + "]");
        // Asserted because the next line takes the first element, which would not exist after a
        // failed parse.
        ASSERT_EQ(root.asArray().size(), 1u) << c.literal;
        const json::value& v = root.asArray()[0];
        EXPECT_EQ(v.kind(), json::kind::number) << c.literal;
        EXPECT_EQ(v.payload(), c.text) << c.literal;
    }
}

// Each value must equal the double the compiler makes of the same number, bit for bit in effect.
// Six fixed decimals would turn 5e-324 and -2.5e-10 into zero, so asDouble cannot depend on such a
// short text. The rows include both ends of the range: DBL_MAX and the smallest positive double.
TEST(Json5Parser, RealValuesKeepFullPrecision)
{
    const std::pair<const char*, double> cases[] = {
        {"1e-7", 1e-7}, {"0.1", 0.1}, {"-2.5e-10", -2.5e-10}, {"1.7976931348623157e308", DBL_MAX},
        {"5e-324", 5e-324}, {"123456789.123456789", 123456789.123456789}, {"0x7fffffffffffffff", 9223372036854775807.0},
    };
    for (const auto& c : cases) {
        const json::value root = parseOk(std::string("{v:") + c.first + "}");
        EXPECT_EQ(root.asObject().at("v").asDouble(), c.second) << c.first;
    }
}

TEST(Json5Parser, StringsAndEscapes)
{
    struct Case {
        std::string literal, text;
    };
    // Escaped zero characters vanish, so "x\0y" reads as xy. A backslash before a line end joins
    // the lines, with CR LF taken as one end. An unknown escape such as \q stands for the
    // character itself. A surrogate pair makes one four-byte character, and a lone half becomes
    // U+FFFD. Raw bytes that are no valid UTF-8 pass through unchanged.
    const std::vector<Case> cases = {
        {R"("a\"b")", "a\"b"},
        {R"('\u00e9')", "\xC3\xA9"},
        {R"("x\0y")", "xy"},
        {R"("\x00")", ""},
        {R"("\x41\u0042")", "AB"},
        {R"("\b\f\n\r\t\v")", "\b\f\n\r\t\v"},
        {"\"a\\\nb\"", "ab"},
        {"\"a\\\r\nb\"", "ab"},
        {"\"a\\\rb\"", "ab"},
        {"\"a\\\xE2\x80\xA8" "b\"", "ab"},
        {R"("\q\'\/")", "q'/"},
        {R"('say "hi"')", "say \"hi\""},
        {R"("it's")", "it's"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("\uD800x")", "\xEF\xBF\xBDx"},
        {"\"a\xE2\x80\xA8" "b\"", "a\xE2\x80\xA8" "b"},
        {"\"\xFF\xC3\"", "\xFF\xC3"},
    };
    for (const auto& c : cases) {
        const json::value root = parseOk("[" + c.literal + "]");
        ASSERT_EQ(root.asArray().size(), 1u) << c.literal;
        EXPECT_EQ(root.asArray()[0].asString(), c.text) << c.literal;
    }
    // The payload keeps the escaped form.
    EXPECT_EQ(parseOk(R"(["a\"b"])").asArray()[0].payload(), "a\\\"b");
}

TEST(Json5Parser, MemberNames)
{
    const json::value root = parseOk(
        "{$a_1: 1, 'b c': 2, \"d\": 3, \\u0061b: 4, \xC3\xA9t\xC3\xA9: 5, a\xE2\x80\x8C" "b: 6,"
        " \xE5\x8F\x98\xE9\x87\x8F: 7, _: 8, \"q\\\"\": 9, a: 10, a: 11,}");
    std::vector<std::string> names;
    for (const auto& m : root.asObject()) names.push_back(m.first);
    // Members come out in byte order of their names, not in document order. So ab precedes the
    // name with the non-joiner, because 0x62 is less than 0xE2, and the non-ASCII first letters
    // come last.
    const std::vector<std::string> expected = {"$a_1", "_", "a", "ab", "a\xE2\x80\x8C" "b", "b c", "d", "q\"",
                                               "\xC3\xA9t\xC3\xA9", "\xE5\x8F\x98\xE9\x87\x8F"};
    EXPECT_EQ(names, expected);
    // The later of two equal names wins.
    EXPECT_EQ(root.asObject().at("a").payload(), "11.000000");
    // Names and strings read straight from the text beside those that need
    // their escapes undone.
    const json::value mixed = parseOk("{a\xC3\xA9:'x\"y', 'k\\u00e9y':\"v\", b\\u0063: 1, \"q\\\\\": '\xE2\x80\xA8'}");
    // The payload is kept in double-quoted form even for a string in single quotes: the bare quote
    // in 'x"y' gains a backslash. Names are stored with their escapes undone.
    const std::vector<std::pair<std::string, std::string>> members = {
        {"a\xC3\xA9", "x\\\"y"}, {"bc", "1.000000"}, {"k\xC3\xA9y", "v"}, {"q\\", "\xE2\x80\xA8"}};
    std::vector<std::pair<std::string, std::string>> read;
    for (const auto& m : mixed.asObject()) read.emplace_back(m.first, m.second.payload());
    EXPECT_EQ(read, members);
    for (const char* bad : {"{a-b: 1}", "{\\u002d: 1}", "{a\\u002d: 1}", "{\\x41: 1}", "{-a: 1}"})
        parseError(bad);
}

// Any value may be the root, not just an object or array, and comments may stand on both sides of
// it.
TEST(Json5Parser, RootsCommentsAndWhiteSpace)
{
    EXPECT_EQ(parseOk("  42  ").payload(), "42.000000");
    EXPECT_EQ(parseOk("/* a */ 'x' // b").asString(), "x");
    EXPECT_TRUE(parseOk("null").isNull());
    EXPECT_EQ(parseOk("true").payload(), "true");
    // Unicode space separators, the byte-order mark and line separators are white space.
    EXPECT_EQ(parseOk("\xEF\xBB\xBF\xE3\x80\x80\xE2\x80\xA8[\xC2\xA0" "1\xE2\x80\x8A]").asArray().size(), 1u);
    // A trailing comma adds no element, so the outer array has two and not three.
    const json::value v = parseOk("{a:[1,[2,{b:null}],],c:{},}");
    EXPECT_EQ(v.asObject().at("a").asArray().size(), 2u);
    EXPECT_TRUE(v.asObject().at("a").asArray()[1].asArray()[1].asObject().at("b").isNull());
}

// Exactly maxDepth levels must parse and one more must not. The expected message spells out 512
// and column 514, so both have to change together with the constant.
TEST(Json5Parser, DeepNestingIsRefusedNotOverflowed)
{
    const int limit = json::parser5::maxDepth;
    const std::string ok = std::string(limit, '[') + std::string(limit, ']');
    EXPECT_TRUE(json::parser5::parse(ok, nullptr).has_value());

    std::string tooDeep = std::string(limit + 1, '[') + std::string(limit + 1, ']');
    std::string error = parseError(tooDeep);
    // The 513th bracket is the one too many, and the error is reported just after it, at column
    // 514. Searching backwards from position 0 can match only at the start, so this tests the
    // beginning of the message and leaves the excerpt open.
    EXPECT_EQ(error.rfind("JSON5: [Too Deep] More than 512 nested arrays and objects\nat line 1, column 514\n", 0), 0u)
        << error;

    // These texts are never closed, yet the depth error must come first, before the end of the
    // text is reached. Objects and arrays are tried separately, as both count towards the limit.
    // At such sizes a parser that recursed without limit would be likely to exhaust the stack.
    std::string objects;
    for (int i = 0; i < 200000; ++i) objects += "{a:";
    EXPECT_NE(parseError(objects).find("[Too Deep]"), std::string::npos);
    EXPECT_NE(parseError(std::string(1000000, '[')).find("[Too Deep]"), std::string::npos);
}
