// Files and tabs of the real main window: opening, templates, saving,
// closing, clones, examples and the highlighting of each tab.
#include "mwtest.h"
#include "textfit.h"

#include "core/globals.h"
#include "core/logger.h"
#include "highlight/orvhighlight.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "mainwindow/Orvell.h"
#include "tests/support/coretest.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QInputDialog>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace mwtest;
namespace fs = std::filesystem;

namespace {

// The shared input text: a header, one macro named length, a data-file block that uses it as
// {length}, and a line after the end marker. Several tests cut into it by searching for "@@mtype",
// "@@datafile" or "length 2.5", so these pieces must stay as they are.
const std::string kDeck = "@@orvell type=auto ext=txt\n@@mtype\nlength real\n@@edit\nlength 2.5 \" beam length\n"
                          "@@datafile_1 ext=inp\n** {length}\n@@end\ntail\n";

// Gives null when there is no tab i or its widget is not a plain text editor. The callers use the
// result without a check, so the tab must exist.
QPlainTextEdit* editorOf(Orvell& w, int i) { return qobject_cast<QPlainTextEdit*>(w.tabs()->widget(i)); }

// Qt gives lines separated by "\n" and toStdString encodes as UTF-8, so the result compares
// directly with the literals here.
std::string textOf(Orvell& w, int i) { return editorOf(w, i)->toPlainText().toStdString(); }

// Appends text as an edit of the document, which leaves it unsaved. For example "x" typed into
// "one\ntwo" gives "one\ntwox", with no newline added here.
void type(Orvell& w, int i, const QString& more)
{
    // A missing tab would give null here and crash the next line, so the tests open a file or a
    // template first.
    QPlainTextEdit* e = editorOf(w, i);
    // textCursor() returns a copy, so moving it to the end does not move the editor's own cursor
    // or selection.
    QTextCursor c = e->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(more);
}

// Every per-file container, the highlighters and the ids follow the tabs.
void checkAligned(Orvell& w) { QCOMPARE(w.tabStateFault(), std::string()); }

} // namespace

// Drives a real main window against folders in a temporary directory, with message boxes and file
// choosers answered from a script. A test queues its answers, performs the action, then looks at
// the tabs, the files on disk, the recorded boxes and the message list. The program keeps much of
// its state in globals, so init() resets them before each test and each data row. Answers are used
// in the order they were queued, so they must be queued before the action that asks for them.
class FilesTest : public QObject {
    Q_OBJECT

private:
    // One directory serves the whole run and is removed with this object; init() lays the two
    // folders inside it again for each row.
    QTemporaryDir tmp;
    std::string dir;    // the program folder
    std::string work;   // the user's folder, outside the program folder
    // Holds both sides of the conversation: script has the answers still to be given, records has
    // the boxes shown so far. init() puts a new one in place, so neither carries over to the next
    // row.
    std::shared_ptr<ScriptedBoxService> boxes;

    // The window belongs to the test that builds it and is destroyed when that test returns, also
    // when a failed check returns early.
    std::unique_ptr<Orvell> build() { return std::make_unique<Orvell>(std::string(), nullptr); }

    // An empty string stands for a cancelled chooser. An answer may be a button name, a template
    // item or a path, depending on which box comes next.
    void answer(const QString& a) { boxes->script.push_back({a}); }

    // Counts the boxes of one kind with exactly this title since init(), or since a test cleared
    // the records.
    int count(const QString& what, const QString& title) const
    {
        int n = 0;
        for (const auto& r : boxes->records)
            if (r.what == what && r.title == title)
                ++n;
        return n;
    }

