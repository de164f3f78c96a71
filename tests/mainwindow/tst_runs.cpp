// Starting single calculations from the window, offscreen, with the shipped
// processors, the real embedded Python and a temporary program folder.
#include "mwtest.h"

#include "core/globals.h"
#include "core/logger.h"
#include "libs/bridge/KelApi.h"
#include "macro/macroglobals.h"
#include "mainwindow/Orvell.h"
#include "pyenv.h"
#include "pystop.h"
#include "macro/pyengine.h"
#include "runs/sessionresult.h"
#include "windows/macrowindow.h"
#include "windows/ui_macrowindow.h"
#include "windows/roundingwindow.h"
#include "windows/ui_roundingwindow.h"

#include <QInputDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QAbstractButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <QtTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qwindowsysteminterface.h>
#include <QSignalSpy>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "testutil.h"

using namespace mwtest;
namespace fs = std::filesystem;

namespace {

QPlainTextEdit* editorOfTab(Orvell& w, int tab) { return qobject_cast<QPlainTextEdit*>(w.tabs()->widget(tab)); }

// Opens path in a new tab of w; true when a tab was added.
bool openTab(Orvell* w, const std::string& path)
{
    const int before = w->tabs()->count();
    w->onOpenFileStr(path);
    return w->tabs()->count() == before + 1;
}

// A processor that waits (30 s at most) for the test's "go" in its folder or
// the folder above, then runs the example processor.
const char* const kWaitGo = "#!/bin/sh\nn=0\n"
                            "while [ ! -e \"$1/go\" ] && [ ! -e \"$1/../go\" ] && [ $n -lt 600 ]; do\n"
                            "  sleep 0.05; n=$((n + 1))\ndone\n"
                            "exec /bin/sh \"$(dirname \"$0\")/example.sh\" \"$@\"\n";

// The messages logged since before, without their time of day.
QStringList messagesSince(std::size_t before)
{
    QStringList out;
    for (std::size_t i = before; i < messageList->size(); ++i)
        out << QString::fromStdString(MessageWithoutTime((*messageList)[i]));
    return out;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class RunsWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    std::string dir;
    std::shared_ptr<ScriptedBoxService> boxes;

    std::unique_ptr<Orvell> build()
    {
        auto w = std::make_unique<Orvell>("");
        w->processors["sleeper"] = ProcInfo(9, "sleeper", "slp", "sleeper.sh", "NONE", "S", "S", 0, 1, {"slp"}, false, "");
        w->processors["waitgo"] = ProcInfo(9, "waitgo", "wg", "waitgo.sh", "NONE", "S", "S", 0, 1, {"wg"}, false, "");
        return w;
    }
    std::string file(const std::string& name, const std::string& text)
    {
        return writeIn(dir + "/files", name, text);
    }
    QStringList seen() const
    {
        return boxTitles(*boxes);
    }
    // The file whose presence ends the Python of slowDeckWindow's deck.
    std::string pythonGo() const { return dir + "/python-go"; }
    // A window, shown, whose one tab's data file takes Python until the test
    // makes pythonGo(); null when it cannot be shown.
    std::unique_ptr<Orvell> slowDeckWindow()
    {
        auto w = build();
        fs::remove(pythonGo());
        const std::string deck = "@@orvell type=mono ext=txt\n@@func\ndef slow():\n    import os\n"
                                 "    while not os.path.exists('" + pythonGo() + "'):\n"
                                 "        pass\n    return 1\n@@proc default=1\n1 example E\n@@end\nvalue {slow()}\n";
        if (!openTab(w.get(), file("slow.txt", deck)))
            return nullptr;
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }
    // A tab h.txt, shown, whose macro editor (open) checks a value of h
    // with a loop that never ends above 100.
    QPointer<MacroWindow> loopingCheckEditor(Orvell& w)
    {
        if (!openTab(&w, file("h.txt", "@@orvell type=auto ext=txt\n@@mtype\nh real 0.001 0.0\n"
                                         "@@edit\nh 0.5 \" height\n@@func2\ndef edit_proof():\n"
                                         "    while h > 100:\n        pass\n    return ''\n@@end\nh\n")))
            return nullptr;
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return nullptr;
        w.onDuplicateFile(false);
        return w.lastEditor;
    }

private slots:
    void initTestCase()
    {
        testenv::startPython();
        QVERIFY(tmp.isValid());
        buildMessageTable();
    }

    void init()
    {
        dir = layRunProgramFolder(tmp.path().toStdString());
        writeFile(dir + "/processors/static/sleeper.sh", "#!/bin/sh\nsleep 2\n");
        writeFile(dir + "/processors/static/waitgo.sh", kWaitGo);
        boxes = freshWindowState();
    }

    void defaultProcessorRunsWithoutDialog()
    {
        auto w = build();
        QVERIFY(openTab(w.get(), file("a.txt", "@@orvell type=mono ext=txt\nhello\n@@proc default=1\n1 example Example\n")));
        w->onCalculate(false);
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        QCOMPARE(w->tabSessions[0].size(), std::size_t(1));
        QVERIFY(fs::exists(sessionPath + "/001/a.txt"));
    }

    void dialogListsCandidatesThenProcNames()
    {
        auto w = build();
        QVERIFY(openTab(w.get(), file("b.txt", "@@orvell type=mono ext=txt\nhello\n@@proc\n1 example Example\n")));
        w->onCalculate(true);
        QCOMPARE(seen(), QStringList{"dialog:Chose processor"});
        QCOMPARE(boxes->records[0].buttons, (QStringList{"calculix", "example", "example_dynamic", "example"}));
        QPointer<QWidget> dialog = boxes->openDialog;
        QVERIFY(dialog);
        auto* input = qobject_cast<QInputDialog*>(dialog.data());
        input->setTextValue("example");
        input->accept();
        QCOMPARE(seen(), (QStringList{"dialog:Chose processor", "information:Task Complete"}));
        // The dialog is deleted once it closes.
        ORV_TRY_VERIFY(dialog.isNull());
    }

    // A chart request, drawn or refused, reaches the viewers waiting for it.
    void chartRequestEndsWithGraphCreated()
    {
        auto w = build();
        QVERIFY(openTab(w.get(), file("g.txt", "@@orvell type=mono ext=txt\nhello\n")));
        QSignalSpy created(w.get(), &Orvell::GraphCreated);
        w->onGraphCreate("chartProp Group.prop", "", 5, true, false);
        QCOMPARE(created.count(), 1);
        QCOMPARE(seen(), QStringList{"warning:No Graphs"});
    }

    // The chart of a session belongs to the current tab, whatever its position.
    void chartOfTheSecondTab()
    {
        auto w = build();
        QVERIFY(openTab(w.get(), file("first.txt", "plain text\n")));
        QVERIFY(openTab(w.get(), file("second.txt", "@@orvell type=mono ext=txt\nhello\n@@proc default=1\n1 example Example\n")));
        QCOMPARE(w->ui.tabWidget->currentIndex(), 1);
        w->onCalculate(false);
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        QSignalSpy created(w.get(), &Orvell::GraphCreated);
        w->onGraphCreate("chartProp Example.files", "", 0, false, false);
        QCOMPARE(created.count(), 1);
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        QVERIFY(fs::exists(dir + "/scripts/graph.txt"));
    }

    void noMatchingProcessorGivesTheBox()
    {
        auto w = build();
        QVERIFY(openTab(w.get(), file("c.txt", "@@orvell type=mono ext=zzz\nhello\n@@proc\n1 example Example\n")));
        w->onCalculate(true);
        QCOMPARE(seen(), QStringList{"warning:Processor"});
        QCOMPARE(boxes->records[0].text, QStringLiteral("There are no processors for this file"));
    }

    // How onCalculate picks the processor: the file's proc block, the
    // configured processors of its extension, and the user's pick.
    void processorChoice_data()
    {
        QTest::addColumn<QString>("text");     // empty: no tab; "new": an untitled tab
        QTest::addColumn<bool>("isDef");
        QTest::addColumn<QString>("pick");     // the dialog's answer, when one opens
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<QString>("ran");      // the processor's trace in 001, or "" for no run
        const QString head = "@@orvell type=mono ext=txt\n";
        QTest::newRow("first listed name when no default")
            << head + "@@proc\n1 example E\n2 example_dynamic D\n@@end\nx\n" << false << ""
            << QStringList{"information:Task Complete"} << "_REPORT";
        QTest::newRow("numbered default")
            << head + "@@proc default=2\n1 example E\n2 example_dynamic D\n@@end\nx\n" << false << ""
            << QStringList{"information:Task Complete"} << "DynProcessor.bat";
        QTest::newRow("unconfigured default opens the dialog; its name is refused")
            << head + "@@proc\n1 nosuch N\n@@end\nx\n" << false << "nosuch"
            << QStringList{"dialog:Chose processor", "warning:Process Error"} << "";
        QTest::newRow("unconfigured default and no candidate")
            << "@@orvell type=mono ext=zzz\n@@proc\n1 nosuch N\n@@end\nx\n" << false << ""
            << QStringList{"warning:Processor"} << "";
        QTest::newRow("a parse error stops it")
            << head + "@@mtype\nn int\n@@edit\nn abc\n@@proc\n1 example E\n@@end\nx\n" << false << ""
            << QStringList{"warning:Text Error"} << "";
        QTest::newRow("no tab") << "" << false << "" << QStringList{"information:No Files"} << "";
        QTest::newRow("untitled tab") << "new" << false << "" << QStringList{"warning:No File"} << "";
    }

    void processorChoice()
    {
        QFETCH(QString, text);
        QFETCH(bool, isDef);
        QFETCH(QString, pick);
        QFETCH(QStringList, seen);
        QFETCH(QString, ran);
        auto w = build();
        if (text == "new") {
            boxes->script.push_back({QStringLiteral("orvFull"), false, true});
            w->onNewFile();
            QCOMPARE(w->tabs()->tabText(0), QStringLiteral("untitled.txt"));
            boxes->records.clear();
        } else if (!text.isEmpty()) {
            QVERIFY(openTab(w.get(), file("choice.txt", text.toStdString())));
            boxes->records.clear();
        }
        const std::size_t before = messageList->size();
        w->onCalculate(isDef);
        if (!pick.isEmpty()) {
            auto* input = qobject_cast<QInputDialog*>(boxes->openDialog.data());
            QVERIFY(input);
            QCOMPARE(boxes->records[0].buttons, (QStringList{"calculix", "example", "example_dynamic", pick}));
            input->setTextValue(pick);
            input->accept();
            QVERIFY(messageList->size() > before);
            QVERIFY2(messageList->back().find("is not configured") != std::string::npos, messageList->back().c_str());
        }
        QStringList titles;
        for (const auto& r : boxes->records)
            titles << r.what + ":" + r.title;
        QCOMPARE(titles, seen);
        if (QTest::currentDataTag() == QLatin1String("a parse error stops it"))
        {
            // The macro check's message, in a box of its own; nothing runs.
            QCOMPARE(messageList->size() - before, std::size_t(1));
            QCOMPARE(boxes->records[0].text.toStdString(), messageList->back());
            QVERIFY(boxes->records[0].text.contains("abc"));
        }
        QCOMPARE(fs::exists(sessionPath + "/001"), !ran.isEmpty());
        if (!ran.isEmpty()) {
            QVERIFY(fs::exists(sessionPath + "/001/" + ran.toStdString()));
            QCOMPARE(w->tabSessions[0].size(), std::size_t(1));
        }
        if (QTest::currentDataTag() == QLatin1String("first listed name when no default"))
            QCOMPARE(defaultProc, std::string("example"));
    }

    // The dialog is opened for "mine" (tab 1 of "other", "mine"); then the
    // tabs change; then the user confirms.
    void dialogBelongsToItsTab_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("runs");
        QTest::newRow("another tab opened and current") << "open" << true;
        QTest::newRow("switched to the other tab") << "switch" << true;
        QTest::newRow("the other tab closed before it") << "close other" << true;
        QTest::newRow("its own tab closed") << "close mine" << false;
    }

