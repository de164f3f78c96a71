// The settings window: entries applied, refused and saved line by line into
// the user configuration of a temporary program folder; the openers.
#include "mwtest.h"
#include "textfit.h"

#include "core/encoding.h"
#include "core/globals.h"
#include "core/logger.h"
#include "libs/config/cfg_parser.h"
#include "libs/config/json5_section.h"
#include "libs/localizer/Localizer.h"
#include "mainwindow/Orvell.h"
#include "platform/errstrings.h"
#include "platform/textfile.h"
#include "windows/roundingwindow.h"
#include "windows/settingswindow.h"
#include "windows/ui_roundingwindow.h"
#include "windows/ui_settingswindow.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <csignal>
#include <filesystem>

using namespace mwtest;

namespace {

std::string lineOf(const std::string& path, int n)
{
    std::vector<std::string> lines;
    orv::readLines(path, lines);
    return static_cast<std::size_t>(n) < lines.size() ? lines[static_cast<std::size_t>(n)] : "<none>";
}

// A null pointer becomes the visible text "<null>", so a string the library does not deliver shows
// up as a failed comparison and not as a crash.
std::string str(const wchar_t* w) { return w ? WStringToUtf8(w) : std::string("<null>"); }

// What start-up reads back: the six launch values through the configuration
// library, the folders resolved below the program folder as start-up does.
struct Launch {
    // The numbers start at -1, which is also the default handed to the library, so a value that
    // was never read cannot pass for a saved 0.
    std::string language, session, log;
    int font = -1, windowFont = -1;
    double scale = -1;
};

// Parses the file on disk anew at each call, so the tests compare what was really saved and not
// what the window holds in memory.
Launch readBack()
{
    Launch l;
    const std::wstring path = Utf8ToWString(programDir + "/configs/UsrConfig.json");
    CfgParser cfg(path.c_str(), L"orvell", L"RU");
    bool found = false, f = false;
    JSON5Section* s = cfg.Section(L"LaunchParams", found, true, true, L"");
    l.language = str(s->ParamString(L"sLanguage", L"", f, L"", false));
    l.font = s->ParamInt(L"iFontSize", -1, f, L"", false);
    l.windowFont = s->ParamInt(L"iWindowFontSize", -1, f, L"", false);
    l.scale = s->ParamDouble(L"rSizeScale", -1, f, L"", false);
    // A relative folder is joined to the program folder, so "sessions" becomes programDir +
    // "/sessions". An absolute path and an empty text pass through as they are.
    auto folder = [](std::string t) { return !t.empty() && t[0] != '/' ? programDir + "/" + t : t; };
    l.session = folder(str(s->ParamString(L"sSessionPath", L"", f, L"", false)));
    l.log = folder(str(s->ParamString(L"sLogPath", L"", f, L"", false)));
    // The section belongs to the caller. It is deleted only after its strings have been copied
    // into the result.
    delete s;
    return l;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so a row starts
// with a fresh window and configuration. Most tests change a cell or press a control, then compare
// four places: the cell, the globals of the running program, the lines of the file and the
// recorded message boxes.
class SettingsWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir tmp;
    // Set anew by init(): the program folder, the path of its configuration file, and the text of
    // that file before a window has touched it. Comparing against the last one proves that nothing
    // was written.
    std::string dir, cfg, shipped;
    std::shared_ptr<ScriptedBoxService> boxes;
    std::unique_ptr<Settingswindow> w;

    // The callback holds its own share of the service, so it stays valid for as long as the window
    // keeps it, even after boxes is pointed at another service. It takes the service current at
    // the call, so boxes must be set before the window is built.
    Settingswindow::WarningBox box()
    {
        std::shared_ptr<BoxService> service = boxes;
        return [service](QWidget* p, const QString& t, const QString& x) {
            service->message(p, BoxKind::Warning, t, x);
        };
    }

    // Column 1 holds the values. Row 0 is driven through languageBox instead, because its value
    // cell carries that combo box as a widget.
    QTableWidgetItem* cell(int row) { return w->propertyTable->item(row, 1); }
    // Data rows are built before init() has laid the folder for the row, so they write {root} and
    // the test body puts the real path in its place.
    QString subst(QString text) { return text.replace("{root}", QString::fromStdString(dir)); }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        buildMessageTable();
        mwtest::loadDictionary(runtimeDir() + "/LANG", "en.txt");
        mwtest::loadDictionary(runtimeDir() + "/LANG", "ru.txt");
        const std::wstring err = Utf8ToWString(runtimeDir() + "/LANG/ERR");
        LoadDict(err.c_str(), L"en.txt");
        // By default this signal ends the process when a write passes the file size limit.
        // Ignored, it lets the write fail with an error the program can report, which
        // failedWrite() depends on.
        std::signal(SIGXFSZ, SIG_IGN);
    }

