// Block lines and generated modules, each line with the file's line it came from.
#include "macro/sourcelines.h"

#include "macro/filetable.h"

#include <algorithm>
#include <climits>
#include <map>
#include <unordered_map>

namespace {

// File serial to block key to the file's line of each element.
std::unordered_map<int, std::unordered_map<std::string, FileLines>>& blockLines()
{
    // A function-local static is built on first use, so it is ready even for a caller that runs
    // during the start-up of other globals. The returned reference stays valid for the rest of the
    // program's run.
    static std::unordered_map<int, std::unordered_map<std::string, FileLines>> lines;
    return lines;
}

// Element i of lines belongs to the module's line i + 1. The file is held by serial, not by its
// index, and turned back into an index only in ModuleSourceLine.
struct ModuleSource {
    int serial = -1;
    FileLines lines;
};

std::map<std::string, ModuleSource>& modules()
{
    static std::map<std::string, ModuleSource> sources;
    return sources;
}

// A start of 0 means that no numbers were given yet. With start -4 and count 5 the file owns the
// numbers -4 to -8.
struct IncludedFile {
    std::string shown;
    int start = 0; // the number of its line 1, below 0
    int count = 0; // lines that have numbers
};

// The ranges lie side by side without overlap, since each begins just past used. A first file of 3
// lines takes -1 to -3, and the next one starts at -4.
struct IncludedFiles {
    std::map<std::string, IncludedFile> byPath;
    std::map<int, std::string> pathByStart; // by -start, for the way back
    long long used = 0;                     // numbers given so far
};

IncludedFiles& includedFiles()
{
    static IncludedFiles files;
    return files;
}

} // namespace

// The shown name is refreshed even when the numbers are kept, so messages use the latest spelling.
// A file read with no more lines than before keeps its start, and an empty one still takes one
// number.
int IncludedLinesStart(const std::string& path, const std::string& shown, int count)
{
    IncludedFiles& all = includedFiles();
    IncludedFile& f = all.byPath[path];
    f.shown = shown;
    if (f.start != 0 && count <= f.count)
        return f.start;
    // A file grown since: numbers of its own, past every other file's.
    const long long want = std::max(count, 1);
    // Keeps every number given within int, so that negating it cannot overflow. The entry stays
    // without a new range.
    if (all.used + want >= INT_MAX)
        return 0;
    // The old range stops resolving: IncludedLine then lands on an earlier file, whose count
    // refuses the number.
    if (f.start != 0)
        all.pathByStart.erase(-f.start);
    f.start = static_cast<int>(-(all.used + 1));
    f.count = static_cast<int>(want);
    all.used += want;
    all.pathByStart[-f.start] = path;
    return f.start;
}

bool IncludedLine(int number, std::string& path, std::string& shown, int& line)
{
    if (number >= 0)
        return false;
    const IncludedFiles& all = includedFiles();
    // The file whose numbers begin at or before this one.
    auto it = all.pathByStart.upper_bound(-number);
    if (it == all.pathByStart.begin())
        return false;
    --it;
    const IncludedFile& f = all.byPath.at(it->second);
    const int n = -number - it->first + 1;
    if (n > f.count)
        return false;
    path = it->second;
    shown = f.shown;
    line = n;
    return true;
}

FileLines GetBlockLines(int file, const std::string& name)
{
    const auto f = blockLines().find(fileSerial(file));
    if (f == blockLines().end())
        return {};
    const auto b = f->second.find(name);
    // A block that changed size since the parse would pair its elements with wrong lines, so no
    // lines are given at all.
    if (b == f->second.end() || b->second.size() != GetBlockSize(file, name))
        return {};
    return b->second;
}

void SetBlockLines(int file, const std::string& name, FileLines lines)
{
    blockLines()[fileSerial(file)][name] = std::move(lines);
}

// Unlike GetBlockLines this does not compare sizes, so the caller gets the stored numbers even
// when the block has changed.
FileLines TakeBlockLines(int file, const std::string& name)
{
    const auto f = blockLines().find(fileSerial(file));
    if (f == blockLines().end())
        return {};
    const auto b = f->second.find(name);
    if (b == f->second.end())
        return {};
    FileLines lines = std::move(b->second);
    f->second.erase(b);
    return lines;
}

void ClearBlockLines(int file) { blockLines().erase(fileSerial(file)); }

void ClearBlockLines(int file, const std::string& name)
{
    const auto f = blockLines().find(fileSerial(file));
    if (f != blockLines().end())
        f->second.erase(name);
}

int CountLines(const std::string& text)
{
    const int breaks = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    // "a\nb" has one break and an open last line, so 2; "a\nb\n" also gives 2, and an empty text
    // gives 0.
    return breaks + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

void LinedText::add(const std::string& text, int from)
{
    text_ += text;
    // Adds one number per line of text, which keeps lines_ as long as the text has lines. This
    // holds only if the text added before ended in a line break.
    lines_.insert(lines_.end(), static_cast<std::size_t>(CountLines(text)), from);
}

void LinedText::add(const std::string& text, const FileLines& lines)
{
    text_ += text;
    const std::size_t n = static_cast<std::size_t>(CountLines(text));
    for (std::size_t i = 0; i < n; ++i)
        lines_.push_back(i < lines.size() ? lines[i] : 0);
}

void LinedText::add(const LinedText& other)
{
    text_ += other.text_;
    lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
}

void SetModuleSource(const std::string& moduleFile, int file, const FileLines& lines)
{
    ModuleSource& source = modules()[moduleFile];
    source.serial = fileSerial(file);
    source.lines = lines;
}

void ForgetModuleSource(const std::string& moduleFile) { modules().erase(moduleFile); }

bool ModuleSourceLine(const std::string& moduleFile, int line, int& file, int& fileLine)
{
    const auto m = modules().find(moduleFile);
    if (m == modules().end() || line < 1 || static_cast<std::size_t>(line) > m->second.lines.size())
        return false;
    // Both results are written before the last check, so a false answer for a known module line
    // still leaves its number in fileLine, 0 or below.
    fileLine = m->second.lines[static_cast<std::size_t>(line) - 1];
    file = fileOfSerial(m->second.serial);
    return file >= 0 && fileLine > 0;
}
