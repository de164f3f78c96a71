// Macro store: construction, reads, small updates and enum records.
#include "macro/Macros.h"

#include <algorithm>
#include <string_view>

#include "macro/macroreg.h"

#include <cmath>

#include "core/globals.h"
#include "core/logger.h"
#include "platform/trace.h"
#include "platform/paths.h"

namespace {

orv::TraceWriter openTrace(const char* name)
{
    return orv::TraceWriter(orv::joinPath(logPath, name), true);
}

// Pieces of a comma list; a trailing comma adds no empty piece.
std::vector<std::string> splitCommas(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return pieces;
}

// Only parts 1 to 4 exist. An empty piece keeps its part; a piece its part
// cannot take, or a fifth piece, refuses the whole text, which then changes
// nothing: the expansion reads these parts as numbers.
bool applySpec(std::vector<std::string>& spec, const std::string& text, const char* setting,
               const std::string& place)
{
    std::vector<std::string> pieces = splitCommas(text);
    std::vector<std::string> next = spec;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].empty() && i + 1 < kTypeFields)
            continue;
        std::string field;
        if (!typeFieldText(i + 1, pieces[i], field)) {
            LogMessage("PE036", setting, withPlace(pieces[i], place));
            return false;
        }
        next[i + 1] = field;
    }
    spec = std::move(next);
    return true;
}

} // namespace

bool enumHoldsText(const MacroEnum& record)
{
    double unused = 0.0;
    return std::any_of(record.values.begin(), record.values.end(),
                       [&](const std::string& v) { return !macroNumber(v, unused); });
}

std::string MacroEnum::valueAt(int32_t index) const
{
    // Out of range gives an empty text rather than a failure.
    if (index < 0 || static_cast<std::size_t>(index) >= values.size())
        return std::string();
    return values[static_cast<std::size_t>(index)];
}

MacroEnum enumCreate(std::string line)
{
    orv::TraceWriter trace = openTrace("enumCreate.txt");
    trace << "START" << "\n\n\n";
    MacroEnum record;
    // Blanks or tabs, one or several, part the name from the pairs and the
    // pairs from each other.
    std::string rest;
    record.name = firstField(line, &rest);
    trace.line(record.name);
    trace.line(rest);
    const bool utf8 = isUtf8Text(line);
    while (rest.find('=') != std::string::npos) {
        std::size_t eq = rest.find('=');
        // Blanks about the "=" part fields: they are no part of the value.
        std::string value = trimFieldBlanks(rest.substr(0, eq));
        trace << "Value: " << value << "\n";
        rest = rest.substr(eq + 1);
        std::string text = rest;
        trace << "Text: " << text << "\n";
        GuillemetHit close = findGuillemet(text, false, utf8, 0);
        if (close.pos != std::string::npos)
            text.resize(close.pos);
        trace << "Text: " << text << "\n";
        // A text that does not open with a guillemet is kept whole instead of
        // losing (or failing on) its first bytes.
        const std::size_t opens = std::min(text.find_first_not_of(" \t"), text.size());
        GuillemetHit open = findGuillemet(text, true, utf8, opens);
        if (open.pos == opens && opens < text.size())
            text.erase(0, open.pos + open.len);
        trace << "Text: " << text << "\n";
        record.values.push_back(value);
        record.texts.push_back(text);
        std::size_t pos = rest.find('=');
        trace << "POS: " << static_cast<unsigned long long>(pos) << "\n";
        if (pos != std::string::npos) {
            // Past the closing guillemet and the blanks that separate pairs.
            GuillemetHit bb = findGuillemet(rest, false, utf8, 0);
            std::size_t from = bb.pos == std::string::npos ? 1 : bb.pos + bb.len;
            if (bb.pos != std::string::npos)
                from = std::min(rest.find_first_not_of(" \t", from), rest.size());
            rest = rest.substr(std::min(from, rest.size()));
            trace << "Data: " << rest << "\n";
        }
    }
    record.auxText.clear();
    record.typeWord = "real";
    record.current = 0;
    trace.line("DONE: ");
    return record;
}

Macros::Macros()
    : typeWords("real int str astr jstr"),
      realSpec{"real", "0.0", "0.0", "4", "2"},
      intSpec{"int", "1.0", "0.0", "4", "2"}
{
    openTrace("macrosInit.txt").line("INIT");
}

namespace {
orv::TraceWriter* getMacroSession = nullptr;
orv::TraceWriter* typeCheckSession = nullptr;
}

Macros::TraceSession::TraceSession()
{
    if (!getMacroSession) {
        getMacroSession = new orv::TraceWriter(openTrace("GetMacro.txt"));
        typeCheckSession = new orv::TraceWriter(openTrace("typeCheck.txt"));
        owner_ = true;
    }
}

