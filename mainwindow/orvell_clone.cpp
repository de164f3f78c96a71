// Clone and duplicate of the current file through the macro editor, and the
// opener of a tab's last copy.
#include "mainwindow/Orvell.h"
#include "mainwindow/closedwindows.h"
#include "runs/runtexts.h"

#include "core/globals.h"
#include "core/logger.h"
#include "libs/localizer/Localizer.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "macro/pyengine.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "windows/macrowindow.h"
#include "windows/settingswindow.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

#include <utility>

// True when a tab is open; otherwise the "No Files" box.
static bool haveFile(Orvell* w, BoxService& boxes)
{
    if (w->tabs()->count() > 0)
        return true;
    const QString text = dictText(L"msg_NoFileOp");
    if (!text.isEmpty())
        boxes.message(w, BoxKind::Warning, QStringLiteral("No Files"), text);
    else
        boxes.message(w, BoxKind::Information, QStringLiteral("No Files"), QStringLiteral("There is no files oppended"));
    return false;
}

// Stores the editor text, parses it again and saves it; false after parse
// errors (one box each, parseBoxTitle) or a save that did not happen.
bool Orvell::prepareCopy(orv::TraceWriter& trace, bool withMessages)
{
    const int index = tabs()->currentIndex();
    // The parse and the save of the file in calculation wait for its end.
    if (refusedWhileRunning(index, "Clone or Duplicate"))
        return false;
    QPlainTextEdit* editor = currentEditor();
    setFileText(index, editor ? editor->toPlainText().toStdString() : std::string());
    if (withMessages)
        LogMessage("PM020", tabs()->tabText(index).toStdString(), "");
    const std::size_t before = messageList->size();
    trace.line(std::to_string(before));
    orvUpdate(index, "", false);
    if (messageList->size() > before) {
        trace.line("UPDATE ERROR");
        // As after a failed Reload: nothing of the earlier text's colours.
        freshHighlighter(index);
        const std::vector<std::string> added(messageList->begin() + static_cast<long>(before), messageList->end());
        for (std::size_t k = 0; k < added.size(); ++k) {
            trace.line(added[k]);
            boxes->message(this, BoxKind::Warning, parseBoxTitle(before + k), QString::fromStdString(added[k]));
        }
        return false;
    }
    if (withMessages)
        LogMessage("PM120", "", "");
    onSaveFile(-1);
    // A cancelled or failed save leaves the tab modified or without a file.
    // A new tab still new after the save had its Save As cancelled.
    const int current = tabs()->currentIndex();
    const std::size_t i = static_cast<std::size_t>(current);
    if (current < 0 || i >= openFilePaths.size() || openFilePaths[i].empty() || isNewTab(current) ||
        hasUnsavedEdits(current)) {
        trace.line("NOT SAVED");
        return false;
    }
    return true;
}

