// Fuzz target: parse, write, parse again and compare; any mismatch or crash aborts.
#include "json5_builder.h"
#include "json5_parser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void fail(const char* what, const std::string& a, const std::string& b)
{
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

bool hasByteOrderMarkName(const json::value& v)
{
    if (v.kind() == json::kind::array) {
        for (const auto& e : v.asArray())
            if (hasByteOrderMarkName(e)) return true;
    } else if (v.kind() == json::kind::object) {
        for (const auto& m : v.asObject())
            if (m.first.rfind("\xEF\xBB\xBF", 0) == 0 || hasByteOrderMarkName(m.second)) return true;
    }
    return false;
}

// The call-log form of a parsed value.
json5::item build(json5::builder& b, const json::value& v)
{
    switch (v.kind()) {
    case json::kind::null: return json5::item::null();
    case json::kind::boolean: return json5::item::boolean(v.payload() == "true");
    case json::kind::number: return json5::item::number(v.asDouble());
    case json::kind::string: return b.addText(v.asString());
    case json::kind::array: {
        b.openArray();
        for (const auto& e : v.asArray()) b.append(build(b, e));
        return b.close();
    }
    case json::kind::object: {
        b.openObject();
        for (const auto& m : v.asObject()) {
            const json5::item value = build(b, m.second);
            b.key(m.first) = value;
        }
        return b.close();
    }
    }
    return json5::item::null();
}

std::string writeValue(const json::value& v, const json5::layout& l)
{
    json5::tree t;
    json5::builder b(t);
    // The writer takes documents whose outermost item is a container.
    b.openArray();
    b.append(build(b, v));
    const json5::item root = b.close();
    std::string out;
    json5::writeItem(out, root, l, 0);
    return out;
}

json::value reparse(const std::string& text)
{
    std::string error;
    try {
        auto v = json::parser5::parse(text, &error);
        if (!v) fail("written text does not parse", text, error);
        return std::move(*v);
    } catch (const std::exception& e) {
        fail("written text throws", text, e.what());
    }
}

// Equal up to the writer's number texts.
void compare(const json::value& a, const json::value& b, const std::string& context)
{
    if (a.kind() != b.kind()) fail("kinds differ", context, "");
    switch (a.kind()) {
    case json::kind::number: {
        // b must be what the writer's text of a reads back as.
        const std::string text = json5::numberText(a.asDouble());
        const auto expected = json::parser5::parse(text, nullptr);
        if (!expected || expected->payload() != b.payload()) fail("numbers differ", a.payload(), b.payload());
        break;
    }
    case json::kind::array: {
        const auto& x = a.asArray();
        const auto& y = b.asArray();
        if (x.size() != y.size()) fail("array sizes differ", context, "");
        for (std::size_t i = 0; i < x.size(); ++i) compare(x[i], y[i], context);
        break;
    }
    case json::kind::object: {
        const auto& x = a.asObject();
        const auto& y = b.asObject();
        if (x.size() != y.size()) fail("member counts differ", context, "");
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
            if (i->first != j->first) fail("names differ", i->first, j->first);
            compare(i->second, j->second, context);
        }
        break;
    }
    default:
        if (a.payload() != b.payload()) fail("texts differ", a.payload(), b.payload());
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<json::value> first;
    try {
        first = json::parser5::parse(text, nullptr);
    } catch (const std::out_of_range&) {
        return 0;  // a number beyond the double range
    }
    if (!first) return 0;

    // Call-log layout: everything comes back up to the writer's six digits,
    // except that the writer drops a leading byte-order mark from names (so
    // such names may sort anew). From the second write on the text is stable.
    const std::string written = writeValue(*first, json5::layout::callLog());
    const json::value second = reparse(written);
    if (!hasByteOrderMarkName(*first)) compare(json::value(json::array{*first}), second, written);
    const std::string again = writeValue(second.asArray().at(0), json5::layout::callLog());
    const std::string third = writeValue(reparse(again).asArray().at(0), json5::layout::callLog());
    if (third != again) fail("third write differs", again, third);

    // Compact, unquoted names, \u escapes: lossy above U+FFFF and for broken
    // UTF-8 (so names may sort anew), but stable from the second write on.
    const json5::layout compact{"", "", true, false, true};
    const std::string c1 = writeValue(*first, compact);
    const std::string c2 = writeValue(reparse(c1).asArray().at(0), compact);
    const std::string c3 = writeValue(reparse(c2).asArray().at(0), compact);
    if (c2 != c3) fail("compact rewrite differs", c2, c3);
    return 0;
}
