// The main window's constructor: interpreter start and the start file's tab.
#include <QApplication>
#include <QTabWidget>
#include <QtTest>

#include "core/globals.h"
#include "core/logger.h"
#include "libs/bridge/KelApi.h"
#include "libs/config/cfg_parser.h"
#include "macro/macroglobals.h"
#include "macro/pyengine.h"
#include "mainwindow/ConfigBox.h"
#include "mainwindow/Orvell.h"
#include "mainwindow/boxservice.h"
#include "mainwindow/environs.h"
#include "platform/paths.h"
#include "testutil.h"
#include "tests/mainwindow/pystop.h"
#include "tests/support/deadline.h"

#include <QWindow>

#include <cstdlib>
#include <fstream>
#include <memory>

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        tmp = std::make_unique<orvtest::TempDir>();
        dir = tmp->path();
        programDir = dir;
        logPath = dir + "/launch";
        orv::makeFolders(logPath);
        orv::makeFolders(dir + "/logs");
        // A program folder has its configuration: the window reads its registries.
        orv::makeFolders(dir + "/configs");
        std::ofstream(dir + "/configs/UsrConfig.json") << "{\n\tViewers : {\n\t},\n\tProcessors : {\n\t},\n}\n";
        programLogPath = dir + "/logs/error_log.txt";
        buildMessageTable();
        setProgramLogPath(logPath + "/program_log.txt");
        boxes = std::make_shared<ScriptedBoxService>();
        BoxService::install(boxes);
        EnvironsProbes& probes = EnvironsProbes::current();
        probes.gmsh = [](const std::string&) { return true; };
        probes.python = [] { return true; };
        probes.plotting = [](const std::string&) { return true; };
    }

    void startFileOpensInATab()
    {
        const std::string path = dir + "/deck.orv";
        std::ofstream(path) << "@@orvell type=auto\n@@end\nline\n";
        Orvell window(path, nullptr);
        QVERIFY(pyStarted());
        QCOMPARE(window.tabs()->count(), 1);
        QCOMPARE(fileTable.size(), std::size_t(1));
        QCOMPARE(fileTable[0].text, std::string("@@orvell type=auto\n@@end\nline\n"));
        QCOMPARE(openFilePaths[0], path);
        QCOMPARE(CKelApi::CurrentFile(), 0);
        QVERIFY(defaultFontSize > 0);
    }

    void missingStartFileOpensNothing()
    {
        const std::size_t before = messageList->size();
        Orvell window(dir + "/absent.orv", nullptr);
        QCOMPARE(window.tabs()->count(), 0);
        // The opening line and the failure, which a box shows (the
        // registries read at construction may report their own).
        QVERIFY(messageList->size() >= before + 2);
        QVERIFY(messageList->at(messageList->size() - 2).find("absent.orv") != std::string::npos);
        QCOMPARE(boxes->records.back().title, QStringLiteral("Error"));
        QCOMPARE(boxes->records.back().text, QString::fromStdString(messageList->back()));
    }

    // At start-up the window shows first, then the start file opens. A math
    // line of it that never ends is stopped from the box: the opening's
    // parse fails with the file's name and line, and the tab stays for the
    // user to mend the file.
    void startFileWhosePythonNeverEndsOpensAfterTheWindow()
    {
        const std::string path = dir + "/spin.orv";
        const std::string text = "@@orvell type=mono ext=txt\n@@mtype\na int\n@@edit\na 1\n@@math\n"
                                 "b = sum(1 for _ in iter(int, 1)) \" never ends\n@@end\nvalue {b}\n";
        std::ofstream(path) << text;
        boxes->records.clear();
        Orvell window(std::string(), nullptr);
        window.show();
        window.openStartFile(path);
        QCOMPARE(window.tabs()->count(), 0);
        bool shownFirst = false;
        PythonStopper stopper(window);
        stopper.whileRunning = [&] {
            shownFirst = window.isVisible() && window.windowHandle() && window.windowHandle()->isExposed();
        };
        ORV_TRY_VERIFY(stopper.presses == 1 && window.tabs()->count() == 1);
        QVERIFY(shownFirst);
        QVERIFY(stopper.firstBoxAfter >= PythonStopWatch::kBoxAfter);
        ORV_TRY_VERIFY(boxes->records.size() >= 2);
        QCOMPARE(boxes->records[0].what + ":" + boxes->records[0].title, QStringLiteral("dialog:Python"));
        QCOMPARE(boxes->records[1].title, QStringLiteral("Text Error"));
        const QString message = boxes->records[1].text;
        QVERIFY2(message.contains("Python was stopped at your request after"), qPrintable(message));
        QVERIFY2(message.contains("at line 7 of spin.orv: b = sum(1 for _ in iter(int, 1))"), qPrintable(message));
        QCOMPARE(fileTable[0].text, text);
        ORV_TRY_VERIFY(!orv::PythonStopped());
    }

    // The configuration library's fatal error comes up as a box of the
    // application, through the box service.
    void unreadableConfigurationShowsABox()
    {
        const std::string path = dir + "/broken.json";
        std::ofstream(path) << "{ LaunchParams : ";
        installConfigMessageBox();
        boxes->records.clear();
        const std::wstring wpath(path.begin(), path.end());
        bool thrown = false;
        try {
            CfgParser cfg(wpath.c_str(), L"Orvell", L"RU");
        } catch (...) {
            thrown = true;
        }
        setCordaneMessageBox(nullptr);
        QVERIFY(thrown);
        QCOMPARE(boxes->records.size(), std::size_t(1));
        QCOMPARE(boxes->records[0].what, QStringLiteral("warning"));
        QVERIFY2(boxes->records[0].title.contains("Orvell"), qPrintable(boxes->records[0].title));
        QVERIFY(!boxes->records[0].text.isEmpty());
        showPendingConfigBoxes(); // nothing waited: returns at once
    }

    void cleanupTestCase() { tmp.reset(); }

private:
    std::unique_ptr<orvtest::TempDir> tmp;
    std::string dir;
    std::shared_ptr<ScriptedBoxService> boxes;
};

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
