// The main window's highlighting: one highlighter per tab, its style files,
// the style-file check, the pass switches and the file's own literals.
#include "mainwindow/Orvell.h"

#include "core/encoding.h"
#include "core/generated.h"
#include "core/globals.h"
#include "core/logger.h"
#include "highlight/orvhighlight.h"
#include "highlight/syntaxdef.h"
#include "libs/config/cfg_parser.h"
#include "libs/config/json5_section.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "macro/parsedheader.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// Returns the value of "ext=" from the file's header line, the first line that starts with '@'
// after blanks and contains "orvell". The search ends at that line even if it has no "ext=". An
// empty result means that no extension was given.
std::string Orvell::headerExt(const std::string& text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // A last line without a newline runs to the end of the text. pos then becomes size + 1,
        // which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '@' && line.find("orvell") != std::string::npos) {
            const auto e = line.find("ext=");
            if (e == std::string::npos)
                return "";
            // The value ends at a blank or a carriage return, or else with the line. In "@orvell
            // ext=abc x", e is 8 and stop is 15, so 15 - 8 - 4 = 3 characters are taken: "abc".
            const auto stop = line.find_first_of(" \t\r", e + 4);
            return line.substr(e + 4, stop == std::string::npos ? std::string::npos : stop - e - 4);
        }
        pos = end + 1;
    }
    return "";
}

// Turns an extension into the style files for its highlighter. The list returned has at least one
// entry: the default file stands in if the configuration is unavailable, fails, or names no file
// for this extension.
std::vector<std::string> Orvell::GetStyleFiles(std::string ext)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "GetStyleFiles.txt"), false);
    trace.line("EXT " + ext);
    std::vector<std::string> out;
    if (configAvailable) {
        try {
            const std::wstring path = Utf8ToWString(orv::joinPath(programDir, "configs/UsrConfig.json"));
            CfgParser cfg(path.c_str(), L"orvell", L"RU");
            bool found = false;
            JSON5Section* section = cfg.Section(L"HighlighterStyles", found, true, true, L"");
            if (section) {
                // A named variable because defs points into its buffer, which must live until the
                // array has been read.
                const std::wstring def = Utf8ToWString(defaultStyleFile);
                const wchar_t* defs[] = {def.c_str()};
                int count = 0;
                bool keyFound = false;
                // The key is "as" followed by the extension: "abc" is looked up as "asabc", and a
                // file without an extension as plain "as".
                const std::wstring key = L"as" + Utf8ToWString(ext);
                const wchar_t** names =
                    section->ParamStringArray(key.c_str(), count, defs, 1, keyFound, L"Список стилей расширения", false);
                if (keyFound && names)
                    for (int k = 0; k < count; ++k)
                        if (names[k] && *names[k])
                            out.push_back(WStringToUtf8(names[k]));
                delete section;
            }
        } catch (...) {
            trace.line("configuration failed");
            // A list read halfway is dropped, so a failure gives the default file and not a
            // partial set of styles.
            out.clear();
        }
    }
    if (out.empty())
        out.push_back(defaultStyleFile);
    for (const auto& n : out)
        trace.line(n);
    return out;
}

// Builds a highlighter on the editor's document and stores it at the tab's index. A highlighter
// already stored there is overwritten, not deleted, so freshHighlighter removes the old one before
// it calls this.
void Orvell::InitHigh(QPlainTextEdit* editor, std::string name)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "InitHigh.txt"), false);
    // name carries the file's own extension: the last parse may be another file's.
    const std::vector<std::string> styles = GetStyleFiles(name);
    // An editor that is not in the tab widget gives -1. It then gets "@" as its special character,
    // and its highlighter goes to the end of the list.
    const int index = ui.tabWidget->indexOf(editor);
    const std::string spec = index >= 0 ? getFileSpecChar(index) : std::string("@");
    // The tab's own inline marks, whatever tab was parsed last.
    UseFileHeader(index);
    auto* h = new OrvHighlight(editor->document(), styles, inlineSt, inlineEnd, spec);
    h->setDynBlockKey(0);
    h->setLineCounter(1);
    // For a tab just added the slot does not exist yet, so the highlighter is appended, which
    // gives it the new tab's index as long as the list had one entry per tab.
    if (index >= 0 && static_cast<std::size_t>(index) < highlighters.size())
        highlighters[static_cast<std::size_t>(index)] = h;
    else
        highlighters.push_back(h);
    trace.line("highlighter " + std::to_string(highlighters.size()));
}

