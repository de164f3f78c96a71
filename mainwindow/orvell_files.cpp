// The main window's files and tabs: new from a template, open, example,
// open-by-path and clone, save, save as, switching and closing.
#include "mainwindow/Orvell.h"

#include "core/globals.h"
#include "core/logger.h"
#include "highlight/orvhighlight.h"
#include "libs/bridge/KelApi.h"
#include "libs/localizer/Localizer.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macrocreate.h"
#include "macro/macroglobals.h"
#include "macro/parsedheader.h"
#include "platform/cp1251.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"
#include "runs/runtexts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// The three bytes of the UTF-8 byte-order mark. readForOpening strips them before the UTF-8 check,
// and a save writes the editor's text without putting them back.
const char* kUtf8Bom = "\xEF\xBB\xBF";

// The encoding that a byte-order mark of wide text names, or null. Windows
// Notepad's "Unicode" is UTF-16 with the mark FF FE.
const char* wideTextEncoding(const std::string& text)
{
    // The result is compared by its characters, through string_view, because comparing two char
    // pointers would compare addresses. A null result must be tested first, since string_view
    // cannot be built from null.
    const char* wide = orv::wideTextEncoding(text);
    if (wide && std::string_view(wide) == "UTF-16")
        return "UTF-16 (Windows Notepad's \"Unicode\")";
    return wide;
}

// titleOf and folderOf look for '/' alone, so a path that may hold backslashes goes through here
// before it is split.
std::string slashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The part after the last '/': "/work/a.txt" gives "a.txt". A path without a slash is returned
// whole, and one that ends in a slash gives an empty title.
std::string titleOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The part before the last '/': "/work/a.txt" gives "/work". Both "a.txt" and "/a.txt" give an
// empty string, so an empty result does not tell a bare name from a file in the root.
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Resolved path: symbolic links, "." and ".." gone, so containment is a
// question of whole components.
fs::path resolved(const std::string& path)
{
    // weakly_canonical accepts a path whose last components do not exist yet, which a save under a
    // new name needs. If it fails, for instance on a folder that cannot be read, the path is
    // tidied by its text alone and links stay unresolved.
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(fs::path(path), ec), ec);
    return ec ? fs::absolute(fs::path(path)).lexically_normal() : p;
}

// Compares whole components rather than characters, so "/opt/orvell2/a.txt" is not inside
// "/opt/orvell" although the strings share a prefix. A path equal to the folder counts as inside.
bool isInside(const std::string& path, const std::string& folder)
{
    const fs::path p = resolved(path);
    const fs::path f = resolved(folder);
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty())
            continue;   // a trailing "/" of the folder
        if (pi == p.end() || *pi != *fi)
            return false;
    }
    return true;
}

// Two spellings of one file, such as "/work/./a.txt" and "/work/a.txt", compare equal here, where
// a plain string comparison would take them for two files.
bool samePath(const std::string& a, const std::string& b) { return resolved(a) == resolved(b); }