    void dialogBelongsToItsTab()
    {
        QFETCH(QString, change);
        QFETCH(bool, runs);
        auto w = build();
        // The other tab's file has no processor for its extension, so a run
        // bound to it could not even open the dialog.
        QVERIFY(openTab(w.get(), file("other.txt", "@@orvell type=mono ext=zzz\n@@end\nother\n")));
        QVERIFY(openTab(w.get(), file("mine.txt", "@@orvell type=mono ext=txt\n@@job id=M1\n"
                                                  "@@doc num=3 tag=notes dofile=1\nmy notes\n@@end\nmine\n")));
        const std::string otherFolder = sessionPath + "/earlier-other";
        w->tabSessions[0].push_back(SessionResult(otherFolder, {}, "", "", "", ""));
        QCOMPARE(w->tabs()->currentIndex(), 1);
        w->onCalculate(true);
        QPointer<QWidget> dialog = boxes->openDialog;
        QVERIFY(dialog);
        QWidget* mine = w->tabs()->widget(1);

        if (change == "open") {
            QVERIFY(openTab(w.get(), file("third.txt", "@@orvell type=mono ext=zzz\n@@end\nthird\n")));
            QCOMPARE(w->tabs()->currentIndex(), 2);
        } else if (change == "switch") {
            w->tabs()->setCurrentIndex(0);
        } else if (change == "close other") {
            w->onTabClosure(0);
        } else {
            w->onTabClosure(1);
        }
        const int index = w->tabs()->indexOf(mine);
        QCOMPARE(index >= 0, runs);
        const std::size_t before = messageList->size();
        auto* input = qobject_cast<QInputDialog*>(dialog.data());
        input->setTextValue("example");
        input->accept();

        if (!runs) {
            QCOMPARE(seen(), QStringList{"dialog:Chose processor"});
            QVERIFY(messageList->size() > before);
            QVERIFY(messageList->back().find("is no longer open") != std::string::npos);
            QVERIFY(!fs::exists(sessionPath + "/001"));
            QVERIFY(!fs::exists(sessionPath + "/001-M1"));
            // The other tab keeps its own records.
            QCOMPARE(w->tabSessions[0].size(), std::size_t(1));
            QCOMPARE(w->tabSessions[0][0].sessionFolder, otherFolder);
            return;
        }
        // The run is mine, with my header values and my text, whatever tab
        // is current and wherever my tab now stands.
        QCOMPARE(seen(), (QStringList{"dialog:Chose processor", "information:Task Complete"}));
        const std::string folder = sessionPath + "/001-M1";
        QCOMPARE(readFile(folder + "/mine.txt"), std::string("mine\n"));
        QCOMPARE(readFile(folder + "/_doc-003-notes.txt"), std::string("my notes\n"));
        QVERIFY(!fs::exists(folder + "/other.txt"));
        QCOMPARE(w->tabSessions[index].size(), std::size_t(1));
        QCOMPARE(w->tabSessions[index][0].sessionFolder, folder);
        // Later scripts work on the tab the user sees.
        QCOMPARE(CKelApi::CurrentFile(), w->tabs()->currentIndex());
        // Records follow their tabs when a tab before them closes.
        if (change == "close other")
            QCOMPARE(w->tabSessions.count(1), std::size_t(0));
        else
            QCOMPARE(w->tabSessions[0][0].sessionFolder, otherFolder);
    }

