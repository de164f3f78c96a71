// Starting a single calculation from the window: the processor choice, the
// run bound to its tab, and the window's state while a processor runs.
#include "mainwindow/Orvell.h"
#include "runs/runtexts.h"

#include "core/globals.h"
#include "core/logger.h"
#include "libs/bridge/KelApi.h"
#include "libs/localizer/Localizer.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "runs/runmessages.h"

#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <utility>

void Orvell::runBox(RunBoxKind kind, const std::string& title, const std::string& text)
{
    // The box waits for the user, whose actions meanwhile are not the run's.
    const runs::OthersLogging others;
    // The run has ended: a question about stopping it is no longer so.
    if (title == "Task Complete" || title == "Task Failed")
        boxes->withdrawAsks();
    boxes->message(boxOwner(), kind == RunBoxKind::Information ? BoxKind::Information : BoxKind::Warning,
                   QString::fromStdString(title), QString::fromStdString(text));
}

void Orvell::runStarted(const RunProgress& progress)
{
    // No second run while a processor runs. The optimum search is never
    // enabled, so it is neither switched off nor on. Tabs stay closable: the
    // run's own tab asks to stop the run first (onTabClosure).
    for (QAction* a : {procF, packProcess, ui.actioncalcl, ui.actionPacket})
        if (a)
            a->setEnabled(false);
    const QString session = QString::fromStdString(progress.session);
    QString text;
    if (progress.packet)
        text = dictTextOr(L"msg_RunningPacket", "Running session %1: its packet program").arg(session);
    else if (progress.runs > 0)
        text = dictTextOr(L"msg_RunningBatch", "Running session %1, run %2 of %3")
                   .arg(session, QString::number(progress.run), QString::number(progress.runs));
    else
        text = dictTextOr(L"msg_RunningSession", "Running session %1").arg(session);
    runStatus_ = text;
    statusBar()->showMessage(text);
}

void Orvell::keepRunStatus(const QString& shown)
{
    // A menu entry's status tip replaces the run's text while the pointer is
    // on it; the run's text comes back when the tip goes.
    if (shown.isEmpty() && !runStatus_.isEmpty())
        statusBar()->showMessage(runStatus_);
}

bool Orvell::refusedWhileRunning(int tab, const char* what, QWidget* asker)
{
    if (tab < 0 || tab != runningTab())
        return false;
    const QString running = ui.tabWidget->tabText(tab);
    LogMessage("PM023", what, running.toStdString());
    // One box at a time: a refusal while one stands is in the log only.
    if (refusalStanding_)
        return true;
    refusalStanding_ = true;
    boxes->ask(asker ? asker : this, BoxKind::Information, QStringLiteral("Calculation"),
               dictTextOr(L"msg_RunRefused", "The file %1 is being calculated: this is possible when the calculation "
                                             "has ended.")
                   .arg(running),
               {QStringLiteral("OK")}, [this](const QString&) { refusalStanding_ = false; });
    return true;
}

void Orvell::askToStopRunOfTab(int index)
{
    const int id = tabId(index);
    // The run is being stopped already: its tab closes once it has ended.
    if (stopRequested()) {
        closeTabAfterRun_ = id;
        return;
    }
    // Asked already: that question stands.
    if (stopQuestion)
        return;
    stopQuestion = true;
    boxes->ask(this, BoxKind::Question, QStringLiteral("Stop Calculation"),
               dictTextOr(L"msg_StopRunTab", "The file %1 is being calculated. Stop the calculation and close its tab?")
                   .arg(ui.tabWidget->tabText(index)),
               {QStringLiteral("No"), QStringLiteral("Yes")}, [this, id](const QString& answer) {
                   stopQuestion = false;
                   if (answer != QLatin1String("Yes"))
                       return;
                   const int now = tabIndex(id);
                   if (now >= 0 && now == runningTab()) {
                       closeTabAfterRun_ = id;
                       stopRun();
                       return;
                   }
                   // The run ended while the question stood: the tab closes as asked.
                   closeTabLater(id);
               });
}

void Orvell::closeTabLater(int id)
{
    QTimer::singleShot(0, this, [this, id] {
        const int i = tabIndex(id);
        if (i >= 0)
            onTabClosure(i);
    });
}

void Orvell::runEnded()
{
    for (QAction* a : {procF, packProcess, ui.actioncalcl, ui.actionPacket})
        if (a)
            a->setEnabled(true);
    runStatus_.clear();
    statusBar()->clearMessage();
}

bool Orvell::reparseTab(int tab, bool batch)
{
    auto* editor = qobject_cast<QPlainTextEdit*>(ui.tabWidget->widget(tab));
    if (!editor)
        return false;
    setFileText(tab, editor->toPlainText().toStdString());
    const std::size_t before = messageList->size();
    // An empty directive character: the parse takes it from the text and
    // only then re-creates the macro variables. With the batch flag,
    // proc_make runs per iteration instead of here.
    orvUpdate(tab, "", batch);
    if (messageList->size() > before) {
        // As after a failed Reload: nothing of the earlier text's colours.
        freshHighlighter(tab);
        for (std::size_t i = before; i < messageList->size(); ++i)
            boxes->message(boxOwner(), BoxKind::Warning, parseBoxTitle(i),
                        QString::fromStdString(GetMessageAt(static_cast<int>(i))));
        return false;
    }
    return true;
}