    void init()
    {
        // The order matters from here on: folder, globals and box service must be in place before
        // the window is built at the end, since its constructor takes its first values from them.
        dir = layProgramFolder(tmp.path().toStdString());
        cfg = dir + "/configs/UsrConfig.json";
        shipped = mwtest::readFile(cfg);
        resetFlags();
        boxes = scriptedBoxes();
        // The keys are the names shown in the language box, the values the codes saved in the
        // file.
        languageCodes = {{"English", "en"}, {"Русский", "ru"}};
        currentLanguage = "en";
        useLanguage("en");
        // The size in force when a font entry is 0. It differs from the 10 and 11 given to the
        // window, so a test can tell which of them was used.
        defaultFontSize = 20;
        sessionPath = dir + "/sessions";
        std::filesystem::create_directories(sessionPath);
        // The folders that entries may name must exist, or they would be refused. The odd names
        // check escaping of quote and backslash and the handling of UTF-8 on the way into the file
        // and back.
        for (const char* sub : {"sess", "qu\"o\\te", "Сеансы", "logs2"})
            std::filesystem::create_directories(dir + "/" + sub);
        w = std::make_unique<Settingswindow>(nullptr, 10, 11, 20, "En", box());
    }

    // The window goes before the next init() replaces the globals and the service it works with.
    void cleanup() { w.reset(); }

