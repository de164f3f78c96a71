// A file the program generates for its own use that cannot be written (its
// folder on a full or read-only disk) is named with the reason in every room
// that writes one, and the file's text is never blamed for it. Through the
// real window offscreen, its macro editor and rounding window, the shipped
// example processor, the real embedded Python and real small filesystems.
#include "mwtest.h"

#include "core/globals.h"
#include "core/logger.h"
#include "mainwindow/Orvell.h"
#include "pyenv.h"
#include "platform/paths.h"
#include "runs/recompute.h"
#include "testutil.h"
#include "windows/macrowindow.h"
#include "windows/roundingwindow.h"
#include "windows/ui_macrowindow.h"
#include "windows/ui_roundingwindow.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <set>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using namespace mwtest;
namespace fs = std::filesystem;

namespace {

// A file with edit, math and func lines, a batch plan of two runs and the
// example processor; bad: its math line fails.
std::string deck(bool bad = false)
{
    return std::string("@@orvell type=mono ext=txt\n@@edit\nx 2\n@@math\ny = ") + (bad ? "nosuch" : "x") +
           " * 3\n@@func\ndef twice(v):\n    return v*2\n@@list\nx 1 2\n@@batch\n@@proc default=1\n1 example E\n"
           "@@end\nvalue {twice(y)}\n";
}

// What each room writes into the scripts folder first.
const std::map<QString, QString> kWrites = {
    {"open", "macroScript[0-9]+\\.py"},      {"Reload", "macroScript[0-9]+\\.py"},
    {"single run", "macroScript[0-9]+\\.py"}, {"batch run", "macroScript[0-9]+\\.py"},
    {"Check Values", "macroScript[0-9]+\\.py"}, {"a typed value", "macroCheck\\.py"},
    {"Round", "calculateScript\\.py"},        {"chart", "graph\\.txt"},
    {"Duplicate", "macroScript[0-9]+\\.py"},
};

// Every "Error text :" of the texts is followed by some text: a Python
// failure is never reported without its report.
bool everyErrorTextSaysSomething(const QString& said)
{
    static const QRegularExpression empty("Error text :\\s*($|\\n\\n|\\|)");
    return !empty.match(said).hasMatch();
}

} // namespace

class UnwritableTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    std::string dir;
    std::string scripts;
    std::shared_ptr<ScriptedBoxService> boxes;

    // The boxes shown, the editor's and the rounding window's panels, and the
    // messages logged since before, joined by "|".
    QString said(std::size_t before, MacroWindow* editor, RoundingWindow* rounding) const
    {
        QStringList parts;
        for (const auto& r : boxes->records)
            parts << r.title + ": " + r.text;
        if (editor)
            parts << editor->ui->plainTextEdit->toPlainText();
        if (rounding)
            parts << rounding->ui->messageLabel->text();
        for (std::size_t i = before; i < messageList->size(); ++i)
            parts << QString::fromStdString(MessageWithoutTime((*messageList)[i]));
        return parts.join('|');
    }

    // A fresh scripts folder for this launch below the launch log folder.
    void freshScripts()
    {
        scripts = logPath + "/scripts";
        fs::create_directories(scripts);
        launchScriptsDir = scripts;
    }

    // What a room needs open before it writes: its editor or rounding
    // window, a run for a chart.
    void prepare(const QString& room, Orvell& w, QPointer<MacroWindow>& editor, QPointer<RoundingWindow>& rounding)
    {
        if (room == "Check Values" || room == "a typed value") {
            w.onDuplicateFile(false);
            editor = w.lastEditor;
            QVERIFY(editor);
        } else if (room == "Round") {
            w.onRoundWind();
            rounding = w.findChild<RoundingWindow*>();
            QVERIFY(rounding);
        } else if (room == "chart") {
            w.onCalculate(false);
            QVERIFY2(boxTitles(*boxes) == QStringList{"information:Task Complete"}, qPrintable(said(0, nullptr, nullptr)));
        }
    }

    // The room's step that writes.
    static void act(const QString& room, Orvell& w, const std::string& path, MacroWindow* editor,
                    RoundingWindow* rounding)
    {
        if (room == "open")
            w.onOpenFileStr(path);
        else if (room == "Reload")
            w.reloadSymbols();
        else if (room == "single run")
            w.onCalculate(false);
        else if (room == "batch run")
            w.onPacketCalculate(false);
        else if (room == "Duplicate")
            w.onDuplicateFile(false);
        else if (room == "Check Values")
            editor->ui->checkButton->click();
        else if (room == "a typed value")
            editor->table->item(0, 1)->setText("5");
        else if (room == "Round") {
            rounding->ui->inputLine->setText("2+3");
            emit rounding->ui->inputLine->editingFinished();
        } else {
            w.onGraphCreate("chartProp Example.files", "", 0, false, false);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        qRegisterMetaType<std::string>("std::string");
        testenv::startPython();
        buildMessageTable();
        dir = layRunProgramFolder(tmp.path().toStdString());
        boxes = freshWindowState();
    }

    void cleanup() { launchScriptsDir.clear(); }

    // Each room that writes into this launch's scripts folder, with that
    // folder, or the whole launch log folder around it, taking no file: its
    // box or panel names the file and why, no Python error is reported in
    // its place, and no run starts.
    void eachRoomNamesTheFileItCannotWrite_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("state");
        for (const char* state :
             {"scripts folder full", "scripts folder read-only", "log folder full", "log folder read-only"})
            for (const auto& [room, file] : kWrites)
                QTest::newRow(qPrintable(room + ", " + state)) << room << QString(state);
    }
    void eachRoomNamesTheFileItCannotWrite()
    {
        QFETCH(QString, room);
        QFETCH(QString, state);
        const bool root = ::geteuid() == 0;
        if (!root && state != "scripts folder read-only")
            QSKIP("a full or read-only disk needs a small tmpfs mounted, which needs root");
        fs::remove_all(sessionPath);
        const std::string launch = logPath;
        const auto restore = qScopeGuard([&] {
            logPath = launch;
            setProgramLogPath(logPath + "/program_log.txt");
        });
        // The log folder's own disk, or the scripts folder's.
        static int launches = 0;
        logPath = dir + "/logs/launch-" + std::to_string(++launches);
        fs::create_directories(logPath);
        setProgramLogPath(logPath + "/program_log.txt");
        const bool wholeLog = state.startsWith("log folder");
        std::unique_ptr<orvtest::SmallDisk> disk;
        if (wholeLog) {
            disk = std::make_unique<orvtest::SmallDisk>(logPath);
            QVERIFY2(disk->mounted(), disk->why().c_str());
        }
        freshScripts();
        if (!wholeLog && root) {
            disk = std::make_unique<orvtest::SmallDisk>(scripts);
            QVERIFY2(disk->mounted(), disk->why().c_str());
        }
        const std::string cause = state.endsWith("full") ? "No space left on device"
                                  : root                 ? "Read-only file system"
                                                         : "Permission denied";
        const auto takeNoFile = [&] {
            if (!state.endsWith("full"))
                return root ? disk->readOnly() : ::chmod(scripts.c_str(), 0555) == 0;
            // What the disk holds goes first: a file the room rewrites (a
            // module, a trace) then frees no page for what it writes next.
            std::vector<fs::path> files;
            for (const auto& e : fs::recursive_directory_iterator(wholeLog ? logPath : scripts))
                if (e.is_regular_file() && e.path().filename() != ".filled")
                    files.push_back(e.path());
            for (const fs::path& f : files)
                fs::remove(f);
            return disk->leaveFree(0);
        };
        const auto unmount = qScopeGuard([&] {
            if (!root)
                ::chmod(scripts.c_str(), 0755);
            disk.reset();
        });

        boxes->records.clear();
        Orvell w("");
        const std::string path = writeIn(dir + "/files", "u.orv", deck());
        if (room == "open") {
            QVERIFY(takeNoFile());
        } else {
            w.onOpenFileStr(path);
            QCOMPARE(w.tabs()->count(), 1);
        }
        QPointer<MacroWindow> editor;
        QPointer<RoundingWindow> rounding;
        prepare(room, w, editor, rounding);
        if (QTest::currentTestFailed())
            return;
        boxes->records.clear();
        if (room != "open")
            QVERIFY(takeNoFile());
        const std::size_t before = messageList->size();

        act(room, w, path, editor, rounding);

        const QString text = said(before, editor, rounding);
        const QRegularExpression named(
            "Unable to write file " + QRegularExpression::escape(QString::fromStdString(scripts)) + "/" +
            kWrites.at(room) + " : " + QRegularExpression::escape(QString::fromStdString(cause)));
        QVERIFY2(named.match(text).hasMatch(), qPrintable(text));
        // The file's text is not blamed: no Python failure stands in its
        // place, and no box says the text is in error.
        for (const char* blame : {"Error while reading source data", "Error during operation", "Text Error"})
            QVERIFY2(!text.contains(blame), qPrintable(text));
        QVERIFY2(!boxTitles(*boxes).contains("information:Task Complete"), qPrintable(text));
        if (room.endsWith("run")) {
            QVERIFY2(!fs::exists(sessionPath + "/001"), qPrintable(text));
        }
        if (rounding) {
            QVERIFY(rounding->ui->resLine->text().isEmpty());
        }
        if (editor)
            editor->close();
    }

    // Every file the rooms generate in the scripts folder, with a link to a
    // file elsewhere, a FIFO or a folder at its name: the room names the file
    // and why, and the link, its file, the FIFO and the folder stay as they
    // were: nothing is written through a link or into the way. The file's
    // module, whose name each parse clears, is written there as a file.
    void generatedFilesAreTheirOwn_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        const std::pair<const char*, const char*> writers[] = {
            {"Reload", "macros_edit.py"},
            {"single run", "the file's module"},
            {"single run", "macros_edit.py"},
            {"batch run", "the file's module"},
            {"Duplicate", "edit_script.py"},
            {"a typed value", "macroCheck.py"},
            {"Round", "calculateScript.py"},
            {"chart", "graph.txt"},
        };
        for (const char* kind : {"link", "FIFO", "folder"})
            for (const auto& [room, name] : writers)
                QTest::newRow(qPrintable(QString("%1, %2, %3").arg(room, name, kind))) << room << name << kind;
    }
    void generatedFilesAreTheirOwn()
    {
        QFETCH(QString, room);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        fs::remove_all(sessionPath);
        freshScripts();
        const auto clear = qScopeGuard([&] { fs::remove_all(scripts); });
        boxes->records.clear();
        Orvell w("");
        const std::string path = writeIn(dir + "/files", "g.orv", deck());
        w.onOpenFileStr(path);
        QCOMPARE(w.tabs()->count(), 1);
        QPointer<MacroWindow> editor;
        QPointer<RoundingWindow> rounding;
        prepare(room, w, editor, rounding);
        if (QTest::currentTestFailed())
            return;
        boxes->records.clear();

        // The names in the way.
        std::vector<std::string> names;
        if (name == "the file's module") {
            // The one the open wrote.
            for (const auto& e : fs::directory_iterator(scripts))
                if (e.path().filename().string().rfind("macroScript", 0) == 0)
                    names.push_back(e.path().filename().string());
            QCOMPARE(names.size(), std::size_t(1));
        }
        else
            names = {name.toStdString()};
        fs::create_directories(dir + "/elsewhere");
        const std::string outside = writeIn(dir + "/elsewhere", "kept.txt", "kept\n");
        for (const std::string& n : names) {
            const std::string at = scripts + "/" + n;
            fs::remove_all(at);
            if (kind == "link")
                fs::create_symlink(outside, at);
            else if (kind == "FIFO")
                QCOMPARE(::mkfifo(at.c_str(), 0644), 0);
            else
                fs::create_directory(at);
        }
        const std::size_t before = messageList->size();
        act(room, w, path, editor, rounding);

        const QString text = said(before, editor, rounding);
        QStringList alternatives;
        for (const std::string& n : names)
            alternatives << QRegularExpression::escape(QString::fromStdString(n));
        const QRegularExpression named("Unable to write file " +
                                       QRegularExpression::escape(QString::fromStdString(scripts)) + "/(" +
                                       alternatives.join('|') + ") : " +
                                       (kind == "link" ? "it is a link" : "it is not a regular file"));
        QCOMPARE(QString::fromStdString(readFile(outside)), QStringLiteral("kept\n"));
        if (name == "the file's module") {
            // Its own name, which each parse clears: the module is written there anew.
            QVERIFY(fs::is_regular_file(fs::symlink_status(scripts + "/" + names.front())));
            return;
        }
        QVERIFY2(named.match(text).hasMatch(), qPrintable(text));
        for (const std::string& n : names) {
            const fs::file_status st = fs::symlink_status(scripts + "/" + n);
            QCOMPARE(st.type(), kind == "link"   ? fs::file_type::symlink
                                : kind == "FIFO" ? fs::file_type::fifo
                                                 : fs::file_type::directory);
            if (kind == "folder")
                QVERIFY(fs::is_empty(scripts + "/" + n));
        }
        if (editor)
            editor->close();
    }

    // Every fill level of the scripts folder's disk, from none free up to
    // enough, for a file opened and run once or in a batch, and for a file
    // whose math fails: each level completes, or fails naming a file of the
    // scripts folder and "No space left on device", or (the failing math)
    // with Python's own report; never with an empty report. Each module the
    // room writes is the one that fails at some level.
    void everyFillLevelNamesWhatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("bad");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("single run") << "single run" << false << QStringList{"macroScript"};
        QTest::newRow("batch run") << "batch run" << false
                                   << QStringList{"macroScript"};
        QTest::newRow("failing math") << "single run" << true << QStringList{"macroScript"};
    }
    void everyFillLevelNamesWhatCannotBeWritten()
    {
        QFETCH(QString, room);
        QFETCH(bool, bad);
        QFETCH(QStringList, named);
        if (::geteuid() != 0)
            QSKIP("a full disk needs a small tmpfs mounted, which needs root");
        freshScripts();
        orvtest::SmallDisk disk(scripts);
        QVERIFY2(disk.mounted(), disk.why().c_str());
        const QRegularExpression unwritten("Unable to write file " +
                                           QRegularExpression::escape(QString::fromStdString(scripts)) +
                                           "/([^ ]+) : No space left on device");
        std::set<QString> seenNames;
        bool done = false;
        for (int free = 0; free < 12 && !done; ++free) {
            fs::remove_all(sessionPath);
            for (const auto& e : fs::directory_iterator(scripts))
                if (e.path().filename() != ".filled")
                    fs::remove(e.path());
            QVERIFY(disk.leaveFree(free));
            boxes->records.clear();
            const std::size_t before = messageList->size();
            {
                Orvell w("");
                w.onOpenFileStr(writeIn(dir + "/files", "f.orv", deck(bad)));
                if (w.tabs()->count() == 1)
                    room == "batch run" ? w.onPacketCalculate(false) : w.onCalculate(false);
            }
            const QString text = said(before, nullptr, nullptr);
            const QString where = QString("%1 pages free: ").arg(free) + text;
            QVERIFY2(everyErrorTextSaysSomething(text), qPrintable(where));
            bool failed = false;
            for (auto m = unwritten.globalMatch(text); m.hasNext();) {
                QString name = m.next().captured(1);
                seenNames.insert(name.startsWith("macroScript") ? QString("macroScript") : name);
                failed = true;
            }
            if (bad && text.contains("NameError: name 'nosuch' is not defined")) {
                failed = done = true;
                QVERIFY2(text.contains("The error stands at line 5 of f.orv: y = nosuch * 3"), qPrintable(where));
            }
            if (!failed) {
                QVERIFY2(boxTitles(*boxes).contains("information:Task Complete"), qPrintable(where));
                done = true;
            }
        }
        QVERIFY2(done, "nothing completed with 11 pages free");
        for (const QString& name : named)
            QVERIFY2(seenNames.count(name), qPrintable(name + " was never named"));
    }

    // What a user writes beside the file (a copy of the editor, Process's
    // text) and the run's folders, on a full or read-only disk: the box
    // names the file and why, and nothing claims success.
    void writtenOutputsNameTheirCause_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("named");
        QTest::newRow("Duplicate") << "Duplicate"
                                   << "Duplicate file %1/[^ ]+ cannot be created\n[0-9:]* ?Unable to write file %1/[^ ]+ : "
                                      "No space left on device";
        QTest::newRow("Process") << "Process"
                                 << "Duplicate file %1/[^ ]+ cannot be created\n[0-9:]* ?Unable to write file %1/[^ ]+ : "
                                    "No space left on device";
        QTest::newRow("single run") << "single run" << "Unable to write file %1/[^ ]+ : Read-only file system";
        QTest::newRow("batch run") << "batch run" << "Unable to write file %1/[^ ]+ : Read-only file system";
    }
    void writtenOutputsNameTheirCause()
    {
        QFETCH(QString, room);
        QFETCH(QString, named);
        if (::geteuid() != 0)
            QSKIP("a full or read-only disk needs a small tmpfs mounted, which needs root");
        freshScripts();
        const bool run = room.endsWith("run");
        fs::remove_all(sessionPath);
        const std::string folder = run ? sessionPath : dir + "/small";
        fs::create_directories(folder);
        orvtest::SmallDisk disk(folder);
        QVERIFY2(disk.mounted(), disk.why().c_str());
        const std::string path = writeIn(run ? dir + "/files" : folder, "w.orv", deck());
        boxes->records.clear();
        Orvell w("");
        w.onOpenFileStr(path);
        QCOMPARE(w.tabs()->count(), 1);
        QPointer<MacroWindow> editor;
        if (!run) {
            w.onDuplicateFile(false);
            editor = w.lastEditor;
            QVERIFY(editor);
            editor->ui->lineEdit->setText("copy");
        }
        QVERIFY(run ? disk.readOnly() : disk.leaveFree(0));
        boxes->records.clear();
        const std::size_t before = messageList->size();
        if (room == "Duplicate")
            QVERIFY(!editor->onStartTextButton());
        else if (room == "Process")
            QVERIFY(!editor->onStartButton());
        else if (room == "single run")
            w.onCalculate(false);
        else
            w.onPacketCalculate(false);
        const QString text = said(before, nullptr, nullptr);
        const QRegularExpression expected(named.arg(QRegularExpression::escape(QString::fromStdString(folder))));
        QVERIFY2(expected.match(text).hasMatch(), qPrintable(text));
        QVERIFY2(!boxTitles(*boxes).contains("information:Task Complete"), qPrintable(text));
        if (editor)
            editor->close();
    }
};

QTEST_MAIN(UnwritableTest)
#include "tst_unwritable.moc"
