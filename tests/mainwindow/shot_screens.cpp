// Opens every child window of the real main window on a calculation of the
// shipped example, one at a time on a real X server, as a user first sees it,
// and keeps a picture of each: shot_screens <language> <folder>. Fails on a
// blank picture or a window that did not open.
#include "mwtest.h"
#include "textfit.h"

#include "core/globals.h"
#include "core/logger.h"
#include "mainwindow/Orvell.h"
#include "pyenv.h"
#include "windows/macrowindow.h"
#include "windows/propertytablemodel.h"
#include "windows/propertyviewer.h"
#include "windows/reportviewer.h"
#include "windows/roundingwindow.h"
#include "windows/settingswindow.h"
#include "windows/ui_settingswindow.h"
#include "windows/ui_propertyviewer.h"
#include "windows/ui_roundingwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QInputDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <functional>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

QString folder;
QString language;
int failures = 0;

// The screen captured with import, cut to the window's frame and kept as
// <name>_<language>.png.
void shoot(QWidget* window, const char* name)
{
    if (!window || !window->isVisible()) {
        std::fprintf(stderr, "FAIL: %s did not open\n", name);
        ++failures;
        return;
    }
    window->move(40, 40);
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window, orvtest::deadlineMs()))
        std::fprintf(stderr, "%s: not exposed yet\n", name);
    // The screen is captured until the window is drawn on it and stands
    // still over two captures, or the deadline passed.
    // Each language's run has its own capture: the two run side by side.
    const QString root = folder + "/screen_" + language + ".png";
    const QRect frame = window->frameGeometry();
    QImage screen;
    QImage before;
    int colours = -1;
    mwtest::shootRootUntil(root, screen, [&](const QImage& shot, int) {
        colours = mwtest::coloursIn(shot, frame, 2);
        const QImage now = shot.copy(frame);
        const bool still = now == before;
        before = now;
        return colours > 16 && still;
    });
    if (screen.isNull()) {
        ++failures;
        return;
    }
    const QImage picture = screen.copy(frame);
    const QString png = folder + "/" + name + "_" + language + ".png";
    picture.save(png);
    std::printf("%s: %dx%d, %d colours\n", qPrintable(png), picture.width(), picture.height(), colours);
    if (colours <= 16) {
        std::fprintf(stderr, "FAIL: %s is blank\n", name);
        ++failures;
    }
    QFile::remove(root);
}

// The top-level window of that object name that open() made.
QWidget* opened(const std::function<void()>& open, const char* name)
{
    const QWidgetList earlier = QApplication::topLevelWidgets();
    open();
    return mwtest::openedWindow(name, earlier);
}

// The texts a window cuts, seen on the real screen: none is allowed.
void whole(const char* name, const QStringList& cuts)
{
    if (cuts.isEmpty())
        return;
    std::fprintf(stderr, "FAIL: %s cuts %s\n", name, qPrintable(cuts.join("; ")));
    ++failures;
}

