// Open-file table and block table: load, save, block queries, label rebuild.
#include "macro/filetable.h"
#include "macro/macroreg.h"

#include "core/globals.h"
#include "macro/macroglobals.h"
#include "macro/sourcelines.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"

namespace {

bool validFile(int file) { return file >= 0 && static_cast<std::size_t>(file) < fileTable.size(); }

// Only ever counts up, so the serial of a closed file is not handed out again to a file opened
// later.
int nextSerial = 0;

bool readWholeFile(const std::string& path, std::string& out)
{
    // A folder reads as nothing and a pipe or device could block or never end.
    if (!orv::isRegularFile(path))
        return false;
    return orv::readFile(path, out);
}

// Calls f for each line of a deck's bytes: a leading byte-order mark is no
// part of the text, and the "\r" of a Windows line end belongs to the end.
template <typename F>
void forEachDeckLine(const std::string& raw, F f)
{
    // Each "\n" ends a line, so "a\r\n\r\nb" gives "a", "" and "b", and a final "\n" adds no empty
    // line after it. The views point into raw and are good only while it lives and stays
    // unchanged; a caller that keeps a line copies it.
    std::size_t start = byteOrderMarkSize(raw);
    while (start < raw.size()) {
        std::size_t nl = raw.find('\n', start);
        std::size_t end = nl == std::string::npos ? raw.size() : nl;
        if (end > start && raw[end - 1] == '\r')
            --end;
        f(std::string_view(raw.data() + start, end - start));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
}

} // namespace

std::size_t byteOrderMarkSize(std::string_view text)
{
    // A text shorter than three bytes gives a shorter view, which compares unequal, so no length
    // check is needed.
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

std::string tabFileName(int tab)
{
    // The name comes from openFilePaths and not from FileEntry::path, which orvReload leaves
    // empty. That list has its own length, hence its own range check.
    const std::string path = tab >= 0 && static_cast<std::size_t>(tab) < openFilePaths.size()
        ? openFilePaths[static_cast<std::size_t>(tab)] : std::string();
    return orv::fileName(path);
}

std::string linePlace(int tab, int number, const std::string& text)
{
    // A number of 0 or less means the line is not known: the place then reads "deck.orv: x inf".
    return (number > 0 ? "line " + std::to_string(number) + " of " : std::string()) + tabFileName(tab) + ": " +
           trimFieldBlanks(text);
}

int fileSerial(int file)
{
    if (!validFile(file))
        return file;
    FileEntry& entry = fileTable[static_cast<std::size_t>(file)];
    // A negative serial marks an entry that has none yet. Later calls return the stored one, so
    // calling again is harmless.
    if (entry.serial < 0)
        entry.serial = nextSerial++;
    return entry.serial;
}

int fileOfSerial(int serial)
{
    for (std::size_t i = 0; i < fileTable.size(); ++i)
        if (fileTable[i].serial == serial)
            return static_cast<int>(i);
    return -1;
}

void addUntitledFile()
{
    blockOrder.emplace_back();
    // The index is the last place of blockOrder, while orvOpen takes its own from fileTable before
    // the push: both lists must be of equal length here for the two to agree.
    int index = static_cast<int>(blockOrder.size()) - 1;
    FD->try_emplace(index);
}

void macroText(FileEntry& entry, std::string path, std::string specChar)
{
    // Clears whatever the entry held, its serial and header included, so orvReload has to put the
    // old serial back afterwards.
    entry = FileEntry();
    orv::TraceWriter trace(orv::joinPath(logPath, "macroText.txt"), false);
    trace.setLimit(orv::kTraceLimit);
    std::string raw;
    // Paths are UTF-8 bytes here, so the second, wide-path try of a Windows
    // build would open the same name: one try is enough.
    bool opened = readWholeFile(path, raw);
    trace << (opened ? "" : "NOT OPPENED ") << path << "\n";
    trace << specChar << "orvell" << "\n";
    std::string& text = entry.text;
    // Enough for any input: a line takes no more bytes than in raw, except a last line without a
    // line end, which gains one ("ab", 2 bytes, becomes "ab\n", 3).
    text.reserve(raw.size() + 1);
    forEachDeckLine(raw, [&](std::string_view line) {
        trace.line(line);
        text.append(line);
        text += '\n';
    });
    entry.specChar = specChar;
    entry.loadedText = entry.text;
}

bool readDeckLines(const std::string& path, std::vector<std::string>& lines)
{
    std::string raw;
    if (!readWholeFile(path, raw))
        return false;
    // Cleared only once the read has succeeded, so a failure leaves the caller's lines as they
    // were.
    lines.clear();
    forEachDeckLine(raw, [&](std::string_view line) { lines.emplace_back(line); });
    return true;
}

bool writeTextFile(const FileEntry& entry, std::string path, std::string* why)
{
    // Written as it stands: a text loaded by macroText already ends with its
    // line end, so a round trip gives the same bytes.
    return orv::writeFileAtomic(path, entry.text, why, orv::TargetLink::Refuse);
}

bool saveFile(std::string path, int file, std::string* why)
{
    if (!validFile(file)) {
        if (why)
            *why = "no file is open at index " + std::to_string(file);
        return false;
    }
    return writeTextFile(fileTable[file], path, why);
}

void setFileText(int file, std::string text)
{
    // Replaces the text alone: loadedText keeps what was read from disk, and the blocks stay those
    // of the last parse until orvUpdate runs. An index without a file is ignored.
    if (validFile(file))
        fileTable[file].text = std::move(text);
}

std::string getFileText(int file) { return validFile(file) ? fileTable[file].text : std::string(); }

std::string getFileSpecChar(int file) { return validFile(file) ? fileTable[file].specChar : std::string(); }

bool fileTextEquals(const std::string& text, int file)
{
    // With no file at that index even an empty text is unequal, though getFileText gives "" there.
    return validFile(file) && fileTable[file].text == text;
}

bool eraseFile(int file)
{
    // The files behind it move down one index, so an index held across this call may name another
    // file; a serial still finds the right one through fileOfSerial.
    if (validFile(file))
        fileTable.erase(fileTable.begin() + file);
    return true;
}

bool CheckBlock(int file, const std::string& name)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "CheckBlock.txt"), true);
    trace << "\n" << file << " " << name << "\n";
    bool found = false;
    auto fileIt = FD->find(file);
    if (fileIt != FD->end())
        found = fileIt->second.count(name) != 0;
    trace.line(found ? "BLOCK IN" : "BLOCK OUT ");
    return found;
}

