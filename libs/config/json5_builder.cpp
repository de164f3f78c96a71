// Write-only JSON5 documents built from 64-bit items, and their JSON5 text writer.
#include "json5_builder.h"

#include "json5_chars.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace json5 {

void tree::clear()
{
    // The root goes too, because after a finished build it holds an address into the buffers
    // emptied here.
    root = item::null();
    texts.clear();
    items.clear();
}

builder::builder(tree& t) : tree_(t) {}

item builder::addText(std::string_view text)
{
    // The item stores an offset, not a pointer, because texts may move as it grows; close() turns
    // offsets into addresses when the document is finished. The zero byte added below ends the
    // text for readers such as textOf.
    const std::uint64_t offset = tree_.texts.size();
    tree_.texts.append(text.data(), text.size());
    tree_.texts.push_back('\0');
    return item::tagged(item::tagText, offset);
}

void builder::openObject()
{
    // A new outermost container starts an unfinished document; a nested one leaves the state
    // alone.
    if (open_.empty()) finished_ = false;
    open_.push_back(item::tagged(item::tagObject));
    counts_.push_back(0);
}

void builder::openArray()
{
    if (open_.empty()) finished_ = false;
    open_.push_back(item::tagged(item::tagArray));
    counts_.push_back(0);
}

// Adds a name slot and an empty value slot, hence two to the count. The returned reference points
// into pending_ and is valid only until that vector next changes, so the value is assigned at
// once.
item& builder::key(std::string_view name)
{
    pending_.push_back(addText(name));
    pending_.push_back(item{});
    if (!counts_.empty()) counts_.back() += 2;
    return pending_.back();
}

builder& builder::append(item it)
{
    pending_.push_back(it);
    // Array elements take one slot each, against two for an object's member.
    if (!counts_.empty()) counts_.back() += 1;
    return *this;
}

item builder::close()
{
    if (open_.empty()) return item::null();  // nothing open: a caller error, answered harmlessly
    const std::uint16_t tag = open_.back().tag();
    std::uint32_t n = counts_.back();
    // Keeps the range below within pending_ even if the count is larger.
    if (n > pending_.size()) n = static_cast<std::uint32_t>(pending_.size());
    // The container's index is that of its count slot, with its contents right behind. An object
    // with two members is stored as 4, name, value, name, value. Children are closed before their
    // parent, so their slots already lie further forward in items.
    item result = item::tagged(tag, tree_.items.size());
    tree_.items.push_back(item::number(static_cast<double>(n)));
    tree_.items.insert(tree_.items.end(), pending_.end() - n, pending_.end());
    pending_.resize(pending_.size() - n);
    open_.pop_back();
    counts_.pop_back();
    // An inner container returns an index that the caller must attach to its parent with key() or
    // append(); otherwise it is in the tree but unreachable.
    if (!open_.empty()) return result;

    // Finished: offsets and indexes become addresses.
    const std::uint64_t textBase = reinterpret_cast<std::uintptr_t>(tree_.texts.data());
    const std::uint64_t itemBase = reinterpret_cast<std::uintptr_t>(tree_.items.data());
    auto rebase = [&](item& it) {
        switch (it.tag()) {
        case item::tagText: it = item::tagged(item::tagText, textBase + it.payload()); break;
        case item::tagArray:
        case item::tagObject: it = item::tagged(it.tag(), itemBase + it.payload() * sizeof(item)); break;
        default: break;
        }
    };
    for (item& it : tree_.items) rebase(it);
    rebase(result);
    tree_.root = result;
    finished_ = true;
    return result;
}

namespace {

const char* textOf(item it)
{
    // Valid only for items of a finished tree, where the payload is an address rather than an
    // offset; the same goes for containerOf.
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(it.payload()));
}

const item* containerOf(item it)
{
    return reinterpret_cast<const item*>(static_cast<std::uintptr_t>(it.payload()));
}

std::size_t countOf(const item* first)
{
    if (!first->isNumber()) return 0;
    const double d = first->asNumber();
    // Written as a negation so that NaN is refused along with negative counts; the upper limit is
    // the largest 32-bit count close() can store.
    if (!(d >= 0) || d > 4294967295.0) return 0;
    return static_cast<std::size_t>(d);
}

void repeat(std::string& out, const std::string& text, int times)
{
    for (int i = 0; i < times; ++i) out += text;
}

// A name that needs no quotes when quoteKeys is off.
bool plainName(const char* s)
{
    // An empty name needs quotes. So does one that starts with a digit or has bytes outside ASCII:
    // "iWidth_2" passes, "2nd" does not.
    if (!*s) return false;
    auto start = [](char c) { return c == '$' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!start(*s)) return false;
    for (++s; *s; ++s)
        if (!start(*s) && !(*s >= '0' && *s <= '9')) return false;
    return true;
}

const char* skipByteOrderMarks(const char* s)
{
    while (static_cast<unsigned char>(s[0]) == 0xEF && static_cast<unsigned char>(s[1]) == 0xBB &&
           static_cast<unsigned char>(s[2]) == 0xBF)
        s += 3;
    return s;
}

}  // namespace

