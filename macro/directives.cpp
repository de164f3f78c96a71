// Directives: @if/@endif conditions, @label insertion and @include of files.
#include "macro/directives.h"

#include <cmath>
#include <vector>

#include "core/globals.h"
#include "core/logger.h"
#include "macro/blockparser.h"
#include "macro/expand.h"
#include "macro/filetable.h"
#include "macro/header.h"
#include "macro/macroglobals.h"
#include "macro/macroreg.h"
#include "macro/sourcelines.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/trace.h"

namespace {

// Calls f for every line of text; a final "\n" starts no further line.
template <typename F>
void forEachLine(const std::string& text, F f)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string::npos ? text.size() : nl;
        if (!f(std::string_view(text.data() + pos, end - pos)))
            return;
        if (nl == std::string::npos)
            break;
        pos = nl + 1;
    }
}

bool contains(std::string_view s, const char* part) { return s.find(part) != std::string_view::npos; }

// The directive word that rest, the text after an "@", starts with.
enum : unsigned { kIf = 1, kEndif = 2, kLabel = 4, kInclude = 8 };
unsigned directiveWordAt(std::string_view rest)
{
    if (rest.substr(0, 2) == "if")
        return kIf;
    if (rest.substr(0, 5) == "endif")
        return kEndif;
    if (rest.substr(0, 5) == "label")
        return kLabel;
    if (rest.substr(0, 7) == "include")
        return kInclude;
    return 0;
}

// Which directive words a text holds, found in one pass over its "@"s.
unsigned directiveWords(std::string_view s)
{
    unsigned found = 0;
    for (std::size_t at = s.find('@'); at != std::string_view::npos; at = s.find('@', at + 1))
        found |= directiveWordAt(s.substr(at + 1));
    return found;
}

// What a pass gives for a text in which it finds no directive: every line
// passed on, the last one ended by "\n" too.
void passedOn(std::string& text)
{
    if (!text.empty() && text.back() != '\n')
        text += '\n';
}

std::size_t messageCount() { return messageList ? messageList->size() : 0; }

// The file's line of each line a pass reads and of each line it gives; does
// nothing when the text came without them.
class PassLines {
public:
    explicit PassLines(const FileLines* in) : in_(in) {}
    // The line of the text's next line, read now.
    int take() { return in_ && at_ < in_->size() ? (*in_)[at_++] : (++at_, 0); }
    void give(int line)
    {
        if (in_)
            out_.push_back(line);
    }
    bool numbered() const { return in_ != nullptr; }
    FileLines&& result() { return std::move(out_); }

private:
    const FileLines* in_;
    std::size_t at_ = 0;
    FileLines out_;
};

// A lib name must stay inside the libs folder.
bool safeLibName(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    std::size_t pos = 0;
    while (pos <= name.size()) {
        std::size_t slash = name.find('/', pos);
        std::string part = name.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (part == "..")
            return false;
        if (slash == std::string::npos)
            break;
        pos = slash + 1;
    }
    return true;
}

std::string slashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// An include file named relative: beside the deck first, then, as files
// written before looked for it, from the working folder.
std::string includeFilePath(const std::string& name, int file)
{
    const std::string path = slashes(name);
    if (path.empty() || path[0] == '/' || file < 0 || static_cast<std::size_t>(file) >= openFilePaths.size())
        return path;
    const std::string folder = orv::parentFolder(openFilePaths[static_cast<std::size_t>(file)]);
    if (folder.empty())
        return path;
    const std::string beside = orv::joinPath(folder, path);
    return orv::isRegularFile(beside) ? beside : path;
}

} // namespace

