// JSON5 builder and writer: item words, document layout, numbers, texts, files.
#include "json5_builder.h"
#include "json5_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// After the outermost close, items hold addresses into their tree, so the tree must still be alive
// when its root is passed here.
std::string write(json5::item root, const json5::layout& l = json5::layout::callLog())
{
    std::string out;
    json5::writeItem(out, root, l, 0);
    return out;
}

// A finished one-member document {v: <item>}, written compactly.
std::string writeMember(json5::item value, bool escapeNonAscii = false)
{
    // As the later layout tests show, the fields after the indent and the line end are: compact
    // (no space after the colon, no final line end), quotes around names that could do without
    // them, and escaping of non-ASCII characters.
    json5::tree t;
    json5::builder b(t);
    b.openObject();
    b.key("v") = value;
    return write(b.close(), json5::layout{"", "", true, false, escapeNonAscii});
}

// The text needs a helper of its own because an unfinished text item is an offset into the pool of
// the builder that added it. An item made by another builder would point at the wrong bytes.
std::string writeText(const std::string& text, bool escapeNonAscii)
{
    json5::tree t;
    json5::builder b(t);
    b.openObject();
    b.key("v") = b.addText(text);
    return write(b.close(), json5::layout{"", "", true, false, escapeNonAscii});
}

}  // namespace

TEST(Json5Builder, CallLogLayout)
{
    json5::tree t;
    json5::builder b(t);
    b.openObject();
    b.key("a") = json5::item::number(1);
    // A child container is opened while its parent is open, then filled and closed. The finished
    // item is assigned to a key of the parent afterwards.
    b.openArray();
    b.append(b.addText("x")).append(b.addText("y"));
    const json5::item arr = b.close();
    b.key("b") = arr;
    const json5::item root = b.close();
    EXPECT_TRUE(b.finished());
    // Closing the outermost container returns the root and also stores it in the tree, so either
    // can be used for writing.
    EXPECT_EQ(t.root.word, root.word);
    EXPECT_EQ(write(root), "{\n \"a\": 1,\n \"b\": [\n  \"x\",\n  \"y\"\n ]\n}\n");
}

TEST(Json5Builder, EmptyContainersAndUnwrittenSlots)
{
    json5::tree t;
    json5::builder b(t);
    b.openObject();
    b.openArray();
    const json5::item emptyArray = b.close();
    b.key("a") = emptyArray;
    b.openObject();
    const json5::item emptyObject = b.close();
    b.key("o") = emptyObject;
    // The slot reads as a number because an all-zero item word is the double 0.
    b.key("z");  // never written: the number 0
    const json5::item root = b.close();
    EXPECT_EQ(write(root), "{\n \"a\": [],\n \"o\": {},\n \"z\": 0\n}\n");

    json5::tree t2;
    json5::builder b2(t2);
    b2.openArray();
    EXPECT_EQ(write(b2.close()), "[]\n");
    json5::tree t3;
    json5::builder b3(t3);
    b3.openObject();
    EXPECT_EQ(write(b3.close()), "{}\n");
}

