// Shows the duplicate editor of the shipped example on a real X server and
// captures the screen: shot_macroed <language> <png>. Fails on a blank
// picture or a button of the row that is not on screen.
#include "mwtest.h"

#include "core/globals.h"
#include "core/logger.h"
#include "mainwindow/Orvell.h"
#include "pyenv.h"
#include "windows/macrowindow.h"
#include "windows/ui_macrowindow.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: shot_macroed <language> <png>\n");
        return 2;
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const std::string language = argv[1];
    const QString png = QString::fromLocal8Bit(argv[2]);
    testenv::startPython();
    QTemporaryDir tmp;
    const std::string dir = mwtest::layProgramFolder(tmp.path().toStdString());
    std::filesystem::create_directories(dir + "/scripts");
    buildMessageTable();
    auto boxes = mwtest::freshWindowState();
    mwtest::useShippedLanguage(dir, language);

    // The example as the user opens it: a copy outside the program folder.
    const std::string work = mwtest::layWorkFolder(tmp.path().toStdString());
    std::filesystem::copy_file(dir + "/Sample/example.orv", work + "/example.orv");
    Orvell w(std::string(), nullptr);
    w.onOpenFileStr(work + "/example.orv");
    w.move(0, 0);
    w.show();
    w.ui.actionDuplicate_File->trigger();
    MacroWindow* ed = w.lastEditor;
    if (!ed || !ed->isVisible()) {
        std::fprintf(stderr, "FAIL: no editor shown\n");
        for (const auto& r : boxes->records)
            std::fprintf(stderr, "  box %s: %s\n", qPrintable(r.title), qPrintable(r.text));
        return 1;
    }
    ed->move(120, 80);
    ed->raise();
    ed->activateWindow();
    if (!QTest::qWaitForWindowExposed(ed, orvtest::deadlineMs())) {
        std::fprintf(stderr, "FAIL: editor not exposed\n");
        return 1;
    }
    // Each button of the row on screen, with its text drawn (more than one
    // colour inside it); the screen is captured until they are, or the
    // deadline passed.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    auto buttonsSeen = [&](const QImage& image, bool report) {
        bool all = true;
        for (QPushButton* b : {ed->ui->pushButton, ed->ui->checkButton, ed->ui->startButton, ed->ui->processButton,
                               ed->ui->processPButton}) {
            const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
            const bool seen = b->isVisible() && screen.contains(r) && r.width() > 10 && mwtest::coloursIn(image, r, 1) > 2;
            if (report)
                std::printf("  button %s \"%s\" %dx%d+%d+%d: %s\n", qPrintable(b->objectName()), qPrintable(b->text()),
                            r.width(), r.height(), r.x(), r.y(), seen ? "visible" : "NOT VISIBLE");
            all = all && seen;
        }
        return all;
    };
    QImage image;
    int colours = -1;
    mwtest::shootRootUntil(png, image, [&](const QImage& shot, int n) {
        colours = n;
        return n > 16 && buttonsSeen(shot, false);
    });
    if (colours < 0)
        return 1;
    std::printf("screenshot: %s, %d colours, editor %dx%d at %d,%d, %d rows, name %s\n", argv[2],
                colours, ed->width(), ed->height(), ed->x(), ed->y(), ed->table->rowCount(),
                qPrintable(ed->ui->lineEdit->text()));
    const bool ok = buttonsSeen(image, true) && colours > 16 && ed->table->rowCount() > 0;
    if (!ok) {
        std::fprintf(stderr, "FAIL: blank screen or a button off screen\n");
        return 1;
    }
    return 0;
}