void Orvell::runOnTab(QPlainTextEdit* editor, const QString& name, bool batch)
{
    const int tab = editor ? ui.tabWidget->indexOf(editor) : -1;
    if (tab < 0) {
        LogMessage("PE027", name.toStdString(), "");
        return;
    }
    if (runBusy())
        return;
    // The header values are the run's tab's, whatever tab is current now:
    // a parse of another tab would leave its header values (job id, doc
    // blocks, output mode) to this run. A parse that fails or is stopped
    // ends the run there, its boxes said.
    if (!reparseTab(tab, batch))
        return;
    if (!batch)
        showSymbols(tab);
    CKelApi::SetCurrentFile(tab);
    startRun(name.toStdString(), tab, batch);
}

void Orvell::startRun(const std::string& name, int tab, bool batch)
{
    if (batch)
        PacketProcess(name, tab);
    else if (runAsker_.values)
        processWithValues(name, tab);
    else
        Process(name, tab);
    // Scripts started later work on the tab the user sees.
    CKelApi::SetCurrentFile(ui.tabWidget->currentIndex());
    assertTabState("run");
    if (lastRunStopped())
        statusBar()->showMessage(dictTextOr(L"msg_RunStopped", "The calculation was stopped at your request"));
    if (closeAfterRun) {
        closeAfterRun = false;
        closeTabAfterRun_ = 0;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    if (closeTabAfterRun_) {
        closeTabLater(closeTabAfterRun_);
        closeTabAfterRun_ = 0;
    }
}

void Orvell::askToStopRun()
{
    // Asked already: the question stands, or the window closes when the
    // stopped run has ended.
    if (stopRequested() || stopQuestion)
        return;
    stopQuestion = true;
    boxes->ask(this, BoxKind::Question, QStringLiteral("Stop Calculation"),
               dictTextOr(L"msg_StopRun", "A calculation is running. Stop it and close the window?"),
               {QStringLiteral("No"), QStringLiteral("Yes")}, [this](const QString& answer) {
                   stopQuestion = false;
                   if (answer != QLatin1String("Yes"))
                       return;
                   if (runningTab() >= 0) {
                       closeAfterRun = true;
                       stopRun();
                       return;
                   }
                   // The run ended while the question stood: the window closes as asked.
                   QTimer::singleShot(0, this, &QWidget::close);
               });
}

QInputDialog* Orvell::newProcessorChooser(const QStringList& items)
{
    auto* dialog = new QInputDialog(boxOwner());
    // Each start makes a new chooser; closing it frees it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QInputDialog::UseListViewForComboBoxItems);
    dialog->setComboBoxItems(items);
    dialog->setWindowTitle(QStringLiteral("Chose processor"));
    return dialog;
}

void Orvell::onCalculate(bool isDef)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "onCalculate.txt"), false);
    if (runBusy())
        return;
    const int tab = ui.tabWidget->currentIndex();
    if (tab >= 0 && ui.tabWidget->tabText(tab) == QLatin1String("untitled.txt")) {
        boxes->message(boxOwner(), BoxKind::Warning, QStringLiteral("No File"), QStringLiteral("There is no valid file to Process"));
        return;
    }
    if (tab < 0 || ui.tabWidget->count() == 0) {
        const QString s = dictText(L"msg_NoFileOp");
        if (!s.isEmpty())
            boxes->message(boxOwner(), BoxKind::Warning, QStringLiteral("No Files"), s);
        else
            boxes->message(boxOwner(), BoxKind::Information, QStringLiteral("No Files"), QStringLiteral("There is no files oppended"));
        return;
    }
    auto* editor = qobject_cast<QPlainTextEdit*>(ui.tabWidget->widget(tab));
    trace.line("TAB " + std::to_string(tab));
    // The parse is the text's: its names are coloured from it, not from a
    // second parse (the file's math lines run once for the action).
    if (!reparseTab(tab))
        return;
    showSymbols(tab);
    const std::string ext = fileExt;

    if (!isDef) {
        if (defaultProc == "NULL" && !procNames.empty())
            defaultProc = procNames.front();
        if (defaultProc != "NULL" && processors.count(defaultProc)) {
            trace.line("DEFAULT " + defaultProc);
            startRun(defaultProc, tab, false);
            return;
        }
    }

    QStringList items;
    for (const auto& [name, info] : processors)
        if (info.fileDef == ext)
            items << QString::fromStdString(name);
    if (items.isEmpty()) {
        boxes->message(boxOwner(), BoxKind::Warning, QStringLiteral("Processor"),
                    dictTextOr(L"msg_NoProcessor", "There are no processors for this file"));
        return;
    }
    for (const std::string& name : procNames)
        items << QString::fromStdString(name);

    QInputDialog* dialog = newProcessorChooser(items);
    const QString family = font().family();
    const bool fallback = windowFontSize == 0;
    const QString n = QString::number(fallback ? defaultFontSize : windowFontSize);
    QString sheet;
    for (const char* widget : {"QLabel", "QLineEdit", "QPushButton"})
        sheet += QString::fromLatin1(widget) + "{font - size: " + n + "px;font - weight:normal;font - family:" + family
            + (fallback ? "}" : ";}");
    dialog->setStyleSheet(sheet);
    // The dialog belongs to the tab it was opened for.
    QPointer<QPlainTextEdit> owner(editor);
    // A macro editor's values go with the choice it asked for.
    connect(dialog, &QInputDialog::textValueSelected, this,
            [this, owner, asker = runAsker_](const QString& name) {
                const RunAsker outer = std::exchange(runAsker_, asker);
                runOnTab(owner.data(), name, false);
                runAsker_ = outer;
            });
    boxes->showDialog(dialog);
}