Macros::TraceSession::~TraceSession()
{
    if (owner_) {
        delete getMacroSession;
        getMacroSession = nullptr;
        delete typeCheckSession;
        typeCheckSession = nullptr;
    }
}

std::string Macros::GetMacro(const std::string& name, bool screening)
{
    auto it = values.find(name);
    if (it == values.end())
        return "0";
    orv::TraceWriter own;
    if (!getMacroSession)
        own = openTrace("GetMacro.txt");
    orv::TraceWriter& trace = getMacroSession ? *getMacroSession : own;
    trace << name << " " << it->second << "\n";
    std::string result = it->second;
    if (screening) {
        trace.line("SCREENING");
        std::string cleaned;
        cleaned.reserve(result.size());
        for (char c : result)
            if (c != '\\')
                cleaned += c;
        result.swap(cleaned);
    }
    return result;
}

std::vector<std::string> Macros::GetMacroDescriptor(const std::string& name) const
{
    auto it = macroTypes.find(name);
    return it != macroTypes.end() ? it->second : realSpec;
}

std::string Macros::GetMacroComment(const std::string& name) const
{
    auto it = comments.find(name);
    return it != comments.end() ? it->second : std::string();
}

MacroEnum* Macros::GetEnumRecord(const std::string& name)
{
    auto it = enums.find(name);
    return it != enums.end() ? &it->second : nullptr;
}

const MacroEnum* Macros::GetEnumRecord(const std::string& name) const
{
    auto it = enums.find(name);
    return it != enums.end() ? &it->second : nullptr;
}

bool Macros::StandsFor(const std::string& name, std::string& value) const
{
    if (const auto v = values.find(name); v != values.end()) {
        value = v->second;
        return true;
    }
    const MacroEnum* e = GetEnumRecord(name);
    if (!e)
        return false;
    value = e->valueAt(e->current);
    return true;
}

std::string Macros::NameSearch(int32_t index)
{
    orv::TraceWriter trace = openTrace("NameSearch.txt");
    trace << "\n" << "NEW SEARCH" << "\n\n";
    // A negative index walks the whole map like one past its end.
    int32_t position = 0;
    for (const auto& [key, value] : values) {
        trace << key << " " << std::string_view(value).substr(0, 1) << "\n";
        if (position == index)
            return key;
        ++position;
    }
    return "None";
}

std::string Macros::typeCheck(const std::string& name) const
{
    orv::TraceWriter own;
    if (!typeCheckSession)
        own = openTrace("typeCheck.txt");
    orv::TraceWriter& trace = typeCheckSession ? *typeCheckSession : own;
    auto it = macroTypes.find(name);
    if (it != macroTypes.end() && !it->second.empty()) {
        trace << name << " TYPE FOUND: " << it->second[0] << "\n";
        return it->second[0];
    }
    // An enum without a type line takes the type its values need: a word
    // such as steel would otherwise be refused as no number wherever the
    // value goes (the data files, getMacro, an inline expression).
    if (const auto e = enums.find(name); e != enums.end() && enumHoldsText(e->second)) {
        trace << name << " ENUM TEXT" << "\n";
        return "str";
    }
    trace << name << " Default Type" << "\n";
    return "real";
}

void Macros::changeMacros(const std::string& name, const std::string& value)
{
    orv::TraceWriter trace = openTrace("changeMacros.txt");
    trace << "NV: " << name << " " << value << "\n";
    auto it = values.find(name);
    if (it == values.end())
        return;
    trace.line("VALID ");
    trace << "Prev Value: " << it->second << "\n";
    it->second = value;
    trace << "NEW Value: " << it->second << "\n";
}

bool Macros::hasMacroValue(const std::string& name) const { return values.count(name) != 0; }

bool Macros::hasMacroType(const std::string& name) const { return macroTypes.count(name) != 0; }

bool Macros::hasPropType(const std::string& name) const { return propTypes.count(name) != 0; }

bool Macros::CheckRef(const std::string& name)
{
    orv::TraceWriter trace = openTrace("CheckRef.txt");
    trace.line(name);
    bool found = refs.count(name) != 0;
    trace.line(found ? "TRUE" : "FALSE");
    return found;
}

std::string Macros::GetType(const std::string& name) const
{
    auto it = propTypes.find(name);
    if (it != propTypes.end() && !it->second.empty())
        return it->second[0];
    return "real";
}

std::string Macros::GetRef(const std::string& name)
{
    openTrace("GetRef.txt").line(name);
    auto it = refs.find(name);
    if (it != refs.end() && !it->second.empty())
        return it->second;
    return "No ref";
}

bool Macros::setIntSpec(std::string text, const std::string& place) { return applySpec(intSpec, text, "itol", place); }

bool Macros::setRealSpec(std::string text, const std::string& place) { return applySpec(realSpec, text, "rtol", place); }
