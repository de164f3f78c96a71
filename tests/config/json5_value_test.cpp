// JSON5 values: typed accessors and their errors, text escaping, comma splitting.
#include "json5_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The message of whatever f throws, with its kind: "json", "invalid", "range".
template <class F>
std::string thrown(F f)
{
    // The handlers are tried in order and the first match supplies the prefix. An exception of
    // another type leaves this function and fails the calling test.
    try {
        f();
    } catch (const json::exception& e) {
        return std::string("json: ") + e.what();
    } catch (const std::invalid_argument& e) {
        return std::string("invalid: ") + e.what();
    } catch (const std::out_of_range& e) {
        return std::string("range: ") + e.what();
    }
    // Reached only when f throws nothing, so a missing exception shows up as a text mismatch.
    return "none";
}

// Stores the text as given, which lets the tests use number texts such as "" or "x1" that no
// double would produce.
json::value number(const char* text) { return json::value::raw(json::kind::number, text); }

}  // namespace

// The integer is read from the front of the text and reading stops at the first character that
// cannot belong to it. "-3.700000" therefore gives -3, cut and not rounded, and "0.0000001" gives
// 0. "2147483648.000000" is one above INT_MAX and is a range error, while "inf" has no leading
// digit and is an invalid argument.
TEST(Json5Value, AsIntReadsTheLeadingInteger)
{
    struct Case {
        const char* text;
        int value;
        const char* error;
    };
    const Case cases[] = {
        {"12.000000", 12, nullptr},
        {"-3.700000", -3, nullptr},
        {"0", 0, nullptr},
        {"0.0000001", 0, nullptr},
        {"2147483647.000000", INT_MAX, nullptr},
        {"-2147483648.000000", INT_MIN, nullptr},
        {"2147483648.000000", 0, "range: stoi argument out of range"},
        {"-99999999999999999999.000000", 0, "range: stoi argument out of range"},
        {"inf", 0, "invalid: invalid stoi argument"},
        {"-inf", 0, "invalid: invalid stoi argument"},
        {"nan", 0, "invalid: invalid stoi argument"},
    };
    for (const auto& c : cases) {
        const json::value v = number(c.text);
        // A null error selects the value check, so the 0 in the error rows is never compared.
        if (c.error)
            EXPECT_EQ(thrown([&] { (void)v.asInt(); }), c.error) << c.text;
        else
            EXPECT_EQ(v.asInt(), c.value) << c.text;
    }
}

TEST(Json5Value, AsDoubleReadsTheNumberText)
{
    EXPECT_EQ(number("1.500000").asDouble(), 1.5);
    EXPECT_EQ(number("-1500.000000").asDouble(), -1500.0);
    EXPECT_EQ(number("0.0000001").asDouble(), 1e-7);
    EXPECT_EQ(number("inf").asDouble(), INFINITY);
    EXPECT_EQ(number("-inf").asDouble(), -INFINITY);
    // NaN is unequal to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(number("nan").asDouble()));
    EXPECT_EQ(thrown([] { (void)number("").asDouble(); }), "invalid: invalid stod argument");
    EXPECT_EQ(thrown([] { (void)number("x1").asDouble(); }), "invalid: invalid stod argument");
    // The text is well formed but exceeds the largest double, about 1.8e308, so the kind is
    // "range" and not "invalid".
    EXPECT_EQ(thrown([] { (void)number("1e999").asDouble(); }), "range: stod argument out of range");
    // A value made from a double reads back as that double.
    for (double d : {0.1, 1e-7, -123456.789012345, 1e300, 5e-324})
        EXPECT_EQ(json::value(d).asDouble(), d) << d;
}