// Whole numbers such as 3 print without a fraction, others with six significant digits, so
// 1234567.5 becomes 1.23457e+06. Very large whole values such as 1e20 also take the short form.
// The literal 9007199254740993 has no double of its own and is already 9007199254740992 before it
// is written. Negative zero and negative NaN lose their sign.
TEST(Json5Builder, Numbers)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, const char*> cases[] = {
        {3, "3"}, {-2.0, "-2"}, {0, "0"}, {-0.0, "0"}, {0.1, "0.1"}, {1234567.5, "1.23457e+06"}, {1e-7, "1e-07"},
        {-0.5, "-0.5"}, {9007199254740993.0, "9007199254740992"}, {1e20, "1e+20"}, {-1e300, "-1e+300"},
        {inf, "Infinity"}, {-inf, "-Infinity"}, {nan, "NaN"}, {-nan, "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(writeMember(json5::item::number(c.first)), std::string("{v:") + c.second + "}") << c.second;
}

TEST(Json5Builder, ItemWords)
{
    // -Infinity and a negative NaN have all twelve top bits set, yet stay numbers.
    EXPECT_TRUE(json5::item::number(-std::numeric_limits<double>::infinity()).isNumber());
    // On common IEEE hardware the top sixteen bits of a negative quiet NaN are 0xFFF8, the same as
    // the unknown tag used below, which writes nothing. A NaN must still be told apart from a
    // tagged item, whatever its sign.
    const json5::item n = json5::item::number(-std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(n.isNumber());
    EXPECT_TRUE(std::isnan(n.asNumber()));
    EXPECT_EQ(json5::item{}.asNumber(), 0.0);
    EXPECT_EQ(json5::item::null().word, 0xFFFC000000000000ull);
    EXPECT_EQ(json5::item::boolean(true).word, 0xFFF3000000000000ull);
    EXPECT_EQ(json5::item::boolean(false).word, 0xFFF1000000000000ull);
    EXPECT_EQ(writeMember(json5::item::null()), "{v:null}");
    EXPECT_EQ(writeMember(json5::item::boolean(true)), "{v:true}");
    EXPECT_EQ(writeMember(json5::item::tagged(0xFFF8)), "{v:}");  // unknown tags write nothing

    // Offsets in the pools until the outermost close, addresses after it.
    json5::tree t;
    json5::builder b(t);
    b.openArray();
    const json5::item first = b.addText("ab");
    const json5::item second = b.addText("c");
    EXPECT_EQ(first.tag(), json5::item::tagText);
    EXPECT_EQ(first.payload(), 0u);
    // "ab" takes three bytes with its closing zero, so the next text starts at offset 3.
    EXPECT_EQ(second.payload(), 3u);
    b.append(first).append(second);
    b.openArray();
    const json5::item inner = b.close();
    // Items move into the pool when their container closes. The inner array closes first, so its
    // count sits at index 0.
    EXPECT_EQ(inner.payload(), 0u);
    b.append(inner);
    b.close();
    // The length is given because the text contains zero bytes, at which a plain literal would be
    // cut short.
    EXPECT_EQ(t.texts, std::string("ab\0c\0", 5));
    ASSERT_EQ(t.items.size(), 5u);  // inner count, outer count and three items
    // The pool now reads: 0 for the inner count, 3 for the outer count, then the two texts and the
    // inner array.
    EXPECT_EQ(t.items[1].asNumber(), 3.0);
    // Only the items stored in the tree are turned into addresses. The local copies first, second
    // and inner still hold their old offsets. Since these addresses point into the pools, the
    // pools must not be reallocated afterwards.
    EXPECT_EQ(t.items[2].payload(), reinterpret_cast<std::uintptr_t>(t.texts.data()));
    EXPECT_EQ(t.items[4].payload(), reinterpret_cast<std::uintptr_t>(t.items.data()));
}

TEST(Json5Builder, Texts)
{
    struct Case {
        std::string text;
        bool escapeNonAscii;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"a\tb\"c'd", false, "\"a\\tb\\\"c'd\""},
        {"l\nr\r\\", false, "\"l\\nr\\r\\\\\""},
        {"\b\x01", false, "\"\b\x01\""},  // other control characters stay
        {"\xC3\xA9", false, "\"\xC3\xA9\""},
        {"\xC3\xA9", true, "\"\\u00e9\""},
        {"\xE2\x82\xAC!", true, "\"\\u20ac!\""},
        {"\xF0\x9F\x98\x80", true, "\"?\""},
        // Bytes that start no whole sequence are one "?" each; the text's end is never passed.
        {"\xFF" "a\xC3", true, "\"?a?\""},
    };
    for (const auto& c : cases) EXPECT_EQ(writeText(c.text, c.escapeNonAscii), "{v:" + c.written + "}") << c.text;
}

TEST(Json5Builder, CompactLayoutAndMemberNames)
{
    json5::tree t;
    json5::builder b(t);
    b.openObject();
    b.key("a") = json5::item::number(1);
    b.openArray();
    b.append(json5::item::boolean(true)).append(json5::item::null());
    const json5::item arr = b.close();
    b.key("b") = arr;
    b.key("c d\"") = json5::item::number(2);
    // A byte-order mark in front of a member name is dropped on writing, so this one appears as n.
    b.key("\xEF\xBB\xBFn") = json5::item::number(3);
    const json5::item root = b.close();
    // Leaving names unquoted applies only where the name can stand bare: the one with a space and
    // a quote keeps its quotes. The same root is written three times, as writing does not use it
    // up.
    EXPECT_EQ(write(root, {"", "", true, false, false}), "{a:1,b:[true,null],\"c d\\\"\":2,n:3}");
    EXPECT_EQ(write(root, {"", "", true, true, false}), "{\"a\":1,\"b\":[true,null],\"c d\\\"\":2,\"n\":3}");
    EXPECT_EQ(write(root, {"\t", "\r\n", false, true, false}),
              "{\r\n\t\"a\": 1,\r\n\t\"b\": [\r\n\t\ttrue,\r\n\t\tnull\r\n\t],\r\n\t\"c d\\\"\": 2,\r\n\t\"n\": 3\r\n}\r\n");
}

TEST(Json5Builder, WrittenDocumentsParseBack)
{
    json5::tree t;
    json5::builder b(t);
    b.openObject();
    b.key("quote\"name") = b.addText("line\nbreak \"q\" \xC3\xA9");
    b.key("ninf") = json5::item::number(-std::numeric_limits<double>::infinity());
    b.key("nan") = json5::item::number(std::nan(""));
    // Only six significant digits are written for such a number, so this value is chosen to
    // survive them: 1e+300 reads back as exactly 1e300.
    b.key("big") = json5::item::number(1e300);
    const json5::item root = b.close();
    for (const json5::layout& l : {json5::layout::callLog(), json5::layout{"", "", true, false, true}}) {
        const std::string text = write(root, l);
        std::string error;
        auto v = json::parser5::parse(text, &error);
        ASSERT_TRUE(v) << text << error;
        const json::object& o = v->asObject();
        EXPECT_EQ(o.at("quote\"name").asString(), "line\nbreak \"q\" \xC3\xA9");
        EXPECT_EQ(o.at("ninf").payload(), "-inf");
        EXPECT_EQ(o.at("nan").payload(), "nan");
        EXPECT_EQ(o.at("big").asDouble(), 1e300);
    }
}

TEST(Json5Builder, SaveTreeWritesUtf8File)
{
    // mkdtemp replaces the X characters in place, so it needs a writable array, and dir points
    // into it.
    char dirTemplate[] = "/tmp/json5_builder_XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    ASSERT_NE(dir, nullptr);
    const std::string path = std::string(dir) + "/log.json5";

    json5::tree t;
    json5::builder b(t);
    b.openObject();
    b.key("\xD0\x94\xD0\xB0\xD1\x82\xD0\xB0") = b.addText("14.12.2026");
    const json5::item root = b.close();
    ASSERT_TRUE(json5::saveTree(path, root, json5::layout::callLog()));
    // Binary mode keeps the bytes as stored, so line ends and UTF-8 sequences are compared
    // exactly.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "{\n \"\xD0\x94\xD0\xB0\xD1\x82\xD0\xB0\": \"14.12.2026\"\n}\n");
    // A missing directory is not created; the failure comes back as false.
    EXPECT_FALSE(json5::saveTree(std::string(dir) + "/missing/log.json5", root, json5::layout::callLog()));
    // rmdir removes only an empty directory, so the file has to go first.
    std::remove(path.c_str());
    rmdir(dir);
}

TEST(Json5Builder, ToWide)
{
    // Repeated byte-order marks at the start are all dropped, and the four-byte character becomes
    // one wide character, which needs a 32-bit wchar_t.
    EXPECT_EQ(json5::toWide("\xEF\xBB\xBF\xEF\xBB\xBF" "a\xC3\xA9\xF0\x9F\x98\x80"), L"a\u00e9\U0001F600");
    EXPECT_EQ(json5::toWide("\xEF\xBB\xBF"), L"");
    // Conversion ends at the first zero byte, even though the string goes on.
    EXPECT_EQ(json5::toWide(std::string("ab\0cd", 5)), L"ab");
}