namespace {

const char* const kOperators[] = {"=", "<", ">", "!=", ">=", "<="};

bool isOperator(const std::string& op)
{
    for (const char* o : kOperators)
        if (op == o)
            return true;
    return false;
}

// The text written as the value of a parameter: from its start to the next
// blank or tab, a part between guillemets kept whole.
std::string writtenParam(const std::string& line, const char* name, bool utf8)
{
    const std::size_t start = ParamValueStart(line, name);
    if (start == std::string::npos)
        return std::string();
    std::size_t from = start;
    const GuillemetHit open = findGuillemet(line, true, utf8, start);
    if (open.pos == start) {
        const GuillemetHit close = findGuillemet(line, false, utf8, start + open.len);
        from = close.pos == std::string::npos ? line.size() : close.pos + close.len;
    }
    const std::size_t end = line.find_first_of(" \t", from);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// written without its enclosing guillemets or double quotes; written itself
// when it has none.
std::string unquoted(const std::string& written, bool utf8)
{
    if (written.size() >= 2 && written.front() == '"' && written.back() == '"')
        return written.substr(1, written.size() - 2);
    const GuillemetHit open = findGuillemet(written, true, utf8, 0);
    if (open.pos != 0)
        return written;
    const GuillemetHit close = findGuillemet(written, false, utf8, open.len);
    if (close.pos == std::string::npos || close.pos + close.len != written.size())
        return written;
    return written.substr(open.len, close.pos - open.len);
}

// The operator of an @if line is used only when it was read as written: one
// holding "=" written plainly is read cut before that "=" (">=" as ">"), so
// the line would test another condition. Else IE003 names what was written
// and, when that is an operator holding "=", how to write it.
bool operatorAsWritten(const std::string& line, const std::string& op)
{
    const bool utf8 = isUtf8Text(line);
    const std::string written = writtenParam(line, "operator", utf8);
    const std::string bare = unquoted(written, utf8);
    if (isOperator(op) && bare == op)
        return true;
    std::string how;
    if (isOperator(bare) && bare.find('=') != std::string::npos)
        how = " : operator=\xC2\xAB" + bare + "\xC2\xBB";
    LogMessage("IE003", written, how);
    return false;
}

// value= followed by blanks and another parameter's name=: ParseParamLine
// would take that name for the value.
bool valueIsNextName(const std::string& line)
{
    std::size_t eq = std::string::npos;
    const std::size_t start = ParamValueStart(line, "value", &eq);
    if (start == std::string::npos || start == eq + 1)
        return false;
    const std::size_t wordEnd = line.find_first_of(" \t=", start);
    if (wordEnd == std::string::npos)
        return false;
    const std::size_t next = line.find_first_not_of(" \t", wordEnd);
    return next != std::string::npos && line[next] == '=';
}

// Whether op holds for two sides in order (<0, 0, >0).
bool orderHolds(int order, const std::string& op)
{
    if (op == "=") return order == 0;
    if (op == "<") return order < 0;
    if (op == ">") return order > 0;
    if (op == "!=") return order != 0;
    if (op == ">=") return order >= 0;
    if (op == "<=") return order <= 0;
    return false;
}

// A hexadecimal text of a whole number as its decimal digits
// (0x20000000000001 as 9007199254740993), which compare exactly; any other
// text as it stands.
std::string comparableText(const std::string& text)
{
    const std::size_t from = text.find_first_not_of(" \t\n\v\f\r");
    std::string decimal;
    if (from == std::string::npos || !orv::hexWholeDecimal(std::string_view(text).substr(from), decimal))
        return text;
    return decimal;
}

} // namespace

bool CompareMacroValue(std::string value, std::string literal, std::string op, std::string type)
{
    if (type.find("str") != std::string::npos)
        return orderHolds(value.compare(literal), op);
    double a = 0.0, b = 0.0;
    // A side that is not a number makes the comparison false, without a message.
    if (!macroNumber(literal, b) || !macroNumber(value, a))
        return false;
    // Decimal texts and hexadecimal whole numbers compare by their exact
    // values: a double holds no int above 2^53 (9007199254740993 is no
    // 9007199254740992, nor is 0x20000000000001).
    int order = 0;
    if (orv::compareDecimalTexts(comparableText(value), comparableText(literal), order))
        return orderHolds(order, op);
    if (std::isnan(a) || std::isnan(b))
        return op == "!=";
    return orderHolds(a < b ? -1 : (a > b ? 1 : 0), op);
}

namespace {

// Why an include file is refused: the first line it must not hold, and the
// code that names what that line is read as.
struct RefusedLine {
    std::size_t index = 0;
    const char* code = nullptr; // null: every line is plain
};

// The lines of an include file hold no Orvell block line, no directive line
// and no block-comment mark. Files are included after the other directives
// are carried out, so an @if or @label there would reach the output as text.
RefusedLine refusedIncludeLine(const std::vector<std::string>& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.find('@') == std::string::npos)
            continue;
        if ((!commStart.empty() && line.find(commStart) != std::string::npos)
            || (!commEnd.empty() && line.find(commEnd) != std::string::npos))
            return {i, "IE013"};
        // A line the block parser would take for a block line.
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] != '@')
            continue;
        const std::size_t after = line.find_first_not_of('@', first);
        if (after != std::string::npos && directiveWordAt(std::string_view(line).substr(after)))
            return {i, "IE012"};
        std::string word = bodyBlockWord(line);
        if (word.size() > 2 && isBlockKeyword(word))
            return {i, "IE013"};
    }
    return {};
}

