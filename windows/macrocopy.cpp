// The macro editor's copies: the expanded clone or duplicate beside its
// source, and the data file of the model-building host.
#include "windows/macrowindow.h"
#include "windows/macronames.h"

#include "windows/ui_macrowindow.h"

#include "platform/cp1251.h"
#include "core/globals.h"
#include "core/logger.h"
#include "macro/expand.h"
#include "macro/filetable.h"
#include "macro/header.h"
#include "macro/macroglobals.h"
#include "macro/parsedheader.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"

#include <QSplitter>
#include <QTableWidget>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

namespace {

// Writes the macro editor's current values out as files beside the source. onStartTextButton
// expands the label text or each data block, holds every result as an Output in memory, checks for
// collisions, then writes the batch and announces it; onStartButton gathers the FDcopy blocks into
// one text file and gives the A-DOC blocks files of their own. The macroed helpers split the
// datafile block and derive names and paths, so the name proposal and the writer work from the
// same path rule. Header globals are shared between files, which is why both writers call
// UseFileHeader before they use them.
struct Output {
    std::string path;
    std::string text;
};

// Both tests are substring searches, so "a..b" is refused as well as "..", while an empty part
// passes. A part with a slash, such as "a/b", would otherwise move the copy into another folder.
bool safePart(const std::string& s) { return s.find('/') == std::string::npos && s.find("..") == std::string::npos; }

// A failed stat gives -1, which keeps it apart from the 0 of an empty file; infoBlock prints
// "unknown" for it.
long long fileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Pads only below ten: 7 gives "07", 12 gives "12" and 100 gives "100", so a larger number
// lengthens the name and is not cut.
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// PE020 for a copy that could not be written, then FE002 with why (a full
// disk, a folder that takes no file); both lines, for its box.
std::string logUncreated(const std::string& path, const std::string& why)
{
    LogMessage("PE020", path, "");
    // Taken before the FE002 call, which may put another message at the end of the list. The bare
    // path stands in when the list is empty.
    const std::string uncreated = messageList->empty() ? path : messageList->back();
    LogMessage("FE002", WithCause(path, why), "");
    return messageList->empty() ? uncreated : uncreated + "\n" + messageList->back();
}

} // namespace

