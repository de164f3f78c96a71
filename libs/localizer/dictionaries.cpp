// Language dictionaries: loading, switching and lookups.
#include "Localizer.h"

#include <exception>
#include <string_view>
#include <unordered_set>

#include "internal.h"
#include "textcodec.h"

namespace tolvane_loc {

std::map<std::wstring, Dictionary>& Dictionaries()
{
    static std::map<std::wstring, Dictionary> d;
    return d;
}

std::wstring& CurrentDictionaryId()
{
    static std::wstring id;
    return id;
}

ErrorList& Errors()
{
    static ErrorList e;
    return e;
}

std::wstring JoinPath(const wchar_t* folder, const wchar_t* name)
{
    std::wstring path = folder ? folder : L"";
    path += L'/';
    path += name ? name : L"";
    return path;
}

static bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::pair<std::wstring, std::wstring> ParseDictionaryLine(const std::wstring& line)
{
    size_t sep = 0;
    while (sep < line.size() && !isBlank(line[sep]))
        ++sep;
    if (sep == line.size())
        return {line, std::wstring()};
    std::wstring key = line.substr(0, sep);
    // A CRLF line end is no part of the text: a blank-only text reads the
    // same from a CRLF file as from an LF file.
    size_t lineEnd = line.size();
    if (line[lineEnd - 1] == L'\r')
        --lineEnd;
    size_t start = sep;
    while (start < lineEnd && isBlank(line[start]))
        ++start;
    if (start >= lineEnd) // only blanks after the key: they are the text
        return {key, line.substr(sep + 1, lineEnd > sep ? lineEnd - sep - 1 : 0)};
    std::wstring text = line.substr(start, lineEnd - start);
    size_t end = text.size();
    while (end > 0 && (isBlank(text[end - 1]) || text[end - 1] == L'\r' || text[end - 1] == L'\n'))
        --end;
    text.resize(end);
    return {key, text};
}

} // namespace tolvane_loc

using namespace tolvane_loc;

namespace {

// Lines of a decoded file, split at line feeds (a carriage return stays).
std::vector<std::wstring> splitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find(L'\n', start);
        if (nl == std::wstring::npos) {
            if (start < text.size())
                lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// An empty line of a CRLF file is a lone carriage return: skip it like an
// empty line rather than store a "\r" key.
bool isEmptyLine(const std::wstring& line)
{
    return line.empty() || line == L"\r";
}

} // namespace

extern "C" {

int LoadDictionary(const wchar_t* folder, const wchar_t* fileName)
{
    std::wstring path;
    // Each distinct message of this file counts once, as the list stores it once.
    std::unordered_set<std::wstring> problems;
    auto problem = [&](const std::wstring& message) {
        Errors().add(message);
        problems.insert(message);
    };
    try {
        path = JoinPath(folder, fileName);
        std::string bytes;
        if (!ReadFileBytes(EncodeUtf8(path), bytes)) {
            Errors().add(L"EL111. Dictionary file not found\nDictionary: " + path);
            return -2;
        }
        std::wstring text;
        const bool whole = DecodeUtf8(bytes, text);
        std::vector<std::wstring> lines = splitLines(text);
        if (!lines.empty()) {
            const std::wstring id = ParseDictionaryLine(lines[0]).first;
            CurrentDictionaryId() = id;
            Dictionary& dict = Dictionaries()[id];
            for (size_t i = 1; i < lines.size(); ++i) {
                if (isEmptyLine(lines[i]))
                    continue;
                auto kv = ParseDictionaryLine(lines[i]);
                if (!dict.emplace(kv.first, std::move(kv.second)).second)
                    problem(L"EL101. Key already declared.\nKey: " + kv.first + L"\nDictionary: " + path);
            }
        }
        // Keep what was read before a broken sequence, but say the file is damaged.
        if (!whole)
            problem(L"EL111. Dictionary loading error\nDictionary: " + path);
        return static_cast<int>(problems.size());
    } catch (...) {
        try {
            Errors().add(L"EL111. Dictionary loading error\nDictionary: " + path);
        } catch (...) {
        }
        return -1;
    }
}

int UseLanguage(const wchar_t* id)
{
    try {
        const std::wstring want = id ? id : L"";
        if (Dictionaries().count(want)) {
            CurrentDictionaryId() = want;
            return 0;
        }
        Errors().add(L"EL112. Dictionary not found\nDictionary id: " + want);
    } catch (...) {
    }
    return -1;
}

const wchar_t* LANG(const wchar_t* key)
{
    try {
        auto d = Dictionaries().find(CurrentDictionaryId());
        if (d == Dictionaries().end()) {
            Errors().add(L"EL121. Dictionary not found\nDictionary id: " + CurrentDictionaryId());
            return L"";
        }
        const std::wstring_view k = key ? key : L"";
        auto e = d->second.find(k);
        if (e != d->second.end())
            return e->second.c_str();
        Errors().add(L"EL121. Key not found in dictionary\nKey: " + std::wstring(k) + L"\nDictionary id: " + CurrentDictionaryId());
    } catch (...) {
    }
    return L"";
}

void ClearErrors()
{
    Errors().clear();
}

int GetErrorsCount()
{
    return Errors().count();
}

const wchar_t* GetError(int index)
{
    return Errors().at(index);
}

} // extern "C"