// A strict decoder: one bad sequence makes the whole text not UTF-8, and readForOpening then
// offers Windows-1251. Russian text in that encoding fails quickly: in the bytes CF F0, CF
// announces a two-byte sequence, but F0 is not a continuation byte. An empty or pure ASCII text
// passes.
bool validUtf8(const std::string& s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        unsigned int cp = 0;
        if (c < 0x80) { ++i; continue; }
        // The lead byte gives the length of the sequence and the top bits of the code point. A
        // stray continuation byte (80 to BF) or a byte from F8 up matches no pattern and fails.
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        // A sequence cut off by the end of the text is invalid. This test also keeps the reads of
        // s[i + k] below within the string.
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: D0 9F starts as 0x10, and (0x10 << 6) | 0x1F
            // gives 0x41F.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Well-formed bits are not enough. C0 AF decodes to 0x2F, which fits in one byte, so it is
        // refused as overlong. ED A0 80 decodes to 0xD800, a surrogate, which UTF-8 may not carry.
        // Values above 0x10FFFF are refused too.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// ---------------------------------------------------------------- tab ids

int Orvell::tabId(int index) const
{
    // An index moves down when an earlier tab closes, while the id that addFileTab gave stays with
    // its tab. Code that must find a tab again later keeps the id and turns it back with tabIndex.
    if (index < 0 || static_cast<std::size_t>(index) >= tabInfo.size())
        return -1;
    return tabInfo[static_cast<std::size_t>(index)].id;
}

// The reverse of tabId. It gives -1 once the tab has closed, which openClone takes to mean that
// the source is gone.
int Orvell::tabIndex(int id) const
{
    for (std::size_t i = 0; i < tabInfo.size(); ++i)
        if (tabInfo[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Null for an index out of range, including the -1 that currentIndex gives with no tabs, and for a
// page that is not a plain text editor. Callers use it as their range check.
QPlainTextEdit* Orvell::editorAt(int index) const
{
    if (index < 0 || index >= ui.tabWidget->count())
        return nullptr;
    return qobject_cast<QPlainTextEdit*>(ui.tabWidget->widget(index));
}

bool Orvell::isNewTab(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < tabInfo.size() && tabInfo[static_cast<std::size_t>(index)].isNew;
}

// Compares the whole text with the baseline instead of asking the document whether it was
// modified, so an edit that is typed and then removed by hand leaves the tab clean. An index
// without an editor counts as having no edits.
bool Orvell::hasUnsavedEdits(int index) const
{
    QPlainTextEdit* editor = editorAt(index);
    if (!editor || static_cast<std::size_t>(index) >= tabInfo.size())
        return false;
    return editor->toPlainText().toStdString() != tabInfo[static_cast<std::size_t>(index)].baseline;
}

// Remembers the size and modification time of the tab's file as it is now, for changedOnDisk to
// compare with. It reads openFilePaths, so the path must be set before the call.
void Orvell::stampDisk(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= tabInfo.size())
        return;
    TabInfo& t = tabInfo[static_cast<std::size_t>(index)];
    struct stat st {};
    if (::stat(openFilePaths[static_cast<std::size_t>(index)].c_str(), &st) == 0) {
        t.diskSize = st.st_size;
        // Seconds and nanoseconds are joined into one number, so that two writes within the same
        // second can still differ: 2 s and 5 ns give 2000000005. changedOnDisk must compute it the
        // same way.
        t.diskTime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    } else {
        // No real file has size -1, so if a file appears at this path later, changedOnDisk reports
        // it as changed.
        t.diskSize = -1;
        t.diskTime = 0;
    }
}

// The index is not checked here: the caller passes a tab that exists in both tabInfo and
// openFilePaths.
bool Orvell::changedOnDisk(int index) const
{
    const TabInfo& t = tabInfo[static_cast<std::size_t>(index)];
    struct stat st {};
    if (::stat(openFilePaths[static_cast<std::size_t>(index)].c_str(), &st) != 0)
        return false;   // gone: writing it again loses nothing
    const long long time = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    // Either difference is enough: a rewrite of the same length shows in the time, and a file put
    // back with its old time usually shows in the size.
    return t.diskSize != st.st_size || t.diskTime != time;
}

// ---------------------------------------------------------------- opening

bool Orvell::readForOpening(const std::string& path, std::string& text)
{
    // The tests run from cheap to costly, and each relies on those before it: the size is asked of
    // a regular file, and the content is read once the size is accepted. The wide-text test stands
    // before the NUL test because UTF-16 text is full of NULs and would otherwise get the less
    // helpful message. On false the user has already been told or has declined, so callers simply
    // return.
    std::string reason;
    // When file_size fails it returns the largest unsigned value, which the cast turns into -1,
    // and that is not above the limit. The separate test of ec is what catches the failure.
    std::error_code ec;
    if (!orv::pathExists(path))
        reason = "the file does not exist";
    else if (!orv::isRegularFile(path))
        reason = "it is not a regular file";
    else if (static_cast<long long>(fs::file_size(path, ec)) > kMaxOpenBytes || ec)
        reason = ec ? "its size cannot be read" : "it is larger than 64 MiB";
    else if (!orv::readFile(path, text))
        reason = "it cannot be read";
    else if (const char* wide = wideTextEncoding(text)) {
        // Read as bytes it would be NULs or Windows-1251 letters: not read at all.
        LogMessage("FE006", path, wide);
        boxes->message(this, BoxKind::Warning, QStringLiteral("Error"), qs(messageList->back()));
        return false;
    } else if (text.find('\0') != std::string::npos)
        reason = "it holds NUL bytes: not a text file";
    if (!reason.empty()) {
        LogMessage("FE001", path, "");
        // The last entry of messageList is taken as the text of the message just logged, so
        // nothing else may be logged between the two lines.
        QString box = qs(messageList->back());
        if (reason != "the file does not exist")
            box += "\n" + qs(reason);
        boxes->message(this, BoxKind::Warning, QStringLiteral("Error"), box);
        return false;
    }
    // The mark has to go before the text reaches the editor, where it would stand as an invisible
    // character in front of the first line and hide an '@' there from headerExt.
    if (text.compare(0, 3, kUtf8Bom) == 0)
        text.erase(0, 3);
    if (!validUtf8(text)) {
        const QString answer = boxes->message(
            this, BoxKind::Question, QStringLiteral("Encoding"),
            QStringLiteral("The file %1 is not UTF-8 text. Open it as Windows-1251 text (it will be saved as UTF-8)?")
                .arg(qs(path)),
            {QStringLiteral("Yes"), QStringLiteral("No")});
        // Any answer but "Yes", including an empty one, refuses the file, so bytes are not
        // converted without consent.
        if (answer != QLatin1String("Yes"))
            return false;
        text = orv::cp1251ToUtf8(text);
    }
    // The editor keeps lines, not line ends.
    std::string clean;
    clean.reserve(text.size());
    // Drops a carriage return that stands before a newline or at the very end: "a\r\nb\r" becomes
    // "a\nb". One in the middle of a line is kept here. As a result a file with Windows line ends
    // is saved with plain newlines.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] == '\n'))
            continue;
        clean += text[i];
    }
    text.swap(clean);
    return true;
}

// The one place that adds a tab. The new tab gets index n, and the lists kept per tab must hold
// its entry at that same index before the text is parsed. Callers have already read and converted
// the text. The return value is n.
int Orvell::addFileTab(const std::string& path, const std::string& title, const std::string& text, bool isNew,
                       bool makeCurrent, const std::string& traceName)
{
    orv::TraceWriter trace(orv::joinPath(logPath, traceName), false);
    trace.line("PATH " + path);
    trace.line("NAME " + title);
    // Taken before addTab, so the old count is the index of the new tab.
    const int n = ui.tabWidget->count();
    if (openFilePaths.size() < static_cast<std::size_t>(n) + 1)
        openFilePaths.resize(static_cast<std::size_t>(n) + 1);
    openFilePaths[static_cast<std::size_t>(n)] = path;
    // New files never touch the disk: the preprocessor's "untitled.txt" entry.
    if (isNew) {
        orvOpen("untitled.txt", "", "");
    } else {
        orvOpen(path, "", "");
        fileTable[static_cast<std::size_t>(n)].path = path;
    }
    // The orvOpen call above must come first: this line and the next address the file by index n,
    // which has to exist by then.
    setFileText(n, text);
    fileTable[static_cast<std::size_t>(n)].loadedText = text;

    TabInfo info;
    // Ids come from a counter that only rises here, so a closed tab's id is not handed to a later
    // tab.
    info.id = nextTabId++;
    info.isNew = isNew;
    info.baseline = text;
    tabInfo.push_back(info);

    auto* editor = new QPlainTextEdit();
    editor->setPlainText(qs(text));
    // The baseline is what the editor gives back, so an untouched tab is clean.
    tabInfo.back().baseline = editor->toPlainText().toStdString();
    {
        // Qt makes the first page of an empty tab widget current and signals it at once. At this
        // point the tab has no highlighter and no disk stamp, so the signal is held back, and
        // onTabChange is called further down instead.
        const QSignalBlocker block(ui.tabWidget);
        ui.tabWidget->addTab(editor, qs(title));
    }
    // An untitled tab has no file of its own to compare with. Its first save goes through
    // saveTabAs, which does not ask about changes on disk.
    if (!isNew)
        stampDisk(n);

    // Errors are recognised by growth of messageList: whatever is logged from here until InitHigh
    // returns is treated as a highlighting error.
    const std::size_t before = messageList->size();
    try {
        InitHigh(editor, headerExt(text));
    } catch (...) {
        trace.line("Highlight exception");
    }
    // Exactly one highlighter per tab, whatever threw.
    while (highlighters.size() < static_cast<std::size_t>(n) + 1)
        highlighters.push_back(nullptr);
    if (messageList->size() > before) {
        std::string joined;
        // The trace and the log get the joined messages, while the box shows just the last entry,
        // which is the HE000 message logged from them.
        for (std::size_t k = before; k < messageList->size(); ++k)
            joined += (*messageList)[k] + "\n";
        trace.line("Highlight ERROR");
        trace.line(joined);
        LogMessage("HE000", joined, "");
        boxes->message(this, BoxKind::Warning, QStringLiteral("Highlight error"), qs(messageList->back()));
    }
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &Orvell::TextCursorPos);
    ui.actionDuplicate_File->setEnabled(true);
    if (duplF)
        duplF->setEnabled(true);
    if (makeCurrent) {
        // setCurrentIndex signals nothing if the tab is already current, as the first tab is, so
        // onTabChange is also called directly. Running it twice for the same index sets the same
        // state again.
        ui.tabWidget->setCurrentIndex(n);
        onTabChange(n);
    } else if (ui.tabWidget->currentIndex() == n) {
        onTabChange(n);
    }
    // Needs the highlighter, the editor's text and the file entry in place, because it parses the
    // text and then hands the names found to the highlighter.
    reloadSymbolsAt(n);
    TextCursorPos();
    LogMessage("PM102", "", "");
    assertTabState("open");
    return n;
}

void Orvell::onOpenFileStr(std::string filePath, bool changeTabs, bool clone)
{
    try {
        filePath = slashes(filePath);
        if (clone) {
            // The source is passed on as an id, since openClone looks for its tab again after
            // reading the file.
            openClone(filePath, tabId(ui.tabWidget->currentIndex()), changeTabs);
            return;
        }
        LogMessage("PM002", filePath, "");
        if (filePath.empty())
            return;
        std::string text;
        if (!readForOpening(filePath, text))
            return;
        // Read before addFileTab, which may make the new tab current. The path is noted against
        // the tab the user was on, not against the new one.
        const int current = ui.tabWidget->currentIndex();
        if (current < 0) {
            lastCopies.push_back(filePath);
        } else {
            // The list is grown on demand, so it can be shorter than the number of tabs. dropTab
            // allows for that.
            if (lastCopies.size() < static_cast<std::size_t>(current) + 1)
                lastCopies.resize(static_cast<std::size_t>(current) + 1);
            lastCopies[static_cast<std::size_t>(current)] = filePath;
        }
        addFileTab(filePath, titleOf(filePath), text, false, changeTabs, "openFileStr.txt");
    } catch (...) {
        // An exception from any step above is reported as a file that could not be opened, and
        // does not leave this method.
        LogMessage("FE001", filePath, "");
    }
}

// Shows the file in the source's tab if nothing would be lost by that, and otherwise in a new tab.
// Reading comes first, so a file that fails to open leaves the source tab as it was.
void Orvell::openClone(std::string filePath, int sourceTabId, bool changeTabs)
{
    filePath = slashes(filePath);
    LogMessage("PM002", filePath, "");
    if (filePath.empty())
        return;
    std::string text;
    if (!readForOpening(filePath, text))
        return;   // the clone does not read back: the source stays
    // Resolved after the read, so it is the source's present place even if tabs before it have
    // closed since the request. It is -1 if the source itself has closed.
    const int i = tabIndex(sourceTabId);
    orv::TraceWriter trace(orv::joinPath(logPath, "openFileStr.txt"), false);
    trace.line("CLONE " + filePath + " from tab " + std::to_string(i));
    // A closed source, or one with edits the user has not saved: the clone
    // is an ordinary new tab, so those edits are not lost. So is a source in
    // calculation, whose file the run reads.
    if (i < 0 || i == runningTab() || hasUnsavedEdits(i) || isNewTab(i)) {
        addFileTab(filePath, titleOf(filePath), text, false, changeTabs, "openFileStr.txt");
        return;
    }
    // The clone takes the source's place in the tab only: the source is the
    // user's parametric file and stays on the disk.
    TabInfo& info = tabInfo[static_cast<std::size_t>(i)];
    trace.line("OLD " + openFilePaths[static_cast<std::size_t>(i)]);
    if (lastCopies.size() < static_cast<std::size_t>(i) + 1)
        lastCopies.resize(static_cast<std::size_t>(i) + 1);
    lastCopies[static_cast<std::size_t>(i)] = filePath;

    // From here on tab i is taken over: its id, editor and position stay, while path, text,
    // baseline and disk stamp are replaced. The steps belong together, because a save writes the
    // editor's text to this path.
    openFilePaths[static_cast<std::size_t>(i)] = filePath;
    orvReload(i);
    fileTable[static_cast<std::size_t>(i)].path = filePath;
    setFileText(i, text);
    fileTable[static_cast<std::size_t>(i)].loadedText = text;
    if (changeTabs)
        ui.tabWidget->setCurrentIndex(i);
    ui.tabWidget->setTabText(i, qs(titleOf(filePath)));
    QPlainTextEdit* editor = editorAt(i);
    // Replacing the text also clears the undo history, so an undo cannot bring the source's text
    // back under the clone's path. The editor and its document stay the same objects, so the
    // highlighter and the cursor connection remain attached.
    editor->setPlainText(qs(text));
    // Taken back from the editor as in addFileTab, because hasUnsavedEdits compares with what
    // toPlainText returns.
    info.baseline = editor->toPlainText().toStdString();
    stampDisk(i);
    ui.actionDuplicate_File->setEnabled(true);
    if (duplF)
        duplF->setEnabled(true);
    LogMessage("PM102", "", "");
    // Parses what the editor holds, so it has to follow setPlainText.
    reloadSymbolsAt(i);
    assertTabState("clone");
}

void Orvell::onOpenFile()
{
    try {
        { orv::TraceWriter opened(orv::joinPath(programDir, "logs/openFileW.txt"), false); }
        // The first dialog starts in rootFolder, later ones in the folder of the last file picked
        // here or saved under a new name.
        const QString folder = lastOpenFolder.isEmpty() ? rootFolder : lastOpenFolder;
        const std::string path = boxes->openFileName(this, QStringLiteral("Open File"), folder, QString()).toStdString();
        LogMessage("PM002", path, "");
        if (path.empty())
            return;
        // Set before the file is read, so the next dialog starts in this folder even if this file
        // is refused.
        lastOpenFolder = qs(folderOf(path));
        std::string text;
        if (!readForOpening(path, text))
            return;
        // Reached after a successful read, so a refused file does not enter the recent list.
        onRecentFiles(path);
        addFileTab(path, titleOf(path), text, false, true, "openFile.txt");
    } catch (...) {
    }
}

void Orvell::onOpenExample()
{
    try {
        // An example is worked on as a copy in rootPath, because saveTab refuses files inside the
        // Sample folder. The source itself is only read.
        const std::string source =
            boxes->openFileName(this, QStringLiteral("Open Example File"), qs(orv::joinPath(programDir, "Sample")), QString())
                .toStdString();
        if (source.empty())
            return;
        std::string text;
        if (!readForOpening(source, text))
            return;
        std::string raw;
        // The copy is made from the untouched bytes. The text above may have lost its byte-order
        // mark and carriage returns or been converted, and writing it would give a different file.
        orv::readFile(source, raw);
        rootPath = slashes(rootPath);
        const std::string name = titleOf(source);
        const std::string copy = orv::joinPath(rootPath, name);
        // An example picked from rootPath itself is already the working copy, so there is nothing
        // to compare or write.
        if (!samePath(source, copy)) {
            std::string present;
            const bool exists = orv::pathExists(copy);
            // An existing file with the same bytes is reused without a question. One that differs
            // or cannot be read needs the user's consent, since it may hold the user's own work.
            if (exists && !(orv::readFile(copy, present) && present == raw)) {
                const QString answer = boxes->message(
                    this, BoxKind::Question, QStringLiteral("Open Example File"),
                    QStringLiteral("A different file %1 is already there. Replace it with the example?").arg(qs(copy)),
                    {QStringLiteral("Yes"), QStringLiteral("No")});
                if (answer != QLatin1String("Yes"))
                    return;
            }
            if (!exists || present != raw) {
                std::string error;
                if (!orv::writeFileAtomic(copy, raw, &error)) {
                    LogMessage("FE002", copy, "");
                    boxes->message(this, BoxKind::Warning, QStringLiteral("Error"),
                                   qs(messageList->back()) + "\n" + qs(error));
                    return;
                }
            }
        }
        // The copy, not the original, goes into the recent list and becomes the tab's path, so
        // later saves land in rootPath.
        onRecentFiles(copy);
        addFileTab(copy, name, text, false, true, "openFile.txt");
    } catch (...) {
    }
}

// ---------------------------------------------------------------- new from a template

void Orvell::onNewFile()
{
    try {
        // SetTemplate recognises a template by the first word of its item, up to the first space.
        // The description after it can change freely, but that word must match there.
        const QStringList items{
            QStringLiteral("orvFull - все актульаные блоки Orvell с описанием"),
            QStringLiteral("orvPreProcess - все актульаные блоки препроцессора Orvell с описанием"),
            QStringLiteral("orvPostProcess - все актульаные блоки постпроцессора Orvell с описанием")};
        const QString chosen = boxes->chooseItem(this, QStringLiteral("Chose template"), QString(), items, true);
        if (!chosen.isEmpty())
            SetTemplate(chosen);
    } catch (...) {
    }
    ui.actionDuplicate_File->setEnabled(true);
    LogMessage("PM001", "", "");
}

void Orvell::SetTemplate(QString name)
{
    try {
        orv::TraceWriter trace(orv::joinPath(logPath, "SetTemplate.txt"), false);
        // For example, "orvFull - ..." gives "orvFull". A word that matches none of the names
        // below leaves the file name empty, and the tab then opens with no text.
        const QString word = name.section(QLatin1Char(' '), 0, 0);
        trace.line(name.toStdString());
        trace.line(word.toStdString());
        std::string file;
        if (word == QLatin1String("orvFull"))
            file = "templates/orvFull.txt";
        else if (word == QLatin1String("orvPostProcess"))
            file = "templates/orvPostProcess.txt";
        else if (word == QLatin1String("orvPreProcess"))
            file = "templates/orvPreProcess.txt";
        std::string text;
        if (!file.empty()) {
            trace.line(orv::joinPath(programDir, file));
            std::vector<std::string> lines;
            orv::readLines(orv::joinPath(programDir, file), lines);
            for (const auto& l : lines)
                text += l + "\n";
        }
        // A title no open tab has: the counted one may already be taken.
        int k = 0;
        // The count is a first guess at a free number. With "untitled.txt" and "untitled2.txt"
        // open, k is 2, that title is taken, and the loop below moves on to "untitled3.txt".
        for (int t = 0; t < ui.tabWidget->count(); ++t)
            if (ui.tabWidget->tabText(t).contains(QLatin1String("untitled")))
                ++k;
        std::set<QString> taken;
        for (int t = 0; t < ui.tabWidget->count(); ++t)
            taken.insert(ui.tabWidget->tabText(t));
        auto titleFor = [](int n) {
            return n == 0 ? QStringLiteral("untitled.txt") : QStringLiteral("untitled%1.txt").arg(n);
        };
        while (taken.count(titleFor(k)))
            ++k;
        const std::string title = titleFor(k).toStdString();
        // The "./temp/" path serves as a label: the tab is marked new, so saveTab sends it to
        // saveTabAs and does not write there.
        addFileTab("./temp/" + title, title, text, true, true, "SetTemplate.txt");
    } catch (...) {
    }
}

// ---------------------------------------------------------------- saving

namespace {

// Finds the refusals that can be explained to the user before anything is written. On false, why
// holds the reason. True is no promise, as the write can still fail and then gives its own reason.
bool writable(const std::string& path, std::string& why)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return true;   // a new file: the write itself tells
    if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        return false;
    }
    // Root passes access(); the mode bits still say the user wants it kept.
    if ((st.st_mode & 0222) == 0) {
        // The mask 0222 covers the write bits of owner, group and others, so mode 0444 is refused,
        // while 0644 passes. This matters with an atomic write, which commonly replaces a file
        // through its folder and is not stopped by the file's own mode.
        why = "the file is read-only";
        return false;
    }
    return true;
}

} // namespace