namespace macroed {

// "/a/b.txt" gives "/a" and a bare "b.txt" gives ".", so the result can be joined with a new name
// in both cases.
std::string folderOf(const std::string& path)
{
    std::size_t s = path.rfind('/');
    return s == std::string::npos ? std::string(".") : path.substr(0, s);
}

std::string extensionOf(const std::string& path)
{
    std::size_t s = path.rfind('/');
    std::size_t d = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/c" has no extension. Only the last
    // dot of the name counts, so "x.tar.gz" gives ".gz".
    if (d == std::string::npos || (s != std::string::npos && d < s))
        return std::string();
    return path.substr(d);
}

// One pass over the block: a "##" line opens an entry and the lines after it are appended to the
// newest one. Lines ahead of the first "##" belong to no entry and are dropped. "##1 dat" gives
// number "1" and ext "dat".
std::vector<DataFile> dataFiles(int file)
{
    std::vector<DataFile> out;
    const std::vector<std::string> block = GetBlockData(file, "datafile");
    const FileLines from = GetBlockLines(file, "datafile");
    for (std::size_t i = 0; i < block.size(); ++i) {
        const std::string& line = block[i];
        if (line.compare(0, 2, "##") == 0) {
            DataFile d;
            std::string rest = line.substr(2);
            std::size_t b = rest.find(' ');
            if (b == std::string::npos) {
                // A heading without a blank uses its one word twice: "##dat" has both number and
                // ext "dat".
                d.number = d.ext = rest;
            } else {
                d.number = rest.substr(0, b);
                d.ext = rest.substr(b + 1);
                // When only blanks remain the search returns npos, and npos + 1 wraps to 0, so the
                // whole text is erased.
                d.ext.erase(d.ext.find_last_not_of(" \t\r\n") + 1);
            }
            out.push_back(d);
        } else if (!out.empty()) {
            out.back().text += line + "\n";
            // Pushed once for each text line, so lines and text stay in step; 0 stands for a line
            // that has no known place in the file.
            out.back().lines.push_back(i < from.size() ? from[i] : 0);
        }
    }
    return out;
}

std::vector<std::string> copyPaths(const std::string& source, const std::string& name, bool clone, bool multy,
                                   const std::vector<DataFile>& data)
{
    const std::string folder = folderOf(source);
    if (!multy)
        return {orv::joinPath(folder, name + extensionOf(source))};
    // The mode's suffix goes behind the block number: "m-param02" with block "1 dat" gives
    // "m-1-param02.dat". A name typed without the suffix simply ends in the number, so "m" gives
    // "m-1.dat".
    const std::size_t m = name.find(clone ? "-clon" : "-param");
    const std::string base = m == std::string::npos ? name : name.substr(0, m);
    const std::string suffix = m == std::string::npos ? std::string() : name.substr(m);
    std::vector<std::string> out;
    // One path for each entry, in the order of data: onStartTextButton pairs paths[k] with
    // data[k].
    for (const DataFile& d : data)
        out.push_back(orv::joinPath(folder, base + "-" + d.number + suffix + "." + d.ext));
    return out;
}

std::string proposeCopyName(const std::string& source, bool clone, bool multy, const std::vector<DataFile>& data)
{
    const std::string file = orv::fileName(source);
    // Cut at the first dot, unlike extensionOf, which looks for the last: "m.v2.txt" has the base
    // "m".
    const std::string base = file.substr(0, file.find('.'));
    // A clone's name is not probed on disk; the writer deals with a file that already exists.
    if (clone)
        return base + "-clon";
    const std::string folder = folderOf(source);
    for (int n = 1; n < 10000; ++n) {
        const std::string name = base + "-param" + twoDigits(n);
        // The ".txt" name stays reserved as before, whatever the mode.
        bool taken = orv::fileExists(orv::joinPath(folder, name + ".txt"));
        // In multy mode one block's existing file is enough to rule out the number for the whole
        // set.
        for (const std::string& p : copyPaths(source, name, false, multy, data))
            taken = taken || orv::fileExists(p);
        if (!taken)
            return name;
    }
    // Reached once 9999 numbers are taken. The first name is offered again and the writer's own
    // check meets the existing file.
    return base + "-param01";
}

} // namespace macroed

using macroed::folderOf;

