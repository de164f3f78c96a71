// Clone and duplicate through the real main window and its macro editor,
// offscreen, with the real embedded Python and files in a temporary folder.
#include "coretest.h"
#include "mwtest.h"
#include "textfit.h"

#include "core/globals.h"
#include "core/logger.h"
#include "macro/macroglobals.h"
#include "mainwindow/Orvell.h"
#include "libs/localizer/Localizer.h"
#include "pyenv.h"
#include "testutil.h"
#include "windows/macrowindow.h"
#include "windows/settingswindow.h"
#include "windows/ui_macrowindow.h"

#include <QComboBox>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <filesystem>

using namespace mwtest;
namespace fs = std::filesystem;

namespace {

const std::string kBeam = "@@orvell type=auto ext=txt\n"
                          "@@mtype\n"
                          "L real 0.001 0.0\n"
                          "@@edit\n"
                          "L 2.5 \" length, m\n"
                          "@@end\n"
                          "beam {L*2}\n";

const std::string kMulty = "@@orvell type=auto ext=txt\n"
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
                           "@@end\n";

// A tip load, a value and a reference worked out from it, a side to choose;
// run by the example processor, which keeps the data file in the session
// folder.
const std::string kLoad = "@@orvell type=mono ext=txt\n"
                          "@@mtype\n"
                          "side str\n"
                          "pieces int\n"
                          "@@edit\n"
                          "load 10000 \" tip load, N\n"
                          "pieces 1 \" worked out by its math line\n"
                          "span 2000 \" span, mm\n"
                          "@@math\n"
                          "twice = load*2 \" twice the load\n"
                          "pieces = load/2500 \" pieces of 2500 N\n"
                          "@@enum\n"
                          "side left=\xC2\xABLeft\xC2\xBB right=\xC2\xABRight\xC2\xBB\n"
                          "@@ref\n"
                          "tip {load/1000}\n"
                          "@@proc default=1\n"
                          "1 example Example\n"
                          "@@end\n"
                          "*CLOAD\nTIP, 2, load\nTWICE, 2, twice\nQUARTER, 2, {load/4}\nSIDE side\nPIECES pieces\nMESH mesh_{span}.inp\n";

QPlainTextEdit* editorOf(Orvell& w, int i) { return qobject_cast<QPlainTextEdit*>(w.tabs()->widget(i)); }

} // namespace

class CloneTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    std::string dir;
    std::string work;
    std::shared_ptr<ScriptedBoxService> boxes;
    int linkedFolders = 0;

    std::unique_ptr<Orvell> build() { return std::make_unique<Orvell>(std::string(), nullptr); }

    std::string file(const std::string& name, const std::string& content)
    {
        return writeIn(work, name, content);
    }

    QStringList seen() const
    {
        return boxTitles(*boxes);
    }

    // The progress codes logged since size, in order.
    QStringList codesSince(std::size_t size) const
    {
        QStringList out;
        for (const std::string& line : testenv::newMessages(size)) {
            const QString l = QString::fromStdString(line);
            static const std::pair<const char*, const char*> texts[] = {
                {"PM020", "Copying file"},
                {"PM120", "Highlight symbols reloaded"},
                {"PM013", "File cloning editor opened"},
                {"PM014", "Started cloning file"},
                {"PM010", "File duplication editor opened"},
                {"PM011", "Duplication of file"},
                {"PM114", "File cloning completed"},
                {"PM111", "File duplication completed"}};
            for (const auto& t : texts)
                if (l.contains(QLatin1String(t.second)))
                    out << t.first;
        }
        return out;
    }

    // Answers the processor choice a calculation opened; false without one.
    bool chooseProcessor(const QString& name)
    {
        auto* input = qobject_cast<QInputDialog*>(boxes->openDialog.data());
        if (!input)
            return false;
        input->setTextValue(name);
        input->accept();
        return true;
    }

    QAction* action(Orvell& w, const QString& name)
    {
        const std::map<QString, QAction*> all = {
            {"actionClone", w.ui.actionClone},       {"instClone", w.instClone},
            {"actionClone_File", w.ui.actionClone_File}, {"cloneF", w.cloneF},
            {"actionDuplicate", w.ui.actionDuplicate},   {"instDuplicate", w.instDuplicate},
            {"actionDuplicate_File", w.ui.actionDuplicate_File}, {"duplF", w.duplF}};
        auto it = all.find(name);
        return it == all.end() ? nullptr : it->second;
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
        dir = layProgramFolder(tmp.path().toStdString());
        fs::create_directories(dir + "/scripts");
        layTemplates(dir);
        work = layWorkFolder(tmp.path().toStdString());
        boxes = freshWindowState();
    }

    // Each action by its sender: the instant ones write at once and show
    // nothing; the others show the editor and write nothing yet.
    void actions_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("tabs");
        QTest::newRow("actionClone") << "actionClone" << false << "beam-clon.txt"
                                     << QStringList{"PM020", "PM120", "PM014", "PM114"} << 1;
        QTest::newRow("instClone") << "instClone" << false << "beam-clon.txt"
                                   << QStringList{"PM020", "PM120", "PM014", "PM114"} << 1;
        QTest::newRow("actionClone_File") << "actionClone_File" << true << "" << QStringList{"PM020", "PM120", "PM013"} << 1;
        QTest::newRow("cloneF") << "cloneF" << true << "" << QStringList{"PM020", "PM120", "PM013"} << 1;
        QTest::newRow("actionDuplicate") << "actionDuplicate" << false << "beam-param01.txt"
                                         << QStringList{"PM020", "PM120", "PM011", "PM111"} << 2;
        QTest::newRow("instDuplicate") << "instDuplicate" << false << "beam-param01.txt"
                                       << QStringList{"PM020", "PM120", "PM011", "PM111"} << 2;
        QTest::newRow("actionDuplicate_File") << "actionDuplicate_File" << true << ""
                                              << QStringList{"PM020", "PM120", "PM010"} << 1;
        QTest::newRow("duplF") << "duplF" << true << "" << QStringList{"PM020", "PM120", "PM010"} << 1;
    }
    void actions()
    {
        QFETCH(QString, sender);
        QFETCH(bool, shown);
        QFETCH(QString, written);
        QFETCH(QStringList, codes);
        QFETCH(int, tabs);
        auto w = build();
        const std::string src = file("beam.txt", kBeam);
        w->onOpenFileStr(src);
        QAction* a = action(*w, sender);
        QVERIFY(a);
        const std::size_t before = messageList->size();
        a->trigger();
        QVERIFY(w->lastEditor);
        QCOMPARE(w->lastEditor->isVisible(), shown);
        // In this order; reloading the symbols logs PM020 and PM120 again.
        const QStringList logged = codesSince(before);
        int at = 0;
        for (const QString& c : logged)
            if (at < codes.size() && c == codes[at])
                ++at;
        QVERIFY2(at == codes.size(), qPrintable(logged.join(" ")));
        QCOMPARE(logged.count(codes[2]), 1);
        // The start of a clone or duplicate names the file it copies.
        if (codes[2] == "PM014" || codes[2] == "PM011") {
            const std::string named = orvtest::messageText(codes[2].toStdString(), "beam.txt");
            const std::vector<std::string> added = testenv::newMessages(before);
            QVERIFY2(std::any_of(added.begin(), added.end(),
                                 [&named](const std::string& m) { return MessageWithoutTime(m) == named; }),
                     named.c_str());
        }
        QCOMPARE(w->tabs()->count(), tabs);
        QCOMPARE(seen(), QStringList());
        if (written.isEmpty()) {
            QVERIFY(fs::exists(src));
            QCOMPARE(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 1L);
            return;
        }
        const std::string out = work + "/" + written.toStdString();
        QCOMPARE(readFile(out), std::string("beam 5.0\n\n"));
        const int shows = sender.contains("Clone") ? 0 : 1;
        QCOMPARE(openFilePaths[static_cast<std::size_t>(shows)], out);
        QVERIFY(editorOf(*w, shows)->toPlainText().startsWith("beam 5.0"));
        // A clone takes its source's tab, a duplicate a new one; neither
        // touches the source on the disk.
        QCOMPARE(readFile(src), kBeam);
    }

    // Both editors on the shipped example, in either language at the shipped
    // font sizes: the headers, names and values are whole (a value also in
    // its tool tip), and every comment starts at its first character.
    void editorTextsWhole_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("language");
        for (const char* sender : {"actionClone_File", "actionDuplicate_File"})
            for (const char* language : {"en", "ru"})
                QTest::newRow(qPrintable(QString("%1 %2").arg(sender, language))) << sender << language;
    }
    void editorTextsWhole()
    {
        QFETCH(QString, sender);
        QFETCH(QString, language);
        useShippedLanguage(dir, language.toStdString());
        const BuiltInTexts restore(work);
        writeFile(dir + "/styles/launch.txt", "");
        auto w = build();
        fs::copy_file(dir + "/Sample/example.orv", work + "/example.orv");
        w->onOpenFileStr(work + "/example.orv");
        action(*w, sender)->trigger();
        MacroWindow* ed = w->lastEditor;
        QVERIFY(ed && QTest::qWaitForWindowExposed(ed));
        QTableWidget* t = ed->table;
        QHeaderView* h = t->horizontalHeader();
        QCOMPARE(h->model()->headerData(1, Qt::Horizontal).toString(), QString::fromWCharArray(LANG(L"vl")));
        TEXTFIT_WHOLE(textfit::cutHeaders(h, {0, 1, 2}));
        TEXTFIT_WHOLE(textfit::cutCells(t, 0, h->sectionSize(0)));
        TEXTFIT_WHOLE(textfit::cutCells(t, 1, h->sectionSize(1)));
        QStringList values, comments;
        int title = -1;
        for (int r = 0; r < t->rowCount(); ++r) {
            if (t->item(r, 1))
                values << t->item(r, 1)->text();
            if (t->item(r, 1) && t->item(r, 1)->text() == "Cantilever beam")
                title = r;
            comments << t->item(r, 2)->text();
        }
        QVERIFY2(title >= 0, qPrintable(values.join("|")));
        // A whole value has no tip; one a narrower column cuts shows whole in it.
        QCOMPARE(textfit::tipAt(t, t->model()->index(title, 1)), QString());
        t->setColumnWidth(1, 40);
        QCOMPARE(textfit::tipAt(t, t->model()->index(title, 1)), QStringLiteral("Cantilever beam"));
        QVERIFY2(comments.contains("beam length, m") && comments.contains("solver options"),
                 qPrintable(comments.join("|")));
        for (const QString& c : comments)
            QVERIFY2(c.isEmpty() || !c.front().isSpace(), qPrintable(c));
        QVERIFY(ed->frameGeometry().width() <= QGuiApplication::primaryScreen()->availableGeometry().width());
    }

    // Parse errors stop the action before an editor exists: one box each.
    void parseErrors()
    {
        auto w = build();
        const std::string text = "@@orvell type=auto ext=txt\n@@edit\na 1\n@@end\nz\n";
        const std::string src = file("bad.txt", text);
        w->onOpenFileStr(src);
        editorOf(*w, 0)->setPlainText(QString::fromStdString("@@orvell type=auto ext=txt\n@@format info=7\n@@edit\na abc\n@@end\nz\n"));
        boxes->records.clear();
        action(*w, "actionClone")->trigger();
        QCOMPARE(seen(), QStringList({"warning:Text Error", "warning:Text Error"}));
        QVERIFY(!w->lastEditor);
        QCOMPARE(readFile(src), text);
        QCOMPARE(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 1L);
    }

    // A clone replaces the editor's own tab, even when another tab is
    // current when the copy is written; no file leaves the disk.
    void cloneReplacesItsOwnTab()
    {
        auto w = build();
        const std::string src = file("beam.txt", kBeam);
        const std::string other = file("other.txt", "other\n");
        w->onOpenFileStr(src);
        w->onOpenFileStr(other);
        w->tabs()->setCurrentIndex(0);
        action(*w, "actionClone_File")->trigger();
        MacroWindow* ed = w->lastEditor;
        QVERIFY(ed && ed->isVisible());
        w->tabs()->setCurrentIndex(1);
        QVERIFY(ed->onStartTextButton());
        QCOMPARE(openFilePaths[0], work + "/beam-clon.txt");
        QCOMPARE(openFilePaths[1], other);
        QCOMPARE(readFile(src), kBeam);
        QVERIFY(fs::exists(other));
        QCOMPARE(w->tabs()->count(), 2);
        QVERIFY(!ed->isVisible());
    }

    // Every data file of a clone stays, and so does its source; the tab
    // ends on the last data file.
    void cloneKeepsEveryDataFile()
    {
        auto w = build();
        const std::string src = file("m.txt", kMulty);
        w->onOpenFileStr(src);
        action(*w, "instClone")->trigger();
        QCOMPARE(readFile(src), kMulty);
        for (const char* n : {"m-1-clon.inp", "m-2-clon.dat", "m-3-clon.msh"})
            QVERIFY2(fs::exists(work + "/" + n), n);
        QCOMPARE(readFile(work + "/m-2-clon.dat"), std::string("two 5.0\n\n"));
        QCOMPARE(w->tabs()->count(), 1);
        QCOMPARE(openFilePaths[0], work + "/m-3-clon.msh");
    }

    // The user's own copy of the shipped beam, outside the program folder:
    // Clone leaves it byte for byte, and its tab (same place, the clone's
    // title and text) shows the clone.
    void cloneKeepsTheUsersFile()
    {
        auto w = build();
        const std::string theirs = file("before.txt", "another file\n");
        const std::string src = work + "/mybeam.orv";
        fs::copy_file(dir + "/Sample/cantilever.orv", src);
        const std::string bytes = readFile(src);
        w->onOpenFileStr(theirs);
        w->onOpenFileStr(src);
        QCOMPARE(w->tabs()->currentIndex(), 1);
        action(*w, "actionClone")->trigger();
        QCOMPARE(seen(), QStringList());
        QCOMPARE(readFile(src), bytes);
        const std::string clone = work + "/mybeam-1-clon.inp";
        QVERIFY(fs::exists(clone));
        QCOMPARE(w->tabs()->count(), 2);
        QCOMPARE(w->tabs()->currentIndex(), 1);
        QCOMPARE(w->tabs()->tabText(1), QStringLiteral("mybeam-1-clon.inp"));
        QCOMPARE(openFilePaths[1], clone);
        QCOMPARE(fileTable[1].path, clone);
        QCOMPARE(w->lastCopies.at(1), clone);
        QCOMPARE(editorOf(*w, 1)->toPlainText().toStdString(), readFile(clone));
        QCOMPARE(openFilePaths[0], theirs);
    }

    // Unsaved edits made after the editor opened: the clone goes to a new tab
    // and the source stays.
    void cloneOfEditedTabKeepsSource()
    {
        auto w = build();
        const std::string src = file("beam.txt", kBeam);
        w->onOpenFileStr(src);
        action(*w, "actionClone_File")->trigger();
        MacroWindow* ed = w->lastEditor;
        QVERIFY(ed);
        editorOf(*w, 0)->appendPlainText("more");
        QVERIFY(ed->onStartTextButton());
        QVERIFY(fs::exists(src));
        QCOMPARE(w->tabs()->count(), 2);
        QCOMPARE(openFilePaths[0], src);
        QCOMPARE(openFilePaths[1], work + "/beam-clon.txt");
    }

    // An editor whose tab was closed writes nothing and starts no run.
    void editorOfClosedTab()
    {
        auto w = build();
        const std::string src = file("beam.txt", kBeam);
        w->onOpenFileStr(src);
        action(*w, "actionDuplicate_File")->trigger();
        MacroWindow* ed = w->lastEditor;
        QVERIFY(ed);
        w->onTabClosure(0);
        QCOMPARE(w->tabs()->count(), 0);
        boxes->records.clear();
        QSignalSpy runs(ed, &MacroWindow::ProcessDefault);
        QVERIFY(!ed->onStartTextButton());
        ed->ui->processButton->click();
        ed->ui->processPButton->click();
        // A value typed goes nowhere: the cell shows the value it showed.
        ed->table->item(0, 1)->setText("9");
        QCOMPARE(ed->table->item(0, 1)->text(), QStringLiteral("2.5"));
        QCOMPARE(runs.count(), 0);
        QCOMPARE(seen(), QStringList({"warning:Processing Error", "warning:Processing Error", "warning:Processing Error",
                                      "warning:Processing Error"}));
        QCOMPARE(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 1L);
        QCOMPARE(w->tabs()->count(), 0);
    }

    // The editor keeps its file whatever happens to the tabs around it
    // (closed, opened, on either side, its own moving down): Check Values, a
    // typed value, Process+ and Duplicate work on that file's store and
    // text alone; no other tab's store changes and the bridge stays on the
    // tab the user sees. Steps: "<" closes the first tab, ">" the last, "+"
    // opens a file after the others, "=" makes the first tab current.
    void editorKeepsItsFile_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::newRow("left closed") << "<";
        QTest::newRow("right closed") << ">";
        QTest::newRow("opened after") << "+";
        QTest::newRow("left closed, opened after") << "<+";
        QTest::newRow("opened after, left closed") << "+<";
        QTest::newRow("every other closed") << "><";
        QTest::newRow("left closed, another current") << "<+=";
        QTest::newRow("saved as") << "s";
        QTest::newRow("left closed, saved as") << "<s";
    }
    void editorKeepsItsFile()
    {
        QFETCH(QString, steps);
        auto w = build();
        w->onOpenFileStr(file("a.txt", kBeam));
        std::string mine = file("b.txt", kBeam);
        w->onOpenFileStr(mine);
        w->onOpenFileStr(file("c.txt", kMulty));
        w->tabs()->setCurrentIndex(1);
        action(*w, "actionDuplicate_File")->trigger();
        MacroWindow* ed = w->lastEditor;
        QVERIFY(ed && ed->isVisible());
        for (const QChar step : steps) {
            if (step == '<')
                w->onTabClosure(0);
            else if (step == '>')
                w->onTabClosure(w->tabs()->count() - 1);
            else if (step == '+')
                w->onOpenFileStr(file("d.txt", kBeam));
            else if (step == 's') {
                // File > Save As of the editor's tab.
                w->tabs()->setCurrentIndex(
                    static_cast<int>(std::find(openFilePaths.begin(), openFilePaths.end(), mine) - openFilePaths.begin()));
                mine = work + "/e.txt";
                boxes->script.push_back({QString::fromStdString(mine)});
                w->onSaveFileAs(-1);
                QCOMPARE(std::count(openFilePaths.begin(), openFilePaths.end(), mine), 1L);
            } else
                w->tabs()->setCurrentIndex(0);
        }
        const int at = static_cast<int>(std::find(openFilePaths.begin(), openFilePaths.end(), mine) - openFilePaths.begin());
        QVERIFY(at < w->tabs()->count());
        std::map<int, std::string> others;
        for (int i = 0; i < w->tabs()->count(); ++i)
            if (i != at)
                others[i] = (*macrores)[static_cast<std::size_t>(i)].GetMacro("L", false);
        boxes->records.clear();

        QVERIFY(ed->onCheckButton());
        ed->table->item(0, 1)->setText("7");
        QCOMPARE((*macrores)[static_cast<std::size_t>(at)].GetMacro("L", false), std::string("7"));
        QCOMPARE(ed->table->item(0, 1)->text(), QStringLiteral("7"));
        for (const auto& [i, value] : others)
            QCOMPARE((*macrores)[static_cast<std::size_t>(i)].GetMacro("L", false), value);
        QCOMPARE(w->tabStateFault(), std::string());
        const int current = w->tabs()->currentIndex();
        ed->ui->processPButton->click();
        QCOMPARE(w->tabs()->currentIndex(), at);
        QCOMPARE(seen(), QStringList{"dialog:Chose processor"});
        if (auto* input = qobject_cast<QInputDialog*>(boxes->openDialog.data()))
            input->reject();
        w->tabs()->setCurrentIndex(current);
        boxes->records.clear();
        QVERIFY(ed->onStartTextButton());
        QCOMPARE(seen(), QStringList());
        QCOMPARE(QString::fromStdString(readFile(work + "/b-param01.txt")), QStringLiteral("beam 14\n\n"));
        QCOMPARE(readFile(mine), kBeam);
        QCOMPARE(w->tabStateFault(), std::string());
    }

    // The file's math lines run once for each action the user takes that
    // works them out: a math line appends a line to a log at each run.
    // Steps: "D" Duplicate..., "C" Clone..., "d" Duplicate, "c" Clone (made
    // at once), "t" a value typed into the editor, "k" Check Values, "w"
    // the editor's Duplicate or Clone, "r" Reload, "p" Calculate, "P" the
    // editor's Process. Each row gives the lines after each step.
    void mathLinesRunOncePerAction_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("Duplicate...") << "D" << QList<int>{2};
        QTest::newRow("Clone...") << "C" << QList<int>{2};
        QTest::newRow("Duplicate") << "d" << QList<int>{2};
        QTest::newRow("Clone") << "c" << QList<int>{2};
        QTest::newRow("Duplicate... and its Duplicate") << "Dw" << QList<int>{2, 2};
        QTest::newRow("Duplicate..., a value, Duplicate") << "Dtw" << QList<int>{2, 3, 4};
        QTest::newRow("Duplicate..., Check Values twice") << "Dkk" << QList<int>{2, 3, 4};
        QTest::newRow("Reload") << "r" << QList<int>{2};
        QTest::newRow("Calculate") << "p" << QList<int>{2};
        // The editor's Process parses the text, works the values shown out
        // and puts the file's own values back: once each.
        QTest::newRow("Duplicate..., Process") << "DP" << QList<int>{2, 5};
    }
    void mathLinesRunOncePerAction()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, lines);
        fs::copy(runtimeDir() + "/processors", dir + "/processors", fs::copy_options::recursive);
        sessionPath = dir + "/sessions";
        const std::string log = work + "/math.log";
        auto w = build();
        const std::string src = file("m.txt", "@@orvell type=mono ext=txt\n@@edit\np 1\n@@math\nk = open('" + log +
                                                  "', 'a').write('%s\\n' % p)\n@@func2\ndef edit_info(): return 'p=%s' % p\n"
                                                  "@@proc default=1\n1 example Example\n@@end\nvalue p\n");
        w->onOpenFileStr(src);
        auto runs = [&] { return static_cast<int>(orvtest::linesOf(testenv::readAll(log)).size()); };
        QCOMPARE(runs(), 1);
        QList<int> seenLines;
        for (const QChar step : steps) {
            MacroWindow* ed = w->lastEditor;
            switch (step.toLatin1()) {
            case 'D': action(*w, "actionDuplicate_File")->trigger(); break;
            case 'C': action(*w, "actionClone_File")->trigger(); break;
            case 'd': action(*w, "actionDuplicate")->trigger(); break;
            case 'c': action(*w, "actionClone")->trigger(); break;
            case 't': ed->table->item(0, 1)->setText("5"); break;
            case 'k': QVERIFY(ed->onCheckButton()); break;
            case 'w': QVERIFY(ed->onStartTextButton()); break;
            case 'r': QVERIFY(w->reloadSymbols()); break;
            case 'p': w->onCalculate(false); break;
            case 'P': ed->ui->processButton->click(); break;
            }
            seenLines << runs();
        }
        QCOMPARE(seenLines, lines);
        QVERIFY2(!seen().contains("warning:Processing Error") && !seen().contains("warning:Text Error"),
                 qPrintable(seen().join("|")));
    }

    // Whatever form binds a name in the math lines, the editor sees it as
    // the file's own run does: opening it, a typed value and Check Values
    // show edit_info() of the names the math bound, and the editor's
    // Process, its Duplicate and a Clone write what the file's own run with
    // that value writes.
    void mathBindingsAsTheRunHasThem_data()
    {
        QTest::addColumn<QString>("blocks");   // the math and func blocks, with their headers
        QTest::addColumn<QString>("info");     // the edit_info() expression
        QTest::addColumn<QString>("deck");     // the deck's line
        QTest::addColumn<QString>("at2");      // edit_info() with r 2
        QTest::addColumn<QString>("at3");      // and with r 3
        // The deck's data file with r 3, every bare word a macro's value
        // (not checked when empty). Every name a math line binds is a macro:
        // edit_info() reads it back through getMacro, as the first target.
        QTest::addColumn<QString>("want");
        QTest::newRow("from import") << "@@math\nfrom math import pi\narea = pi*r**2\n"
                                     << "'%.4f' % (2*pi*r)" << "area {round(2*pi*r, 3)}" << "12.5664" << "18.8496"
                                     << QString();
        QTest::newRow("import as") << "@@math\nimport math as m\nc = m.floor(r*2.5)\n"
                                   << "'%d' % m.floor(r*1.5)" << "c {m.sqrt(r*8)}" << "3" << "4" << QString();
        QTest::newRow("several targets") << "@@math\nd = dd = 2*r\n" << "str(dd)" << "d {dd}" << "4.0" << "6.0" << QString();
        QTest::newRow("tuple targets") << "@@math\nx, y = r, 3*r\n" << "str(y)" << "{x} {y}" << "6.0" << "9.0" << QString();
        QTest::newRow("augmented") << "@@math\nt = r\nt += 1\n" << "str(t)" << "t {t}" << "3.0" << "4.0" << QString();
        QTest::newRow("in place") << "@@func\nsizes = []\n@@math\nsizes.append(2*r)\n" << "str(sizes)" << "{sizes}"
                                  << "[4]" << "[6]" << QString();
        QTest::newRow("loop") << "@@func\nacc = []\n@@math\nfor k in range(3): acc.append(k*r)\n" << "str(acc)"
                              << "{acc}" << "[0, 2, 4]" << "[0, 3, 6]" << QString();
        QTest::newRow("loop that assigns") << "@@math\nfor k in range(3): tot = k*r\n" << "str(tot)" << "{tot}" << "4"
                                           << "6" << QString();
        QTest::newRow("with as") << "@@math\nimport contextlib\nwith contextlib.nullcontext(r*5) as q: q2 = q + 1\n"
                                 << "str(q2)" << "{q} {q2}" << "11" << "16" << QString();
        QTest::newRow("global") << "@@func2\ndef grow():\n    global g\n    g = 10*r\n@@math\ngrow()\nh = g + 1\n"
                                << "str(g)" << "h {g}" << "20.0" << "30.0" << QString();
        QTest::newRow("walrus") << "@@math\nw = (v := r + 1) * 2\n" << "str(v)" << "w {v}" << "3.0" << "4.0" << QString();
        QTest::newRow("name beyond ASCII") << "@@math\nплощадь = int(r*3)\n" << "str(площадь)" << "{площадь}"
                                           << "6.0" << "9.0" << QString();
        QTest::newRow("tuple without blanks") << "@@math\nx,y = r, 3*r\n" << "str(y)" << "{x} y x" << "6.0"
                                              << "9.0" << "3 9 3\n";
        QTest::newRow("parenthesised") << "@@math\n(c1, c2) = divmod(4*r, 5)\n" << "str(c2)" << "c1 {c2}" << "3.0"
                                       << "2.0" << "2 2\n";
        QTest::newRow("list targets") << "@@math\n[c1,c2] = divmod(4*r, 5)\n" << "str(c1)" << "c1 c2" << "1.0"
                                      << "2.0" << "2 2\n";
        QTest::newRow("annotated") << "@@math\nc1: int = r + 1\n" << "str(c1)" << "c1 {c1}" << "3.0" << "4.0"
                                   << "4 4\n";
        QTest::newRow("walrus alone") << "@@math\n(z := 3*r)\n" << "str(z)" << "z {z}" << "6.0" << "9.0"
                                      << "9 9\n";
        QTest::newRow("walrus inside") << "@@math\nw = (z := r + 4)*2\n" << "str(z)" << "w z" << "6.0" << "7.0"
                                       << "14 7\n";
        QTest::newRow("starred") << "@@math\n*a, b = [r, 2*r, 3*r]\n" << "str(a)" << "b {a}" << "[2, 4]" << "[3, 6]"
                                 << "9 [3, 6]\n";
        QTest::newRow("chained") << "@@math\nc = d = r + 1\n" << "str(d)" << "c d" << "3.0" << "4.0" << "4 4\n";
        QTest::newRow("a call that binds nothing")
            << "@@func\nls = [1]\n@@math\nls.append(r)\nls.sort(reverse=True)\nm = ls[0]\n" << "str(ls)" << "m"
            << "[2, 1]" << "[3, 1]" << "3\n";
        QTest::newRow("second target an edit macro") << "young 200000\n@@math\nyoung, nu = 70000*r, 0.3\n"
                                                     << "str(young)" << "E young nu" << "140000.0"
                                                     << "210000.0" << "E 210000 0.3\n";
        // What proc_init or a func line sets through setMacro is the run's
        // value in the editor too, not the value the editor last showed.
        QTest::newRow("proc_init sets") << "k 0\n@@func\ndef proc_init():\n    macroAPI.setMacro('k', 2*r)\n"
                                        << "str(k)" << "v r k" << "4.0" << "6.0" << "v 3 6\n";
        QTest::newRow("a func line sets") << "k 0\n@@func\nmacroAPI.setMacro('k', 2*r)\n" << "str(k)" << "v r k"
                                          << "4.0" << "6.0" << "v 3 6\n";
    }

    void mathBindingsAsTheRunHasThem()
    {
        QFETCH(QString, blocks);
        QFETCH(QString, info);
        QFETCH(QString, deck);
        QFETCH(QString, at2);
        QFETCH(QString, at3);
        QFETCH(QString, want);
        fs::copy(runtimeDir() + "/processors", dir + "/processors", fs::copy_options::recursive);
        sessionPath = dir + "/sessions";
        auto text = [&](const char* r) {
            return "@@orvell type=mono ext=txt\n@@edit\nr " + std::string(r) + "\n" + blocks.toStdString() +
                   "@@func3\ndef edit_info(): return " + info.toStdString() +
                   "\n@@proc default=1\n1 example Example\n@@end\n" + deck.toStdString() + "\n";
        };
        auto w = build();
        const std::string src = file("f.txt", text("2"));
        w->onOpenFileStr(src);
        auto ran = [&](const char* session) {
            return QString::fromStdString(readFile(sessionPath + "/" + session + "/f.txt"));
        };
        w->onCalculate(false);
        QCOMPARE(seen().last(), QStringLiteral("information:Task Complete"));

        action(*w, "actionDuplicate_File")->trigger();
        MacroWindow* ed = w->lastEditor;
        QVERIFY(ed && ed->isVisible());
        QVERIFY2(seen().size() == 1, qPrintable(seen().join("|") + boxes->records.back().text));
        QCOMPARE(ed->ui->plainTextEdit_2->toPlainText(), at2);
        ed->table->item(0, 1)->setText("3");
        QCOMPARE(ed->ui->plainTextEdit_2->toPlainText(), at3);
        QVERIFY(ed->onCheckButton());
        QCOMPARE(ed->ui->plainTextEdit_2->toPlainText(), at3);
        ed->ui->processButton->click();
        QCOMPARE(seen().last(), QStringLiteral("information:Task Complete"));
        QVERIFY(ed->onStartTextButton());
        QCOMPARE(w->tabs()->count(), 2);

        // The file's own run with the value typed.
        w->tabs()->setCurrentIndex(0);
        editorOf(*w, 0)->setPlainText(QString::fromStdString(text("3")));
        w->onCalculate(false);
        QCOMPARE(seen().last(), QStringLiteral("information:Task Complete"));
        QVERIFY(ran("001") != ran("003"));
        if (!want.isEmpty())
            QCOMPARE(ran("003"), want);
        QCOMPARE(ran("002"), ran("003"));
        QCOMPARE(QString::fromStdString(readFile(work + "/f-param01.txt")), ran("003") + "\n");
        action(*w, "actionClone")->trigger();
        QCOMPARE(QString::fromStdString(readFile(work + "/f-clon.txt")), ran("003") + "\n");
        QVERIFY2(!seen().contains("warning:Processing Error") && !seen().contains("warning:Text Error") &&
                     !seen().contains("warning:Proof Error"),
                 qPrintable(seen().join("|")));
    }

    // Process+ runs the editor's file: its tab becomes current and the
    // processor choice is offered for it.
    void processRunsTheEditorsFile()
    {
        auto w = build();
        const std::string src = file("beam.txt", kBeam);
        const std::string other = file("other.txt", "other\n");
        w->onOpenFileStr(src);
        action(*w, "actionDuplicate_File")->trigger();
        MacroWindow* ed = w->lastEditor;
        QVERIFY(ed);
        w->onOpenFileStr(other);
        QCOMPARE(w->tabs()->currentIndex(), 1);
        boxes->records.clear();
        ed->ui->processPButton->click();
        QCOMPARE(w->tabs()->currentIndex(), 0);
    }

    // Process and Process+ run the values the editor shows, the math macros
    // and the inline expression worked out from them, as Clone and a single
    // run work them out (an edit macro that a math line sets takes the math
    // line's value), and a value left unchanged in the form a single run
    // gives it (mesh_2000.inp, not mesh_2000.0.inp): the data file,
    // "_session.txt" and the record hold them.
    // The file, its tab and the tab's store keep the file's own values.
    void processRunsTheValuesShown_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("Process") << false;
        QTest::newRow("Process+") << true;
    }
    void processRunsTheValuesShown()
    {
        QFETCH(bool, choose);
        fs::copy(runtimeDir() + "/processors", dir + "/processors", fs::copy_options::recursive);
        sessionPath = dir + "/sessions";
        auto w = build();
        const std::string src = file("load.txt", kLoad);
        w->onOpenFileStr(src);
        action(*w, "duplF")->trigger();
        MacroWindow* ed = w->lastEditor;
        QVERIFY(ed);
        ed->table->item(0, 1)->setText("20000");
        QCOMPARE(ed->currentValues["load"], std::string("20000"));
        auto* side = qobject_cast<QComboBox*>(ed->table->cellWidget(ed->table->rowCount() - 1, 1));
        QVERIFY(side);
        side->setCurrentIndex(1);
        boxes->records.clear();
        (choose ? ed->ui->processPButton : ed->ui->processButton)->click();
        if (choose) {
            QCOMPARE(seen(), QStringList{"dialog:Chose processor"});
            QVERIFY(chooseProcessor("example"));
        }
        QVERIFY2(seen().last() == QStringLiteral("information:Task Complete"),
                 qPrintable(boxes->records.back().text));

        const std::string ran = "*CLOAD\nTIP, 2, 20000\nTWICE, 2, 40000\nQUARTER, 2, 5000.0\nSIDE right\nPIECES 8\nMESH mesh_2000.inp\n";
        QCOMPARE(QString::fromStdString(readFile(sessionPath + "/001/load.txt")), QString::fromStdString(ran));
        const std::string session = readFile(sessionPath + "/001/_session.txt");
        QVERIFY2(session.find("load : {\n\t\t\t\tvalue : 20000,") != std::string::npos, session.c_str());
        QVERIFY2(session.find("tip : {\n\t\t\t\tvalue : 20.000,") != std::string::npos, session.c_str());
        QCOMPARE(w->tabSessions[0].size(), std::size_t(1));
        const SessionResult& record = w->tabSessions[0].back();
        QCOMPARE(record.runMacros.at("load"), std::vector<std::string>{"20000"});
        QCOMPARE(record.runMacros.at("twice"), std::vector<std::string>{"40000"});
        QCOMPARE(record.runMacros.at("pieces"), std::vector<std::string>{"8"});

        // The file and its tab as they were; the editor still shows its values.
        QCOMPARE(readFile(src), kLoad);
        QCOMPARE(editorOf(*w, 0)->toPlainText().toStdString(), kLoad);
        QVERIFY(!w->hasUnsavedEdits(0));
        QCOMPARE(std::stod((*macrores)[0].GetMacro("load", false)), 10000.0);
        QCOMPARE(std::stod((*macrores)[0].GetMacro("twice", false)), 20000.0);
        QCOMPARE(ed->table->item(0, 1)->text(), QStringLiteral("20000"));
        // The window's own Calculate runs the file's values, an enum's choice
        // too: the text's first, whatever the editor shows.
        w->onCalculate(false);
        QCOMPARE(QString::fromStdString(readFile(sessionPath + "/002/load.txt")),
                 QStringLiteral("*CLOAD\nTIP, 2, 10000\nTWICE, 2, 20000\nQUARTER, 2, 2500.0\nSIDE left\nPIECES 4\nMESH mesh_2000.inp\n"));
        // The editor's own Process again runs its choice.
        boxes->records.clear();
        ed->ui->processButton->click();
        QVERIFY(readFile(sessionPath + "/003/load.txt").find("SIDE right\n") != std::string::npos);
    }

    // The editor's Process works a theory reference out again from the
    // values shown: its whole value, rounded by the ref line's tolerance
    // only, under the property's own name, though a math macro bears it too.
    void processKeepsATheorysReference()
    {
        fs::copy(runtimeDir() + "/processors", dir + "/processors", fs::copy_options::recursive);
        sessionPath = dir + "/sessions";
        auto w = build();
        w->onOpenFileStr(file("bar.txt", "@@orvell type=mono ext=txt\n@@edit\nF 100000\nL 1000\nE 210000\n"
                                         "A 0.0135\n@@math\ntheory = F*L/(E*A)\nparamSum = theory*2\n"
                                         "@@param\nF\n@@ref\nparamSum theory 0.00001\n@@proc default=1\n"
                                         "1 example Example\n@@end\nforce F\n"));
        action(*w, "duplF")->trigger();
        MacroWindow* ed = w->lastEditor;
        QVERIFY(ed);
        QCOMPARE(ed->table->item(0, 0)->text(), QStringLiteral("F"));
        ed->table->item(0, 1)->setText("200000");
        boxes->records.clear();
        ed->ui->processButton->click();
        QVERIFY2(seen().last() == QStringLiteral("information:Task Complete"),
                 qPrintable(boxes->records.back().text));
        // 200000*1000/(210000*0.0135) = 70546.73721340388
        const std::string ref = readFile(sessionPath + "/001/ref.txt");
        QVERIFY2(ref.find("paramSum : {\n\t\t\tvalue : 70546.73721,") != std::string::npos, ref.c_str());
        const SessionResult& record = w->tabSessions[0].back();
        QCOMPARE(record.runRefs, (std::map<std::string, std::string>{{"paramSum", "70546.73721"}}));
    }

    // A clone's expanded deck takes the tab: a run of it records no reference
    // of the Orvell text it replaced, in ref.txt or the session's record.
    void cloneRunsWithoutItsSourcesReferences()
    {
        fs::copy(runtimeDir() + "/processors", dir + "/processors", fs::copy_options::recursive);
        sessionPath = dir + "/sessions";
        auto w = build();
        w->onOpenFileStr(file("load.txt", kLoad));
        w->onCalculate(false);
        QCOMPARE(w->tabSessions[0].back().runRefs.count("tip"), std::size_t(1));
        action(*w, "actionClone")->trigger();
        QCOMPARE(openFilePaths[0], work + "/load-clon.txt");
        boxes->records.clear();
        w->onCalculate(true);
        QVERIFY(chooseProcessor("example"));
        QCOMPARE(seen().last(), QStringLiteral("information:Task Complete"));
        QCOMPARE(readFile(sessionPath + "/002/ref.txt"), std::string("{\n\tReferences : {\n\t},\n}\n"));
        QVERIFY(w->tabSessions[0].back().runRefs.empty());
    }

    // A copy is the whole deck it is, whatever its source's header said
    // (its own inline or comment marks, an information block, data blocks):
    // run in the tab it takes (a clone's) or opens (a duplicate's), its data
    // file is the copy, byte for byte, and so is a run of it opened again,
    // or saved under another name.
    void copiesRunAsTheDeckTheyAre_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("isClone");
        const std::pair<const char*, std::string> sources[] = {
            {"inline marks, data block", "@@format inline=\"<< >>\"\n@@orvell type=multy ext=txt\n@@mtype\nside real\n"
                                         "@@edit\nside 10 \" side\n@@datafile_1 ext=geo\nlc = 0.5;\n"
                                         "Point(1) = {0, 0, 0, lc};\nPoint(2) = {<<side>>, 0, 0, lc};\n"
                                         "Line(1) = {1, 2};\n"},
            {"inline marks", "@@format inline=\"<< >>\"\n@@orvell type=mono ext=txt\n@@edit\nside 10\n@@end\n"
                             "Point(2) = {<<side*2>>, 0, 0};\nSurface(1) = {1};\n"},
            {"inline marks of one character", "@@format inline=\"$ $\"\n@@orvell type=mono ext=txt\n@@edit\n"
                                              "n 3\n@@end\nset = {a, b} $n*2$\n"},
            {"inline marks holding = and a quote", "@@format inline=\xC2\xAB[=\" =]\xC2\xBB\n@@orvell type=auto ext=txt\n"
                                                   "@@edit\nn 3\n@@end\nset = {a} [=\" n*2 =]\n"},
            {"inline and comment marks", "@@format comm=\"%%_%/* %*/\" inline=\"<< >>\"\n@@orvell type=mono ext=txt\n"
                                         "@@edit\nn 3\n@@end\nvalue {x} // kept %% cut\nv <<n>>\n"},
            {"comment marks", "@@format comm=\"@//_@/* @*/\"\n@@orvell type=mono ext=txt\n@@edit\nn 3\n@@end\n"
                              "** https://www.calculix.de\nvalue {n} // kept\n"},
            {"indented directive lines", "  @@orvell type=mono ext=txt\n\t@@edit\nn 3\n  @@end\nvalue {n*2}\n"},
            {"information block before", "@@format info=1\n@@orvell type=mono ext=txt\n@@edit\nn 3 \" count\n@@end\n"
                                         "value {n*2}\n"},
            {"information block after, own marker", "@@format comm=\"**\" info=2\n@@orvell type=mono ext=txt\n"
                                                    "@@edit\nn 3\n@@end\nvalue {n*2}\n"},
            {"inline marks, information block", "@@format inline=\"<< >>\" info=1\n@@orvell type=mono ext=txt\n"
                                                "@@edit\nn 3\n@@end\nvalue {1} <<n>>\n"},
            {"data blocks", kMulty},
            {"job, chart, word marks", "@@orvell type=mono ext=txt\n@@job id=J1\n@@format delim=\";\"\n"
                                       "@@edit\nn 3\n@@chart num=1 name=c\nn\n@@end\nvalue;n;{n+1}\n"},
        };
        for (const auto& [name, text] : sources)
            for (bool clone : {true, false})
                QTest::newRow(qPrintable(QString("%1, %2").arg(name, clone ? "clone" : "duplicate")))
                    << QString::fromStdString(text) << clone;
    }
    void copiesRunAsTheDeckTheyAre()
    {
        QFETCH(QString, source);
        QFETCH(bool, isClone);
        fs::copy(runtimeDir() + "/processors", dir + "/processors", fs::copy_options::recursive);
        sessionPath = dir + "/sessions";
        auto w = build();
        w->onOpenFileStr(file("src.txt", source.toStdString()));
        action(*w, isClone ? "actionClone" : "actionDuplicate")->trigger();
        QCOMPARE(seen(), QStringList());
        const int tab = w->tabs()->currentIndex();
        QVERIFY(isClone ? w->tabs()->count() == 1 : tab > 0);
        const std::string copy = openFilePaths[static_cast<std::size_t>(tab)];
        const QString text = QString::fromStdString(readFile(copy));
        QCOMPARE(editorOf(*w, tab)->toPlainText(), text);
        // Marks other than braces are said on the copy's first line, and only
        // then: the deck is every other line.
        const bool ownMarks = source.contains("inline=");
        QCOMPARE(text.startsWith("@@format inline="), ownMarks);
        const QString deck = ownMarks ? text.mid(text.indexOf('\n') + 1) : text;
        QVERIFY2(!deck.contains("<<") && !deck.contains("$") && !deck.contains("[=") && !deck.isEmpty(),
                 qPrintable(deck));
        int runs = 0;
        // The data file a run of the tab wrote: every line of the deck.
        auto runTab = [&](int at) {
            w->tabs()->setCurrentIndex(at);
            boxes->records.clear();
            w->onCalculate(true);
            QVERIFY(chooseProcessor("example"));
            QCOMPARE(seen(), QStringList({"dialog:Chose processor", "information:Task Complete"}));
            const std::string session = sessionPath + "/00" + std::to_string(++runs);
            const std::string base = orv::fileName(openFilePaths[static_cast<std::size_t>(at)]);
            QCOMPARE(QString::fromStdString(readFile(session + "/" + base)), deck);
        };
        runTab(tab);
        // Opened again in a tab of its own, and through a linked folder.
        w->onOpenFileStr(copy);
        runTab(w->tabs()->count() - 1);
        const std::string linked = tmp.path().toStdString() + "/linked-" + std::to_string(++linkedFolders);
        fs::create_directory_symlink(work, linked);
        w->onOpenFileStr(linked + "/" + orv::fileName(copy));
        runTab(w->tabs()->count() - 1);
        // Saved under another name.
        boxes->script.push_back({QString::fromStdString(work + "/saved.txt")});
        w->onSaveFileAs(-1);
        QCOMPARE(openFilePaths.back(), work + "/saved.txt");
        runTab(w->tabs()->count() - 1);

        // A later launch: another process opens the copy and runs it.
        QProcess later;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString ran = QString::fromStdString(tmp.path().toStdString() + "/later.txt");
        env.insert("ORV_RUN_COPY", QString::fromStdString(copy));
        env.insert("ORV_RUN_COPY_DECK", ran);
        later.setProcessEnvironment(env);
        later.start(QCoreApplication::applicationFilePath(), {"runsACopyInALaterLaunch"});
        QVERIFY(later.waitForFinished(120000));
        QVERIFY2(later.exitCode() == 0, later.readAllStandardOutput().constData());
        QCOMPARE(QString::fromStdString(readFile(ran.toStdString())), deck);
    }

    // The later launch of copiesRunAsTheDeckTheyAre, run as a process of
    // its own: the copy named by ORV_RUN_COPY is opened and run, the data
    // file its run wrote copied to ORV_RUN_COPY_DECK.
    void runsACopyInALaterLaunch()
    {
        const QByteArray copy = qgetenv("ORV_RUN_COPY");
        if (copy.isEmpty())
            QSKIP("run by copiesRunAsTheDeckTheyAre as a later launch");
        fs::copy(runtimeDir() + "/processors", dir + "/processors", fs::copy_options::recursive);
        sessionPath = dir + "/sessions";
        auto w = build();
        w->onOpenFileStr(copy.toStdString());
        w->onCalculate(true);
        QVERIFY(chooseProcessor("example"));
        QCOMPARE(seen(), QStringList({"dialog:Chose processor", "information:Task Complete"}));
        fs::copy_file(sessionPath + "/001/" + orv::fileName(copy.toStdString()), qgetenv("ORV_RUN_COPY_DECK").toStdString(),
                      fs::copy_options::overwrite_existing);
    }

    // Without a sending object the editor is shown; a cancelled Save As of
    // an untitled tab stops the action before an editor exists.
    void directCallsAndUnsavedTabs()
    {
        auto w = build();
        w->onOpenFileStr(file("beam.txt", kBeam));
        w->onCloneFile();
        QVERIFY(w->lastEditor && w->lastEditor->isVisible());
        w->lastEditor = nullptr;
        w->SetTemplate(QStringLiteral("orvFull"));
        QCOMPARE(w->tabs()->count(), 2);
        boxes->records.clear();
        boxes->script.push_back({QString()});
        w->onDuplicateFile();
        QCOMPARE(seen(), QStringList({"save:Save file"}));
        QVERIFY(!w->lastEditor);
        QCOMPARE(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 1L);
        // Saved under a name, the same tab gets its editor.
        boxes->script.push_back({QString::fromStdString(work + "/saved.txt")});
        w->onDuplicateFile();
        QVERIFY(w->lastEditor && w->lastEditor->isVisible());
        QCOMPARE(openFilePaths[1], work + "/saved.txt");
    }

    // The last copy of a tab: made current when open, opened when closed,
    // a "Show" box without one.
    void showDuplicate()
    {
        auto w = build();
        const std::string src = file("beam.txt", kBeam);
        w->onOpenFileStr(src);
        w->onOpenFileStr(file("other.txt", "other\n"));
        boxes->records.clear();
        w->onShowDuplicate();
        QCOMPARE(seen(), QStringList({"information:Show"}));
        w->tabs()->setCurrentIndex(0);
        action(*w, "actionDuplicate")->trigger();
        QCOMPARE(w->tabs()->count(), 3);
        w->tabs()->setCurrentIndex(0);
        w->onShowDuplicate();
        QCOMPARE(w->tabs()->currentIndex(), 2);
        QCOMPARE(w->tabs()->count(), 3);
        w->onTabClosure(2);
        w->tabs()->setCurrentIndex(0);
        w->onShowDuplicate();
        QCOMPARE(w->tabs()->count(), 3);
        QCOMPARE(openFilePaths[2], work + "/beam-param01.txt");
        QCOMPARE(w->tabs()->currentIndex(), 2);
        QCOMPARE(seen(), QStringList({"information:Show"}));
    }

    // Open clone and duplicate editors follow the text font, the window font
    // and the language chosen in Settings afterwards.
    void editorsFollowSettings()
    {
        loadDictionary(dir + "/LANG", "en.txt");
        loadDictionary(dir + "/LANG", "ru.txt");
        languageCodes = {{"English", "en"}, {"Русский", "ru"}};
        currentLanguage = "en";
        useLanguage("en");
        auto w = build();
        w->onOpenFileStr(file("beam.txt", kBeam));
        action(*w, "cloneF")->trigger();
        MacroWindow* clone = w->lastEditor;
        action(*w, "duplF")->trigger();
        MacroWindow* duplicate = w->lastEditor;
        QVERIFY(clone && duplicate && clone != duplicate);

        Settingswindow* settings = w->settingsWindow;
        QVERIFY(settings);
        settings->propertyTable->item(1, 1)->setText("17");
        settings->propertyTable->item(2, 1)->setText("15");
        settings->languageBox->setCurrentText(QStringLiteral("Русский"));
        QCOMPARE(QString::fromStdString(currentLanguage), QStringLiteral("ru"));
        const QString modelLabel = QString::fromWCharArray(LANG(L"mw_modelLabel"));
        QVERIFY(!modelLabel.isEmpty() && modelLabel != QStringLiteral("Model Name"));
        for (MacroWindow* e : {clone, duplicate}) {
            QCOMPARE(e->table->styleSheet(), QStringLiteral(" font-size : 17px "));
            QCOMPARE(e->ui->checkButton->styleSheet(), QStringLiteral(" font-size : 15px "));
            QCOMPARE(e->ui->modelLabel->text(), modelLabel);
        }
        QCOMPARE(clone->windowTitle(), QString::fromWCharArray(LANG(L"mw_TittleClone")));
        QCOMPARE(duplicate->windowTitle(), QString::fromWCharArray(LANG(L"mw_TittleDuplicate")));
        useLanguage("en");
        currentLanguage = "en";
    }
};

QTEST_MAIN(CloneTest)
#include "tst_clone.moc"