    void form()
    {
        QCOMPARE(w->objectName(), QStringLiteral("Settingswindow"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(w->propertyTable->rowCount(), 6);
        QCOMPARE(w->propertyTable->columnCount(), 2);
        QCOMPARE(w->propertyTable->horizontalHeaderItem(0)->text(), QStringLiteral("Property"));
        QCOMPARE(w->propertyTable->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
        QStringList names, values;
        for (int r = 0; r < 6; ++r) {
            names << w->propertyTable->item(r, 0)->text();
            // Enabled and nothing else: a property name can be neither edited nor selected.
            QCOMPARE(w->propertyTable->item(r, 0)->flags(), Qt::ItemIsEnabled);
            values << (r ? cell(r)->text() : QString());
        }
        QCOMPARE(names, QStringList({"Language", "Text Font", "Window Font", "Size Scale", "Session Path", "Log Path"}));
        QCOMPARE(values, QStringList({"", "10", "11", "1.000000", QString::fromStdString(sessionPath),
                                      QString::fromStdString(logPath)}));
        // The language is picked from a box inside the table, so for this row there is no text to
        // compare.
        QCOMPARE(w->propertyTable->cellWidget(0, 1), w->languageBox);
        QCOMPARE(w->languageBox->count(), 2);
        QCOMPARE(w->languageBox->currentText(), QStringLiteral("English"));
        QCOMPARE(w->ui->listWidget->item(0)->text(), QStringLiteral("Launch Properties"));
        QCOMPARE(w->ui->defaultButton->text(), QStringLiteral("Default"));
        // Building the window already puts its two sizes in force, while the file must stay as it
        // was, which the last comparison of this block checks.
        QCOMPARE(textFontSize, 10);
        QCOMPARE(windowFontSize, 11);
        QCOMPARE(w->ui->label->styleSheet(), QStringLiteral(" font-size : 11px "));
        QCOMPARE(w->ui->listWidget->styleSheet(), QStringLiteral(" font-size : 10px "));
        QCOMPARE(mwtest::readFile(cfg), shipped);

        // The table gets the room; the list pane keeps what its text needs.
        w->resize(900, 400);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QList<int> panes = w->ui->splitter->sizes();
        QCOMPARE(panes.size(), 2);
        QVERIFY(panes[0] >= w->ui->listWidget->sizeHintForColumn(0));
        // In a window 900 pixels wide this keeps the list pane below 225 pixels, a quarter of the
        // width.
        QVERIFY(panes[1] > 3 * panes[0]);
    }

    void entries_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("code");   // "" when accepted
        QTest::addColumn<QString>("cellText");
        QTest::addColumn<QString>("written"); // the line after the entry; "" for the file unchanged
        QTest::addColumn<int>("emitted");     // font signals

        // The start of a line as it is saved, two tabs and the key. The expected lines also end in
        // a comma and a blank, because the whole line is compared.
        const QString tf = "\t\tiFontSize :", wf = "\t\tiWindowFontSize :", ss = "\t\trSizeScale :";
        QTest::newRow("font 14") << 1 << "14" << "" << "14" << tf + "14, " << 1;
        QTest::newRow("font 6") << 1 << "6" << "" << "6" << tf + "6, " << 1;
        // Blanks and leading zeros are dropped, and the cell is rewritten to the plain number: "
        // 014 " shows as 14 and is saved as 14.
        QTest::newRow("font 014 in blanks") << 1 << " 014 " << "" << "14" << tf + "14, " << 1;
        // A size is a whole number of pixels written so, never the number a text begins with.
        QTest::newRow("font 12.5") << 1 << "12.5" << "SE001" << "10" << "" << 0;
        QTest::newRow("font 1e1") << 1 << "1e1" << "SE001" << "10" << "" << 0;
        QTest::newRow("font 12x") << 1 << "12x" << "SE001" << "10" << "" << 0;
        QTest::newRow("font +12") << 1 << "+12" << "SE001" << "10" << "" << 0;
        // Below 6 pixels no text can be read.
        QTest::newRow("font 1") << 1 << "1" << "SE001" << "10" << "" << 0;
        QTest::newRow("font 5") << 1 << "5" << "SE001" << "10" << "" << 0;
        // Zero is accepted although it lies below 6: it stands for the default size. The 0 itself
        // is saved and shown, not the size it leads to.
        QTest::newRow("font 0") << 1 << "0" << "" << "0" << tf + "0, " << 1;
        // The sizes end at 99: the window row with 99 is accepted, 100 is refused.
        QTest::newRow("font 100") << 1 << "100" << "SE001" << "10" << "" << 0;
        QTest::newRow("font -5") << 1 << "-5" << "SE001" << "10" << "" << 0;
        QTest::newRow("font abc") << 1 << "abc" << "SE001" << "10" << "" << 0;
        QTest::newRow("font .5") << 1 << ".5" << "SE001" << "10" << "" << 0;
        QTest::newRow("font 1234567") << 1 << "1234567" << "SE001" << "10" << "" << 0;
        QTest::newRow("font 1,5") << 1 << "1,5" << "SE001" << "10" << "" << 0;
        QTest::newRow("window 0.5") << 2 << "0.5" << "SE002" << "11" << "" << 0;
        QTest::newRow("window 1e1") << 2 << "1e1" << "SE002" << "11" << "" << 0;
        QTest::newRow("window 3") << 2 << "3" << "SE002" << "11" << "" << 0;
        QTest::newRow("window 0") << 2 << "0" << "" << "0" << wf + "0, " << 1;
        QTest::newRow("window 99") << 2 << "99" << "" << "99" << wf + "99, " << 1;
        // The upper end of the scale, 10, is still accepted, and 10.5 is not. At the lower end 0
        // is refused while 0.05 passes. A scale entry raises no font signal, hence the 0 in the
        // last column.
        QTest::newRow("scale 10") << 3 << "10" << "" << "10" << ss + "10, " << 0;
        QTest::newRow("scale 10.5") << 3 << "10.5" << "SE003" << "1.000000" << "" << 0;
        QTest::newRow("scale 0") << 3 << "0" << "SE003" << "1.000000" << "" << 0;
        QTest::newRow("scale 0.05") << 3 << "0.05" << "" << "0.05" << ss + "0.05, " << 0;
        // The cell keeps what was typed, but JSON5 allows no leading zero in a number, so the file
        // gets 1.5.
        QTest::newRow("scale 01.5") << 3 << "01.5" << "" << "01.5" << ss + "1.5, " << 0;
        // A hexadecimal float, 1 times 2 to the power -1, is taken as 0.5. JSON5 has no such
        // notation, so the decimal form is written.
        QTest::newRow("scale 0x1p-1") << 3 << "0x1p-1" << "" << "0x1p-1" << ss + "0.5, " << 0;
        // JSON5 accepts a number that begins with its point, so this text is saved just as typed,
        // as are the trailing zeros of the next row.
        QTest::newRow("scale .5") << 3 << ".5" << "" << ".5" << ss + ".5, " << 0;
        QTest::newRow("scale 2.500000") << 3 << "2.500000" << "" << "2.500000" << ss + "2.500000, " << 0;
        QTest::newRow("scale 1,5") << 3 << "1,5" << "SE003" << "1.000000" << "" << 0;
        QTest::newRow("scale inf") << 3 << "inf" << "SE003" << "1.000000" << "" << 0;
        QTest::newRow("session existing") << 4 << "{root}/sess" << "" << "{root}/sess"
                                          << "\t\tsSessionPath :\"{root}/sess\", " << 0;
        // A refused folder puts the one in force back into the cell, written as the full path even
        // where the file holds a relative one.
        QTest::newRow("session missing") << 4 << "{root}/absent" << "SE004" << "{root}/sessions" << "" << 0;
        // Cell and program keep the plain path. In the file the quote gets a backslash before it
        // and the backslash is doubled, since the value stands in a quoted string.
        QTest::newRow("session quote backslash") << 4 << "{root}/qu\"o\\te" << "" << "{root}/qu\"o\\te"
                                                 << "\t\tsSessionPath :\"{root}/qu\\\"o\\\\te\", " << 0;
        // A relative entry stays relative in the cell and in the file. The running program must
        // nevertheless hold the same full path that start-up would resolve, which entries()
        // compares through readBack().
        QTest::newRow("session relative") << 4 << "sess" << "" << "sess" << "\t\tsSessionPath :\"sess\", " << 0;
        QTest::newRow("session non-ASCII") << 4 << "{root}/Сеансы" << "" << "{root}/Сеансы"
                                           << "\t\tsSessionPath :\"{root}/Сеансы\", " << 0;
        QTest::newRow("log missing") << 5 << "{root}/absent" << "SE005" << "{root}/logs/launch" << "" << 0;
        // A folder that exists but takes no file, also for root: runs could
        // write neither their logs nor their sessions there.
        QTest::newRow("log unwritable") << 5 << "/proc" << "SE005" << "{root}/logs/launch" << "" << 0;
        QTest::newRow("session unwritable") << 4 << "/proc" << "SE004" << "{root}/sessions" << "" << 0;
        QTest::newRow("log existing") << 5 << "{root}/logs2" << "" << "{root}/logs2"
                                      << "\t\tsLogPath :\"{root}/logs2\", " << 0;
    }
    // One body serves accepted and refused entries: an empty code means accepted. Accepted entries
    // are checked in the file, line by line and through the configuration library, refused ones by
    // their message and by a file that did not change.
    void entries()
    {
        QFETCH(int, row);
        QFETCH(QString, entry);
        QFETCH(QString, code);
        QFETCH(QString, cellText);
        QFETCH(QString, written);
        QFETCH(int, emitted);
        entry = subst(entry);
        const std::string launchLog = logPath;
        QSignalSpy font(w.get(), &Settingswindow::FontChanged);
        QSignalSpy wfont(w.get(), &Settingswindow::WFontChanged);
        // The list may already hold messages from setting up, so the checks count from here.
        const std::size_t before = messageList->size();

        // Changing the item's text raises the table's change signal directly, without an editor or
        // the event loop, so the effects are complete when the call returns.
        cell(row)->setText(entry);

        QCOMPARE(cell(row)->text(), subst(cellText));
        // The two spies are added up, so a signal of the wrong font sent along with the right one
        // would give 2 and fail.
        QCOMPARE(font.count() + wfont.count(), emitted);
        if (code.isEmpty()) {
            QVERIFY2(boxes->records.empty(), qPrintable(boxes->records.empty() ? "" : boxes->records[0].text));
            QCOMPARE(messageList->size(), before);
            const int line = row + 2;
            QCOMPARE(QString::fromStdString(lineOf(cfg, line)), subst(written));
            // Only that line changed.
            std::vector<std::string> now, old;
            orv::readLines(cfg, now);
            // The old text goes through a file so that both versions are split into lines by the
            // same reader.
            mwtest::writeFile(dir + "/old.json", shipped);
            orv::readLines(dir + "/old.json", old);
            // Checked before the loop, which uses one index for both lists.
            QCOMPARE(now.size(), old.size());
            for (std::size_t i = 0; i < now.size(); ++i)
                if (static_cast<int>(i) != line)
                    QCOMPARE(now[i], old[i]);
            // The configuration library parses it and start-up reads the values in force.
            const Launch l = readBack();
            QCOMPARE(l.language, std::string("en"));
            // textFontValue is the entry itself and can be 0, unlike textFontSize, which then
            // holds the default. The file must agree with the entry.
            if (row == 1)
                QCOMPARE(l.font, w->textFontValue);
            if (row == 2)
                QCOMPARE(l.windowFont, w->windowFontValue);
            // QCOMPARE allows for rounding between doubles, so the way through decimal text does
            // no harm here.
            if (row == 3)
                QCOMPARE(l.scale, sizeScale);
            if (row == 4)
                QCOMPARE(l.session, sessionPath);
            if (row == 5)
                QCOMPARE(l.log, logPath);
        } else {
            QCOMPARE(boxes->records.size(), std::size_t(1));
            QCOMPARE(boxes->records[0].what, QStringLiteral("warning"));
            QCOMPARE(boxes->records[0].title, QStringLiteral("Incorrect setting"));
            QCOMPARE(boxes->records[0].parent.data(), static_cast<QWidget*>(w.get()));
            QCOMPARE(messageList->size(), before + 1);
            // The user and the message list get the same text.
            QCOMPARE(boxes->records[0].text, QString::fromStdString(messageList->back()));
            // The message's own words, up to the values it names.
            const std::string words = messageTable.at(code.toStdString());
            // The table's text is a pattern with "% s" where values go in, so only the part before
            // the first of them can be searched for. A pattern without one is searched for whole.
            QVERIFY(messageList->back().find(words.substr(0, words.find("% s"))) != std::string::npos);
            QCOMPARE(mwtest::readFile(cfg), shipped);
            QCOMPARE(logPath, launchLog);
        }
        // The signal carries the size to use, not the entry: 14 is sent as 14, but 0 is sent as
        // the default 20.
        if (row == 1 && code.isEmpty())
            QCOMPARE(font.last().at(0).toInt(), w->textFontValue ? w->textFontValue : 20);
        // After "14" the size in force is 14, after "0" it is the default 20. A refused entry
        // leaves the size that was there before.
        if (row == 1)
            QCOMPARE(textFontSize, w->textFontValue ? w->textFontValue : code.isEmpty() ? 20 : 10);
    }

    // A refused folder is named with the reason: missing, or no file can be
    // made in it (tried, so root and read-only mounts are told right).
    void refusedFolderSaysWhy_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("said");
        QTest::newRow("log missing") << 5 << "{root}/absent" << "Incorrect log path {root}/absent : the folder does not exist";
        // The expected text stops at the bracket, because what follows is the reason found when
        // the file could not be made.
        QTest::newRow("log in /proc") << 5 << "/proc"
                                      << "Incorrect log path /proc : the program cannot create files in it (";
        // The path runs through a regular file. The system reports that differently from a plain
        // missing name, yet the user is to read the same reason.
        QTest::newRow("log below a file") << 5 << "{root}/configs/UsrConfig.json/logs"
                                          << "Incorrect log path {root}/configs/UsrConfig.json/logs : the folder does not exist";
        QTest::newRow("session in /sys") << 4 << "/sys"
                                         << "Incorrect session path /sys : the program cannot create files in it (";
    }
    // Enters a refused folder first and then a good one in the same row, so both outcomes of
    // trying out a folder are seen on one window.
    void refusedFolderSaysWhy()
    {
        QFETCH(int, row);
        QFETCH(QString, entry);
        QFETCH(QString, said);
        const std::string log = logPath, session = sessionPath;
        cell(row)->setText(subst(entry));
        QCOMPARE(boxes->records.size(), std::size_t(1));
        QVERIFY2(boxes->records[0].text.contains(subst(said)), qPrintable(boxes->records[0].text));
        QCOMPARE(logPath, log);
        QCOMPARE(sessionPath, session);
        QCOMPARE(mwtest::readFile(cfg), shipped);
        // Nothing of the probe stays in a folder that takes files.
        cell(row)->setText(subst("{root}/logs2"));
        // Still the one box of the refusal: the second entry was accepted in silence.
        QCOMPARE(boxes->records.size(), std::size_t(1));
        std::vector<std::string> left;
        // The iterator also lists names that begin with a dot, so a hidden leftover would be found
        // too.
        for (const auto& e : std::filesystem::directory_iterator(dir + "/logs2"))
            left.push_back(e.path().filename().string());
        QCOMPARE(left, std::vector<std::string>());
    }

    void fontZeroSurvivesAndPathsStayNative()
    {
        cell(1)->setText("0");
        QCOMPARE(textFontSize, 20);
        QCOMPARE(textStyleSize, 20);
        // The file keeps 0 while the program runs at 20, so the next start again asks for the
        // default and not for a fixed 20.
        QCOMPARE(readBack().font, 0);
        cell(4)->setText(QString::fromStdString(dir + "/qu\"o\\te"));
        // The escaping belongs to the file alone: the global holds the path as the system knows
        // it, and reading the file back yields the same text.
        QCOMPARE(sessionPath, dir + "/qu\"o\\te");
        QCOMPARE(readBack().session, sessionPath);
    }

    void defaults()
    {
        // Default values are checked like typed ones, so the default log folder has to exist. The
        // call does nothing if it is already there.
        std::filesystem::create_directories(dir + "/logs");
        QSignalSpy font(w.get(), &Settingswindow::FontChanged);
        w->ui->defaultButton->click();
        QVERIFY(boxes->records.empty());
        QCOMPARE(lineOf(cfg, 3), std::string("\t\tiFontSize :0, "));
        QCOMPARE(lineOf(cfg, 4), std::string("\t\tiWindowFontSize :0, "));
        QCOMPARE(lineOf(cfg, 5), std::string("\t\trSizeScale :1.000000, "));
        // The folders are saved as full paths, even where the file held the relative "sessions"
        // before.
        QCOMPARE(lineOf(cfg, 6), "\t\tsSessionPath :\"" + dir + "/sessions\", ");
        QCOMPARE(lineOf(cfg, 7), "\t\tsLogPath :\"" + dir + "/logs\", ");
        QCOMPARE(sessionPath, dir + "/sessions");
        QCOMPARE(logPath, dir + "/logs");
        // Resetting the whole table tells the receivers of this signal once, with the size in
        // force, 20, and not the 0 that is saved.
        QCOMPARE(font.count(), 1);
        QCOMPARE(font.at(0).at(0).toInt(), 20);
        const Launch l = readBack();
        QCOMPARE(l.font, 0);
        QCOMPARE(l.windowFont, 0);
        QCOMPARE(l.scale, 1.0);
        QCOMPARE(l.session, sessionPath);
        QCOMPARE(l.log, logPath);
    }

    void defaultsWithoutSessionsFolder()
    {
        std::filesystem::remove_all(dir + "/sessions");
        // An existing folder other than the default, so that the cell shows whether the refusal
        // went back to the folder in force.
        sessionPath = dir + "/sess";
        w->ui->defaultButton->click();
        // One box for the one folder that is missing: the other properties are reset without
        // complaint.
        QCOMPARE(boxes->records.size(), std::size_t(1));
        QVERIFY(boxes->records[0].text.contains("Incorrect session path"));
        QCOMPARE(cell(4)->text(), QString::fromStdString(dir + "/sess"));
        // The refused property keeps its old line, still with the relative folder.
        QCOMPARE(lineOf(cfg, 6), std::string("\t\tsSessionPath :\"sessions\", "));
    }

    void language_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::newRow("ru") << "Русский" << "ru" << "Настройки";
        QTest::newRow("en") << "English" << "en" << "Settings";
    }
    void language()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, title);
        // The window opens in English, and choosing the current language again would change
        // nothing, so this row first moves to the other one.
        if (id == "en") {
            w->languageBox->setCurrentText("Русский");
            boxes->records.clear();
        }
        // There is no main window here to pass the new language on, so the window's own slot is
        // joined to its signal. The title checked below depends on it.
        connect(w.get(), &Settingswindow::LocaleChanged, w.get(), &Settingswindow::onLocale);
        QSignalSpy spy(w.get(), &Settingswindow::LocaleChanged);
        // In a closed combo box the arrow key steps to the neighbouring entry and so makes the
        // choice as a user would, from English down to Русский or back up.
        QTest::keyClick(w->languageBox, id == "ru" ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(w->languageBox->currentText(), name);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), id);
        QCOMPARE(currentLanguage, id.toStdString());
        QCOMPARE(QString::fromStdString(lineOf(cfg, 2)), "\t\tsLanguage :\"" + id + "\", ");
        QCOMPARE(QString::fromStdString(readBack().language), id);
        QCOMPARE(w->windowTitle(), title);
        QVERIFY(boxes->records.empty());
        // The list pane fits its text in the new language too.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(w->ui->splitter->sizes()[0] >= w->ui->listWidget->sizeHintForColumn(0));
    }

    // The language changes after the window was built. Showing it must bring the box up to date
    // without treating that as a choice of the user, which would write the file.
    void languageShownAtOpening()
    {
        currentLanguage = "ru";
        useLanguage("ru");
        w->show();
        QCOMPARE(w->languageBox->currentText(), QStringLiteral("Русский"));
        QCOMPARE(mwtest::readFile(cfg), shipped);
        w->close();
        QVERIFY(!w->isVisible());
    }

    void languageRefused()
    {
        // A language offered by name but with no dictionary loaded. It must be in the map before
        // the window is built again, because the box is filled on construction.
        languageCodes["Klingon"] = "tlh";
        w = std::make_unique<Settingswindow>(nullptr, 10, 11, 20, "En", box());
        QSignalSpy spy(w.get(), &Settingswindow::LocaleChanged);
        w->languageBox->setCurrentText("Klingon");
        QCOMPARE(spy.count(), 0);
        QCOMPARE(boxes->records.size(), std::size_t(1));
        QVERIFY(boxes->records[0].text.contains("Language tlh is not available"));
        // The box returns to the language in force, and neither that return nor the refused choice
        // sends the signal or touches the file.
        QCOMPARE(w->languageBox->currentText(), QStringLiteral("English"));
        QCOMPARE(currentLanguage, std::string("en"));
        QCOMPARE(mwtest::readFile(cfg), shipped);
    }

    void keyLineMoved()
    {
        std::string moved = shipped;
        moved.insert(moved.find('\n') + 1, "\t// launch settings\n");
        mwtest::writeFile(cfg, moved);
        QSignalSpy font(w.get(), &Settingswindow::FontChanged);
        cell(1)->setText("15");
        QCOMPARE(mwtest::readFile(cfg), moved);
        QCOMPARE(boxes->records.size(), std::size_t(1));
        QCOMPARE(boxes->records[0].text, QString::fromStdString(messageList->back()));
        QVERIFY(boxes->records[0].text.contains(QString::fromStdString("Setting iFontSize is not saved : its line is missing in " + cfg)));
        // The running program keeps the new value.
        QCOMPARE(textFontSize, 15);
        QCOMPARE(font.count(), 1);
    }

    void failedWrite()
    {
        // The entries of the folder are counted before and after, which reveals a leftover file
        // whatever its name.
        const auto before = std::distance(std::filesystem::directory_iterator(dir + "/configs"),
                                          std::filesystem::directory_iterator());
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered. The hard one stays, so the process may raise the limit
        // again. The configuration is longer than 64 bytes, so writing it must fail part way.
        small.rlim_cur = 64;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        cell(3)->setText("2");
        // Restored before the next comparison: a failing QCOMPARE leaves the function at once, and
        // the tests after it would run under the small limit.
        setrlimit(RLIMIT_FSIZE, &old);
        // The scale applies to the running program although it could not be saved, and the old
        // file is left whole.
        QCOMPARE(sizeScale, 2.0);
        QCOMPARE(mwtest::readFile(cfg), shipped);
        QCOMPARE(boxes->records.size(), std::size_t(1));
        QCOMPARE(boxes->records[0].text, QString::fromStdString(messageList->back()));
        QVERIFY2(boxes->records[0].text.contains(QString::fromStdString("Unable to write file " + cfg + " : File too large")),
                 qPrintable(boxes->records[0].text));
        // No temporary file left beside it.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(dir + "/configs"),
                               std::filesystem::directory_iterator()),
                 before);
    }

    void keysEditAndCancel()
    {
        w->show();
        w->activateWindow();
        // Typed keys need an active window, so the test waits for it before opening an editor.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->propertyTable->setCurrentCell(1, 1);
        w->propertyTable->editItem(cell(1));
        QLineEdit* editor = w->propertyTable->findChild<QLineEdit*>();
        QVERIFY(editor);
        // With the old text selected, the typed digits replace it instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, "16");
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits from the event loop.
        ORV_TRY_COMPARE(cell(1)->text(), QStringLiteral("16"));
        QCOMPARE(lineOf(cfg, 3), std::string("\t\tiFontSize :16, "));
        w->propertyTable->editItem(cell(1));
        // Each edit gets an editor of its own, so it is looked up again: the pointer from the
        // first edit is no longer good.
        editor = w->propertyTable->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "99");
        // This pointer turns null when the editor is destroyed, which is how the test learns that
        // cancelling has finished. A plain pointer could not tell.
        QPointer<QLineEdit> cancelled(editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        // The editor goes from the event loop; nothing may be committed.
        ORV_TRY_VERIFY(cancelled.isNull());
        QCOMPARE(cell(1)->text(), QStringLiteral("16"));
        QCOMPARE(lineOf(cfg, 3), std::string("\t\tiFontSize :16, "));
    }

    // The openers on the real main window.
    void openers()
    {
        // The window built by init() goes first, so that only the one owned by the main window
        // reacts to what follows.
        w.reset();
        useProbes();
        textFontSize = windowFontSize = 0;
        auto main = std::make_unique<Orvell>(std::string(), nullptr);
        Settingswindow* s = main->settingsWindow;
        QVERIFY(s);
        // The main window is its parent and destroys it, while the window flag still makes it a
        // window of its own and not a part of the parent's area.
        QVERIFY(s->windowFlags() & Qt::Window);
        QCOMPARE(s->parent(), main.get());
        // Opening the settings again shows the same window, whereas each call for rounding adds a
        // new one, so three calls leave three.
        for (int i = 0; i < 3; ++i)
            main->onSettingsOpen();
        QVERIFY(s->isVisible());
        QCOMPARE(s->styleSheet(), " font-size: " + QString::number(windowFontSize) + "pt");
        for (int i = 0; i < 3; ++i)
            main->onRoundWind();
        const QList<RoundingWindow*> rounds = main->findChildren<RoundingWindow*>();
        QCOMPARE(rounds.size(), 3);
        for (RoundingWindow* r : rounds)
            QVERIFY(r->isVisible() && (r->windowFlags() & Qt::Window));

        // Each receiver runs once per signal: one style line of the settings list.
        mwtest::writeFile(logPath + "/SetObjStyle.txt", "");
        s->propertyTable->item(1, 1)->setText("16");
        std::string styled = mwtest::readFile(logPath + "/SetObjStyle.txt");
        int lines = 0;
        // Stepping on by one after each hit keeps the search from finding the same place again.
        // Two hits would mean that a receiver was connected twice.
        for (std::size_t p = 0; (p = styled.find("listWidget ", p)) != std::string::npos; ++p)
            ++lines;
        QCOMPARE(lines, 1);
        QCOMPARE(main->ui.tabWidget->styleSheet(), QStringLiteral(" font-size : 16px "));

        s->propertyTable->item(2, 1)->setText("17");
        // The window font reaches every rounding window that is open, not just the newest.
        for (RoundingWindow* r : rounds)
            QCOMPARE(r->ui->inputLabel->styleSheet(), QStringLiteral(" font-size : 17px "));

        // A refusal's box goes through the main window's box service.
        boxes->records.clear();
        s->propertyTable->item(1, 1)->setText("abc");
        QCOMPARE(boxes->records.size(), std::size_t(1));
        QCOMPARE(boxes->records[0].what, QStringLiteral("warning"));
        QCOMPARE(boxes->records[0].title, QStringLiteral("Incorrect setting"));
        QCOMPARE(boxes->records[0].text, QString::fromStdString(messageList->back()));
        // The cell falls back to the last accepted size, 16, and not to the size the window was
        // opened with.
        QCOMPARE(s->propertyTable->item(1, 1)->text(), QStringLiteral("16"));

        s->languageBox->setCurrentText("Русский");
        QCOMPARE(s->windowTitle(), QStringLiteral("Настройки"));
        for (RoundingWindow* r : rounds)
            QCOMPARE(r->windowTitle(), QStringLiteral("Округление"));
        QCOMPARE(main->ui.actionSettings->text(), QString::fromStdWString(LANG(L"actionSettings")));
        useLanguage("en");
        currentLanguage = "en";
    }

    // Opened from the main window at the shipped font sizes, the list's one
    // item and the property names are whole, in either language.
    void textsWholeAtOpening_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("firstStart");
        QTest::newRow("en") << "en" << false;
        QTest::newRow("ru") << "ru" << false;
        QTest::newRow("en, first start") << "en" << true;
        QTest::newRow("ru, first start") << "ru" << true;
    }
    void textsWholeAtOpening()
    {
        QFETCH(QString, language);
        QFETCH(bool, firstStart);
        w.reset();
        useProbes();
        // Set before the main window is built, so that its texts and widths come from this
        // language from the start.
        currentLanguage = language.toStdString();
        useLanguage(currentLanguage.c_str());
        // After the first start the configured sizes hold; at it, the default size.
        if (!firstStart)
            mwtest::writeFile(dir + "/styles/launch.txt", "");
        auto main = std::make_unique<Orvell>(std::string(), nullptr);
        main->onSettingsOpen();
        Settingswindow* s = main->settingsWindow;
        // The sizes of panes and columns are settled only once the window is on screen, so the
        // measuring waits for that.
        QVERIFY(QTest::qWaitForWindowExposed(s));
        QCOMPARE(s->ui->listWidget->item(0)->text(),
                 QString::fromWCharArray(LANG(L"sv_LaunchCat")));
        TEXTFIT_WHOLE(textfit::cutItems(s->ui->listWidget));
        QHeaderView* header = s->propertyTable->horizontalHeader();
        TEXTFIT_WHOLE(textfit::cutHeaders(header, {0, 1}));
        // Only the column of property names is measured. Values such as long paths may be cut.
        TEXTFIT_WHOLE(textfit::cutCells(s->propertyTable, 0, header->sectionSize(0)));
        useLanguage("en");
        currentLanguage = "en";
    }

    // Takes the scripted service out again, so that none is left installed after the last test.
    void cleanupTestCase() { BoxService::install(nullptr); }
};

QTEST_MAIN(SettingsWindowTest)
#include "tst_settingswindow.moc"