    void windowStaysLiveWhileAProcessorRuns()
    {
        auto w = build();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(openTab(w.get(), file("s.txt", "@@orvell type=mono ext=slp\nzz\n@@proc default=1\n1 sleeper Sleeper\n")));
        PaintCounter counter;
        w->installEventFilter(&counter);
        bool sawDisabled = false;
        bool triedClose = false;
        bool closed = true;
        QString status;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            w->update();
            if (w->runBusy()) {
                sawDisabled = sawDisabled || !w->procF->isEnabled();
                // A menu entry under the pointer shows its status tip there,
                // an entry without one an empty tip: the run's text comes back.
                QStatusTipEvent tip{QString()};
                QApplication::sendEvent(w.get(), &tip);
                status = w->statusBar()->currentMessage();
                // The window cannot close under a running processor.
                if (!triedClose) {
                    triedClose = true;
                    closed = w->close();
                }
            }
        });
        ticker.start(50);
        counter.paints = 0;
        w->onCalculate(false);
        ticker.stop();
        QVERIFY2(counter.paints > 1, qPrintable(QString::number(counter.paints)));
        QVERIFY(sawDisabled);
        QVERIFY(triedClose);
        QVERIFY(!closed);
        QVERIFY(w->isVisible());
        // Asked whether to stop it, the question stands and the run goes on;
        // the sleeper, never stopped, leaves no result. The run's end takes
        // the question back: no calculation runs any more.
        QCOMPARE(seen(), (QStringList{"question:Stop Calculation", "warning:Processing", "warning:Task Failed"}));
        QVERIFY(!boxes->standing());
        QCOMPARE(boxes->records[0].buttons, (QStringList{"No", "Yes"}));
        QCOMPARE(boxes->records[0].text, QStringLiteral("A calculation is running. Stop it and close the window?"));
        QVERIFY(boxes->records[1].text.endsWith("The result file _property.txt was not found"));
        QCOMPARE(status, QStringLiteral("Running session 001"));
        QVERIFY(w->procF->isEnabled());
        QVERIFY(!w->fOptimum->isEnabled());
        QVERIFY(w->tabs()->tabsClosable());
    }

    // A close while a processor hangs: "Yes" to the question stops it, its
    // whole process group, at once; the run says in the log that the user
    // stopped it, shows no error box, keeps its folder and leaves no record;
    // then the window closes after its usual unsaved-tab question.
    void closeStopsAHungProcessor()
    {
        writeFile(dir + "/processors/static/hang.sh",
                  "#!/bin/sh\necho $$ > \"$1/hang.pid\"\nsleep 300 &\necho $! > \"$1/child.pid\"\n"
                  "echo 'hang.sh: waiting for ever' >&2\nwait\n");
        auto w = build();
        w->processors["hang"] = ProcInfo(9, "hang", "hng", "hang.sh", "NONE", "S", "S", 0, 1, {"hng"}, false, "");
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(openTab(w.get(), file("h.txt", "@@orvell type=mono ext=hng\nzz\n@@proc default=1\n1 hang Hang\n")));
        qobject_cast<QPlainTextEdit*>(w->tabs()->widget(0))->appendPlainText("an unsaved edit");
        // Stop: yes; the unsaved tab: not saved.
        boxes->script = {{"Yes"}, {"No"}};
        const std::size_t before = messageList->size();
        const std::string folder = sessionPath + "/001";
        QElapsedTimer clock;
        clock.start();
        qint64 asked = -1;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (asked < 0 && w->runBusy() && fs::exists(folder + "/child.pid")) {
                asked = clock.elapsed();
                w->close();
            }
        });
        ticker.start(20);
        w->onCalculate(false);
        const qint64 ended = clock.elapsed();
        ticker.stop();
        QVERIFY(asked >= 0);
        // Ended by the stop, long before the processor's own 300 s.
        QVERIFY2(ended - asked < orvtest::deadlineMs(), qPrintable(QString::number(ended - asked)));
        QCOMPARE(seen().first(), QStringLiteral("question:Stop Calculation"));
        QVERIFY(messagesSince(before).contains("The calculation 001 was stopped at the user's request"));
        QVERIFY(!messagesSince(before).join('\n').contains("Error while running the handler command"));
        QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("The calculation was stopped at your request"));
        QCOMPARE(w->tabSessions.count(0), std::size_t(0));
        QVERIFY(fs::exists(folder + "/h.txt"));
        QVERIFY(!fs::exists(folder + "/_finish.txt"));
        // Nothing of the processor is left.
        const int pid = std::atoi(readFile(folder + "/hang.pid").c_str());
        const int child = std::atoi(readFile(folder + "/child.pid").c_str());
        ORV_TRY_VERIFY(!orvtest::processRuns(pid) && !orvtest::processRuns(child));
        // Then the window closes, asking about the unsaved tab first; no
        // error box came.
        ORV_TRY_VERIFY(!w->isVisible());
        QCOMPARE(seen(), (QStringList{"question:Stop Calculation", "question:Unsaved changes"}));
    }

    // The stop question does not hold the run up: it ends while the question
    // stands, and its end takes the question back, which is no longer so; a
    // close then asks nothing about a calculation.
    void aStandingQuestionHoldsNothingUp()
    {
        auto w = build();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(openTab(w.get(), file("q.txt", "@@orvell type=mono ext=wg\nzz\n@@proc default=1\n1 waitgo W\n")));
        bool asked = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (asked || !w->runBusy())
                return;
            asked = true;
            QVERIFY(!w->close());
            // The processor goes on to its end while the question stands.
            writeFile(sessionPath + "/001/go", "");
        });
        ticker.start(20);
        w->onCalculate(false);
        ticker.stop();
        QVERIFY(asked);
        QCOMPARE(seen(), (QStringList{"question:Stop Calculation", "information:Task Complete"}));
        QCOMPARE(w->tabSessions[0].size(), std::size_t(1));
        QVERIFY(w->isVisible());
        QVERIFY(!boxes->standing());
        QVERIFY(w->close());
        QCOMPARE(seen(), (QStringList{"question:Stop Calculation", "information:Task Complete"}));
    }

    // What the user does while a processor runs (saves the file, opens the
    // settings and another file) is no error of the run: it ends "Task
    // Complete" with its record, and the user's messages stay in the log.
    // What would parse the run's own file again (reload, clone) is refused
    // meanwhile with a box that holds nothing up.
    void userActionsDuringARunAreNotItsErrors()
    {
        auto w = build();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(openTab(w.get(), file("w.txt", "@@orvell type=mono ext=wg\n@@job id=MINE\n@@edit\nx 2\n@@param\nx\n"
                                              "@@proc default=1\n1 waitgo W\n@@end\nx\n")));
        const std::string other = file("other.txt", "@@orvell type=mono ext=txt\n@@job id=OTHER\n@@end\nother\n");
        // A macro editor opened before the run.
        w->onDuplicateFile(false);
        QPointer<MacroWindow> editor = w->lastEditor;
        QVERIFY(editor);
        const std::size_t before = messageList->size();
        bool acted = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (acted || !w->runBusy())
                return;
            acted = true;
            editor->ui->processButton->click();
            w->onSaveFile();
            w->onSettingsOpen();
            w->onOpenFileStr(other);
            w->tabs()->setCurrentIndex(0);
            w->reloadSymbols();
            w->onClone();
            writeFile(sessionPath + "/001-MINE/go", "");
        });
        ticker.start(20);
        w->onCalculate(false);
        ticker.stop();
        QVERIFY(acted);
        // One refusal box, naming the file being calculated, stands for all
        // three: the later refusals are in the log only.
        QCOMPARE(seen(), (QStringList{"information:Calculation", "information:Task Complete"}));
        // The refusal belongs to the editor whose Process was refused, the
        // run's end to the main window that started the run.
        QCOMPARE(boxes->records[0].parent.data(), static_cast<QWidget*>(editor.data()));
        QCOMPARE(boxes->records[1].parent.data(), static_cast<QWidget*>(w.get()));
        QCOMPARE(boxes->records[0].text,
                 QStringLiteral("The file w.txt is being calculated: this is possible when the calculation has ended."));
        QCOMPARE(w->tabSessions[0].size(), std::size_t(1));
        QCOMPARE(w->tabSessions[0][0].runsRead, 1);
        QVERIFY(fs::exists(sessionPath + "/001-MINE/_property.txt"));
        const QStringList logged = messagesSince(before);
        for (const QString& m : {QStringLiteral("Saving file w.txt"), QStringLiteral("Settings window opened"),
                                 QStringLiteral("File opened"),
                                 QStringLiteral("Process is not possible while w.txt is being calculated"),
                                 QStringLiteral("Reload is not possible while w.txt is being calculated"),
                                 QStringLiteral("Clone or Duplicate is not possible while w.txt is being calculated")})
            QVERIFY2(logged.contains(m), qPrintable(m + "\n" + logged.join('\n')));
        // The file the user opened is the one parsed last.
        QCOMPARE(jobId, std::string("OTHER"));
        QCOMPARE(w->tabs()->count(), 2);
    }

    // A macro editor closed while the run its Process started goes on stays
    // until that run has ended (its slot waits for it), then it is freed.
    void anEditorClosedDuringItsRunIsFreedAfterIt()
    {
        auto w = build();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(openTab(w.get(), file("e.txt", "@@orvell type=mono ext=wg\n@@edit\nx 2\n@@param\nx\n"
                                              "@@proc default=1\n1 waitgo W\n@@end\nx\n")));
        w->onDuplicateFile(false);
        QPointer<MacroWindow> editor = w->lastEditor;
        QVERIFY(editor && editor->isVisible());
        bool acted = false;
        bool keptDuringRun = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (acted || !w->runBusy())
                return;
            acted = true;
            editor->close();
            QTest::qWait(300);
            keptDuringRun = !editor.isNull();
            writeFile(sessionPath + "/001/go", "");
        });
        ticker.start(20);
        // Pressed from the window's loop, as the user presses it.
        QEventLoop main;
        QTimer::singleShot(0, editor, [&] {
            editor->ui->processButton->click();
            main.quit();
        });
        main.exec();
        ticker.stop();
        QVERIFY(acted);
        QVERIFY(keptDuringRun);
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        ORV_TRY_VERIFY(editor.isNull());
        QVERIFY(!w->lastEditor);
    }

    // Tabs closed while a processor runs: another tab (before the running
    // one, with an unsaved edit) closes as ever, after its question; the
    // running tab asks to stop the run. "No": the run goes on and its
    // record lands in its own tab, now at index 0. "Yes": the run stops and
    // its tab closes when it has ended. The tab after it keeps no record.
    void closingTabsDuringARun_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::newRow("the run goes on") << "No";
        QTest::newRow("the run stops, its tab closes") << "Yes";
    }
    void closingTabsDuringARun()
    {
        QFETCH(QString, stop);
        auto w = build();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(openTab(w.get(), file("before.txt", "@@orvell type=mono ext=zzz\n@@end\nbefore\n")));
        QVERIFY(openTab(w.get(), file("w.txt", "@@orvell type=mono ext=wg\n@@job id=MINE\n@@edit\nx 2\n@@param\nx\n"
                                              "@@proc default=1\n1 waitgo W\n@@end\nx\n")));
        QVERIFY(openTab(w.get(), file("after.txt", "@@orvell type=mono ext=zzz\n@@end\nafter\n")));
        qobject_cast<QPlainTextEdit*>(w->tabs()->widget(0))->appendPlainText("an unsaved edit");
        QWidget* running = w->tabs()->widget(1);
        QWidget* after = w->tabs()->widget(2);
        w->tabs()->setCurrentIndex(1);
        // The unsaved tab: not saved; then the stop question.
        boxes->script = {{"No"}, {stop}};
        const std::size_t before = messageList->size();
        bool acted = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (acted || !w->runBusy())
                return;
            acted = true;
            // Through the tab bar's own signal, as its close button sends it.
            emit w->tabs()->tabCloseRequested(0);
            QCOMPARE(w->tabs()->count(), 2);
            QCOMPARE(w->tabs()->indexOf(running), 0);
            emit w->tabs()->tabCloseRequested(0);
            if (stop == "No")
                writeFile(sessionPath + "/001-MINE/go", "");
        });
        ticker.start(20);
        w->onCalculate(false);
        ticker.stop();
        QVERIFY(acted);
        QCOMPARE(boxes->records[0].title, QStringLiteral("Unsaved changes"));
        QCOMPARE(boxes->records[1].title, QStringLiteral("Stop Calculation"));
        QCOMPARE(boxes->records[1].text,
                 QStringLiteral("The file w.txt is being calculated. Stop the calculation and close its tab?"));
        QCOMPARE(boxes->records[1].buttons, (QStringList{"No", "Yes"}));
        QCOMPARE(w->tabStateFault(), std::string());
        if (stop == "No") {
            QCOMPARE(seen(), (QStringList{"question:Unsaved changes", "question:Stop Calculation",
                                          "information:Task Complete"}));
            QCOMPARE(w->tabs()->count(), 2);
            QCOMPARE(w->tabs()->indexOf(running), 0);
            QCOMPARE(w->tabSessions[0].size(), std::size_t(1));
            QCOMPARE(w->tabSessions[0][0].sessionFolder, sessionPath + "/001-MINE");
            QCOMPARE(w->tabSessions[0][0].runsRead, 1);
            QCOMPARE(w->tabSessions.count(1), std::size_t(0));
            QVERIFY(fs::exists(sessionPath + "/001-MINE/_property.txt"));
            return;
        }
        QVERIFY(messagesSince(before).contains("The calculation 001-MINE was stopped at the user's request"));
        ORV_TRY_COMPARE(w->tabs()->count(), 1);
        QCOMPARE(w->tabs()->widget(0), after);
        QCOMPARE(w->tabSessions.size(), std::size_t(0));
        QCOMPARE(seen(), (QStringList{"question:Unsaved changes", "question:Stop Calculation"}));
    }

    // Each file's Python sees only its own current text: tabs closed
    // between runs never hand a file another file's module, and a macro
    // deleted from the text is gone from the next run, single or batch.
    // Steps: "open F", "close F", "edit F G" (F's editor gets G's text),
    // "run F", "batch F"; a run is followed by "= data" (the data file, of
    // the first run of a batch) or "fails" (NameError or an undefined name).
    void eachFileRunsOnItsOwnPython_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("three files, the first closed")
            << QStringList{"open A", "open B", "open C", "run C", "fails", "close A", "run C", "fails", "run B",
                           "= 20 40"};
        QTest::newRow("a file opened after a close, then the closed one again")
            << QStringList{"open A", "open B", "run A", "= 10 20", "close A", "run B", "= 20 40", "open C",
                           "run C", "fails", "open A", "run A", "= 10 20", "run B", "= 20 40", "run C", "fails"};
        QTest::newRow("three files, the middle closed")
            << QStringList{"open A", "open B", "open C", "run B", "= 20 40", "close B", "run C", "fails", "run A",
                           "= 10 20", "close A", "run C", "fails"};
        QTest::newRow("an edit macro deleted")
            << QStringList{"open X", "run X", "= 5 10", "edit X Xno", "run X", "fails"};
        QTest::newRow("a macro deleted that only an inline expression reads")
            << QStringList{"open X", "run X", "= 5 10", "edit X Xinline", "run X", "fails"};
        QTest::newRow("an enum line lost")
            << QStringList{"open E", "run E", "= steel 210", "edit E Eno", "run E", "fails"};
        QTest::newRow("a batch after a deletion")
            << QStringList{"open P", "batch P", "= 5 10 1", "edit P Pno", "batch P", "fails"};
        QTest::newRow("a batch of another file after a close")
            << QStringList{"open B", "open P", "batch P", "= 5 10 1", "close B", "edit P Pno", "batch P", "fails"};
    }
    void eachFileRunsOnItsOwnPython()
    {
        QFETCH(QStringList, steps);
        const std::string head = "@@orvell type=mono ext=txt\n";
        const std::string proc = "@@proc default=1\n1 example E\n";
        const std::string single = "@@batch\n" + proc;
        const std::string batch = "@@param\nk\n@@list\nk 1 2\n@@batch\n" + proc;
        const std::map<QString, std::string> texts = {
            {"A", head + "@@edit\nside 10\n@@math\nd = side*2\n" + proc + "@@end\n{side} {d}\n"},
            {"B", head + "@@edit\nside 20\n@@math\nd = side*2\n" + proc + "@@end\n{side} {d}\n"},
            {"C", head + "@@math\ny = side*2\n" + proc + "@@end\n{y}\n"},
            {"X", head + "@@edit\nx 5\n@@math\ny = x*2\n" + proc + "@@end\n{x} {y}\n"},
            {"Xno", head + "@@math\ny = x*2\n" + proc + "@@end\n{y}\n"},
            {"Xinline", head + proc + "@@end\n{x}\n"},
            {"E", head + "@@enum\nmat steel=\xC2\xABSteel\xC2\xBB alu=\xC2\xAB" "Alu\xC2\xBB\n"
                  "@@math\nE = 210 if mat == 'steel' else 70\n" + proc + "@@end\n{mat} {E}\n"},
            {"Eno", head + "@@math\nE = 210\n" + proc + "@@end\n{mat} {E}\n"},
            {"P", head + "@@edit\nx 5\nk 0\n@@math\ny = x*2\n" + batch + "@@end\n{x} {y} {k}\n"},
            {"Pno", head + "@@edit\nk 0\n@@math\ny = x*2\n" + batch + "@@end\n{y} {k}\n"},
        };
        auto w = build();
        std::map<QString, QWidget*> tabOf;
        QString ranTab;
        std::string ran;
        const auto tabIndex = [&](const QString& name) { return w->tabs()->indexOf(tabOf.at(name)); };
        for (const QString& step : steps) {
            const QStringList word = step.split(' ');
            const std::string name = word.value(1).toStdString() + ".txt";
            if (word[0] == "open") {
                QVERIFY(openTab(w.get(), file(name, texts.at(word[1]))));
                tabOf[word[1]] = w->tabs()->widget(w->tabs()->count() - 1);
            } else if (word[0] == "close") {
                emit w->tabs()->tabCloseRequested(tabIndex(word[1]));
                QCOMPARE(w->tabs()->indexOf(tabOf.at(word[1])), -1);
            } else if (word[0] == "edit") {
                editorOfTab(*w, tabIndex(word[1]))->setPlainText(QString::fromStdString(texts.at(word[2])));
            } else if (word[0] == "run" || word[0] == "batch") {
                boxes->records.clear();
                w->tabs()->setCurrentIndex(tabIndex(word[1]));
                (word[0] == "run" ? w->ui.actioncalcl : w->ui.actionPacket)->trigger();
                ranTab = word[1];
                ran = word[0] == "run" ? name : "01/" + name;
            } else {
                const int tab = tabIndex(ranTab);
                if (word[0] == "=") {
                    QCOMPARE(seen(), QStringList{"information:Task Complete"});
                    const std::string folder = w->tabSessions[tab].back().sessionFolder;
                    QCOMPARE(readFile(folder + "/" + ran), step.mid(2).toStdString() + "\n");
                } else {
                    QVERIFY2(!seen().contains("information:Task Complete"), qPrintable(seen().join('|')));
                    bool told = false;
                    for (const auto& r : boxes->records)
                        told = told || r.text.contains("is not defined");
                    QVERIFY2(told, qPrintable(seen().join('|')));
                }
            }
        }
        QCOMPARE(w->tabStateFault(), std::string());
    }

    // Enter meant for the refusal box during a run: the box has the
    // keyboard, so the key closes it and never reaches the editor, whose
    // cursor stands inside a line of the file being calculated. A repeated
    // refusal shows no second box. Run under Xvfb without a window manager
    // too (test_mainwindow_runs_x11), where only a box that makes itself
    // active gets the keyboard.
    void refusalBoxTakesTheKeyboard()
    {
        auto w = build();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const std::string text = "@@orvell type=mono ext=wg\n@@edit\nn 3 \" count\n@@param\nn\n"
                                 "@@proc default=1\n1 waitgo W\n@@end\nn\n";
        QVERIFY(openTab(w.get(), file("k.txt", text)));
        auto* editor = qobject_cast<QPlainTextEdit*>(w->tabs()->widget(0));
        QTextCursor cursor(editor->document()->findBlockByNumber(2));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 1);
        editor->setTextCursor(cursor);
        w->activateWindow();
        editor->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        ORV_TRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor));
        const std::shared_ptr<BoxService> scripted = w->boxes;
        w->boxes = std::make_shared<QtBoxService>();
        const auto refusalBoxes = [] {
            QList<QMessageBox*> out;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(t); b && b->isVisible() && b->windowTitle() == "Calculation")
                    out << b;
            return out;
        };
        bool acted = false;
        bool passed = false;
        QString why;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (acted || !w->runBusy())
                return;
            acted = true;
            ticker.stop();
            const auto done = qScopeGuard([&] {
                // The run's own boxes go to the script again; the run ends.
                w->boxes = scripted;
                writeFile(sessionPath + "/001/go", "");
            });
            w->reloadSymbols();
            w->reloadSymbols();
            if (refusalBoxes().size() != 1) {
                why = "refusal boxes: " + QString::number(refusalBoxes().size());
                return;
            }
            QMessageBox* box = refusalBoxes().first();
            if (!box->text().contains("k.txt")) {
                why = "box text: " + box->text();
                return;
            }
            // The keyboard goes where the window system's focus is.
            if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == box; }, orvtest::scaled(5000))) {
                why = "the box did not take the keyboard";
            }
            if (QWidget* focus = QApplication::focusWidget())
                QTest::keyClick(focus, Qt::Key_Return);
            if (!QTest::qWaitFor([&] { return refusalBoxes().isEmpty(); }, orvtest::scaled(5000)) && why.isEmpty())
                why = "Enter did not close the box";
            // Closed, a new refusal shows its box again; Escape closes it.
            w->reloadSymbols();
            if (refusalBoxes().size() == 1 &&
                QTest::qWaitFor([&] { return QApplication::activeWindow() == refusalBoxes().first(); },
                                orvtest::scaled(5000)))
                if (QWidget* focus = QApplication::focusWidget())
                    QTest::keyClick(focus, Qt::Key_Escape);
            if (!QTest::qWaitFor([&] { return refusalBoxes().isEmpty(); }, orvtest::scaled(5000)) && why.isEmpty())
                why = "Escape did not close the second box";
            passed = why.isEmpty();
        });
        ticker.start(20);
        w->onCalculate(false);
        QVERIFY(acted);
        QCOMPARE(editor->toPlainText().toStdString(), text);
        QVERIFY2(passed, qPrintable(why));
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        QCOMPARE(readFile(sessionPath + "/001/k.txt"), std::string("3\n"));
    }

    // A coded error while the data files are written fails the run: the
    // message's box, then the failure's; the log closes the run; no processor.
    void anExpansionErrorFailsTheRun_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("sendError") << "value {macroAPI.sendError('hello')}" << "hello";
        QTest::newRow("an int set to 2.5") << "value {macroAPI.setMacro('n', 2.5)}" << "2.5";
    }
    void anExpansionErrorFailsTheRun()
    {
        QFETCH(QString, line);
        QFETCH(QString, message);
        auto w = build();
        QVERIFY(openTab(w.get(), file("e.txt", "@@orvell type=mono ext=txt\n@@mtype\nn int\n@@edit\nn 1\n"
                                               "@@proc default=1\n1 example E\n@@end\n" + line.toStdString() + "\n")));
        const std::size_t before = messageList->size();
        w->onCalculate(false);
        QCOMPARE(seen(), (QStringList{"warning:Processing Error", "warning:Task Failed"}));
        QVERIFY2(boxes->records[0].text.contains(message), qPrintable(boxes->records[0].text));
        QVERIFY2(boxes->records[1].text.startsWith("Processing failed\n") && boxes->records[1].text.contains(message),
                 qPrintable(boxes->records[1].text));
        const QStringList log = messagesSince(before);
        // The run's start, its error, its end.
        const int start = log.indexOf("Processing started with handler example");
        QVERIFY2(start >= 0 && start + 3 == log.size(), qPrintable(log.join('|')));
        QVERIFY(log[start + 1].contains(message));
        QCOMPARE(log.last(), QStringLiteral("The calculation 001 failed while its data files were written"));
        QCOMPARE(w->tabSessions.count(0), std::size_t(0));
        // The folder is the run's and holds nothing made of the failed text.
        QVERIFY(fs::is_directory(sessionPath + "/001"));
        QVERIFY(fs::is_empty(sessionPath + "/001"));
        QVERIFY(w->ui.actioncalcl->isEnabled());
    }

    // An inline expression that fails in itself names the line of the file
    // it stands in, the one that ran, not an earlier line that reads the
    // same: one in a block comment, or one an @if dropped from an earlier
    // data block.
    void anExpressionThatFailsNamesItsLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("place");
        const QString head = "@@orvell type=%1 ext=txt\n@@edit\nn 1\n@@proc default=1\n1 example E\n";
        QTest::newRow("a name no line defines")
            << head.arg("mono") + "@@end\n@/*\nsecond {nosuch + 1}\n@*/\nfirst {n}\nsecond {nosuch + 1}\n"
            << "The error stands at line 11 of x.txt: second {nosuch + 1}";
        QTest::newRow("a syntax error in braces")
            << head.arg("mono") + "@@end\nfirst {n}\nsecond {n +}\n"
            << "The error stands at line 8 of x.txt: second {n +}";
        QTest::newRow("a copy in an earlier data block")
            << head.arg("multy") + "@@datafile num=1 ext=txt\n@if macro=n value=2 operator=\u00AB>\u00BB\n"
                                   "value {1/(n-1)}\n@endif\n@@datafile num=2 ext=txt\nvalue {1/(n-1)}\n@@end\n"
            << "The error stands at line 11 of x.txt: value {1/(n-1)}";
        // A line an @include brought in is the included file's line.
        QTest::newRow("a line of an included file")
            << head.arg("multy") + "@@datafile num=1 ext=txt\nfirst {n}\n@include file=inc.txt\nlast\n@@end\n"
            << "The error stands at line 4 of inc.txt: value {nosuch + 1}";
    }
    void anExpressionThatFailsNamesItsLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, place);
        file("inc.txt", "* included\nfine {n}\n\nvalue {nosuch + 1}\n");
        auto w = build();
        QVERIFY(openTab(w.get(), file("x.txt", text.toStdString())));
        w->onCalculate(false);
        QVERIFY2(!seen().isEmpty() && seen().last() == "warning:Task Failed", qPrintable(seen().join('|')));
        QVERIFY2(boxes->records[0].text.contains(place), qPrintable(boxes->records[0].text));
    }

    // A ref line whose reference or tolerance is no number is refused with
    // a message that names the line, in a single run and a batch: nothing
    // runs and no session is left, rather than a run without the reference.
    void aRefLineOfNoNumberRefusesTheRun_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("batch");
        for (const bool batch : {false, true}) {
            const char* how = batch ? ", batch" : ", single run";
            QTest::newRow(qPrintable(QString("a decimal comma") + how)) << "p 12.3456 0,01" << batch;
            QTest::newRow(qPrintable(QString("beyond a double") + how)) << "p 12.3456 1e400" << batch;
            QTest::newRow(qPrintable(QString("a word") + how)) << "p 12.3456 abc" << batch;
            QTest::newRow(qPrintable(QString("a word after it") + how)) << "p 12.3456 1e-3 extra" << batch;
            QTest::newRow(qPrintable(QString("a value of no number") + how)) << "p 12,3456 0.01" << batch;
        }
    }
    void aRefLineOfNoNumberRefusesTheRun()
    {
        QFETCH(QString, line);
        QFETCH(bool, batch);
        auto w = build();
        QVERIFY(openTab(w.get(), file("r.txt", "@@orvell type=mono ext=txt\n@@edit\nx 1\n@@ref\n" +
                                                   line.toStdString() + "\n@@list\nx 1 2\n@@batch\n"
                                                   "@@proc default=1\n1 example E\n@@end\nx\n")));
        const std::size_t before = messageList->size();
        if (batch)
            w->onPacketCalculate(false);
        else
            w->onCalculate(false);
        QVERIFY2(!seen().isEmpty() && seen().last().startsWith("warning:"), qPrintable(seen().join('|')));
        const QString where = " : line 5 of r.txt: " + line;
        QVERIFY2(boxes->records.back().text.endsWith(where), qPrintable(boxes->records.back().text));
        QVERIFY2(messagesSince(before).filter(where).size() == 1, qPrintable(messagesSince(before).join('|')));
        QVERIFY(!fs::exists(sessionPath + "/001"));
        QCOMPARE(w->tabSessions.count(0), std::size_t(0));
        QVERIFY(w->ui.actioncalcl->isEnabled());
    }

    // A misspelled name of @@param ends the run as any failure ends it: its
    // box, "Task Failed", the log's closing line, Calculate enabled, and an
    // empty run folder with no session file.
    void aParamNameOfNoMacroFailsTheRun()
    {
        auto w = build();
        QVERIFY(openTab(w.get(), file("p.txt", "@@orvell type=mono ext=txt\n@@edit\nlength 2\n@@param\nlenght\n"
                                               "@@proc default=1\n1 example E\n@@end\nlength\n")));
        const std::size_t before = messageList->size();
        w->ui.actioncalcl->trigger();
        QCOMPARE(seen(), (QStringList{"warning:Processing error", "warning:Task Failed"}));
        QVERIFY(boxes->records[1].text.contains("Handler parameter lenght has no macro value : line 5 of p.txt: lenght"));
        const QStringList log = messagesSince(before);
        const int start = log.indexOf("Processing started with handler example");
        QVERIFY2(start >= 0 && start + 3 == log.size(), qPrintable(log.join('|')));
        QCOMPARE(log.last(), QStringLiteral("The calculation 001 failed before its data files were written"));
        QCOMPARE(w->tabSessions.count(0), std::size_t(0));
        QVERIFY(fs::is_empty(sessionPath + "/001"));
        QVERIFY(w->ui.actioncalcl->isEnabled());
        QVERIFY(w->ui.actionPacket->isEnabled());
    }

    // A file's Python that never ends: the window goes on painting, the stop
    // box comes after a moment, and its Stop fails the run with a message
    // naming the file and where Python was. No session is left, and the
    // unsaved edit of another tab stays.
    // The stop box speaks the user's language, its button too.
    void stopBoxSpeaksTheLanguage_data() { languageRows(); }
    void stopBoxSpeaksTheLanguage()
    {
        QFETCH(QString, language);
        useShippedLanguage(dir, language.toStdString());
        BuiltInTexts english(dir);
        auto w = build();
        QVERIFY(openTab(w.get(), file("spin.txt", "@@orvell type=mono ext=txt\n@@proc default=1\n1 example E\n"
                                                  "@@end\nvalue {sum(1 for _ in iter(int, 1))}\n")));
        PythonStopper stopper(*w);
        w->onCalculate(false);
        QCOMPARE(stopper.presses, 1);
        const bool ru = language == "ru";
        QCOMPARE(stopper.boxText, ru ? QString::fromUtf8("Python файла всё ещё работает. Остановить его? То, для чего "
                                                         "он работал, тогда не выполнится.")
                                     : QStringLiteral("The file's Python is still running. Stop it? What it was "
                                                      "for then fails."));
        QCOMPARE(stopper.buttonText, ru ? QString::fromUtf8("Остановить") : QStringLiteral("Stop"));
    }

    void aRunWhosePythonNeverEndsIsStopped_data()
    {
        QTest::addColumn<QString>("deck");
        QTest::addColumn<QString>("where");   // a pattern the message holds
        const QString head = "@@orvell type=mono ext=txt\n";
        // Expressions after the stopped one are no part of a failure.
        QTest::newRow("a func that loops") << head + "@@func\ndef spin():\n    while True:\n        pass\n"
                                                     "@@proc default=1\n1 example E\n@@end\nvalue {spin()}\n"
                                                     "next {1 + 1} {2 + 2}\nlast {3 + 3}\n"
                                           << "at line [45] of loop\\.txt: (while True:|pass)";
        QTest::newRow("a generator in the expression")
            << head + "@@proc default=1\n1 example E\n@@end\nvalue {sum(1 for _ in iter(int, 1))}\n"
            << "in the expression \\{sum\\(1 for _ in iter\\(int, 1\\)\\)\\} at line 5 of loop\\.txt";
        // The line that ran, not a copy of it in a block comment above.
        QTest::newRow("an expression with a copy above it")
            << head + "@@proc default=1\n1 example E\n@@end\n@/*\nvalue {sum(1 for _ in iter(int, 1))}\n@*/\n"
                      "value {sum(1 for _ in iter(int, 1))}\n"
            << "in the expression \\{sum\\(1 for _ in iter\\(int, 1\\)\\)\\} at line 8 of loop\\.txt";
        QTest::newRow("an except that swallows the stop")
            << head + "@@func\ndef stubborn():\n    while True:\n        try:\n            while True:\n"
                      "                pass\n        except BaseException:\n            pass\n"
                      "@@proc default=1\n1 example E\n@@end\nvalue {stubborn()}\n"
            << "of loop\\.txt";
    }
    void aRunWhosePythonNeverEndsIsStopped()
    {
        QFETCH(QString, deck);
        QFETCH(QString, where);
        auto w = build();
        QVERIFY(openTab(w.get(), file("other.txt", "@@orvell type=mono ext=txt\nkept\n")));
        auto* other = qobject_cast<QPlainTextEdit*>(w->tabs()->widget(0));
        other->setPlainText("@@orvell type=mono ext=txt\nkept and edited\n");
        QVERIFY(openTab(w.get(), file("loop.txt", deck.toStdString())));
        QVERIFY(seen().isEmpty());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        PaintCounter paints;
        w->tabs()->widget(1)->installEventFilter(&paints);
        PythonStopper stopper(*w);
        bool painted = false;
        stopper.whileRunning = [&] {
            // Something to paint while Python runs.
            w->tabs()->widget(1)->update();
            QTest::qWait(20);
            painted = paints.paints > 0;
        };
        const std::size_t before = messageList->size();
        w->onCalculate(false);
        QCOMPARE(stopper.presses, 1);
        QVERIFY2(stopper.firstBoxAfter >= PythonStopWatch::kBoxAfter && stopper.firstBoxAfter < 10,
                 qPrintable(QString::number(stopper.firstBoxAfter)));
        QVERIFY2(painted, "the window did not paint while Python ran");
        // One message of the stop, naming its place once, and nothing after it.
        QCOMPARE(seen(), (QStringList{"dialog:Python", "warning:Processing Error"}));
        const QString message = boxes->records[1].text;
        QVERIFY2(message.contains("Python was stopped at your request after"), qPrintable(message));
        QVERIFY2(message.contains(QRegularExpression(where)), qPrintable(message));
        QVERIFY(messagesSince(before).join('|').contains("Python was stopped"));
        QVERIFY2(!message.contains(QStringLiteral("The error stands")), qPrintable(message));
        // Nothing that looks like a session, nor a record of one.
        QVERIFY(!fs::exists(sessionPath) || fs::is_empty(sessionPath));
        QCOMPARE(w->tabSessions.count(1), std::size_t(0));
        QCOMPARE(other->toPlainText(), QStringLiteral("@@orvell type=mono ext=txt\nkept and edited\n"));
        QVERIFY(w->hasUnsavedEdits(0));
        QVERIFY(w->ui.actioncalcl->isEnabled());
        // Once the window waits for the user again, the file's Python runs
        // again: a file that ends now calculates.
        ORV_TRY_VERIFY(!orv::PythonStopped());
        boxes->records.clear();
        editorOfTab(*w, 1)->setPlainText("@@orvell type=mono ext=txt\n@@proc default=1\n1 example E\n@@end\n"
                                         "value {1+1}\n");
        w->onCalculate(false);
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        QCOMPARE(readFile(sessionPath + "/001/loop.txt"), std::string("value 2\n"));
    }

    // A stop in any Python pass of an operation ends that operation: the
    // run's parse before its processor (onCalculate's, and the chooser's
    // again when it starts the run), the macro editor's Process with its
    // values, a duplicate's parse, Reload. Each parses the text once. One box
    // says the stop, no session folder or record is left, and the window
    // calculates again. The deck's math line counts the passes; the one
    // numbered stop never ends.
    void aStopInAnyPythonPassEndsItsOperation_data()
    {
        QTest::addColumn<QString>("how");   // calculate, chooser, editor, duplicate, reload
        QTest::addColumn<int>("stop");      // the pass that is stopped
        QTest::addColumn<QStringList>("shown");
        const QStringList text{"dialog:Python", "warning:Text Error"};
        QTest::newRow("calculate, its parse") << "calculate" << 1 << text;
        QTest::newRow("chooser, the parse before it") << "chooser" << 1 << text;
        const QStringList chosen{"dialog:Chose processor", "dialog:Python", "warning:Text Error"};
        QTest::newRow("chooser, the run's parse") << "chooser" << 2 << chosen;
        QTest::newRow("editor, the run's parse") << "editor" << 1 << text;
        QTest::newRow("editor, its values") << "editor" << 2 << QStringList{"dialog:Python", "warning:Processing Error"};
        QTest::newRow("duplicate, its parse") << "duplicate" << 1 << text;
        QTest::newRow("reload") << "reload" << 1 << text;
    }
    void aStopInAnyPythonPassEndsItsOperation()
    {
        QFETCH(QString, how);
        QFETCH(int, stop);
        QFETCH(QStringList, shown);
        const std::string count = dir + "/passes.txt";
        writeFile(count, "0");
        writeFile(count + ".base", "1000");
        auto w = build();
        QVERIFY(openTab(w.get(), file("other.txt", "@@orvell type=mono ext=txt\nkept\n")));
        editorOfTab(*w, 0)->setPlainText("@@orvell type=mono ext=txt\nkept and edited\n");
        QVERIFY(openTab(w.get(), file("st.txt", "@@orvell type=mono ext=txt\n@@edit\nx 1\n@@func\ndef gate():\n"
                                                "    n = int(open('" + count + "').read()) + 1\n"
                                                "    open('" + count + "', 'w').write(str(n))\n"
                                                "    while n == " + std::to_string(stop) + " + int(open('" +
                                                    count + ".base').read()):\n        pass\n    return n\n"
                                                "@@math\ng = gate()\n@@proc default=1\n1 example E\n@@end\n"
                                                "value {x}\n")));
        QVERIFY(seen().isEmpty());
        QPointer<MacroWindow> editor;
        if (how == "editor") {
            w->onDuplicateFile(false);
            editor = w->lastEditor;
            QVERIFY(editor);
            editor->show();
        }
        // The passes before the operation are not counted.
        writeFile(count + ".base", readFile(count));
        PythonStopper stopper(*w);
        const std::size_t before = messageList->size();
        if (how == "calculate") {
            w->onCalculate(false);
        } else if (how == "chooser") {
            w->onCalculate(true);
            auto* chooser = qobject_cast<QInputDialog*>(boxes->openDialog.data());
            if (stop > 1) {
                QVERIFY(chooser);
                chooser->setTextValue("example");
                chooser->accept();
            }
        } else if (how == "editor") {
            QTest::mouseClick(editor->ui->processButton, Qt::LeftButton);
        } else if (how == "duplicate") {
            w->onDuplicateFile(false);
        } else {
            w->opReload->trigger();
        }
        QCOMPARE(stopper.presses, 1);
        QCOMPARE(seen(), shown);
        const QString message = boxes->records.back().text;
        QVERIFY2(message.contains("Python was stopped at your request after"), qPrintable(message));
        QVERIFY2(message.contains(QRegularExpression("at line [89] of st\\.txt")), qPrintable(message));
        const QString logged = messagesSince(before).join('|');
        QVERIFY2(logged.count("Python was stopped") == 1, qPrintable(logged));
        // Nothing after the stop: no session, no record, no editor made.
        QVERIFY(!fs::exists(sessionPath) || fs::is_empty(sessionPath));
        QCOMPARE(w->tabSessions.count(1), std::size_t(0));
        if (how == "duplicate")
            QVERIFY(!w->lastEditor);
        QCOMPARE(editorOfTab(*w, 0)->toPlainText(), QStringLiteral("@@orvell type=mono ext=txt\nkept and edited\n"));
        QVERIFY(w->ui.actioncalcl->isEnabled());
        // The window waits for the user again: the file calculates.
        ORV_TRY_VERIFY(!orv::PythonStopped());
        boxes->records.clear();
        w->tabs()->setCurrentIndex(1);
        w->onCalculate(false);
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        QCOMPARE(readFile(sessionPath + "/001/st.txt"), std::string("value 1\n"));
        QCOMPARE(stopper.presses, 1);
    }

    // The macro editor's check of a typed value runs the file's edit_proof():
    // one that never ends is stopped from the box, the value is refused with
    // where Python was, and the editor and the store keep the value before.
    void aMacroEditorCheckThatNeverEndsIsStopped()
    {
        auto w = build();
        QVERIFY(openTab(w.get(), file("h.txt", "@@orvell type=auto ext=txt\n@@mtype\nh real 0.001 0.0\n"
                                               "@@edit\nh 0.5 \" height\n@@func2\ndef edit_proof():\n"
                                               "    while h > 100:\n        pass\n    return ''\n@@end\nh\n")));
        w->onDuplicateFile(false);
        QPointer<MacroWindow> editor = w->lastEditor;
        QVERIFY(editor);
        QVERIFY(seen().isEmpty());
        PythonStopper stopper(*w);
        editor->table->item(0, 1)->setText("200");
        QCOMPARE(stopper.presses, 1);
        QVERIFY(stopper.firstBoxAfter >= PythonStopWatch::kBoxAfter);
        QCOMPARE(seen(), QStringList{"dialog:Python"});
        const QString why = editor->ui->plainTextEdit->toPlainText();
        QVERIFY2(why.contains("Python was stopped at your request"), qPrintable(why));
        QVERIFY2(why.contains(QRegularExpression("at line [89] of h\\.txt")), qPrintable(why));
        QCOMPARE(editor->table->item(0, 1)->text(), QStringLiteral("0.5"));
        QCOMPARE(QString::fromStdString((*macrores)[0].GetMacro("h", false)), QStringLiteral("0.5"));
        // Later checks run again once the window waits for the user.
        ORV_TRY_VERIFY(!orv::PythonStopped());
        editor->table->item(0, 1)->setText("7");
        QCOMPARE(QString::fromStdString((*macrores)[0].GetMacro("h", false)), QStringLiteral("7"));
        QCOMPARE(stopper.presses, 1);
    }

    // A value committed in the macro editor while another tab's Python
    // runs (the stop box took the focus from its cell) is checked once that
    // Python has ended, never refused as busy.
    void aValueCommittedWhilePythonRunsIsCheckedAfterIt()
    {
        auto w = slowDeckWindow();
        QVERIFY(w);
        QVERIFY(openTab(w.get(), file("h.txt", "@@orvell type=auto ext=txt\n@@edit\nh 0.5 \" height\n"
                                               "@@func2\ndef edit_proof():\n    return ''\n@@end\nh\n")));
        w->tabs()->setCurrentIndex(1);
        w->onDuplicateFile(false);
        QPointer<MacroWindow> editor = w->lastEditor;
        QVERIFY(editor);
        w->tabs()->setCurrentIndex(0);
        bool typed = false;
        QTimer typer;
        QObject::connect(&typer, &QTimer::timeout, [&] {
            if (typed || !w->pythonWatch->stopBox())
                return;
            typed = true;
            editor->table->item(0, 1)->setText("2");
            writeFile(pythonGo(), "");
        });
        typer.start(50);
        const std::size_t before = messageList->size();
        w->onCalculate(false);
        typer.stop();
        QVERIFY(typed);
        QCOMPARE(seen(), (QStringList{"dialog:Python", "information:Task Complete"}));
        ORV_TRY_COMPARE(QString::fromStdString((*macrores)[1].GetMacro("h", false)), QStringLiteral("2"));
        QCOMPARE(editor->table->item(0, 1)->text(), QStringLiteral("2"));
        QVERIFY2(!messagesSince(before).join('|').contains("busy"), qPrintable(messagesSince(before).join('|')));
        QVERIFY2(!editor->ui->plainTextEdit->toPlainText().contains("busy"),
                 qPrintable(editor->ui->plainTextEdit->toPlainText()));
    }

    // Help > Round with a formula that never ends: the box's Stop ends it,
    // though the Input line finishes its editing as the box takes the focus,
    // and the window calculates again afterwards.
    void aRoundingFormulaThatNeverEndsIsStopped()
    {
        auto w = build();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->onRoundWind();
        auto* rounding = w->findChild<RoundingWindow*>();
        QVERIFY(rounding);
        QLineEdit* input = rounding->ui->inputLine;
        input->setText(QStringLiteral("next(x for x in __import__('itertools').count() if x < 0)"));
        rounding->activateWindow();
        ORV_TRY_VERIFY(QApplication::activeWindow() == rounding);
        PythonStopper stopper(*w);
        std::string refused;
        QPointer<QWidget> boxOwner;
        stopper.whileRunning = [&] {
            // The box belongs to the window whose formula runs.
            boxOwner = w->pythonWatch->stopBox()->parentWidget();
            // As when the box takes the focus from the Input line.
            emit input->editingFinished();
            // Any other Python meanwhile fails at once.
            refused = PythonLaunch("calculateScript", "calculateLine");
        };
        const std::size_t before = messageList->size();
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(stopper.presses, 1);
        QCOMPARE(boxOwner.data(), static_cast<QWidget*>(rounding));
        QVERIFY(QString::fromStdString(refused).contains("Python is busy") ||
                messagesSince(before).join('|').contains("Python is busy"));
        const QString said = rounding->ui->messageLabel->text();
        QVERIFY2(said.contains("Python was stopped at your request"), qPrintable(said));
        QVERIFY(rounding->ui->resLine->text().isEmpty());
        ORV_TRY_VERIFY(!orv::PythonStopped());
        input->setText(QStringLiteral("2+3"));
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(rounding->ui->resLine->text().toDouble(), 5.0);
        QCOMPARE(stopper.presses, 1);
    }

    // Keys and clicks to the window while a file's Python runs wait for it:
    // they reach their widgets in order once it has ended, before what the
    // user does afterwards, both before the stop box comes and while it stands.
    void inputWhilePythonRunsArrivesAfterIt()
    {
        auto w = slowDeckWindow();
        QVERIFY(w);
        QPlainTextEdit* editor = editorOfTab(*w, 0);
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        QWindow* window = w->windowHandle();
        const auto type = [&](const char* keys) {
            for (const char* k = keys; *k; ++k)
                QTest::keyClick(window, *k);
        };
        type("AB");
        const QString before = editor->toPlainText();
        QVERIFY(before.endsWith("AB"));
        // At the start of the first line shown, in window coordinates.
        const QPoint start = editor->viewport()->mapTo(w.get(), QPoint(2, 2));
        const int clicked = editor->cursorForPosition(QPoint(2, 2)).position();
        QString whileRunning;
        bool typedBefore = false, typedWith = false;
        QTimer typer;
        QObject::connect(&typer, &QTimer::timeout, [&] {
            if (!orv::PythonWatchRunning())
                return;
            const bool box = w->pythonWatch->stopBox() != nullptr;
            if (!box && !typedBefore) {
                typedBefore = true;
                type("CD");
            } else if (box && !typedWith) {
                typedWith = true;
                QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, start);
                type("EF");
                whileRunning = editor->toPlainText();
                writeFile(pythonGo(), "");
            }
        });
        typer.start(50);
        // Typed once the Python has ended, while the held keys are still
        // being given: after them.
        bool typedAfter = false;
        QTimer after;
        QObject::connect(&after, &QTimer::timeout, [&] {
            if (typedWith && !typedAfter && !orv::PythonWatchRunning() && editor->toPlainText() != before &&
                w->pythonWatch->holdsInput()) {
                typedAfter = true;
                type("GH");
            }
        });
        after.start(0);
        w->onCalculate(false);
        typer.stop();
        QVERIFY(typedBefore && typedWith);
        ORV_TRY_VERIFY(typedAfter);
        QCOMPARE(whileRunning, before);
        QCOMPARE(seen(), (QStringList{"dialog:Python", "information:Task Complete"}));
        QVERIFY(readFile(sessionPath + "/001/slow.txt").rfind("value 1\n", 0) == 0);
        ORV_TRY_COMPARE(editor->toPlainText(), before.left(clicked) + "EFGH" + before.mid(clicked) + "CD");
    }

    // Input given while a file's Python runs acts as the same input given
    // once the operation and its boxes have ended. The boxes are Qt's own,
    // each answered with Enter through the window system; the run ends well,
    // fails with a box, or is stopped from the Python box, or the operation
    // is a Reload. Without a window manager no window takes the keyboard back
    // after a box, and keys go to the window they are given to.
    void heldInputActsAsInputAfterTheRun_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<bool>("windowManager");
        for (const char* outcome : {"done", "failed", "stopped"})
            for (const char* sequence : {"keys", "save", "next tab", "click tab", "close tab"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(outcome, sequence))) << outcome << sequence << true;
        // Typed while the run's Python works, then while its processor works.
        QTest::newRow("done, across the Python's end") << "done" << "across" << true;
        // Keys to the deck, a click on the rounding window's Input, a key.
        QTest::newRow("done, two windows") << "done" << "two windows" << true;
        QTest::newRow("reload, two windows") << "reload" << "two windows" << true;
        // Letters an input method composed (a dead key, then a letter).
        QTest::newRow("done, composed") << "done" << "composed" << true;
        QTest::newRow("reload, composed") << "reload" << "composed" << true;
        QTest::newRow("done, keys, no window manager") << "done" << "keys" << false;
        QTest::newRow("reload, keys, no window manager") << "reload" << "keys" << false;
        // Once a box has gone, its window has the keyboard, shortcuts and all.
        QTest::newRow("done, save, no window manager") << "done" << "save" << false;
        // Keys to the rounding window's Input, its close from the window
        // system (Alt+F4), keys: to the window the keyboard went to.
        QTest::newRow("reload, a closed window") << "reload" << "closed window" << true;
        // A click on the macro editor's Cancel, keys.
        QTest::newRow("reload, the editor's Cancel") << "reload" << "cancel editor" << true;
        // Keys as the X window system reads them, its input method first
        // (offscreen has none that reads keys): "caf" and a dead acute given
        // while Python runs, "e" after it.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            QTest::newRow("done, a dead key last") << "done" << "dead key last" << true;
            QTest::newRow("reload, a dead key last") << "reload" << "dead key last" << true;
        }
    }
    void heldInputActsAsInputAfterTheRun()
    {
        QFETCH(QString, outcome);
        QFETCH(QString, sequence);
        QFETCH(bool, windowManager);
        BoxService::install(std::make_shared<QtBoxService>());
        const auto scripted = qScopeGuard([this] { BoxService::install(boxes); });
        const bool reload = outcome == "reload";
        const bool across = sequence == "across";
        // A Reload runs the file's math lines; a run its inline expressions.
        // The Python runs until the held input has been given (in the
        // control at once), or until it is stopped. Across the Python's end,
        // the run's processor waits for the test.
        const std::string deck = std::string(across ? "@@orvell type=mono ext=wg\n" : "@@orvell type=mono ext=txt\n") +
                                 (reload ? "@@mtype\nb int\n" : "") +
                                 "@@func\ndef slow():\n    import os\n"
                                 "    while not os.path.exists('" + pythonGo() + "'):\n        pass\n    return " +
                                 std::string(outcome == "failed" ? "1/0" : "1") + "\n" +
                                 (reload ? "@@edit\n@@math\nb = slow()\n" : "") + "@@proc default=1\n" +
                                 (across ? "1 waitgo W" : "1 example E") + "\n@@end\nvalue {" +
                                 (reload ? "b" : "slow()") + "}\n";
        const std::string other = "@@orvell type=mono ext=txt\nother\n";
        const std::string go = sessionPath + "/go";
        // One window through the operation; the sequence given while its
        // Python runs (held) or after it (control). The boxes it answered
        // and what it left.
        const auto trial = [&](bool held, QStringList& answered) {
            fs::remove(go);
            const std::string otherPath = file("other.txt", other);
            const std::string slowPath = file(across ? "slow.wg" : "slow.txt", deck);
            // Opening the file runs its math lines: their Python may end then.
            writeFile(pythonGo(), "");
            auto w = build();
            if (!openTab(w.get(), otherPath) || !openTab(w.get(), slowPath))
                return QStringLiteral("no tabs");
            w->show();
            if (!QTest::qWaitForWindowExposed(w.get()))
                return QStringLiteral("not shown");
            // The editor runs the math lines when it opens.
            QPointer<MacroWindow> editor;
            if (sequence == "cancel editor") {
                w->onDuplicateFile(false);
                editor = w->lastEditor;
                if (!editor || !QTest::qWaitForWindowExposed(editor))
                    return QStringLiteral("no macro editor");
            }
            fs::remove(pythonGo());
            QPointer<RoundingWindow> rounding;
            if (sequence == "two windows" || sequence == "closed window") {
                w->onRoundWind();
                rounding = w->findChild<RoundingWindow*>();
                if (!rounding || !QTest::qWaitForWindowExposed(rounding))
                    return QStringLiteral("no rounding window");
            }
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w.get()))
                return QStringLiteral("not active");
            if (!windowManager) {
                // Nothing of the program has the keyboard: a window that
                // had it is gone, and nothing gives it to another.
                auto gone = std::make_unique<QWidget>();
                gone->show();
                if (!QTest::qWaitForWindowActive(gone.get()))
                    return QStringLiteral("no passing window");
                gone.reset();
                if (QGuiApplication::focusWindow() || QApplication::activeWindow())
                    return QStringLiteral("a window has the keyboard");
            }
            editorOfTab(*w, 1)->setFocus();
            editorOfTab(*w, 1)->moveCursor(QTextCursor::End);
            // The window the keyboard is on, as the window system has it.
            QPointer<QWindow> keyboard = w->windowHandle();
            // The user's steps, each given to the window that has the
            // keyboard then (the main one while Python runs).
            std::vector<std::function<void(QWindow*)>> steps;
            const auto key = [&](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
                steps.push_back([k, m](QWindow* to) { QTest::keyClick(to, static_cast<Qt::Key>(k), m); });
            };
            const auto type = [&](const char* keys) {
                for (const char* k = keys; *k; ++k)
                    steps.push_back([c = *k](QWindow* to) { QTest::keyClick(to, c); });
            };
            const auto click = [&](std::function<QPoint()> where) {
                steps.push_back([&w, where](QWindow*) {
                    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, where());
                });
            };
            // What an input method sends to the widget with the keyboard.
            const auto compose = [&](const QString& letter) {
                steps.push_back([letter](QWindow* to) {
                    QInputMethodEvent event;
                    event.setCommitString(letter);
                    if (QObject* focus = to->focusObject())
                        QCoreApplication::sendEvent(focus, &event);
                });
            };
            // A key as the X window system reads one: the input method
            // takes it first (a dead key it keeps for the next), or the window
            // gets it.
            const auto xkey = [&](quint32 keysym, int k, const char* text) {
                steps.push_back([=](QWindow* to) {
                    QPlatformInputContext* method = QGuiApplicationPrivate::platformIntegration()->inputContext();
                    for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
                        QKeyEvent event(t, k, Qt::NoModifier, 0, keysym, 0, QString::fromLatin1(text));
                        if (!method || !method->filterEvent(&event))
                            QWindowSystemInterface::handleExtendedKeyEvent(to, t, k, Qt::NoModifier, 0, keysym, 0,
                                                                           QString::fromLatin1(text));
                    }
                });
            };
            QTabBar* bar = w->tabs()->tabBar();
            std::size_t split = 0;
            if (sequence == "keys") {
                type("Xy7");
            } else if (sequence == "save") {
                type("S");
                key(Qt::Key_S, Qt::ControlModifier);
            } else if (sequence == "next tab") {
                key(Qt::Key_Tab, Qt::ControlModifier);
                type("Q");
            } else if (sequence == "click tab") {
                click([&] { return bar->mapTo(w.get(), bar->tabRect(0).center()); });
                type("Z");
            } else if (sequence == "close tab") {  // the close button of the tab, then Enter
                click([&] {
                    QWidget* button = bar->tabButton(1, QTabBar::RightSide);
                    return button->mapTo(w.get(), button->rect().center());
                });
                key(Qt::Key_Return);
            } else if (sequence == "across") {
                type("abcd");
                split = steps.size();
                type("wxyz");
            } else if (sequence == "two windows" || sequence == "closed window") {
                if (sequence == "two windows")
                    type("ab");
                // The click, and the keyboard going to its window, as a
                // window manager gives it.
                steps.push_back([&](QWindow*) {
                    QLineEdit* input = rounding->findChild<QLineEdit*>(QStringLiteral("inputLine"));
                    QTest::mouseClick(rounding->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                      input->mapTo(rounding, input->rect().center()));
                    rounding->activateWindow();
                    keyboard = rounding->windowHandle();
                    if (!orv::PythonWatchRunning())
                        (void)QTest::qWaitForWindowActive(rounding);
                });
                if (sequence == "two windows") {
                    type("7");
                } else {
                    type("12");
                    steps.push_back([&](QWindow*) {
                        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
                            rounding->windowHandle());
                    });
                    type("ab");
                }
            } else if (sequence == "cancel editor") {
                // The keyboard goes to the editor as the press comes, as a
                // window manager gives it.
                steps.push_back([&](QWindow*) {
                    editor->activateWindow();
                    keyboard = editor->windowHandle();
                    if (!orv::PythonWatchRunning())
                        (void)QTest::qWaitForWindowActive(editor);
                    auto* cancel = editor->findChild<QPushButton*>(QStringLiteral("pushButton"));
                    QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                      cancel->mapTo(editor, cancel->rect().center()));
                });
                type("ab");
            } else if (sequence == "dead key last") {
                xkey(0x63, Qt::Key_C, "c");
                xkey(0x61, Qt::Key_A, "a");
                xkey(0x66, Qt::Key_F, "f");
                xkey(0xfe51, Qt::Key_Dead_Acute, "");
                split = steps.size();
                xkey(0x65, Qt::Key_E, "e");
            } else {  // composed
                type("a");
                compose(QStringLiteral("\u00e9"));
                compose(QStringLiteral("\u00fc"));
                type("z");
            }
            // As a window manager gives the keyboard to a window when the
            // one that had it goes (the stop box, a box, a closed window:
            // the main window they belong to); offscreen nothing does.
            const auto giveBack = [&] {
                QWindow* focus = QGuiApplication::focusWindow();
                if (!windowManager || (focus && focus->isVisible()))
                    return;
                if (!keyboard || !keyboard->isVisible())
                    keyboard = w->windowHandle();
                keyboard->requestActivate();
            };
            // One step per turn, each timer a new one: a step that opens a
            // dialog returns when it closes, and the steps after it are the
            // dialog's. As a user waits for the window or the dialog just
            // opened to have the keyboard (offscreen, activation comes a
            // turn or more later, and a loaded machine makes it more).
            // Without a window manager, nothing comes to wait for.
            QObject stepper;
            std::size_t next = 0;
            // Turns waited for the window the user just gave the keyboard to:
            // on a loaded machine its activation can come after a turn that
            // looks ready; a user waits for it, up to a few seconds.
            int waited = 0;
            std::function<void()> stepNext = [&] {
                if (next >= steps.size())
                    return;
                giveBack();
                QWindow* focus = QGuiApplication::focusWindow();
                QWidget* modal = QApplication::activeModalWidget();
                const bool pending = !modal && keyboard && keyboard->isVisible() && focus != keyboard && waited < 400;
                waited = pending ? waited + 1 : 0;
                const bool ready = !windowManager || (QApplication::activeWindow() && !pending &&
                                                      (!modal || (focus && focus == modal->windowHandle())));
                QTimer::singleShot(ready ? 30 : 10, &stepper, [&] { stepNext(); });
                if (ready)
                    steps[next++](focus && windowManager ? focus : keyboard.data());
            };
            // Held: to the window the keyboard is on (the stop box, which
            // an offscreen window system makes active, takes no keys).
            const auto give = [&](std::size_t to) {
                for (; next < to; ++next)
                    steps[next](keyboard);
            };
            bool given = false, givenAcross = false;
            QTimer driver;
            QObject::connect(&driver, &QTimer::timeout, [&] {
                giveBack();
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    // Answered once it has the keyboard, as a user sees it:
                    // given to a window it blocks, the keyboard goes on to it
                    // (as X's window system integration hands it on).
                    if (box->isVisible() && box->windowHandle() &&
                        QGuiApplication::focusWindow() != box->windowHandle()) {
                        box->windowHandle()->requestActivate();
                        return;
                    }
                    if (box->isVisible() && box->windowHandle()) {
                        answered << box->windowTitle();
                        QPointer<QWidget> owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
                        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
                        if (owner && windowManager)
                            owner->activateWindow();
                    }
                    return;
                }
                if (held && across && given && !givenAcross && !orv::PythonWatchRunning() && w->runBusy()) {
                    givenAcross = true;
                    give(steps.size());
                    writeFile(go, "");
                }
                if (!orv::PythonWatchRunning())
                    return;
                QMessageBox* stopBox = w->pythonWatch->stopBox();
                // Without a window manager, given while nothing has the
                // keyboard: before the stop box, which an offscreen window
                // system makes active.
                if (!stopBox && windowManager)
                    return;
                if (held && !given) {
                    given = true;
                    give(split ? split : steps.size());
                    if (outcome != "stopped")
                        writeFile(pythonGo(), "");
                }
                if (outcome == "stopped" && stopBox)
                    if (auto* stop = stopBox->findChild<QAbstractButton*>(QStringLiteral("stopPython")))
                        stop->click();
            });
            driver.start(30);
            if (!held && across)
                writeFile(go, "");
            if (!held && outcome != "stopped")
                writeFile(pythonGo(), "");
            // Started from the window's loop, as the user starts it: the
            // run's boxes have loops of their own above it.
            QEventLoop main;
            QTimer::singleShot(0, w.get(), [&] {
                if (reload)
                    w->reloadSymbols();
                else
                    w->onCalculate(false);
                main.quit();
            });
            main.exec();
            if (!held) {
                driver.stop();
                giveBack();
                stepNext();
            } else if (split && !across) {
                // What is typed once the operation has ended and the held
                // input has gone in.
                QElapsedTimer since;
                since.start();
                while (w->pythonWatch->holdsInput() && since.elapsed() < orvtest::deadlineMs())
                    QTest::qWait(20);
                giveBack();
                stepNext();
            }
            // Held input goes on one event per turn: once it is all given,
            // what it left settles.
            QElapsedTimer since;
            since.start();
            while ((w->pythonWatch->holdsInput() || next < steps.size()) && since.elapsed() < orvtest::deadlineMs())
                QTest::qWait(20);
            QString state, last;
            for (int still = 0; still < 10;) {
                QTest::qWait(50);
                state = QString::number(w->tabs()->currentIndex());
                for (int i = 0; i < w->tabs()->count(); ++i)
                    state += "\n" + w->tabs()->tabText(i) + ":\n" + editorOfTab(*w, i)->toPlainText();
                if (rounding && rounding->isVisible())
                    state += "\nInput: " + rounding->findChild<QLineEdit*>(QStringLiteral("inputLine"))->text();
                for (const auto& entry : fs::directory_iterator(dir + "/files"))
                    state += "\nfile " + QString::fromStdString(entry.path().filename().string() + ":\n" +
                                                                readFile(entry.path().string()));
                still = state == last ? still + 1 : 0;
                last = state;
            }
            driver.stop();
            next = steps.size();
            for (const auto& entry : fs::directory_iterator(dir + "/files"))
                fs::remove(entry.path());
            return state;
        };
        QStringList controlBoxes, heldBoxes;
        const QString control = trial(false, controlBoxes);
        const QString held = trial(true, heldBoxes);
        if (held != control)
            qWarning().noquote() << "held:\n" << held << "\ncontrol:\n" << control;
        QCOMPARE(held, control);
        QCOMPARE(heldBoxes, controlBoxes);
        // A stop's one box says it; nothing comes after it.
        const QString last = reload              ? QString()
                             : outcome == "done"   ? QStringLiteral("Task Complete")
                             : outcome == "failed" ? QStringLiteral("Task Failed")
                                                   : QStringLiteral("Processing Error");
        QCOMPARE(controlBoxes.isEmpty() ? QString() : controlBoxes.back(), last);
        if (outcome == "stopped")
            QCOMPARE(controlBoxes.size(), 1);
        // The sequence was given, and acted.
        if (sequence == "across" || sequence == "composed")
            QVERIFY2(control.contains(across ? "abcdwxyz" : "a\u00e9\u00fcz"), qPrintable(control));
        if (sequence == "two windows")
            QVERIFY2(control.contains("}\nab\n") && control.contains("Input: 7"), qPrintable(control));
        if (sequence == "save")
            QVERIFY2(control.contains("file slow.txt:\n" + QString::fromStdString(deck) + "S"), qPrintable(control));
        if (sequence == "dead key last")
            QVERIFY2(control.contains("}\ncaf\u00e9\n"), qPrintable(control));
        if (sequence == "closed window" || sequence == "cancel editor")
            QVERIFY2(control.contains("}\nab\n") && !control.contains("Input:"), qPrintable(control));
    }

    // Each window the main window opens belongs to it: shown, it has the
    // keyboard; closed by the window system, the main window has it back.
    // On X without a window manager (the x11 run) nothing else gives it.
    void everyWindowTakesTheKeyboardAndGivesItBack_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* window : {"chart chooser", "viewer chooser", "report viewer", "image viewer",
                                   "property viewer", "rounding", "settings", "processors", "viewers",
                                   "macro editor", "processor chooser"})
            QTest::newRow(window) << window;
    }
    void everyWindowTakesTheKeyboardAndGivesItBack()
    {
        QFETCH(QString, window);
        auto w = build();
        QVERIFY(openTab(w.get(), file("a.txt", "@@orvell type=mono ext=txt\n@@edit\nx 1\n@@proc default=1\n"
                                               "1 example Example\n@@end\nvalue {x}\n")));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->onCalculate(false);
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        if (window == "processor chooser")
            QVERIFY(openTab(w.get(), file("b.txt", "@@orvell type=mono ext=txt\nhello\n@@proc\n1 example E\n")));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QWidgetList shownBefore;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible())
                shownBefore << t;
        const std::shared_ptr<BoxService> scripted = w->boxes;
        w->boxes = std::make_shared<QtBoxService>();
        const auto restore = qScopeGuard([&] { w->boxes = scripted; });
        const std::map<QString, std::function<void()>> openers = {
            {"chart chooser", [&] { w->onGraphChose(); }},
            {"viewer chooser", [&] { w->onChoseViewers(); }},
            {"report viewer", [&] { w->onReportViewer(); }},
            {"image viewer", [&] { w->onImageViewer(); }},
            {"property viewer", [&] { w->onShowPropertiesLast(); }},
            {"rounding", [&] { w->onRoundWind(); }},
            {"settings", [&] { w->onSettingsOpen(); }},
            {"processors", [&] { w->onProcHelp(); }},
            {"viewers", [&] { w->onViewersHelp(); }},
            {"macro editor", [&] { w->onDuplicateFile(false); }},
            {"processor chooser", [&] { w->onCalculate(true); }},
        };
        openers.at(window)();
        QPointer<QWidget> opened;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && !shownBefore.contains(t) && t->windowType() != Qt::Popup &&
                t->windowType() != Qt::ToolTip)
                opened = t;
        QVERIFY(opened);
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        QCOMPARE(opened->windowHandle()->transientParent(), w->windowHandle());
        ORV_TRY_COMPARE(QGuiApplication::focusWindow(), opened->windowHandle());
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(opened->windowHandle());
        ORV_TRY_VERIFY(!opened || !opened->isVisible());
        ORV_TRY_COMPARE(QGuiApplication::focusWindow(), w->windowHandle());
    }

    // A close the program makes itself while Python runs is no user's and
    // waits for nothing: the tooltip of the button just pressed, or a window
    // the program closes, closes at once and brings no stop box.
    void aProgramsOwnCloseWhilePythonRunsBringsNoBox()
    {
        auto w = slowDeckWindow();
        QVERIFY(w);
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QToolTip::showText(w->mapToGlobal(QPoint(10, 10)), QStringLiteral("Calculate"), w.get());
        ORV_TRY_VERIFY(QToolTip::isVisible());
        // As a press on the button does: the tip goes a moment later.
        QToolTip::hideText();
        bool tried = false, closedAtOnce = false, held = true;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (!orv::PythonWatchRunning() || tried)
                return;
            tried = true;
            closedAtOnce = other.close();
            // Until the tip has closed itself after its own delay.
            const QDeadlineTimer deadline(orvtest::deadlineMs());
            while (QToolTip::isVisible() && !deadline.hasExpired())
                QTest::qWait(20);
            // Neither close was taken for the user's, to be given later.
            held = w->pythonWatch->holdsInput();
            writeFile(pythonGo(), "");
        });
        closer.start(100);
        w->onCalculate(false);
        closer.stop();
        QVERIFY(tried);
        QVERIFY(closedAtOnce);
        QVERIFY(!held);
        // The box a Python as long as the machine makes it may bring is no close's.
        QCOMPARE(seen().filter(QRegularExpression("^(?!dialog:Python$)")), QStringList{"information:Task Complete"});
    }

    // A stop ends the one operation it was asked for: a stop asked while a
    // processor runs leaves other Python free once its own operation is over,
    // though that run still goes on.
    void aStopDuringARunEndsOnlyItsOwnOperation()
    {
        auto w = build();
        QVERIFY(openTab(w.get(), file("q.txt", "@@orvell type=mono ext=wg\nzz\n@@proc default=1\n1 waitgo W\n")));
        QPointer<MacroWindow> editor = loopingCheckEditor(*w);
        QVERIFY(editor);
        w->tabs()->setCurrentIndex(0);
        bool stoppedDuringRun = false, freeDuringRun = false;
        QString afterStop;
        QTimer ticker;
        ticker.setSingleShot(true);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            QVERIFY(w->runBusy());
            PythonStopper stopper(*w);
            editor->table->item(0, 1)->setText("200");
            stoppedDuringRun = stopper.presses == 1 && orv::PythonStopped();
            // Back in the run's own loop the stop is over: the next check runs.
            ORV_TRY_VERIFY(!orv::PythonStopped());
            freeDuringRun = w->runBusy();
            editor->table->item(0, 1)->setText("7");
            afterStop = QString::fromStdString((*macrores)[1].GetMacro("h", false));
            writeFile(sessionPath + "/001/go", "");
        });
        ticker.start(300);
        // The run's loop stands inside the main loop, as in the program.
        QEventLoop main;
        QTimer::singleShot(0, &main, [&] {
            w->onCalculate(false);
            main.quit();
        });
        main.exec();
        QVERIFY(stoppedDuringRun);
        QVERIFY(freeDuringRun);
        QCOMPARE(afterStop, QStringLiteral("7"));
        QCOMPARE(seen(), (QStringList{"dialog:Python", "information:Task Complete"}));
    }

    // Closing the window while Python runs brings the box at once; after the
    // stop the close goes on as any close: the question about another tab's
    // unsaved edit, then the window closes.
    void aCloseWhilePythonRunsGoesOnAfterTheStop()
    {
        auto w = build();
        QVERIFY(openTab(w.get(), file("kept.txt", "@@orvell type=mono ext=txt\nkept\n")));
        editorOfTab(*w, 0)->setPlainText("@@orvell type=mono ext=txt\nkept and edited\n");
        QPointer<MacroWindow> editor = loopingCheckEditor(*w);
        QVERIFY(editor);
        boxes->script.push_back({QStringLiteral("No")});
        bool closedAtOnce = true, boxAtOnce = false;
        // Pressed once the close has come, whenever the machine lets the box come.
        std::unique_ptr<PythonStopper> stopper;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (!orv::PythonWatchRunning())
                return;
            closer.stop();
            // As the window manager's close button does.
            closedAtOnce = w->windowHandle()->close();
            boxAtOnce = w->pythonWatch->stopBox() != nullptr;
            stopper = std::make_unique<PythonStopper>(*w);
        });
        closer.start(50);
        editor->table->item(0, 1)->setText("200");
        QVERIFY(!closedAtOnce);
        QVERIFY(boxAtOnce);
        QVERIFY(stopper);
        QCOMPARE(stopper->presses, 1);
        ORV_TRY_VERIFY(!w->isVisible());
        QCOMPARE(seen(), (QStringList{"dialog:Python", "question:Unsaved changes"}));
    }

    // Every box of a run belongs to the window that asked for it, so a
    // window manager keeps it above that window: the main window's
    // Calculate, or the macro editor's Process (its processor chooser too).
    void runBoxesBelongToTheirWindow_data()
    {
        QTest::addColumn<bool>("fromEditor");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("edge");   // the deck's last line
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("Calculate, done") << false << false << "x" << QStringList{"information:Task Complete"};
        const QStringList failed{"warning:Processing Error", "warning:Processing Error", "warning:Task Failed"};
        QTest::newRow("Calculate, failed") << false << false << "{undefined_name}" << failed;
        QTest::newRow("Process, done") << true << false << "x" << QStringList{"information:Task Complete"};
        QTest::newRow("Process, failed") << true << false << "{undefined_name}" << failed;
        QTest::newRow("Process+, chooser") << true << true << "x"
                                           << QStringList{"dialog:Chose processor", "information:Task Complete"};
    }
    void runBoxesBelongToTheirWindow()
    {
        QFETCH(bool, fromEditor);
        QFETCH(bool, choose);
        QFETCH(QString, edge);
        QFETCH(QStringList, shown);
        auto w = build();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(openTab(w.get(), file("o.txt", "@@orvell type=mono ext=txt\n@@edit\nx 2\n@@proc default=1\n"
                                               "1 example E\n@@end\n" + edge.toStdString() + "\n")));
        QWidget* owner = w.get();
        QPointer<MacroWindow> editor;
        if (fromEditor) {
            w->onDuplicateFile(false);
            editor = w->lastEditor;
            QVERIFY(editor);
            editor->show();
            QVERIFY(QTest::qWaitForWindowExposed(editor.data()));
            owner = editor.data();
            boxes->records.clear();
            (choose ? editor->ui->processPButton : editor->ui->processButton)->click();
        } else {
            w->onCalculate(false);
        }
        if (choose) {
            ORV_TRY_VERIFY(boxes->openDialog);
            auto* chooser = qobject_cast<QInputDialog*>(boxes->openDialog.data());
            QVERIFY(chooser);
            chooser->setTextValue("example");
            chooser->accept();
            ORV_TRY_COMPARE(seen().size(), shown.size());
        }
        QCOMPARE(seen(), shown);
        for (const auto& r : boxes->records)
            QVERIFY2(r.parent == owner, qPrintable(r.title + " belongs to " +
                                                   (r.parent ? r.parent->objectName() : QStringLiteral("nothing"))));
        // The editor gone from the screen, its Process's boxes fall back to the main window.
        if (fromEditor && !choose) {
            editor->hide();
            boxes->records.clear();
            w->tabs()->setCurrentIndex(0);
            w->onCalculate(false);
            QVERIFY(!boxes->records.empty());
            QCOMPARE(boxes->records.back().parent.data(), static_cast<QWidget*>(w.get()));
        }
    }

    // A math line that fails in the macro editor's Process (f set to 0, or
    // its Python stopped) is said once, as a batch says it: the file and
    // the line, never edit_info(), which the file does not have. No
    // message comes after the box is answered.
    void aMathLineFailingInTheEditorsProcessNamesTheLine_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("error");
        QTest::newRow("division by zero") << false << "ZeroDivisionError";
        QTest::newRow("stopped") << true << "Python was stopped at your request";
    }
    void aMathLineFailingInTheEditorsProcessNamesTheLine()
    {
        QFETCH(bool, stop);
        QFETCH(QString, error);
        auto w = build();
        QVERIFY(openTab(w.get(), file("m.txt", "@@orvell type=mono ext=txt\n@@mtype\nf real\n@@edit\nf 2\n@@math\n"
                                               "r = 1/f if f or not spin else sum(1 for _ in iter(int, 1))\n"
                                               "@@func\nspin = " + std::string(stop ? "True" : "False") +
                                               "\n@@proc default=1\n1 example E\n@@end\nvalue {r}\n")));
        w->onDuplicateFile(false);
        QPointer<MacroWindow> editor = w->lastEditor;
        QVERIFY(editor);
        // Put in as the table keeps it, without the editor's own check of
        // the value (which would run the math line now).
        editor->table->blockSignals(true);
        editor->table->item(0, 1)->setText("0");
        editor->table->blockSignals(false);
        editor->currentValues["f"] = "0";
        boxes->records.clear();
        PythonStopper stopper(*w);
        const std::size_t before = messageList->size();
        editor->ui->processButton->click();
        QCOMPARE(stopper.presses, stop ? 1 : 0);
        QCOMPARE(boxTitles(*boxes).filter("Processing Error").size(), 1);
        const auto box = std::find_if(boxes->records.begin(), boxes->records.end(),
                                      [](const auto& r) { return r.title == "Processing Error"; });
        QVERIFY2(box->text.contains("A math line of the file m.txt failed : r = 1/f if f or not spin"),
                 qPrintable(box->text));
        QVERIFY2(box->text.contains(error), qPrintable(box->text));
        // The editor's own module leads back to the file's line too.
        QVERIFY2(box->text.contains("at line 7 of m.txt: r = 1/f if f or not spin"), qPrintable(box->text));
        QCOMPARE(box->parent.data(), static_cast<QWidget*>(editor.data()));
        // Once the window waits for the user again, nothing more is said.
        ORV_TRY_VERIFY(!orv::PythonStopped());
        QTest::qWait(200);
        const QStringList log = messagesSince(before);
        QVERIFY2(!log.join('|').contains("edit_info"), qPrintable(log.join('\n')));
        const QString said = stop ? QStringLiteral("Python was stopped") : error;
        QVERIFY2(log.filter(said).size() == 1, qPrintable(log.join('\n')));
        QVERIFY(!fs::exists(sessionPath) || fs::is_empty(sessionPath));
    }

    // proc_init sets f to 0 through setMacro: the math line that runs again
    // on it fails, named by its file and line, not by edit_info().
    void aMathLineRunAgainAfterSetMacroNamesTheLine()
    {
        auto w = build();
        QVERIFY(openTab(w.get(), file("s.txt", "@@orvell type=mono ext=txt\n@@edit\nf 2\n@@math\nr = 1/f \" inverse\n"
                                               "@@func\ndef proc_init():\n    macroAPI.setMacro('f', 0)\n"
                                               "@@proc default=1\n1 example E\n@@end\nvalue {r}\n")));
        const std::size_t before = messageList->size();
        w->onCalculate(false);
        const QStringList log = messagesSince(before);
        const QStringList named = log.filter("A math line of the file s.txt failed : r = 1/f\nError text : ");
        QVERIFY2(named.size() == 1 && named[0].contains("ZeroDivisionError"), qPrintable(log.join('\n')));
        // The report ends with the file's line, not the code's "<string>".
        QVERIFY2(named[0].endsWith("The error stands at line 5 of s.txt: r = 1/f \" inverse\n"), qPrintable(named[0]));
        QVERIFY2(!log.join('|').contains("edit_info"), qPrintable(log.join('\n')));
        QVERIFY2(!seen().isEmpty() && boxes->records[0].text.contains("A math line of the file s.txt failed"),
                 qPrintable(seen().join('|')));
    }

    // A session folder that cannot be made (its parent is a regular file,
    // which even root cannot write into) ends the run as every failure
    // ends: "Task Failed" with the reason, and the log's closing line.
    void aSessionFolderThatCannotBeMadeFailsTheRun_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::newRow("single run") << false;
        QTest::newRow("batch") << true;
    }
    void aSessionFolderThatCannotBeMadeFailsTheRun()
    {
        QFETCH(bool, batch);
        writeFile(dir + "/plain", "a file, not a folder\n");
        sessionPath = dir + "/plain/sessions";
        auto w = build();
        QVERIFY(openTab(w.get(), file("u.txt", "@@orvell type=mono ext=txt\n@@edit\nx 1\n@@batch\n@@list\nx 1 2\n"
                                               "@@proc default=1\n1 example E\n@@end\nx\n")));
        const std::size_t before = messageList->size();
        if (batch)
            w->onPacketCalculate(false);
        else
            w->onCalculate(false);
        QCOMPARE(seen(), QStringList{"warning:Task Failed"});
        const QString text = boxes->records[0].text;
        QVERIFY2(text.startsWith("Processing failed\n") &&
                     text.contains("Unable to write file " + QString::fromStdString(sessionPath)),
                 qPrintable(text));
        QCOMPARE(boxes->records[0].parent.data(), static_cast<QWidget*>(w.get()));
        QCOMPARE(messagesSince(before).last(), QStringLiteral("The calculation 001 failed before its data files were written"));
        QCOMPARE(w->tabSessions.count(0), std::size_t(0));
        QVERIFY(w->ui.actioncalcl->isEnabled());
    }

    // Results > Charts and the other openers after a tab's only run failed:
    // the run left no record, so the boxes come, not empty windows.
    void openersAfterAFailedRun()
    {
        writeFile(dir + "/processors/static/noresult.sh", "#!/bin/sh\nexit 0\n");
        auto w = build();
        w->processors["noresult"] =
            ProcInfo(9, "noresult", "nor", "noresult.sh", "NONE", "S", "S", 0, 1, {"nor"}, false, "");
        QVERIFY(openTab(w.get(), file("n.txt", "@@orvell type=mono ext=nor\nzz\n@@proc default=1\n1 noresult N\n")));
        w->onCalculate(false);
        QCOMPARE(seen(), (QStringList{"warning:Processing", "warning:Task Failed"}));
        QCOMPARE(w->tabSessions.count(0), std::size_t(0));
        const int windows = QApplication::topLevelWidgets().size();
        w->onGraphChose();
        w->onShowPropertiesLast();
        w->onReportViewer();
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
        QCOMPARE(seen().mid(2), (QStringList{"warning:No Graphs", "warning:No Session", "warning:Report Choice"}));
    }

    // kill -9 of a program instance during a run: its processor, and what the
    // processor started, stop too; nothing keeps writing into the session.
    void killedWindowLeavesNoProcessor()
    {
        const std::string root = tmp.path().toStdString() + "/held";
        QProcess instance;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVELL_HOLD_A_RUN", QString::fromStdString(root));
        // What the killed instance cannot remove stays in this test's folder.
        env.insert("TMPDIR", tmp.path());
        instance.setProcessEnvironment(env);
        instance.setProcessChannelMode(QProcess::ForwardedChannels);
        instance.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(instance.waitForStarted());
        const std::string folder = root + "/orvell/sessions/001";
        const auto size = [&folder](const char* name) {
            std::error_code ec;
            const auto s = fs::file_size(folder + "/" + name, ec);
            return ec ? -1LL : static_cast<long long>(s);
        };
        ORV_TRY_VERIFY(size("beat") > 0 && size("beat2") > 0);
        const int pid = std::atoi(readFile(folder + "/beat.pid").c_str());
        const int child = std::atoi(readFile(folder + "/beat2.pid").c_str());
        QVERIFY(orvtest::processRuns(pid) && orvtest::processRuns(child));
        QCOMPARE(::kill(static_cast<pid_t>(instance.processId()), SIGKILL), 0);
        QVERIFY(instance.waitForFinished());
        ORV_TRY_VERIFY(!orvtest::processRuns(pid) && !orvtest::processRuns(child));
        const long long beat = size("beat"), beat2 = size("beat2");
        QTest::qWait(200);
        QCOMPARE(size("beat"), beat);
        QCOMPARE(size("beat2"), beat2);
    }
};