bool plainIncludeLines(const std::vector<std::string>& lines) { return refusedIncludeLine(lines).code == nullptr; }

// A line as a message shows it: a long one cut, never inside a character.
std::string shownLine(const std::string& line)
{
    constexpr std::size_t kShown = 200;
    if (line.size() <= kShown)
        return line;
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut;
    return line.substr(0, cut) + "...";
}

} // namespace

bool IsPlainIncludeFile(std::string path)
{
    std::vector<std::string> lines;
    return readDeckLines(path, lines) && plainIncludeLines(lines);
}

namespace {

// Pass 1: @if ... @endif. False after a reported error.
bool conditionPass(const std::string& text, std::string& out, Macros* store, orv::TraceWriter& trace,
                   PassLines& numbers)
{
    out.reserve(text.size());
    bool skip = false;
    bool failed = false;
    forEachLine(text, [&](std::string_view sv) {
        const int from = numbers.take();
        if (sv.size() >= 3 && contains(sv, "@if")) {
            std::string line(sv);
            trace << "IF LINE: " << line << "\n";
            std::string macro, literal, op;
            const char* code = nullptr;
            std::string first, value;
            // An enum's name stands for its selected choice, in every file
            // type and in each batch run by that run's choice.
            if (!ParseParamLine(line, "macro", macro)) {
                code = "IE001";
                first = "macro";
            } else if (!store || !store->StandsFor(macro, value)) {
                code = "IE004";
                first = macro;
            } else if (!ParseParamLine(line, "value", literal) || valueIsNextName(line)) {
                code = "IE002";
                first = "value";
            }
            if (code) {
                LogMessage(code, first, "");
                failed = true;
                return false;
            }
            ParseParamLine(line, "operator", op);
            if (!operatorAsWritten(line, op)) {
                failed = true;
                return false;
            }
            std::size_t before = messageCount();
            std::string type = store->typeCheck(macro);
            bool result = CompareMacroValue(value, literal, op, type);
            if (messageCount() != before) {
                failed = true;
                return false;
            }
            if (!result)
                skip = true;
            return true;
        }
        bool endif = contains(sv, "@endif");
        if (!skip) {
            if (!endif) {
                out.append(sv);
                out += '\n';
                numbers.give(from);
            }
        } else if (endif) {
            skip = false;
        }
        return true;
    });
    if (failed)
        return false;
    if (skip) {
        LogMessage("IE005", "", "");
        return false;
    }
    return true;
}

// Pass 2: @label lines replaced by their label blocks.
void labelPass(const std::string& text, std::string& out, int file, orv::TraceWriter& trace, PassLines& numbers)
{
    out.reserve(text.size());
    forEachLine(text, [&](std::string_view sv) {
        const int from = numbers.take();
        if (!contains(sv, "@label")) {
            out.append(sv);
            out += '\n';
            numbers.give(from);
            return true;
        }
        std::string line(sv);
        trace << "LABEL LINE: " << line << "\n";
        std::string num = "0";
        if (!ParseParamLine(line, "num", num))
            trace.line("LABEL FAIL");
        std::string key = "label" + num;
        if (!CheckBlock(file, key)) {
            trace.line("EMPTY BLOCK");
            return true;
        }
        const std::vector<std::string>& lines = (*FD)[file][key];
        const FileLines own = GetBlockLines(file, key);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            out += lines[i];
            out += '\n';
            numbers.give(i < own.size() ? own[i] : 0);
        }
        return true;
    });
}

