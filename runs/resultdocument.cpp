// Reader of a processor's result file: line rules, tree, list splitter.
#include "runs/resultdocument.h"

#include <utility>

#include "platform/textfile.h"
#include "runs/runtrace.h"

namespace {

const char* const kBlanks = " \t";
const char* const kBlanksQuotes = " \t\"";

bool has(const std::string& line, const char* what) { return line.find(what) != std::string::npos; }

// From the first character not in skip, up to the next double quote. A name
// no quote closes loses the blanks before the colon: "f : 1" names f.
std::string keyName(const std::string& head, std::size_t from)
{
    const std::size_t start = head.find_first_not_of(kBlanksQuotes, from);
    if (start == std::string::npos)
        return std::string();
    const std::size_t quote = head.find('"', start);
    if (quote != std::string::npos)
        return head.substr(start, quote - start);
    return head.substr(start, head.find_last_not_of(kBlanks) + 1 - start);
}

} // namespace

struct ResultDocument::Source {
    orv::LineReader* file = nullptr;
    const std::string* text = nullptr;
    std::size_t pos = 0;
    bool first = true;

    bool next(std::string& line)
    {
        bool ok;
        if (file) {
            ok = file->next(line);
        } else {
            ok = pos < text->size();
            if (ok) {
                std::size_t end = text->find('\n', pos);
                if (end == std::string::npos)
                    end = text->size();
                line.assign(*text, pos, end - pos);
                pos = end + 1;
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
            }
        }
        if (!ok) {
            line.clear();
            return false;
        }
        // A byte-order mark is no part of the first key.
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        first = false;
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
    orv::LineReader reader;
    if (!reader.open(path))
        return;
    runs::TraceScope scope;
    runs::traceLine("ParseJson.txt", "FILE " + path);
    Source in;
    in.file = &reader;
    std::string line;
    ParseJson(root, in, line, 0);
}

ResultDocument ResultDocument::fromText(const std::string& text, std::string filePath)
{
    ResultDocument doc;
    runs::TraceScope scope;
    doc.path = std::move(filePath);
    if (!doc.path.empty())
        runs::traceLine("ParseJson.txt", "FILE " + doc.path);
    Source in;
    in.text = &text;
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
        if (has(line, "}"))
            return;
        if (colon != std::string::npos && has(line, "{")) {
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

bool wholeDocument(const std::string& text)
{
    std::size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    i = text.find_first_not_of(" \t\r\n\v\f", i);
    if (i == std::string::npos)
        return false;
    unsigned long long depth = 0;
    bool quoted = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            if (depth == 0)
                return false;
            quoted = false;
        } else if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n')
                ++i;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && depth > 0 && --depth == 0) {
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