void Orvell::CheckHighlighterFile()
{
    try {
        const std::string path =
            boxes->openFileName(this, QStringLiteral("Open Syntax File"), rootFolder, QString()).toStdString();
        if (path.empty())
            return;
        orv::TraceWriter trace(orv::joinPath(logPath, "checkHighlighter.txt"), false);
        trace.line(path);
        // Errors come by two routes, thrown or logged, and both are gathered. Messages from this
        // position on belong to this check.
        const std::size_t before = messageList->size();
        std::string errors;
        std::string content;
        if (!orv::isRegularFile(path) || !orv::readFile(path, content)) {
            errors = "The file cannot be read\n";
        } else {
            try {
                // Run for the errors it raises. The result is not kept, so the open tabs keep
                // their highlighting.
                SyntaxINIT(path, "{", "}");
            } catch (const std::exception& e) {
                errors += std::string(e.what()) + "\n";
            } catch (...) {
                errors += "The file cannot be read as a style file\n";
            }
            for (std::size_t k = before; k < messageList->size(); ++k)
                errors += (*messageList)[k] + "\n";
        }
        if (!errors.empty())
            boxes->message(this, BoxKind::Warning, QStringLiteral("File Check"),
                           QStringLiteral("Syntax file ") + qs(path) + QStringLiteral(" incorrect\nErrors: ") + qs(errors));
        else
            boxes->message(this, BoxKind::Warning, QStringLiteral("File Check"),
                           QStringLiteral("Syntax file ") + qs(path) + QStringLiteral(" correct"));
    } catch (...) {
    }
}

void Orvell::onStaticHighlight(bool checked)
{
    // The flag is set before the repaint, and the menu action and the optional second control
    // follow it, so they show one state. Only the current tab is repainted here.
    staticHighlightOn = checked;
    ui.actionStatic->setChecked(checked);
    if (opStat)
        opStat->setChecked(checked);
    rehighlightText();
}

void Orvell::onDynamicHighlight(bool checked)
{
    dynamicHighlightOn = checked;
    ui.actionDynamic->setChecked(checked);
    if (opDynam)
        opDynam->setChecked(checked);
    rehighlightText();
}

void Orvell::rehighlightText()
{
    const int index = ui.tabWidget->currentIndex();
    // The entry can be null if building the highlighter failed, so both the size and the pointer
    // are checked.
    if (index >= 0 && static_cast<std::size_t>(index) < highlighters.size() && highlighters[static_cast<std::size_t>(index)])
        highlighters[static_cast<std::size_t>(index)]->rehighlight();
}

