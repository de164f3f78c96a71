// The unit table, its built-in resource, value dictionaries and their loaders.
#include <charconv>
#include <climits>
#include <cstdio>

#include "PhyVal.h"
#include "internal.h"
#include "textcodec.h"

using TolvaneLibs::Localize::Phyval::ValueType;

namespace tolvane_loc {

// Generated from phyval.utf16 at build time.
extern const unsigned char kPhyvalResource[];
// Counted in bytes, not in UTF-16 units, as DecodeUtf16Le expects. The array is declared without a
// bound, so sizeof cannot supply it here.
extern const size_t kPhyvalResourceSize;

// Built on first use with a small set of rows that serves until BuildUnitTable replaces it. Rows
// with a code below 100 name a quantity and have factor 0; the others are units, with code / 1000
// as their quantity: 10002 belongs to 10. A factor converts to the unit with factor 1, so 2 in is
// 2 * 0.0254 = 0.0508 m.
std::vector<ValueType>& UnitTable()
{
    static std::vector<ValueType> table{
        {10, 0.0, L"L", L"length"},
        {10001, 1.0, L"\u043C", L"meter"},
        {10002, 0.0254, L"in", L"inch"},
        {20, 0.0, L"S", L"area"},
        {20001, 1.0, L"m2", L"square meter"},
        {30001, 1.0, L"%", L"koefficient"},
        {40, 0.0, L"angl", L"plane angle"},
        {40001, 1.0, L"\u00B0", L"degree"},
        {40002, 57.29577951308232, L"rad", L"radian "},
    };
    return table;
}

// Linear search; with duplicate codes the first row wins. The pointer refers into the table
// itself, so it must not be kept across BuildUnitTable, which clears the vector.
const ValueType* FindUnitByCode(int code)
{
    for (const ValueType& row : UnitTable())
        if (row.code == code)
            return &row;
    return nullptr;
}

std::wstring ResourceText()
{
    return DecodeUtf16Le(kPhyvalResource, kPhyvalResourceSize);
}

bool IsGraphicChar(wchar_t wc)
{
    // As an unsigned value, a negative wchar_t becomes larger than 0x10FFFF and is rejected by the
    // last range check.
    const char32_t c = static_cast<char32_t>(wc);
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0)) // controls, blank, DEL, C1, no-break space
        return false;
    if (c == 0xAD || c == 0x1680 || c == 0x180E)
        return false;
    // The gap between the first two ranges is deliberate in effect: 0x2010 to 0x2027, with dashes,
    // curly quotes and the ellipsis, stays graphic.
    if ((c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F))
        return false; // spaces, zero-width and direction marks
    if (c == 0x3000 || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB))
        return false;
    if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF)
        return false;
    return true;
}

std::vector<std::wstring> SplitFields(const std::wstring& raw, size_t n)
{
    std::wstring line = raw;
    // Each non-graphic character becomes one blank, so a carriage return or a byte-order mark acts
    // as a separator and never ends up inside a field.
    for (wchar_t& c : line)
        if (c != L' ' && c != L'\t' && !IsGraphicChar(c))
            c = L' ';
    // Cut before splitting, so a comment cannot supply missing fields. A double slash inside a
    // text ends the line as well.
    const size_t comment = line.find(L"//");
    if (comment != std::wstring::npos)
        line.resize(comment);
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    std::vector<std::wstring> fields;
    size_t i = 0;
    while (fields.size() < n) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (i == line.size())
            return {};
        // The last field takes the rest of the line with its blanks, so a name may have several
        // words: "20001 1 m2 square meter" with n = 4 ends in "square meter".
        if (fields.size() + 1 == n) {
            fields.push_back(line.substr(i));
            break;
        }
        const size_t start = i;
        while (i < line.size() && !blank(line[i]))
            ++i;
        fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

namespace {

// Leading sign and digits; saturates instead of overflowing.
int leadingInt(const std::wstring& s)
{
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == L'-' || s[i] == L'+'))
        negative = s[i++] == L'-';
    long long v = 0;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
        v = v * 10 + (s[i] - L'0');
        // Tested after each digit, so v never gets beyond about ten times INT_MAX and long long
        // cannot overflow. With no digits at all the result is 0.
        if (v > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -v : v);
}

// The leading number of s, read the same in every locale; 0 when there is none.
double leadingDouble(const std::wstring& s)
{
    std::string ascii;
    for (wchar_t c : s) {
        if (c <= 0 || c >= 0x80)
            break;
        ascii.push_back(static_cast<char>(c));
    }
    const char* first = ascii.c_str();
    const char* last = first + ascii.size();
    // from_chars accepts a leading minus but no plus, so the plus is skipped here.
    if (first != last && *first == '+')
        ++first;
    double v = 0.0;
    // A number outside the range of double also ends here and gives 0.
    if (std::from_chars(first, last, v).ec != std::errc())
        return 0.0;
    return v;
}