// Shared start of both saves. An index of -1 means the current tab, and i receives the real index.
// Null means that there is nothing to save: with no tabs a box says so and i is left alone, while
// a bad index returns silently.
QPlainTextEdit* Orvell::tabToSave(int index, int& i, const QString& noFiles)
{
    if (ui.tabWidget->count() == 0) {
        // A text from the dictionary is shown under the caller's title. An empty one falls back to
        // the built-in title and message.
        const QString text = dictText(L"msg_NoFileOp");
        if (!text.isEmpty())
            boxes->message(this, BoxKind::Warning, noFiles, text);
        else
            boxes->message(this, BoxKind::Information, QStringLiteral("No Files"),
                           QStringLiteral("There is no files oppended"));
        return nullptr;
    }
    i = index == -1 ? ui.tabWidget->currentIndex() : index;
    QPlainTextEdit* editor = editorAt(i);
    if (!editor || static_cast<std::size_t>(i) >= tabInfo.size())
        return nullptr;
    return editor;
}

// Returns true once the file is on disk. askTab names the tab whose disk stamp is checked for
// outside changes, and -1 skips that question, as saveTabAs does for a newly chosen path. A "No"
// returns without an error box, because the user made that choice.
bool Orvell::writeTabFile(const std::string& path, const std::string& text, int askTab, orv::TraceWriter& trace)
{
    std::string why;
    if (writable(path, why)) {
        if (askTab >= 0 && changedOnDisk(askTab)) {
            const QString answer = boxes->message(
                this, BoxKind::Question, QStringLiteral("File changed"),
                QStringLiteral("The file %1 has changed on disk since it was read. Overwrite it?").arg(qs(path)),
                {QStringLiteral("Yes"), QStringLiteral("No")});
            if (answer != QLatin1String("Yes"))
                return false;
        }
        std::string content = text;
        // The file on disk ends with a newline even if the editor's last line does not: "a" is
        // written as "a\n". An empty text stays empty. The added newline does not go back into the
        // editor.
        if (!content.empty() && content.back() != '\n')
            content += '\n';
        if (orv::writeFileAtomic(path, content, &why))
            return true;
    }
    // Reached both when writable refuses and when the write fails. In either case why was handed
    // to the call that failed, and it forms the second line of the box.
    trace.line("FILE cannot be oppened");
    LogMessage("FE002", path, "");
    boxes->message(this, BoxKind::Warning, QStringLiteral("Error"), qs(messageList->back()) + "\n" + qs(why));
    return false;
}