std::string numberText(double d)
{
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
    char buf[64];
    // Whole numbers are written in full, so 1000000 does not turn into 1e+06. The upper bound
    // excludes 2 to the power 63 itself, which a long long cannot hold.
    if (std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(d));
        return std::string(buf, r.ptr);
    }
    // The standard streams' default: six significant digits, %g style.
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

void writeText(std::string& out, const char* text, bool escapeNonAscii)
{
    out += '"';
    const char* p = text;
    const char* end = p;
    while (*end) ++end;
    while (p < end) {
        const unsigned char b = static_cast<unsigned char>(*p);
        switch (b) {
        case '\n': out += "\\n"; ++p; continue;
        case '\r': out += "\\r"; ++p; continue;
        case '\t': out += "\\t"; ++p; continue;
        case '"': out += "\\\""; ++p; continue;
        case '\\': out += "\\\\"; ++p; continue;
        default: break;
        }
        if (b >= 0x80 && escapeNonAscii) {
            std::size_t len = 1;
            const char32_t c = json::chars::decodeUtf8(p, end, &len);
            // A code point above U+FFFF does not fit one four-digit escape and becomes "?", as
            // does a malformed byte. A genuine U+FFFD is three bytes long, so the length tells it
            // apart and it is escaped normally.
            if (c > 0xFFFF || (len == 1 && c == 0xFFFD)) {
                out += '?';
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(c));
                out += hex;
            }
            p += len;
            continue;
        }
        out += static_cast<char>(b);
        ++p;
    }
    out += '"';
}

void writeItem(std::string& out, item it, const layout& l, int depth)
{
    const std::string eol = l.compact ? std::string() : l.lineEnd;
    // In compact form d is -1 at every level, which turns off the indents and the final line end
    // below.
    const int d = l.compact ? -1 : depth;
    const char* sep = l.compact ? ":" : ": ";

    if (it.isNumber()) {
        out += numberText(it.asNumber());
    } else {
        switch (it.tag()) {
        case item::tagNull: out += "null"; break;
        case item::tagTrue: out += "true"; break;
        case item::tagFalse: out += "false"; break;
        case item::tagText: writeText(out, textOf(it), l.escapeNonAscii); break;
        case item::tagObject:
        case item::tagArray: {
            // An object's slots hold name and value pairs, an array's values.
            const bool isObject = it.tag() == item::tagObject;
            const std::size_t step = isObject ? 2 : 1;
            const item* first = containerOf(it);
            const std::size_t c = countOf(first);
            // A count too small for one entry, including the 0 that countOf gives for an invalid
            // count, prints as an empty container on one line.
            if (c < step) {
                out += isObject ? "{}" : "[]";
                break;
            }
            out += isObject ? '{' : '[';
            out += eol;
            // Slot 0 is the count, so entries start at 1. With four slots in an object, i = 0
            // reads the name from slot 1 and the value from slot 2, and i = 2 reads slots 3 and 4.
            // A comma follows only if another whole entry fits, so the last one has none.
            for (std::size_t i = 0; i + step <= c; i += step) {
                if (d >= 0) repeat(out, l.indent, d + 1);
                if (isObject) {
                    const item name = first[1 + i];
                    const char* n = name.tag() == item::tagText ? skipByteOrderMarks(textOf(name)) : "";
                    // Names are escaped like any text, so every name reads back.
                    if (l.quoteKeys || !plainName(n))
                        writeText(out, n, l.escapeNonAscii);
                    else
                        out += n;
                    out += sep;
                }
                writeItem(out, first[step + i], l, depth + 1);
                if (i + 2 * step <= c) out += ',';
                out += eol;
            }
            if (d > 0) repeat(out, l.indent, d);
            out += isObject ? '}' : ']';
            break;
        }
        default:
            break;
        }
    }
    // Only the outermost item ends its own line; for nested ones the loop above adds the comma and
    // line end.
    if (d == 0) out += eol;
}

bool saveTree(const std::string& path, item root, const layout& l)
{
    std::string text;
    writeItem(text, root, l, 0);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // The result of fclose counts as well, since buffered data may reach the disk only then and a
    // full disk can show up there. An existing file has been emptied by the open in any case.
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    return written && closed;
}

std::wstring toWide(std::string text)
{
    std::wstring out;
    // Reads through c_str(), so text after an embedded zero byte is ignored.
    const char* p = text.c_str();
    const char* end = p;
    while (*end) ++end;  // up to the zero byte
    out.reserve(end - p);
    while (p < end) {
        std::size_t len = 1;
        out += static_cast<wchar_t>(json::chars::decodeUtf8(p, end, &len));
        p += len;
    }
    // Every leading U+FEFF is dropped, not just the first; one further inside the text is kept.
    std::size_t lead = 0;
    while (lead < out.size() && out[lead] == 0xFEFF) ++lead;
    return out.substr(lead);
}

}  // namespace json5
