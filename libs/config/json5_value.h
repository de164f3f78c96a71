// Parsed JSON5 documents: the value tree, its typed accessors and text escaping.
#pragma once

#include "cordane_export.h"

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace json {

class value;

// Elements in document order.
using array = std::vector<value>;
// Members keyed by their decoded names, kept in sorted order; a repeated name
// replaces the earlier member.
using object = std::map<std::string, value>;

class CORDANE_API exception : public std::exception {
public:
    explicit exception(std::string message);
    exception(const exception&) = default;
    exception& operator=(const exception&) = default;
    ~exception() override;
    const char* what() const noexcept override;

private:
    std::string message_;
};

enum class kind : int { null = 1, boolean = 2, string = 3, number = 4, array = 5, object = 6 };

class CORDANE_API value {
public:
    value() noexcept;                  // null
    explicit value(std::string text);  // string; stored through escapeText
    explicit value(const char* text);  // string
    explicit value(double number);     // number; text as the lexer makes it
    explicit value(bool flag);         // boolean
    explicit value(object members);    // object, taken over
    explicit value(array elements);    // array, taken over
    value(const value& other);
    value(value&& other) noexcept;
    value& operator=(const value& other);
    value& operator=(value&& other) noexcept;
    ~value();

    // A value of the given kind with its payload text as stored (escaped text
    // for strings, number text for numbers); containers start empty.
    static value raw(json::kind k, std::string payload);

    json::kind kind() const noexcept { return kind_; }
    bool isNull() const noexcept { return kind_ == json::kind::null; }
    // The stored text: "" (null), "true"/"false", the escaped string, the number text.
    const std::string& payload() const noexcept { return text_; }

    int asInt() const;         // stoi rules on the number text
    double asDouble() const;   // stod rules on the number text
    std::string asString() const;  // unescaped copy of a string payload

    // A null value becomes an empty container first.
    array& asArray();
    object& asObject();
    // Read-only views: a null value reads as an empty container.
    const array& asArray() const;
    const object& asObject() const;

    value& member(const std::string& name);
    value& member(std::string&& name);

private:
    json::kind kind_ = json::kind::null;
    std::string text_;
    std::unique_ptr<array> array_;
    std::unique_ptr<object> object_;
};

CORDANE_API bool hasMember(const object& o, const std::string& name);

CORDANE_API std::string escapeText(std::string text);
CORDANE_API std::string unescapeText(std::string text);

// The number text of a double: "%f" (six decimals) when that gives back the
// same double, otherwise the shortest fixed-notation text that does; "inf",
// "-inf", "nan" for the non-finite ones.
CORDANE_API std::string numberText(double number);

// Whether a decimal number text that does not fit a double is too large
// (rather than too small).
CORDANE_API bool numberTooLarge(std::string_view text);

}  // namespace json

CORDANE_API std::vector<std::string> splitAtCommas(std::string& text);
CORDANE_API std::vector<std::string> splitAtCommas(std::string&& text);
