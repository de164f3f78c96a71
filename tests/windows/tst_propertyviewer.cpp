// The property viewer offscreen, on session records read by the real result
// reader from session folders of a temporary program folder.
#include "core/globals.h"
#include "core/logger.h"
#include "deadline.h"
#include "macro/Macros.h"
#include "macro/macroglobals.h"
#include "platform/paths.h"
#include "runs/runstate.h"
#include "testutil.h"
#include "windows/propertytablemodel.h"
#include "windows/propertyviewer.h"
#include "windows/ui_propertyviewer.h"

#include <QImage>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <memory>

// Drives the property viewer through real session records and checks the table, tool tips, buttons
// and chart requests it produces. Each test starts from global state that init() rebuilds: macros
// with references, display flags, the language and a fresh temporary folder. Helpers write a
// fixture file into a session folder, let RunState read it into tab 0 and hand the records to a
// viewer, whose model and widgets are then compared with expected text. Macros, references and
// flags have to be set before the sessions are read and the viewer is built, because a record
// keeps what its run had. Charts are only simulated: tests watch the CreateGraph signal and call
// onGraphCreated() themselves after saving a picture as temp/graph.png.
Q_DECLARE_METATYPE(std::string)

namespace {

// Takes the folder from ORVELL_TEST_DATA; without it the path is relative, so the test then has to
// be started from the directory that holds tests/data.
std::string dataText(const std::string& name)
{
    const char* root = std::getenv("ORVELL_TEST_DATA");
    return orvtest::readBytes(std::string(root ? root : "tests/data") + "/windows/" + name);
}

} // namespace

class TestPropertyViewer : public QObject {
    Q_OBJECT

    std::unique_ptr<orvtest::TempDir> tmp;
    // Survives from one test to the next, as init() does not touch it. A test that calls readRun()
    // directly has to clear tabSessions first, or it sees the records of the test before.
    RunState runs;

    // Session folders with the fixture as their result file, read into tab 0.
    std::vector<SessionResult> readSessions(int count, const char* fixture = "viewer_property.txt")
    {
        // Without this the new records would follow those of an earlier test, and the returned
        // list would hold more than count sessions.
        runs.tabSessions.clear();
        for (int i = 1; i <= count; ++i)
            readRun("sessions.d/_IMG/00" + std::to_string(i), fixture);
        // The caller gets its own copy of the list, so it can change records, as sessionsSwitch()
        // does, without touching runs.
        return runs.tabSessions[0];
    }

    // A single run's record of tab 0 as the run makes it: its session files
    // written from the file's macros as they are now, then its result read.
    void readRun(const std::string& name, const char* fixture = "viewer_property.txt")
    {
        // The result file has to be in the folder before ReadResult() below, and the record has to
        // be in the tab before the times and sizes are set, since back() means the record just
        // added.
        const std::string folder = tmp->path() + "/" + name;
        tmp->write(name + "/_property.txt", dataText(fixture));
        runs.tabSessions[0].emplace_back(folder, chartMap, "", "", "", "");
        runs.onSessionStart(folder, -1, {}, 0);
        runs.tabSessions[0].back().SetCalcTimes({1.23456});
        runs.tabSessions[0].back().SetSessionSizes({12.5});
        // A QVERIFY here would only return from this helper and let the calling test go on with a
        // half-read record; qFatal stops the program at the cause.
        if (!runs.ReadResult(folder, 0))
            qFatal("the reader refused the fixture");
    }

    static QStringList rowTexts(PropertyTableModel* m, int row)
    {
        QStringList out;
        for (int c = 0; c < m->columnCount(); ++c)
            out << (m->hasCell(row, c) ? m->text(row, c) : QStringLiteral("<none>"));
        return out;
    }

