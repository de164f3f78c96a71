// The macro editor on small files: its table, texts, name proposals, value
// checks, file checks and the copies it writes.
#include "windows/macrowindow.h"
#include "windows/ui_macrowindow.h"

#include "core/globals.h"
#include "core/logger.h"
#include "coretest.h"
#include "defforms.h"
#include "libs/bridge/KelApi.h"
#include "macro/expand.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macrocreate.h"
#include "macro/macroglobals.h"
#include "platform/paths.h"
#include "libs/localizer/Localizer.h"
#include "pyenv.h"
#include "runs/runstate.h"
#include "runs/sessionresult.h"
#include "windows/propertytablemodel.h"
#include "windows/propertyviewer.h"
#include "testutil.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <QRegularExpression>

#include <cstdlib>
#include <filesystem>
#include <memory>

// Tests the macro editor window against small decks, with a real Python interpreter behind it. A
// typical test passes a deck to open(), builds a MacroWindow on the index it returns, changes a
// cell or currentValues, and compares the cells, the macro store, the two text panes, the log and
// the files written. Message boxes never wait for a user: a hook records them in boxes and answers
// them. The tests share process-wide globals, so a test that changes a flag, a path or the block
// table has to mind the ones after it. The declaration below lets a std::string travel in a
// QVariant, which reading the FileCreated arguments needs.
Q_DECLARE_METATYPE(std::string)

namespace {

// The table built from this deck has four rows: L, n and title from the edit block and material
// from the enum. step comes from its math line alone and gets no row. edit_proof() answers 'NULL'
// above L = 100, which is long enough to count as a refusal. The literal is split before Aluminium
// because A is a hexadecimal digit and would otherwise be read as part of the \xAB escape.
const char* kBeam =
    "@@orvell type=auto ext=txt\n"
    "@@mtype\n"
    "L real 0.001 0.0\n"
    "n int\n"
    "title str\n"
    "@@edit\n"
    "L 2.5 \" length, m\n"
    "n 4 \" count\n"
    "title \"Beam\" \" job title\n"
    "@@math\n"
    "step = L/n \" element length\n"
    "@@enum\n"
    "material steel=\xC2\xABSteel\xC2\xBB alu=\xC2\xAB" "Aluminium\xC2\xBB\n"
    "@@func2\n"
    "def edit_info():\n"
    "    return 'L is ' + str(macroAPI.getMacro('L'))\n"
    "def edit_proof():\n"
    "    if L > 100:\n"
    "        return 'NULL'\n"
    "    return ''\n"
    "@@end\n"
    "Beam {title}: L n step {step}\n";

// Each datafile block becomes a file of its own, with its number and extension in the name, such
// as m-2-clon.dat. With L at 2.5 the second one expands to "two 5.0". allOrNothing() finds "two
// {L*2}" and "ext=dat" in this text and replaces them by length, so those spellings have to stay.
const char* kMulty =
    "@@orvell type=auto ext=txt\n"
    "@@mtype\n"
    "L real 0.001 0.0\n"
    "@@edit\n"
    "L 2.5 \" length\n"
    "@@datafile_1 ext=inp\n"
    "one L\n"
    "@@datafile_2 ext=dat\n"
    "two {L*2}\n"
    "@@datafile_3 ext=msh\n"
    "three L\n"
    "@@end\n"
    "text L\n";


// Golden files: tests/data/macroed/<name>; ORVELL_UPDATE_GOLDEN=1 rewrites them.
std::string dataDir()
{
    // Without the variable the path is relative, so the test then has to be started from the
    // folder that holds tests/data.
    const char* d = std::getenv("ORVELL_TEST_DATA");
    return std::string(d ? d : "tests/data") + "/macroed/";
}

// The temporary folder, the build stamp and the number of a file's module
// differ from run to run.
QString normalised(std::string text, const std::string& folder)
{
    // The search starts again from the beginning after each replacement. It ends because the
    // marker does not contain the folder's path; an empty folder would match at position 0
    // forever, so the caller must pass a real path.
    for (std::size_t p; (p = text.find(folder)) != std::string::npos;)
        text.replace(p, folder.size(), "@DIR@");
    // The first pattern takes a month, a day padded with a blank or a digit, a year and a time.
    // The second needs digits right after macroScript and a word boundary on both sides, so only
    // numbered module names are replaced.
    return QString::fromStdString(text)
        .replace(QRegularExpression("[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}"), "@BUILD@")
        .replace(QRegularExpression("\\bmacroScript[0-9]+\\b"), "macroScript@N@");
}

// In update mode the file is written first and then read back, so the comparison only proves that
// the write worked. A failed QCOMPARE leaves this helper and not the test that called it: the test
// is marked as failed but its later lines still run.
void compareGolden(const QString& actual, const std::string& golden)
{
    const std::string path = dataDir() + golden;
    if (std::getenv("ORVELL_UPDATE_GOLDEN"))
        testenv::writeAll(path, actual.toStdString());
    QCOMPARE(actual, QString::fromStdString(testenv::readAll(path)));
}

// What the box hook saw and how it answers. An entry of seen is the title, a colon with a blank,
// and the text, which is why the tests look for beginnings such as "Proof Error: ".
struct Boxes {
    QStringList seen;
    QList<QWidget*> parents;   // the window each box belongs to
    // Used only when the box offers a button of this name. init() does not reset it, so a test
    // that changes it has to put "No" back itself.
    QString answer = "No";
};

} // namespace

// Qt Test calls initTestCase() once and init() before each test function, or before each row of
// its _data() function. The same object serves the whole run, so members keep their values from
// one test to the next unless init() renews them.
class TestMacroWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<orvtest::TempDir> dir;
    // Written by the hook set in initTestCase() and read by the tests. Several tests clear seen
    // halfway, so that a count of 1 means the box of the next action alone.
    Boxes boxes;

    // Puts a deck on disk and through the opening and parsing steps a window relies on, then
    // returns its index in the file table. That index is the key for macrores, openFilePaths and
    // TextUnBlock(), so a test must use the returned number and not a constant.
    int open(const std::string& name, const std::string& text)
    {
        const std::string path = dir->file(name);
        testenv::writeAll(path, text);
        orvOpen(path, "", "");
        // The entry just opened is taken to be the last one in the table. The text has to be set
        // and the file made current before orvUpdate() parses it.
        const int file = static_cast<int>(fileTable.size()) - 1;
        setFileText(file, text);
        CKelApi::SetCurrentFile(file);
        orvUpdate(file, "", false);
        // The path is recorded under the file's index, with the list cut or grown to end there.
        // closedTabRefuses() later changes this very entry to make the editor believe that its tab
        // is gone.
        openFilePaths.resize(static_cast<std::size_t>(file) + 1);
        openFilePaths[static_cast<std::size_t>(file)] = path;
        return file;
    }