namespace {

// The pointer leads into FD itself and must not be kept past a change that removes the block.
const std::vector<std::string>* findBlock(int file, const std::string& name)
{
    auto fileIt = FD->find(file);
    if (fileIt == FD->end())
        return nullptr;
    auto blockIt = fileIt->second.find(name);
    return blockIt == fileIt->second.end() ? nullptr : &blockIt->second;
}

} // namespace

std::vector<std::string> GetBlockData(int file, const std::string& name)
{
    // A missing block and an empty one both come back empty; CheckBlock tells them apart.
    const std::vector<std::string>* block = findBlock(file, name);
    return block ? *block : std::vector<std::string>();
}

std::size_t GetBlockSize(int file, const std::string& name)
{
    const std::vector<std::string>* block = findBlock(file, name);
    return block ? block->size() : 0;
}

void LabelClear(int file)
{
    auto fileIt = FD->find(file);
    if (fileIt == FD->end())
        return;
    orv::TraceWriter trace(orv::joinPath(logPath, "LabelClear.txt"), true);
    trace << "\n\n\n";
    for (auto& [key, lines] : fileIt->second) {
        // Keys are matched by substring: "label10" holds no "label0" and is emptied like "label1".
        if (key.find("label") == std::string::npos || key.find("label0") != std::string::npos)
            continue;
        trace << "LABEL NAME " << key << "\n";
        for (const auto& l : lines)
            trace.line(l);
        // Only the lines go. The key stays in the map and in blockOrder, so refilled blocks come
        // out of TextUnBlock in their old places.
        lines.clear();
        // What a script appends now came from no line of the file.
        ClearBlockLines(file, key);
    }
}

std::string TextUnBlock(int file) { return TextUnBlock(file, nullptr); }

std::string TextUnBlock(int file, FileLines* numbers)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "TextUnBlock.txt"), false);
    trace << file << " " << static_cast<unsigned long long>(blockOrder.size()) << "\n";
    std::string result;
    if (file < 0 || static_cast<std::size_t>(file) >= blockOrder.size())
        return result;
    const BlockMap* blocks = nullptr;
    auto fileIt = FD->find(file);
    if (fileIt != FD->end())
        blocks = &fileIt->second;
    trace << static_cast<unsigned long long>(blocks ? blocks->size() : 0) << "\n";
    const auto& order = blockOrder[file];
    // Size first, so the rebuild of a large deck appends without regrowing.
    std::size_t total = 0;
    // Pass 0 only adds up sizes; pass 1 reserves and appends. Both must skip the same blocks and
    // lines, or the reserved size no longer fits the text.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            result.reserve(total);
        for (const auto& key : order) {
            if (pass == 1)
                trace << "BLOCK: " << key << "\n";
            if (key.compare(0, 5, "label") != 0 || !blocks)
                continue;
            auto it = blocks->find(key);
            if (it == blocks->end())
                continue;
            const auto& lines = it->second;
            if (pass == 1)
                trace << "LINES COUNT: " << static_cast<unsigned long long>(lines.size()) << "\n";
            if (pass == 1 && numbers) {
                const FileLines own = GetBlockLines(file, key);
                // Starts at 1 like the text loop below, since element 0 is the block's placeholder
                // and no output. One number is added for each output line, 0 where none is
                // recorded, so numbers stays in step with the text.
                for (std::size_t i = 1; i < lines.size(); ++i)
                    numbers->push_back(i < own.size() ? own[i] : 0);
            }
            for (std::size_t i = 1; i < lines.size(); ++i) {
                // The extra 1 is the line end: lines "ab" and "c" count 3 + 2 = 5 bytes.
                if (pass == 0)
                    total += lines[i].size() + 1;
                else {
                    result += lines[i];
                    result += '\n';
                }
            }
        }
    }
    return result;
}
