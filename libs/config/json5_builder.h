// Write-only JSON5 documents built from 64-bit items, and their JSON5 text writer.
#pragma once

#include "cordane_export.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace json5 {

// One 64-bit word: an IEEE double (a number) unless its top twelve bits are
// all ones; then the top sixteen bits are a tag and the low 48 bits a payload.
struct item {
    std::uint64_t word = 0;

    static constexpr std::uint16_t tagFalse = 0xFFF1;
    static constexpr std::uint16_t tagText = 0xFFF2;
    static constexpr std::uint16_t tagTrue = 0xFFF3;
    static constexpr std::uint16_t tagArray = 0xFFF4;
    static constexpr std::uint16_t tagObject = 0xFFF6;
    static constexpr std::uint16_t tagNull = 0xFFFC;
    static constexpr std::uint64_t payloadMask = 0x0000FFFFFFFFFFFFull;
    // -Infinity has all twelve top bits set but is a number.
    static constexpr std::uint64_t minusInfinity = 0xFFF0000000000000ull;
    static constexpr std::uint64_t quietNaN = 0x7FF8000000000000ull;

    static item tagged(std::uint16_t tag, std::uint64_t payload = 0) {
        return item{(std::uint64_t(tag) << 48) | (payload & payloadMask)};
    }
    // Every NaN becomes the one positive quiet NaN, so no NaN reads as a tag.
    static item number(double d) {
        item it;
        if (d != d) { it.word = quietNaN; return it; }
        std::memcpy(&it.word, &d, sizeof d);
        return it;
    }
    static item null() { return tagged(tagNull); }
    static item boolean(bool b) { return tagged(b ? tagTrue : tagFalse); }

    bool isNumber() const { return (word >> 52) != 0xFFF || word == minusInfinity; }
    double asNumber() const { double d; std::memcpy(&d, &word, sizeof d); return d; }
    std::uint16_t tag() const { return isNumber() ? 0 : std::uint16_t(word >> 48); }
    std::uint64_t payload() const { return word & payloadMask; }
};

// A document a builder fills. Containers are runs in items: a count word
// (number: elements, or twice the members) then the items.
struct CORDANE_API tree {
    item root;
    std::string texts;        // each text followed by a zero byte
    std::vector<item> items;
    void clear();             // root null, pools empty
};

class CORDANE_API builder {
public:
    explicit builder(tree& t);
    item addText(std::string_view text);
    void openObject();
    void openArray();
    // The slot of the member's value (number 0 until written); valid until
    // the next operation on the builder.
    item& key(std::string_view name);
    builder& append(item it);
    // Ends the innermost container; closing the outermost finishes the tree.
    item close();
    tree& document() { return tree_; }
    bool finished() const { return finished_; }
    int openCount() const { return int(open_.size()); }

private:
    tree& tree_;
    std::vector<item> open_;
    std::vector<item> pending_;
    std::vector<std::uint32_t> counts_;
    bool finished_ = false;
};

struct layout {
    std::string indent;
    std::string lineEnd;
    bool compact = false;
    bool quoteKeys = true;
    bool escapeNonAscii = false;

    static layout callLog() { return layout{" ", "\n", false, true, false}; }
};

// Writes a finished tree's root as UTF-8 JSON5; false when the file cannot be
// opened or written.
CORDANE_API bool saveTree(const std::string& path, item root, const layout& l);
// Appends the UTF-8 JSON5 text of one finished item.
CORDANE_API void writeItem(std::string& out, item it, const layout& l, int depth);
// Appends a quoted text (up to its zero byte).
CORDANE_API void writeText(std::string& out, const char* text, bool escapeNonAscii);
// UTF-8 to wide (UTF-32) text, whole sequences, leading U+FEFF removed.
CORDANE_API std::wstring toWide(std::string text);
// The writer's text of a number: whole numbers in decimal, others with six
// significant digits, and Infinity, -Infinity, NaN.
CORDANE_API std::string numberText(double d);

}  // namespace json5
