// Starting batch runs from the window, offscreen, with the shipped example
// processor, the real embedded Python and a temporary program folder.
#include "mwtest.h"

#include "core/globals.h"
#include "core/logger.h"
#include "macro/macroglobals.h"
#include "mainwindow/Orvell.h"
#include "pyenv.h"

#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

using namespace mwtest;
namespace fs = std::filesystem;

namespace {

bool openTab(Orvell* w, const std::string& path)
{
    const int before = w->tabs()->count();
    w->onOpenFileStr(path);
    return w->tabs()->count() == before + 1;
}

// A two-iteration batch file with its proc block.
std::string batchText(const std::string& proc)
{
    return "@@orvell type=mono ext=txt\n@@edit\nx 0\n@@param\nx\n@@list\nx 1 2\n@@batch\n" + proc + "@@end\nx\n";
}

} // namespace

class BatchWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    std::string dir;
    std::shared_ptr<ScriptedBoxService> boxes;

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
        fs::create_directories(dir + "/files");
        fs::copy(runtimeDir() + "/processors", dir + "/processors", fs::copy_options::recursive);
        sessionPath = dir + "/sessions";
        resetFlags();
        useProbes();
        boxes = scriptedBoxes();
    }

    void menuActionRunsTheDefaultProcessor()
    {
        Orvell w("");
        QVERIFY(openTab(&w, file("a.txt", batchText("@@proc default=1\n1 example Example\n"))));
        w.ui.actionPacket->trigger();
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        QCOMPARE(w.tabSessions[0].size(), std::size_t(1));
        QCOMPARE(w.tabSessions[0][0].GetCalcTimes().size(), std::size_t(2));
        QVERIFY(fs::exists(sessionPath + "/001/02/_property.txt"));
        QVERIFY(w.ui.actionPacket->isEnabled());
    }

    void chooserStartsTheBatchOfItsTabAndIsFreed()
    {
        Orvell w("");
        QVERIFY(openTab(&w, file("first.txt", batchText("@@proc\n1 example Example\n"))));
        w.onPacketCalculate(true);
        QCOMPARE(seen(), QStringList{"dialog:Chose processor"});
        // Only the processors of the file's extension.
        QCOMPARE(boxes->records[0].buttons, (QStringList{"example", "example_dynamic"}));
        QPointer<QWidget> dialog = boxes->openDialog;
        QVERIFY(dialog);
        QVERIFY(dialog->styleSheet().contains("QListView{font - size: "));
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));

        // Another tab becomes current before the choice.
        QVERIFY(openTab(&w, file("second.txt", "@@orvell type=mono ext=txt\nsecond\n")));
        QCOMPARE(w.tabs()->currentIndex(), 1);
        auto* input = qobject_cast<QInputDialog*>(dialog.data());
        input->setTextValue("example");
        input->accept();
        QTRY_COMPARE(seen(), (QStringList{"dialog:Chose processor", "information:Task Complete"}));
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(w.tabSessions[0].size(), std::size_t(1));
        QVERIFY(w.tabSessions[1].empty());
        QVERIFY(fs::exists(sessionPath + "/001/02/first.txt"));

        // A chooser closed without a choice starts nothing and is freed too.
        boxes->records.clear();
        w.tabs()->setCurrentIndex(0);
        w.onPacketCalculate(true);
        dialog = boxes->openDialog;
        qobject_cast<QInputDialog*>(dialog.data())->reject();
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(seen(), QStringList{"dialog:Chose processor"});
        QVERIFY(!fs::exists(sessionPath + "/002"));
    }

    void refusalsShowTheirBoxes()
    {
        Orvell w("");
        w.onPacketCalculate(false);
        QCOMPARE(seen(), QStringList{"information:No Files"});

        boxes->records.clear();
        QVERIFY(openTab(&w, file("z.zzz", "@@orvell type=mono ext=zzz\n@@batch\n@@list\nx 1\n@@end\n")));
        w.onPacketCalculate(false);
        QCOMPARE(seen(), QStringList{"warning:Processor"});

        // A plan without iterations: the box and no sessions folder entry.
        boxes->records.clear();
        QVERIFY(openTab(&w, file("none.txt", "@@orvell type=mono ext=txt\n@@batch\n@@proc default=1\n1 example E\n@@end\n")));
        w.onPacketCalculate(false);
        QCOMPARE(seen(), QStringList{"warning:Process Error"});
        QVERIFY(!fs::exists(sessionPath + "/001"));
    }
};

QTEST_MAIN(BatchWindowTest)
#include "tst_batch.moc"
