// Starting single calculations from the window, offscreen, with the shipped
// processors, the real embedded Python and a temporary program folder.
#include "mwtest.h"

#include "core/globals.h"
#include "core/logger.h"
#include "macro/macroglobals.h"
#include "mainwindow/Orvell.h"
#include "pyenv.h"

#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <filesystem>

using namespace mwtest;
namespace fs = std::filesystem;

namespace {

// Opens path in a new tab of w; true when a tab was added.
bool openTab(Orvell* w, const std::string& path)
{
    const int before = w->tabs()->count();
    w->onOpenFileStr(path);
    return w->tabs()->count() == before + 1;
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
        return w;
    }
    std::string file(const std::string& name, const std::string& text)
    {
        const std::string path = dir + "/files/" + name;
        writeFile(path, text);
        return path;
    }
    QStringList seen() const
    {
        QStringList out;
        for (const auto& r : boxes->records)
            out << r.what + ":" + r.title;
        return out;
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
        dir = layProgramFolder(tmp.path().toStdString());
        for (const char* sub : {"processors", "files"})
            fs::create_directories(dir + "/" + sub);
        fs::copy(runtimeDir() + "/processors", dir + "/processors", fs::copy_options::recursive);
        writeFile(dir + "/processors/static/sleeper.sh", "#!/bin/sh\nsleep 2\n");
        sessionPath = dir + "/sessions";
        resetFlags();
        useProbes();
        boxes = scriptedBoxes();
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
        QCOMPARE(boxes->records[0].buttons, (QStringList{"example", "example_dynamic", "example"}));
        QPointer<QWidget> dialog = boxes->openDialog;
        QVERIFY(dialog);
        auto* input = qobject_cast<QInputDialog*>(dialog.data());
        input->setTextValue("example");
        input->accept();
        QCOMPARE(seen(), (QStringList{"dialog:Chose processor", "information:Task Complete"}));
        // The dialog is deleted once it closes.
        QTRY_VERIFY(dialog.isNull());
    }

    void noMatchingProcessorGivesTheBox()
    {
        auto w = build();
        QVERIFY(openTab(w.get(), file("c.txt", "@@orvell type=mono ext=zzz\nhello\n@@proc\n1 example Example\n")));
        w->onCalculate(true);
        QCOMPARE(seen(), QStringList{"warning:Processor"});
        QCOMPARE(boxes->records[0].text, QStringLiteral("There are no processors for this file"));
    }

    void dialogBelongsToItsTab()
    {
        auto w = build();
        QVERIFY(openTab(w.get(), file("first.txt", "@@orvell type=mono ext=txt\nfirst\n")));
        w->onCalculate(true);
        QPointer<QWidget> dialog = boxes->openDialog;
        QVERIFY(openTab(w.get(), file("second.txt", "@@orvell type=mono ext=zzz\nsecond\n")));
        QCOMPARE(w->tabs()->currentIndex(), 1);
        auto* input = qobject_cast<QInputDialog*>(dialog.data());
        input->setTextValue("example");
        input->accept();
        // The run is the first tab's, with its own header values.
        QCOMPARE(w->tabSessions[0].size(), std::size_t(1));
        QVERIFY(w->tabSessions[1].empty());
        QVERIFY(fs::exists(sessionPath + "/001/_property.txt"));

        // A closed tab: a coded message and no run.
        boxes->records.clear();
        w->tabs()->setCurrentIndex(0);
        w->onCalculate(true);
        dialog = boxes->openDialog;
        QWidget* editor = w->tabs()->widget(0);
        w->tabs()->removeTab(0);
        delete editor;
        const std::size_t before = messageList->size();
        input = qobject_cast<QInputDialog*>(dialog.data());
        input->setTextValue("example");
        input->accept();
        QCOMPARE(seen(), QStringList{"dialog:Chose processor"});
        QVERIFY(messageList->size() > before);
        QVERIFY(messageList->back().find("is no longer open") != std::string::npos);
        QVERIFY(!fs::exists(sessionPath + "/002"));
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
        QString status;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            w->update();
            if (w->runBusy()) {
                sawDisabled = sawDisabled || !w->procF->isEnabled();
                status = w->statusBar()->currentMessage();
            }
        });
        ticker.start(50);
        counter.paints = 0;
        w->onCalculate(false);
        ticker.stop();
        QVERIFY2(counter.paints > 1, qPrintable(QString::number(counter.paints)));
        QVERIFY(sawDisabled);
        QCOMPARE(status, QStringLiteral("Running session 001"));
        QVERIFY(w->procF->isEnabled());
        QVERIFY(w->tabs()->tabsClosable());
    }
};

QTEST_MAIN(RunsWindowTest)
#include "tst_runs.moc"