    // Moves the current index and the selection together, as a click would, so the viewer's
    // buttons and an open chart react before this returns.
    void select(PropertyViewer& v, int row, int column)
    {
        QItemSelectionModel* s = v.ui->PropertyTable->selectionModel();
        s->setCurrentIndex(v.model()->index(row, column), QItemSelectionModel::ClearAndSelect);
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so changes a
    // test makes to these globals do not reach the next one.
    void init()
    {
        tmp = std::make_unique<orvtest::TempDir>();
        orv::makeFolders(tmp->path() + "/logs");
        orv::makeFolders(tmp->path() + "/temp");
        logPath = tmp->path() + "/logs";
        programDir = tmp->path();
        // Keeps its trailing slash, unlike programDir: the tests append "temp/graph.png" to it
        // directly.
        rootPath = tmp->path() + "/";
        setProgramLogPath(logPath + "/program_log.txt");
        buildMessageTable();
        // The clear matters: resize alone would keep the old elements with their macros and
        // references.
        macrores->clear();
        macrores->resize(2);
        FD->clear();
        Macros& m = (*macrores)[0];
        m.AddPTypeLog("f", "real");
        // The text holds the reference and its tolerance; the reference column is expected to show
        // this one as 2.00, with the two decimals of 0.01.
        m.AddRef("f", "2 0.01");
        m.AddPTypeLog("g", "real");
        m.AddRef("g", "2 0.01");
        m.AddPTypeLog("z", "real");
        // A zero reference, for the case where a difference can be given but no percentage of it.
        m.AddRef("z", "0 0.01");
        macroNameList.clear();
        macroCount = 0;
        // The default for the tests is properties only; those that need variables, time or size
        // switch them on before building the viewer.
        showProperties = true;
        showVariables = showTime = showSize = false;
        currentLanguage = "en";
    }

    void cells()
    {
        PropertyViewer v(nullptr, readSessions(1), 0);
        PropertyTableModel* m = v.model();
        QCOMPARE(v.ui->PropertyTable->objectName(), QStringLiteral("PropertyTable"));
        QStringList headers;
        // Five descriptive columns come first, then "0", then one column for each run, so the
        // first run's value is in column 6. The other tests use these numbers.
        for (int c = 0; c < m->columnCount(); ++c)
            headers << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"Group", "Num", "Name", "Type", "Reference", "0", "1"}));
        // Group header rows: a cell in column 2 only; an empty group keeps its header.
        QCOMPARE(m->rowCount(), 2 + 5);
        // Rows are fixed by the fixture: headers "empty" at 0 and "mesh" at 1, then f at 2, g at
        // 3, name at 4, nodes at 5 and z at 6. Tests that select or read a row by number depend on
        // this order.
        QCOMPARE(rowTexts(m, 0), (QStringList{"<none>", "<none>", "empty", "<none>", "<none>", "<none>", "<none>"}));
        QCOMPARE(rowTexts(m, 1), (QStringList{"<none>", "<none>", "mesh", "<none>", "<none>", "<none>", "<none>"}));
        QCOMPARE(rowTexts(m, 2), (QStringList{"2", "1", "f", "real", "2.00", "<none>", "1.500"}));
        // nodes has no reference in init(), which gives an empty cell in column 4, while column 5
        // has no cell at all for a property.
        QCOMPARE(rowTexts(m, 5), (QStringList{"2", "4", "nodes", "int", "", "<none>", "120"}));
        QCOMPARE(rowTexts(m, 6), (QStringList{"2", "5", "z", "real", "0.00", "<none>", "1.000"}));
        QVERIFY(!(m->flags(m->index(2, 2)) & Qt::ItemIsEditable));
    }

    // A "Results" section, which the properties box reads, is a group of
    // values: its header row stays, first in name order, and counts.
    void resultsSection()
    {
        PropertyViewer v(nullptr, readSessions(1, "viewer_results.txt"), 0);
        PropertyTableModel* m = v.model();
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(rowTexts(m, 0), (QStringList{"<none>", "<none>", "Results", "<none>", "<none>", "<none>", "<none>"}));
        QCOMPARE(rowTexts(m, 1), (QStringList{"<none>", "<none>", "beam", "<none>", "<none>", "<none>", "<none>"}));
        // Group number 2 shows that the Results header is counted as group 1 although no rows
        // follow it.
        QCOMPARE(rowTexts(m, 2), (QStringList{"2", "1", "f", "real", "2.00", "<none>", "1.500"}));
    }

    // One batch record, read as a batch reads its runs: each against the
    // references of its own values, the second run without g.
    void runsOfABatch()
    {
        runs.tabSessions.clear();
        // One record takes all three reads below, so its values become three runs of one session
        // instead of three sessions.
        runs.tabSessions[0].emplace_back(tmp->path() + "/run", chartMap, "", "", "", "");
        std::string withoutG = dataText("viewer_property.txt");
        const std::string g = "\t\t\t\"g\": {\n\t\t\t\t\"vartype\": \"real\",\n\t\t\t\t\"value\": 5,\n"
                              "\t\t\t\t\"tolerance\": 0.001\n\t\t\t},\n";
        const std::size_t at = withoutG.find(g);
        // The block has to match the fixture to the last tab. If the fixture changes, this stops
        // the test with a clear failure; erase() with npos would throw instead.
        QVERIFY(at != std::string::npos);
        withoutG.erase(at, g.size());
        // Set one by one before each read. With f at 1.5 in every run, the first run is compared
        // with 2 and the other two with 1.5.
        const char* const fRefs[] = {"2 0.01", "1.5 0.01", "1.5 0.01"};
        for (int i = 0; i < 3; ++i) {
            const std::string name = "run/0" + std::to_string(i + 1);
            tmp->write(name + "/_property.txt", i == 1 ? withoutG : dataText("viewer_property.txt"));
            (*macrores)[0].AddRef("f", fRefs[i]);
            QVERIFY(runs.ReadResult(tmp->path() + "/" + name, 0));
        }
        PropertyViewer v(nullptr, runs.tabSessions[0], 0);
        PropertyTableModel* m = v.model();
        // Shows the first run's reference followed by a mark that the runs differ; the tool tip
        // checked next lists them by run number.
        QCOMPARE(rowTexts(m, 2), (QStringList{"2", "1", "f", "real", QString::fromUtf8("2.00 \xE2\x80\xA6"), "<none>",
                                              "1.500", "1.500", "1.500"}));
        QCOMPARE(m->data(m->index(2, 4), Qt::ToolTipRole).toString(), QStringLiteral("1: 2.00\n2: 1.50\n3: 1.50"));
        // Column 6 is run 1: 2 - 1.5 = 0.500, which is 25 % of 2. Columns 7 and 8 are compared
        // with 1.5 and so give zero.
        QCOMPARE(m->data(m->index(2, 6), Qt::ToolTipRole).toString(), QStringLiteral("0.500 25.000%"));
        QCOMPARE(m->data(m->index(2, 7), Qt::ToolTipRole).toString(), QStringLiteral("0.000 0.000%"));
        QCOMPARE(m->data(m->index(2, 8), Qt::ToolTipRole).toString(), QStringLiteral("0.000 0.000%"));
        // g keeps its runs in their columns; the second is an empty cell.
        QCOMPARE(rowTexts(m, 3).mid(4), (QStringList{"2.00", "<none>", "5.000", "", "5.000"}));
        QVERIFY(!m->data(m->index(3, 7), Qt::ToolTipRole).isValid());
        // References all runs share: the value alone, no list.
        QVERIFY(!m->data(m->index(3, 4), Qt::ToolTipRole).isValid());
        QStringList boxes;
        // The callback receives what would go into a message box, so the test can compare title
        // and text without a dialog waiting for a click.
        v.setInfoBox([&](const QString& title, const QString& t) { boxes << title << t; });
        select(v, 2, 6);
        v.PropertyInfo();
        QCOMPARE(boxes, (QStringList{"Property Info", "1.500 \nReference 2.00: 0.500 25.000%"}));
    }

    // The tip is reference minus value, followed by the difference as a percentage of the
    // reference. In these rows the percentage is left out when the reference is zero or the
    // difference reaches the size of the reference, but the space before it stays; input that is
    // no number gives an empty tip.
    void toolTips_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("tip");
        // Three decimals, those of the absolute error 0.001.
        QTest::newRow("quarter below") << "2" << "1.5" << "0.500 25.000%";
        // 2 - 1.75 = 0.250, and 0.250 / 2 = 12.5 %.
        QTest::newRow("eighth below") << "2" << "1.75" << "0.250 12.500%";
        // 2 - 5 = -3, which is 150 % of the reference, so only the difference is expected.
        QTest::newRow("150 percent") << "2" << "5" << "-3.000 ";
        QTest::newRow("zero reference") << "0" << "1" << "-1.000 ";
        QTest::newRow("zero over zero") << "0" << "0" << "0.000 ";
        QTest::newRow("value no number") << "2" << "abc" << "";
        QTest::newRow("reference no number") << "x2" << "1" << "";
        // Every finite double is a number; an overflow is none.
        QTest::newRow("subnormal reference") << "4.9e-324" << "0" << "0.000 ";
        // 1e-400 is too small for a double and counts as 0, so the difference is the whole
        // reference and no percentage follows.
        QTest::newRow("value rounds to zero") << "2" << "1e-400" << "2.000 ";
        QTest::newRow("reference rounds to zero") << "1e-400" << "1" << "-1.000 ";
        // Too small is accepted as zero, but too large is not a number, so this row expects no
        // tip.
        QTest::newRow("value beyond double") << "2" << "1e999" << "";
    }
    void toolTips()
    {
        QFETCH(QString, reference);
        QFETCH(QString, value);
        QFETCH(QString, tip);
        QCOMPARE(PropertyTableModel::referenceTip(reference.toStdString(), value.toStdString()), tip);
    }

    void toolTipsOnTheTable()
    {
        PropertyViewer v(nullptr, readSessions(1), 0);
        PropertyTableModel* m = v.model();
        QCOMPARE(m->data(m->index(2, 6), Qt::ToolTipRole).toString(), QStringLiteral("0.500 25.000%"));
        // g is 5 against a reference of 2, the table's counterpart of the "150 percent" row above.
        QCOMPARE(m->data(m->index(3, 6), Qt::ToolTipRole).toString(), QStringLiteral("-3.000 "));
        // z is 1 against a reference of 0, so the difference stands without a percentage.
        QCOMPARE(m->data(m->index(6, 6), Qt::ToolTipRole).toString(), QStringLiteral("-1.000 "));
        // No reference, no tip; names carry none either.
        QVERIFY(!m->data(m->index(5, 6), Qt::ToolTipRole).isValid());
        QVERIFY(!m->data(m->index(2, 2), Qt::ToolTipRole).isValid());
    }

    // Runs through all 16 combinations of the four display flags: bit 1 properties, 2 variables, 4
    // time, 8 size. For f = 5, bits 1 and 4 are set, so the property rows are expected first and
    // then time.
    void layout_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("names");
        for (int f = 0; f < 16; ++f) {
            QStringList names;
            if (f & 1)
                names << "empty" << "mesh" << "f" << "g" << "name" << "nodes" << "z";
            if (f & 2)
                names << "Variables" << "x" << "s";
            if (f & 4)
                names << "time";
            if (f & 8)
                names << "size";
            QTest::newRow(qPrintable(QString::number(f))) << f << names;
        }
    }
    void layout()
    {
        QFETCH(int, flags);
        QFETCH(QStringList, names);
        Macros& m = (*macrores)[0];
        // AddLog takes the value first and the name second, while AddTypeLog on the next line
        // takes the name first.
        m.AddLog("0.123456", "x");
        m.AddTypeLog("s", "str");
        m.AddLog("text", "s");
        (*FD)[0]["edit"] = {"", "x 0.123456", "s \"text\""};
        // The names and the count belong together: macroCount says how many names from the front
        // of the list are edit macros.
        macroNameList = {"x", "s"};
        macroCount = 2;
        showProperties = flags & 1;
        showVariables = flags & 2;
        showTime = flags & 4;
        showSize = flags & 8;
        // The opening and a rebuild lay out the same rows.
        for (int pass = 0; pass < 2; ++pass) {
            // The first pass opens on two sessions, the second on one and lays the table out
            // again; neither the number of sessions nor a rebuild over existing rows may change or
            // double the rows.
            PropertyViewer v(nullptr, readSessions(2 - pass), 0);
            if (pass == 1)
                v.TableRebuild();
            QStringList shown;
            for (int r = 0; r < v.model()->rowCount(); ++r)
                shown << v.model()->text(r, 2);
            QCOMPARE(shown, names);
            // The check boxes have to agree with the flags the viewer was opened with, not just
            // the rows.
            QCOMPARE(v.ui->propertyCheck->isChecked(), bool(flags & 1));
            QCOMPARE(v.ui->variablesCheck->isChecked(), bool(flags & 2));
            QCOMPARE(v.ui->timeCheck->isChecked(), bool(flags & 4));
            QCOMPARE(v.ui->sizeCheck->isChecked(), bool(flags & 8));
        }
    }

    // Each session shows the variables its own run had, every digit it
    // used (not rounded by the tolerance), whatever the file holds by the
    // time it is shown: later
    // values, another file in its tab, or no file at all. The file's batch
    // plan gives a single run nothing; its enum's selected choice is kept.
    void variables_data()
    {
        QTest::addColumn<QString>("later");
        QTest::newRow("file edited") << "edited";
        QTest::newRow("another file in its tab") << "other";
        QTest::newRow("file closed") << "closed";
    }
    void variables()
    {
        QFETCH(QString, later);
        Macros& store = (*macrores)[0];
        // The type text also carries a tolerance and further numbers, but the type column is
        // expected to show only "real".
        store.AddTypeLog("x", "real 0.01 0 4");
        store.AddTypeLog("m", "str");
        MacroEnum mat = enumCreate("mat a=«A» b=«B» c=«C»");
        store.AddEnum("mat", mat);
        (*FD)[0]["edit"] = {"", "x 0.123456", "m \"a\""};
        (*FD)[0]["loop"] = {"x 1 0.5 2"};
        (*FD)[0]["list"] = {"m mat[2]"};
        // The run's parse: two edit macros, then a math one.
        macroNameList = {"x", "m", "y"};
        // Counts x and m but not y, so y is stored with each run and must not appear as a row.
        macroCount = 2;
        const char* const runValues[][3] = {{"0.123456", "a", "1"}, {"2.5", "b", "2"}};
        const QStringList shownValues[] = {{"0.123456", "a"}, {"2.5", "b"}};
        runs.tabSessions.clear();
        for (int i = 0; i < 2; ++i) {
            // The values are changed before each readRun(), so the two sessions record different
            // values from the same store.
            store.AddLog(runValues[i][0], "x");
            store.AddLog(runValues[i][1], "m");
            store.AddLog(runValues[i][2], "y");
            readRun("sessions.d/00" + std::to_string(i + 1));
        }
        // Taken before the macros are altered below, so the viewer has only the records to get the
        // old values from.
        const std::vector<SessionResult> list = runs.tabSessions[0];
        if (later == "edited") {
            store.AddLog("9", "x");
            store.AddLog("z", "m");
        } else if (later == "other") {
            (*macrores)[0] = Macros();
            (*macrores)[0].AddLog("77", "x");
            (*macrores)[0].AddLog("q", "other");
            (*FD)[0] = {{"edit", {"", "other q", "x 77"}}};
            macroNameList = {"other", "x"};
        } else {
            // From here on the reference store no longer names a live element; nothing after this
            // branch may use it.
            macrores->clear();
            FD->clear();
            macroNameList.clear();
            macroCount = 0;
        }
        showProperties = false;
        showVariables = true;
        // Compared at the end, so a viewer that looks up macros no longer there and reports it
        // fails the test even when its rows are right.
        const std::size_t before = messageList->size();
        PropertyViewer v(nullptr, list, 0);
        PropertyTableModel* t = v.model();
        // The viewer opens on the last session, so the first step checks the opening state, the
        // second a switch to the other session and the third the way back.
        for (int i : {1, 0, 1}) {
            v.ui->sessionBox->setCurrentIndex(i);
            // The Variables header at row 0, then x, m and mat.
            QCOMPARE(t->rowCount(), 4);
            // The group number is 3 although the properties are hidden: the two groups of the
            // fixture still count.
            QCOMPARE(rowTexts(t, 1), (QStringList{"3", "1", "x", "real", "", "", shownValues[i][0]}));
            QCOMPARE(rowTexts(t, 2), (QStringList{"3", "2", "m", "str", "", "", shownValues[i][1]}));
            // The enum's choice the run used, a single run's too.
            QCOMPARE(rowTexts(t, 3), (QStringList{"3", "3", "mat", "str", "", "", "a"}));
            // The session's own description file holds the same values.
            const std::string session =
                orvtest::readBytes(tmp->path() + "/sessions.d/00" + std::to_string(i + 1) + "/_session.txt");
            // The whole file text is the failure message, so a changed layout of the file can be
            // told from a wrong value.
            QVERIFY2(session.find("x : {\n\t\t\t\tvalue : " + shownValues[i][0].toStdString() + ",") !=
                         std::string::npos,
                     session.c_str());
            QVERIFY2(session.find("m : {\n\t\t\t\tvalue : \"" + shownValues[i][1].toStdString() + "\",") !=
                         std::string::npos,
                     session.c_str());
        }
        QCOMPARE(int(messageList->size() - before), 0);
    }

    // Follows one viewer through its states: a selection alone sends no request, GraphInfo() opens
    // the chart and sends one, and while it is open a new chartable selection sends the next
    // without another press.
    void selectionAndRequests()
    {
        PropertyViewer v(nullptr, readSessions(2), 0);
        QSignalSpy spy(&v, &PropertyViewer::CreateGraph);
        select(v, 2, 2);  // f's name
        QVERIFY(v.ui->infoButton->isEnabled());
        QVERIFY(v.ui->graphButton->isEnabled());
        QVERIFY(spy.isEmpty());
        v.GraphInfo();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("chartProp mesh.f"));
        QCOMPARE(spy.at(0).at(2).toInt(), 1);
        QCOMPARE(spy.at(0).at(3).toBool(), false);
        QVERIFY(v.chartOpen());
        QCOMPARE(v.ui->graphButton->text(), QStringLiteral("Close Graph"));
        // The chart follows the selection to another real property.
        select(v, 3, 6);
        // The second request comes from the selection alone; GraphInfo() was not called again.
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("chartProp mesh.g"));
        // A str property closes it.
        select(v, 4, 6);
        QVERIFY(!v.chartOpen());
        QVERIFY(!v.ui->graphButton->isEnabled());
        QVERIFY(v.ui->infoButton->isEnabled());
        QCOMPARE(v.ui->graphButton->text(), QStringLiteral("Property Graph"));
        // Reference cell and header rows disable both.
        select(v, 2, 4);
        QVERIFY(!v.ui->infoButton->isEnabled());
        QVERIFY(!v.ui->graphButton->isEnabled());
        select(v, 1, 2);
        QVERIFY(!v.ui->infoButton->isEnabled());
        // Still two: neither the str property nor the reference cell or the header row sent a
        // request.
        QCOMPARE(spy.size(), 2);
    }

    // The time and size rows: no info, but a chart of the runs' values.
    void timeAndSizeRowsChart()
    {
        showTime = showSize = showVariables = true;
        PropertyViewer v(nullptr, readSessions(2), 0);
        PropertyTableModel* m = v.model();
        // -1 stands for a row that was not found; the check below also refuses row 0, since other
        // rows have to come before time.
        int time = -1, size = -1;
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->text(r, 2) == "time")
                time = r;
            if (m->text(r, 2) == "size")
                size = r;
        }
        QVERIFY(time > 0 && size == time + 1);
        QSignalSpy spy(&v, &PropertyViewer::CreateGraph);
        select(v, time, 2);
        QVERIFY(!v.ui->infoButton->isEnabled());
        QVERIFY(v.ui->graphButton->isEnabled());
        // isHidden() tells whether the widget itself was hidden. isVisible() would be no use here,
        // as it is false for every child of a window that was never shown.
        QVERIFY(v.ui->multyCheck->isHidden());
        v.GraphInfo();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("chartProp CalculationTime"));
        QCOMPARE(spy.at(0).at(2).toInt(), 1);
        // The open chart follows to the size row's value cell.
        select(v, size, 6);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("chartProp SessionSize"));
        QVERIFY(v.chartOpen());
        QVERIFY(!v.ui->infoButton->isEnabled());
        showTime = showSize = showVariables = false;
    }

    // Two viewers are told of the same finished chart, but only the one that asked for it may show
    // it.
    void chartOnlyForOwnRequest()
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(QString::fromStdString(rootPath + "temp/graph.png")));
        PropertyViewer a(nullptr, readSessions(1), 0);
        PropertyViewer b(nullptr, readSessions(1), 0);
        // Sender and receiver share a thread, so the slot runs inside GraphInfo() and the label
        // can be checked right after the call.
        QObject::connect(&a, &PropertyViewer::CreateGraph, &a, [&] { a.onGraphCreated(); b.onGraphCreated(); });
        select(a, 2, 2);
        select(b, 2, 2);
        a.GraphInfo();
        QVERIFY(!a.ui->label_2->isHidden());
        QVERIFY(!a.ui->label_2->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(b.ui->label_2->isHidden());
        // Closing and reopening works whatever the button says.
        a.GraphInfo();
        QVERIFY(!a.chartOpen());
        // The second GraphInfo() call closes the chart, and the picture has to go with it.
        QVERIFY(a.ui->label_2->isHidden());
    }

    void rebuildResetsButtons()
    {
        PropertyViewer v(nullptr, readSessions(2), 0);
        select(v, 2, 2);
        v.GraphInfo();
        // Unticking the box rebuilds the table. With the other flags off it has no rows, so the
        // selection, both buttons and the open chart have to be reset as well.
        v.ui->propertyCheck->setChecked(false);
        QCOMPARE(v.model()->rowCount(), 0);
        QVERIFY(!v.ui->infoButton->isEnabled());
        QVERIFY(!v.ui->graphButton->isEnabled());
        QVERIFY(!v.chartOpen());
        v.PropertyInfo();  // nothing current: no box, no throw
        v.GraphInfo();
        QVERIFY(!v.chartOpen());
    }

    // With no session there is no current record or cell; the three calls at the end pass if they
    // simply return.
    void emptySessionList()
    {
        PropertyViewer v(nullptr, {}, 0);
        QCOMPARE(v.model()->rowCount(), 0);
        QCOMPARE(v.ui->sessionBox->count(), 0);
        v.GraphInfo();
        v.PropertyInfo();
        v.TableRebuild();
    }

    // The text is the property's name, a space and its description in the current language, or in
    // English if that language has none. Without either, the name and the space remain, as for f
    // and g.
    void info_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("ru") << "ru" << 5 << "nodes число узлов";
        QTest::newRow("en") << "en" << 5 << "nodes node count";
        QTest::newRow("fr falls back to en") << "fr" << 5 << "nodes node count";
        QTest::newRow("only de") << "en" << 2 << "f ";
        QTest::newRow("none") << "en" << 3 << "g ";
    }
    void info()
    {
        QFETCH(QString, language);
        QFETCH(int, row);
        QFETCH(QString, text);
        currentLanguage = language.toStdString();
        PropertyViewer v(nullptr, readSessions(1), 0);
        QStringList boxes;
        v.setInfoBox([&](const QString& title, const QString& t) { boxes << title << t; });
        select(v, row, 2);
        v.PropertyInfo();
        QCOMPARE(boxes, (QStringList{"Property Info", text}));
    }

    // Under Xvfb (ORVELL_SCREENSHOT names the picture): the viewer with its
    // variables and a chart, captured from the screen and checked not blank.
    void screenshot()
    {
        // Needs a real screen, so an ordinary offscreen run skips it.
        const char* png = std::getenv("ORVELL_SCREENSHOT");
        if (!png)
            QSKIP("no screen to capture");
        QImage chart(300, 200, QImage::Format_RGB32);
        chart.fill(Qt::white);
        // Fills the area under a curve with one blue that the capture looks for. The curve's top
        // runs from y = 180 at x = 20 to y = 8 at x = 279, inside the 200 pixel high image.
        for (int x = 20; x < 280; ++x)
            for (int y = 180 - (x * x) / 450; y < 185; ++y)
                chart.setPixel(x, y, qRgb(0, 0, 200));
        QVERIFY(chart.save(QString::fromStdString(rootPath + "temp/graph.png")));
        showVariables = showTime = showSize = true;
        PropertyViewer v(nullptr, readSessions(2), 0);
        QObject::connect(&v, &PropertyViewer::CreateGraph, &v, [&] { v.onGraphCreated(); });
        v.move(0, 0);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v, orvtest::deadlineMs()));
        select(v, 2, 6);
        v.GraphInfo();
        // The screen is captured until the chart's blue is on it.
        QSet<QRgb> colours;
        // Takes one picture of the whole screen with the external import program and returns false
        // if it does not finish, so that waitUntil() can try again.
        auto capture = [&] {
            QProcess import;
            import.start(QStringLiteral("import"), {"-window", "root", QString::fromUtf8(png)});
            if (!import.waitForFinished(orvtest::deadlineMs()))
                return false;
            const QImage shot(QString::fromUtf8(png));
            // Only the latest picture counts; colours from an earlier attempt must not satisfy the
            // check below.
            colours.clear();
            // Every seventh pixel in both directions is enough, as the blue area is far wider than
            // that. An unreadable picture has height 0, leaves the set empty and counts as a
            // failed attempt.
            for (int y = 0; y < shot.height(); y += 7)
                for (int x = 0; x < shot.width(); x += 7)
                    colours.insert(shot.pixel(x, y));
            return colours.contains(qRgb(0, 0, 200));
        };
        QVERIFY(orvtest::waitUntil(capture));
        // The chart alone brings only white and its blue, so more than four colours mean that the
        // rest of the window was drawn too.
        QVERIFY(colours.size() > 4);
        // The chart is on screen, not in a collapsed pane.
        QVERIFY(v.ui->label_2->height() > 100);
    }

    // The chart is seen: its pane gets room in the window, not a sliver.
    void chartGetsRoom()
    {
        QImage chart(300, 200, QImage::Format_RGB32);
        chart.fill(Qt::white);
        QVERIFY(chart.save(QString::fromStdString(rootPath + "temp/graph.png")));
        PropertyViewer v(nullptr, readSessions(2), 0);
        QObject::connect(&v, &PropertyViewer::CreateGraph, &v, [&] { v.onGraphCreated(); });
        // A fixed window size, so the height the chart pane gets does not depend on the default
        // size.
        v.resize(800, 600);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        select(v, 2, 6);
        v.GraphInfo();
        QVERIFY(v.ui->label_2->isVisible());
        // The layout follows from the event loop.
        ORV_TRY_VERIFY(v.ui->label_2->height() > 100);
        // The label could be tall with a tiny picture in it, so the picture is measured as well.
        QVERIFY(v.ui->label_2->pixmap(Qt::ReturnByValue).height() > 100);
    }

    void sessionsSwitch()
    {
        std::vector<SessionResult> list = readSessions(2);
        // Gives f of the group at index 1, mesh, four values in the first session only, so the two
        // sessions need different column counts.
        list[0].propValues[1]["f"] = {"7", "8", "9", "10"};
        PropertyViewer v(nullptr, list, 0);
        // The viewer opens on the last session, which has one run: six leading columns and one
        // value.
        QCOMPARE(v.model()->columnCount(), 7);
        v.ui->sessionBox->setCurrentIndex(0);
        // Every value gets its column: four runs, four value columns.
        QCOMPARE(v.model()->columnCount(), 10);
        QCOMPARE(rowTexts(v.model(), 2).mid(6), (QStringList{"7", "8", "9", "10"}));
        // g still has its single value, so the added columns have no cell in its row. That differs
        // from a run in a batch that lacks g, which leaves an empty cell.
        QCOMPARE(rowTexts(v.model(), 3).mid(6), (QStringList{"5.000", "<none>", "<none>", "<none>"}));
    }
};

// Supplies main() with an application object, which widgets need. The moc include below has to
// stay because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPropertyViewer)
#include "tst_propertyviewer.moc"
