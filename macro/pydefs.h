// Where the function definitions of a file's Python lines stand: their
// decorators, the colon that ends each header, the statements that follow it
// on its line, and the end of each body, read as Python reads them (strings,
// brackets, lambdas and comments taken into account).
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

struct PyDefinition {
    std::string name;
    std::size_t first = 0;      // its first decorator line, else its def line
    std::size_t def = 0;        // the line of "def" (or "async def")
    std::size_t colonLine = 0;  // the line of the colon that ends the header
    std::size_t colon = 0;      // that colon's position in its line
    // Statements follow the colon in the same logical line (a one-line
    // definition): where the first of them starts.
    bool inlineBody = false;
    std::size_t bodyLine = 0, bodyColumn = 0;
    std::size_t end = 0;        // one past the body's last line
    std::string indent;         // the def line's indentation
    // The indentation of the body's statements: that of its first line, or,
    // for a one-line definition or none given, one level deeper than indent.
    std::string bodyIndent;
    bool topLevel = false;      // not indented
    // Names the function's own scope declares global or nonlocal.
    std::set<std::string> declared;
};

// Every definition of lines, nested ones too, in the order of their def lines.
// A header that never ends (an unclosed bracket or string) is no definition.
std::vector<PyDefinition> PyDefinitions(const std::vector<std::string>& lines);

// True when lines define a function name at their outermost level.
bool DefinesTopLevel(const std::vector<std::string>& lines, const std::string& name);
