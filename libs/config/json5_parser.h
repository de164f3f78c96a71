// The JSON5 parser: text to a json::value tree, with positioned error messages.
#pragma once

#include "cordane_export.h"
#include "json5_value.h"

#include <optional>
#include <string>

namespace json {

class CORDANE_API parser5 {
public:
    // Message: "JSON5: [" name "] " error text "\n" position text "\n".
    class CORDANE_API exception : public json::exception {
    public:
        exception(const std::string& name, const std::string& error, const std::string& position);
        ~exception() override;
        const char* what() const noexcept override;
    };
    class CORDANE_API InvalidChar : public exception {
    public:
        // character: the offending character's UTF-8 bytes (empty at the end of the text).
        InvalidChar(const std::string& character, const std::string& position);
        ~InvalidChar() override;
        const char* what() const noexcept override;
    };
    class CORDANE_API InvalidIdentifier : public exception {
    public:
        InvalidIdentifier(const std::string& error, const std::string& position);
        ~InvalidIdentifier() override;
        const char* what() const noexcept override;
    };
    class CORDANE_API InvalidEOF : public exception {
    public:
        InvalidEOF(const std::string& error, const std::string& position);
        ~InvalidEOF() override;
        const char* what() const noexcept override;
    };

    // Containers nested deeper than this are refused with a parse error, so
    // no document can exhaust the stack of the code that walks the tree.
    static constexpr int maxDepth = 512;

    // The root value, or nothing after a JSON5 error (its message goes to
    // *error when error is not null). A number beyond the double range throws
    // std::out_of_range "stod argument out of range".
    static std::optional<value> parse(const std::string& text, std::string* error);
};

}  // namespace json