// The program instance that the kill test starts: a window offscreen whose
// processor beats into its session folder, and a second process of it too,
// until the instance is killed.
static int holdARun(const std::string& root, int argc, char** argv)
{
    QApplication app(argc, argv);
    testenv::startPython();
    buildMessageTable();
    const std::string dir = layRunProgramFolder(root);
    writeFile(dir + "/processors/static/beat.sh",
              "#!/bin/sh\n(while :; do echo x >> \"$1/beat2\"; sleep 0.05; done) &\necho $! > \"$1/beat2.pid\"\n"
              "echo $$ > \"$1/beat.pid\"\nwhile :; do echo x >> \"$1/beat\"; sleep 0.05; done\n");
    freshWindowState();
    Orvell w("");
    w.processors["beat"] = ProcInfo(9, "beat", "bt", "beat.sh", "NONE", "S", "S", 0, 1, {"bt"}, false, "");
    w.onOpenFileStr(writeIn(dir + "/files", "b.txt", "@@orvell type=mono ext=bt\nzz\n@@proc default=1\n1 beat B\n"));
    w.onCalculate(false);
    return 1;   // the run never ends by itself
}

int main(int argc, char** argv)
{
    if (const char* root = std::getenv("ORVELL_HOLD_A_RUN"))
        return holdARun(root, argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    RunsWindowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runs.moc"