// Puts a backslash before the listed characters so that a mark or name from the user's file
// matches literally: "a.b" becomes "a\.b". '-', '^' and ']' are included because showSymbols also
// places the result inside a character class.
QString Orvell::regexAdj(const QString& text)
{
    static const QString special = QStringLiteral("*\\/()[].|?+^$-");
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (special.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Shows the messages from index "from" on, in at most five boxes, so a badly broken text does not
// bury the user. With 8 messages there are five boxes and one more that says 3 are left. "from"
// must not exceed the list's size, or the unsigned subtraction would wrap.
void Orvell::showTextErrors(std::size_t from)
{
    const std::size_t count = messageList->size() - from;
    std::size_t shown = 0;
    for (std::size_t k = from; k < messageList->size() && shown < 5; ++k, ++shown)
        boxes->message(this, BoxKind::Warning, parseBoxTitle(k), qs((*messageList)[k]));
    if (count > 5)
        boxes->message(this, BoxKind::Warning, QStringLiteral("Text Error"),
                       QStringLiteral("%1 more errors; see the program log").arg(count - 5));
}

QString Orvell::parseBoxTitle(std::size_t index)
{
    return IsUnwrittenMessage(index) ? QStringLiteral("Error") : QStringLiteral("Text Error");
}

bool Orvell::reloadSymbols()
{
    // A parse of the file in calculation would change what the run reads.
    if (refusedWhileRunning(ui.tabWidget->currentIndex(), "Reload"))
        return false;
    try {
        // Opening and cloning call reloadSymbolsAt directly. This entry adds the refusal during a
        // run and keeps exceptions from the caller.
        return reloadSymbolsAt(ui.tabWidget->currentIndex());
    } catch (...) {
        return false;
    }
}

// Parses the editor's present text, saved or not, and passes the names found to the tab's
// highlighter. False means that there is no such editor or that the parse logged messages, which
// are then shown.
bool Orvell::reloadSymbolsAt(int index)
{
    auto* editor = qobject_cast<QPlainTextEdit*>(ui.tabWidget->widget(index));
    if (index < 0 || !editor)
        return false;
    orv::TraceWriter trace(orv::joinPath(logPath, "reloadSymbs.txt"), false);
    setFileText(index, editor->toPlainText().toStdString());
    LogMessage("PM020", ui.tabWidget->tabText(index).toStdString(), "");
    // Counted after the PM020 message, so that entry cannot be taken for an error. PM120 below is
    // logged after the comparison for the same reason.
    const std::size_t before = messageList->size();
    try {
        orvUpdate(index, "", false);
    } catch (...) {
        trace.line("update failed");
    }
    if (messageList->size() > before) {
        // Nothing of the earlier text's highlighting stays: the tab shows
        // what a fresh tab of this text shows.
        freshHighlighter(index);
        // Starts from the count taken before the parse, so messages logged while the new
        // highlighter was built are shown as well.
        showTextErrors(before);
        return false;
    }
    LogMessage("PM120", "", "");
    showSymbols(index);
    return true;
}

void Orvell::freshHighlighter(int index)
{
    QPlainTextEdit* editor = editorAt(index);
    if (!editor || static_cast<std::size_t>(index) >= highlighters.size())
        return;
    // Its formats leave the document with it.
    delete highlighters[static_cast<std::size_t>(index)];
    // Cleared at once so that no dangling pointer remains if InitHigh throws. The slot itself
    // stays, which keeps the later tabs' highlighters at their indexes.
    highlighters[static_cast<std::size_t>(index)] = nullptr;
    try {
        InitHigh(editor, headerExt(editor->toPlainText().toStdString()));
    } catch (...) {
    }
}

void Orvell::showSymbols(int index)
{
    OrvHighlight* h =
        static_cast<std::size_t>(index) < highlighters.size() ? highlighters[static_cast<std::size_t>(index)] : nullptr;
    if (!h)
        return;
    // The marks used below are shared by all tabs, so this tab's own are loaded first. Otherwise
    // its patterns could be built from another file's marks.
    UseFileHeader(index);
    auto one = [](const QString& p) { return std::vector<QRegularExpression>{QRegularExpression(p)}; };
    // An expression ends at the first end mark, as the expander reads it.
    h->SetLiteral("_inlineSt_", one(regexAdj(qs(inlineSt)) + ".*?" + regexAdj(qs(inlineEnd))));
    h->SetLiteral("_inlineEnd_", one(regexAdj(qs(inlineEnd))));
    h->SetLiteral("_commLine_", one(regexAdj(qs(commLine)) + ".*"));
    h->SetLiteral("_commStart_", one(regexAdj(qs(commStart))));
    h->SetLiteral("_commEnd_", one(regexAdj(qs(commEnd))));

    const std::vector<std::string> names = macroNameList;
    // Tab, blank, comma and semicolon separate names unless the file's "delim" block gives its own
    // set in its first line.
    QString delims = QStringLiteral("\t ,;");
    if (CheckBlock(index, "delim")) {
        const std::vector<std::string> lines = GetBlockData(index, "delim");
        // An empty block or first line would leave no delimiter at all.
        if (!lines.empty() && !lines.front().empty())
            delims = qs(lines.front());
    }
    const QString d = regexAdj(delims);
    // A name stands alone or between delimiters; its own capture group (2)
    // is what is coloured, never the delimiters around it.
    auto pattern = [&](const std::string& name) {
        // In "a L1,b" the name L1 matches with " " as group 1, "L1" as group 2 and "," as group 3.
        // "XL1" does not match, because X is neither a delimiter nor the start of the line.
        return QRegularExpression(QStringLiteral("(^|[") + d + QStringLiteral("])(") + regexAdj(qs(name)) +
                                  QStringLiteral(")($|[") + d + QStringLiteral("])"));
    };
    const int nameGroup = 2;
    // The first macroCount names are the editable ones, the rest the mathematical ones: with 5
    // names and a count of 3 they split into 3 and 2. The count is held between 0 and the number
    // of names, so a negative or too large value cannot run past the list.
    const std::size_t edit = std::min<std::size_t>(macroCount > 0 ? static_cast<std::size_t>(macroCount) : 0, names.size());
    std::vector<QRegularExpression> editVars, mathVars;
    for (std::size_t k = 0; k < names.size(); ++k)
        (k < edit ? editVars : mathVars).push_back(pattern(names[k]));
    // A text without such names colours none of an earlier text's: the
    // literal goes back to what a fresh tab holds.
    for (auto [literal, vars] : {std::pair{"_editVars_", &editVars}, std::pair{"_mathVars_", &mathVars}}) {
        if (vars->empty())
            h->SetLiteral(literal, {QRegularExpression(qs(DefaultNamesPattern(literal)))});
        else
            h->SetLiteral(literal, *vars, nameGroup);
    }
    // With static highlighting off, the new literals are stored but nothing is repainted until the
    // next rehighlight.
    if (staticHighlightOn) {
        h->rehighlight();
        // TextCursorPos takes no tab, so it is called only if the tab just parsed is the one in
        // front.
        if (dynamicHighlightOn && index == ui.tabWidget->currentIndex())
            TextCursorPos();
    }
}
