// Reader of a processor's result file: line rules, tree, list splitter.
#include "runs/resultdocument.h"

#include <limits>
#include <utility>

#include "platform/textfile.h"
#include "runs/runtrace.h"

namespace {

const char* const kBlanks = " \t";
const char* const kBlanksQuotes = " \t\"";
constexpr std::size_t npos = std::string::npos;

// From the first character not in skip, up to the next double quote. A name
// no quote closes loses the blanks before the colon: "f : 1" names f.
std::string keyName(const std::string& head, std::size_t from)
{
    const std::size_t start = head.find_first_not_of(kBlanksQuotes, from);
    if (start == npos)
        return std::string();
    const std::size_t quote = head.find('"', start);
    if (quote != npos)
        return head.substr(start, quote - start);
    return head.substr(start, head.find_last_not_of(kBlanks) + 1 - start);
}

// Whether "{" and "}" stand in line outside double-quoted texts and lists:
// braces in a quoted value or in a list are no sections.
void braces(const std::string& line, bool& open, bool& close)
{
    open = close = false;
    if (line.find('{') == npos && line.find('}') == npos)
        return;
    bool quoted = false;
    std::size_t depth = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char x = line[i];
        if (quoted) {
            if (x == '"')
                quoted = false;
            else if (x == '\\')
                ++i;
        } else if (x == '"') {
            quoted = true;
        } else if (x == '[') {
            ++depth;
        } else if (x == ']') {
            if (depth > 0)
                --depth;
        } else if (depth == 0) {
            open = open || x == '{';
            close = close || x == '}';
        }
    }
}

bool lineBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::size_t byteOrderMark(const std::string& text) { return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; }

// The characters that end a run of text that passes as it stands: most of a
// large file is such runs, copied or skipped at once.
struct Stops {
    bool stop[256] = {};
    explicit Stops(const char* chars)
    {
        for (const char* c = chars; *c; ++c)
            stop[static_cast<unsigned char>(*c)] = true;
        stop[static_cast<unsigned char>('\n')] = true;
        stop[static_cast<unsigned char>('\r')] = true;
    }
    // The first stop at or after i, or the text's end.
    std::size_t next(const std::string& text, std::size_t i) const
    {
        const std::size_t n = text.size();
        while (i < n && !stop[static_cast<unsigned char>(text[i])])
            ++i;
        return i;
    }
};

const Stops kInQuotes("\"\\");
const Stops kInList("\"[]/");
const Stops kInItem("\"\\/{}[], \t\v\f");

// The end of a comment that starts at i (a line comment ends before its
// line end), or i when none starts there. A comment starts where an item
// may end: after white space, a quote or a brace, bracket or comma, so a
// bare value such as http://host keeps its slashes.
std::size_t commentEnd(const std::string& text, std::size_t i, std::size_t first)
{
    if (text[i] != '/' || i + 1 >= text.size() || (text[i + 1] != '/' && text[i + 1] != '*'))
        return i;
    if (i > first) {
        const char before = text[i - 1];
        if (!lineBlank(before) && before != '\n' && before != '"' && before != ',' && before != '{' &&
            before != '}' && before != '[' && before != ']')
            return i;
    }
    if (text[i + 1] == '/') {
        const std::size_t end = text.find('\n', i + 2);
        return end == npos ? text.size() : end;
    }
    const std::size_t end = text.find("*/", i + 2);
    return end == npos ? text.size() : end + 2;
}

// Whether the text after a comma at i - 1 is another key on the same line
// ("a": 1, "b": 2), rather than more of a bare value (f: 1, 2).
bool keyFollows(const std::string& text, std::size_t i, std::size_t first)
{
    const std::size_t n = text.size();
    for (; i < n; ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < n && text[i] != '"' && text[i] != '\n'; ++i)
                if (text[i] == '\\' && i + 1 < n && text[i + 1] != '\n')
                    ++i;
            if (i >= n || text[i] == '\n')
                return false;
            continue;
        }
        const std::size_t end = commentEnd(text, i, first);
        if (end != i) {
            // A line comment runs to the line's end, which ends the item anyway.
            if (text[i + 1] == '/')
                return false;
            i = end - 1;
            continue;
        }
        if (c == ':')
            return true;
        if (c == ',' || c == '{' || c == '}' || c == '[' || c == ']' || c == '\n')
            return false;
    }
    return false;
}