// "a\nb\n" gives "a", "b" and, with keepLastEmpty, a final empty piece. Empty text gives one empty
// piece or none. Carriage returns stay in the pieces.
std::vector<std::wstring> splitAtLineFeeds(const std::wstring& text, bool keepLastEmpty)
{
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find(L'\n', start);
        if (nl == std::wstring::npos) {
            if (keepLastEmpty || start < text.size())
                pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

void exportText(const std::string& path, const std::wstring& text)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return; // the rebuild goes on without the export
    // Binary mode and an explicit CRLF keep the bytes the same on every platform; line ends within
    // the text are written as they stand.
    const std::string bytes = EncodeUtf8(text) + "\r\n";
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

} // namespace

int BuildUnitTable(const std::string& exportPath)
{
    std::vector<ValueType>& table = UnitTable();
    // Rows are appended below, so without this a second call would double the table. Pointers from
    // FindUnitByCode are invalid from here on.
    table.clear();
    const std::wstring text = ResourceText();
    if (!exportPath.empty())
        exportText(exportPath, text);
    for (const std::wstring& piece : splitAtLineFeeds(text, true)) {
        std::vector<std::wstring> f = SplitFields(piece, 4);
        // Drops empty lines, comment lines and the empty last piece. The byte-order mark does not
        // cost the first row, since SplitFields blanks it.
        if (f.size() != 4)
            continue;
        table.emplace_back(leadingInt(f[0]), leadingDouble(f[1]), f[2].c_str(), f[3].c_str());
    }
    return 0;
}

std::map<std::wstring, ValueDictionary>& ValueDictionaries()
{
    static std::map<std::wstring, ValueDictionary> d;
    return d;
}

ErrorList& ValueErrors()
{
    static ErrorList e;
    return e;
}

// Returns nothing: failures are reported through ValueErrors only. path is declared outside the
// try block so that the handler can still quote it.
void LoadValueDictionary(const wchar_t* folder, const wchar_t* fileName)
{
    std::wstring path;
    try {
        path = JoinPath(folder, fileName);
        const std::wstring corrupted = L"EV111. Dictionary file not found or corrupted\nDictionary: " + path;
        std::string bytes;
        if (!ReadFileBytes(EncodeUtf8(path), bytes)) {
            ValueErrors().add(corrupted);
            return;
        }
        std::wstring text;
        const bool whole = DecodeUtf8(bytes, text);
        const std::vector<std::wstring> lines = splitAtLineFeeds(text, false);
        const std::vector<std::wstring> head = lines.empty() ? std::vector<std::wstring>() : SplitFields(lines[0], 2);
        // The first line must have an id and at least one more word, though only the id is used.
        // Checking before the map is touched avoids creating an entry for a rejected file.
        if (head.size() < 2) {
            ValueErrors().add(corrupted);
            return;
        }
        // A known id gets its existing dictionary back, so files with the same id are merged.
        ValueDictionary& dict = ValueDictionaries()[head[0]];
        for (size_t i = 1; i < lines.size(); ++i) {
            const std::wstring& line = lines[i];
            if (line.empty() || line == L"\r") // an empty line of an LF or a CRLF file
                continue;
            std::vector<std::wstring> f = SplitFields(line, 3);
            if (f.size() == 3) {
                // emplace keeps an entry that is already there: the first line with a code wins,
                // and loading a file again does not replace its texts.
                dict.emplace(leadingInt(f[0]), std::make_pair(f[1], f[2]));
            } else {
                // The line is not empty here, so back() is valid. Leaving out the carriage return
                // makes the message equal for LF and CRLF files.
                const size_t shown = line.back() == L'\r' ? line.size() - 1 : line.size();
                ValueErrors().add(L"EV101. Error parse string.\nString: " + line.substr(0, shown) + L"\nDictionary: " + path);
            }
        }
        // Entries read before the bad bytes stay in the dictionary.
        if (!whole)
            ValueErrors().add(L"EL111. Dictionary loading error\nDictionary: " + path);
    } catch (...) {
        try {
            ValueErrors().add(L"EL111. Dictionary loading error\nDictionary: " + path);
        } catch (...) {
        }
    }
}

} // namespace tolvane_loc

using namespace tolvane_loc;

extern "C" {

// Rebuilds the unit table, then loads the value dictionary: folder "res" and language "en" give
// "res/LANG/en-val.txt". The result is 0 even when loading failed, so a caller has to look at the
// value errors. Exceptions stop here because the function has C linkage.
int Init(const wchar_t* folder, const wchar_t* language)
{
    try {
        BuildUnitTable(std::string());
        const std::wstring name = L"LANG/" + std::wstring(language ? language : L"") + L"-val.txt";
        LoadValueDictionary(folder, name.c_str());
    } catch (...) {
    }
    return 0;
}

// Like Init, but with one fixed file name directly in folder instead of a name per language.
int Init0(const wchar_t* folder)
{
    try {
        BuildUnitTable(std::string());
        LoadValueDictionary(folder, L"lang-val.text");
    } catch (...) {
    }
    return 0;
}

// The path is relative, so the file lands in the current working directory. The unit table is
// rebuilt as a side effect, and 0 does not prove that a file was written.
int ExportPhyVal()
{
    try {
        BuildUnitTable("phyval.txt");
    } catch (...) {
    }
    return 0;
}

} // extern "C"
