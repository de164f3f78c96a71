// Block parser: the full parser over a text and the reduced parser over a file.
#include "macro/blockparser.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/logger.h"
#include "macro/filetable.h"
#include "macro/header.h"
#include "macro/macroglobals.h"
#include "macro/macroreg.h"
#include "macro/sourcelines.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"

namespace {

// Lines of a text: a line ends at "\n", the last one counts without it; a
// "\r" before the line end is dropped, so CRLF texts parse like LF texts.
class TextLineReader {
public:
    explicit TextLineReader(const std::string& text) : text_(text), pos_(byteOrderMarkSize(text)) {}
    bool next(std::string& line)
    {
        if (pos_ >= text_.size())
            return false;
        std::size_t nl = text_.find('\n', pos_);
        std::size_t end = nl == std::string::npos ? text_.size() : nl;
        std::size_t lineEnd = end;
        if (lineEnd > pos_ && text_[lineEnd - 1] == '\r')
            --lineEnd;
        line.assign(text_, pos_, lineEnd - pos_);
        pos_ = nl == std::string::npos ? text_.size() : nl + 1;
        ++number_;
        return true;
    }
    // The number of the line read last, from 1.
    std::size_t number() const { return number_; }

private:
    const std::string& text_;
    std::size_t pos_;
    std::size_t number_ = 0;
};

bool has(const std::string& text, const std::string& part)
{
    return !part.empty() && text.find(part) != std::string::npos;
}

bool hasWord(const std::string& text, const char* lower, const char* upper)
{
    return text.find(lower) != std::string::npos || text.find(upper) != std::string::npos;
}

std::size_t firstNotBlank(const std::string& s) { return s.find_first_not_of(" \t"); }

// An inline expression that text opens and does not close.
bool openExpression(std::string_view text)
{
    if (inlineSt.empty() || inlineEnd.empty())
        return false;
    std::size_t at = 0;
    for (;;) {
        const std::size_t s = text.find(inlineSt, at);
        if (s == std::string_view::npos)
            return false;
        const std::size_t e = text.find(inlineEnd, s + inlineSt.size());
        if (e == std::string_view::npos)
            return true;
        at = e + inlineEnd.size();
    }
}

// Whether a comment cut that keeps kept and drops dropped takes what no
// comment should: the rest of a quoted value or of an inline expression whose
// closing mark lies past the cut, or Python code, unless the mark stood in
// the line's own comment (after "#", or after a quote that nothing closes).
bool cutHurts(std::string_view kept, std::string_view dropped, bool python)
{
    const bool inQuote = std::count(kept.begin(), kept.end(), '"') % 2 != 0;
    if (inQuote && dropped.find('"') != std::string_view::npos)
        return true;
    if (openExpression(kept) && dropped.find(inlineEnd) != std::string_view::npos)
        return true;
    return python && !inQuote && kept.find('#') == std::string_view::npos &&
           kept.find_first_not_of(" \t") != std::string_view::npos;
}

// The name warnings give the parsed file: its tab's file name, if any.
std::string deckName(int file)
{
    return static_cast<std::size_t>(file) < openFilePaths.size() ? orv::fileName(openFilePaths[file]) : std::string();
}

// Lines of a file, read one at a time (a deck is never held twice in memory).
class FileLineReader {
public:
    explicit FileLineReader(const std::string& path)
    {
        // Only regular files: a pipe or device could block or never end.
        if (orv::isRegularFile(path))
            reader_.open(path);
    }
    bool next(std::string& line)
    {
        if (!reader_.next(line))
            return false;
        if (first_) {
            line.erase(0, byteOrderMarkSize(line));
            first_ = false;
        }
        // A last line without "\n" may still end in "\r".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }

private:
    orv::LineReader reader_;
    bool first_ = true;
};

// The macro editor reads the copy of the file it works on, which is parsed
// right before: only that entry is copied, so decks open beside it are not
// duplicated again at every parse.
void copyParsedBlocks(int file)
{
    for (auto it = FDcopy->begin(); it != FDcopy->end();)
        it = FD->count(it->first) ? std::next(it) : FDcopy->erase(it);
    auto parsed = FD->find(file);
    if (parsed != FD->end())
        (*FDcopy)[file] = parsed->second;
}

void startParse(int file, bool full, orv::TraceWriter& trace, std::vector<std::string>*& label0)
{
    if (full)
        chartMap.clear();
    if (blockOrder.size() <= static_cast<std::size_t>(file))
        blockOrder.resize(static_cast<std::size_t>(file) + 1);
    BlockMap& blocks = (*FD)[file];
    auto it = blocks.find("label0");
    if (it == blocks.end())
        it = blocks.emplace("label0", std::vector<std::string>{std::string()}).first;
    // Nodes of unordered maps stay put on rehash, so the pointer stays valid.
    label0 = &it->second;
    blockOrder[file].push_back("label0");
}

// Directive-line steps shared by both parsers after the keyword test: the
// header parameters. True for a format line, which opens no block.
// The line's kind is its own word: a parameter value that holds "job" or
// "proc" (comm=«process notes») makes no job or proc line of it.
bool headerSteps(const std::string& line, const std::string& word, int file, std::size_t lineNumber, bool reduced,
                 orv::TraceWriter& trace)
{
    const auto is = [&](const char* lower, const char* upper) { return word == lower || word == upper; };
    if (is("chart", "CHART"))
        HeaderChartLine(line, &trace);
    if (is("format", "FORMAT")) {
        if (reduced)
            trace << "FORMAT SEARCH " << static_cast<unsigned long long>(line.find("format")) << "\n";
        HeaderFormatLine(line, file, &trace);
        return true;
    }
    if (is("job", "JOB")) {
        if (reduced)
            trace << "JOB SEARCH " << static_cast<unsigned long long>(line.find("job")) << "\n";
        HeaderJobLine(line, &trace);
    }
    if (is("doc", "DOC"))
        HeaderDocLine(line, reduced, &trace);
    if (is("proc", "PROC"))
        HeaderProcLine(line, &trace);
    if (is("mtype", "MTYPE"))
        HeaderMtypeLine(line, file, lineNumber, &trace);
    return false;
}

// A directive line's word (cut at "_" and "#" here): the program header and
// the region flag, the keyword test and the header parameters. False when the
// line is done with: no keyword (SE008) or a format line.
bool directiveWordSteps(const std::string& line, std::string word, int file, std::size_t lineNumber, bool reduced,
                        bool& region, orv::TraceWriter& trace)
{
    word = word.substr(0, word.find('_'));
    // A target number ("macro#1=") is no part of the block word.
    word = word.substr(0, word.find('#'));
    trace << "BLOCK SEARCH: " << word << "\n";
    if (hasWord(word, "orvell", "ORVELL")) {
        HeaderProgramLine(line, !reduced, &trace);
        region = true;
    }
    if (hasWord(word, "post", "POST"))
        region = true;
    if (!isBlockKeyword(word)) {
        trace.line("WRONG BLOCK");
        LogMessage("SE008", word, "");
        return false;
    }
    return !headerSteps(line, word, file, lineNumber, reduced, trace);
}

// Traces a stored block with its lines from `from` on: a datafile block's
// inherited lines were traced when they were stored first, and tracing them
// again for every further datafile block would make the parse quadratic.
void traceBlock(orv::TraceWriter& trace, int target, const std::string& name,
                const std::vector<std::string>& lines, std::size_t from = 0)
{
    trace << "BLOCK: " << target << " " << name << "\n";
    for (std::size_t i = from; i < lines.size(); ++i)
        trace.line(lines[i]);
}

// Target file of an opening line's first word "name#N=...".
int blockTarget(const std::string& firstWord, int file)
{
    std::size_t hash = firstWord.find('#');
    if (hash == std::string::npos || firstWord.find('=') == std::string::npos)
        return file;
    bool ok = false;
    int target = ParseWholeNumber(firstWord.substr(hash + 1), &ok);
    return ok ? target : file;
}

// Skips lines up to and including the next one holding endMark.
template <typename Reader>
void skipCommentBlock(Reader& reader, const std::string& endMark, orv::TraceWriter& trace)
{
    std::string line;
    while (reader.next(line)) {
        trace << "Comment Block SKIP " << line << "\n";
        if (has(line, endMark)) {
            trace << "BREAK " << line << "\n";
            return;
        }
    }
}

} // namespace

std::string toLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool isBlockKeyword(const std::string& word)
{
    // Whole words only: a part of a keyword ("mat", "atafil") opens no block.
    static const std::vector<std::string> keywords = macroWords(blockKeywords);
    return std::find(keywords.begin(), keywords.end(), word) != keywords.end();
}

void cutLineComment(std::string& line, bool python, std::size_t lineNumber, const std::string& source)
{
    const std::size_t mark = commLine.empty() ? std::string::npos : line.find(commLine);
    if (mark == std::string::npos)
        return;
    const std::string_view all(line);
    if (cutHurts(all.substr(0, mark), all.substr(mark + commLine.size()), python))
        LogWarning("SE011", std::to_string(lineNumber) + (source.empty() ? "" : " of " + source), line);
    line.resize(mark);
}

std::string bodyBlockWord(const std::string& line)
{
    std::size_t s = line.find_first_not_of(" \t@");
    return blockWordAt(s == std::string::npos ? std::string() : line.substr(s));
}

std::string blockWordAt(std::string w)
{
    std::size_t stop = w.find_first_of(" \t\r");
    stop = std::min({stop, findGuillemet(w, true).pos, findGuillemet(w, false).pos});
    w.resize(std::min(stop, w.size()));
    w = w.substr(0, w.find('_'));
    return w.substr(0, w.find('#'));
}

void blockParseText(int file, std::string specChar, const std::string& text)
{
    if (file < 0)
        return;
    orv::TraceWriter trace(orv::joinPath(logPath, "blockParseText.txt"), false);
    trace.setLimit(orv::kTraceLimit);
    trace << file << " " << specChar << "\n";
    std::vector<std::string>* label0 = nullptr;
    startParse(file, true, trace, label0);
    // Room for every line up front: a large deck then never regrows label0.
    label0->reserve(label0->size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    // The file's line of every block line, so that an error names its line.
    FileLines label0Lines(label0->size(), 0);
    const std::string& c = specChar;
    const std::string endLower = c + c + "end";
    const std::string endUpper = c + c + "END";
    bool region = false;
    TextLineReader reader(text);
    const std::string source = deckName(file);
    std::string line;
    bool pending = false;

    for (;;) {
        if (!pending) {
            if (!reader.next(line))
                break;
            trace << "LINE " << line << "\n";
        }
        pending = false;
        std::string& L = line;

        if (c.empty() && reader.number() == 1 && ReadCopyMarksLine(L)) {
            trace.line("COPY MARKS");
            continue;
        }
        if (!c.empty()) {
            // A format line names the comment marks it sets: its own marks
            // neither cut it nor open a comment block, at this parse or the next.
            const std::size_t at = firstNotBlank(L);
            const std::string lineWord = at != std::string::npos && L[at] == '@' ? bodyBlockWord(L) : std::string();
            const bool formatLine = lineWord == "format" || lineWord == "FORMAT";
            if (has(L, commLine)) {
                if (!formatLine) {
                    cutLineComment(L, false, reader.number(), source);
                    trace << "Comment Line: " << L << "\n";
                    if (L.empty()) {
                        trace.line("COMMENT SKIP");
                        continue;
                    }
                }
            }
            if (has(L, commStart) && !formatLine) {
                skipCommentBlock(reader, commEnd, trace);
                continue;
            }
        }
        std::size_t first = firstNotBlank(L);
        bool directive = !c.empty() && first != std::string::npos && L[first] == '@';
        if (!directive) {
            if (!region) {
                trace << "INS: " << file << " label0 " << L << "\n";
                label0->push_back(L);
                label0Lines.push_back(static_cast<int>(reader.number()));
            }
            continue;
        }

        // Directive line: a blank or a tab ends its word, as it ends every
        // word of a line.
        std::size_t ws = L.find_first_not_of(" \t@");
        std::string word = ws == std::string::npos ? std::string() : L.substr(ws);
        word = word.substr(0, word.find_first_of(" \t"));
        if (!directiveWordSteps(L, word, file, reader.number(), false, region, trace))
            continue;
        std::string firstWord = L.substr(first);
        firstWord = firstWord.substr(0, firstWord.find_first_of(" \t"));
        trace << "END SEARCH " << firstWord << "\n";
        if (firstWord == endLower || firstWord == endUpper) {
            region = false;
            continue;
        }

        // Block opening line.
        blockTag = "DEF";
        int target = blockTarget(firstWord, file);
        FD->try_emplace(target);
        std::size_t ns = firstWord.find_first_not_of(" \t@");
        std::string name = toLower(ns == std::string::npos ? std::string() : firstWord.substr(ns));
        trace << "BLOCKNAME: " << name << "\n";
        std::vector<std::string> lines;
        FileLines numbers;
        std::size_t ownLines = 0;
        if (name.find("datafile") != std::string::npos) {
            PrepareDatafileBlock(L, name, target, lines, &trace);
            ownLines = lines.empty() ? 0 : lines.size() - 1;
            // Carried on as the block's lines are: taken over, not copied,
            // so that many data blocks still parse in linear time.
            numbers = name == "datafile" ? TakeBlockLines(target, name) : GetBlockLines(target, "datafile");
            numbers.resize(ownLines, 0);
            numbers.push_back(static_cast<int>(reader.number()));
        }
        const bool funcOrMath = name.find("func") != std::string::npos || name.find("math") != std::string::npos;
        const bool hashCut = name.find("func") != std::string::npos || name == "math";
        const bool isProc = name == "proc";
        std::string B;
        while (reader.next(B)) {
            trace << "LINE " << B << "\n";
            if (B.empty())
                continue;
            if (has(B, commLine)) {
                cutLineComment(B, hashCut, reader.number(), source);
                if (funcOrMath)
                    B = B.substr(0, B.find('#'));
            }
            if (has(B, commStart)) {
                skipCommentBlock(reader, commEnd, trace);
                continue;
            }
            if (hashCut)
                B = B.substr(0, B.find('#'));
            if (B.empty())
                continue;
            std::size_t bf = firstNotBlank(B);
            if (B.find(c) != std::string::npos && bf != std::string::npos && B[bf] == '@') {
                std::string w = bodyBlockWord(B);
                trace << "SEARCH: " << w << " SEARCH LENGTH " << static_cast<unsigned long long>(w.size()) << "\n";
                if (w.size() > 2 && isBlockKeyword(w)) {
                    trace.line("NEW BLOCK");
                    line = B;
                    pending = true;
                    break;
                }
            }
            lines.push_back(B);
            numbers.push_back(static_cast<int>(reader.number()));
            if (isProc)
                ProcessorLine(B, &trace);
        }
        if (isProc)
            CompleteProcBlock(&trace);
        else if (name == "doc")
            CompleteDocBlock(name, lines, &trace);
        else if (name == "chart")
            CompleteChartBlock(lines, &trace);
        traceBlock(trace, target, name, lines, ownLines);
        (*FD)[target][name] = std::move(lines);
        // Lines of this file stored for another name no line of that file.
        if (target == file)
            SetBlockLines(target, name, std::move(numbers));
        else
            ClearBlockLines(target, name);
        trace.line("Inserted");
        blockOrder[file].push_back(name);
    }

    SetBlockLines(file, "label0", std::move(label0Lines));
    copyParsedBlocks(file);
    trace.liftLimit();
    trace.write("PARSING DONE");
    if (fileExt.empty())
        fileExt = "txt";
}

void blockParse(std::string path, int file, std::string specChar)
{
    if (file < 0)
        return;
    orv::TraceWriter trace(orv::joinPath(logPath, "blockParse.txt"), false);
    trace.setLimit(orv::kTraceLimit);
    std::vector<std::string>* label0 = nullptr;
    startParse(file, false, trace, label0);
    const std::string& c = specChar;
    const std::string lineComment = c + "//";
    const std::string blockStart = c + "/*";
    const std::string blockEnd = c + "*/";
    const std::string endLower = c + c + "end";
    const std::string endUpper = c + c + "END";
    bool region = false;
    // An unreadable file reads as an empty text.
    FileLineReader reader(path);
    std::string line;
    bool pending = false;
    bool atStart = true;

    for (;;) {
        if (!pending) {
            if (!reader.next(line))
                break;
            trace << "LINE " << line << "\n";
        }
        pending = false;
        const std::string& L = line;
        const bool firstLine = std::exchange(atStart, false);

        if (c.empty() && firstLine && ReadCopyMarksLine(L)) {
            trace.line("COPY MARKS");
            continue;
        }
        bool directive = false;
        if (!c.empty()) {
            if (has(L, lineComment)) {
                trace.line("COMMENT SKIP");
                continue;
            }
            if (has(L, blockStart)) {
                skipCommentBlock(reader, blockEnd, trace);
                continue;
            }
            directive = L.compare(0, c.size(), c) == 0;
        }
        if (!directive) {
            if (!region) {
                trace << "INS: " << file << " label0 " << L << "\n";
                label0->push_back(L);
            }
            continue;
        }

        // Directive line: the word follows one or two directive characters.
        std::size_t ws = c.size();
        if (L.compare(ws, c.size(), c) == 0)
            ws += c.size();
        std::string word;
        if (ws < L.size()) {
            std::size_t stop = L.find_first_of(" \t", ws + 1);
            word = L.substr(ws, stop == std::string::npos ? std::string::npos : stop - ws);
            // Blanks or tabs after the directive characters belong to no word.
            word = trimFieldBlanks(word);
        }
        if (!directiveWordSteps(L, word, file, 0, true, region, trace))
            continue;
        std::string firstWord = L.substr(0, L.find_first_of(" \t"));
        std::size_t fw = firstNotBlank(firstWord);
        std::string endWord = fw == std::string::npos ? std::string() : firstWord.substr(fw);
        trace << "END SEARCH " << endWord << "\n";
        if (endWord == endLower || endWord == endUpper) {
            region = false;
            continue;
        }

        // Block opening line.
        blockTag = "DEF";
        int target = blockTarget(firstWord, file);
        FD->try_emplace(target);
        std::size_t ns = firstWord.find_first_not_of(c);
        std::string name = toLower(ns == std::string::npos ? std::string() : firstWord.substr(ns));
        std::vector<std::string> lines;
        std::string B;
        while (reader.next(B)) {
            trace << "LINE " << B << "\n";
            if (B.size() < 2)
                continue;
            std::size_t q = B.find_first_not_of(" \t\r\n");
            if (q != std::string::npos && B[q] == '"')
                continue;
            if (has(B, lineComment))
                continue;
            if (has(B, blockStart)) {
                skipCommentBlock(reader, blockEnd, trace);
                continue;
            }
            if (B.compare(0, c.size(), c) == 0) {
                std::size_t s = B.find_first_not_of(c);
                // The whole word, read as the full parser reads it: a
                // keyword is matched whole.
                const std::string w = blockWordAt(s == std::string::npos ? std::string() : B.substr(s));
                trace << "SEARCH: " << w << " SEARCH LENGTH " << static_cast<unsigned long long>(w.size()) << "\n";
                if (w.size() > 2 && isBlockKeyword(w)) {
                    trace.line("NEW BLOCK");
                    line = B;
                    pending = true;
                    break;
                }
            }
            lines.push_back(B);
        }
        traceBlock(trace, target, name, lines);
        // The first block of a name stays; later ones only go into the order.
        (*FD)[target].try_emplace(name, std::move(lines));
        blockOrder[file].push_back(name);
    }

    copyParsedBlocks(file);
    trace.liftLimit();
    trace.write("PARSING DONE");
}