// Bookkeeping after a successful write. openFilePaths must already hold the path written to, since
// the stamp and the log message are taken from it.
void Orvell::tabSaved(int i, const std::string& text)
{
    // The text is the editor's own, without the newline writeTabFile may have added. With that
    // newline in the baseline, the tab would count as edited straight after saving.
    tabInfo[static_cast<std::size_t>(i)].baseline = text;
    stampDisk(i);
    ui.actionDuplicate_File->setEnabled(true);
    if (duplF)
        duplF->setEnabled(true);
    LogMessage("PM004", openFilePaths[static_cast<std::size_t>(i)], "");
}

// True means that the text has reached the disk. onTabClosure and closeEvent rely on this: on
// false they keep the tab, since its text may exist nowhere else.
bool Orvell::saveTab(int index)
{
    int i = -1;
    QPlainTextEdit* editor = tabToSave(index, i, QStringLiteral("No files"));
    if (!editor)
        return false;
    orv::TraceWriter trace(orv::joinPath(logPath, "OrvSave.txt"), false);
    trace.line(std::to_string(index) + " " + std::to_string(i));
    LogMessage("PM003", ui.tabWidget->tabText(i).toStdString(), "");
    // A tab from a template has no real path yet, so its first save asks for one.
    if (tabInfo[static_cast<std::size_t>(i)].isNew)
        return saveTabAs(i);
    const std::string path = openFilePaths[static_cast<std::size_t>(i)];
    trace.line(path);
    // The examples delivered with the program are kept as they are. The check resolves links, so a
    // link elsewhere that leads into the folder is refused too.
    if (isInside(path, orv::joinPath(programDir, "Sample"))) {
        trace.line("FILE cannot be oppened");
        LogMessage("FE005", path, "");
        boxes->message(this, BoxKind::Warning, QStringLiteral("Error"), qs(messageList->back()));
        return false;
    }
    const std::string text = editor->toPlainText().toStdString();
    setFileText(i, text);
    if (!writeTabFile(path, text, i, trace))
        return false;
    tabSaved(i, text);
    return true;
}

