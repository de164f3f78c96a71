// Reading Python lines as far as definitions go: logical lines, indentation,
// def headers and bodies, with no interpreter.
#include "macro/pydefs.h"

namespace {

struct Token {
    std::size_t line = 0, column = 0;
    char kind = 0;     // 'n' name, 'o' operator, 's' string, 'x' number
    std::string text;
    int depth = 0;     // brackets open before it
};

// One statement's physical lines and what they hold.
struct Logical {
    std::size_t first = 0, last = 0;
    bool code = false;   // false: a blank or comment line
    int width = 0;       // the indentation's width, a tab to the next eighth column
    std::string indent;
    std::vector<Token> tokens;
};

bool nameStart(char ch)
{
    const unsigned char u = static_cast<unsigned char>(ch);
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || u >= 0x80;
}

bool nameChar(char ch) { return nameStart(ch) || (ch >= '0' && ch <= '9'); }

// Reads the logical line that starts at lines[i] into out; its last line.
std::size_t readLogical(const std::vector<std::string>& lines, std::size_t i, std::vector<Token>& out)
{
    int depth = 0;
    char quote = 0;
    bool triple = false;
    for (std::size_t l = i; l < lines.size(); ++l) {
        const std::string& s = lines[l];
        bool goesOn = false;     // a backslash ends the line outside a string
        bool escapedEnd = false; // a backslash ends the line inside one
        std::size_t c = 0;
        while (c < s.size()) {
            const char ch = s[c];
            if (quote) {
                if (ch == '\\') {
                    escapedEnd = c + 1 == s.size();
                    c += 2;
                } else if (ch == quote && (!triple || s.compare(c, 3, std::string(3, quote)) == 0)) {
                    c += triple ? 3 : 1;
                    quote = 0;
                } else {
                    ++c;
                }
                continue;
            }
            if (ch == '#')
                break;
            if (ch == '\\' && s.find_first_not_of(" \t\r\f", c + 1) == std::string::npos) {
                goesOn = true;
                break;
            }
            Token t;
            t.line = l;
            t.column = c;
            t.depth = depth;
            if (ch == '\'' || ch == '"') {
                quote = ch;
                triple = s.compare(c, 3, std::string(3, ch)) == 0;
                t.kind = 's';
                c += triple ? 3 : 1;
            } else if (nameStart(ch)) {
                const std::size_t from = c;
                while (c < s.size() && nameChar(s[c]))
                    ++c;
                t.kind = 'n';
                t.text = s.substr(from, c - from);
            } else if (ch >= '0' && ch <= '9') {
                while (c < s.size() && (nameChar(s[c]) || s[c] == '.'))
                    ++c;
                t.kind = 'x';
            } else if (ch == ' ' || ch == '\t' || ch == '\f' || ch == '\r') {
                ++c;
                continue;
            } else {
                t.kind = 'o';
                t.text = std::string(1, ch);
                if (ch == '(' || ch == '[' || ch == '{')
                    ++depth;
                else if ((ch == ')' || ch == ']' || ch == '}') && depth > 0)
                    --depth;
                ++c;
            }
            out.push_back(std::move(t));
        }
        // A one-quote string runs on only after a backslash; an unclosed one
        // is Python's error to report.
        if (quote && !triple && !escapedEnd)
            quote = 0;
        if (!goesOn && depth == 0 && !quote)
            return l;
    }
    return lines.empty() ? 0 : lines.size() - 1;
}

std::vector<Logical> logicalLines(const std::vector<std::string>& lines)
{
    std::vector<Logical> out;
    for (std::size_t i = 0; i < lines.size();) {
        Logical L;
        L.first = i;
        const std::string& s = lines[i];
        std::size_t c = 0;
        for (; c < s.size() && (s[c] == ' ' || s[c] == '\t' || s[c] == '\f'); ++c)
            L.width = s[c] == '\t' ? (L.width / 8 + 1) * 8 : s[c] == ' ' ? L.width + 1 : 0;
        L.indent = s.substr(0, c);
        L.last = readLogical(lines, i, L.tokens);
        L.code = !L.tokens.empty();
        i = L.last + 1;
        out.push_back(std::move(L));
    }
    return out;
}

bool isName(const Token& t, const char* text) { return t.kind == 'n' && t.text == text; }
bool isOp(const Token& t, char op) { return t.kind == 'o' && t.text[0] == op; }

// The position of the first token after the keywords ("def", "async def",
// "class") that open a definition, or 0 when L opens none.
std::size_t definitionNameAt(const Logical& L, bool classToo)
{
    const std::vector<Token>& t = L.tokens;
    std::size_t k = t.size() > 1 && isName(t[0], "async") && isName(t[1], "def") ? 1 : 0;
    if (k + 1 < t.size() && (isName(t[k], "def") || (classToo && k == 0 && isName(t[k], "class"))) &&
        t[k + 1].kind == 'n')
        return k + 1;
    return 0;
}

// The first logical line from k on (after from) whose code stands no deeper
// than width: where a block opened at that width ends.
std::size_t blockEnd(const std::vector<Logical>& logical, std::size_t from, int width)
{
    std::size_t k = from;
    while (k < logical.size() && (!logical[k].code || logical[k].width > width))
        ++k;
    return k;
}

// Names declared global or nonlocal by tokens from position at on.
void addDeclared(const std::vector<Token>& t, std::size_t at, std::set<std::string>& names)
{
    for (std::size_t i = at; i < t.size(); ++i) {
        if (t[i].depth != 0 || !(isName(t[i], "global") || isName(t[i], "nonlocal")))
            continue;
        if (i > 0 && !isOp(t[i - 1], ';') && !isOp(t[i - 1], ':'))
            continue;
        for (std::size_t j = i + 1; j < t.size() && t[j].kind == 'n'; j += 2) {
            names.insert(t[j].text);
            if (j + 1 >= t.size() || !isOp(t[j + 1], ','))
                break;
        }
    }
}

} // namespace

