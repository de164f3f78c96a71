// Open, reload and update: a file's tables are cleared, parsed and filled.
#include "macro/fileops.h"
#include "macro/sourcelines.h"

#include "core/globals.h"
#include "core/logger.h"
#include "macro/blockparser.h"
#include "macro/filetable.h"
#include "macro/macrocreate.h"
#include "macro/macroglobals.h"
#include "macro/parsedheader.h"
#include "platform/textfile.h"
#include "platform/trace.h"
#include "platform/paths.h"

#include <exception>
#include <utility>

namespace {

const std::size_t npos = std::string::npos;

std::string trimmedStart(const std::string& line)
{
    const std::size_t p = line.find_first_not_of(" \t");
    return p == npos ? std::string() : line.substr(p);
}

// Whether line is a program header line: its word after the directive
// characters that open it (mark) is orvell, not a word that holds it.
bool programHeaderLine(const std::string& line, char mark = '@')
{
    const std::size_t from = line.find_first_not_of(mark);
    if (line.empty() || line[0] != mark || from == npos)
        return false;
    std::string word = line.substr(from, line.find_first_of(" \t\r", from) - from);
    word = word.substr(0, word.find_first_of("_#"));
    return word == "orvell" || word == "ORVELL";
}

// Lines of a text in memory.
template <typename F>
void forEachLine(const std::string& text, F f)
{
    std::size_t start = byteOrderMarkSize(text);
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        std::size_t end = nl == npos ? text.size() : nl;
        f(text.substr(start, end - start));
        start = nl == npos ? text.size() : nl + 1;
    }
}

bool isBlank(const std::string& line) { return line.find_first_not_of(" \t\r") == npos; }

} // namespace

void orvOpen(std::string path, std::string specChar, std::string)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "orvOpen.txt"), false);
    trace.setLimit(orv::kTraceLimit);
    trace.line("FILE PATH " + path);
    const int index = static_cast<int>(fileTable.size());
    auto resize = [&]() {
        const std::size_t n = fileTable.size() + 1;
        infores.resize(n);
        profres.resize(n);
        macrores->resize(n);
    };
    // A new file's settings are its own text's, none of the file parsed before.
    ResetHeaderSettings();
    if (path == "untitled.txt") {
        addUntitledFile();
        fileTable.push_back(FileEntry{"", "", "", "@"});
        fileSerial(index);
        KeepFileHeader(index);
        resize();
        trace.line("filePushed");
        return;
    }
    bool programLine = false;
    if (specChar.empty()) {
        orv::LineReader reader(path);
        std::string line;
        bool first = true;
        while (reader.isOpen() && reader.next(line)) {
            if (first)
                line.erase(0, byteOrderMarkSize(line));
            first = false;
            if (isBlank(line))
                continue;
            if (programHeaderLine(trimmedStart(line))) {
                specChar = "@";
                programLine = true;
            }
        }
    }
    trace.line("specChar " + specChar);
    FileEntry entry;
    macroText(entry, path, specChar);
    blockParse(path, index, specChar);
    trace.line("Parser finished " + std::to_string(fileTable.size()) + " " + std::to_string(macrores->size()));
    fileTable.push_back(std::move(entry)); // a deck's text is not held twice
    fileSerial(index);
    KeepFileHeader(index);
    if (programLine) {
        trace.line("fileGot");
        trace.line("fileParsed");
    } else {
        trace.line("resize: ");
        trace.line("infores " + std::to_string(infores.size()));
        trace.line("profres " + std::to_string(profres.size()));
        trace.line("macrores " + std::to_string(macrores->size()));
    }
    resize();
    trace.line("resize done");
    trace.line("filePushed");
}