bool Orvell::saveTabAs(int index)
{
    int i = -1;
    QPlainTextEdit* editor = tabToSave(index, i, QStringLiteral("No Files"));
    if (!editor)
        return false;
    orv::TraceWriter trace(orv::joinPath(logPath, "OrvSaveAs.txt"), false);
    LogMessage("PM003", ui.tabWidget->tabText(i).toStdString(), "");
    const bool isNew = tabInfo[static_cast<std::size_t>(i)].isNew;
    // An untitled tab starts in a folder, because its path is a mere label. A saved one starts at
    // its own file.
    const QString start = isNew ? (lastOpenFolder.isEmpty() ? rootFolder : lastOpenFolder)
                                : qs(openFilePaths[static_cast<std::size_t>(i)]);
    const std::string path = slashes(
        boxes->saveFileName(this, QStringLiteral("Save file"), start, QStringLiteral("text files ( *.txt)")).toStdString());
    if (path.empty())
        return false;
    trace.line(path);
    // Wider than the check in saveTab: a new name is refused anywhere under the program folder,
    // not just in Sample.
    if (isInside(path, programDir)) {
        trace.line("FILE cannot be oppened");
        LogMessage("FE004", path, "");
        boxes->message(this, BoxKind::Warning, QStringLiteral("Error"), qs(messageList->back()));
        return false;
    }
    const std::string text = editor->toPlainText().toStdString();
    // Up to here the tab is unchanged, so a cancelled dialog, a refusal or a failed write leaves
    // it with its old path and its edits still marked as unsaved.
    if (!writeTabFile(path, text, -1, trace))
        return false;
    lastOpenFolder = qs(folderOf(path));
    onRecentFiles(path);
    // Kept as a copy because the next line overwrites it, and the FileSavedAs signal needs the old
    // and the new path.
    const std::string from = openFilePaths[static_cast<std::size_t>(i)];
    openFilePaths[static_cast<std::size_t>(i)] = path;
    fileTable[static_cast<std::size_t>(i)].path = path;
    // Its editors keep working on it under its new name.
    emit FileSavedAs(fileSerial(i), from, path);
    setFileText(i, text);
    ui.tabWidget->setTabText(i, qs(titleOf(path)));
    // From now on saveTab writes straight to the new path instead of asking again.
    tabInfo[static_cast<std::size_t>(i)].isNew = false;
    tabSaved(i, text);
    return true;
}

