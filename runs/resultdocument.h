// Reader of a processor's result file "_property.txt": a line-by-line reader
// of its brace-and-colon layout into a tree of named nodes, whatever the
// file's own line layout.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

struct ResultNode {
    explicit ResultNode(std::string nodeName = "Empty") : name(std::move(nodeName)) {}

    bool HasValue(const std::string& key) const { return values.count(key) != 0; }
    std::string GetValue(const std::string& key) const;
    std::vector<std::string> GetValueNames() const;
    std::vector<std::string> GetChildNames() const;

    std::string name;
    std::map<std::string, ResultNode> children;
    std::map<std::string, std::string> values;
};

// A line the reader rejects; what() names the line.
class ResultFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ResultDocument {
public:
    // Sections nested deeper than this are rejected rather than recursed into.
    static constexpr int kMaxDepth = 64;

    // Reads the file at once; throws ResultFileError on a rejected line. A file
    // that cannot be opened, or is no regular file, gives an empty root.
    explicit ResultDocument(std::string filePath);
    // The same rules over a text held in memory; filePath names where it
    // came from.
    static ResultDocument fromText(const std::string& text, std::string filePath = std::string());

    ResultNode& Current();
    // The named child of node, or a shared empty node named "Empty" with found false.
    const ResultNode& Child(bool& found, const std::string& name, const ResultNode& node) const;

    const std::string& filePath() const { return path; }

private:
    ResultDocument() = default;
    struct Source;
    void ParseJson(ResultNode& node, Source& in, std::string& line, int depth);

    std::string path;
    ResultNode root{"Main"};
};

// Splits a list text such as "[1, 2, 3]" into its item texts.
std::vector<std::string> StrToVect(std::string text);

// The text with one item of the document per line, as the line rules read
// it: a line ends after each "{", around each "}", and after each "," that
// another key follows on its line, outside double-quoted texts and lists
// (a backslash keeps a quote in its text; such a text ends at its line's
// end, as every value does). A list ("[1, 2, 3]") is one value, also over
// several lines, unless it never closes. "//" and "/* */" comments go. A
// file written one key per line comes back as it was, less its comments.
std::string resultItems(const std::string& text);

// Whether text is a text document: no NUL anywhere, and outside comments and
// quoted texts no control byte but tab, line ends, vertical tab and form feed
// (a Ctrl-Z as its last byte is an end mark).
bool plainText(const std::string& text);

// Whether text is a whole result document: its first line that holds more
// than blanks and comments opens a section with "{", and the file goes on to
// the "}" that closes it. Braces inside double-quoted texts and comments do
// not count. A file cut off while it was written never closes.
bool wholeDocument(const std::string& text);