void Orvell::makeCopy(bool clone)
{
    if (!haveFile(this, *boxes))
        return;
    const QString who = sender() ? sender()->objectName() : QString();
    const bool atOnce = clone ? (who == "actionClone" || who == "instClone")
                              : (who == "actionDuplicate" || who == "instDuplicate");
    orv::TraceWriter trace(macroTracePath(clone ? "preClone.txt" : "preDuplicate.txt"), true);
    trace.line(who.toStdString());
    trace.line(std::string("START: ") + (atOnce ? "0" : "1"));
    if (!prepareCopy(trace, true))
        return;
    const int index = tabs()->currentIndex();
    // The parse just made is the text's: its names coloured, not parsed
    // again (the file's math lines run once for the action).
    showSymbols(index);
    trace.line("STANDART TEXT\n" + getFileText(index));
    const std::string macroText = TextUnBlock(index);
    trace.line("MACRO TEXT\n" + macroText);

    MacroWindow::setBoxes([svc = boxes](QWidget* parent, int kind, const QString& title, const QString& text,
                                        const QStringList& buttons) {
        const BoxKind k = kind == 2 ? BoxKind::Question : kind == 1 ? BoxKind::Information : BoxKind::Warning;
        return svc->message(parent, k, title, text, buttons);
    });
    auto* editor = new MacroWindow(index, "Orvell", macroText, clone, this);
    freeWhenClosed(editor);
    editor->setWindowFlag(Qt::Window);
    editor->setStyleSheet(QStringLiteral(" font-size: ") + QString::number(windowFontSize) + QStringLiteral("pt"));
    // A clone replaces the editor's own tab (by its id), whichever tab is
    // current when the copy is written.
    const int sourceId = tabId(index);
    connect(editor, &MacroWindow::FileCreated, this, [this, sourceId](std::string path, bool changeTabs, bool isClone) {
        if (isClone)
            openClone(path, sourceId, changeTabs);
        else
            onOpenFileStr(path, changeTabs, false);
    });
    // Process runs the editor's file, not whatever tab is current, with the
    // values the editor shows.
    const QPointer<MacroWindow> shown(editor);
    auto calculate = [this, sourceId, shown](bool isDef) {
        const int i = tabIndex(sourceId);
        if (i < 0 || !shown)
            return;
        // One calculation at a time: the editor's Process says so rather
        // than doing nothing while another runs.
        if (runBusy()) {
            refusedWhileRunning(runningTab(), "Process", shown.data());
            return;
        }
        tabs()->setCurrentIndex(i);
        const RunAsker outer =
            std::exchange(runAsker_, RunAsker{[shown] { return shown && shown->putValuesForRun(); }, shown.data()});
        onCalculate(isDef);
        runAsker_ = outer;
    };
    connect(this, &Orvell::FileSavedAs, editor, &MacroWindow::onFileSavedAs);
    connect(editor, &MacroWindow::ProcessDefault, this, calculate);
    connect(editor, &MacroWindow::ProcessList, this, calculate);
    // An open editor follows later font and language changes.
    if (settingsWindow) {
        connect(settingsWindow, &Settingswindow::FontChanged, editor, &MacroWindow::onFontChange);
        connect(settingsWindow, &Settingswindow::WFontChanged, editor, &MacroWindow::onWFontChange);
        connect(settingsWindow, &Settingswindow::LocaleChanged, editor, &MacroWindow::onLocale);
    }
    lastEditor = editor;
    if (atOnce) {
        LogMessage(clone ? "PM014" : "PM011", orv::fileName(openFilePaths[static_cast<std::size_t>(index)]), "");
        // A copy that could not be written leaves no hidden editor behind.
        if (!editor->onStartTextButton() && !editor->isVisible())
            editor->close();
    } else {
        LogMessage(clone ? "PM013" : "PM010", "", "");
        editor->show();
    }
}

void Orvell::processWithValues(const std::string& name, int tab)
{
    // The run's session files and record keep the values its data files got.
    // A tab before the run's may close meanwhile: the run's tab is found by
    // its id afterwards.
    const int id = tabId(tab);
    if (runAsker_.values())
        Process(name, tab);
    restoreFileValues(id);
}

void Orvell::restoreFileValues(int id)
{
    // After a stop the file's Python fails at once until the window waits
    // for the user again: the parse waits for that too, so the stop is said
    // once, not again by this parse.
    if (orv::PythonStopped()) {
        QTimer::singleShot(50, this, [this, id] { restoreFileValues(id); });
        return;
    }
    const int tab = tabIndex(id);
    // The tab's file, text and store stay as they are: the text the run was
    // parsed from is parsed again, with the file's own values.
    if (tab >= 0 && tab < static_cast<int>(fileTable.size()))
        orvUpdate(tab, "", false);
}

void Orvell::onCloneFile(bool) { makeCopy(true); }
void Orvell::onDuplicateFile(bool) { makeCopy(false); }

void Orvell::onClone()
{
    if (!haveFile(this, *boxes))
        return;
    orv::TraceWriter trace(macroTracePath("instClone.txt"), false);
    prepareCopy(trace, true);
}

void Orvell::onDuplicate()
{
    if (!haveFile(this, *boxes))
        return;
    orv::TraceWriter trace(macroTracePath("instDuplicate.txt"), false);
    prepareCopy(trace, false);
}

void Orvell::onShowDuplicate()
{
    const int index = tabs()->currentIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < lastCopies.size() &&
        !lastCopies[static_cast<std::size_t>(index)].empty()) {
        const std::string path = lastCopies[static_cast<std::size_t>(index)];
        for (int i = static_cast<int>(openFilePaths.size()) - 1; i >= 0; --i)
            if (openFilePaths[static_cast<std::size_t>(i)] == path && i < tabs()->count()) {
                tabs()->setCurrentIndex(i);
                return;
            }
        onOpenFileStr(path, true, false);
        return;
    }
    const QString text = dictText(L"msg_NoFile");
    if (!text.isEmpty())
        boxes->message(this, BoxKind::Warning, QStringLiteral("Show"), text);
    else
        boxes->message(this, BoxKind::Information, QStringLiteral("Show"), QStringLiteral("There is no file to show"));
}