// Three stages: checks and expansion in memory, then collision checks, then the write with its
// signals. The window closes only after a successful write, so after a false return the user can
// correct something and try again.
bool MacroWindow::onStartTextButton()
{
    orv::TraceWriter trace(macroTracePath("onStartTextButton.txt"), false);
    trace.line("source " + sourcePath_ + " modes " + ::outputMode + " " + outputMode);
    // Comes first because it also refreshes fileIndex, which the block lookups and the expansion
    // below depend on.
    if (!requireOpenFile())
        return false;
    // The copy's formulas and inline expressions see the values shown,
    // the enums' choices too.
    if (!putShownChoices())
        return false;
    // Checked already, with nothing changed or run since (the copy made at
    // once, right after the editor's own check): the math runs no more.
    if (pythonAvailable && !checkStands() && !onCheckButton())
        return false;
    const std::string name = ui->lineEdit->text().toStdString();
    if (!checkCopyName(name))
        return false;

    // The member now holds the resolved mode, so "auto" has become "mono" or "multy" before the
    // test below, and what fails there is some other word.
    outputMode = effectiveOutputMode();
    if (outputMode != "mono" && outputMode != "multy") {
        box(0, "Processing Error", QString::fromStdString("Unknown output mode " + outputMode));
        return false;
    }

    // The first line of the "comm" block is the comment mark of the target format. The emptiness
    // test is needed because front() on an empty vector is undefined.
    const std::string marker0 = CheckBlock(fileIndex, "comm") && !GetBlockData(fileIndex, "comm").empty()
                                    ? GetBlockData(fileIndex, "comm").front()
                                    : std::string("//");
    const bool header = CheckBlock(fileIndex, "header");
    const bool footer = CheckBlock(fileIndex, "footer");
    // Every line starts with the given mark, so the block reads as comments in the finished file.
    // The edit_info text is split at its newlines for the same reason: marking only its start
    // would leave the later lines bare.
    auto infoBlock = [&](const std::string& mk) {
        std::ostringstream o;
        const std::string p = mk + " ";
        o << p << "=================\n";
        // Both macros are fixed at compile time, so this line dates the build and not the copy.
        o << p << __DATE__ << " " << __TIME__ << "\n";
        o << p << "Orvell ver." << 0.211 << "\n";
        o << p << "File name: " << sourcePath_ << "\n";
        const long long size = fileSize(sourcePath_);
        o << p << "File size: " << (size < 0 ? std::string("unknown") : std::to_string(size)) << " B\n";
        o << p << "Macro variables: \n";
        o << p << "-----------------\n";
        for (const std::string& n : names_)
            o << p << n << " " << store().GetMacro(n, false) << " " << store().GetMacroComment(n) << "\n";
        o << p << "-----------------\n";
        o << p << "edit_info() results:\n";
        std::istringstream lines(editInfoText);
        std::string l;
        while (std::getline(lines, l))
            o << p << l << "\n";
        o << p << "=================\n";
        return o.str();
    };

    // Every output is expanded before the first is written.
    std::vector<Output> outputs;
    // The log decides success: if messageList has not grown, the expansion passed. A message added
    // during the call therefore stops the copy, whatever text came back.
    auto expand = [&](const std::string& text, const FileLines* lines, std::string& out) {
        const std::size_t before = messageList->size();
        out = parserTextNormalize(text, fileIndex, false, nullptr, BareWords::Rounded, lines);
        if (messageList->size() == before)
            return true;
        // Starting at before shows just the messages of this expansion, each in its own box.
        for (std::size_t i = before; i < messageList->size(); ++i)
            box(0, "Processing Error", QString::fromStdString((*messageList)[i]));
        trace.line("expansion failed");
        return false;
    };
    const std::vector<macroed::DataFile> data = outputMode == "multy" ? macroed::dataFiles(fileIndex)
                                                                       : std::vector<macroed::DataFile>();
    const std::vector<std::string> paths = macroed::copyPaths(sourcePath_, name, clone, outputMode == "multy", data);
    if (outputMode == "mono") {
        std::string expanded;
        // The text the window opened with is the file's label text: its lines
        // are the file's while the two agree.
        FileLines lines;
        const bool same = TextUnBlock(fileIndex, &lines) == fileText;
        if (!expand(fileText, same ? &lines : nullptr, expanded))
            return false;
        Output o{paths.front(), std::string()};
        o.text = (header ? infoBlock(marker0) : std::string()) + expanded + "\n" + (footer ? infoBlock(marker0) : std::string());
        outputs.push_back(o);
    } else {
        for (std::size_t k = 0; k < data.size(); ++k) {
            const macroed::DataFile& d = data[k];
            trace.line("##" + d.number + " " + d.ext);
            // Number and ext become part of a file name, so they are checked before their block is
            // expanded.
            if (!safePart(d.number) || !safePart(d.ext)) {
                box(0, "Processing Error", QString::fromStdString("The data file name part \"" + d.ext + "\" is not a plain name"));
                return false;
            }
            std::string expanded;
            if (!expand(d.text, &d.lines, expanded))
                return false;
            std::string mk = marker0;
            // strtol gives 0 for a number without leading digits, and such a block keeps marker0.
            // Block "3" takes rowComments_[2], unless that entry is the text "NULL".
            const long n = std::strtol(d.number.c_str(), nullptr, 10);
            if (n >= 1 && static_cast<std::size_t>(n) <= rowComments_.size() && rowComments_[static_cast<std::size_t>(n - 1)] != "NULL")
                mk = rowComments_[static_cast<std::size_t>(n - 1)];
            Output o{paths[k], std::string()};
            o.text = (header ? infoBlock(mk) : std::string()) + expanded + "\n" + (footer ? infoBlock(marker0) : std::string());
            outputs.push_back(o);
        }
    }

    // No output is an open tab's file; none replaces a file unasked.
    for (const Output& o : outputs) {
        for (const std::string& open : openFilePaths)
            if (open == o.path) {
                box(0, "Processing Error", QString::fromStdString("The file " + o.path + " is open in a tab"));
                return false;
            }
        if (orv::fileExists(o.path) || orv::isRegularFile(o.path)) {
            // A hidden window does not ask for a replacement: an existing file ends the copy.
            if (!isVisible()) {
                box(0, "Processing Error", QString::fromStdString("The file " + o.path + " exists already"));
                return false;
            }
            // Any answer but "Yes" ends the whole copy, even if earlier files were approved.
            // Nothing has been written at this point.
            if (box(2, "Processing Error", QString::fromStdString("The file " + o.path + " exists already. Replace it?"),
                    {"Yes", "No"}) != "Yes")
                return false;
        }
    }
    // A copy holds no program line: marks other than braces go on its first
    // line, so any later parse reads its deck as it stands.
    UseFileHeader(fileIndex);
    std::string marksLine;
    // The marks are the same for the whole batch, so the first path stands for all of them in the
    // message.
    if (!outputs.empty() && !CopyMarksLine(inlineSt, inlineEnd, marksLine)) {
        const std::string& path = outputs.front().path;
        trace.line("creation failed " + path);
        box(0, "Processing Error",
            QString::fromStdString(logUncreated(path, "its inline marks \"" + inlineSt + " " + inlineEnd +
                                                          "\" cannot be written on its first line")));
        return false;
    }
    // Every output is written beside its target before the first takes its
    // place, so a copy that cannot be written changes none of them.
    std::vector<std::pair<std::string, std::string>> files;
    // The marks line goes ahead of the info block. When it is empty the text is written unchanged,
    // without a blank first line.
    for (const Output& o : outputs)
        files.emplace_back(o.path, marksLine.empty() ? o.text : marksLine + "\n" + o.text);
    std::size_t bad = 0;
    std::string why;
    if (!orv::writeFilesAtomic(files, &bad, &why)) {
        // files was built in the order of outputs, so bad indexes both and names the file that
        // failed.
        const std::string& path = outputs[bad].path;
        trace.line("creation failed " + path);
        box(0, "Processing Error", QString::fromStdString(logUncreated(path, why)));
        return false;
    }
    for (const Output& o : outputs)
        trace.line("file created " + o.path);
    // Sent only after the whole batch is written, so a receiver that looks for the other files of
    // the set finds them.
    for (const Output& o : outputs) {
        trace.line("signal sent " + o.path);
        emit FileCreated(o.path, true, clone);
    }

    // Moves the name field on to the next number: "m-param07" yields the digits "07" and becomes
    // "m-param08".
    const std::size_t p = name.find("-param");
    if (p != std::string::npos) {
        const std::string digits = name.substr(p + 6, 2);
        std::size_t k = 0;
        while (k < digits.size() && digits[k] >= '0' && digits[k] <= '9')
            ++k;
        // With no digit after "-param" the count starts at 1, so "m-param" becomes "m-param01".
        const int n = k ? std::atoi(digits.substr(0, k).c_str()) + 1 : 1;
        ui->lineEdit->setText(QString::fromStdString(name.substr(0, p + 6) + twoDigits(n)));
        trace.line("name changed");
    }
    closeRed();
    // The saved layout is shared between windows and owned through a bare pointer: the old one is
    // freed before the new one replaces it, and the next editor restores it.
    delete splitterState;
    splitterState = new QByteArray(ui->splitter->saveState());
    close();
    LogMessage(clone ? "PM114" : "PM111", "", "");
    return true;
}

