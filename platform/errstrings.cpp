// Message dictionaries of the coded messages, one per language.
#include "platform/errstrings.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>

#include "platform/paths.h"
#include "platform/placeholders.h"
#include "platform/textfile.h"
#include "platform/utf8.h"

namespace {

using Dict = std::map<std::wstring, std::wstring>;

// What all the functions here share: the dictionaries by language id, the id in force, and the
// text GetFormat's pointer refers to. With current empty, ErrStr falls back to the bare code and
// its arguments.
struct State {
    std::map<std::wstring, Dict> dicts;
    std::wstring current;
    std::wstring formatResult;
};

// Built at the first call, so it is ready even for a caller that runs during static
// initialisation.
State& state()
{
    static State s;
    return s;
}

// Any other backslash stays as it is, and a backslash cannot be escaped: two of them before an "n"
// give one backslash and a line break.
std::wstring unescape(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
            out += L'\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::wstring str(const wchar_t* p) { return p ? std::wstring(p) : std::wstring(); }

} // namespace

// The copy in the shared state is what keeps the returned pointer alive.
const wchar_t* GetFormat(const wchar_t* code)
{
    state().formatResult = str(code);
    return state().formatResult.c_str();
}

int ErrStr(wchar_t* buffer, int size, const wchar_t* code, const wchar_t* first, const wchar_t* second)
{
    if (!buffer || size <= 0)
        return -1;
    const std::wstring c = str(code), a = str(first), b = str(second);
    std::wstring text;
    const State& s = state();
    const auto dict = s.dicts.find(s.current);
    const Dict* d = dict == s.dicts.end() ? nullptr : &dict->second;
    const auto entry = d ? d->find(c) : Dict::const_iterator();
    if (d && entry != d->end()) {
        text = orv::fillPlaceholders(entry->second, a, b);
    } else {
        text = c;
        if (!a.empty())
            text += L" " + a;
        if (!b.empty())
            text += L" " + b;
    }
    // A longer text is cut: with size 5, "Hello" leaves "Hell" and 4 is returned, so the result
    // does not tell of the cut.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
    return static_cast<int>(n);
}

int LoadDict(const wchar_t* folder, const wchar_t* file)
{
    const std::string path = orv::joinPath(orv::wideToUtf8(str(folder)), orv::wideToUtf8(str(file)));
    orv::LineReader reader;
    if (!reader.open(path))
        return -2;
    std::string line;
    if (!reader.next(line))
        return -1;
    std::wstring id = orv::utf8ToWide(line);
    // A byte order mark would otherwise become part of the id, and UseLang would not find it.
    if (!id.empty() && id.front() == 0xFEFF)
        id.erase(0, 1);
    const auto idEnd = id.find_first_of(L" \t");
    id = id.substr(0, idEnd);
    if (id.empty())
        return -1;
    Dict dict;
    while (reader.next(line)) {
        const std::wstring w = orv::utf8ToWide(line);
        if (w.empty() || w.front() == L'#')
            continue;
        const auto sep = w.find_first_of(L" \t");
        const std::wstring code = w.substr(0, sep);
        // Just one separator is taken off; further blanks belong to the text. A code alone on its
        // line gets an empty text.
        const std::wstring text = sep == std::wstring::npos ? std::wstring() : w.substr(sep + 1);
        // Of a code listed twice, the later line counts.
        dict[code] = unescape(text);
    }
    State& s = state();
    s.dicts[id] = std::move(dict);
    if (s.current.empty() || s.dicts.find(s.current) == s.dicts.end())
        s.current = id;
    return 0;
}

int UseLang(const wchar_t* id)
{
    State& s = state();
    const std::wstring w = str(id);
    if (s.dicts.find(w) == s.dicts.end())
        return -1;
    s.current = w;
    return 0;
}

void ClearDicts()
{
    State& s = state();
    s.dicts.clear();
    // Emptied too, so that the next dictionary loaded becomes current.
    s.current.clear();
}