void Orvell::onSaveFile(int index)
{
    // Qt does not support exceptions leaving a slot, so they stop here. The result is not needed,
    // since saveTab reports its own failures.
    try {
        saveTab(index);
    } catch (...) {
    }
}

void Orvell::onSaveFileAs(int index)
{
    try {
        saveTabAs(index);
    } catch (...) {
    }
}

// ---------------------------------------------------------------- switching and closing

void Orvell::onTabChange(int index)
{
    // Qt reports index -1 when the last tab goes, and there is then no editor to connect.
    if (index < 0 || index >= ui.tabWidget->count())
        return;
    orv::TraceWriter trace(orv::joinPath(logPath, "tabChange.txt"), false);
    trace.line(std::to_string(index));
    CKelApi::SetCurrentFile(index);
    // The edit actions serve one editor at a time, so they are pointed at the editor of the tab
    // now shown.
    if (QPlainTextEdit* editor = editorAt(index))
        connectEditActions(editor);
    // The position shown is this tab's cursor from now on.
    TextCursorPos();
}

// tabSessions is keyed by tab index, so closing tab 1 must remove its entry and move that of tab 2
// down to 1.
void Orvell::eraseTabState(int index) { rekeyAfterClose(tabSessions, index); }

// Closes a tab without asking: questions about edits and runs belong to the callers. The per-tab
// lists must lose the same index together, or the later tabs would read each other's data. A new
// list kept per tab needs its erase here.
void Orvell::dropTab(int index)
{
    QPlainTextEdit* editor = editorAt(index);
    if (!editor)
        return;
    const std::size_t i = static_cast<std::size_t>(index);
    // The size checks are needed because some lists grow on demand and may not reach this index.
    // Erasing past the end would be undefined.
    if (i < blockOrder.size())
        blockOrder.erase(blockOrder.begin() + index);
    // Later files keep their blocks, under their new index.
    rekeyAfterClose(*FD, index);
    if (i < openFilePaths.size())
        openFilePaths.erase(openFilePaths.begin() + index);
    if (i < infores.size())
        infores.erase(infores.begin() + index);
    if (i < profres.size())
        profres.erase(profres.begin() + index);
    if (i < macrores->size())
        macrores->erase(macrores->begin() + index);
    for (std::vector<std::string>* lines : {&macroLines, &mathLines, &scriptLines})
        if (i < lines->size())
            lines->erase(lines->begin() + index);
    if (i < lastCopies.size())
        lastCopies.erase(lastCopies.begin() + index);
    ForgetFileModule(index);
    eraseFile(index);
    // Removes just the pointer. The highlighter object itself goes with the editor at the end of
    // this method.
    if (i < highlighters.size())
        highlighters.erase(highlighters.begin() + index);
    if (i < tabInfo.size())
        tabInfo.erase(tabInfo.begin() + index);
    eraseTabState(index);
    // A run goes on with its own file, wherever its tab now stands.
    tabClosedDuringRun(index);

    // Comes after the lists are shifted, because removing the current tab can signal a change of
    // tab, and its handler looks things up by the new indexes. removeTab does not delete the page,
    // hence the explicit delete.
    ui.tabWidget->removeTab(index);
    // The editor owns its document, which owns the highlighter.
    delete editor;
    // Indexes have moved even if the same tab stays current, so the current file is set again.
    // With no tabs left this passes -1.
    CKelApi::SetCurrentFile(ui.tabWidget->currentIndex());
    // The tab now current, or none: a removal that leaves the current tab in
    // place changes nothing else that would say so.
    TextCursorPos();
    if (ui.tabWidget->count() == 0) {
        ui.actionDuplicate_File->setEnabled(false);
        if (duplF)
            duplF->setEnabled(false);
    }
    assertTabState("close");
}

