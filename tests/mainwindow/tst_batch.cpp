// Starting batch runs from the window, offscreen, with the shipped example
// processor, the real embedded Python and a temporary program folder.
#include "mwtest.h"

#include "core/globals.h"
#include "core/logger.h"
#include "macro/macroglobals.h"
#include "macro/pyengine.h"
#include "mainwindow/Orvell.h"
#include "pyenv.h"
#include "pystop.h"
#include "testutil.h"
#include "windows/graphchose.h"
#include "windows/macrowindow.h"
#include "windows/propertytablemodel.h"
#include "windows/propertyviewer.h"
#include "windows/ui_propertyviewer.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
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
std::string batchText(const std::string& proc, const std::string& values = "1 2")
{
    return "@@orvell type=mono ext=txt\n@@edit\nx 0\n@@param\nx\n@@list\nx " + values + "\n@@batch\n" + proc +
           "@@end\nx\n";
}

// A processor that waits (30 s at most) for the test's "go" in its folder,
// then runs the example processor.
const char* const kWaitGo = "#!/bin/sh\nn=0\nwhile [ ! -e \"$1/go\" ] && [ $n -lt 600 ]; do\n"
                            "  sleep 0.05; n=$((n + 1))\ndone\n"
                            "exec /bin/sh \"$(dirname \"$0\")/example.sh\" \"$@\"\n";

// A three-run batch through that processor, with a chart of its own.
const char* const kWaitBatch = "@@orvell type=mono ext=txt\n@@edit\nx 0\n@@param\nx\n@@list\nx 1 2 3\n@@batch\n"
                               "@@chart num=1 name=\xC2\xABown chart\xC2\xBB\nx \xC2\xABx\xC2\xBB\n"
                               "Example.paramSum \xC2\xABsum\xC2\xBB\n@@proc default=1\n1 waitgo W\n@@end\nx\n";

QStringList messagesSince(std::size_t before)
{
    QStringList out;
    for (std::size_t i = before; i < messageList->size(); ++i)
        out << QString::fromStdString(MessageWithoutTime((*messageList)[i]));
    return out;
}

} // namespace

class BatchWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    std::string dir;
    std::shared_ptr<ScriptedBoxService> boxes;

    std::string file(const std::string& name, const std::string& text)
    {
        return writeIn(dir + "/files", name, text);
    }
    QStringList seen() const
    {
        return boxTitles(*boxes);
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
        boxes = freshWindowState();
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

    // An enum's choices edited while the file stays open are taken at once:
    // a choice added is one a batch list may give, the macro editor offers
    // it, and reordered choices make the new first the one a single run
    // computes; the session files and variables keep each run's choice.
    void enumEditsAreTakenWithoutReopening()
    {
        Orvell w("");
        const std::string head = "@@orvell type=mono ext=txt\n@@enum\n";
        const std::string tail = "@@math\nE = 210 if mat == 'steel' else 70\n@@batch\n@@proc default=1\n"
                                 "1 example Example\n@@end\nmat {mat} E\n";
        const std::string steelAlu = "mat steel=\xC2\xABSteel\xC2\xBB alu=\xC2\xAB" "Aluminium\xC2\xBB";
        QVERIFY(openTab(&w, file("m.txt", head + steelAlu + "\n@@list\nmat alu\n" + tail)));
        auto* editor = qobject_cast<QPlainTextEdit*>(w.tabs()->widget(0));
        QVERIFY(editor);

        // A choice added, and a list that names it.
        editor->setPlainText(QString::fromStdString(head + steelAlu + " cu=\xC2\xAB" "Copper\xC2\xBB\n"
                                                    "@@list\nmat cu steel\n" + tail));
        w.ui.actionPacket->trigger();
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        QCOMPARE(readFile(sessionPath + "/001/01/m.txt"), std::string("cu cu 70\n"));
        QCOMPARE(readFile(sessionPath + "/001/02/m.txt"), std::string("steel steel 210\n"));

        // The macro editor offers the three choices, the first selected.
        w.duplF->trigger();
        QVERIFY(w.lastEditor);
        auto* combo = w.lastEditor->findChild<QComboBox*>("mat");
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->currentIndex(), 0);
        w.lastEditor->close();

        // Reordered: alu is the first, and a single run computes it.
        boxes->records.clear();
        editor->setPlainText(QString::fromStdString(head + "mat alu=\xC2\xAB" "Aluminium\xC2\xBB steel=\xC2\xAB"
                                                    "Steel\xC2\xBB\n@@list\nmat steel\n" + tail));
        w.ui.actioncalcl->trigger();
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        const std::string single = sessionPath + "/002";
        QCOMPARE(readFile(single + "/m.txt"), std::string("alu alu 70\n"));
        const std::string session = readFile(single + "/_session.txt");
        QVERIFY2(session.find("mat : {\n\t\t\t\tvalue : \"alu\",") != std::string::npos, session.c_str());
        const SessionResult& record = w.tabSessions[0].back();
        QCOMPARE(record.runMacros.at("mat"), std::vector<std::string>{"alu"});
    }

    // The macro editor runs the choice it shows. A choice the text no longer
    // offers is refused with a box, and the editor then offers the text's
    // choices; after the text reordered them, an item browsed is named by its
    // own choice, a pick shows the one picked and the run takes it.
    void editorRunsTheChoiceItShows()
    {
        Orvell w("");
        const std::string head = "@@orvell type=mono ext=txt\n@@enum\n";
        const std::string tail = "@@math\nE = 210 if mat == 'steel' else 70\n@@proc default=1\n"
                                 "1 example Example\n@@end\nmat {mat} E\n";
        const std::string steel = "steel=\xC2\xABSteel\xC2\xBB";
        const std::string alu = "alu=\xC2\xAB" "Aluminium\xC2\xBB";
        const std::string cu = "cu=\xC2\xAB" "Copper\xC2\xBB";
        QVERIFY(openTab(&w, file("m.txt", head + "mat " + steel + " " + alu + "\n" + tail)));
        auto* editor = qobject_cast<QPlainTextEdit*>(w.tabs()->widget(0));
        QVERIFY(editor);
        w.duplF->trigger();
        QPointer<MacroWindow> macro = w.lastEditor;
        QVERIFY(macro);
        auto* combo = macro->findChild<QComboBox*>("mat");
        QVERIFY(combo);
        combo->setCurrentIndex(1);
        QCOMPARE(combo->currentText(), QString("alu"));

        // alu is gone from the text: no run, a box, and the text's choices.
        editor->setPlainText(QString::fromStdString(head + "mat " + steel + " " + cu + "\n" + tail));
        boxes->records.clear();
        macro->onProcessDefault();
        QCOMPARE(seen(), QStringList{"warning:Processing Error"});
        QVERIFY2(boxes->records[0].text.contains("alu"), qPrintable(boxes->records[0].text));
        QVERIFY(!fs::exists(sessionPath + "/001"));
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemData(0).toString(), QString("steel"));
        QCOMPARE(combo->itemData(1).toString(), QString("cu"));
        QCOMPARE(combo->currentData().toString(), QString("steel"));
        // Process again runs what the editor now shows.
        boxes->records.clear();
        macro->onProcessDefault();
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        QCOMPARE(readFile(sessionPath + "/001/m.txt"), std::string("steel steel 210\n"));

        // Reordered by the text and parsed by a run of the window: a pick
        // shows the choice picked, and Process runs it.
        editor->setPlainText(QString::fromStdString(head + "mat " + cu + " " + steel + "\n" + tail));
        boxes->records.clear();
        w.ui.actioncalcl->trigger();
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        QCOMPARE(readFile(sessionPath + "/002/m.txt"), std::string("cu cu 70\n"));
        // Browsing the list names each item by its own choice, never by the
        // text's choice at its place.
        QCOMPARE(combo->itemData(0).toString(), QString("steel"));
        emit combo->highlighted(0);
        QVERIFY2(combo->itemText(0).contains("Steel"), qPrintable(combo->itemText(0)));
        combo->setCurrentIndex(1);
        QCOMPARE(combo->currentText(), QString("cu"));
        boxes->records.clear();
        macro->onProcessDefault();
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        QCOMPARE(readFile(sessionPath + "/003/m.txt"), std::string("cu cu 70\n"));
        QCOMPARE(combo->currentData().toString(), QString("cu"));
        macro->close();
    }

    void chooserStartsTheBatchOfItsTabAndIsFreed()
    {
        Orvell w("");
        QVERIFY(openTab(&w, file("first.txt", batchText("@@proc\n1 example Example\n"))));
        w.onPacketCalculate(true);
        QCOMPARE(seen(), QStringList{"dialog:Chose processor"});
        // Only the processors of the file's extension.
        QCOMPARE(boxes->records[0].buttons, (QStringList{"calculix", "example", "example_dynamic"}));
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
        ORV_TRY_COMPARE(seen(), (QStringList{"dialog:Chose processor", "information:Task Complete"}));
        ORV_TRY_VERIFY(dialog.isNull());
        QCOMPARE(w.tabSessions[0].size(), std::size_t(1));
        QVERIFY(w.tabSessions[1].empty());
        QVERIFY(fs::exists(sessionPath + "/001/02/first.txt"));

        // A chooser closed without a choice starts nothing and is freed too.
        boxes->records.clear();
        w.tabs()->setCurrentIndex(0);
        w.onPacketCalculate(true);
        dialog = boxes->openDialog;
        qobject_cast<QInputDialog*>(dialog.data())->reject();
        ORV_TRY_VERIFY(dialog.isNull());
        QCOMPARE(seen(), QStringList{"dialog:Chose processor"});
        QVERIFY(!fs::exists(sessionPath + "/002"));
    }

    // The chart chooser's "Plot" on a batch session reaches the chart
    // builder, which draws the picture before the click returns.
    void chooserPlotsAPropertyOfABatchSession()
    {
        fs::copy(runtimeDir() + "/scripts", dir + "/scripts", fs::copy_options::recursive);
        Orvell w("");
        QVERIFY(openTab(&w, file("loads.txt", batchText("@@proc default=1\n1 example Example\n", "1 2 3"))));
        w.ui.actionPacket->trigger();
        w.ui.actionPacket->trigger();
        QCOMPARE(seen(), (QStringList{"information:Task Complete", "information:Task Complete"}));
        QCOMPARE(w.tabSessions[0].size(), std::size_t(2));
        QVERIFY(fs::exists(sessionPath + "/002/03/_property.txt"));

        const QWidgetList earlier = QApplication::topLevelWidgets();
        w.ui.actionGraphic->trigger();
        auto* chooser = qobject_cast<graphchose*>(openedWindow("graphchoseClass", earlier));
        QVERIFY(chooser);
        chooser->sessionBox->setCurrentIndex(1);
        QCOMPARE(chooser->sessionBox->currentText(), QString::fromStdString(sessionPath + "/002"));
        chooser->propertyButton->click();
        QVERIFY(chooser->propList->count() > 0);
        chooser->propList->setCurrentRow(0);
        const std::string picture = rootPath + "temp/graph.png";
        fs::remove(picture);
        QTest::mouseClick(chooser->plotProp, Qt::LeftButton);
        QVERIFY(fs::exists(picture));
        QVERIFY(fs::file_size(picture) > 0);
        // The chart data hold the second session's three values.
        const std::string data = readFile(dir + "/scripts/graph.txt");
        QVERIFY(data.find("1 2 3 ") != std::string::npos);
        QCOMPARE(seen(), (QStringList{"information:Task Complete", "information:Task Complete"}));
        delete chooser;
    }

    // One press of Property Graph, or of the chooser's Plot, draws the chart
    // once, also when it is the launch's first chart.
    void onePressDrawsTheChartOnce_data()
    {
        QTest::addColumn<bool>("chooser");
        QTest::newRow("property viewer") << false;
        QTest::newRow("chart chooser") << true;
    }
    void onePressDrawsTheChartOnce()
    {
        QFETCH(bool, chooser);
        fs::copy(runtimeDir() + "/scripts", dir + "/scripts", fs::copy_options::recursive);
        Orvell w("");
        QVERIFY(openTab(&w, file("loads.txt", batchText("@@proc default=1\n1 example Example\n", "1 2 3"))));
        w.ui.actionPacket->trigger();
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        // The chart scripts as a new launch meets them, not imported yet; no
        // desktop viewer is started.
        QCOMPARE(testenv::runPython("import os, sys\n"
                                    "for m in ('graph_create', 'graph_create_show', 'graph_draw'):\n"
                                    "    sys.modules.pop(m, None)\n"
                                    "os.environ.pop('DISPLAY', None)\n"
                                    "os.environ.pop('WAYLAND_DISPLAY', None)\n"),
                 std::string());
        fs::create_directories(rootPath + "temp");
        orvtest::WriteCounter pictures(rootPath + "temp", "graph.png");

        const QWidgetList earlier = QApplication::topLevelWidgets();
        if (chooser) {
            w.ui.actionGraphic->trigger();
            auto* c = qobject_cast<graphchose*>(openedWindow("graphchoseClass", earlier));
            QVERIFY(c);
            c->propertyButton->click();
            c->propList->setCurrentRow(0);
            QTest::mouseClick(c->plotProp, Qt::LeftButton);
            delete c;
        } else {
            w.onShowPropertiesLast();
            auto* v = w.findChild<PropertyViewer*>();
            QVERIFY(v);
            int row = 0;
            while (row < v->model()->rowCount() && v->model()->text(row, 3) != QLatin1String("real") &&
                   v->model()->text(row, 3) != QLatin1String("int"))
                ++row;
            QVERIFY(row < v->model()->rowCount());
            v->ui->PropertyTable->setCurrentIndex(v->model()->index(row, 6));
            QTest::mouseClick(v->ui->graphButton, Qt::LeftButton);
            QVERIFY(v->ui->label_2->isVisible());
        }
        QCOMPARE(pictures.writes(), 1);
        QCOMPARE(readFile(rootPath + "temp/graph.png").substr(1, 3), std::string("PNG"));
    }

    // Iteration folders repeat in every batch session: the second batch of a
    // launch keeps the first one's processor logs.
    void twoBatchesKeepTheirProcessorLogs()
    {
        // The shipped processor writes no output; a wrapper tells where it ran.
        const std::string proc = dir + "/processors/static/";
        fs::rename(proc + "example.sh", proc + "example_real.sh");
        writeFile(proc + "example.sh",
                  "#!/bin/sh\necho \"ran in $1\"\nexec /bin/sh \"$(dirname \"$0\")/example_real.sh\" \"$@\"\n");
        Orvell w("");
        QVERIFY(openTab(&w, file("b.txt", batchText("@@proc default=1\n1 example Example\n"))));
        w.ui.actionPacket->trigger();
        w.ui.actionPacket->trigger();
        QCOMPARE(seen(), (QStringList{"information:Task Complete", "information:Task Complete"}));
        for (const char* session : {"001", "002"})
            for (const char* iteration : {"01", "02"}) {
                const std::string log = logPath + "/processor-" + session + "-" + iteration + ".txt";
                QVERIFY2(fs::exists(log), log.c_str());
                QCOMPARE(QString::fromStdString(readFile(log)).trimmed().toStdString(),
                         "ran in " + sessionPath + "/" + session + "/" + iteration);
            }
        QVERIFY(!fs::exists(logPath + "/processor-01.txt"));
    }

    // A stop in any Python pass of a batch ends it there: its parse, a run's
    // recompute of the math lines, its proc_make, the expansion of its data
    // file. One box says the stop, naming the file and the line; no session
    // folder or record is left, another tab's edit stays, and the window
    // runs the batch again.
    void aStopInAnyPythonPassEndsTheBatch_data()
    {
        // spin(v) never ends in its call numbered at for the value v.
        QTest::addColumn<QString>("spinAt");   // "v at"
        QTest::addColumn<QString>("title");
        QTest::newRow("its parse") << "0 1" << "Text Error";
        QTest::newRow("the first run's math") << "1 1" << "Processing Error";
        QTest::newRow("the second run's math") << "2 1" << "Processing Error";
        // Each run's math lines run once, in the file's module made afresh.
        QTest::newRow("the last run's math") << "3 1" << "Processing Error";
        QTest::newRow("the last run's proc_make") << "13 1" << "Processing Error";
        QTest::newRow("the second run's data file") << "22 1" << "Processing Error";
    }
    void aStopInAnyPythonPassEndsTheBatch()
    {
        QFETCH(QString, spinAt);
        QFETCH(QString, title);
        Orvell w("");
        QVERIFY(openTab(&w, file("other.txt", "@@orvell type=mono ext=txt\nkept\n")));
        auto* other = qobject_cast<QPlainTextEdit*>(w.tabs()->widget(0));
        other->setPlainText("edited, not saved\n");
        const std::string spin = dir + "/spin-at.txt";
        writeFile(spin, "-1 0");
        const std::string deck = "@@orvell type=mono ext=txt\n@@edit\nx 0\n@@math\n"
                                 "y = spin(x)\n@@func\ndef spin(v):\n    import builtins\n"
                                 "    at = open('" + spin + "').read()\n"
                                 "    calls = builtins.__dict__.setdefault('spinCalls', {})\n"
                                 "    calls[at, v] = calls.get((at, v), 0) + 1\n"
                                 "    while [v, calls[at, v]] == [int(n) for n in at.split()]:\n"
                                 "        pass\n    return v\n"
                                 "def proc_make():\n    spin(x + 10)\n"
                                 "@@param\nx\n@@list\nx 1 2 3\n@@batch\n"
                                 "@@proc default=1\n1 example Example\n@@end\nx {spin(x + 20)}\n";
        QVERIFY(openTab(&w, file("spin.txt", deck)));
        QVERIFY(seen().isEmpty());
        writeFile(spin, spinAt.toStdString());
        PythonStopper stopper(w);
        const std::size_t before = messageList->size();
        w.ui.actionPacket->trigger();
        QCOMPARE(stopper.presses, 1);
        QVERIFY(stopper.firstBoxAfter >= PythonStopWatch::kBoxAfter);
        QCOMPARE(seen(), (QStringList{"dialog:Python", "warning:" + title}));
        const QString said = boxes->records.back().text;
        QVERIFY2(said.contains("Python was stopped at your request"), qPrintable(said));
        QVERIFY2(said.contains(QRegularExpression("at line (12|13) of spin\\.txt")), qPrintable(said));
        const QString logged = messagesSince(before).join('|');
        QVERIFY2(logged.count("Python was stopped") == 1, qPrintable(logged));
        QVERIFY(!fs::exists(sessionPath) || fs::is_empty(sessionPath));
        QCOMPARE(w.tabSessions.count(1), std::size_t(0));
        QCOMPARE(other->toPlainText(), QStringLiteral("edited, not saved\n"));
        QVERIFY(w.ui.actionPacket->isEnabled());
        // Once the window waits for the user again, the batch runs.
        ORV_TRY_VERIFY(!orv::PythonStopped());
        writeFile(spin, "-1 0");
        boxes->records.clear();
        w.ui.actionPacket->trigger();
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        QCOMPARE(QString::fromStdString(readFile(sessionPath + "/001/03/spin.txt")), QStringLiteral("3 23\n"));
        QCOMPARE(stopper.presses, 1);
    }

    // Every iteration's references follow its own values: in its session
    // files, and in the viewer, which tells each run against its own.
    void eachRunAgainstItsOwnReference()
    {
        Orvell w("");
        QVERIFY(openTab(&w, file("refs.txt", "@@orvell type=mono ext=txt\n@@edit\nx 0\n@@math\ny = x*2\n"
                                             "@@param\nx\nx\n@@ref\nparamSum y\n@@list\nx 1 2 3\n@@batch\n"
                                             "@@proc default=1\n1 example Example\n@@end\nx\n")));
        w.ui.actionPacket->trigger();
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        for (int i = 1; i <= 3; ++i) {
            for (const char* name : {"ref.txt", "_session.txt"}) {
                const std::string text = readFile(sessionPath + "/001/0" + std::to_string(i) + "/" + name);
                const std::size_t at = text.find("paramSum : {\n");
                QVERIFY2(at != std::string::npos, text.c_str());
                const std::size_t value = text.find("value : ", at);
                QVERIFY2(value != std::string::npos, text.c_str());
                QCOMPARE(std::atof(text.c_str() + value + 8), 2.0 * i);
            }
        }

        w.onShowPropertiesLast();
        auto* viewer = w.findChild<PropertyViewer*>();
        QVERIFY(viewer);
        PropertyTableModel* m = viewer->model();
        int row = 0;
        while (row < m->rowCount() && m->text(row, 2) != QLatin1String("paramSum"))
            ++row;
        QVERIFY(row < m->rowCount());
        for (int j = 0; j < 3; ++j)
            QCOMPARE(m->data(m->index(row, 6 + j), Qt::ToolTipRole).toString(), QStringLiteral("0.000 0.000%"));
        // The Reference column: the first run's, marked, and each run's in its tip.
        QCOMPARE(m->text(row, 4), QString::fromUtf8("2.000 \xE2\x80\xA6"));
        QCOMPARE(m->data(m->index(row, 4), Qt::ToolTipRole).toString(),
                 QStringLiteral("1: 2.000\n2: 4.000\n3: 6.000"));
        viewer->ui->PropertyTable->setCurrentIndex(m->index(row, 8));
        viewer->PropertyInfo();
        QCOMPARE(boxes->records.back().text, QStringLiteral("6.000000 \nReference 6.000: 0.000 0.000%"));
    }

    // The viewer's variable rows show each run's values as its data files
    // got them: a small loop value keeps its value.
    void variableRowsShowEachRun_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("a list")
            << QStringLiteral("@@orvell type=mono ext=txt\n@@edit\nx 0\n@@math\ny = x*2\n@@param\nx\n"
                              "@@list\nx 1 2 3\n@@batch\n@@proc default=1\n1 example Example\n@@end\nx\n")
            << QStringList{"x"} << QStringList{"1 2 3"};
        QTest::newRow("small loop")
            << QStringLiteral("@@orvell type=mono ext=txt\n@@edit\nd 1\n@@math\ne = d*2\n@@param\nd\n"
                              "@@loop\nd 7.85e-9 1e-9 2\n@@batch\n@@proc default=1\n1 example Example\n"
                              "@@end\nd\n")
            << QStringList{"d"} << QStringList{"7.85e-9 8.85e-9 9.85e-9"};
    }
    void variableRowsShowEachRun()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QStringList, values);
        Orvell w("");
        QVERIFY(openTab(&w, file("vars.txt", text.toStdString())));
        w.ui.actionPacket->trigger();
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        showVariables = true;
        w.onShowPropertiesLast();
        auto* viewer = w.findChild<PropertyViewer*>();
        QVERIFY(viewer);
        PropertyTableModel* m = viewer->model();
        for (int k = 0; k < names.size(); ++k) {
            int row = 0;
            while (row < m->rowCount() && m->text(row, 2) != names[k])
                ++row;
            QVERIFY2(row < m->rowCount(), qPrintable(names[k]));
            QStringList shown;
            for (int j = 0; j < 3; ++j)
                shown << m->text(row, 6 + j);
            const QStringList expected = values[k].split(' ');
            for (int j = 0; j < 3; ++j) {
                bool ok = false;
                const double v = shown[j].toDouble(&ok), e = expected[j].toDouble();
                QVERIFY2(ok && std::fabs(v - e) <= 1e-6 * std::fabs(e), qPrintable(names[k] + ": " + shown.join(' ')));
            }
        }
    }

    // A numbered chart over two macros of a batch writes each run's values.
    void macroAxesOfABatchChart()
    {
        Orvell w("");
        QVERIFY(openTab(&w, file("axes.txt", "@@orvell type=mono ext=txt\n@@edit\nx 0\n@@math\ny = x*2\n"
                                             "@@param\nx\n@@list\nx 1 2 3\n@@batch\n"
                                             "@@chart num=1 name=\xC2\xABy over x\xC2\xBB\n"
                                             "x \xC2\xABx\xC2\xBB\ny \xC2\xABy\xC2\xBB\n"
                                             "@@proc default=1\n1 example Example\n@@end\nx\n")));
        w.ui.actionPacket->trigger();
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        w.onGraphCreate("1 y over x", "", 0, false, false);
        const std::string data = readFile(dir + "/scripts/graph.txt");
        QVERIFY2(data.find("x\n1 2 3 \n") != std::string::npos, data.c_str());
        QVERIFY2(data.find("y\n2 4 6 \n") != std::string::npos, data.c_str());
    }

    // Each session shows the values its own runs got, as their data files
    // got them: a single run of a file with a batch plan, a run after an
    // edit and a batch, also once the file is edited again, closed and
    // opened anew. A chart's macro axes take the same values.
    void eachSessionShowsItsOwnValues()
    {
        const std::string deck = "@@orvell type=mono ext=txt\n@@edit\nload 10000\n@@math\nhalf = load/2\n"
                                 "@@param\nload\n@@loop\nload 5000 5000 2\n@@batch\n"
                                 "@@chart num=1 name=\xC2\xABhalf over load\xC2\xBB\n"
                                 "load \xC2\xABLoad\xC2\xBB\nhalf \xC2\xABHalf\xC2\xBB\n"
                                 "@@proc default=1\n1 example Example\n@@end\nload half\n";
        const auto edited = [&](const char* load) {
            std::string text = deck;
            text.replace(text.find("load 10000"), 10, std::string("load ") + load);
            return QString::fromStdString(text);
        };
        Orvell w("");
        const std::string path = file("beam.txt", deck);
        QVERIFY(openTab(&w, path));
        auto* editor = qobject_cast<QPlainTextEdit*>(w.tabs()->widget(0));
        w.onCalculate(false);
        editor->setPlainText(edited("20000"));
        w.onCalculate(false);
        w.ui.actionPacket->trigger();
        QCOMPARE(seen(), (QStringList{"information:Task Complete", "information:Task Complete",
                                      "information:Task Complete"}));
        QCOMPARE(w.tabSessions[0].size(), std::size_t(3));
        // Per session, the load and half of each run as its data file has them.
        std::vector<QStringList> loads, halves;
        for (const std::vector<std::string>& folders : std::vector<std::vector<std::string>>{
                 {"001"}, {"002"}, {"003/01", "003/02", "003/03"}}) {
            loads.emplace_back();
            halves.emplace_back();
            for (const std::string& f : folders) {
                const QString data = QString::fromStdString(readFile(sessionPath + "/" + f + "/beam.txt"));
                const QStringList words = data.split(' ', Qt::SkipEmptyParts);
                QCOMPARE(words.size(), 2);
                loads.back() << words[0].trimmed();
                halves.back() << words[1].trimmed();
            }
        }
        QCOMPARE(loads[0][0].toDouble(), 10000.0);
        QCOMPARE(loads[1][0].toDouble(), 20000.0);
        QCOMPARE(loads[2][2].toDouble(), 15000.0);

        // The chart of each session: its own runs' values on the macro axes.
        const QWidgetList earlier = QApplication::topLevelWidgets();
        w.ui.actionGraphic->trigger();
        auto* chooser = qobject_cast<graphchose*>(openedWindow("graphchoseClass", earlier));
        QVERIFY(chooser);
        for (int i = 0; i < 3; ++i) {
            chooser->sessionBox->setCurrentIndex(i);
            chooser->graphList->setCurrentRow(0);
            QTest::mouseClick(chooser->plotGraph, Qt::LeftButton);
            const std::string data = readFile(dir + "/scripts/graph.txt");
            for (const QString& line :
                 {"load\n" + loads[i].join(' ') + " \nLoad\n", "half\n" + halves[i].join(' ') + " \nHalf\n"})
                QVERIFY2(data.find("\n" + line.toStdString()) != std::string::npos, data.c_str());
        }
        delete chooser;

        // The file edited again, unsaved, then closed and opened anew.
        editor->setPlainText(edited("30000"));
        showVariables = true;
        w.onShowPropertiesLast();
        auto* viewer = w.findChild<PropertyViewer*>();
        QVERIFY(viewer);
        const auto check = [&](const char* when) {
            PropertyTableModel* m = viewer->model();
            for (int i : {2, 0, 1}) {
                viewer->ui->sessionBox->setCurrentIndex(i);
                int row = 0;
                while (row < m->rowCount() && m->text(row, 2) != QLatin1String("Variables"))
                    ++row;
                // The edit macros only, with their runs' values.
                QVERIFY2(row + 1 < m->rowCount() && m->text(row + 1, 2) == QLatin1String("load"), when);
                QVERIFY2(row + 2 == m->rowCount() || m->text(row + 2, 2) != QLatin1String("half"), when);
                QStringList shown;
                for (int j = 0; j < loads[i].size(); ++j)
                    shown << m->text(row + 1, 6 + j);
                QCOMPARE(shown, loads[i]);
            }
        };
        check("after the edit");
        boxes->script.push_back({QStringLiteral("No")});
        w.onTabClosure(0);
        QCOMPARE(w.tabs()->count(), 0);
        check("with the tab closed");
        QVERIFY(openTab(&w, path));
        check("with the file opened again");
        delete viewer;
    }

    // A chart request draws the sessions of the window that made it, the
    // viewer's shown session or the chooser's tab's, whatever tab is current
    // when it comes, also once that tab is closed: the chart data are those
    // of the table above it.
    void chartsDrawTheirWindowsSessions_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("another tab with one run current") << "run";
        QTest::newRow("another tab without sessions current") << "none";
        QTest::newRow("the sweep's tab closed") << "closed";
    }
    void chartsDrawTheirWindowsSessions()
    {
        QFETCH(QString, then);
        Orvell w("");
        QVERIFY(openTab(&w, file("sweep.txt", batchText("@@proc default=1\n1 example Example\n", "1 2 3 10"))));
        w.ui.actionPacket->trigger();
        QVERIFY(openTab(&w, file("single.txt", "@@orvell type=mono ext=txt\n@@edit\nx 10\n@@param\nx\n"
                                               "@@proc default=1\n1 example Example\n@@end\nx\n")));
        if (then == "run")
            w.onCalculate(false);
        w.tabs()->setCurrentIndex(0);
        w.onShowPropertiesLast();
        auto* viewer = w.findChild<PropertyViewer*>();
        QVERIFY(viewer);
        const QWidgetList earlier = QApplication::topLevelWidgets();
        w.ui.actionGraphic->trigger();
        auto* chooser = qobject_cast<graphchose*>(openedWindow("graphchoseClass", earlier));
        QVERIFY(chooser);
        // The sweep's paramSum as the viewer's table shows it.
        PropertyTableModel* m = viewer->model();
        int row = 0;
        while (row < m->rowCount() && m->text(row, 2) != QLatin1String("paramSum"))
            ++row;
        QVERIFY(row < m->rowCount());
        QStringList table;
        for (int j = 0; j < 4; ++j)
            table << m->text(row, 6 + j);
        const double sums[] = {1, 2, 3, 10};
        for (int j = 0; j < 4; ++j)
            QCOMPARE(table[j].toDouble(), sums[j]);
        const std::string line = "20 0 0 Example.paramSum\n" + table.join(' ').toStdString() + " \n";

        if (then == "closed") {
            w.onTabClosure(0);
            QCOMPARE(w.tabs()->count(), 1);
        } else {
            w.tabs()->setCurrentIndex(1);
        }
        fs::remove(dir + "/scripts/graph.txt");
        viewer->ui->PropertyTable->setCurrentIndex(m->index(row, 6));
        QTest::mouseClick(viewer->ui->graphButton, Qt::LeftButton);
        std::string data = readFile(dir + "/scripts/graph.txt");
        QVERIFY2(data.find(line) != std::string::npos, data.c_str());

        fs::remove(dir + "/scripts/graph.txt");
        chooser->propertyButton->click();
        const QList<QListWidgetItem*> items = chooser->propList->findItems("Example.paramSum", Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        chooser->propList->setCurrentItem(items[0]);
        QTest::mouseClick(chooser->plotProp, Qt::LeftButton);
        data = readFile(dir + "/scripts/graph.txt");
        QVERIFY2(data.find(line) != std::string::npos, data.c_str());
        QVERIFY(!seen().contains("warning:No Graphs"));
        delete chooser;
        delete viewer;
    }

    // What the user does while the batch's processors run (save, settings,
    // another file opened) fails no run: the batch ends "Task Complete" with
    // all its runs and its own chart declarations, and the status bar names
    // the session and the run.
    void userActionsDuringABatchAreNotItsErrors()
    {
        writeFile(dir + "/processors/static/waitgo.sh", kWaitGo);
        Orvell w("");
        w.processors["waitgo"] = ProcInfo(9, "waitgo", "txt", "waitgo.sh", "NONE", "S", "S", 0, 1, {"txt"}, false, "");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(openTab(&w, file("b.txt", kWaitBatch)));
        const std::string other = file("other.txt", "@@orvell type=mono ext=txt\n@@chart num=1 name=\xC2\xABother chart"
                                                    "\xC2\xBB\nx \xC2\xABx\xC2\xBB\ny \xC2\xABy\xC2\xBB\n@@end\nother\n");
        const std::size_t before = messageList->size();
        QStringList statuses;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (!w.runBusy())
                return;
            const QString status = w.statusBar()->currentMessage();
            if (statuses.contains(status))
                return;
            statuses << status;
            if (statuses.size() == 1) {
                w.onSaveFile();
                w.onSettingsOpen();
                w.onOpenFileStr(other);
                w.tabs()->setCurrentIndex(0);
            }
            writeFile(sessionPath + "/001/0" + std::to_string(statuses.size()) + "/go", "");
        });
        ticker.start(20);
        w.ui.actionPacket->trigger();
        ticker.stop();
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        QCOMPARE(statuses, (QStringList{"Running session 001, run 1 of 3", "Running session 001, run 2 of 3",
                                        "Running session 001, run 3 of 3"}));
        QCOMPARE(w.tabSessions[0].size(), std::size_t(1));
        QCOMPARE(w.tabSessions[0][0].runsRead, 3);
        const QStringList logged = messagesSince(before);
        for (const char* m : {"Saving file b.txt", "Settings window opened", "File opened"})
            QVERIFY2(logged.contains(m), m);
        // The batch's charts are its own; the file opened was parsed last.
        const std::string charts = readFile(sessionPath + "/001/charts.json");
        QVERIFY2(charts.find("own chart") != std::string::npos, charts.c_str());
        QVERIFY(charts.find("other chart") == std::string::npos);
        QCOMPARE(chartMap.at(1).GetName(), std::string("other chart"));
    }

    // A tab before the batch's closed during its first run: the batch goes
    // on with its own file, and every run's result lands in its own tab's
    // record, now at index 0.
    void aTabBeforeTheBatchClosesDuringIt()
    {
        writeFile(dir + "/processors/static/waitgo.sh", kWaitGo);
        Orvell w("");
        w.processors["waitgo"] = ProcInfo(9, "waitgo", "txt", "waitgo.sh", "NONE", "S", "S", 0, 1, {"txt"}, false, "");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(openTab(&w, file("before.txt", "@@orvell type=mono ext=zzz\n@@end\nbefore\n")));
        QVERIFY(openTab(&w, file("b.txt", kWaitBatch)));
        QWidget* batch = w.tabs()->widget(1);
        int runs = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (!w.runBusy() || !fs::exists(sessionPath + "/001/0" + std::to_string(runs + 1) + "/_start.txt"))
                return;
            ++runs;
            if (runs == 1)
                emit w.tabs()->tabCloseRequested(0);
            writeFile(sessionPath + "/001/0" + std::to_string(runs) + "/go", "");
        });
        ticker.start(20);
        w.ui.actionPacket->trigger();
        ticker.stop();
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        QCOMPARE(w.tabs()->count(), 1);
        QCOMPARE(w.tabs()->widget(0), batch);
        QCOMPARE(w.tabStateFault(), std::string());
        QCOMPARE(w.tabSessions.size(), std::size_t(1));
        QCOMPARE(w.tabSessions[0].size(), std::size_t(1));
        QCOMPARE(w.tabSessions[0][0].runsRead, 3);
        QCOMPARE(w.tabSessions[0][0].sessionFolder, sessionPath + "/001");
    }

    // "Yes" to the stop question in the Russian interface: the batch, which
    // went on while the question stood, stops where it is. It says so in the
    // log, shows no error box and keeps the run before; the window closes.
    void aStoppedBatchShowsNoErrorBox()
    {
        useShippedLanguage(dir, "ru");
        BuiltInTexts english(dir);
        writeFile(dir + "/processors/static/waitgo.sh", kWaitGo);
        Orvell w("");
        w.processors["waitgo"] = ProcInfo(9, "waitgo", "txt", "waitgo.sh", "NONE", "S", "S", 0, 1, {"txt"}, false, "");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(openTab(&w, file("s.txt", kWaitBatch)));
        const std::size_t before = messageList->size();
        QStringList statuses;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (!w.runBusy())
                return;
            const QString status = w.statusBar()->currentMessage();
            if (statuses.contains(status))
                return;
            statuses << status;
            if (statuses.size() == 1) {
                // Asked in the first run; the first run goes on to its end.
                QVERIFY(!w.close());
                QVERIFY(boxes->standing());
                writeFile(sessionPath + "/001/01/go", "");
            } else {
                QVERIFY(boxes->answerStanding("Yes"));
            }
        });
        ticker.start(20);
        w.ui.actionPacket->trigger();
        ticker.stop();
        QCOMPARE(statuses, (QStringList{QString::fromUtf8("Идёт сеанс 001, расчёт 1 из 3"),
                                        QString::fromUtf8("Идёт сеанс 001, расчёт 2 из 3")}));
        QCOMPARE(seen(), QStringList{"question:Stop Calculation"});
        QCOMPARE(boxes->records[0].text, QString::fromUtf8("Идёт расчёт. Остановить его и закрыть окно?"));
        QVERIFY(messagesSince(before).contains("The batch 001 was stopped at the user's request in run 2 of 3"));
        QCOMPARE(w.statusBar()->currentMessage(), QString::fromUtf8("Расчёт остановлен по вашему запросу"));
        QCOMPARE(w.tabSessions[0].size(), std::size_t(1));
        QCOMPARE(w.tabSessions[0][0].runsRead, 1);
        QVERIFY(fs::exists(sessionPath + "/001/02/_start.txt"));
        QVERIFY(!fs::exists(sessionPath + "/001/02/_finish.txt"));
        ORV_TRY_VERIFY(!w.isVisible());
        QCOMPARE(seen(), QStringList{"question:Stop Calculation"});
    }

    // A batch whose third run of four fails: the boxes say so, and the
    // property viewer shows the two runs before it with their values and
    // variables; the failed run has no column.
    void aFailedRunLeavesTheRunsBeforeItInTheViewer()
    {
        writeFile(dir + "/processors/static/third.sh",
                  "#!/bin/sh\ncase $1 in */03) echo 'third.sh: no convergence' >&2; exit 1 ;; esac\n"
                  "exec /bin/sh \"$(dirname \"$0\")/example.sh\" \"$@\"\n");
        Orvell w("");
        w.processors["third"] = ProcInfo(9, "third", "txt", "third.sh", "NONE", "S", "S", 0, 1, {"txt"}, false, "");
        QVERIFY(openTab(&w, file("t.txt", "@@orvell type=mono ext=txt\n@@edit\nx 0\n@@param\nx\n@@list\nx 1 2 3 4\n"
                                          "@@batch\n@@proc default=1\n1 third T\n@@end\nx\n")));
        w.ui.actionPacket->trigger();
        QCOMPARE(seen(), (QStringList{"warning:Processing", "information:Task Failed"}));
        QCOMPARE(boxes->records[1].text,
                 QStringLiteral("Processing failed\nRun 3 of 4 failed. The session keeps the results of the runs before it."));
        boxes->records.clear();
        showVariables = true;
        w.onShowPropertiesLast();
        QCOMPARE(seen(), QStringList());
        auto* viewer = w.findChild<PropertyViewer*>();
        QVERIFY(viewer);
        PropertyTableModel* m = viewer->model();
        QCOMPARE(m->columnCount(), 6 + 2);
        for (const char* name : {"paramSum", "x"}) {
            int row = 0;
            while (row < m->rowCount() && m->text(row, 2) != QLatin1String(name))
                ++row;
            QVERIFY2(row < m->rowCount(), name);
            QCOMPARE(m->text(row, 6).toDouble(), 1.0);
            QCOMPARE(m->text(row, 7).toDouble(), 2.0);
        }
    }

    // A packet program of the user's own that writes its result as compact
    // JSON: the batch completes and the viewer's column 0 shows its values.
    void aCompactPacketResultIsShown()
    {
        writeFile(dir + "/processors/static/summary.py",
                  "import json, sys\n"
                  "r = {'Example': {'Properties': {'paramSum': {'vartype': 'real', 'value': 2.5, 'tolerance': 0.01},\n"
                  "                                'params': {'vartype': 'str', 'value': 'all, runs', 'tolerance': 0}},\n"
                  "                 'Quantities': {'s': {'symbol': 'S', 'uname': '', 'usymbol': '1'}}}}\n"
                  "open(sys.argv[1] + '/_property.txt', 'w').write(json.dumps(r, separators=(',', ':')))\n");
        writeFile(dir + "/processors/static/summary.sh",
                  "#!/bin/sh\nexec /usr/bin/python3 \"$(dirname \"$0\")/summary.py\" \"$1\"\n");
        Orvell w("");
        w.processors["summary"] =
            ProcInfo(9, "summary", "txt", "example.sh", "summary.sh", "S", "S", 0, 1, {"txt"}, false, "");
        QVERIFY(openTab(&w, file("s.txt", batchText("@@proc default=1\n1 summary S\n"))));
        w.ui.actionPacket->trigger();
        QCOMPARE(seen(), QStringList{"information:Task Complete"});
        w.onShowPropertiesLast();
        auto* viewer = w.findChild<PropertyViewer*>();
        QVERIFY(viewer);
        PropertyTableModel* m = viewer->model();
        QStringList batch;
        for (int row = 0; row < m->rowCount(); ++row)
            if (m->text(row, 2) == QLatin1String("paramSum") || m->text(row, 2) == QLatin1String("params"))
                batch << m->text(row, 2) + "=" + m->text(row, 5);
        QCOMPARE(batch, (QStringList{"paramSum=2.50", "params=all, runs"}));

        // A packet result that holds nothing readable fails the batch, and
        // the box says why; the runs' results stay the session's.
        writeFile(dir + "/processors/static/summary.py",
                  "import sys\nopen(sys.argv[1] + '/_property.txt', 'w').write('no result here')\n");
        boxes->records.clear();
        w.ui.actionPacket->trigger();
        QCOMPARE(seen(), QStringList{"information:Task Failed"});
        QVERIFY2(boxes->records[0].text.startsWith("Processing failed\n"), qPrintable(boxes->records[0].text));
        QVERIFY2(boxes->records[0].text.endsWith("Error while reading the result file " +
                                                 QString::fromStdString(sessionPath) + "/002/_property.txt"),
                 qPrintable(boxes->records[0].text));
        QCOMPARE(w.tabSessions[0].size(), std::size_t(2));
    }

    // A coded error while a run's data files are made (sendError from an
    // inline expression, a value the store refuses) fails the batch there:
    // its box, then the failure's, and the log's closing line.
    void anExpansionErrorFailsTheBatch_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("sendError") << "{x if x < 2 else macroAPI.sendError('no second run')}" << "no second run";
        QTest::newRow("an int set to 2.5") << "{macroAPI.setMacro('n', 2.5) if x > 1 else x}" << "2.5";
    }
    void anExpansionErrorFailsTheBatch()
    {
        QFETCH(QString, line);
        QFETCH(QString, message);
        Orvell w("");
        QVERIFY(openTab(&w, file("e.txt", "@@orvell type=mono ext=txt\n@@mtype\nn int\n@@edit\nx 0\nn 1\n@@param\nx\n"
                                          "@@list\nx 1 2\n@@batch\n@@proc default=1\n1 example E\n@@end\n" +
                                          line.toStdString() + "\n")));
        const std::size_t before = messageList->size();
        w.ui.actionPacket->trigger();
        QCOMPARE(seen(), (QStringList{"warning:Processing Error", "information:Task Failed"}));
        QVERIFY2(boxes->records[0].text.contains(message), qPrintable(boxes->records[0].text));
        // No run ran: the batch stopped before any, and says why.
        QVERIFY2(boxes->records[1].text.startsWith(
                     "Processing failed\nThe batch stopped before any run: the data files of run 2 of 2 failed.\n") &&
                     boxes->records[1].text.contains(message),
                 qPrintable(boxes->records[1].text));
        const QStringList log = messagesSince(before);
        QVERIFY2(log[log.size() - 2].contains(message), qPrintable(log.join("\n")));
        QCOMPARE(log.last(), "The batch 001 stopped before any run : the data files of run 2 of 2 failed : " +
                                 log[log.size() - 2].section('\n', 0, 0));
        QCOMPARE(w.tabSessions.count(0), std::size_t(0));
        // No processor ran: the first run's folder is prepared, never started.
        QVERIFY(fs::exists(sessionPath + "/001/01/e.txt"));
        QVERIFY(!fs::exists(sessionPath + "/001/01/_start.txt"));
        QVERIFY(w.ui.actionPacket->isEnabled());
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
