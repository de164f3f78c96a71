// Opening, highlighting, saving and closing a 100,000-line deck with 300
// macros through the real window: lines/s of the opening, time of the save.
#include "benchprogram.h"
#include "core/globals.h"
#include "core/logger.h"
#include "highlight/orvhighlight.h"
#include "mainwindow/Orvell.h"
#include "mainwindow/boxservice.h"
#include "mainwindow/environs.h"
#include "platform/paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

// Writes a deck, then opens, edits, saves and closes it in one window, timing the opening and the
// save. The exit code is 0 only if the save succeeded and closing the tab destroyed the editor.
int main(int argc, char** argv)
{
    // Has to come before QApplication is constructed, which is when Qt chooses its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString();
    benchprogram::lay(dir, {"configs", "LANG", "syntax", "styles"}, true);

    const int lines = 100000;
    // The deck lies beside the temporary folder, not in it, so QTemporaryDir does not delete it
    // and it is removed by hand at the end.
    const std::string deck = dir + "/../deck.orv";
    {
        std::ofstream out(deck);
        out << "@@orvell type=auto ext=txt\n@@mtype\n";
        for (int m = 0; m < 300; ++m)
            out << "v" << m << " real\n";
        out << "@@edit\n";
        for (int m = 0; m < 300; ++m)
            out << "v" << m << " " << m << ".5 \" value " << m << "\n";
        out << "@@datafile_1 ext=inp\n";
        // The 99,394 rows name v0 to v299 in turn, so each macro is used some 331 times.
        for (int i = 0; i < lines - 606; ++i)
            out << i << ", v" << (i % 300) << ", 1.0, 2.0\n";
        out << "@@end\n";
    }
    auto window = std::make_unique<Orvell>(std::string(), nullptr);
    window->show();
    // Handles the events of showing the window before the clock starts, so that they do not count
    // as opening time.
    app.processEvents();

    QElapsedTimer t;
    t.start();
    const std::clock_t cpu = std::clock();
    window->onOpenFileStr(deck);
    app.processEvents();   // the delayed colouring, if any is left
    const double openS = t.nsecsElapsed() / 1e9;
    // On a shared machine the processor time tells more than the wall clock.
    const double cpuS = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    auto* editor = qobject_cast<QPlainTextEdit*>(window->tabs()->widget(0));
    std::printf("open + highlight: %.3f s, %.0f lines/s (%d blocks); processor time %.3f s\n", openS, lines / openS,
                editor ? editor->document()->blockCount() : -1, cpuS);

    editor->appendPlainText(QStringLiteral("// edited"));
    t.restart();
    const bool saved = window->saveTab(0);
    std::printf("save: %.3f s (%s)\n", t.nsecsElapsed() / 1e9, saved ? "ok" : "failed");

    // A QPointer turns null when its object is destroyed. It is read right after the closing, so
    // an editor merely queued for deletion would still count as alive.
    QPointer<QPlainTextEdit> watch(editor);
    window->onTabClosure(0);
    std::printf("closing frees the editor: %s\n", watch.isNull() ? "yes" : "NO");
    std::remove(deck.c_str());
    return watch.isNull() && saved ? 0 : 1;
}