std::string orvReload(int file)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "orvReload.txt"), false);
    trace.setLimit(orv::kTraceLimit);
    trace.line("RELOADING FILE");
    trace.line(std::to_string(file));
    const std::string path = static_cast<std::size_t>(file) < openFilePaths.size() ? openFilePaths[file] : std::string();
    FileEntry entry;
    macroText(entry, path, "");
    trace.line("specSearch");
    std::string specChar;
    forEachLine(entry.text, [&](const std::string& line) {
        trace.line("LINE " + line);
        if (isBlank(line))
            return;
        const std::string t = trimmedStart(line);
        if (!t.empty() && programHeaderLine(t, t[0]))
            specChar = t.substr(0, 1);
    });
    trace.line("specChar " + specChar);
    ClearPreMacro(file);
    // The settings of the file read now, not of the one the tab held.
    ResetHeaderSettings();
    trace.line("CLEAR");
    blockParse(path, file, specChar);
    trace.line("Pasing End");
    entry.path.clear();
    entry.specChar = specChar;
    if (static_cast<std::size_t>(file) < fileTable.size()) {
        // The same file: its module keeps its name.
        entry.serial = fileTable[static_cast<std::size_t>(file)].serial;
        fileTable[static_cast<std::size_t>(file)] = std::move(entry);
        KeepFileHeader(file);
    }
    trace.line("return");
    return "PE000";
}

std::string orvUpdate(int file, std::string specChar, bool packet)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "orvUpdate.txt"), false);
    trace.setLimit(orv::kTraceLimit);
    trace.line("FILE UPDATING");
    trace.line(std::to_string(file));
    bool programLine = false;
    const std::string& text = fileTable[static_cast<std::size_t>(file)].text;
    if (specChar.empty()) {
        trace.line("specSearch");
        forEachLine(text, [&](const std::string& line) {
            trace.line("LINE " + line);
            if (isBlank(line))
                return;
            if (programHeaderLine(trimmedStart(line))) {
                specChar = "@";
                programLine = true;
            }
        });
    }
    trace.line("specChar " + specChar);
    ClearPreMacro(file);
    blockParseText(file, specChar, fileTable[static_cast<std::size_t>(file)].text);
    // Kept before the macro creation, whose expansions of the file's lines
    // put its settings in force; kept again after it with its macro names.
    KeepFileHeader(file);
    if (!programLine) {
        trace.line("filePushed");
        return "PE000";
    }
    trace.line("fileGot");
    trace.line("fileParsed");
    std::string status;
    const std::size_t before = messageList->size();
    try {
        status = MacroCreate("", file, "Orvell", packet);
    } catch (const std::exception& e) {
        // A creation that stops half-way is a failure the caller must see.
        trace.line("Macro Creation Failed");
        LogMessage("PE005", e.what(), "");
        KeepFileHeader(file);
        return "PE005";
    }
    KeepFileHeader(file);
    if (status == "PE005")
        return "PE005";
    // The macro editor opened next judges the values by what this left.
    if (!packet && messageList->size() == before)
        NoteModuleAsParsed(file);
    trace.line("macroCreated");
    trace.line("macroSet");
    trace.line("filePushed");
    return "PE000";
}

void ClearPreMacro(int file)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "ClearPreMacro.txt"), false);
    trace.line("INDEX " + std::to_string(file));
    const std::size_t fi = static_cast<std::size_t>(file);
    if (blockOrder.size() < fi + 1)
        blockOrder.resize(fi + 1);
    blockOrder[fi].clear();
    trace.line("Order");
    auto entry = FD->find(file);
    if (entry != FD->end())
        entry->second.clear();
    ClearBlockLines(file);
    trace.line("DATA");
    if (profres.size() < fi + 1)
        profres.resize(fi + 1);
    if (infores.size() < fi + 1)
        infores.resize(fi + 1);
    profres[fi].clear();
    trace.line("prof");
    infores[fi].clear();
    trace.line("info");
    trace.line(std::to_string(macrores->size()) + " " + std::to_string(file));
    // Everything the store holds comes from the text (types, property types,
    // enums, references, values, comments, default descriptors): the parse
    // builds it anew, as a fresh tab of that text has it.
    if (fi < macrores->size())
        (*macrores)[fi] = Macros();
    for (std::vector<std::string>* lines : {&macroLines, &mathLines, &scriptLines})
        if (fi < lines->size())
            (*lines)[fi].clear();
    // So is the file's module: a text that creates none (no program line)
    // never runs in the names of the text before it.
    ForgetFileModule(file);
    macroNameList.clear();
    trace.line("DONE");
    macroCount = 0;
    // The header settings describe this text alone, not the file parsed
    // before it: its tolerances, output mode, comment and inline marks,
    // chart name and number.
    ResetHeaderSettings();
}
