// Input files of a single run: data files, "paramFile.txt", the processor's
// parameter values and the doc files.
#include "core/globals.h"
#include "runs/runtexts.h"
#include "core/logger.h"
#include "macro/Macros.h"
#include "macro/expand.h"
#include "macro/filetable.h"
#include "macro/header.h"
#include "macro/macroglobals.h"
#include "macro/macroreg.h"
#include "platform/ownfiles.h"
#include "platform/paths.h"
#include "runs/command.h"
#include "runs/runstate.h"

namespace {


// A block number read as its header's parameter was (leading blanks and a
// sign allowed, what follows the digits ignored), at least 1.
bool blockNumber(const std::string& text, int& value)
{
    bool ok = false;
    value = ParseWholeNumber(text, &ok);
    return ok && value >= 1;
}

// A piece of a file name taken from the file: no folder and no end of text in it.
bool namePiece(const std::string& text)
{
    return text.find('/') == std::string::npos && text.find('\0') == std::string::npos;
}

// "##1 inp" gives 1 and "inp".
void splitHeader(const std::string& header, std::string& number, std::string& ext)
{
    const std::string rest = header.substr(2);
    const std::size_t blank = rest.find(' ');
    number = rest.substr(0, blank);
    ext = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
}


std::string padded(const std::string& number, int width)
{
    const int value = std::stoi(number);
    std::string out = number;
    if (width >= 2 && value < 10)
        out = "0" + out;
    if (width >= 3 && value < 10)
        out = "0" + out;
    else if (width >= 3 && value < 100)
        out = "0" + out;
    return out;
}

std::string docFileName(const std::vector<std::string>& doc)
{
    std::string name = "_doc-" + padded(doc[0], 3);
    if (doc.size() > 1 && !doc[1].empty())
        name += "-" + doc[1];
    return name + ".txt";
}

} // namespace

std::string blockText(int fileIndex, const std::string& block)
{
    std::string text;
    if (CheckBlock(fileIndex, block))
        for (const std::string& line : GetBlockData(fileIndex, block))
            text += line + "\n";
    return text;
}

bool monoOutput(int fileIndex)
{
    return outputMode == "mono" || (outputMode == "auto" && !CheckBlock(fileIndex, "datafile"));
}

bool writeRunFile(const std::string& path, const std::string& text, std::string* why)
{
    return orv::writeOwnFile(path, text, why);
}

bool writeRunFileLogged(const std::string& path, const std::string& text)
{
    std::string why;
    if (writeRunFile(path, text, &why))
        return true;
    LogMessage("FE002", WithCause(path, why), "");
    return false;
}

bool RunState::CheckRunNames(int fileIndex)
{
    if (!jobId.empty() && !safeName(jobId))
        return refuse("PE025", jobId);
    const std::string name = tabFileName(fileIndex);
    if (!safeName(name))
        return refuse("PE025", name);
    if (CheckBlock(fileIndex, "datafile")) {
        for (const std::string& element : GetBlockData(fileIndex, "datafile")) {
            if (element.rfind("##", 0) != 0)
                continue;
            std::string number, ext;
            splitHeader(element, number, ext);
            int value = 0;
            if (!blockNumber(number, value) || value > kMaxDatafileNumber)
                return refuse("PE026", number);
            // The number's text, as written, names the data file too.
            for (const std::string* piece : {&number, &ext})
                if (!namePiece(*piece))
                    return refuse("PE025", *piece);
        }
    }
    for (const auto& [key, doc] : docBlocks) {
        if (doc.size() < 3 || doc[2] != "1")
            continue;
        int value = 0;
        if (!blockNumber(doc[0], value))
            return refuse("PE026", doc[0]);
        for (const std::string* piece : {&doc[0], &doc[1]})
            if (!namePiece(*piece))
                return refuse("PE025", *piece);
    }
    return true;
}