// One pass of resultItems. Lists join their lines until linesFrom; from
// there on a list ends with its line, and the "[" at linesFrom is no list.
// Gives where the outermost list that never closes began, or npos.
std::size_t writeItems(const std::string& text, std::string& out, std::size_t linesFrom)
{
    const std::size_t n = text.size();
    const std::size_t first = byteOrderMark(text);
    out.clear();
    out.reserve(n + n / 8 + 16);
    bool quoted = false;
    std::size_t depth = 0;       // lists open
    std::size_t listAt = npos;   // the "[" of the outermost open list
    bool pending = false;        // a line break is due before the next item
    bool lineText = false;       // the line written holds more than blanks
    // Blanks that only stood before a break or a comment are layout too.
    const auto trimLine = [&] {
        while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
            out.pop_back();
    };
    const auto breakLine = [&] {
        if (pending) {
            out += '\n';
            pending = false;
            lineText = false;
        }
    };
    for (std::size_t i = first; i < n; ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
            continue;
        if (c == '\n') {
            // A quoted text ends with its line, as every value does.
            quoted = false;
            if (depth > 0 && i < linesFrom) {
                out += ' ';
                continue;
            }
            depth = 0;
            out += '\n';
            pending = false;
            lineText = false;
            continue;
        }
        if (quoted) {
            if (!kInQuotes.stop[static_cast<unsigned char>(c)]) {
                const std::size_t end = kInQuotes.next(text, i);
                out.append(text, i, end - i);
                i = end - 1;
                continue;
            }
            out += c;
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < n && text[i + 1] != '\n' && text[i + 1] != '\r')
                out += text[++i];
            continue;
        }
        if (const std::size_t end = c == '/' ? commentEnd(text, i, first) : i; end != i) {
            trimLine();
            i = end - 1;
            continue;
        }
        if (depth > 0) {
            // A list is one value, whatever it holds.
            if (!kInList.stop[static_cast<unsigned char>(c)]) {
                const std::size_t end = kInList.next(text, i);
                out.append(text, i, end - i);
                i = end - 1;
                continue;
            }
            out += c;
            if (c == '"')
                quoted = true;
            else if (c == '[')
                ++depth;
            else if (c == ']')
                --depth;
            continue;
        }
        if (!kInItem.stop[static_cast<unsigned char>(c)]) {
            breakLine();
            const std::size_t end = kInItem.next(text, i);
            out.append(text, i, end - i);
            lineText = true;
            i = end - 1;
            continue;
        }
        if (lineBlank(c)) {
            // Blanks after a break would only indent the next item.
            if (!pending)
                out += c;
            continue;
        }
        if (c == ',') {
            // A comma stays with the item it ends, also with a "}".
            out += c;
            lineText = true;
            pending = pending || keyFollows(text, i + 1, first);
            continue;
        }
        breakLine();
        if (c == '}') {
            if (lineText) {
                trimLine();
                out += '\n';
            }
            out += c;
            pending = true;
            lineText = true;
            continue;
        }
        out += c;
        lineText = true;
        if (c == '{') {
            pending = true;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[' && i != linesFrom) {
            depth = 1;
            listAt = i;
        }
    }
    return depth > 0 && listAt < linesFrom ? listAt : npos;
}

} // namespace

std::string resultItems(const std::string& text)
{
    std::string out;
    const std::size_t open = writeItems(text, out, npos);
    // A list that never closes is no list: from its "[" on, lists end with
    // their lines, and nothing after it is swallowed into one value.
    if (open != npos)
        writeItems(text, out, open);
    return out;
}

struct ResultDocument::Source {
    const std::string* text = nullptr;
    std::size_t pos = 0;

    bool next(std::string& line)
    {
        if (pos >= text->size()) {
            line.clear();
            return false;
        }
        std::size_t end = text->find('\n', pos);
        if (end == npos)
            end = text->size();
        line.assign(*text, pos, end - pos);
        pos = end + 1;
        return true;
    }
};