void Orvell::releaseTabs()
{
    // Goes from the last tab to the first, so a removal does not shift the indexes still to come.
    // Unsaved edits are dropped without a question.
    for (int t = ui.tabWidget->count() - 1; t >= 0; --t)
        dropTab(t);
}

void Orvell::onTabClosure(int index)
{
    try {
        QPlainTextEdit* editor = editorAt(index);
        if (!editor)
            return;
        orv::TraceWriter trace(orv::joinPath(logPath, "tabClose.txt"), false);
        trace.line(std::to_string(index));
        // The file being calculated stays open while its run goes on.
        if (index == runningTab()) {
            trace.line("running");
            // The stop is merely requested and the tab stays. Closing it takes another call once
            // the run has ended.
            askToStopRunOfTab(index);
            return;
        }
        if (hasUnsavedEdits(index)) {
            const QString answer = boxes->message(
                this, BoxKind::Question, QStringLiteral("Unsaved changes"),
                QStringLiteral("There is unsaved changes in this file, do you wish to save them?"),
                {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")});
            // An empty answer is treated like "Cancel", so dismissing the box does not lose the
            // edits.
            if (answer == QLatin1String("Cancel") || answer.isEmpty())
                return;
            if (answer == QLatin1String("Yes") && !saveTab(index))
                return;   // the text is nowhere else: keep the tab
        }
        // Reached with no edits, after a successful save, or after "No", which discards the edits.
        dropTab(index);
        trace.line("closed");
    } catch (...) {
    }
}

void Orvell::closeEvent(QCloseEvent* event)
{
    // Not under a running processor: it is stopped first, or both go on.
    if (runBusy()) {
        event->ignore();
        askToStopRun();
        return;
    }
    // Each edited tab is asked about in turn. A "Cancel" or a failed save stops the closing at
    // that tab, while files saved before it stay saved. "No" moves on and leaves the tab as it is.
    for (int t = 0; t < ui.tabWidget->count(); ++t) {
        if (!hasUnsavedEdits(t))
            continue;
        // Brings the tab to the front, since the question says "this file" without naming it.
        ui.tabWidget->setCurrentIndex(t);
        const QString answer =
            boxes->message(this, BoxKind::Question, QStringLiteral("Unsaved changes"),
                           QStringLiteral("There is unsaved changes in this file, do you wish to save them?"),
                           {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")});
        if (answer == QLatin1String("Cancel") || answer.isEmpty() ||
            (answer == QLatin1String("Yes") && !saveTab(t))) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // The viewers opened without a parent would keep the program running
    // behind a closed main window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->close();
}