// Pass 3: @include lines replaced by the files they name. False after a
// reported error.
bool includePass(const std::string& text, std::string& out, int file, orv::TraceWriter& trace, PassLines& numbers)
{
    out.reserve(text.size());
    bool failed = false;
    forEachLine(text, [&](std::string_view sv) {
        const int from = numbers.take();
        if (!contains(sv, "@include")) {
            out.append(sv);
            out += '\n';
            numbers.give(from);
            return true;
        }
        std::string line(sv);
        trace << "Include LINE: " << line << "\n";
        std::string fileName, libName;
        bool hasFile = ParseParamLine(line, "file", fileName);
        bool hasLib = ParseParamLine(line, "lib", libName);
        if (hasFile == hasLib) {
            LogMessage("IE006", "", "");
            failed = true;
            return false;
        }
        std::string path;
        bool safe = true;
        if (hasFile) {
            path = includeFilePath(fileName, file);
            trace << "Inc in " << path << "\n";
        } else {
            std::string lib = slashes(libName);
            safe = safeLibName(lib);
            path = orv::joinPath(orv::joinPath(programDir, "libs"), lib);
            trace << "isLib Path: " << path << "\n";
        }
        const std::string shown = hasFile ? fileName : path;
        std::vector<std::string> lines;
        // Read as a deck is: a mesh saved as "UTF-8 with BOM" must not put
        // the mark into the data file.
        if (!safe || !readDeckLines(path, lines)) {
            LogMessage("IE007", shown, "");
            failed = true;
            return false;
        }
        // The message names the line, which the user finds in the file by
        // its number: a mesh's comment "@ifc-model" is read as "@if".
        if (const RefusedLine refused = refusedIncludeLine(lines); refused.code) {
            LogMessage(refused.code, std::to_string(refused.index + 1) + " of " + shown, shownLine(lines[refused.index]));
            failed = true;
            return false;
        }
        // Each line stands for its own line of the included file, which an
        // error in it names.
        const int first = numbers.numbered() ? IncludedLinesStart(path, shown, static_cast<int>(lines.size())) : 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (hasFile)
                cutLineComment(lines[i], false, i + 1, fileName);
            out += lines[i];
            out += '\n';
            numbers.give(first ? first - static_cast<int>(i) : 0);
        }
        return true;
    });
    return !failed;
}

} // namespace

const std::string* unflaggedText(const std::string& text, int file, std::string& storage, const FileLines* lines,
                                 FileLines* linesOut)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "UnFlagText.txt"), true);
    trace.setLimit(orv::kTraceLimit);
    trace << "\n\nNEW FILE" << "\n";
    Macros* store = nullptr;
    if (macrores && file >= 0 && static_cast<std::size_t>(file) < macrores->size())
        store = &(*macrores)[file];

    // A pass that finds none of its directives passes the text on whole: a
    // large deck is neither copied nor rebuilt line by line. cur is the newest
    // text, the caller's own until a pass changes it.
    std::string newest;
    const std::string* cur = &text;
    // The file's lines of the newest text, when the caller gave the text's.
    const bool numbered = lines && linesOut;
    FileLines numbers = numbered ? *lines : FileLines();
    const auto pass = [&]() { return PassLines(numbered ? &numbers : nullptr); };
    const auto passed = [&](PassLines& p) {
        if (numbered)
            numbers = p.result();
    };
    unsigned found = directiveWords(text);
    if (found & (kIf | kEndif)) {
        PassLines p = pass();
        if (!conditionPass(text, newest, store, trace, p))
            return nullptr;
        passed(p);
        cur = &newest;
        found = directiveWords(newest);
    } else if (!text.empty() && text.back() != '\n') {
        newest = text;
        passedOn(newest);
        cur = &newest;
    }
    traceBoundedText(trace, "NEW TEXT: ", *cur);

    if (found & kLabel) {
        std::string next;
        PassLines p = pass();
        labelPass(*cur, next, file, trace, p);
        passed(p);
        newest = std::move(next);
        cur = &newest;
        found = directiveWords(newest);
    }
    traceBoundedText(trace, "NEWNEW TEXT: ", *cur);

    if (found & kInclude) {
        std::string next;
        PassLines p = pass();
        if (!includePass(*cur, next, file, trace, p))
            return nullptr;
        passed(p);
        newest = std::move(next);
        cur = &newest;
    }
    if (numbered)
        *linesOut = std::move(numbers);
    if (cur == &text)
        return &text;
    storage = std::move(newest);
    return &storage;
}

std::string UnFlagText(std::string text, int file)
{
    std::string storage;
    const std::string* result = unflaggedText(text, file, storage);
    if (!result)
        return std::string();
    return result == &text ? std::move(text) : std::move(storage);
}