std::string ResultNode::GetValue(const std::string& key) const
{
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

std::vector<std::string> ResultNode::GetValueNames() const
{
    std::vector<std::string> out;
    out.reserve(values.size());
    for (const auto& v : values)
        out.push_back(v.first);
    return out;
}

std::vector<std::string> ResultNode::GetChildNames() const
{
    std::vector<std::string> out;
    out.reserve(children.size());
    for (const auto& c : children)
        out.push_back(c.first);
    return out;
}

ResultDocument::ResultDocument(std::string filePath) : path(std::move(filePath))
{
    std::string text;
    if (orv::readRegularFile(path, std::numeric_limits<std::size_t>::max(), &text) != orv::FileRead::Ok)
        return;
    *this = fromText(text, path);
}

ResultDocument ResultDocument::fromText(const std::string& text, std::string filePath)
{
    ResultDocument doc;
    runs::TraceScope scope;
    doc.path = std::move(filePath);
    if (!doc.path.empty())
        runs::traceLine("ParseJson.txt", "FILE " + doc.path);
    // The line rules read one item per line, whatever the file's layout.
    const std::string items = resultItems(text);
    Source in;
    in.text = &items;
    std::string line;
    doc.ParseJson(doc.root, in, line, 0);
    return doc;
}

ResultNode& ResultDocument::Current()
{
    runs::traceLine("Current.txt", root.name);
    return root;
}

const ResultNode& ResultDocument::Child(bool& found, const std::string& name, const ResultNode& node) const
{
    static const ResultNode empty;
    const auto it = node.children.find(name);
    found = it != node.children.end();
    return found ? it->second : empty;
}

void ResultDocument::ParseJson(ResultNode& node, Source& in, std::string& line, int depth)
{
    if (node.name == "Empty")
        node.name = "Main";
    if (line.empty() && !in.next(line))
        return;
    for (;;) {
        runs::traceLine("ParseJson.txt", line);
        const std::size_t colon = line.find(':');
        bool opens = false, closes = false;
        braces(line, opens, closes);
        if (closes)
            return;
        if (colon != std::string::npos && opens) {
            const std::string name = keyName(line.substr(0, colon), 0);
            if (name.empty())
                throw ResultFileError("section without a name: " + line);
            if (depth + 1 > kMaxDepth)
                throw ResultFileError("sections nested too deep: " + line);
            ResultNode child(name);
            in.next(line);
            ParseJson(child, in, line, depth + 1);
            // A second section of the same name is read and dropped.
            std::string childName = child.name;
            node.children.emplace(std::move(childName), std::move(child));
        } else if (colon != std::string::npos) {
            const std::string head = line.substr(0, colon);
            const std::size_t quote = head.find('"');
            const std::string name = keyName(head, quote == std::string::npos ? 0 : quote + 1);
            if (name.empty())
                throw ResultFileError("value without a name: " + line);
            std::string value = line.substr(colon + 1);
            const std::size_t last = value.find_last_not_of(kBlanks);
            if (last != std::string::npos && value[last] == ',')
                value.erase(last);
            const std::size_t start = value.find_first_not_of(kBlanks);
            if (start == std::string::npos)
                throw ResultFileError("value missing: " + line);
            value.erase(0, start);
            if (value == "\"\"") {
                value.clear();
            } else {
                const std::size_t text = value.find_first_not_of('"');
                if (text == std::string::npos)
                    throw ResultFileError("value of quotes only: " + line);
                const std::size_t close = value.find('"', text);
                value = value.substr(text, close == std::string::npos ? std::string::npos : close - text);
            }
            node.values.emplace(name, std::move(value));
        }
        if (!in.next(line))
            return;
    }
}

bool plainText(const std::string& text)
{
    // A Ctrl-Z that old DOS tools put at a file's end marks the end, nothing more.
    const std::size_t n = !text.empty() && text.back() == '\x1a' ? text.size() - 1 : text.size();
    // A NUL is never text; another control byte is no text only where the
    // document itself stands, as a comment or a quoted text may hold any.
    enum class In { Document, Quoted, LineComment, BlockComment } in = In::Document;
    char quote = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        const char next = i + 1 < n ? text[i + 1] : '\0';
        if (c == '\0')
            return false;
        switch (in) {
        case In::Document:
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f')
                return false;
            if (c == '"' || c == '\'') {
                in = In::Quoted;
                quote = c;
            } else if (c == '/' && next == '/') {
                in = In::LineComment;
                ++i;
            } else if (c == '/' && next == '*') {
                in = In::BlockComment;
                ++i;
            }
            break;
        case In::Quoted:
            // An escape takes the next byte along, unless that is a NUL.
            if (c == '\\' && next != '\0')
                ++i;
            else if (c == quote || c == '\n')
                in = In::Document;
            break;
        case In::LineComment:
            if (c == '\n')
                in = In::Document;
            break;
        case In::BlockComment:
            if (c == '*' && next == '/') {
                in = In::Document;
                ++i;
            }
            break;
        }
    }
    return true;
}

bool wholeDocument(const std::string& text)
{
    const std::size_t first = byteOrderMark(text);
    unsigned long long depth = 0;
    bool quoted = false;
    bool lineText = false;   // the line holds more than blanks and comments
    for (std::size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            if (depth == 0 && lineText)
                return false;
            quoted = false;
            lineText = false;
        } else if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n')
                ++i;
            else if (!kInQuotes.stop[static_cast<unsigned char>(c)])
                i = kInQuotes.next(text, i) - 1;
        } else if (const std::size_t end = c == '/' ? commentEnd(text, i, first) : i; end != i) {
            i = end - 1;
        } else if (lineText && !kInItem.stop[static_cast<unsigned char>(c)]) {
            i = kInItem.next(text, i) - 1;
        } else if (!lineBlank(c)) {
            lineText = true;
            if (c == '"')
                quoted = true;
            else if (c == '{')
                ++depth;
            else if (c == '}' && depth > 0 && --depth == 0)
                return true;
        }
    }
    return false;
}

std::vector<std::string> StrToVect(std::string text)
{
    runs::traceLine("StrToVect.txt", text);
    if (text.find_first_of("[,") != std::string::npos) {
        for (char& c : text)
            if (c == '[' || c == ',' || c == ']')
                c = ' ';
    }
    std::vector<std::string> out;
    std::size_t pos = 0;
    const char* const space = " \t\n\v\f\r";
    while ((pos = text.find_first_not_of(space, pos)) != std::string::npos) {
        const std::size_t end = text.find_first_of(space, pos);
        out.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos)
            break;
        pos = end;
    }
    return out;
}