TEST(Json5Value, WrongKindsThrowAndLeaveTheValueUnchanged)
{
    json::value text("x");
    json::value num(1.0);
    EXPECT_EQ(thrown([&] { (void)text.asInt(); }), "json: Wrong Type");
    EXPECT_EQ(thrown([&] { (void)text.asDouble(); }), "json: Wrong Type");
    EXPECT_EQ(thrown([&] { (void)num.asString(); }), "json: Wrong Type");
    EXPECT_EQ(thrown([&] { (void)num.asArray(); }), "json: Wrong Type");
    EXPECT_EQ(thrown([&] { (void)num.asObject(); }), "json: Wrong Type or data empty");
    EXPECT_EQ(thrown([&] { (void)num.member("a"); }), "json: Wrong Type or data empty");
    // The failed calls above must not have converted num: it keeps its kind and its text, which
    // has six decimals for 1.0.
    EXPECT_EQ(num.kind(), json::kind::number);
    EXPECT_EQ(num.payload(), "1.000000");

    json::value a;
    // On a null value that is not const, asking for the array turns the value into an empty array.
    EXPECT_TRUE(a.asArray().empty());
    EXPECT_EQ(a.kind(), json::kind::array);
    json::value o;
    // Likewise member() turns a null value into an object and adds the missing key with a null
    // value. hasMember below only looks, so asking for "c" adds nothing.
    o.member("b");
    EXPECT_EQ(o.kind(), json::kind::object);
    EXPECT_TRUE(json::hasMember(o.asObject(), "b"));
    EXPECT_TRUE(o.asObject().at("b").isNull());
    EXPECT_FALSE(json::hasMember(o.asObject(), "c"));
    // Read-only access to a null value sees an empty container and changes nothing.
    const json::value n;
    EXPECT_TRUE(n.asObject().empty());
    EXPECT_TRUE(n.isNull());

    EXPECT_STREQ(json::exception("").what(), "Unknown exception");
}

TEST(Json5Value, CopiesAreDeepAndMovesEmptyTheSource)
{
    json::value root;
    // The chain works in place: member() creates "list" as null, asArray() makes it an array, and
    // push_back changes the array held inside root.
    root.member("list").asArray().push_back(json::value("x"));
    json::value copy = root;
    copy.member("list").asArray().push_back(json::value(2.0));
    // Called only for its side effect of adding the key. The copy now has "list" and "new", the
    // two members counted after the move, while root still has one.
    copy.member("new");
    EXPECT_EQ(root.asObject().size(), 1u);
    EXPECT_EQ(root.asObject().at("list").asArray().size(), 1u);

    json::value moved = std::move(copy);
    // Reading the source after the move is intended: it must be null, not merely unspecified.
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(moved.asObject().size(), 2u);
    // Assigning a member's value to its own container keeps it whole.
    json::value inner = moved.member("list");
    // The source lives inside the object being replaced, so the list has to be taken out before
    // the old content is released. The copy in inner was made beforehand to give the expected
    // size.
    moved = std::move(moved.member("list"));
    EXPECT_EQ(moved.asArray().size(), inner.asArray().size());
}

TEST(Json5Value, EscapeAndUnescape)
{
    struct Case {
        std::string plain, escaped;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"abc", "abc"},
        {"a\"b", "a\\\"b"},
        {"\b\t\n\f\r\\", "\\b\\t\\n\\f\\r\\\\"},
        {"\xC3\xA9\x01\x7F'", "\xC3\xA9\x01\x7F'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::escapeText(c.plain), c.escaped) << c.plain;
        EXPECT_EQ(json::unescapeText(c.escaped), c.plain) << c.escaped;
    }
    // The payload holds the escaped form, and asString() undoes the escaping.
    EXPECT_EQ(json::value("a\"b").payload(), "a\\\"b");
    EXPECT_EQ(json::value("a\"b").asString(), "a\"b");
    EXPECT_EQ(json::unescapeText("\\"), "\\");       // shorter than two bytes
    EXPECT_EQ(json::unescapeText("ab\\"), "ab\\");   // a last backslash stays
    EXPECT_EQ(json::unescapeText("a\\qb"), "");      // any other escape empties the text
    EXPECT_EQ(json::unescapeText("\\\\n"), "\\n");   // scanning goes on after the replaced byte
}

// A text with n commas gives n + 1 pieces, so the empty text gives one empty piece and ",," gives
// three. Spaces around a piece are kept.
TEST(Json5Value, SplitAtCommas)
{
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    const std::vector<Case> cases = {
        {"", {""}},
        {"abc", {"abc"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {" 1, 2 ,3", {" 1", " 2 ", "3"}},
        {",,", {"", "", ""}},
    };
    for (auto c : cases) {
        // The split empties the string it is given, so it works on a copy and c.text stays
        // available for the failure message.
        std::string text = c.text;
        EXPECT_EQ(splitAtCommas(text), c.pieces) << c.text;
        EXPECT_TRUE(text.empty());
    }
}