    // Returns the full path, so a test can create a file and open it in one expression.
    std::string file(const std::string& name, const std::string& content)
    {
        return writeIn(work, name, content);
    }

private slots:
    // Runs once before all tests. If the temporary directory could not be made, QtTest runs none
    // of the tests.
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        buildMessageTable();
    }

    // QtTest calls this before each test function and again before each row of a data table, so
    // rows can leave files and globals changed.
    void init()
    {
        // The program folder comes first because the templates are laid into the path it returns.
        dir = layProgramFolder(tmp.path().toStdString());
        layTemplates(dir);
        work = layWorkFolder(tmp.path().toStdString());
        boxes = freshWindowState();
        // Static colouring is on and dynamic colouring off at the start; the tests of either
        // switch change it through the window.
        staticHighlightOn = true;
        dynamicHighlightOn = false;
        fileTable.clear();
        openFilePaths.clear();
        blockOrder.clear();
        FD->clear();
        macrores->clear();
        // The result containers start with a single empty entry although no tab is open yet, while
        // the file table and the path list start empty.
        macrores->resize(1);
        infores.assign(1, "");
        profres.assign(1, "");
    }

    // ------------------------------------------------------------ opening

    void opening_data()
    {
        // An empty answer means that no box reply is queued. The shown column is compared only in
        // the rows that open; the refused rows leave it empty.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("shown");
        QTest::newRow("deck") << "deck" << "" << true << QString::fromStdString(kDeck);
        QTest::newRow("CRLF") << "crlf" << "" << true << "a\nb\n";
        QTest::newRow("BOM") << "bom" << "" << true << "a\n";
        QTest::newRow("empty") << "empty" << "" << true << "";
        QTest::newRow("missing") << "missing" << "" << false << "";
        QTest::newRow("folder") << "folder" << "" << false << "";
        QTest::newRow("FIFO") << "fifo" << "" << false << "";
        QTest::newRow("NUL") << "nul" << "" << false << "";
        QTest::newRow("CP1251 yes") << "cp1251" << "Yes" << true << QString::fromUtf8("Привет\n");
        QTest::newRow("CP1251 no") << "cp1251" << "No" << false << "";
        QTest::newRow("64 MiB + 1") << "big" << "" << false << "";
    }
    void opening()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        QFETCH(bool, opens);
        QFETCH(QString, shown);
        // All kinds use the same name, so one title check serves all rows. For "missing" none of
        // the branches below applies and nothing is created.
        std::string path = work + "/f.txt";
        if (kind == "deck") writeFile(path, kDeck);
        if (kind == "crlf") writeFile(path, "a\r\nb\r\n");
        // The literal is split because a hex escape takes as many hex digits as follow; written
        // together, the "a" would become part of the last escape.
        if (kind == "bom") writeFile(path, "\xEF\xBB\xBF" "a\n");
        if (kind == "empty") writeFile(path, "");
        if (kind == "folder") fs::create_directories(path);
        // Opening a FIFO for reading normally blocks until some process writes to it, and here
        // none does. The row can pass only if the file is refused without such a wait.
        if (kind == "fifo") QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        // The length is given because a string built from the bare literal would end at the NUL
        // and hold only "a".
        if (kind == "nul") writeFile(path, std::string("a\0b\n", 4));
        // The bytes are not valid UTF-8: CF announces one continuation byte, but F0 is not one.
        // Read as Windows-1251 they are the six letters of the expected text.
        if (kind == "cp1251") writeFile(path, "\xCF\xF0\xE8\xE2\xE5\xF2\n");
        // The size is set by extending an empty file, so the test need not hold the content in
        // memory. One byte over the limit checks the exact edge.
        if (kind == "big") {
            writeFile(path, "");
            fs::resize_file(path, Orvell::kMaxOpenBytes + 1);
        }
        // The fetched column hides the method of the same name, hence the explicit this.
        if (!answer.isEmpty())
            this->answer(answer);
        auto w = build();
        // Taken after the window is built, so a box shown during construction cannot pass for the
        // refusal.
        const std::size_t before = boxes->records.size();
        w->onOpenFileStr(path);
        QCOMPARE(w->tabs()->count(), opens ? 1 : 0);
        checkAligned(*w);
        if (opens) {
            QCOMPARE(QString::fromStdString(textOf(*w, 0)), shown);
            // Loading must not count as an edit, even where the editor's text differs from the
            // bytes on disk, as with CRLF or a byte-order mark.
            QVERIFY(!w->hasUnsavedEdits(0));
            QCOMPARE(w->tabs()->tabText(0), QStringLiteral("f.txt"));
        } else {
            QVERIFY(boxes->records.size() > before);   // a box says why
        }
    }

    // Wide text with a byte-order mark (Windows Notepad's "Unicode" is
    // UTF-16 with FF FE) is not read: one box says which encoding it is and
    // how to save it as UTF-8, and nothing else happens; text without NUL
    // bytes (Cyrillic letters) is never taken for Windows-1251 either.
    void wideTextIsNamed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("bigEndian");
        // The number of bytes per unit: 2 writes UTF-16 code units, 4 writes whole code points.
        QTest::addColumn<int>("unit");
        const QString utf16 = QString::fromUtf8("UTF-16 (Windows Notepad's \"Unicode\")");
        QTest::newRow("Notepad Unicode") << QString::fromStdString(kDeck) << utf16 << false << 2;
        QTest::newRow("UTF-16 big-endian") << QString::fromStdString(kDeck) << utf16 << true << 2;
        QTest::newRow("UTF-16 Cyrillic") << QString::fromUtf8("Привет мир\n") << utf16 << false << 2;
        QTest::newRow("UTF-32") << QString::fromStdString(kDeck) << "UTF-32" << false << 4;
    }
    void wideTextIsNamed()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoding);
        QFETCH(bool, bigEndian);
        QFETCH(int, unit);
        // The mark is added as an ordinary character, so the loop below writes it in the row's own
        // width and byte order.
        const QString marked = QChar(0xFEFF) + text;
        QVector<uint> units;
        // toUcs4 joins surrogate pairs into code points, which UTF-32 needs; for UTF-16 the code
        // units are taken as they are.
        if (unit == 4)
            units = marked.toUcs4();
        else
            for (QChar c : marked)
                units.push_back(c.unicode());
        std::string bytes;
        // Splits each unit into bytes, lowest first unless the row is big-endian. For FEFF with
        // two bytes, little-endian shifts by 0 then 8 and gives FF FE; big-endian shifts by 8 then
        // 0 and gives FE FF. With four bytes the little-endian mark becomes FF FE 00 00.
        for (uint u : units)
            for (int k = 0; k < unit; ++k)
                bytes += static_cast<char>((u >> (8 * (bigEndian ? unit - 1 - k : k))) & 0xFF);
        const std::string path = work + "/wide.orv";
        writeFile(path, bytes);
        auto w = build();
        // Both counts are taken after the window is built, so the checks below see just what this
        // opening adds.
        const std::size_t before = boxes->records.size();
        const std::size_t messages = messageList->size();
        w->onOpenFileStr(path);
        QCOMPARE(w->tabs()->count(), 0);
        // The refusal must come before the file gets an entry, or the table would hold a file
        // without a tab.
        QVERIFY(fileTable.empty());
        QCOMPARE(boxes->records.size(), before + 1);
        const auto& box = boxes->records.back();
        QCOMPARE(box.what, QStringLiteral("warning"));
        QCOMPARE(box.title, QStringLiteral("Error"));
        const std::string expected = orvtest::messageText("FE006", path, encoding.toStdString());
        // The first nine characters of the box are skipped and not checked here; the rest must
        // equal the message with its path and encoding filled in.
        QCOMPARE(box.text.mid(9), QString::fromStdString(expected));
        QVERIFY(box.text.contains("Save it as UTF-8"));
        // The opening's own line, then the refusal: no "not a text file".
        QCOMPARE(messageList->size(), messages + 2);
        // The box and the message list must carry the same text, including the part skipped above.
        QCOMPARE(QString::fromStdString(messageList->back()), box.text);
        QCOMPARE(readFile(path), bytes);
    }

    // Open File creates the empty logs/openFileW.txt of the program folder,
    // whether or not a file is chosen.
    void openFileDialogMarker()
    {
        auto w = build();
        const std::string marker = dir + "/logs/openFileW.txt";
        // Removed after the window is built, so a marker made earlier cannot take part in the
        // check. Removing a file that is not there is no error.
        fs::remove(marker);
        answer("");
        w->ui.actionOpeb->trigger();
        QCOMPARE(w->tabs()->count(), 0);
        QCOMPARE(readFile(marker), std::string());
        // Old content shows whether the next opening empties an existing marker instead of leaving
        // it.
        writeFile(marker, "old");
        answer(QString::fromStdString(file("a.txt", "first\n")));
        // The first half goes through a different action than this one; both must lead to the same
        // chooser and the same marker.
        w->openF->trigger();
        QCOMPARE(w->tabs()->count(), 1);
        QCOMPARE(readFile(marker), std::string());
    }

    // An opening that is not made current still serves its own tab.
    void openingNotCurrent()
    {
        auto w = build();
        w->onOpenFileStr(file("a.txt", "first\n"));
        // With false as the second argument the new tab stays in the background. Work done for the
        // opening must therefore use the tab's own index and not the current one, which is still
        // 0.
        w->onOpenFileStr(file("b.txt", kDeck), false);
        QCOMPARE(w->tabs()->count(), 2);
        QCOMPARE(w->tabs()->currentIndex(), 0);
        QCOMPARE(textOf(*w, 1), kDeck);
        checkAligned(*w);
    }

    // ------------------------------------------------------------ templates

    void templates_data()
    {
        // An item starts with the template's word followed by " - "; the description after it is
        // just "x" here, so it cannot matter to the choice.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("orvFull") << "orvFull - x" << "orvFull.txt";
        QTest::newRow("orvPreProcess") << "orvPreProcess - x" << "orvPreProcess.txt";
        QTest::newRow("orvPostProcess") << "orvPostProcess - x" << "orvPostProcess.txt";
        // This word begins with a valid one. A comparison by prefix would open orvFull, while the
        // expected result is an empty new tab.
        QTest::newRow("no such word") << "orvFullX" << "";
    }
    void templates()
    {
        QFETCH(QString, item);
        QFETCH(QString, fileName);
        auto w = build();
        // Counted after the window is built, so the loop below looks only at messages that this
        // new tab caused.
        const std::size_t messages = messageList->size();
        answer(item);
        w->onNewFile();
        QCOMPARE(w->tabs()->count(), 1);
        QCOMPARE(w->tabs()->tabText(0), QStringLiteral("untitled.txt"));
        const std::string expected = fileName.isEmpty() ? "" : readFile(dir + "/templates/" + fileName.toStdString());
        QCOMPARE(textOf(*w, 0), expected);
        // rfind with position 0 can match only at the start of the message, so "HE" counts as a
        // prefix, while "PE0" is searched for anywhere.
        for (std::size_t k = messages; k < messageList->size(); ++k)
            QVERIFY2((*messageList)[k].rfind("HE", 0) != 0 && (*messageList)[k].find("PE0") == std::string::npos,
                     (*messageList)[k].c_str());
        QCOMPARE(count("warning", "Text Error"), 0);
        QCOMPARE(count("warning", "Highlight error"), 0);
        QVERIFY(w->isNewTab(0));
        QVERIFY(!w->hasUnsavedEdits(0));
        // The path is relative to the working directory: a new tab must not leave a scratch file
        // there.
        QVERIFY(!fs::exists("temp/untitled.txt"));
        if (!fileName.isEmpty()) {
            // The console mode reads each shipped template cleanly.
            const std::string copy = work + "/" + fileName.toStdString();
            // The console run writes its result beside its input, as the last check of this block
            // shows, so it gets a copy in the work folder and leaves the templates alone.
            writeFile(copy, expected);
            QProcess p;
            p.setWorkingDirectory(QString::fromStdString(work));
            p.start(QString::fromStdString(runtimeDir() + "/Orvell"), {"-c", QString::fromStdString(copy)});
            // Waits up to a minute; a program that could not be started gives false here too.
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
            const QString out = p.readAllStandardOutput() + p.readAllStandardError();
            // Both output channels are searched together, and "rror" matches "Error" as well as
            // "error".
            QVERIFY2(!out.contains("PE0") && !out.contains("HE0") && !out.contains("rror"), qPrintable(out));
            // The part of the name before the first dot is kept: orvFull.txt must give
            // orvFullOrv.txt.
            QVERIFY(fs::exists(work + "/" + fileName.section('.', 0, 0).toStdString() + "Orv.txt"));
        }
        // Titles never repeat, whatever was closed in between.
        answer(item);
        w->onNewFile();
        answer(item);
        w->onNewFile();
        // Three tabs are open and the first is closed, leaving two. A title made from the number
        // of open tabs would now repeat the one given to the third tab.
        w->onTabClosure(0);
        answer(item);
        w->onNewFile();
        // Equal titles collapse into one entry of the set, so its size matches the tab count only
        // when all titles differ.
        QSet<QString> titles;
        for (int i = 0; i < w->tabs()->count(); ++i)
            titles.insert(w->tabs()->tabText(i));
        QCOMPARE(titles.size(), w->tabs()->count());
        checkAligned(*w);
    }

    // File > New with Qt's own dialogs: a modal chooser that shows the
    // templates as a list, each item whole; the item chosen opens its template.
    void templateChooserIsAList_data() { languageRows(); }
    void templateChooserIsAList()
    {
        QFETCH(QString, language);
        useShippedLanguage(dir, language.toStdString());
        // A named object, so that it lasts until the end of the test; an unnamed temporary would
        // be gone at the end of the statement.
        const BuiltInTexts restore(work);
        // The real dialogs are installed only while the window is built. The test relies on the
        // window keeping the service it was built with, since the scripted one is back before the
        // chooser opens.
        BoxService::install(std::make_shared<QtBoxService>());
        auto w = build();
        BoxService::install(boxes);
        QStringList seen, cut;
        // Both start false, so if the timer below finds no dialog the checks after it fail.
        bool modal = false, listOption = false;
        // onNewFile blocks inside the dialog's own event loop, so the dialog must be served from
        // there. The timer is set beforehand and fires once that loop runs. The captured locals
        // outlive the call.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            modal = dialog->isModal();
            listOption = dialog->testOption(QInputDialog::UseListViewForComboBoxItems);
            QListView* list = dialog->findChild<QListView*>();
            QComboBox* combo = dialog->findChild<QComboBox*>();
            // A combo box has a list view of its own for its popup, so finding a list is not
            // enough. The list must be visible and no combo box may be.
            if (list && list->isVisible() && !(combo && combo->isVisible())) {
                for (int r = 0; r < list->model()->rowCount(); ++r)
                    seen << list->model()->index(r, 0).data().toString();
                cut = textfit::cutItems(list);
                // Row 2 is the third template and not the first one, so the text compared at the
                // end shows that the selection was really used.
                list->setCurrentIndex(list->model()->index(2, 0));
            }
            // Accepted even if the list was not found; otherwise the dialog would stay open and
            // the test would hang instead of failing.
            dialog->accept();
        });
        w->onNewFile();
        QVERIFY(modal);
        QVERIFY(listOption);
        // A failed comparison returns from the test, which protects the three indexed accesses
        // below.
        QCOMPARE(seen.size(), 3);
        TEXTFIT_WHOLE(cut);
        QVERIFY(seen[0].startsWith("orvFull - ") && seen[1].startsWith("orvPreProcess - ") &&
                seen[2].startsWith("orvPostProcess - "));
        QCOMPARE(w->tabs()->count(), 1);
        QCOMPARE(textOf(*w, 0), readFile(dir + "/templates/orvPostProcess.txt"));
    }

    // A file named untitled.txt read from disk is ordinary.
    void untitledFromDisk()
    {
        // The name alone must not make a tab a new one, or saving would ask for a path instead of
        // writing to the file that was opened.
        auto w = build();
        w->onOpenFileStr(file("untitled.txt", "x\n"));
        QVERIFY(!w->isNewTab(0));
        type(*w, 0, "y");
        QVERIFY(w->saveTab(0));
        // The typed "y" lands after the last newline, giving "x\ny", and saving adds the final
        // newline.
        QCOMPARE(readFile(work + "/untitled.txt"), std::string("x\ny\n"));
    }

    // ------------------------------------------------------------ saving

    void saving_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("in place, twice") << "inplace";
        QTest::newRow("new tab, Save As") << "new";
        QTest::newRow("new tab, Save As cancelled") << "newcancel";
        QTest::newRow("FE005 example folder") << "fe005";
        QTest::newRow("FE004 program folder") << "fe004";
        QTest::newRow("-work sibling allowed") << "sibling";
        QTest::newRow("folder replaced by a file") << "failwrite";
        QTest::newRow("mode 0444") << "readonly";
        QTest::newRow("changed on disk, No") << "changedNo";
        QTest::newRow("changed on disk, Yes") << "changedYes";
        QTest::newRow("tab not current") << "notcurrent";
    }
    void saving()
    {
        QFETCH(QString, kind);
        auto w = build();
        // The text has no final newline on purpose: a save that writes it shows by the newline it
        // adds.
        const std::string a = file("a.txt", "one\ntwo");
        if (kind == "inplace") {
            w->onOpenFileStr(a);
            type(*w, 0, "\nthree");
            // The argument -1 names no tab; here the only open one is saved.
            w->onSaveFile(-1);
            const std::string first = readFile(a);
            QCOMPARE(first, std::string("one\ntwo\nthree\n"));
            // Closes and reopens the file, then saves twice. The text already ends in a newline,
            // so neither save may add another.
            w->onTabClosure(0);
            w->onOpenFileStr(a);
            w->onSaveFile(-1);
            w->onSaveFile(-1);
            QCOMPARE(readFile(a), first);
            QVERIFY(!w->hasUnsavedEdits(0));
        } else if (kind == "new" || kind == "newcancel") {
            answer("orvFull - x");
            w->onNewFile();
            type(*w, 0, "edit");
            const std::string target = work + "/saved.txt";
            // Sets where the save chooser should start; the recorded text of that box is compared
            // with this folder below.
            w->lastOpenFolder = QString::fromStdString(work);
            answer(kind == "new" ? QString::fromStdString(target) : QString());
            w->onSaveFile(-1);
            QCOMPARE(boxes->records.back().what, QStringLiteral("save"));
            QCOMPARE(boxes->records.back().text, QString::fromStdString(work));
            if (kind == "new") {
                QCOMPARE(w->tabs()->tabText(0), QStringLiteral("saved.txt"));
                QVERIFY(!w->isNewTab(0));
                QCOMPARE(openFilePaths[0], target);
                QVERIFY(readFile(target).find("edit") != std::string::npos);
            } else {
                // After a cancelled chooser the tab must still count as new, and no scratch copy
                // may exist in the working directory or in the program folder.
                QVERIFY(w->isNewTab(0));
                QVERIFY(!fs::exists("temp/untitled.txt"));
                QVERIFY(!fs::exists(dir + "/temp"));
            }
        } else if (kind == "fe005") {
            // A file of this folder can be opened and edited, but saving it in place must be
            // refused with a message that names it.
            const std::string s = dir + "/Sample/example.orv";
            const std::string before = readFile(s);
            w->onOpenFileStr(s);
            type(*w, 0, "x");
            w->onSaveFile(-1);
            QVERIFY(messageList->back().find(s) != std::string::npos);
            QCOMPARE(readFile(s), before);
            // Save As elsewhere works, and later saves go there.
            answer(QString::fromStdString(work + "/ex.orv"));
            w->onSaveFileAs(-1);
            // The tab now belongs to the new path, so the refusal no longer applies to it.
            QCOMPARE(openFilePaths[0], work + "/ex.orv");
            QVERIFY(fs::exists(work + "/ex.orv"));
        } else if (kind == "fe004" || kind == "sibling") {
            w->onOpenFileStr(a);
            // The sibling's path starts with the same characters as the program folder: with "/p"
            // as that folder, "/p-work/x.txt" lies outside it. A plain comparison of string
            // beginnings would refuse it wrongly.
            const std::string target =
                kind == "fe004" ? dir + "/configs/x.txt" : dir + "-work/x.txt";
            // The target folder is made first, so a missing folder cannot be the reason for the
            // refusal.
            fs::create_directories(fs::path(target).parent_path());
            answer(QString::fromStdString(target));
            w->onSaveFileAs(-1);
            QCOMPARE(fs::exists(target), kind == "sibling");
            // A refused Save As must leave the tab on its old path, or the next plain save would
            // go to the forbidden place.
            QCOMPARE(openFilePaths[0], kind == "sibling" ? target : a);
        } else if (kind == "failwrite") {
            const std::string sub = work + "/sub";
            fs::create_directories(sub);
            const std::string p = sub + "/f.txt";
            writeFile(p, "old\n");
            w->onOpenFileStr(p);
            // With a file in place of the parent folder the path cannot be written by any user,
            // root included, which a permission bit would not guarantee.
            fs::remove_all(sub);
            writeFile(sub, "now a file");
            type(*w, 0, "x");
            w->onSaveFile(-1);
            QVERIFY(messageList->back().find("FE002") != std::string::npos ||
                    messageList->back().find(p) != std::string::npos);
            QCOMPARE(count("warning", "Error"), 1);
            QCOMPARE(readFile(sub), std::string("now a file"));
        } else if (kind == "readonly") {
            w->onOpenFileStr(a);
            ::chmod(a.c_str(), 0444);
            type(*w, 0, "x");
            w->onSaveFile(-1);
            // The folder itself is still writable, so a save that writes a temporary file and
            // renames it over the target could succeed despite mode 0444. The read-only file must
            // stay unchanged all the same.
            QCOMPARE(readFile(a), std::string("one\ntwo"));
            QCOMPARE(count("warning", "Error"), 1);
            ::chmod(a.c_str(), 0644);
        } else if (kind == "changedNo" || kind == "changedYes") {
            w->onOpenFileStr(a);
            // The pause lets the time stamp of the outside change differ from the one at opening;
            // the new text also has a different length.
            QTest::qWait(20);
            writeFile(a, "changed elsewhere, longer\n");
            type(*w, 0, "x");
            answer(kind == "changedNo" ? "No" : "Yes");
            w->onSaveFile(-1);
            // No keeps what the other program wrote. Yes writes the editor's text: "one\ntwo" plus
            // "x" plus the final newline.
            QCOMPARE(readFile(a), kind == "changedNo" ? std::string("changed elsewhere, longer\n")
                                                      : std::string("one\ntwox\n"));
        } else if (kind == "notcurrent") {
            const std::string b = file("b.txt", "bee\n");
            w->onOpenFileStr(a);
            w->onOpenFileStr(b);
            type(*w, 0, "!");
            type(*w, 1, "?");
            // Tab 1 is current because it was opened last. Saving tab 0 must write that tab's text
            // to its own file, leave the unsaved "?" of the other tab off the disk and not change
            // the current tab.
            QVERIFY(w->saveTab(0));
            QCOMPARE(readFile(a), std::string("one\ntwo!\n"));
            QCOMPARE(readFile(b), std::string("bee\n"));
            QCOMPARE(w->tabs()->currentIndex(), 1);
        }
        checkAligned(*w);
        // An empty folder would make the loop below pass without checking anything.
        QVERIFY(fs::directory_iterator(work) != fs::directory_iterator());
        // Applies to all kinds, the failed and refused saves included: none may leave a temporary
        // file behind in the work folder.
        for (const auto& e : fs::directory_iterator(work))
            QVERIFY2(e.path().filename().string().find(".tmp") == std::string::npos, e.path().c_str());
    }

    // ------------------------------------------------------------ closing

    void closing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        // Compared only for tabs opened from a file; the rows for new tabs leave it empty.
        QTest::addColumn<QString>("onDisk");
        QTest::newRow("unchanged") << "plain" << "" << true << "one\n";
        QTest::newRow("Yes") << "edit" << "Yes" << true << "one\nx\n";
        QTest::newRow("No") << "edit" << "No" << true << "one\n";
        QTest::newRow("Cancel") << "edit" << "Cancel" << false << "one\n";
        QTest::newRow("after reload") << "reload" << "No" << true << "one\n";
        QTest::newRow("new, untouched") << "new" << "" << true << "";
        QTest::newRow("new, edited, Cancel") << "newedit" << "Cancel" << false << "";
        // If the save fails, the tab must stay open, since closing it would lose the edit.
        QTest::newRow("Yes with a failing save") << "fail" << "Yes" << false << "one\n";
    }
    void closing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        QFETCH(QString, onDisk);
        auto w = build();
        const std::string a = file("a.txt", "one\n");
        if (kind.startsWith("new")) {
            this->answer("orvPreProcess - x");
            w->onNewFile();
        } else {
            w->onOpenFileStr(a);
        }
        // The two untouched kinds get no edit; all the others, a failing save among them, start
        // with one unsaved "x".
        if (kind != "plain" && kind != "new")
            type(*w, 0, "x");
        if (kind == "reload")
            w->reloadSymbols();   // the file table now holds the edits; the tab is still unsaved
        // Made read-only after opening and editing, so that only the save started by the closing
        // fails.
        if (kind == "fail")
            ::chmod(a.c_str(), 0444);
        // QPointer becomes null when the editor is destroyed, so the test can tell a deleted
        // editor from one merely taken out of the tab bar.
        QPointer<QPlainTextEdit> editor = editorOf(*w, 0);
        const std::size_t before = boxes->records.size();
        if (!answer.isEmpty())
            this->answer(answer);
        w->onTabClosure(0);
        ::chmod(a.c_str(), 0644);
        QCOMPARE(w->tabs()->count(), closed ? 0 : 1);
        // Looks at the first box after the closing began; a failed save may add an error box after
        // it. The size is checked first so that the index is valid.
        const bool asked = boxes->records.size() > before && boxes->records[before].title == "Unsaved changes";
        // The question must appear exactly in the rows that have an answer for it.
        QCOMPARE(asked, !answer.isEmpty());
        if (!kind.startsWith("new"))
            QCOMPARE(QString::fromStdString(readFile(a)), onDisk);
        QCOMPARE(editor.isNull(), closed);
        // With no tab left there is nothing to duplicate, so the action must be disabled.
        if (closed)
            QVERIFY(!w->ui.actionDuplicate_File->isEnabled());
        checkAligned(*w);
    }

    // Closing a tab shifts the index of those after it, and data kept by index has to shift with
    // them. Different texts, paths and session names make it visible which tab each entry came
    // from.
    void closingFirstOfThree()
    {
        auto w = build();
        w->onOpenFileStr(file("a.txt", kDeck));
        w->onOpenFileStr(file("b.txt", kDeck + "b\n"));
        w->onOpenFileStr(file("c.txt", kDeck + "c\n"));
        // An id stays with its tab while the index changes: after the closing, the second tab is
        // found at 0 and the third at 1.
        const int idB = w->tabId(1), idC = w->tabId(2);
        // The middle tab gets no session, so the one found under index 1 afterwards can only have
        // come from the third tab.
        for (int t : {0, 2})
            w->tabSessions[t].push_back(SessionResult("s" + std::to_string(t), {}, "", "", "", ""));
        w->onTabClosure(0);
        QCOMPARE(w->tabIndex(idB), 0);
        QCOMPARE(w->tabIndex(idC), 1);
        // The sessions follow their tabs: the first tab's are gone, the third's are now under 1.
        QVERIFY(!w->tabSessions.count(0) || w->tabSessions[0].empty());
        // The size is checked before the first element is read.
        QCOMPARE(w->tabSessions[1].size(), std::size_t(1));
        QCOMPARE(w->tabSessions[1][0].sessionFolder, std::string("s2"));
        QVERIFY(!w->tabSessions.count(2));
        QCOMPARE(openFilePaths[0], work + "/b.txt");
        QCOMPARE(openFilePaths[1], work + "/c.txt");
        QCOMPARE(getFileText(1), kDeck + "c\n");
        QVERIFY(FD->count(1));
        QVERIFY(!FD->count(2) || FD->at(2).empty());
        checkAligned(*w);
        // An id that no tab has must give -1 and not some valid index.
        QCOMPARE(w->tabIndex(12345), -1);
    }

    void windowClose_data()
    {
        // One answer for each of the two edited tabs, in the order they are asked.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("No, No") << QStringList{"No", "No"} << true;
        // The first tab has already been answered when Cancel comes, and the window must still
        // stay open.
        QTest::newRow("No, Cancel") << QStringList{"No", "Cancel"} << false;
        QTest::newRow("Yes, Yes") << QStringList{"Yes", "Yes"} << true;
    }
    void windowClose()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, accepted);
        auto w = build();
        w->onOpenFileStr(file("a.txt", "a\n"));
        w->onOpenFileStr(file("b.txt", "b\n"));
        type(*w, 0, "1");
        type(*w, 1, "2");
        for (const auto& s : answers)
            answer(s);
        // A close event starts out accepted, and the window refuses by ignoring it. Acceptance
        // alone would thus not show that anything was asked; the count of two questions does.
        QCloseEvent ev;
        // sendEvent delivers the event directly and returns after it is handled, so the result can
        // be read at once.
        QApplication::sendEvent(w.get(), &ev);
        QCOMPARE(ev.isAccepted(), accepted);
        QCOMPARE(count("question", "Unsaved changes"), 2);
        if (answers.first() == "Yes")
            QCOMPARE(readFile(work + "/a.txt"), std::string("a\n1\n"));
    }

    // ------------------------------------------------------------ clone

    void clone_data()
    {
        QTest::addColumn<QString>("kind");
        // The number of tabs expected at the end: 1 where the clone takes over the source's tab or
        // fails to open, 2 where it gets its own.
        QTest::addColumn<int>("tabs");
        QTest::newRow("new path replaces the source") << "plain" << 1;
        QTest::newRow("same path") << "same" << 1;
        QTest::newRow("second file of the same clone") << "second" << 1;
        QTest::newRow("source inside the program folder") << "program" << 1;
        // Replacing this tab would throw away the edits, so the clone must open beside it.
        QTest::newRow("source has unsaved edits") << "edited" << 2;
        QTest::newRow("source tab closed") << "closed" << 2;
        QTest::newRow("clone unreadable") << "missing" << 1;
    }
    // Whatever the case, the source stays on the disk as it was.
    void clone()
    {
        QFETCH(QString, kind);
        QFETCH(int, tabs);
        auto w = build();
        std::string src = file("src.txt", kDeck);
        if (kind == "program") {
            src = dir + "/src.txt";
            writeFile(src, kDeck);
        }
        const std::string other = file("other.txt", "o\n");
        w->onOpenFileStr(src);
        // In the "same" case the clone's path is the source's own path, so no second file is made.
        const std::string cl = kind == "same" ? src : file("clone1.txt", kDeck + "c1\n");
        if (kind == "edited")
            type(*w, 0, "unsaved");
        if (kind == "closed") {
            w->onOpenFileStr(other);
            // The id is read before the tab is closed and then no longer belongs to any tab. The
            // clone must not take over the tab now at index 0, which holds other.txt, so two tabs
            // remain.
            const int id = w->tabId(0);
            w->onTabClosure(0);
            w->openClone(cl, id);
        } else if (kind == "missing") {
            // This file is never created: the failed opening must leave the source's tab in place.
            w->onOpenFileStr(work + "/none.txt", true, true);
        } else {
            // The third argument marks the opening as a clone, which lets it replace the source's
            // tab.
            w->onOpenFileStr(cl, true, true);
            if (kind == "second") {
                const std::string cl2 = file("clone2.txt", kDeck + "c2\n");
                w->onOpenFileStr(cl2, true, true);
                // The second clone takes over the tab of the first, but the first one's file must
                // stay on the disk.
                QVERIFY(fs::exists(cl));
                QCOMPARE(openFilePaths[0], cl2);
            }
        }
        QCOMPARE(readFile(src), kDeck);
        QCOMPARE(w->tabs()->count(), tabs);
        if (kind == "plain") {
            QCOMPARE(w->tabs()->tabText(0), QStringLiteral("clone1.txt"));
            QCOMPARE(textOf(*w, 0), kDeck + "c1\n");
            QCOMPARE(w->lastCopies[0], cl);
        }
        checkAligned(*w);
    }

    // ------------------------------------------------------------ example

    void example_data()
    {
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opens");
        // Whether the copy equals the sample afterwards; this is also true where the copy was
        // identical from the start.
        QTest::addColumn<bool>("replaced");
        QTest::newRow("none there") << "none" << "" << true << true;
        QTest::newRow("identical") << "same" << "" << true << true;
        QTest::newRow("different, Yes") << "diff" << "Yes" << true << true;
        QTest::newRow("different, No") << "diff" << "No" << false << false;
    }
    void example()
    {
        QFETCH(QString, present);
        QFETCH(QString, answer);
        QFETCH(bool, opens);
        QFETCH(bool, replaced);
        const std::string sample = dir + "/Sample/example.orv";
        const std::string root = work + "/root";
        fs::create_directories(root);
        // The example is copied into the root folder, so the test points this global at an empty
        // folder of its own. The path ends in a slash.
        rootPath = root + "/";
        const std::string copy = root + "/example.orv";
        if (present == "same")
            writeFile(copy, readFile(sample));
        if (present == "diff")
            writeFile(copy, "mine\n");
        auto w = build();
        // The file chooser comes first and takes the sample's path; the Yes or No for an existing
        // copy comes after it.
        this->answer(QString::fromStdString(sample));
        if (!answer.isEmpty())
            this->answer(answer);
        w->onOpenExample();
        QCOMPARE(w->tabs()->count(), opens ? 1 : 0);
        QCOMPARE(readFile(copy) == readFile(sample), replaced);
        // The question may be asked only when overwriting would change something, so an identical
        // copy is handled without it.
        QCOMPARE(count("question", "Open Example File"), present == "diff" ? 1 : 0);
        if (opens)
            QCOMPARE(openFilePaths[0], copy);
        rootPath = dir + "/";
    }

    // ------------------------------------------------------------ highlighting

    void regexAdj_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("dot and minus") << "a.b-c" << "a\\.b\\-c";
        QTest::newRow("braces stay") << "{x}" << "{x}";
        // Each of the fourteen characters gets one backslash before it. The backslash in the input
        // becomes two; a replacement made character by character could escape the added ones
        // again.
        QTest::newRow("all fourteen") << "*\\/()[].|?+^$-" << "\\*\\\\\\/\\(\\)\\[\\]\\.\\|\\?\\+\\^\\$\\-";
        QTest::newRow("delimiters") << "|:" << "\\|:";
    }
    void regexAdj()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(Orvell::regexAdj(in), out);
    }

    void styleFiles_data()
    {
        // The list for extension inp is stored under the key asinp. No list, an empty list and an
        // unreadable configuration all fall back to the same default name.
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("list for inp") << "{HighlighterStyles: {asinp: [\"a.txt\", \"b.txt\"]}}" << "inp"
                                      << QStringList{"a.txt", "b.txt"};
        QTest::newRow("no list") << "{HighlighterStyles: {}}" << "inp" << QStringList{"orvell_syntax.txt"};
        QTest::newRow("empty list") << "{HighlighterStyles: {asinp: []}}" << "inp" << QStringList{"orvell_syntax.txt"};
        QTest::newRow("broken configuration") << "{HighlighterStyles: [" << "inp" << QStringList{"orvell_syntax.txt"};
    }
    void styleFiles()
    {
        QFETCH(QString, config);
        QFETCH(QString, ext);
        QFETCH(QStringList, names);
        auto w = build();
        // Written after the window is built, so the list must be read at the time of the call.
        writeFile(dir + "/configs/UsrConfig.json", config.toStdString());
        QStringList got;
        for (const auto& n : w->GetStyleFiles(ext.toStdString()))
            got << QString::fromStdString(n);
        QCOMPARE(got, names);
    }

    void checkHighlighterFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("correct");
        QTest::newRow("shipped style") << "shipped" << true;
        QTest::newRow("broken style") << "broken" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("unreadable") << "unreadable" << false;
        // The test returns before it uses the expected value of this row.
        QTest::newRow("cancelled") << "cancel" << true;
    }
    void checkHighlighterFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, correct);
        auto w = build();
        std::string p = dir + "/syntax/orvell_syntax.txt";
        if (kind == "folder")
            p = work;
        if (kind == "broken") {
            p = work + "/broken.txt";
            // The style names a colour, and the rule a type, that the checker is expected to
            // reject.
            writeFile(p, "@STYLE\nred * * * nocolour *\n@STATIC\n1 red NOSUCHTYPE\n");
        }
        if (kind == "unreadable") {
            p = work + "/style.txt";
            writeFile(p, readFile(dir + "/syntax/orvell_syntax.txt"));
            ::chmod(p.c_str(), 0000);
            // Permission bits do not stop root, so there a path with no file behind it takes over
            // the role of the unreadable file.
            if (::access(p.c_str(), R_OK) == 0)   // root reads it all the same
                p = work + "/gone.txt";
        }
        answer(kind == "cancel" ? QString() : QString::fromStdString(p));
        // Cleared after the window is built, so that record 0 is the file chooser itself.
        boxes->records.clear();
        w->CheckHighlighterFile();
        if (kind == "cancel") {
            // After a cancelled chooser no verdict may follow; the chooser is the only box.
            QCOMPARE(boxes->records.size(), std::size_t(1));
            return;
        }
        QCOMPARE(boxes->records[0].text, QString::fromStdString(rootPath));   // starts in the root folder
        const auto& r = boxes->records.back();
        QCOMPARE(r.title, QStringLiteral("File Check"));
        // The blank before the word matters: a text ending in "incorrect" does not end in "
        // correct".
        QCOMPARE(r.text.endsWith(" correct"), correct);
    }

    void staticSwitchColoursCurrentOnly()
    {
        auto w = build();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->onOpenFileStr(file("a.txt", kDeck));
        w->onOpenFileStr(file("b.txt", kDeck));
        // The highlighter applies its formats from the event loop.
        auto formats = [&](int i) { return editorOf(*w, i)->document()->firstBlock().layout()->formats().size(); };
        // Counts the format ranges on the first line, the block marker, so any colouring of it
        // gives more than zero. Both tabs must be coloured before the switch, or the later checks
        // would show nothing.
        ORV_TRY_VERIFY(formats(0) > 0);
        ORV_TRY_VERIFY(formats(1) > 0);
        // The second file was opened last, so tab 1 is the current one.
        w->onStaticHighlight(false);
        ORV_TRY_COMPARE(formats(1), 0);
        QVERIFY(formats(0) > 0);   // not current: untouched until it is coloured again
        QVERIFY(!w->ui.actionStatic->isChecked());
        w->onStaticHighlight(true);
        ORV_TRY_VERIFY(formats(1) > 0);
    }

    void brokenStyleFileReportedOnce()
    {
        auto w = build();
        // Replaced after the window is built and before the file is opened, so the broken style is
        // met during the opening. Several lines are wrong, yet a single message and a single box
        // are expected.
        writeFile(dir + "/syntax/orvell_syntax.txt", "[styles]\nnot a style line at all\n[blocktypes]\n???\n");
        const std::size_t before = messageList->size();
        w->onOpenFileStr(file("a.txt", kDeck));
        int he000 = 0;
        for (std::size_t k = before; k < messageList->size(); ++k)
            if ((*messageList)[k].find("Syntax highlighting errors") != std::string::npos)
                ++he000;
        QCOMPARE(he000, 1);
        QCOMPARE(count("warning", "Highlight error"), 1);
        // Errors in the style must not stop the file from opening.
        QCOMPARE(w->tabs()->count(), 1);
        checkAligned(*w);
    }

    // The macro-name patterns take the file's own delimiters; without a
    // usable "delim" block they keep the default ones.
    void macroNamePatterns_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("pattern");
        // The pattern has three groups: the line start or a delimiter, the name, and the line end
        // or a delimiter. The default delimiters are tab, blank, comma and semicolon.
        QTest::newRow("default") << "" << "(^|[\t ,;])(length)($|[\t ,;])";
        QTest::newRow("delim block | and :") << "@@format delim=\"|:\"\n" << "(^|[\\|:])(length)($|[\\|:])";
        QTest::newRow("empty delim block") << "@@format delim=\"\"\n" << "(^|[\t ,;])(length)($|[\t ,;])";
    }
    void macroNamePatterns()
    {
        QFETCH(QString, format);
        QFETCH(QString, pattern);
        auto w = build();
        std::string deck = kDeck;
        // The format block goes between the header and "@@mtype". With an empty format nothing is
        // inserted and the deck keeps the default delimiters.
        deck.insert(deck.find("@@mtype"), format.toStdString());
        w->onOpenFileStr(file("d.txt", deck));
        QCOMPARE(w->tabs()->count(), 1);
        QCOMPARE(count("warning", "Text Error"), 0);
        const SyntaxDef& def = w->highlighters[0]->syntaxDefs().front();
        const auto it = def.literals.find("_editVars_");
        // Must come before the iterator is used below; a failure returns from the test.
        QVERIFY(it != def.literals.end());
        QCOMPARE(it->second.patterns.size(), std::size_t(1));
        QCOMPARE(it->second.patterns[0].pattern(), pattern);
        // The name's own group is coloured, not the delimiters around it.
        QCOMPARE(it->second.group, 2);
    }

    // A tab edited to a text without macro names colours none of the earlier
    // text's: its name patterns are those of a fresh tab of that text.
    void macroNamePatternsFollowTheText()
    {
        auto w = build();
        std::string deck = kDeck;
        // Adds a second macro defined by calculation, so both name lists checked below have an
        // entry before the text is replaced.
        deck.insert(deck.find("@@datafile"), "@@math\ntwice = length*2\n");
        w->onOpenFileStr(file("d.txt", deck));
        // Both names still occur here as ordinary words, but nothing defines them any more.
        const std::string plain = "@@orvell type=auto ext=txt\n@@end\nlength twice\n";
        editorOf(*w, 0)->setPlainText(QString::fromStdString(plain));
        // The new text is so far only in the editor; this reads the symbols again from it.
        w->reloadSymbols();
        // A fresh tab of the same text is the yardstick, so the test does not depend on how an
        // empty list of names is stored.
        w->onOpenFileStr(file("e.txt", plain));
        QCOMPARE(w->tabs()->count(), 2);
        // Puts the group number and all patterns into one list, so that one comparison covers
        // them. A missing entry gives just "-1" and differs from an existing entry without
        // patterns.
        auto literal = [&](int tab, const char* name) {
            const SyntaxDef& def = w->highlighters[static_cast<std::size_t>(tab)]->syntaxDefs().front();
            const auto it = def.literals.find(name);
            QStringList out{QString::number(it == def.literals.end() ? -1 : it->second.group)};
            if (it != def.literals.end())
                for (const QRegularExpression& re : it->second.patterns)
                    out << re.pattern();
            return out;
        };
        for (const char* name : {"_editVars_", "_mathVars_"})
            QCOMPARE(literal(0, name), literal(1, name));
    }

    // The shipped colours at chosen places of the example: the character at
    // offset in the first occurrence of `at` on the line starting with `line`;
    // "none" where nothing colours it; bold 1 or 0, -1 where the style
    // inherits it from the rules applied before on the line.
    void exampleFormats_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("bold");
        QTest::newRow("block marker") << "@@orvell type=auto" << "@@orvell" << 0 << "#00007f" << 1;
        QTest::newRow("header parameters") << "@@orvell type=auto" << "type" << 0 << "#7f007f" << 0;
        QTest::newRow("directive") << "@if macro=count" << "@if" << 0 << "#c00000" << 1;
        QTest::newRow("number") << "2, length, 0.0" << "2" << 0 << "#a0522d" << 0;
        QTest::newRow("macro name") << "2, length, 0.0" << "length" << 0 << "#006400" << 1;
        QTest::newRow("macro name at the line end") << "material count" << "count" << 0 << "#006400" << 1;
        QTest::newRow("inline expression in the body") << "Cantilever beam {title}" << "{title}" << 0 << "#0000ff"
                                                       << -1;
        // Each expression on its own: the text between two is not one.
        QTest::newRow("inline ends at its brace") << "Cantilever beam {title}" << "}: " << 1 << "none" << 0;
        // Offset 1 skips the blank and points at the "l" of length.
        QTest::newRow("macro between two inlines") << "Cantilever beam {title}" << " length " << 1 << "#006400"
                                                   << 1;
        QTest::newRow("second inline") << "Cantilever beam {title}" << "{round(step" << 0 << "#0000ff" << -1;
        // Offset 2 skips the brace and the blank and points at the "m".
        QTest::newRow("after the last inline") << "Cantilever beam {title}" << "} m." << 2 << "none" << 0;
        // Inside the data-file block, before and after its directive lines.
        QTest::newRow("inline in a data block") << "** {title.upper()}" << "{title" << 0 << "#0000ff" << -1;
        QTest::newRow("inline after a directive in a data block") << "*ELEMENT size {step}" << "{step}" << 0
                                                                  << "#0000ff" << -1;
        // Offset 6 is the first digit of 0.1. Inside an expression it must take the expression's
        // colour and not that of a number.
        QTest::newRow("call in a data block") << "** area of the first section" << "{area(0.1)}" << 6
                                              << "#0000ff" << -1;
        // The name, not its delimiters.
        QTest::newRow("comma after a macro name") << "2, length, 0.0" << "length," << 6 << "none" << 0;
        // Offset 1 is the blank between the comma and the name.
        QTest::newRow("blank before a macro name") << "2, length, 0.0" << ", length" << 1 << "none" << 0;
    }
    void exampleFormats()
    {
        QFETCH(QString, line);
        QFETCH(QString, at);
        QFETCH(int, offset);
        QFETCH(QString, colour);
        QFETCH(int, bold);
        auto w = build();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->onOpenFileStr(dir + "/Sample/example.orv");
        QTextDocument* doc = editorOf(*w, 0)->document();
        QTextBlock b = doc->begin();
        // Stops at the first line that starts with the text; if there is none the block becomes
        // invalid and the next check fails.
        while (b.isValid() && !b.text().startsWith(line))
            b = b.next();
        QVERIFY2(b.isValid(), qPrintable(line));
        const int col = b.text().indexOf(at) + offset;
        // Checked before the column is used, because a text not found would give -1 plus the
        // offset.
        QVERIFY2(b.text().indexOf(at) >= 0, qPrintable(at));
        QString got = "none";
        bool gotBold = false;
        auto colourAt = [&] {
            got = "none";
            // A range covers start up to, but not including, start plus length. With several
            // ranges over the column the last one decides.
            for (const QTextLayout::FormatRange& r : b.layout()->formats())
                if (col >= r.start && col < r.start + r.length) {
                    got = r.format.foreground().color().name();
                    gotBold = r.format.fontWeight() > QFont::Normal;
                }
            return got;
        };
        // Highlighting follows from the event loop.
        ORV_TRY_COMPARE(colourAt(), colour);
        // The value -1 means that the weight is not fixed by the style, so it is not compared.
        if (bold >= 0)
            QCOMPARE(gotBold, bold == 1);
    }

    // With dynamic colouring the @if section holding the cursor is marked,
    // and only while the cursor is there.
    void dynamicMarksTheCursorBlock()
    {
        auto w = build();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->onOpenFileStr(dir + "/Sample/example.orv");
        w->onDynamicHighlight(true);
        QVERIFY(w->ui.actionDynamic->isChecked());
        QPlainTextEdit* e = editorOf(*w, 0);
        // The two lines are kept as blocks, which stay valid because the test moves the cursor but
        // does not change the text.
        const QTextBlock inside = e->document()->find("** fine mesh of count elements").block();
        const QTextBlock outside = e->document()->find("*NODE").block();
        // The mark is recognised by its background colour, so the colours of static highlighting
        // do not count.
        auto marked = [](const QTextBlock& b) {
            for (const QTextLayout::FormatRange& r : b.layout()->formats())
                if (r.format.background().color() == QColor("#fff8dc"))
                    return true;
            return false;
        };
        // A cursor made from a block stands at its start, which puts it inside the @if section.
        QTextCursor c(inside);
        e->setTextCursor(c);
        ORV_TRY_VERIFY(marked(inside));
        QVERIFY(!marked(outside));
        e->setTextCursor(QTextCursor(outside));
        ORV_TRY_VERIFY(!marked(inside));
        w->onDynamicHighlight(false);
        dynamicHighlightOn = false;
    }

    // An opening colours each line once: the literals are in place before
    // the one pass, and no delayed pass follows it.
    void openingColoursInOnePass()
    {
        auto w = build();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        std::string deck = kDeck;
        for (int i = 0; i < 40; ++i)
            deck += "1, length, 2.0\n";
        // Lines traced before this opening would add to the count, so the trace file is removed
        // just before it.
        fs::remove(logPath + "/hishtLight.txt");
        w->onOpenFileStr(file("a.txt", deck));
        // Each newline in the trace counts as one coloured line.
        auto tracedLines = [&] {
            const std::string trace = readFile(logPath + "/hishtLight.txt");
            return static_cast<int>(std::count(trace.begin(), trace.end(), '\n'));
        };
        // The deck has 9 lines and 40 are added; the final newline leaves one more empty block, so
        // 50 are expected. A second pass would bring the trace to 100.
        const int lines = editorOf(*w, 0)->document()->blockCount();
        ORV_TRY_COMPARE(tracedLines(), lines);
        // Room for a delayed second pass (a zero timer) to show.
        QTest::qWait(50);
        // The waiting comparison above stops as soon as the count fits, so it is compared again
        // after the pause.
        QCOMPARE(tracedLines(), lines);
    }

    // A style file edited while the program runs colours the next tab; the
    // open tab keeps what it was built with.
    void editedStyleFileShowsInTheNextTab()
    {
        auto w = build();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->onOpenFileStr(file("a.txt", kDeck));
        std::string style = readFile(dir + "/syntax/orvell_syntax.txt");
        const auto at = style.find("#a0522d");
        QVERIFY(at != std::string::npos);
        // Replaces the first occurrence of the colour; both codes are seven characters long.
        style.replace(at, 7, "#123456");
        writeFile(dir + "/syntax/orvell_syntax.txt", style);
        w->onOpenFileStr(file("b.txt", kDeck));
        // Finds the colour of the number in "length 2.5", which starts at column 7 of its line.
        auto numberColour = [&](int tab) {
            const QTextBlock b = editorOf(*w, tab)->document()->find("length 2.5").block();
            const int col = b.text().indexOf("2.5");
            for (const QTextLayout::FormatRange& r : b.layout()->formats())
                if (col >= r.start && col < r.start + r.length)
                    return r.format.foreground().color().name();
            return QString("none");
        };
        // The new tab's formats arrive from the event loop, so this waits. The old tab is compared
        // afterwards and must still show the colour it was built with.
        ORV_TRY_COMPARE(numberColour(1), QString("#123456"));
        QCOMPARE(numberColour(0), QString("#a0522d"));
    }

    // Runs once after the last test and takes the scripted service out of the shared registration.
    void cleanupTestCase() { BoxService::install(nullptr); }
};

// Supplies main with the application object that widgets need. The include below it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FilesTest)
#include "tst_files.moc"