// Collects everything for the main file in data and writes that last, while the A-DOC files go out
// during the walk. A failed write does not stop the walk: the latest failure is shown at the end
// and the result is false.
bool MacroWindow::onStartButton()
{
    if (!onCheckButton()) {
        pyErrorText.clear();
        return false;
    }
    orv::TraceWriter trace(macroTracePath("doubleStart.txt"), false);
    const std::string folder = folderOf(sourcePath_);
    const std::string name = ui->lineEdit->text().toStdString();
    if (!checkCopyName(name))
        return false;
    // fileIndex may be used for the header only while the editor's file is still in a tab;
    // otherwise the globals stay as they are.
    if (fileStillOpen())
        UseFileHeader(fileIndex);
    // blockTag becomes part of the A-DOC file names, so it must not lead out of the source's
    // folder.
    if (!safePart(blockTag)) {
        box(0, "Processing Error", "The block tag is not a plain name");
        return false;
    }
    // Writes each byte as a signed number with a blank before it: "A" gives " 65" and the byte
    // 0xC0 gives " -64".
    auto codes = [&](const std::string& value) {
        std::string out;
        for (unsigned char c : value)
            out += " " + std::to_string(static_cast<int>(static_cast<signed char>(c)));
        return out;
    };
    auto tail = [](const std::string& line) {
        std::size_t q = line.find('"');
        return q == std::string::npos ? std::string() : line.substr(q + 1);
    };
    // Removes only the first quote of a line and leaves later ones; a line without a quote comes
    // back unchanged.
    auto unquoted = [&](const std::string& line) {
        std::size_t q = line.find('"');
        return q == std::string::npos ? line : line.substr(0, q) + tail(line);
    };
    // Pairs table row and block line by position: row r gets the text behind the first quote of
    // line r. Name X with value "5" and the line X "cm gives "X 53cm". Rows past the last line get
    // no tail.
    auto listing = [&](const std::vector<std::string>& lines) {
        std::string out;
        for (int r = 0; r < table->rowCount(); ++r) {
            const std::string n = table->item(r, 0) ? table->item(r, 0)->text().toStdString() : std::string();
            out += n + codes(store().GetMacro(n, false)) +
                   (static_cast<std::size_t>(r) < lines.size() ? tail(lines[static_cast<std::size_t>(r)]) : std::string()) + "\n";
        }
        return out;
    };
    std::string docLine = orv::utf8ToCp1251("Был создан дубль ") + std::to_string(duplicateNumber) + orv::utf8ToCp1251(" с параметрами: ");
    std::string data = "@_datatype-ROVAR-305\n\n";
    // The ordered maps make the output independent of the order FDcopy is walked in: tasks by
    // number, and blocks by name within a task.
    std::map<int, std::map<std::string, std::vector<std::string>>> sorted;
    for (const auto& f : *FDcopy)
        for (const auto& b : f.second)
            sorted[f.first][b.first] = b.second;
    std::string failure;
    std::string why;
    for (const auto& f : sorted) {
        trace.line("TaskID " + std::to_string(f.first));
        for (const auto& b : f.second) {
            trace.line("Block name " + b.first);
            const std::string head = "@" + blockTag + "-#" + std::to_string(f.first) + "=" + b.first + "\n";
            std::string plain;
            for (const std::string& l : b.second)
                plain += unquoted(l) + "\n";
            if (b.first == "M-MACRO") {
                data += head + listing(b.second);
            } else if (b.first == "A-DOC") {
                // The block's own text, the note with the duplicate's number, then the values as
                // listing gives them.
                const std::string doc = plain + "\n" + docLine + "\n" + listing(b.second);
                const std::string docPath =
                    orv::joinPath(folder, blockTag + "-#" + std::to_string(f.first) + "=A-DOC-0-$T.txt");
                if (!orv::writeFileAtomic(docPath, doc, &why))
                    failure = logUncreated(docPath, why);
                // The main file holds this block twice under the same heading: once with the note
                // and values added, then as it stood.
                data += head + doc + head + plain;
            } else {
                data += head + plain;
            }
            data += "\n";
        }
    }
    // The extension is fixed here, whatever the source has; proposeCopyName also keeps the ".txt"
    // name free.
    const std::string path = orv::joinPath(folder, name + ".txt");
    if (!orv::writeFileAtomic(path, data, &why))
        failure = logUncreated(path, why);
    if (!failure.empty())
        box(0, "Processing Error", QString::fromStdString(failure));
    return failure.empty();
}