bool RunState::WriteDataFiles(int fileIndex, const std::string& folder, std::vector<std::string>& dataFiles)
{
    dataFiles.clear();
    const std::string name = tabFileName(fileIndex);
    std::string base = name.substr(0, name.find('.'));
    // A file that cannot be written: its message (FE002) in its box.
    const auto refused = [this] {
        showRunBox(RunBoxKind::Warning, "Processing Error", GetLastMessage());
        return false;
    };
    const auto report = [this](std::size_t before) {
        for (std::size_t i = before; i < messageList->size(); ++i)
            showRunBox(RunBoxKind::Warning, "Processing Error", GetMessageAt(static_cast<int>(i)));
    };
    if (monoOutput(fileIndex)) {
        const std::size_t before = messageList->size();
        FileLines lines;
        const std::string deck = TextUnBlock(fileIndex, &lines);
        const std::string text = parserTextNormalize(deck, fileIndex, true, nullptr, BareWords::Rounded, &lines);
        // A text whose expansion failed is no data file, as in a multy file.
        if (messageList->size() > before) {
            report(before);
            return false;
        }
        const std::string path = orv::joinPath(folder, name);
        if (!writeRunFileLogged(path, text))
            return refused();
        dataFiles.push_back(path);
    } else if (outputMode == "multy" || outputMode == "auto") {
        const std::vector<std::string> block = GetBlockData(fileIndex, "datafile");
        const FileLines blockLines = GetBlockLines(fileIndex, "datafile");
        for (std::size_t i = 0; i < block.size(); ++i) {
            if (block[i].rfind("##", 0) != 0)
                continue;
            std::string number, ext;
            splitHeader(block[i], number, ext);
            std::string text;
            FileLines lines;
            for (std::size_t j = i + 1; j < block.size() && block[j].rfind("##", 0) != 0; ++j) {
                text += block[j] + "\n";
                lines.push_back(j < blockLines.size() ? blockLines[j] : 0);
            }
            const std::size_t before = messageList->size();
            text = parserTextNormalize(text, fileIndex, false, nullptr, BareWords::Rounded, &lines);
            if (messageList->size() > before) {
                report(before);
                return false;
            }
            const int value = std::stoi(number);
            const std::string path = orv::joinPath(folder, base + "-" + padded(number, 2) + "." + ext);
            if (dataFiles.size() < static_cast<std::size_t>(value))
                dataFiles.resize(static_cast<std::size_t>(value), "NULL");
            dataFiles[static_cast<std::size_t>(value) - 1] = path;
            if (!writeRunFileLogged(path, text + "\n"))
                return refused();
        }
        // The empty file named like the file, once every block is written: a
        // folder whose data files failed holds no file that looks like them.
        if (!writeRunFileLogged(orv::joinPath(folder, name), ""))
            return refused();
    }

    std::string param = blockText(fileIndex, "prop");
    if (CheckBlock(fileIndex, "mprop")) {
        const FileLines lines = GetBlockLines(fileIndex, "mprop");
        param += parserTextNormalize(blockText(fileIndex, "mprop"), fileIndex, false, nullptr, BareWords::Rounded, &lines);
    }
    if (!writeRunFileLogged(orv::joinPath(folder, "paramFile.txt"), param))
        return refused();
    return true;
}

bool RunState::ProcessorParams(int fileIndex, std::vector<std::string>& params)
{
    params = {"-param"};
    if (!CheckBlock(fileIndex, "param"))
        return true;
    Macros& store = (*macrores)[static_cast<std::size_t>(fileIndex)];
    const std::vector<std::string> lines = GetBlockData(fileIndex, "param");
    const FileLines numbers = GetBlockLines(fileIndex, "param");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string name = firstField(line);
        // An enum gives its selected choice, as its name does everywhere.
        std::string value;
        if (!store.StandsFor(name, value)) {
            LogMessage("PE017", name, withPlace("", linePlace(fileIndex, lineOfElement(numbers, i), line)));
            showRunBox(RunBoxKind::Warning, "Processing error", GetLastMessage());
            return false;
        }
        // Each value is one argument: the quotes a command interpreter
        // needed around a text have no counterpart here.
        params.push_back(value);
    }
    return true;
}

bool RunState::WriteDocFiles(int fileIndex, const std::string& folder)
{
    for (const auto& [key, doc] : docBlocks) {
        if (doc.size() < 3 || doc[2] != "1" || !CheckBlock(fileIndex, "doc_" + doc[0]))
            continue;
        // The processor reads it as it reads its data files: half of one is none.
        if (!writeRunFileLogged(orv::joinPath(folder, docFileName(doc)), blockText(fileIndex, "doc_" + doc[0])))
            return false;
    }
    return true;
}
