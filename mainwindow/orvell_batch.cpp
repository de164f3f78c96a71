// Starting a batch run from the window: the processor choice and the run
// bound to the tab it was started for.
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

#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>

// Takes a batch request through a chain of checks and then starts it in one of two ways. A busy
// run, an untitled or missing tab, or a failed reparse ends it early. With isDef false and a known
// default processor the run starts at once; otherwise a modeless chooser offers the processors
// that match the file's extension, and the run starts later from its signal, after this function
// has returned.
void Orvell::onPacketCalculate(bool isDef)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "onCalculate.txt"), false);
    if (runBusy())
        return;
    const int tab = ui.tabWidget->currentIndex();
    if (tab >= 0 && ui.tabWidget->tabText(tab) == QLatin1String("untitled.txt")) {
        const QString text = dictText(L"msg_NoFile");
        if (!text.isEmpty())
            boxes->message(boxOwner(), BoxKind::Information, QStringLiteral("No File"), text);
        else
            boxes->message(boxOwner(), BoxKind::Warning, QStringLiteral("No File"), QStringLiteral("There is no valid file to Process"));
        return;
    }
    if (tab < 0 || ui.tabWidget->count() == 0) {
        boxes->message(boxOwner(), BoxKind::Information, QStringLiteral("No Files"),
                    dictTextOr(L"msg_NoFileOp", "There is no files oppended"));
        return;
    }
    // Kept because the chooser answers later: by then the tab index may mean another file, while
    // the editor still identifies the tab the batch was asked for.
    auto* editor = qobject_cast<QPlainTextEdit*>(ui.tabWidget->widget(tab));
    trace.line("BATCH TAB " + std::to_string(tab));
    if (!reparseTab(tab, true))
        return;
    CKelApi::SetCurrentFile(tab);

    if (!isDef) {
        // "NULL" is the text that marks no default. The first processor name then becomes the
        // default and stays so for later calls, even if the lookup below does not find it.
        if (defaultProc == "NULL" && !procNames.empty())
            defaultProc = procNames.front();
        // A default name that is not among the processors is not an error; control goes on to the
        // chooser.
        if (defaultProc != "NULL" && processors.count(defaultProc)) {
            trace.line("DEFAULT " + defaultProc);
            startRun(defaultProc, tab, true);
            return;
        }
    }

    QStringList items;
    for (const auto& [name, info] : processors)
        if (info.fileDef == fileExt)
            items << QString::fromStdString(name);
    if (items.isEmpty()) {
        const QString text = dictText(L"msg_NoProcessor");
        if (!text.isEmpty())
            boxes->message(boxOwner(), BoxKind::Information, QStringLiteral("Processor"), text);
        else
            boxes->message(boxOwner(), BoxKind::Warning, QStringLiteral("Processor"),
                        QStringLiteral("There are no processors for this file"));
        return;
    }

    QInputDialog* dialog = newProcessorChooser(items);
    // A window font size of 0 means none is set: with a default of 14, n becomes "14".
    const QString n = QString::number(windowFontSize == 0 ? defaultFontSize : windowFontSize);
    // The pointer turns null if the editor is deleted while the chooser stands, so the slot never
    // passes on a dangling one.
    QPointer<QPlainTextEdit> owner(editor);
    // Queued: the chooser has closed before the batch starts.
    connect(dialog, &QInputDialog::textValueSelected, this,
            [this, owner](const QString& name) { runOnTab(owner.data(), name, true); }, Qt::QueuedConnection);
    const QString family = font().family();
    QString sheet;
    for (const char* widget : {"QLabel", "QLineEdit", "QPushButton", "QListView"})
        sheet += QString::fromLatin1(widget) + "{font - size: " + n + "px;font - weight:normal;font - family:" + family
            + ";}";
    dialog->setStyleSheet(sheet);
    // Returns at once, so the connection and the style must be in place before it.
    boxes->showDialog(dialog);
}

bool Orvell::onMacroProcess(bool isClone, bool isTab, std::string procMode)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "onStartTextButton.txt"), false);
    return false;
}
