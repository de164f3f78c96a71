// A file expanded in any room of the program after another tab was parsed
// gives what it gives alone: its inline and comment marks, directive
// character, output type, job, doc blocks, charts and tolerances are its own.
// Through the real window offscreen, its macro editor, the shipped example
// processor and the real embedded Python; console mode as the program runs it.
#include "mwtest.h"

#include "app/console.h"
#include "core/globals.h"
#include "core/logger.h"
#include "highlight/orvhighlight.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "macro/pyengine.h"
#include "macrotables.h"
#include "mainwindow/Orvell.h"
#include "pyenv.h"
#include "testutil.h"
#include "windows/macrowindow.h"
#include "windows/ui_macrowindow.h"

#include <QInputDialog>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

using namespace mwtest;
namespace fs = std::filesystem;

namespace {

// A processor that waits (30 s at most) for the test's "go" in its folder,
// then runs the example processor.
const char* const kWaitGo = "#!/bin/sh\nn=0\nwhile [ ! -e \"$1/go\" ] && [ $n -lt 600 ]; do\n"
                            "  sleep 0.05; n=$((n + 1))\ndone\n"
                            "exec /bin/sh \"$(dirname \"$0\")/example.sh\" \"$@\"\n";

// The lines an @include brings: each holds a comment mark of one form.
const char* const kIncluded = "x = 1 // slashes\ny = 2 # hash\n";

// One deck per header form: each sets its own of the settings a parse
// keeps (the plain one none), the rest as a fresh program has them; an
// inline expression calls a function of its own func block.
std::string deck(const std::string& form, const std::string& include, const std::string& processor)
{
    if (form == "no directive character")
        return "@@format inline=\"<< >>\" comm=\"#_@/* @*/\"\nwidth {w*2}\n@@job id=J2\nplain text\n";
    const bool angled = form == "inline marks";
    const std::string st = angled ? "<<" : "{";
    const std::string en = angled ? ">>" : "}";
    // A format line goes first: after a block's opening line it would be
    // that block's line.
    std::string text;
    if (angled)
        text += "@@format inline=\"<< >>\"\n";
    if (form == "comment marks")
        text += "@@format comm=\"#_@/* @*/\"\n";
    text += std::string("@@orvell type=") + (form == "output type" ? "multy" : "mono") + " ext=txt\n";
    const bool run = form == "run values";
    if (run)
        text += "@@job id=J1 name=beam tag1=a\n";
    text += run ? "@@mtype itol=2,0,4,2 rtol=0.01,0,4,2\n" : "@@mtype\n";
    text += "side real\nw int\n@@edit\nside 10.123456 \" side, mm\nw 3 \" width\n@@math\narea = side*w\n"
            "@@func\ndef twice(v):\n    return v*2\n@@param\nside\nw\n@@list\nside 10.5 20.25\n@@batch\n"
            "@@proc default=1\n1 " + processor + " E\n";
    if (run)
        text += "@@chart num=3 name=Stress\nside \xC2\xABSide\xC2\xBB\n@@doc num=2 tag=T dofile=1\ndoc " + st +
                "side" + en + "\n";
    if (form == "output type")
        text += "@@datafile_1 ext=inp comm=**\none " + st + "side*2" + en + " side\n@include file=" + include +
                "\n@@datafile_2 ext=dat\ntwo " + st + "w*2" + en + "\n";
    text += "@@end\n";
    if (angled)
        text += "Point(1) = {0, 0, 0, 1};\n";
    text += "Length = " + st + "side*2" + en + ";\nwidth " + st + "twice(w)" + en + "\nbare side w area\n";
    // Outside a block a directive line would be a block line.
    text += "with @include file=" + include + "\n";
    return text;
}

const QStringList kForms = {"plain", "inline marks", "comment marks", "output type", "run values"};
// The forms another tab may have: a text without a program line has no
// directive character and sets nothing of its own.
const QStringList kOtherForms = kForms + QStringList{"no directive character"};

const QStringList kRooms = {"single run", "single run, the other parsed while it waits", "batch run", "Duplicate",
                            "Clone", "Process", "Process+", "Reload", "console mode"};

bool usesEditor(const QString& room)
{
    return room == "Duplicate" || room == "Clone" || room == "Process" || room == "Process+";
}

// A text without the clock times of its messages and the serials of the
// generated modules, which differ between two windows of one process.
std::string steady(const std::string& text)
{
    static const std::regex clock("[0-9]{2}:[0-9]{2}:[0-9]{2} ");
    static const std::regex module("macroScript[0-9]+");
    return std::regex_replace(std::regex_replace(text, clock, ""), module, "macroScript");
}

// Every file below folder with its text, but what says when or how long.
std::string treeText(const std::string& folder)
{
    static const std::vector<std::string> clocks = {"_start.txt", "_finish.txt", "_path.txt"};
    static const std::vector<std::string> volatileKeys = {"StartTime", "FinishTime", "CalculationTime",
                                                          "SessionSize"};
    if (!fs::exists(folder))
        return "no " + folder + "\n";
    std::vector<std::string> paths;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    std::ostringstream out;
    for (const std::string& path : paths) {
        out << "file " << path.substr(folder.size()) << "\n";
        if (std::find(clocks.begin(), clocks.end(), fs::path(path).filename().string()) != clocks.end())
            continue;
        std::istringstream lines(readFile(path));
        for (std::string line; std::getline(lines, line);)
            if (std::none_of(volatileKeys.begin(), volatileKeys.end(),
                             [&](const std::string& k) { return line.find(k + " : ") != std::string::npos; }))
                out << "  " << steady(line) << "\n";
    }
    return out.str();
}

// The highlighter's literals that a file's text sets, and the colours it
// gives each line.
std::string highlighting(Orvell& w, int tab)
{
    std::ostringstream out;
    OrvHighlight* h = static_cast<std::size_t>(tab) < w.highlighters.size() ? w.highlighters[tab] : nullptr;
    if (!h)
        return "no highlighter\n";
    out << "directive " << h->directiveChar() << "\n";
    for (const SyntaxDef& def : h->syntaxDefs())
        for (const char* name : {"_inlineSt_", "_inlineEnd_", "_commLine_", "_commStart_", "_commEnd_", "_editVars_",
                                 "_mathVars_"}) {
            const auto it = def.literals.find(name);
            out << name << (it == def.literals.end() ? " none" : "");
            if (it != def.literals.end())
                for (const QRegularExpression& p : it->second.patterns)
                    out << " " << p.pattern().toStdString();
            out << "\n";
        }
    auto* editor = qobject_cast<QPlainTextEdit*>(w.tabs()->widget(tab));
    for (QTextBlock b = editor->document()->begin(); b.isValid(); b = b.next()) {
        out << b.blockNumber() << ":";
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            out << " " << r.start << "+" << r.length << " " << r.format.foreground().color().name().toStdString();
        out << "\n";
    }
    return out.str();
}

// Where two outcomes part: the line of each, and both whole.
std::string firstDifference(const std::string& got, const std::string& alone)
{
    std::istringstream a(got), b(alone);
    std::string x, y;
    int line = 1;
    while (true) {
        const bool more = static_cast<bool>(std::getline(a, x));
        const bool moreAlone = static_cast<bool>(std::getline(b, y));
        if (!more && !moreAlone)
            return "no difference";
        if (!more || !moreAlone || x != y)
            return "line " + std::to_string(line) + ": \"" + (more ? x : "<end>") + "\", alone \"" +
                (moreAlone ? y : "<end>") + "\"\n--- got\n" + got + "--- alone\n" + alone;
        ++line;
    }
}

} // namespace

class CrossTabTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    std::string dir;
    std::string work;
    std::shared_ptr<ScriptedBoxService> boxes;
    // What each file gives alone in a fresh program, per room and form.
    std::map<std::pair<QString, QString>, std::string> alone;

    // The boxes and the messages logged since before, and what the room wrote.
    std::string outcome(std::size_t before, const std::string& written)
    {
        std::string out;
        for (const auto& r : boxes->records)
            out += "box " + steady((r.what + ":" + r.title + ": " + r.text).toStdString()) + "\n";
        for (std::size_t i = before; i < messageList->size(); ++i)
            out += "message " + steady((*messageList)[i]) + "\n";
        return out + written;
    }

    // The files of the user's folder but the two decks and the include.
    std::string copies()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(work))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& n : names)
            if (n != "a.orv" && n != "b.orv" && n != "inc.txt")
                out += "copy " + n + "\n" + readFile(work + "/" + n);
        return out;
    }

    // File a of form in room, after a file of the other form was parsed
    // ("" for none: a fresh program with a alone).
    std::string expandIn(const QString& room, const QString& form, const QString& other)
    {
        fs::remove_all(work);
        fs::create_directories(work);
        fs::remove_all(sessionPath);
        // A fresh program: no tab, no settings of an earlier file.
        orvtest::resetMacroTables();
        const bool waits = room.startsWith("single run, the other");
        const std::string include = writeIn(work, "inc.txt", kIncluded);
        const std::string a = writeIn(work, "a.orv", deck(form.toStdString(), include, waits ? "waitgo" : "example"));
        const std::string b = other.isEmpty() ? std::string()
                                              : writeIn(work, "b.orv", deck(other.toStdString(), include, "example"));
        boxes->records.clear();

        if (room == "console mode") {
            // The other file parsed earlier in the process, as a tab would be.
            if (!b.empty()) {
                orvOpen(b, "", "");
                openFilePaths.resize(fileTable.size());
                openFilePaths.back() = b;
                setFileText(static_cast<int>(fileTable.size()) - 1, readFile(b));
                orvUpdate(static_cast<int>(fileTable.size()) - 1, "", false);
            }
            const std::size_t before = messageList->size();
            PythonInterpreter python(PythonInterpreter::AtEnd::Keep);
            const int status = runConsoleFile(ConsoleJob{a, ""}, python);
            return outcome(before, "status " + std::to_string(status) + "\n" + copies());
        }

        Orvell w("");
        w.processors["waitgo"] = ProcInfo(9, "waitgo", "txt", "waitgo.sh", "NONE", "S", "S", 0, 1, {"txt"}, false, "");
        w.onOpenFileStr(a);
        if (w.tabs()->count() != 1)
            return "a not opened";
        QPointer<MacroWindow> editor;
        if (usesEditor(room)) {
            if (room == "Clone")
                w.onCloneFile(false);
            else
                w.onDuplicateFile(false);
            editor = w.lastEditor;
            if (!editor)
                return "no editor";
        }
        const auto parseOther = [&] {
            w.onOpenFileStr(b);
            w.reloadSymbols();
        };
        if (!b.empty() && !waits)
            parseOther();
        // The user comes back to the file; the editor's buttons act on its
        // file whichever tab is current.
        if (!usesEditor(room))
            w.tabs()->setCurrentIndex(0);
        boxes->records.clear();
        const std::size_t before = messageList->size();

        if (room == "single run" || room == "batch run") {
            (room == "single run") ? w.onCalculate(false) : w.onPacketCalculate(false);
            return outcome(before, treeText(sessionPath));
        }
        if (waits) {
            bool acted = false;
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                if (acted || !w.runBusy())
                    return;
                acted = true;
                if (!b.empty())
                    parseOther();
                for (const auto& e : fs::directory_iterator(sessionPath))
                    writeFile(e.path().string() + "/go", "");
            });
            ticker.start(20);
            w.onCalculate(false);
            if (!acted)
                return "the run did not wait";
            // The user's own messages come between the run's.
            return outcome(messageList->size(), treeText(sessionPath));
        }
        if (room == "Duplicate" || room == "Clone") {
            editor->ui->startButton->click();
            std::string tabs;
            for (int i = 0; i < w.tabs()->count(); ++i)
                if (w.tabs()->tabText(i) != "b.orv")
                    tabs += "tab " + w.tabs()->tabText(i).toStdString() + "\n" +
                        qobject_cast<QPlainTextEdit*>(w.tabs()->widget(i))->toPlainText().toStdString() + "\n";
            return outcome(before, copies() + tabs);
        }
        if (room == "Process" || room == "Process+") {
            (room == "Process" ? editor->ui->processButton : editor->ui->processPButton)->click();
            if (room == "Process+") {
                auto* input = qobject_cast<QInputDialog*>(boxes->openDialog.data());
                if (!input)
                    return "no processor choice";
                input->setTextValue("example");
                input->accept();
            }
            return outcome(before, treeText(sessionPath));
        }
        // Reload: the file's own literals in its highlighter.
        w.reloadSymbols();
        return outcome(before, highlighting(w, 0));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        qRegisterMetaType<std::string>("std::string");
        testenv::startPython();
        buildMessageTable();
        dir = layRunProgramFolder(tmp.path().toStdString());
        writeFile(dir + "/processors/static/waitgo.sh", kWaitGo);
        work = dir + "/files/work";
        boxes = freshWindowState();
    }

    // The issue's own files alone: the copy keeps a file's own marks.
    void aloneControl()
    {
        const std::string angled = expandIn("Duplicate", "inline marks", "");
        QVERIFY2(angled.find("Point(1) = {0, 0, 0, 1};\nLength = 20.246912;\nwidth 6\n") != std::string::npos,
                 angled.c_str());
        const std::string plain = expandIn("Duplicate", "plain", "");
        QVERIFY2(plain.find("\nwidth 6\n") != std::string::npos, plain.c_str());
        // Each cut at its own comment mark only.
        QVERIFY2(plain.find("\nx = 1 \ny = 2 # hash\n") != std::string::npos, plain.c_str());
        const std::string hashed = expandIn("Duplicate", "comment marks", "");
        QVERIFY2(hashed.find("\nx = 1 // slashes\ny = 2 \n") != std::string::npos, hashed.c_str());
        const std::string multy = expandIn("Duplicate", "output type", "");
        QVERIFY2(multy.find("copy a-1-param01.inp\none 20.246912 10.1234\nx = 1 \n") != std::string::npos &&
                     multy.find("copy a-2-param01.dat\ntwo 6\n") != std::string::npos,
                 multy.c_str());
        const std::string literals = expandIn("Reload", "inline marks", "");
        QVERIFY2(literals.find("_inlineSt_ <<.*?>>\n") != std::string::npos, literals.c_str());
        // A run reads the file's job, doc block, chart and tolerances.
        const std::string run = expandIn("single run", "run values", "");
        for (const char* part : {"file /001-J1/_doc-002-T.txt", "id : \"J1\"", "Name : \"Stress\"", "bare 10.12 3 30.37\n"})
            QVERIFY2(run.find(part) != std::string::npos, qPrintable(QString(part) + "\n" + run.c_str()));
        const std::string defaults = expandIn("single run", "plain", "");
        QVERIFY2(defaults.find("file /001/a.orv\n  Length = 20.246912;\n  width 6\n  bare 10.1234 3 30.3703\n") !=
                     std::string::npos,
                 defaults.c_str());
    }

    // After an edit whose parse fails, Reload, a run or a copy that parses
    // the text leaves the tab coloured as a fresh tab of that text is: none
    // of the earlier text's marks or names.
    void failedParseColoursAsAFreshTab_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const QString names = "@@orvell type=mono ext=txt\n@@edit\nwidth 3\nside 2\n@@math\narea = width*side\n"
                              "@@end\nwidth side area {width}\n";
        const std::pair<const char*, std::pair<QString, QString>> edits[] = {
            {"inline marks set", {names, "@@format inline=\"<< >>\"\n@@orvell type=mono ext=txt\n@@mtype\n"
                                         "width real\n@@edit\nwidth abc\n@@end\nwidth <<width>> {side} area\n"}},
            {"names gone", {names, "@@orvell type=mono ext=txt\n@@format info=7\n@@edit\nlength 3\n@@end\n"
                                   "width side area {width}\n"}},
            {"comment marks gone", {"@@format comm=\"#_@/* @*/\" inline=\"<< >>\"\n" + names,
                                    "@@orvell type=mono ext=txt\n@@mtype\nw real\n@@edit\nw x\n@@end\n"
                                    "width # side // area <<w>>\n"}},
        };
        for (const char* room : {"Reload", "Calculate", "Duplicate"})
            for (const auto& [name, texts] : edits)
                QTest::newRow(qPrintable(QString("%1: %2").arg(room, name))) << room << texts.first << texts.second;
    }
    void failedParseColoursAsAFreshTab()
    {
        QFETCH(QString, room);
        QFETCH(QString, before);
        QFETCH(QString, after);
        orvtest::resetMacroTables();
        fs::remove_all(work);
        fs::create_directories(work);
        Orvell w("");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.onOpenFileStr(writeIn(work, "a.orv", before.toStdString()));
        qobject_cast<QPlainTextEdit*>(w.tabs()->widget(0))->setPlainText(after);
        boxes->records.clear();
        if (room == "Reload")
            QVERIFY(!w.reloadSymbols());
        else if (room == "Calculate")
            w.onCalculate(false);
        else
            w.onDuplicateFile(false);
        QVERIFY(!boxes->records.empty() && boxes->records.front().title == "Text Error");
        w.onOpenFileStr(writeIn(work, "b.orv", after.toStdString()));
        ORV_TRY_COMPARE(QString::fromStdString(highlighting(w, 0)), QString::fromStdString(highlighting(w, 1)));
    }

    void fileExpandsAsAlone_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("other");
        for (const QString& room : kRooms)
            for (const QString& form : kForms)
                for (const QString& other : kOtherForms)
                    if (other != form)
                        QTest::newRow(qPrintable(room + ": " + form + " after " + other)) << room << form << other;
    }
    void fileExpandsAsAlone()
    {
        QFETCH(QString, room);
        QFETCH(QString, form);
        QFETCH(QString, other);
        const std::pair<QString, QString> key{room, form};
        if (!alone.count(key))
            alone[key] = expandIn(room, form, "");
        const std::string after = expandIn(room, form, other);
        QVERIFY2(after == alone[key], qPrintable(QString::fromStdString(firstDifference(after, alone[key]))));
    }
};

QTEST_MAIN(CrossTabTest)
#include "tst_crosstab.moc"