private slots:
    void initTestCase()
    {
        // Registers the type by name at run time, so that a signal spy can store a std::string
        // argument.
        qRegisterMetaType<std::string>("std::string");
        testenv::startPython();
        pythonAvailable = true;
        // Keeps window sizes independent of a size file on the machine. sizes() turns the flag on
        // only while it builds its window.
        configAvailable = false;
        // The hook captures this object and stays installed for the whole run. It records the box
        // before it answers, and falls back to the first button when boxes.answer is not offered,
        // so a box with a single button is simply accepted. The list of buttons must not be empty.
        MacroWindow::setBoxes([this](QWidget* parent, int, const QString& title, const QString& text,
                                     const QStringList& b) {
            boxes.seen << title + ": " + text;
            boxes.parents << parent;
            return b.contains(boxes.answer) ? boxes.answer : b.first();
        });
    }
    void init()
    {
        // A new folder for each test or row. Files left by an earlier one would otherwise shift
        // the proposed names, for example from beam-param01 to beam-param02.
        dir = std::make_unique<orvtest::TempDir>();
        boxes.seen.clear();
        boxes.parents.clear();
    }

    // Opens the beam deck and checks what the table shows before any edit, then one choice in the
    // enum's list. The info pane is already filled at this point, because building the window runs
    // edit_info().
    void tableRows()
    {
        const int file = open("beam.txt", kBeam);
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        QCOMPARE(w.table->rowCount(), 4); // L, n, title, step; then material
        QCOMPARE(w.table->item(0, 0)->text(), QString("L"));
        QCOMPARE(w.table->item(0, 0)->toolTip(), QString("real"));
        // L carries a tolerance in its mtype line and shows it in the value's tool tip; title is
        // declared without one and has an empty tool tip.
        QVERIFY(w.table->item(0, 1)->toolTip().startsWith("Tolerance: 0.001"));
        QVERIFY(w.table->item(2, 1)->toolTip().isEmpty());
        QCOMPARE(w.table->item(0, 2)->text().trimmed(), QString("length, m"));
        QVERIFY(!(w.table->item(0, 0)->flags() & Qt::ItemIsEditable));
        // An enum's value cell holds a combo box widget and not an item, so it has to be fetched
        // with cellWidget(). The widget is named after the macro.
        auto* combo = qobject_cast<QComboBox*>(w.table->cellWidget(3, 1));
        QVERIFY(combo);
        QCOMPARE(combo->objectName(), QString("material"));
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QString("steel"));
        // Choosing an entry writes its index to the store's enum record at once, with no press of
        // Check Values.
        combo->setCurrentIndex(1);
        QCOMPARE(combo->itemText(1), QString("alu"));
        QCOMPARE((*macrores)[file].GetEnumRecord("material")->current, 1);
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
        QCOMPARE(w.ui->plainTextEdit_2->toPlainText(), QString("L is 2.5"));
    }

    // The editor reads a deck's lines as the parse does: a tab or several
    // blanks between fields, and blanks around a line, show what single
    // spaces show, in every cell, tool tip and choice.
    void tableReadsBlanksAsSingleSpaces_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<QString>("around");
        QTest::newRow("a tab") << "\t" << "";
        QTest::newRow("several blanks") << " \t  " << "";
        QTest::newRow("blanks around the lines") << " " << " \t";
    }
    // Builds the same deck twice, once with single blanks and once with the row's spacing, and
    // compares everything the two windows show.
    void tableReadsBlanksAsSingleSpaces()
    {
        QFETCH(QString, between);
        QFETCH(QString, around);
        // A bar stands for the space between two fields and a tilde for the space around a line;
        // both are replaced before the deck is opened.
        const QString deck = QString::fromUtf8(
            "@@orvell type=mono ext=txt\n@@mtype|rtol=0.01,0,4,2\n~L|real~\n~n|int~\n~title|str~\n~material|str~\n"
            "@@edit\n~L|2.345678|\" length, m~\n~n|0x10~\n~title|\"Beam one\"|\" name~\n"
            "@@enum\n~material|steel=\u00ABMild steel\u00BB|alu=\u00ABAlu\u00BB~\n@@end\nL is L\n");
        // Flattens a whole window into strings: each cell's text with its tool tip in brackets,
        // the entries of each combo box, and at the end the info pane and the boxes seen. Any
        // difference, even an extra box, then shows up in one comparison. replace() changes the
        // string in place, so it works on a copy and leaves deck intact for the second call.
        auto table = [&](const QString& b, const QString& a, const std::string& name) {
            QString text = deck;
            const int file = open(name, text.replace("|", b).replace("~", a).toStdString());
            MacroWindow w(file, "Orvell", TextUnBlock(file), false);
            QStringList rows;
            for (int r = 0; r < w.table->rowCount(); ++r) {
                QString row;
                for (int c = 0; c < w.table->columnCount(); ++c) {
                    if (const QTableWidgetItem* item = w.table->item(r, c))
                        row += item->text() + "[" + item->toolTip() + "]|";
                    if (auto* combo = qobject_cast<QComboBox*>(w.table->cellWidget(r, c)))
                        for (int k = 0; k < combo->count(); ++k)
                            row += combo->itemText(k) + "|";
                }
                rows << row;
            }
            rows << w.ui->plainTextEdit_2->toPlainText() << boxes.seen.join("|");
            return rows;
        };
        const QStringList spaced = table(" ", "", "spaced.txt");
        // Checks the reference itself first, as two equally empty tables would also compare equal.
        // The tolerance of 0.01 makes 2.35 of 2.345678, and 0x10 is shown as 16.
        QVERIFY2(spaced.join("\n").contains("2.35[") && spaced.join("\n").contains("16[") &&
                     spaced.join("\n").contains("Beam one") && spaced.join("\n").contains("steel|Alu|"),
                 qPrintable(spaced.join("\n")));
        QCOMPARE(table(between, around, "other.txt"), spaced);
    }

    // A value as a bare word writes it into the data file, shown so in the
    // editor's cell; the run's record (the property viewer's variable row)
    // and _session.txt keep every digit the run used.
    void valuesShownAsTheDataFileGetsThem_data()
    {
        QTest::addColumn<QString>("types");  // the mtype block
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("full");  // {b}: the full value
        QTest::newRow("load") << "@@mtype\nb real\n" << "1999.99" << "1999.99" << "1999.99";
        QTest::newRow("young") << "@@mtype\nb real\n" << "210000" << "210000" << "210000";
        // Six digits are kept and the rest is cut, not rounded: 123456789.99 becomes 123456e+3,
        // which reads as 123456000. The full value must survive beside it.
        QTest::newRow("six digits by default") << "@@mtype\nb real\n" << "123456789.99" << "123456e+3"
                                               << "123456789.99";
        QTest::newRow("undeclared") << "@@mtype\n" << "3.14159265" << "3.14159" << "3.14159265";
        // The last two numbers, 10 and 2, allow twelve digits together, so the eleven digits of
        // 123456789.99 pass unshortened. The next row gets the same from the rtol setting of the
        // whole file.
        QTest::newRow("twelve digits declared") << "@@mtype\nb real 0.0 0.0 10 2\n" << "123456789.99"
                                                << "123456789.99" << "123456789.99";
        QTest::newRow("twelve digits for the file") << "@@mtype rtol=0.0,0,10,2\nb real\n" << "123456789.99"
                                                    << "123456789.99" << "123456789.99";
        QTest::newRow("rounded by its tolerance") << "@@mtype\nb real 0.01\n" << "1999.987" << "1999.99"
                                                  << "1999.987";
        QTest::newRow("int") << "@@mtype\nb int\n" << "123456789" << "123456789" << "123456789";
        QTest::newRow("a real above 2^53") << "@@mtype\nb real\n" << "3000000000000000000000000000000"
                                           << "300000e+25" << "3000000000000000000000000000000";
        // 91162137079657887e2 lies above 2^53 and is not a multiple of the step between doubles of
        // that size. The expected digits can therefore only appear if the int is worked out
        // without passing through a double.
        QTest::newRow("an int with an exponent") << "@@mtype\nb int\n" << "91162137079657887e2"
                                                 << "9116213707965788700" << "9116213707965788700";
        QTest::newRow("str as it stands") << "@@mtype\nb str\n" << "\"1999.999999\"" << "1999.999999"
                                          << "1999.999999";
    }
    // Follows one value through the places that show it: the bare word b and the editor's cell
    // give the short form, while {b}, the property viewer and _session.txt give the full one.
    void valuesShownAsTheDataFileGetsThem()
    {
        QFETCH(QString, types);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(QString, full);
        const int file = open("shown.txt", "@@orvell type=mono ext=txt\n" + types.toStdString() + "@@edit\nb " +
                                               value.toStdString() + "\n@@end\nb\n");
        QCOMPARE(QString::fromStdString(parserTextNormalize("b\n", file, true)), shown + "\n");
        QCOMPARE(QString::fromStdString(parserTextNormalize("{b}\n", file, true)), full + "\n");
        MacroWindow editor(file, "Orvell", TextUnBlock(file), false);
        QCOMPARE(editor.table->item(0, 1)->text(), shown);
        // The viewer reads these globals, so they have to be set before it is built below; row 1
        // is then the variable b, with its name in column 2 and its value in column 6.
        showProperties = false;
        showVariables = true;
        // The run's record, its variables kept as its session files write them.
        RunState runs;
        const std::string folder = dir->file("session");
        orv::makeFolders(folder);
        runs.tabSessions[file].emplace_back(folder, chartMap, "", "", "", "");
        runs.onSessionStart(folder, -1, {}, file);
        // A copy of the record, taken after the session start, so the property added for the
        // viewer does not touch the one kept in runs.
        SessionResult run = runs.tabSessions[file].back();
        run.propValues = {{{"p", {"1"}}}};
        PropertyViewer viewer(nullptr, {run}, file);
        QCOMPARE(viewer.model()->text(1, 2), QStringLiteral("b"));
        QCOMPARE(viewer.model()->text(1, 6), full);
        // The session's description file holds the same value.
        const std::string session = testenv::readAll(folder + "/_session.txt");
        // A value may stand in the file bare or in quotes, and either is accepted. The comma or
        // quote behind it is part of the search, so a longer number that merely begins with the
        // same digits does not match.
        const std::string bare = "b : {\n\t\t\t\tvalue : " + full.toStdString() + ",";
        const std::string quoted = "b : {\n\t\t\t\tvalue : \"" + full.toStdString() + "\",";
        QVERIFY2(session.find(bare) != std::string::npos || session.find(quoted) != std::string::npos, session.c_str());
    }

    // The values Process puts in for a run reach every place alike: a value
    // proc_make or proc_init sets reaches {f}, the math macro m and the
    // reference as it reaches the store (whence -param, _session.txt and
    // the record); a real typed as 100000 stays the int a single run gives.
    void processValuesReachEveryPlace_data()
    {
        QTest::addColumn<QString>("blocks");
        QTest::addColumn<int>("row");          // the row typed into; -1: none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");  // "{w} {type(w).__name__} mesh_{w}.inp {m}"
        QTest::addColumn<QString>("stored");   // w and m in the store
        QTest::addColumn<QString>("ref");      // pb {m} 0.0001
        // Here w is 3.25 times x and m is twice w. With x at 1 that gives 3.25 and 6.5; with 2
        // typed into row 1, which is x, it gives 6.5 and 13. In the expansion m reads 13.0, as
        // Python writes it, while the store holds 13.
        const QString make = "@@edit\nw 1\nx 1\n@@math\nm = w*2\n@@func\ndef proc_make():\n"
                             "    macroAPI.setMacro('w', 3.25*x)\n";
        QTest::newRow("proc_make sets") << make << -1 << "" << "3.25 float mesh_3.25.inp 6.5" << "3.25 6.5"
                                        << "6.5000";
        QTest::newRow("proc_make sets from a typed x")
            << make << 1 << "2" << "6.5 float mesh_6.5.inp 13.0" << "6.5 13" << "13.0000";
        QTest::newRow("proc_init sets")
            << "@@edit\nw 1\n@@math\nm = w*2\n@@func\ndef proc_init():\n    macroAPI.setMacro('w', 3.25)\n" << -1 << ""
            << "3.25 float mesh_3.25.inp 6.5" << "3.25 6.5" << "6.5000";
        // The typed text decides the Python type: 100000 arrives as an int and 2.0 as a float,
        // although w is declared real in both rows. The division by 4 gives a float either way,
        // 25000.0 and 0.5.
        const QString real = "@@mtype\nw real\n@@edit\nw 1\n@@math\nm = w/4\n";
        QTest::newRow("a real typed 100000") << real << 0 << "100000" << "100000 int mesh_100000.inp 25000.0"
                                             << "100000 25000" << "25000.0000";
        QTest::newRow("a real typed 2.0") << real << 0 << "2.0" << "2.0 float mesh_2.0.inp 0.5" << "2.0 0.5"
                                          << "0.5000";
        // A new text of an equal double is a new value: compared as texts.
        QTest::newRow("a real typed 2.0 over 2")
            << "@@mtype\nw real\n@@edit\nw 2\n@@math\nm = w/4\n" << 0 << "2.0" << "2.0 float mesh_2.0.inp 0.5"
            << "2.0 0.5" << "0.5000";
        // 9007199254740993 is 2^53 + 1, which a double cannot hold. If the value went through one
        // it would become ...992 and m would be 2; the expected 3 proves that every digit arrived.
        QTest::newRow("an int typed one above its 2^53")
            << "@@mtype\nw int\n@@edit\nw 9007199254740992\n@@math\nm = w - 9007199254740990\n" << 0
            << "9007199254740993" << "9007199254740993 int mesh_9007199254740993.inp 3" << "9007199254740993 3"
            << "3.0000";
    }
    // Builds a deck whose body prints w, its Python type, a file name with w in it, and m. After
    // putValuesForRun() it compares that expansion, the store and the reference line, all of which
    // must come from the same values.
    void processValuesReachEveryPlace()
    {
        QFETCH(QString, blocks);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, stored);
        QFETCH(QString, ref);
        const std::string text = "@@orvell type=mono ext=txt\n" + blocks.toStdString() +
                                 "@@ref\npb {m} 0.0001\n@@end\n{w} {type(w).__name__} mesh_{w}.inp {m}\n";
        const int file = open("process.txt", text);
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        // Setting the item's text goes through the editor's own handling of an edit, as typing
        // would. A row of -1 leaves the table alone, so only the deck's procedure changes
        // anything.
        if (row >= 0)
            w.table->item(row, 1)->setText(typed);
        // This must come before the comparisons: it is the step that runs proc_make() and brings
        // the store, the math macros and the reference up to date.
        QVERIFY(w.putValuesForRun());
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
        QCOMPARE(QString::fromStdString(parserTextNormalize(TextUnBlock(file), file, true)), written + "\n");
        Macros& store = (*macrores)[file];
        QCOMPARE(QString::fromStdString(store.GetMacro("w", false) + " " + store.GetMacro("m", false)), stored);
        QCOMPARE(QString::fromStdString(store.refs["pb"]), ref);
    }

    // With no dictionary loaded the window falls back to its built-in English. The fourth
    // constructor argument makes the difference between the two windows: true gives the clone
    // texts and the name beam-clon, false the duplication texts.
    void textsWithoutDictionary()
    {
        const int file = open("beam.txt", kBeam);
        MacroWindow c(file, "Orvell", TextUnBlock(file), true);
        QCOMPARE(c.windowTitle(), QString("Macro Clone Redactor"));
        QCOMPARE(c.ui->startButton->text(), QString("Clone"));
        QCOMPARE(c.ui->lineEdit->text(), QString("beam-clon"));
        MacroWindow d(file, "Orvell", TextUnBlock(file), false);
        QCOMPARE(d.windowTitle(), QString("Macro Duplication Redactor"));
        QCOMPARE(d.ui->startButton->text(), QString("Duplicate"));
        QCOMPARE(d.ui->modelLabel->text(), QString("Model Name"));
        QCOMPARE(d.ui->edit_infoLabel->text(), QString("edit_info() message:"));
    }

    // The number has two digits, so nine existing files lead from 09 to 10 and not to 010.
    void nameProposals_data()
    {
        QTest::addColumn<int>("present");
        QTest::addColumn<QString>("proposal");
        QTest::newRow("none") << 0 << "beam-param01";
        QTest::newRow("four") << 4 << "beam-param05";
        QTest::newRow("nine") << 9 << "beam-param10";
    }
    // The files have to exist before the window is built, because the proposal is read straight
    // after construction. Their content does not matter, only their names.
    void nameProposals()
    {
        QFETCH(int, present);
        QFETCH(QString, proposal);
        for (int n = 1; n <= present; ++n)
            testenv::writeAll(dir->file("beam-param" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".txt"), "x");
        const int file = open("beam.txt", kBeam);
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        QCOMPARE(w.ui->lineEdit->text(), proposal);
    }

    // A multy duplicate's name is free for each of its data files too.
    void multyNameProposals_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("proposal");
        // The number is shared by the whole set, so one taken name moves all of them. In the third
        // row m-param01.txt blocks 01 and m-3-param02.msh blocks 02, which leaves 03. The last row
        // blocks nothing, since the second data file ends in .dat and not in .inp.
        QTest::newRow("none") << QStringList{} << "m-param01";
        QTest::newRow("second data file taken") << QStringList{"m-2-param01.dat"} << "m-param02";
        QTest::newRow("single-file name taken") << QStringList{"m-param01.txt", "m-3-param02.msh"} << "m-param03";
        QTest::newRow("other extension is free") << QStringList{"m-2-param01.inp"} << "m-param01";
    }
    // After checking the proposal it also writes the copies, to show that the name really was
    // free: the files that stood there before must still hold their "x".
    void multyNameProposals()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, proposal);
        for (const QString& f : present)
            testenv::writeAll(dir->file(f.toStdString()), "x");
        const int file = open("m.txt", kMulty);
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        QCOMPARE(w.ui->lineEdit->text(), proposal);
        QVERIFY(w.onStartTextButton());
        for (const QString& f : present)
            QCOMPARE(QString::fromStdString(testenv::readAll(dir->file(f.toStdString()))), QString("x"));
    }

    // Rows 0, 1 and 2 of the table are L, n and title of the beam deck. The stored column is what
    // the macro store holds after the edit, the cell column what the table shows, and the two
    // differ where a tolerance rounds the display.
    void typedValues_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("cell");
        // An empty stored text: the value in force stays.
        QTest::newRow("product") << 0 << "2*3" << "6" << "6";
        QTest::newRow("unknown word") << 0 << "nosuchname" << "" << "2.5";
        // L is not available while its own value is worked out, so this is refused like an unknown
        // word. The next row shows that another macro is: int(L*4) with L at 2.5 gives 10.
        QTest::newRow("itself") << 0 << "L*2" << "" << "2.5";
        QTest::newRow("other macro") << 1 << "int(L*4)" << "10" << "10";
        QTest::newRow("quote in str") << 2 << "it's" << "it's" << "it's";
        // 200 is above the limit of 100 in edit_proof(), so the old value comes back.
        QTest::newRow("refused by edit_proof") << 0 << "200" << "" << "2.5";
        // A number Python would not read as typed goes as the store keeps
        // it; inf and nan are refused (ME002 names the macro and the text).
        QTest::newRow("leading zeros") << 0 << "007" << "7" << "7";
        // A hexadecimal float: 1 times 2 to the power 3, so 8.
        QTest::newRow("hexadecimal") << 0 << "0x1p3" << "8" << "8";
        // The store keeps all fifteen digits, while the cell is rounded by L's tolerance of 0.001
        // to 3.142.
        QTest::newRow("every digit") << 0 << "3.14159265358979" << "3.14159265358979" << "3.142";
        QTest::newRow("inf") << 0 << "inf" << "" << "2.5";
        QTest::newRow("nan") << 0 << "nan" << "" << "2.5";
        // Both factors are finite, but the product exceeds the largest double and becomes inf, so
        // the result is refused and not only the typed text.
        QTest::newRow("an infinite result") << 0 << "1e308*10" << "" << "2.5";
        QTest::newRow("an int of leading zeros") << 1 << "010" << "10" << "10";
        // This is 2^53 + 1 in hexadecimal. Its last digit would be lost in a double, so the
        // expected text shows that an int keeps it.
        QTest::newRow("a hexadecimal int above 2^53") << 1 << "0x20000000000001" << "9007199254740993"
                                                      << "9007199254740993";
        QTest::newRow("an int given inf") << 1 << "inf" << "" << "4";
    }
    // Types one text into one cell and checks that the store, the cell and currentValues agree
    // afterwards, whether the value was taken or refused.
    void typedValues()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, cell);
        const int file = open("beam.txt", kBeam);
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        const std::string name = w.table->item(row, 0)->text().toStdString();
        // Read before the edit, because a refused row expects exactly this text to be still in
        // force.
        const std::string inForce = (*macrores)[file].GetMacro(name, false);
        if (stored.isEmpty())
            stored = QString::fromStdString(inForce);
        w.table->item(row, 1)->setText(typed);
        QCOMPARE(QString::fromStdString((*macrores)[file].GetMacro(name, false)), stored);
        QCOMPARE(w.table->item(row, 1)->text(), cell);
        QCOMPARE(QString::fromStdString(w.currentValues[name]), stored);
        // The pane's line has nine characters in front of the message text, which mid(9) removes.
        // The product is reported by its result, inf, and not as typed. n is an int and gets
        // ME005, L a real and gets ME002.
        if (typed == "inf" || typed == "nan" || typed == "1e308*10") {
            const QString shown = typed == "1e308*10" ? QStringLiteral("inf") : typed;
            QCOMPARE(w.ui->plainTextEdit->toPlainText().mid(9),
                     QString::fromStdString(orvtest::messageText(row == 1 ? "ME005" : "ME002", name, shown.toStdString())));
        }
    }

    // An int takes whole numbers only: a result within rounding noise of one
    // is that number; any other result is refused with ME005, and the value
    // in force stays.
    void intTakesWholeNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("whole") << "7" << "7";
        QTest::newRow("negative") << "-3" << "-3";
        QTest::newRow("whole product") << "2*3" << "6";
        QTest::newRow("a point and a zero") << "7.0" << "7";
        QTest::newRow("exponent") << "1e3" << "1000";
        // In doubles 0.3/0.1 gives 2.9999999999999996, close enough to 3 to be taken as 3.
        QTest::newRow("rounding noise") << "0.3/0.1" << "3";
        // A whole float is its own number, every digit; a typed number keeps its digits.
        QTest::newRow("a float above 2^53") << "2.0**60" << "1152921504606846976";
        // The double nearest to 1e23 is not exactly that number, so the zeros can only come from
        // the typed text itself. In the row above, 2.0**60 is a power of two and exact as a
        // double.
        QTest::newRow("a number above 2^53") << "1e23" << "100000000000000000000000";
        QTest::newRow("fraction") << "2.5" << "";
        QTest::newRow("quotient") << "5/2" << "";
    }
    // Types into n, which the beam deck declares as int with the value 4, so a refused text must
    // leave 4 in the store, in currentValues and in the cell.
    void intTakesWholeNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const int file = open("beam.txt", kBeam);
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        QCOMPARE(w.table->item(1, 0)->text(), QStringLiteral("n"));
        // The log grows over the whole run. Its length before the edit marks where this edit's own
        // messages begin.
        const std::size_t before = messageList->size();
        w.table->item(1, 1)->setText(typed);
        const std::vector<std::string> logged = testenv::newMessages(before);
        const QString kept = stored.isEmpty() ? QStringLiteral("4") : stored;
        QCOMPARE(QString::fromStdString((*macrores)[file].GetMacro("n", false)), kept);
        QCOMPARE(QString::fromStdString(w.currentValues["n"]), kept);
        QCOMPARE(w.table->item(1, 1)->text(), kept);
        // Both refused rows come to 2.5, typed directly or as 5/2, so one expected message serves
        // them both. It appears once in the log and in the proof pane, and no box is raised for
        // it, as the last check of this test confirms.
        if (stored.isEmpty()) {
            QCOMPARE(logged.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(logged[0]).mid(9), QStringLiteral("The int macro n takes whole numbers : 2.5"));
            QCOMPARE(w.ui->plainTextEdit->toPlainText(), QString::fromStdString(logged[0]));
        } else {
            QVERIFY2(logged.empty(), logged.empty() ? "" : logged[0].c_str());
        }
        QVERIFY(boxes.seen.isEmpty());
    }

    // The info pane follows a typed value at once, without a press of Check Values. The text reads
    // 7.0 because a real reaches Python's getMacro() as a float.
    void checkSeesTypedValue()
    {
        const int file = open("beam.txt", kBeam);
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        w.table->item(0, 1)->setText("7");
        QCOMPARE(w.ui->plainTextEdit_2->toPlainText(), QString("L is 7.0"));
        QCOMPARE(QString::fromStdString(w.editInfoText), QString("L is 7.0"));
    }

    // A typed value is judged as Check Values judges it: with the file's enums
    // by name, its helper functions, and its math lines worked out again from
    // the typed value; the info pane then says what Check Values says.
    void typedValueCheckedAsCheckValues_data()
    {
        QTest::addColumn<QString>("blocks");
        QTest::addColumn<QString>("info");  // empty: refused, p keeps 100
        const QString info = "@@func2\ndef edit_info():\n    return ";
        // p is not declared, so 123 reaches the function as 123.0. The enum is visible by its name
        // and gives the value of its current choice, 1.
        QTest::newRow("an enum by its name")
            << "@@enum\nthick 1=\xC2\xABthin\xC2\xBB 2=\xC2\xABthick\xC2\xBB\n" + info +
                   "'p ' + str(p) + ' thick ' + str(thick)\n"
            << "p 123.0 thick 1";
        QTest::newRow("a math macro of the typed value") << "@@math\nu = p/1000\n" + info + "'u ' + str(u)\n"
                                                          << "u 0.123";
        QTest::newRow("the math macro's stored value")
            << "@@math\nu = p/1000\n" + info + "'u ' + str(macroAPI.getMacro('u'))\n" << "u 0.123";
        QTest::newRow("a helper function") << "@@func\ndef twice(x):\n    return 2*x\n" + info +
                                                  "'twice ' + str(twice(p))\n"
                                           << "twice 246.0";
        // u is p/1000: 0.1 at the starting value of 100 passes the limit of 0.12, and 0.123 after
        // typing does not. The refusal can only happen if the math line was run again for the
        // typed value.
        QTest::newRow("a proof over a math macro")
            << "@@math\nu = p/1000\n@@func2\ndef edit_proof():\n    return 'too big' if u > 0.12 else ''\n" << "";
    }
    // The window must open without a box first, so that whatever follows is due to the typed 123.
    void typedValueCheckedAsCheckValues()
    {
        QFETCH(QString, blocks);
        QFETCH(QString, info);
        const int file = open("t.txt", "@@orvell type=mono ext=txt\n@@edit\np 100\n" + blocks.toStdString() +
                                           "@@end\np\n");
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
        w.table->item(0, 1)->setText("123");
        const QString p = QString::fromStdString((*macrores)[file].GetMacro("p", false));
        // The refused case: the store and the cell return to 100, the proof's text stands in its
        // pane and one box appears. There is no info text to compare, so the test ends here.
        if (info.isEmpty()) {
            QCOMPARE(p, QStringLiteral("100"));
            QCOMPARE(w.table->item(0, 1)->text(), QStringLiteral("100"));
            QCOMPARE(w.ui->plainTextEdit->toPlainText(), QStringLiteral("too big"));
            QCOMPARE(boxes.seen.size(), 1);
            QVERIFY2(boxes.seen[0].startsWith("Proof Error: "), qPrintable(boxes.seen[0]));
            return;
        }
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
        QCOMPARE(p, QStringLiteral("123"));
        QCOMPARE(w.ui->plainTextEdit_2->toPlainText(), info);
        // Check Values says the same of the values the editor now holds.
        QVERIFY(w.onCheckButton());
        QCOMPARE(w.ui->plainTextEdit_2->toPlainText(), info);
    }

    // A number typed into the editor runs as the same text written in the
    // edit block runs: in the data file, the store (whence -param and
    // _session.txt) and -param itself; the cell shows the text that runs.
    void typedValueRunsAsItsEditLine_data()
    {
        QTest::addColumn<QString>("type");  // w's mtype line
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");
        QTest::newRow("a real's ending zero") << "w real" << "2.50" << "2.50";
        QTest::newRow("a real's point zero") << "w real" << "2.0" << "2.0";
        QTest::newRow("undeclared point zero") << "" << "2.0" << "2.0";
        QTest::newRow("a real rounded by its tolerance") << "w real 0.01" << "2.504" << "2.5";
        QTest::newRow("a real's leading zeros") << "w real" << "007" << "7";
        QTest::newRow("an int's point zero") << "w int" << "4.0" << "4";
    }
    // Runs two decks, one with the value written in its edit block and one that starts at 2 and
    // gets the value typed, and demands identical results. Starting at 2 matters for 2.0, which is
    // an equal number but a different text.
    void typedValueRunsAsItsEditLine()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        // Builds the deck for a given value. An empty type leaves a blank line in the mtype block,
        // which stands for an undeclared w.
        auto text = [&](const QString& value) {
            return "@@orvell type=mono ext=txt\n@@mtype\n" + type.toStdString() + "\n@@edit\nw " + value.toStdString() +
                   "\n@@math\nm = w/4\n@@param\nw\nm\n@@end\n{w} {type(w).__name__} w {m}\n";
        };
        // Everything a run takes of w.
        auto ran = [&](int file) {
            // Collects the parameters, the expanded body, the stored w and m, and w's entry from
            // the session file. The session folder carries the file's index, so the two runs
            // cannot read each other's _session.txt.
            RunState runs;
            std::vector<std::string> params;
            runs.ProcessorParams(file, params);
            const std::string folder = dir->file("session" + std::to_string(file));
            orv::makeFolders(folder);
            runs.onSessionStart(folder, -1, {}, file);
            const std::string session = testenv::readAll(folder + "/_session.txt");
            // Only the part from "w : {" up to its closing brace is compared. If the entry were
            // missing, substr() would throw and the test would fail.
            const std::size_t at = session.find("w : {");
            Macros& store = (*macrores)[file];
            QStringList out{QString::fromStdString(parserTextNormalize(TextUnBlock(file), file, true)),
                            QString::fromStdString(store.GetMacro("w", false) + " " + store.GetMacro("m", false)),
                            QString::fromStdString(session.substr(at, session.find('}', at) - at))};
            for (const std::string& p : params)
                out << QString::fromStdString(p);
            return out;
        };
        const int written = open("written.txt", text(typed));
        const QStringList expected = ran(written);
        const int file = open("typed.txt", text("2"));
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        w.table->item(0, 1)->setText(typed);
        // Taken before putValuesForRun(), so that it is the text the edit itself left in the cell.
        const QString shownTyped = w.table->item(0, 1)->text();
        QVERIFY(w.putValuesForRun());
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
        QCOMPARE(ran(file), expected);
        QCOMPARE(shownTyped, cell);
        // An editor of the written text shows its value so too.
        MacroWindow shown(written, "Orvell", TextUnBlock(written), false);
        QCOMPARE(shown.table->item(0, 1)->text(), cell);
    }

    // A typed value that edit_proof() gives a reason against (three characters
    // or more) is refused as Check Values refuses it: the cell goes back, the
    // store keeps its value, PE010 is logged and boxed.
    void typedValueRefusedByProof_data()
    {
        // The proof answers with an empty text above 0, "no" at 0 and "neg" below. Two characters
        // are still accepted, so typing 0 changes the value even though "no" appears in the pane.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("proof");
        QTest::newRow("passes") << "2" << "";
        QTest::newRow("two characters pass") << "0" << "no";
        QTest::newRow("refused") << "-1" << "neg";
    }
    // Checks the same places for accepted and refused values: the store, currentValues, the cell,
    // the proof pane, the log and the boxes.
    void typedValueRefusedByProof()
    {
        QFETCH(QString, typed);
        QFETCH(QString, proof);
        const int file = open("h.txt", "@@orvell type=auto ext=txt\n@@mtype\nh real 0.001 0.0\n@@edit\nh 0.5 \" height\n"
                                       "@@func2\ndef edit_proof():\n"
                                       "    return '' if h > 0 else ('no' if h == 0 else 'neg')\n@@end\nh\n");
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
        // The store's own text for the starting value, read before the edit, so that a refusal is
        // compared with what was really there.
        const QString inForce = QString::fromStdString((*macrores)[file].GetMacro("h", false));
        const std::size_t before = messageList->size();
        w.table->item(0, 1)->setText(typed);
        const bool refused = typed == "-1";
        const QString stored = refused ? inForce : typed;
        QCOMPARE(QString::fromStdString((*macrores)[file].GetMacro("h", false)), stored);
        QCOMPARE(QString::fromStdString(w.currentValues["h"]), stored);
        QCOMPARE(w.table->item(0, 1)->text(), refused ? QStringLiteral("0.5") : typed);
        QCOMPARE(w.ui->plainTextEdit->toPlainText(), proof);
        const std::vector<std::string> logged = testenv::newMessages(before);
        if (refused) {
            QCOMPARE(logged.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(logged[0]).mid(9),
                     QStringLiteral("Validation of macro values failed.\nError text : neg"));
            QCOMPARE(boxes.seen, QStringList{"Proof Error: " + QString::fromStdString(logged[0])});
            // The box has to belong to the editor window, not to the main window or to none.
            QCOMPARE(boxes.parents, QList<QWidget*>{&w});
        } else {
            QVERIFY(logged.empty());
            QVERIFY(boxes.seen.isEmpty());
        }
        // The store's value is what the next check writes: it still passes.
        boxes.seen.clear();
        QVERIFY(w.onCheckButton());
    }

    // Duplicates after one edit. L is now 10 and n is 4, so step is worked out again as 10/4 =
    // 2.5; from the old L of 2.5 it would be 0.625. The first Beam in the output is plain text of
    // the deck and the second comes from {title}.
    void duplicateMono()
    {
        const int file = open("beam.txt", kBeam);
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        w.table->item(0, 1)->setText("10");
        QSignalSpy spy(&w, &MacroWindow::FileCreated);
        QVERIFY(w.onStartTextButton());
        QCOMPARE(spy.count(), 1);
        const std::string out = dir->file("beam-param01.txt");
        // The first argument of FileCreated is the full path of the new file.
        QCOMPARE(QString::fromStdString(spy.at(0).at(0).value<std::string>()), QString::fromStdString(out));
        QCOMPARE(QString::fromStdString(testenv::readAll(out)), QString("Beam Beam: 10 4 2.5 2.5\n\n"));
        // The name just used is no longer free, so the editor already proposes the next one for
        // another press.
        QCOMPARE(w.ui->lineEdit->text(), QString("beam-param02"));
    }

    // A duplicate's inline expressions see each value in the form a single
    // run's expansion gives it: an unchanged real as its edit text, an int
    // as a Python int, a typed value as Python gave it back.
    void duplicateWritesWhatASingleRunWrites_data()
    {
        QTest::addColumn<QString>("typed");  // for span; empty: unchanged
        QTest::addColumn<QString>("written");
        QTest::newRow("unchanged") << "" << "2000 4 mesh_2000_4.inp 40 2000 0.5";
        QTest::newRow("typed") << "2500" << "2500 4 mesh_2500_4.inp 40 2500 0.5";
    }
    // Expands the deck as a single run does, then duplicates it, and expects the same line from
    // both. The copy ends with one more line break than the expansion.
    void duplicateWritesWhatASingleRunWrites()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        const int file = open("span.txt", "@@orvell type=mono ext=txt\n@@mtype\nn int\nspan real\n"
                                          "@@edit\nspan 2000\nn 4.0\nh 0.5\n@@end\n"
                                          "{span} {n} mesh_{span}_{n}.inp {n*10} span h\n");
        const std::string single = parserTextNormalize(TextUnBlock(file), file, true);
        // The single run knows only the values in the deck, so it can be compared only when
        // nothing was typed.
        if (typed.isEmpty())
            QCOMPARE(QString::fromStdString(single), written + "\n");
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        if (!typed.isEmpty())
            w.table->item(0, 1)->setText(typed);
        QVERIFY(w.onStartTextButton());
        QCOMPARE(QString::fromStdString(testenv::readAll(dir->file("span-param01.txt"))), written + "\n\n");
    }

    // Each window is destroyed at the end of its turn, and the next one finds the file just
    // written and takes the next number. The windows follow each other without a pause, so a name
    // that depended on the clock could collide.
    void threeInstantDuplicates()
    {
        const int file = open("beam.txt", kBeam);
        for (int i = 1; i <= 3; ++i) {
            MacroWindow w(file, "Orvell", TextUnBlock(file), false);
            QVERIFY(w.onStartTextButton());
        }
        for (const char* n : {"beam-param01.txt", "beam-param02.txt", "beam-param03.txt"})
            QVERIFY2(orv::fileExists(dir->file(n)), n);
    }

    // One press writes the three data files in the order of their blocks and sends a signal for
    // each. The text after @@end gives no file of its own, and the third signal argument is true
    // for this clone.
    void multyAllFiles()
    {
        const int file = open("m.txt", kMulty);
        MacroWindow w(file, "Orvell", TextUnBlock(file), true);
        QSignalSpy spy(&w, &MacroWindow::FileCreated);
        QVERIFY(w.onStartTextButton());
        QCOMPARE(QString::fromStdString(w.outputMode), QString("multy"));
        QCOMPARE(spy.count(), 3);
        const char* names[] = {"m-1-clon.inp", "m-2-clon.dat", "m-3-clon.msh"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(QString::fromStdString(spy.at(i).at(0).value<std::string>()), QString::fromStdString(dir->file(names[i])));
            QCOMPARE(spy.at(i).at(2).toBool(), true);
        }
        QCOMPARE(QString::fromStdString(testenv::readAll(dir->file("m-2-clon.dat"))), QString("two 5.0\n\n"));
    }

    // The file is created after the window has been built, and a clone's name has no number to
    // move on, so the clash is met only on the press. The window is not shown here; one box
    // appears, and the existing file keeps its content.
    void existingOutputWritesNothing()
    {
        const int file = open("beam.txt", kBeam);
        MacroWindow w(file, "Orvell", TextUnBlock(file), true);
        testenv::writeAll(dir->file("beam-clon.txt"), "mine");
        QSignalSpy spy(&w, &MacroWindow::FileCreated);
        QVERIFY(!w.onStartTextButton());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(QString::fromStdString(testenv::readAll(dir->file("beam-clon.txt"))), QString("mine"));
        QCOMPARE(boxes.seen.size(), 1);
    }

    // An empty name and a name with a folder in it are both refused before anything is written, so
    // the spy stays at zero over the two presses.
    void refusedNames()
    {
        const int file = open("beam.txt", kBeam);
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        QSignalSpy spy(&w, &MacroWindow::FileCreated);
        for (const char* bad : {"", "sub/x"}) {
            w.ui->lineEdit->setText(bad);
            QVERIFY(!w.onStartTextButton());
        }
        QCOMPARE(spy.count(), 0);
    }

    // The scripts and the copies of a file with header, footer and its own
    // comment markers, against golden files; the copies in block order.
    void goldenFiles_data()
    {
        // The fixture column names an input deck with the ending .orv in the data folder. The
        // names of its golden files are made from the same word, such as beam.edit_script.py.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("isClone");
        QTest::addColumn<QStringList>("outputs");
        QTest::newRow("mono, edited without Check") << "beam" << false << QStringList{"beam-param01.txt"};
        QTest::newRow("multy clone") << "multy" << true << QStringList{"multy-1-clon.inp", "multy-2-clon.dat", "multy-3-clon.msh"};
    }
    // Compares the scripts a check writes and then the copies, all after normalised() has removed
    // what changes from run to run.
    void goldenFiles()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, isClone);
        QFETCH(QStringList, outputs);
        const std::string name = fixture.toStdString();
        const int file = open(name + ".txt", testenv::readAll(dataDir() + name + ".orv"));
        MacroWindow w(file, "Orvell", TextUnBlock(file), isClone);
        // The scripts a check writes: opening the editor right after the
        // parse judged the values by the module the parse left.
        QVERIFY(w.onCheckButton());
        const std::string scripts = programDir + "/scripts/";
        compareGolden(normalised(testenv::readAll(scripts + "edit_script.py"), dir->path()), name + ".edit_script.py");
        compareGolden(normalised(testenv::readAll(macroModulePath(file)), dir->path()), name + ".macroScript.py");
        // Only the beam fixture is edited before it is duplicated. The text contains both kinds of
        // quote and ends in a backslash, which has to be escaped correctly to remain one Python
        // string.
        if (name == "beam") {
            // A quote and a backslash typed into a str value.
            w.table->item(2, 1)->setText("it's \"x\"\\");
            compareGolden(normalised(testenv::readAll(scripts + "macroCheck.py"), dir->path()), name + ".macroCheck.py");
            // Comes after macroCheck.py has been compared. It is the judgement of the title edit
            // that the golden file holds, so the order of these edits matters.
            w.table->item(0, 1)->setText("10");
            QCOMPARE(w.table->item(0, 1)->text(), QString("10"));
        }
        QSignalSpy spy(&w, &MacroWindow::FileCreated);
        QVERIFY(w.onStartTextButton());
        QCOMPARE(spy.count(), outputs.size());
        // The signals are matched to the expected names by position, so the copies have to be
        // reported in the order of the list.
        for (int i = 0; i < outputs.size(); ++i) {
            const std::string out = dir->file(outputs[i].toStdString());
            QCOMPARE(QString::fromStdString(spy.at(i).at(0).value<std::string>()), QString::fromStdString(out));
            compareGolden(normalised(testenv::readAll(out), dir->path()), name + "." + outputs[i].toStdString());
        }
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
    }

    // The model host's data file and documentation file, byte for byte:
    // value codes as signed bytes, the documentation line in CP1251.
    void modelModeBytes()
    {
        const int file = open("beam.txt", testenv::readAll(dataDir() + "beam.orv"));
        // A small module that passes on everything from orvAPI, put in place before the editor is
        // built in its other mode.
        testenv::writeAll(programDir + "/scripts/modelAPI.py", "from orvAPI import *\n");
        (*macrores)[file].changeMacros("title", "\xD0\x91\xD0\xB0\xD0\xBB\xD0\xBA\xD0\xB0");
        MacroWindow w(file, "Dunvale", TextUnBlock(file), false);
        w.ui->lineEdit->setText("model");
        // The block table and tag are globals of the whole program. They are put back right after
        // the press and before its result is tested, because a failed QVERIFY leaves the function
        // and would hand the test's table to the tests that follow.
        const BlockTable saved = *FDcopy;
        const std::string savedTag = blockTag;
        FDcopy->clear();
        (*FDcopy)[0]["M-MACRO"] = {"L \"length\"", "n", "title \"name\""};
        (*FDcopy)[0]["A-DOC"] = {"Doc \"first\" line", "second"};
        (*FDcopy)[0]["X-PLAIN"] = {"plain \"quoted\" text"};
        (*FDcopy)[1]["M-MACRO"] = {};
        blockTag = "TEST";
        const bool ok = w.onStartButton();
        *FDcopy = saved;
        blockTag = savedTag;
        QVERIFY(ok);
        // Pairs of a written file and its golden file. The second name is put together from the
        // tag set above and the name of the A-DOC block.
        const std::pair<const char*, const char*> files[] = {{"model.txt", "model.data.bin"},
                                                             {"TEST-#0=A-DOC-0-$T.txt", "model.doc.bin"}};
        for (const auto& f : files) {
            // Handled here and not by compareGolden(), which turns the text into a QString: bytes
            // that are not valid UTF-8 would be replaced there and could no longer be told apart.
            // As hexadecimal, a failure also shows which byte differs.
            const std::string bytes = testenv::readAll(dir->file(f.first));
            const std::string golden = dataDir() + f.second;
            if (std::getenv("ORVELL_UPDATE_GOLDEN"))
                testenv::writeAll(golden, bytes);
            QCOMPARE(QByteArray::fromStdString(bytes).toHex(' '), QByteArray::fromStdString(testenv::readAll(golden)).toHex(' '));
        }
    }

    // The window's sizes from the size file: the three column widths make
    // the width; without them the columns fit their texts; an unreadable file
    // is no file; the screen bounds the window.
    void sizes_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("width");
        // 120 + 200 + 300 = 620: the columns decide and the 5000 given as window width is ignored.
        // In the other rows -1 stands for columns that fit their texts and -2 for a window held by
        // the screen.
        QTest::newRow("620") << "rWindowWidth : 5000, rNameSize : 120, rTypeSize : 200, rValueSize : 300," << 620;
        QTest::newRow("missing keys") << "rWindowHeight : 300," << -1;
        QTest::newRow("unreadable") << "@@@ not json" << -1;
        QTest::newRow("wider than the screen") << "rNameSize : 5000, rTypeSize : 200, rValueSize : 300," << -2;
    }
    // Writes a size file, builds one window with it and measures the result.
    void sizes()
    {
        QFETCH(QString, section);
        QFETCH(int, width);
        const std::string sizeFile = programDir + "/configs/UsrConfigTest3.json";
        std::filesystem::create_directories(programDir + "/configs");
        // A section that begins with @ is written as it stands, to give a file that cannot be
        // read. Any other is wrapped in the MacroEditParams object.
        testenv::writeAll(sizeFile, section.startsWith("@") ? section.toStdString()
                                                            : "{\n MacroEditParams : {\n " + section.toStdString() + "\n },\n}\n");
        configAvailable = true;
        const int file = open("beam.txt", kBeam);
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        // The flag and the file are reset before the first check, because a failed check returns
        // from the function and would leave both for later tests.
        configAvailable = false;
        std::filesystem::remove(sizeFile);
        const int columns = w.table->columnWidth(0) + w.table->columnWidth(1) + w.table->columnWidth(2);
        const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
        if (width > 0) {
            QCOMPARE(w.width(), width);
        } else if (width == -1) {
            for (int c = 0; c < 3; ++c)
                QVERIFY2(w.table->columnWidth(c) > 20, qPrintable(QString::number(w.table->columnWidth(c))));
            // The columns fit their texts: the window is at least as wide.
            QVERIFY2(w.width() >= columns, qPrintable(QString("%1 < %2").arg(w.width()).arg(columns)));
        } else {
            // The columns alone come to 5500 and are wider than the screen. The check makes sure
            // that the window was really held back and did not simply fit; it needs a screen
            // narrower than that.
            QVERIFY(columns > screen);
            QVERIFY(w.width() <= screen);
        }
    }

    // Each failure of the file check: its message, its box, false, and the
    // panes never left showing the earlier result.
    void checkFailures_data()
    {
        QTest::addColumn<QString>("math");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("proof");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("place");   // the file's line Python ran; "" for none
        const QString okInfo = "    return 'info ok'";
        const QString okProof = "    return ''";
        // The failures in this table depend on L being 3. With the deck's 2.5 the expression
        // 1/(L-3) is -2, so the editor opens cleanly and the fault appears only when the value
        // changes. The math line is the seventh line of the deck, after the header, the mtype and
        // edit blocks and @@math.
        QTest::newRow("module does not import") << "w = 1/(L-3)" << okInfo << okProof
                                                << "reading source data" << "Text Error"
                                                << "The error stands at line 7 of c.txt: w = 1/(L-3)";
        QTest::newRow("edit_info raises") << "" << "    return str(1/0) if L == 3 else 'info ok'" << okProof << "edit_info() function"
                                          << "Text Error"
                                          << "The error stands at line 8 of c.txt: return str(1/0) if L == 3";
        // None is not a text, which counts as a failure of edit_info(). No line of the file raised
        // it, so the place is left empty.
        QTest::newRow("edit_info gives no text") << "" << "    return None if L == 3 else 'info ok'" << okProof
                                                 << "edit_info() function" << "Text Error" << "";
        QTest::newRow("edit_proof raises") << "" << okInfo << "    return str(1/0) if L == 3 else ''" << "edit_proof() function"
                                           << "Text Error"
                                           << "The error stands at line 10 of c.txt: return str(1/0) if L == 3";
        QTest::newRow("edit_proof refuses") << "" << okInfo << "    return 'bad' if L == 3 else ''"
                                            << "Validation of macro values failed" << "Proof Error" << "";
    }
    // Opens a deck that passes, changes L behind the table and presses Check Values, then looks at
    // the box, the log and the panes.
    void checkFailures()
    {
        QFETCH(QString, math);
        QFETCH(QString, info);
        QFETCH(QString, proof);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, place);
        const std::string text = "@@orvell type=auto ext=txt\n@@mtype\nL real 0.001 0.0\n@@edit\nL 2.5 \" length\n" +
                                 (math.isEmpty() ? std::string() : "@@math\n" + math.toStdString() + "\n") +
                                 "@@func2\ndef edit_info():\n" + info.toStdString() + "\ndef edit_proof():\n" +
                                 proof.toStdString() + "\n@@end\nL\n";
        const int file = open("c.txt", text);
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
        QCOMPARE(w.ui->plainTextEdit_2->toPlainText(), QString("info ok"));
        // Set directly and not through the cell. An edit in the table would be judged and refused
        // on the spot, and the button would then have nothing to find.
        w.currentValues["L"] = "3";
        const std::size_t before = messageList->size();
        QVERIFY(!w.onCheckButton());
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY2(boxes.seen[0].startsWith(title + ": "), qPrintable(boxes.seen[0]));
        QVERIFY2(boxes.seen[0].contains(message), qPrintable(boxes.seen[0]));
        // An empty place is contained in any text, so this line checks nothing for the rows
        // without one.
        QVERIFY2(boxes.seen[0].contains(place), qPrintable(boxes.seen[0]));
        QCOMPARE(testenv::newMessages(before).size(), std::size_t(1));
        // When the Python code fails, the old "info ok" must be gone from the info pane. When the
        // proof refuses, its reason has to stand in the proof pane.
        if (title == "Text Error")
            QVERIFY(!w.ui->plainTextEdit_2->toPlainText().contains("info ok"));
        else
            QCOMPARE(w.ui->plainTextEdit->toPlainText(), QString("bad"));
        // Start checks first: nothing is written after a failed check.
        boxes.seen.clear();
        QSignalSpy spy(&w, &MacroWindow::FileCreated);
        QVERIFY(!w.onStartTextButton());
        QCOMPARE(spy.count(), 0);
        QVERIFY(!orv::fileExists(dir->file("c-param01.txt")));
    }

    // The editor runs the file's Python as a run does: macros named like
    // Python's builtins stay the file's, the func blocks' top level sees the
    // macros, and a failure there is said as the module's, not edit_info's.
    void editorRunsTheFilesPython_data()
    {
        QTest::addColumn<QString>("edit");    // after L 2.5
        QTest::addColumn<QString>("func");    // lines of @@func
        QTest::addColumn<QString>("info");    // edit_info's return expression
        QTest::addColumn<QString>("shown");   // edit_info's text with L 3; "" for a failure
        QTest::addColumn<QString>("message"); // the failure's box
        // vars is not declared and reads as the float 7.0, while L is an int and reads as 3. If
        // Python's builtin won over the macro, the text would be that of a function.
        QTest::newRow("a macro named vars") << "vars 7" << "" << "str(vars) + ' ' + str(L)" << "7.0 3" << "";
        QTest::newRow("a macro named globals") << "globals 7" << "" << "str(globals)" << "7.0" << "";
        QTest::newRow("a macro named len") << "len 7" << "" << "str(len)" << "7.0" << "";
        QTest::newRow("a func line uses a macro") << "" << "base = 2*L" << "str(base)" << "6" << "";
        // With L at 2 the line gives -1 and the editor opens without a box; at 3 it divides by
        // zero while the module is being read, before edit_info() is called.
        QTest::newRow("a func line fails") << "" << "base = 1/(L-3)" << "str(base)" << ""
                                           << "reading source data";
        // proc_init() has to run again with the new L: 10*3 gives 30, shown as 30.0 because K is
        // not declared as an int.
        QTest::newRow("proc_init sets a macro") << "K 0" << "def proc_init():\n    macroAPI.setMacro('K', 10*L)"
                                                << "str(K)" << "30.0" << "";
    }
    // Changes L from 2 to 3 in currentValues, so that the press of Check Values is the first to
    // judge it, and compares the info text or the failure's box.
    void editorRunsTheFilesPython()
    {
        QFETCH(QString, edit);
        QFETCH(QString, func);
        QFETCH(QString, info);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        const std::string text = "@@orvell type=auto ext=txt\n@@mtype\nL int\n@@edit\nL 2\n" + edit.toStdString() +
                                 "\n@@math\nM = L + 1\n@@func\n" + func.toStdString() + "\n@@func2\ndef edit_info():\n    return " +
                                 info.toStdString() + "\n@@end\nL\n";
        const int file = open("b.txt", text);
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
        w.currentValues["L"] = "3";
        const bool passed = w.onCheckButton();
        if (message.isEmpty()) {
            QVERIFY2(passed && boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
            QCOMPARE(w.ui->plainTextEdit_2->toPlainText(), shown);
        } else {
            QVERIFY(!passed);
            QCOMPARE(boxes.seen.size(), 1);
            QVERIFY2(boxes.seen[0].contains(message), qPrintable(boxes.seen[0]));
            // The failure belongs to the top level of the module, so the message must not send the
            // user to edit_info().
            QVERIFY2(!boxes.seen[0].contains("edit_info"), qPrintable(boxes.seen[0]));
        }
        boxes.seen.clear();
    }

    // The editor's checks run each file's functions on that file's names
    // alone: a name another file's check bound before is not defined here.
    void checksSeeOnlyTheirFilesNames()
    {
        const std::string withSide = "@@orvell type=auto ext=txt\n@@edit\nside 10\n@@func2\ndef edit_info():\n"
                                     "    return 'side ' + str(side)\ndef edit_proof():\n    return ''\n@@end\nside\n";
        // The first file defines side and is checked in a window of its own, which is closed
        // before the second file is opened. Were names kept between checks, this is where side
        // would enter them.
        const int first = open("side.txt", withSide);
        {
            MacroWindow w(first, "Orvell", TextUnBlock(first), false);
            QCOMPARE(w.ui->plainTextEdit_2->toPlainText(), QString("side 10.0"));
            QVERIFY(w.onCheckButton());
        }
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
        const std::string without = "@@orvell type=auto ext=txt\n@@edit\nL 2.5\n@@func2\ndef edit_info():\n"
                                    "    return 'side ' + str(side)\ndef edit_proof():\n    return ''\n@@end\nL\n";
        // The same functions, but side is not a macro of this file. Python must therefore report
        // it as undefined, even straight after a check in which the name existed.
        const int second = open("noside.txt", without);
        MacroWindow w(second, "Orvell", TextUnBlock(second), false);
        QVERIFY(!w.ui->plainTextEdit_2->toPlainText().contains("side"));
        // Boxes raised while the window opened are dropped, so that the count below is for the
        // button alone.
        boxes.seen.clear();
        QVERIFY(!w.onCheckButton());
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY2(boxes.seen[0].contains("name 'side' is not defined"), qPrintable(boxes.seen[0]));
    }

    // All or nothing: a failed expansion, an unwritable output or an unknown
    // output mode writes no file, sends no signal, logs no completion and
    // keeps the window.
    void allOrNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("box");
        QTest::newRow("second data file does not expand") << "expansion" << "";
        // An empty box text means that only the title "Processing Error: " is compared; the other
        // rows also look for words of the message.
        QTest::newRow("unknown output mode") << "mode" << "";
        QTest::newRow("mono output unwritable") << "mono" << "Duplicate file";
        QTest::newRow("second data file unwritable") << "multy" << "Duplicate file";
        QTest::newRow("data file extension leaves the folder") << "escape" << "not a plain name";
    }
    // Prepares one kind of failure, presses Duplicate and then checks that nothing at all has
    // changed: no signal, no file, no message of completion, the window still open and the same
    // proposed name.
    void allOrNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, box);
        // The outputs outgrow the size limit, the check scripts do not.
        std::string text = kind == "mono" ? std::string(kBeam) + std::string(2000, 'y') + "\n" : std::string(kMulty);
        // The 9 is the length of "two {L*2}", and the 7 further down that of "ext=dat". The first
        // data file stays good in these cases, so the test shows that it is not left behind when
        // the second one fails.
        if (kind == "expansion")
            text.replace(text.find("two {L*2}"), 9, "two {nosuchname*2}");
        if (kind == "multy")
            text.replace(text.find("two {L*2}"), 9, "two " + std::string(400, 'x'));
        if (kind == "escape")
            text.replace(text.find("ext=dat"), 7, "ext=../dat");
        const int file = open("src.txt", text);
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        // The window has to be visible beforehand, or finding it visible afterwards would prove
        // nothing.
        w.show();
        if (kind == "mode")
            w.outputMode = "weird";
        QSignalSpy spy(&w, &MacroWindow::FileCreated);
        const std::size_t before = messageList->size();
        bool ok = true;
        {
            // The limit lasts only for the press. It is 1500 against 2000 added characters for the
            // single file, and 200 against 400 for the second data file, so the first data file
            // still fits. Leaving the block lifts it before the checks run.
            std::unique_ptr<orvtest::FileSizeLimit> limit;
            if (kind == "mono" || kind == "multy")
                limit = std::make_unique<orvtest::FileSizeLimit>(kind == "mono" ? 1500 : 200);
            ok = w.onStartTextButton();
        }
        QVERIFY(!ok);
        QCOMPARE(spy.count(), 0);
        QVERIFY(w.isVisible());
        QVERIFY(!boxes.seen.isEmpty());
        QVERIFY2(boxes.seen.last().startsWith("Processing Error: ") && boxes.seen.last().contains(box),
                 qPrintable(boxes.seen.join("|")));
        for (const std::string& line : testenv::newMessages(before))
            QVERIFY2(line.find("completed") == std::string::npos, line.c_str());
        // Counts whatever stands in the folder beside the source, so a temporary or half-written
        // file would be noticed as well as a finished copy.
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir->path()))
            files += e.path().filename() != "src.txt";
        QCOMPARE(files, 0);
        QCOMPARE(w.ui->lineEdit->text(), QString("src-param01"));
    }

    // The texts of the shipped dictionaries; the last test, as it loads them.
    void textsInLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("isClone");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("header");
        QTest::newRow("en clone") << "en" << true << "Macro Clone Redactor" << "Clone" << "Model Name" << "Name";
        QTest::newRow("en duplicate") << "en" << false << "Macro Duplication Redactor" << "Duplicate" << "Model Name"
                                      << "Name";
        QTest::newRow("ru clone") << "ru" << true << QString::fromUtf8("Редактор макросов: клонирование")
                                  << QString::fromUtf8("Клонировать") << QString::fromUtf8("Имя модели")
                                  << QString::fromUtf8("Имя");
        QTest::newRow("ru duplicate") << "ru" << false << QString::fromUtf8("Редактор макросов: дублирование")
                                      << QString::fromUtf8("Дублировать") << QString::fromUtf8("Имя модели")
                                      << QString::fromUtf8("Имя");
    }
    // Loads a shipped dictionary, builds the window in that language and compares its title,
    // button, label and first column header.
    void textsInLanguage()
    {
        QFETCH(QString, language);
        QFETCH(bool, isClone);
        QFETCH(QString, title);
        QFETCH(QString, start);
        QFETCH(QString, label);
        QFETCH(QString, header);
        // The dictionaries are found through this variable, so the test fails at once when it is
        // not set.
        const char* runtime = std::getenv("ORVELL_RUNTIME_DIR");
        QVERIFY(runtime);
        const std::wstring folder = QString::fromUtf8(runtime).toStdWString() + L"/LANG";
        const std::wstring name = (language + ".txt").toStdWString();
        LoadDictionary(folder.c_str(), name.c_str());
        QCOMPARE(UseLanguage(language.toStdWString().c_str()), 0);
        const int file = open("beam.txt", kBeam);
        MacroWindow w(file, "Orvell", TextUnBlock(file), isClone);
        // A tiny dictionary is loaded over the shipped one before the first comparison. A failed
        // comparison leaves the function, and the tests that follow expect the built-in English
        // texts.
        testenv::writeAll(dir->file("xx.txt"), "xx Empty\n");
        LoadDictionary(QString::fromStdString(dir->path()).toStdWString().c_str(), L"xx.txt");
        QCOMPARE(w.windowTitle(), title);
        QCOMPARE(w.ui->startButton->text(), start);
        QCOMPARE(w.ui->modelLabel->text(), label);
        QCOMPARE(w.table->horizontalHeaderItem(0)->text(), header);
    }

    // Without Python nothing would check or store an edit: the value cells
    // are read-only and the buttons that need Python are off.
    void withoutPython()
    {
        const int file = open("beam.txt", kBeam);
        // The flag is off only while the window is built, which is when the editor decides what
        // can be used. It is set back before the checks, so that a failure here does not take
        // Python from the later tests.
        pythonAvailable = false;
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        pythonAvailable = true;
        QVERIFY(!(w.table->item(0, 1)->flags() & Qt::ItemIsEditable));
        QVERIFY(!w.ui->checkButton->isEnabled());
        QVERIFY(!w.ui->processButton->isEnabled());
        QVERIFY(!w.ui->processPButton->isEnabled());
        // Duplicate stays available: it is not among the buttons turned off without Python.
        QVERIFY(w.ui->startButton->isEnabled());
    }

    // The shown editor asks before it replaces a file; No writes nothing.
    void existingOutputAsked_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("Yes") << "Yes" << true;
        QTest::newRow("No") << "No" << false;
    }
    // Only the second of the three outputs exists. After No the first one must be missing too,
    // which shows that the question comes before any file is written; after Yes all three are
    // written and the old content is replaced.
    void existingOutputAsked()
    {
        QFETCH(QString, answer);
        QFETCH(bool, written);
        const int file = open("m.txt", kMulty);
        MacroWindow w(file, "Orvell", TextUnBlock(file), true);
        w.show();
        testenv::writeAll(dir->file("m-2-clon.dat"), "mine");
        boxes.answer = answer;
        QSignalSpy spy(&w, &MacroWindow::FileCreated);
        QCOMPARE(w.onStartTextButton(), written);
        // init() leaves the answer alone, so it goes back to "No" before the first check that
        // could end the test.
        boxes.answer = "No";
        QCOMPARE(spy.count(), written ? 3 : 0);
        QCOMPARE(orv::fileExists(dir->file("m-1-clon.inp")), written);
        QCOMPARE(QString::fromStdString(testenv::readAll(dir->file("m-2-clon.dat"))),
                 written ? QString("two 5.0\n\n") : QString("mine"));
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(boxes.seen[0].contains("Replace it?"));
    }

    // An int that a math line sets from typed values: Clone, Duplicate and
    // Check Values refuse a value whose result the int refuses, as a run
    // does (ME005, its box, no file); a value that works writes the math
    // value worked out again. The nx row follows every edit, and only its
    // math line sets it.
    void mathSetIntFollowsTheTable_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");    // the nx row after the edit
        QTest::addColumn<QString>("written");  // empty: refused
        // The length is 1000. A size of 30 gives 33.33..., which the int refuses, and 25 gives 40.
        // Each action gets both, so that all three are shown to refuse and to accept alike.
        for (const char* action : {"Clone", "Duplicate", "Check Values"}) {
            QTest::newRow(qPrintable(QString(action) + " 30")) << action << "30" << "" << "";
            QTest::newRow(qPrintable(QString(action) + " 25")) << action << "25" << "40" << "elements 40 size 25";
        }
        // 1000/0.0625 is exactly 16000, so a small fraction as size still leads to a whole number.
        QTest::newRow("Duplicate 0.0625") << "Duplicate" << "0.0625" << "16000" << "elements 16000 size 0.0625";
    }
    // Types a new elsize and checks twice: first what the table says straight after the edit, then
    // what the chosen action does with it.
    void mathSetIntFollowsTheTable()
    {
        QFETCH(QString, action);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, written);
        const int file = open("mesh.txt", "@@orvell type=mono ext=txt\n@@mtype\nnx int\n"
                                          "@@edit\nlength 1000\nelsize 50\nnx 20 \" elements\n"
                                          "@@math\nnx = length/elsize\n@@end\nelements {nx} size {elsize}\n");
        const bool clone = action == "Clone";
        MacroWindow w(file, "Orvell", TextUnBlock(file), clone);
        QCOMPARE(w.table->item(2, 0)->text(), QStringLiteral("nx"));
        // nx stands in the edit block and so has a row, but its math line would overwrite anything
        // typed there. The cell is therefore locked, and its tool tip says why; elsize beside it
        // can be edited.
        QVERIFY(!(w.table->item(2, 1)->flags() & Qt::ItemIsEditable));
        QVERIFY(w.table->item(2, 1)->toolTip().startsWith("Set by its math line"));
        QVERIFY(w.table->item(1, 1)->flags() & Qt::ItemIsEditable);
        const std::size_t typedAt = messageList->size();
        w.table->item(1, 1)->setText(typed);
        QCOMPARE(w.table->item(1, 1)->text(), typed);
        QCOMPARE(w.table->item(2, 1)->text(), shown);
        // The int's refusal (ME005: nx takes whole numbers, 33.333333333333336),
        // said at once in the proof pane and the row's tool tip.
        QString refusal;
        // The typed size itself is accepted and stays in its cell. It is nx that is refused: its
        // cell is emptied, and the reason is kept here for comparison with the one the action
        // gives.
        if (written.isEmpty()) {
            const std::vector<std::string> logged = testenv::newMessages(typedAt);
            QCOMPARE(logged.size(), std::size_t(1));
            refusal = QString::fromStdString(logged[0]).mid(9);
            QVERIFY2(refusal.contains("nx") && refusal.contains("33.333333333333336") &&
                         (refusal.contains("ME005") || refusal.contains("takes whole numbers")),
                     qPrintable(refusal));
            QVERIFY(w.ui->plainTextEdit->toPlainText().endsWith(refusal));
            QVERIFY(w.table->item(2, 1)->toolTip().endsWith(refusal));
        }
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));

        // Check Values writes no copy. In its refused row the path only serves to show that no
        // file appeared.
        const std::string out = dir->file(clone ? "mesh-clon.txt" : "mesh-param01.txt");
        const std::size_t before = messageList->size();
        const bool done = action == "Check Values" ? w.onCheckButton() : w.onStartTextButton();
        const std::vector<std::string> logged = testenv::newMessages(before);
        QCOMPARE(done, !written.isEmpty());
        if (written.isEmpty()) {
            QVERIFY(!orv::fileExists(out));
            QVERIFY(!logged.empty());
            // The action must give the same reason as the edit did, once more in the log and this
            // time also in a box. The nx cell stays empty, so the old 20 is not shown beside a
            // size it does not belong to.
            QCOMPARE(QString::fromStdString(logged.back()).mid(9), refusal);
            QCOMPARE(boxes.seen, QStringList{"Processing Error: " + QString::fromStdString(logged.back())});
            QCOMPARE(w.table->item(2, 1)->text(), QString());
            return;
        }
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
        QCOMPARE(w.table->item(2, 1)->text(), shown);
        QCOMPARE(QString::fromStdString((*macrores)[file].GetMacro("nx", false)), shown);
        if (action != "Check Values")
            QCOMPARE(QString::fromStdString(testenv::readAll(out)), written + "\n\n");
    }

    // An int that only a math line sets has no row, yet a value whose math
    // result it refuses is said at once and refused by a copy.
    void mathOnlyIntRefusesAtOnce()
    {
        const int file = open("plain.txt", "@@orvell type=mono ext=txt\n@@mtype\nnx int\n"
                                           "@@edit\nlength 1000\nelsize 50\n"
                                           "@@math\nnx = length/elsize\n@@end\nelements {nx} size {elsize}\n");
        MacroWindow w(file, "Orvell", TextUnBlock(file), true);
        QCOMPARE(w.table->item(1, 0)->text(), QStringLiteral("elsize"));
        // Without an edit line for nx there is no cell that could show the refusal, so the proof
        // pane is the only place in the window to look for it. 1000/30 is 33.333333333333336.
        w.table->item(1, 1)->setText("30");
        QVERIFY2(w.ui->plainTextEdit->toPlainText().contains("33.333333333333336"),
                 qPrintable(w.ui->plainTextEdit->toPlainText()));
        QVERIFY(!w.onStartTextButton());
        QVERIFY(!orv::fileExists(dir->file("plain-clon.txt")));
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY2(boxes.seen[0].startsWith("Processing Error: ") && boxes.seen[0].contains("33.333333333333336"),
                 qPrintable(boxes.seen[0]));
    }

    // The window remembers which file it was opened for. Another path under the same index looks
    // as if the tab had been closed and its place reused, and the editor must then write nothing.
    void closedTabRefuses()
    {
        const int file = open("beam.txt", kBeam);
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        openFilePaths[static_cast<std::size_t>(file)] = dir->file("other.txt");
        QVERIFY(!w.onStartTextButton());
        QVERIFY(!orv::fileExists(dir->file("beam-param01.txt")));
    }

    // The file's checks and procedure run in the editor whatever form Python
    // accepts their definitions in, in each function block: the editor opens
    // with edit_info()'s text, a typed value and Check Values are judged by
    // the two checks, and Process runs proc_make() with the typed value.
    void everyDefinitionForm_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("form");
        // The forms come from a shared helper and are passed on by their index, because a row can
        // carry an int without further registration. The test fetches the list again, so the
        // helper has to return the forms in the same order each time.
        const std::vector<orvtest::DefinitionForm> forms = orvtest::definitionForms();
        for (const char* block : {"func", "func2", "func3"})
            for (std::size_t f = 0; f < forms.size(); ++f)
                QTest::newRow(qPrintable(QString(block) + ": " + QString::fromStdString(forms[f].row)))
                    << block << static_cast<int>(f);
    }
    // Takes one form through the whole life of an editor: opening with a at 7, typing 5, pressing
    // Check Values and preparing a run.
    void everyDefinitionForm()
    {
        QFETCH(QString, block);
        QFETCH(int, form);
        const orvtest::DefinitionForm def = orvtest::definitionForms()[static_cast<std::size_t>(form)];
        const int file = open("forms.txt", orvtest::formDeck(def, block.toStdString(), form));
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
        QCOMPARE(w.ui->plainTextEdit_2->toPlainText(), QStringLiteral("a=7"));
        QCOMPARE(w.table->item(0, 0)->text(), QStringLiteral("a"));
        w.table->item(0, 1)->setText("5");
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
        QCOMPARE(w.ui->plainTextEdit_2->toPlainText(), QStringLiteral("a=5"));
        QCOMPARE(w.ui->plainTextEdit->toPlainText(), QString());
        QCOMPARE(QString::fromStdString((*macrores)[file].GetMacro("a", false)), QStringLiteral("5"));
        QVERIFY(w.onCheckButton());
        QCOMPARE(w.ui->plainTextEdit_2->toPlainText(), QStringLiteral("a=5"));
        QVERIFY(w.putValuesForRun());
        // note is set by proc_make() from a. The text "made 5" shows both that the procedure was
        // found in this form and that it saw the typed value and not the 7 of the deck.
        QCOMPARE(QString::fromStdString((*macrores)[file].GetMacro("note", false)), QStringLiteral("made 5"));
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
    }

    // A box holds one failure: each press of Duplicate or Check Values on a
    // file whose check function raises shows its traceback once, not the
    // earlier presses' again.
    void oneFailurePerBox_data()
    {
        QTest::addColumn<QString>("functions");
        QTest::addColumn<QString>("code");
        QTest::newRow("edit_info") << "def edit_info(): return str(1/0)\n" << "PE008";
        QTest::newRow("edit_proof") << "def edit_proof(): return undefined_name\n" << "PE009";
    }
    // Neither function can succeed, so opening the window already raises the first box, and each
    // press after it raises one more.
    void oneFailurePerBox()
    {
        QFETCH(QString, functions);
        QFETCH(QString, code);
        const int file = open("f.txt", "@@orvell type=mono ext=txt\n@@edit\np 1\n@@func2\n" + functions.toStdString() +
                                           "@@end\np\n");
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        const QString error = code == "PE008" ? "ZeroDivisionError" : "NameError";
        // Each turn checks the box left by the action before it, clears it and presses again:
        // Duplicate on even turns, Check Values on odd ones. The box of the last press is not
        // looked at here; the error text it leaves is checked after the loop.
        for (int press = 0; press < 4; ++press) {
            QCOMPARE(boxes.seen.size(), 1);
            QVERIFY2(boxes.seen[0].startsWith("Text Error: ") && boxes.seen[0].count(error) == 1 &&
                         boxes.seen[0].count("Traceback") == 1,
                     qPrintable(boxes.seen[0]));
            boxes.seen.clear();
            QVERIFY(press % 2 ? !w.onCheckButton() : !w.onStartTextButton());
        }
        // Four presses and the opening have each produced a traceback, but only the latest may be
        // kept.
        QCOMPARE(QString::fromStdString(w.pyErrorText).count("Traceback"), 1);
    }

    // The math lines run once for each judgement of the editor's values: a
    // typed value and Check Values each run them once, and edit_info() sees
    // what that run gave; opening the editor right after the file's parse
    // judges by what the parse ran.
    void mathLinesRunOncePerCheck()
    {
        // The math line itself writes this file: each run appends p as one line, so the number of
        // lines is the number of runs.
        const std::string log = dir->file("math.log");
        const int file = open("m.txt", "@@orvell type=mono ext=txt\n@@edit\np 1\n@@math\nk = open('" + log +
                                           "', 'a').write('%s\\n' % p)\n@@func2\ndef edit_info(): return 'k=%s' % k\n"
                                           "@@end\np\n");
        // Reads the file afresh on each call, so the same lambda serves after the parse, the
        // opening, the edit and the check.
        auto runs = [&] { return orvtest::linesOf(testenv::readAll(log)); };
        std::vector<std::string> expected = runs();
        QCOMPARE(expected, std::vector<std::string>{"1"});
        MacroWindow w(file, "Orvell", TextUnBlock(file), false);
        QCOMPARE(runs(), expected);
        // k is the number of characters write() reports. "1" with its line break makes 2, and "30"
        // makes 3 further down, so the info text shows which run edit_info() saw.
        QCOMPARE(w.ui->plainTextEdit_2->toPlainText(), QStringLiteral("k=2"));
        w.table->item(0, 1)->setText("30");
        expected.push_back("30");
        QCOMPARE(runs(), expected);
        QCOMPARE(w.ui->plainTextEdit_2->toPlainText(), QStringLiteral("k=3"));
        // The value has not changed since it was typed, yet the button runs the math lines once
        // more, and no more than once.
        QVERIFY(w.onCheckButton());
        expected.push_back("30");
        QCOMPARE(runs(), expected);
        QCOMPARE(w.ui->plainTextEdit_2->toPlainText(), QStringLiteral("k=3"));
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join("|")));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMacroWindow)
#include "tst_macrowindow.moc"
