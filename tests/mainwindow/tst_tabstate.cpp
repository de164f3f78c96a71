// A thousand random steps through the real window: opening, new files,
// edits, saves, switches, closes, clones, duplicates, runs and batches (a
// no-op processor); after each one every per-file container is in step
// with the tabs.
#include "mwtest.h"

#include "core/globals.h"
#include "core/logger.h"
#include "highlight/orvhighlight.h"
#include "mainwindow/Orvell.h"
#include "pyenv.h"
#include "windows/macrowindow.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

using namespace mwtest;
namespace fs = std::filesystem;

namespace {

// A default processor and a two-iteration batch plan.
const std::string kBatch = "@@orvell type=mono ext=txt\n@@edit\nx 0\n@@param\nx\n@@list\nx 1 2\n@@batch\n"
                           "@@proc default=1\n1 noop Noop\n@@end\nx\n";
// No default processor: the runs ask for one.
const std::string kDeck = "@@orvell type=auto ext=txt\n@@mtype\nlength real\n@@edit\nlength 2.5 \" beam length\n"
                          "@@datafile_1 ext=txt\n** {length}\n@@end\ntail\n";
const std::string kPlain = "plain text\nno header\n";
// The no-op processor's one command: a result with nothing to report.
const std::string kResult = "printf '{\\n}\\n' > \"$1/_property.txt\"\n";

} // namespace

class TabStateTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    std::string dir;
    std::string work;
    std::shared_ptr<ScriptedBoxService> boxes;

    std::unique_ptr<Orvell> build()
    {
        auto w = std::make_unique<Orvell>(std::string(), nullptr);
        w->processors["noop"] = ProcInfo(9, "noop", "txt", "noop.sh", "NONE", "S", "S", 0, 1, {"txt"}, false, "");
        return w;
    }

    void answer(const QString& a) { boxes->script.push_back({a}); }

    // Answers the processor chooser left open by a run, if any: a choice,
    // or a close without one. The answer comes from the event loop, as a
    // click would, so the chooser is freed only once its run is over.
    void answerChooser(bool choose, const QString& name = QStringLiteral("noop"))
    {
        QPointer<QWidget> dialog = boxes->openDialog;
        boxes->openDialog = nullptr;
        auto* input = qobject_cast<QInputDialog*>(dialog.data());
        if (!input)
            return;
        QTimer::singleShot(0, input, [input, choose, name] {
            if (choose) {
                input->setTextValue(name);
                input->accept();
            } else {
                input->reject();
            }
        });
        ORV_TRY_VERIFY(dialog.isNull());
        // A batch starts from a queued choice.
        QCoreApplication::sendPostedEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        qRegisterMetaType<std::string>("std::string");
        testenv::startPython();
        buildMessageTable();
    }

    void init()
    {
        dir = layRunProgramFolder(tmp.path().toStdString());
        fs::create_directories(dir + "/scripts");
        layTemplates(dir);
        // Waits for the test's word, then does as noop.
        writeFile(dir + "/processors/static/waiter.sh",
                  "#!/bin/sh\ni=0\nwhile [ ! -e '" + dir + "/go' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                  + kResult);
        // Leaves a result with no properties and does nothing else.
        writeFile(dir + "/processors/static/noop.sh", "#!/bin/sh\n" + kResult);
        work = layWorkFolder(tmp.path().toStdString());
        boxes = freshWindowState();
        staticHighlightOn = true;
        dynamicHighlightOn = false;
    }

    void randomSteps()
    {
        const auto started = std::chrono::steady_clock::now();
        auto w = build();
        std::mt19937 rng(20261214);
        const std::vector<std::pair<std::string, std::string>> pool = {
            {"batch.txt", kBatch}, {"deck.txt", kDeck}, {"plain.txt", kPlain}, {"other.txt", kBatch}};
        const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const auto current = [&w, &pick](int n) {
            if (n > 0)
                w->tabs()->setCurrentIndex(pick(n));
        };
        int runs = 0, batches = 0, clones = 0, closes = 0, saved = 0, pokes = 0;
        std::vector<QPointer<MacroWindow>> editors;
        for (int step = 0; step < 1000; ++step) {
            const int n = w->tabs()->count();
            // Few tabs: closing and moving down is what drifts.
            const int what = n > 6 && pick(2) ? 3 : pick(16);
            switch (what) {
            case 0:
            case 1: {
                // A clone may have taken the file's place on disk.
                const auto& [name, text] = pool[static_cast<std::size_t>(pick(static_cast<int>(pool.size())))];
                if (!fs::exists(work + "/" + name))
                    writeIn(work, name, text);
                w->onOpenFileStr(work + "/" + name);
                break;
            }
            case 2:
                answer("orvPostProcess - x");
                w->onNewFile();
                break;
            case 3:
                if (n > 0) {
                    // Unsaved edits: any answer, a cancelled Save As included.
                    answer(QStringList{"Yes", "No", "Cancel"}[pick(3)]);
                    const int before = w->tabs()->count();
                    w->onTabClosure(pick(n));
                    closes += w->tabs()->count() < before;
                }
                break;
            case 4:
                if (n > 0) {
                    answer(QString::fromStdString(work + "/s" + std::to_string(saved++ % 3) + ".txt"));
                    w->onSaveFileAs(pick(n));
                }
                break;
            case 5:
                if (n > 0) {
                    auto* editor = qobject_cast<QPlainTextEdit*>(w->tabs()->widget(pick(n)));
                    editor->appendPlainText(QStringLiteral("edit %1").arg(step));
                }
                break;
            case 6:
                current(n);
                break;
            case 7:
                if (n > 0) {
                    const std::string c = writeIn(work, "c" + std::to_string(step) + ".txt", kBatch);
                    w->openClone(c, w->tabId(pick(n)));
                    ++clones;
                }
                break;
            case 8:
                // Written at once by the macro editor; a clone takes its tab's place.
                current(n);
                (pick(2) ? w->ui.actionClone : w->ui.actionDuplicate)->trigger();
                ++clones;
                break;
            case 9:
            case 10:
            case 11:
            case 12: {
                current(n);
                const bool batch = what >= 11;
                if (batch)
                    w->onPacketCalculate(pick(2));
                else
                    w->onCalculate(pick(2));
                // The chooser belongs to its tab: other tabs may close, or
                // another become current, before the choice.
                if (boxes->openDialog && n > 1 && pick(3) == 0) {
                    answer("No");
                    w->onTabClosure(pick(n));
                    boxes->script.clear();
                }
                if (boxes->openDialog && pick(3) == 0)
                    current(w->tabs()->count());
                answerChooser(pick(4) != 0);
                if (QTest::currentTestFailed())
                    QFAIL(qPrintable(QStringLiteral("step %1: the chooser stayed").arg(step)));
                ++(batch ? batches : runs);
                break;
            }
            case 13:
                w->onShowDuplicate();
                break;
            case 14:
                // An editor kept open while its tab moves or closes.
                current(n);
                (pick(2) ? w->ui.actionClone_File : w->ui.actionDuplicate_File)->trigger();
                if (w->lastEditor && (editors.empty() || editors.back() != w->lastEditor))
                    editors.push_back(w->lastEditor);
                break;
            case 15:
                // A closed editor is freed once the loop turns: the user
                // can act only on one still open.
                editors.erase(std::remove_if(editors.begin(), editors.end(),
                                             [](const QPointer<MacroWindow>& e) { return e.isNull(); }),
                              editors.end());
                if (!editors.empty()) {
                    MacroWindow* editor = editors[static_cast<std::size_t>(pick(static_cast<int>(editors.size())))];
                    if (pick(2))
                        editor->onCheckButton();
                    else
                        editor->onStartTextButton();
                    ++pokes;
                }
                break;
            }
            boxes->script.clear();
            boxes->records.clear();
            const std::string fault = w->tabStateFault();
            if (!fault.empty())
                QFAIL(qPrintable(QStringLiteral("step %1 (action %2): %3").arg(step).arg(what).arg(QString::fromStdString(fault))));
        }
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        qInfo("%d runs, %d batches, %d clones, %d closes, %d editor actions in %.1f s", runs, batches, clones, closes,
              pokes, seconds);
        // The mix really happened.
        QVERIFY(runs > 50);
        QVERIFY(batches > 50);
        QVERIFY(clones > 50);
        QVERIFY(closes > 50);
        QVERIFY(pokes > 20);
        QVERIFY(!w->tabSessions.empty());
    }

    // The user turns to another tab while the processor runs: the session
    // stays with the run's tab and the bridge follows the user.
    void switchDuringRun_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("chooser");
        QTest::newRow("single, default processor") << false << false;
        QTest::newRow("single, chosen processor") << false << true;
        QTest::newRow("batch, default processor") << true << false;
        QTest::newRow("batch, chosen processor") << true << true;
    }
    void switchDuringRun()
    {
        QFETCH(bool, batch);
        QFETCH(bool, chooser);
        auto w = build();
        w->processors["waiter"] = ProcInfo(10, "waiter", "txt", "waiter.sh", "NONE", "S", "S", 0, 1, {"txt"}, false, "");
        std::string deck = kBatch;
        deck.replace(deck.find("1 noop Noop"), 11, "1 waiter Waiter");
        w->onOpenFileStr(writeIn(work, "run.txt", deck));
        w->onOpenFileStr(writeIn(work, "other.txt", kPlain));
        w->tabs()->setCurrentIndex(0);
        bool switched = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            if (w->runBusy() && !switched) {
                switched = true;
                w->tabs()->setCurrentIndex(1);
                writeFile(dir + "/go", "");
            }
        });
        poll.start(5);
        if (batch)
            w->onPacketCalculate(chooser);
        else
            w->onCalculate(chooser);
        if (chooser)
            answerChooser(true, QStringLiteral("waiter"));
        QVERIFY(switched);
        QVERIFY(!w->runBusy());
        QCOMPARE(w->tabs()->currentIndex(), 1);
        QCOMPARE(w->tabSessions[0].size(), std::size_t(1));
        QCOMPARE(w->tabStateFault(), std::string());
    }
};

QTEST_MAIN(TabStateTest)
#include "tst_tabstate.moc"