void shootAndClose(QWidget* window, const char* name, const std::function<QStringList()>& cuts = {})
{
    shoot(window, name);
    if (window && cuts)
        whole(name, cuts());
    if (window)
        window->close();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: shot_screens <language> <folder>\n");
        return 2;
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    language = QString::fromLocal8Bit(argv[1]);
    folder = QString::fromLocal8Bit(argv[2]);
    fs::create_directories(folder.toStdString());
    testenv::startPython();
    QTemporaryDir tmp;
    const std::string dir = mwtest::layRunProgramFolder(tmp.path().toStdString());
    for (const char* sub : {"scripts", "templates"})
        fs::copy(mwtest::runtimeDir() + "/" + sub, dir + "/" + sub, fs::copy_options::recursive);
    fs::create_directories(dir + "/temp");
    // After the first start: the configured font sizes hold.
    mwtest::writeFile(dir + "/styles/launch.txt", "");
    buildMessageTable();
    auto boxes = mwtest::freshWindowState();
    mwtest::useShippedLanguage(dir, language.toStdString());

    const std::string work = mwtest::layWorkFolder(tmp.path().toStdString());
    fs::copy_file(dir + "/Sample/example.orv", work + "/example.orv");
    Orvell w(std::string(), nullptr);
    w.move(0, 0);
    w.show();
    w.onOpenFileStr(work + "/example.orv");
    if (!QTest::qWaitForWindowExposed(&w, orvtest::deadlineMs())) {
        std::fprintf(stderr, "FAIL: the main window is not shown\n");
        return 1;
    }

    // One calculation with the example processor, chosen in the run's chooser.
    w.onCalculate(true);
    if (auto* chooser = qobject_cast<QInputDialog*>(boxes->openDialog.data())) {
        chooser->setTextValue(QStringLiteral("example"));
        chooser->accept();
    }
    if (!orvtest::waitUntil([&] { return !w.tabSessions[0].empty(); })) {
        std::fprintf(stderr, "FAIL: the example did not run\n");
        for (const auto& r : boxes->records)
            std::fprintf(stderr, "  box %s: %s\n", qPrintable(r.title), qPrintable(r.text));
        return 1;
    }

    // The property viewer with every section ticked and the chart of a number property.
    w.onShowPropertiesLast();
    auto* viewer = w.findChild<PropertyViewer*>();
    if (viewer) {
        for (QCheckBox* c : {viewer->ui->variablesCheck, viewer->ui->timeCheck, viewer->ui->sizeCheck})
            c->click();
        for (int r = 0; r < viewer->model()->rowCount(); ++r) {
            const QString type = viewer->model()->text(r, 3);
            if (type == QLatin1String("real") || type == QLatin1String("int")) {
                viewer->ui->PropertyTable->setCurrentIndex(viewer->model()->index(r, 6));
                break;
            }
        }
        viewer->ui->graphButton->click();
        if (!orvtest::waitUntil([&] { return viewer->ui->label_2->isVisible(); })) {
            std::fprintf(stderr, "FAIL: no chart in the property viewer\n");
            ++failures;
        }
    }
    shootAndClose(viewer, "propertyviewer", [&] { return textfit::cutTable(viewer->ui->PropertyTable, {0, 1, 2, 3, 4}); });

    w.onSettingsOpen();
    shootAndClose(w.settingsWindow, "settings", [&] {
        return textfit::cutItems(w.settingsWindow->ui->listWidget) + textfit::cutTable(w.settingsWindow->propertyTable, {0});
    });

    for (QAction* action : {w.ui.actionClone_File, w.ui.actionDuplicate_File}) {
        w.lastEditor = nullptr;
        action->trigger();
        shootAndClose(w.lastEditor, action == w.ui.actionClone_File ? "clone" : "duplicate",
                      [&] { return textfit::cutTable(w.lastEditor->table, {0, 1}); });
    }

    w.onRoundWind();
    auto* rounding = w.findChild<RoundingWindow*>();
    if (rounding) {
        rounding->ui->inputLine->setText(QStringLiteral("math.pi*2"));
        rounding->ui->absLine->setText(QStringLiteral("0.05"));
        rounding->onAbsErrUpdate();
        rounding->onResultUpdate();
    }
    shootAndClose(rounding, "rounding");

    shootAndClose(opened([&] { w.onGraphChose(); }, "graphchoseClass"), "graphchose");
    auto* reports = qobject_cast<ReportViewer*>(opened([&] { w.onReportViewer(); }, "ReportViewer"));
    shootAndClose(reports, "reportviewer", [&] {
        QTableWidget* t = reports->reportTable;
        QStringList cuts = textfit::cutTable(t, {0, 1});
        if (t->viewport()->height() < 10 * t->verticalHeader()->defaultSectionSize())
            cuts << QStringLiteral("room for fewer than ten reports");
        return cuts;
    });
    w.onProcHelp();
    QTableWidget* processors = w.infoTable;
    shootAndClose(processors ? processors->window() : nullptr, "processors", [&] { return textfit::cutTable(processors, {0}); });

    // File > New with Qt's own dialog, shot while it waits for the choice.
    w.boxes = std::make_shared<QtBoxService>();
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        shoot(dialog, "newfile");
        if (QListView* list = dialog ? dialog->findChild<QListView*>() : nullptr)
            whole("newfile", textfit::cutItems(list));
        else
            whole("newfile", {QStringLiteral("no list of templates")});
        if (auto* input = qobject_cast<QInputDialog*>(dialog))
            input->accept();
        else if (dialog)
            dialog->close();
    });
    w.onNewFile();
    w.boxes = boxes;
    if (w.tabs()->count() != 2) {
        std::fprintf(stderr, "FAIL: File > New opened no tab\n");
        ++failures;
    }
    return failures ? 1 : 0;
}