std::vector<PyDefinition> PyDefinitions(const std::vector<std::string>& lines)
{
    const std::vector<Logical> logical = logicalLines(lines);
    std::vector<PyDefinition> out;
    for (std::size_t k = 0; k < logical.size(); ++k) {
        const Logical& L = logical[k];
        const std::size_t at = L.code ? definitionNameAt(L, false) : 0;
        if (at == 0)
            continue;
        const std::vector<Token>& t = L.tokens;
        // The header ends at the first colon outside brackets that no lambda
        // of a return annotation takes.
        int lambdas = 0;
        std::size_t colon = 0;
        for (std::size_t i = at + 1; i < t.size() && colon == 0; ++i) {
            if (t[i].depth != 0)
                continue;
            if (isName(t[i], "lambda"))
                ++lambdas;
            else if (isOp(t[i], ':') && lines[t[i].line].compare(t[i].column, 2, ":=") != 0)
                lambdas > 0 ? static_cast<void>(--lambdas) : static_cast<void>(colon = i);
        }
        if (colon == 0)
            continue;
        PyDefinition d;
        d.name = t[at].text;
        d.def = L.first;
        d.first = L.first;
        d.colonLine = t[colon].line;
        d.colon = t[colon].column;
        d.indent = L.indent;
        d.topLevel = L.width == 0;
        const std::string deeper = L.indent + (L.indent.find('\t') != std::string::npos ? "\t" : "    ");
        d.inlineBody = colon + 1 < t.size();
        if (d.inlineBody) {
            d.bodyLine = t[colon + 1].line;
            d.bodyColumn = t[colon + 1].column;
        }
        const std::size_t endAt = blockEnd(logical, k + 1, L.width);
        d.end = endAt < logical.size() ? logical[endAt].first : lines.size();
        d.bodyIndent = deeper;
        if (!d.inlineBody && k + 1 < endAt) {
            std::size_t b = k + 1;
            while (b < endAt && !logical[b].code)
                ++b;
            if (b < endAt)
                d.bodyIndent = logical[b].indent;
        }
        // Decorators above it, comments between them.
        for (std::size_t b = k; b-- > 0;) {
            if (!logical[b].code)
                continue;
            if (logical[b].width != L.width || !isOp(logical[b].tokens[0], '@'))
                break;
            d.first = logical[b].first;
        }
        // Its own scope: the statements after the colon and the body, less
        // the bodies of definitions and classes inside it.
        addDeclared(t, colon + 1, d.declared);
        for (std::size_t b = k + 1; b < endAt;) {
            if (logical[b].code && definitionNameAt(logical[b], true) != 0) {
                b = blockEnd(logical, b + 1, logical[b].width);
                continue;
            }
            if (logical[b].code)
                addDeclared(logical[b].tokens, 0, d.declared);
            ++b;
        }
        out.push_back(std::move(d));
    }
    return out;
}

bool DefinesTopLevel(const std::vector<std::string>& lines, const std::string& name)
{
    for (const PyDefinition& d : PyDefinitions(lines))
        if (d.topLevel && d.name == name)
            return true;
    return false;
}
