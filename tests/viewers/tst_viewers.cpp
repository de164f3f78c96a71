// The result viewers and the main window's openers on real session folders:
// a single session with pictures, a batch folder, reports with awkward names,
// a sessions folder whose path holds "." and "_IMG", real viewer scripts.
#include "mwtest.h"
#include "textfit.h"

#include "core/globals.h"
#include "core/logger.h"
#include "macro/Macros.h"
#include "macro/macroglobals.h"
#include "mainwindow/Orvell.h"
#include "windows/graphchose.h"
#include "windows/imageviewer.h"
#include "windows/propertytablemodel.h"
#include "windows/propertyviewer.h"
#include "windows/reportviewer.h"
#include "windows/settingswindow.h"
#include "windows/ui_propertyviewer.h"
#include "windows/viewerchoice.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QDesktopServices>
#include <QDialog>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <map>

using namespace mwtest;
namespace fs = std::filesystem;

// Catches the URLs the desktop would be asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Kept in the order of opening, so a test can tell a second request from the first by its
    // index.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this slot by its name, "open", so it must stay a slot that takes one
    // QUrl.
    void open(const QUrl& url) { urls << url; }
};

namespace {

// One plain colour in a size of its own: the tests tell by the size of the shown pixmap which
// picture a window loaded. A failed save marks the test as failed but returns only from this
// helper.
void picture(const std::string& path, int w, int h, Qt::GlobalColor c)
{
    fs::create_directories(fs::path(path).parent_path());
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QVERIFY(img.save(QString::fromStdString(path)));
}

// Makes the folders above the file first, so naming a file is enough to lay its whole branch.
void touch(const std::string& path, const std::string& content = "x")
{
    fs::create_directories(fs::path(path).parent_path());
    writeFile(path, content);
}

QStringList items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QStringList items(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A record with just its folder set; chart data and the other texts stay empty unless the test
// adds them.
SessionResult session(const std::string& folder) { return SessionResult(folder, {}, "", "", "", ""); }

} // namespace

class ViewersTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Set again by init() for each test, always below the one temporary folder, so files of
    // earlier tests may still lie there.
    std::string dir;
    std::string sessions;  // a sessions folder whose path holds "." and "_IMG"
    // Records the boxes and documents the windows ask for, and answers from a script a test may
    // fill. init() takes a new one, so records start empty for each test.
    std::shared_ptr<ScriptedBoxService> boxes;

    // 004: single session, pictures; 005: batch run folder; 006: reports.
    void laySessions()
    {
        // The tree is removed before it is laid, as tests leave copied scripts, listings and
        // changed pictures in it.
        sessions = dir + "/runs.old_IMG/sessions";
        fs::remove_all(dir + "/runs.old_IMG");
        touch(sessions + "/004/beam.frd");
        touch(sessions + "/004/beam.dat");
        touch(sessions + "/004/_start.txt");
        // Laid in reverse name order and in different sizes, so a list that kept the order of
        // creation, or a wrong picture, would show.
        picture(sessions + "/004/_IMG/b.png", 40, 30, Qt::blue);
        picture(sessions + "/004/_IMG/a.png", 20, 10, Qt::red);
        // Result 01 holds only a .dat and 02 only a .frd, so the viewers on offer must change with
        // the chosen result.
        touch(sessions + "/005/01/beam.dat");
        touch(sessions + "/005/02/beam.frd");
        touch(sessions + "/005/cummulativeRes.txt");
        // A file without an extension, and not a result folder: the batch is expected to list just
        // 01 and 02.
        touch(sessions + "/005/NOEXT");
        picture(sessions + "/005/02/_IMG/c.png", 12, 12, Qt::green);
        touch(sessions + "/005/_REPORT/sum.pdf");
        touch(sessions + "/006/_REPORT/summary.pdf");
        touch(sessions + "/006/_REPORT/table.csv");
        // A double extension, and below it a name with a space and shell characters; both must
        // come through listing and opening unchanged.
        touch(sessions + "/006/_REPORT/data.tar.gz");
        touch(sessions + "/006/_REPORT/my report;rm -f x$(id).pdf");
        // A folder among the reports: the table is expected to show four rows, not five.
        fs::create_directories(sessions + "/006/_REPORT/old");
    }

    ViewerBoxes recorded()
    {
        ViewerBoxes b;
        // The lambdas hold their own shared pointer, so the service lives as long as a window's
        // boxes do, even if the fixture takes a new one.
        auto service = boxes;
        b.warn = [service](QWidget* parent, const QString& t, const QString& x) {
            service->message(parent, BoxKind::Warning, t, x);
        };
        b.openDocument = [service](const std::string& p) { return service->openDocument(p); };
        return b;
    }

    // The property fixture, read by the real reader as a new session of tab.
    void readProperties(RunState& runs, int tab, const std::string& folder)
    {
        // Where the fixtures lie comes from the environment. When it is unset the check fails and
        // returns from this helper, so no record is added to the tab.
        const char* data = std::getenv("ORVELL_TEST_DATA");
        QVERIFY(data);
        touch(folder + "/_property.txt", readFile(std::string(data) + "/windows/viewer_property.txt"));
        // The record joins the tab's list first; ReadResult is then told only the folder and the
        // tab.
        runs.tabSessions[tab].emplace_back(folder, chartMap, "", "", "", "");
        QVERIFY(runs.ReadResult(folder, tab));
    }

    // A viewer script that writes its arguments and working folder.
    void viewerScript(const std::string& path, const std::string& out)
    {
        // Appends, so the number of runs shows in the file. Each argument gets its own brackets,
        // so a path split at a space would give two lines instead of one.
        touch(path, "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } >> '" + out + "'\n");
    }

private slots:
    // Once for all tests: the temporary folder and the message table, neither of which init()
    // makes again.
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        buildMessageTable();
    }

    void init()
    {
        // First, as it gives dir, below which the sessions and the dictionary are laid.
        dir = layProgramFolder(tmp.path().toStdString());
        boxes = freshWindowState();
        laySessions();
        currentLanguage = "en";
        // A dictionary without entries: every window falls back to English.
        touch(dir + "/dicts/xx.txt", "xx Empty\n");
        // Loading a dictionary and using it are two steps; tests that load ru.txt can therefore
        // stay on "xx" until they switch.
        loadDictionary(dir + "/dicts", "xx.txt");
        useLanguage("xx");
    }

    // ------------------------------------------------------------ viewer chooser

    void chooserLists_data()
    {
        QTest::addColumn<QStringList>("names");
        // Whether the session counts as a batch; results then holds its result folders, and listed
        // the viewers whose extensions occur in the chosen folder.
        QTest::addColumn<bool>("packet");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QStringList>("listed");
        // 004 holds beam.frd and beam.dat, so both lower-case viewers match. "upper" asks for
        // "DAT" and is not listed in any row: extensions are compared with their case.
        QTest::newRow("single") << QStringList{"004"} << false << QStringList{} << QStringList{"fold er", "listing"};
        // The chooser opens on 01, which holds only beam.dat, so the viewer for "frd" is left out
        // although 02 has such a file.
        QTest::newRow("batch") << QStringList{"005"} << true << QStringList{"01", "02"} << QStringList{"listing"};
        // All of 006 lies in _REPORT, where no viewer looks for its files, so neither results nor
        // viewers are expected.
        QTest::newRow("reports only") << QStringList{"006"} << false << QStringList{} << QStringList{};
        // A folder that does not exist must open as an empty, non-batch session, the same as
        // having no session at all.
        QTest::newRow("missing") << QStringList{"404"} << false << QStringList{} << QStringList{};
        QTest::newRow("none") << QStringList{} << false << QStringList{} << QStringList{};
    }
    void chooserLists()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, packet);
        QFETCH(QStringList, results);
        QFETCH(QStringList, listed);
        std::vector<SessionResult> list;
        for (const QString& n : names)
            list.push_back(session(sessions + "/" + n.toStdString()));
        std::map<std::string, ViewerInfo> viewers = {
            {"fold er", ViewerInfo("fold er", "Folder", "S", "v.sh", {"frd"})},
            {"listing", ViewerInfo("listing", "List", "D", "l.sh", {"dat"})},
            {"upper", ViewerInfo("upper", "Upper", "S", "u.sh", {"DAT"})},
        };
        viewerChoice w(viewers, list, sessions, recorded());
        QCOMPARE(w.packet(), packet);
        QCOMPARE(items(w.resultBox), results);
        // isHidden() tells whether the widget itself was hidden, which works though the window is
        // never shown; isVisible() would be false for every widget here.
        QCOMPARE(w.resultBox->isHidden(), !packet);
        // Unlike the result box, this label is expected to stay for single sessions too.
        QVERIFY(!w.packetLabel->isHidden());
        QStringList got;
        for (const std::string& n : w.listedViewers())
            got << QString::fromStdString(n);
        QCOMPARE(got, listed);
        // The item shows name, " - " and description.
        if (!listed.isEmpty())
            QCOMPARE(w.viewerBox->model()->index(0, 0).data().toString(),
                     listed.front() + " - " + (listed.front() == "listing" ? "List" : "Folder"));
        // OK with nothing selected starts nothing and asks nothing.
        w.LaunchViewer();
        // Checked in all rows, also where the viewer list is empty.
        QVERIFY(boxes->records.empty());
        QCOMPARE(w.windowTitle(), QStringLiteral("Viewers"));
    }

    void chooserFollowsSessionAndResult()
    {
        std::vector<SessionResult> list{session(sessions + "/005"), session(sessions + "/004")};
        std::map<std::string, ViewerInfo> viewers = {{"f", ViewerInfo("f", "F", "S", "v.sh", {"frd"})}};
        viewerChoice w(viewers, list, sessions, recorded());
        // Opens on the first session of the list and its first result. 01 has no .frd, so the one
        // viewer, which wants "frd", is not offered.
        QCOMPARE(w.chosenFolder(), sessions + "/005/01");
        QVERIFY(w.listedViewers().empty());
        // The viewer list must be filled again for each result: 02 holds beam.frd.
        w.resultBox->setCurrentIndex(1);
        QCOMPARE(w.chosenFolder(), sessions + "/005/02");
        QCOMPARE(w.listedViewers().size(), std::size_t(1));
        // On a single session the chosen folder is the session's own, with no result appended from
        // the batch shown before.
        w.sessionBox->setCurrentIndex(1);
        QVERIFY(w.resultBox->isHidden());
        QCOMPARE(w.chosenFolder(), sessions + "/004");
        QCOMPARE(w.listedViewers().size(), std::size_t(1));
    }

    void chooserRunsStaticAndDynamicViewers()
    {
        const std::string out = dir + "/argv.txt";
        // The space in the script's name shows whether the command quotes its path.
        viewerScript(dir + "/viewers/static/show me.sh", out);
        viewerScript(dir + "/viewers/dynamic/view.sh", out);
        // The third value picks the kind: "S" runs from viewers/static, while "default" is
        // expected to behave as dynamic and run from viewers/dynamic.
        std::map<std::string, ViewerInfo> viewers = {
            {"static one", ViewerInfo("static one", "S", "S", "show me.sh", {"frd"})},
            {"dyn", ViewerInfo("dyn", "D", "default", "view.sh", {"frd"})},
        };
        std::vector<SessionResult> list{session(sessions + "/005")};
        viewerChoice w(viewers, list, sessions, recorded());
        // Result 02, since both viewers want a .frd and 01 has none.
        w.resultBox->setCurrentIndex(1);
        // Listed by name, so row 0 is "dyn" and row 1 "static one"; the rows chosen below rely on
        // this.
        QCOMPARE(w.listedViewers(), (std::vector<std::string>{"dyn", "static one"}));
        const std::string target = sessions + "/005/02";

        w.viewerBox->setCurrentIndex(w.viewerBox->model()->index(1, 0));
        w.LaunchViewer();
        // A static viewer works in its own folder and gets the result folder as its single
        // argument.
        QCOMPARE(QString::fromStdString(readFile(out)), QString::fromStdString(dir + "/viewers/static\n[" + target + "]\n"));
        // The command is also written to the launch's log folder, with the script and the target
        // each in single quotes.
        const std::string command = readFile(dir + "/logs/launch/viewerCommand.txt");
        QVERIFY2(command.find("FINAL COMMAND: '" + dir + "/viewers/static/show me.sh' '" + target +
                              "'  && exit") != std::string::npos,
                 command.c_str());

        // Dynamic: copied into the folder and run from there, twice.
        fs::remove(out);
        // Row 0, the dynamic viewer; its output file was removed above, so only its own runs are
        // compared.
        w.viewerBox->setCurrentIndex(w.viewerBox->model()->index(0, 0));
        w.LaunchViewer();
        w.LaunchViewer();
        // Two runs, each writing the result folder as working folder and as argument. The second
        // launch finds the copy the first one left and must still run it.
        QCOMPARE(readFile(out), target + "\n[" + target + "]\n" + target + "\n[" + target + "]\n");
        QVERIFY(fs::exists(target + "/view.sh"));
        QVERIFY(boxes->records.empty());

        // A different file of that name is never replaced, and nothing runs.
        fs::remove(out);
        // Same name, other content than the viewer's script, as if the run had written it. The
        // launch must leave it and warn.
        writeFile(target + "/view.sh", "echo mine\n");
        w.LaunchViewer();
        QCOMPARE(readFile(target + "/view.sh"), std::string("echo mine\n"));
        // readFile gives "<absent>" for a file that is not there, which proves that no viewer ran.
        QCOMPARE(readFile(out), std::string("<absent>"));
        QCOMPARE(boxes->records.size(), std::size_t(1));
        QCOMPARE(boxes->records[0].what, QStringLiteral("warning"));

        // A static viewer that is not there is reported.
        fs::remove(dir + "/viewers/static/show me.sh");
        // Back to the static viewer, whose script has just been removed; its warning is the second
        // record.
        w.viewerBox->setCurrentIndex(w.viewerBox->model()->index(1, 0));
        w.LaunchViewer();
        QCOMPARE(boxes->records.size(), std::size_t(2));
    }

    void chooserKeepsTheWindowAliveWhileAViewerRuns()
    {
        // The viewer runs until the window has ticked five times (60 s at most).
        const std::string go = dir + "/ticked";
        fs::remove(go);
        // The script ends when the file appears, or after 1200 sleeps of 0.05 s, which is 60 s, so
        // a frozen window fails the test instead of hanging it.
        touch(dir + "/viewers/static/slow.sh", "#!/bin/sh\nn=0\nwhile [ ! -e '" + go +
                                                   "' ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n");
        std::map<std::string, ViewerInfo> viewers = {{"slow", ViewerInfo("slow", "S", "S", "slow.sh", {"frd"})}};
        std::vector<SessionResult> list{session(sessions + "/004")};
        viewerChoice w(viewers, list, sessions, recorded());
        w.viewerBox->setCurrentIndex(w.viewerBox->model()->index(0, 0));
        int ticks = 0;
        bool disabled = false;
        QTimer timer;
        // Ticks arrive during LaunchViewer() only if it turns the event loop. Each looks at the OK
        // button, and the fifth writes the file that lets the viewer end.
        connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            disabled = disabled || !w.okButton->isEnabled();
            if (ticks == 5)
                touch(go, "");
        });
        timer.start(50);
        w.LaunchViewer();
        // A launch that blocked the loop would end by the script's own limit, with fewer than five
        // ticks.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        // OK was seen disabled at least once during the run, which keeps a second launch from
        // starting meanwhile, and it is enabled again afterwards.
        QVERIFY(disabled);
        QVERIFY(w.okButton->isEnabled());
    }

    // ------------------------------------------------------------ shipped viewers

    void shippedViewersHandFoldersToTheDesktop()
    {
        // A stand-in desktop opener records what it is asked to open.
        const std::string bin = dir + "/bin";
        // Each call adds one line, so both the targets and their order can be compared.
        const std::string opened = dir + "/opened.txt";
        touch(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
        fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(bin) + ":" + oldPath);
        fs::copy(runtimeDir() + "/viewers", dir + "/viewers", fs::copy_options::recursive);
        RunState state;
        // Reads the viewers from the copied tree, so the test covers the scripts as shipped and
        // not entries made up here.
        state.InitializeViewers();
        qputenv("PATH", oldPath);
        QCOMPARE(state.viewers.size(), std::size_t(2));
        std::vector<SessionResult> list{session(sessions + "/004")};
        // Set again, as the launched scripts inherit the PATH of this process at the time of the
        // launch.
        qputenv("PATH", QByteArray::fromStdString(bin) + ":" + oldPath);
        viewerChoice w(state.viewers, list, sessions, recorded());
        QCOMPARE(w.listedViewers(), (std::vector<std::string>{"folder", "listing"}));
        // Rows follow the names checked above: 0 is folder, 1 is listing.
        for (int row : {0, 1}) {
            w.viewerBox->setCurrentIndex(w.viewerBox->model()->index(row, 0));
            w.LaunchViewer();
        }
        qputenv("PATH", oldPath);
        // The first viewer opens the session folder itself. The second writes _listing.txt into it
        // and opens that file.
        QCOMPARE(readFile(opened), sessions + "/004\n" + sessions + "/004/_listing.txt\n");
        const std::string listing = readFile(sessions + "/004/_listing.txt");
        QVERIFY2(listing.find("beam.frd") != std::string::npos, listing.c_str());
        QVERIFY(boxes->records.empty());
    }

    // Without xdg-open neither shipped viewer can open anything: each launch
    // is reported as a coded message and a warning box that says why.
    void shippedViewersWithoutADesktopOpenerAreReported()
    {
        const std::string bin = dir + "/bin";
        fs::create_directories(bin);
        // The narrow PATH still offers ls, so what the scripts lack is the opener and not their
        // listing tool.
        fs::create_symlink("/bin/ls", bin + "/ls");
        fs::copy(runtimeDir() + "/viewers", dir + "/viewers", fs::copy_options::recursive);
        RunState state;
        state.InitializeViewers();
        std::vector<SessionResult> list{session(sessions + "/004")};
        viewerChoice w(state.viewers, list, sessions, recorded());
        // Both viewers are still offered: a missing opener shows only at the launch.
        QCOMPARE(w.listedViewers(), (std::vector<std::string>{"folder", "listing"}));
        const QByteArray oldPath = qgetenv("PATH");
        // Narrowed only around the launches; the viewers are read and the window is made under the
        // normal PATH.
        qputenv("PATH", QByteArray::fromStdString(bin));
        // Messages pile up over the whole program, so the size before the launches marks where
        // this test's own begin.
        const std::size_t before = messageList->size();
        for (int row : {0, 1}) {
            w.viewerBox->setCurrentIndex(w.viewerBox->model()->index(row, 0));
            w.LaunchViewer();
        }
        qputenv("PATH", oldPath);
        const std::vector<std::string> added(messageList->begin() + static_cast<long>(before), messageList->end());
        QCOMPARE(added.size(), std::size_t(2));
        QCOMPARE(boxes->records.size(), std::size_t(2));
        const char* scripts[] = {"open_folder.sh", "list_results.sh"};
        const char* names[] = {"folder", "listing"};
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string text = std::string("The viewer ") + names[i] + " could not be started : " + scripts[i] +
                                     ": xdg-open is not installed (exit status 1)";
            // The first nine characters are the message's code and are skipped here; the box must
            // show the whole line with it, as compared below.
            QCOMPARE(QString::fromStdString(added[i].substr(9)), QString::fromStdString(text));
            QCOMPARE(boxes->records[i].what, QStringLiteral("warning"));
            QCOMPARE(boxes->records[i].title, QStringLiteral("Viewers"));
            // The box belongs to the chooser, not to some other window.
            QCOMPARE(boxes->records[i].parent.data(), static_cast<QWidget*>(&w));
            QCOMPARE(boxes->records[i].text, QString::fromStdString(added[i]));
        }
    }

    // ------------------------------------------------------------ image viewer

    void imageViewerSingleSession()
    {
        std::vector<SessionResult> list{session(sessions + "/005"), session(sessions + "/004")};
        ImageViewer w(nullptr, sessions, 3, list);
        // Opens on the last session of the list, here 004, where the viewer chooser opens on the
        // first.
        QCOMPARE(w.sessionBox->currentText(), QStringLiteral("004"));
        QVERIFY(!w.packet());
        QVERIFY(w.resultBox->isHidden());
        QVERIFY(w.resultLabel->isHidden());
        // By name, although b.png was created first.
        QCOMPARE(items(w.imageBox), (QStringList{"a.png", "b.png"}));
        QCOMPARE(w.picturePath(), sessions + "/004/_IMG/a.png");
        // 20 by 10 is a.png and 40 by 30 is b.png, so the size proves which file was loaded.
        QCOMPARE(w.label->pixmap(Qt::ReturnByValue).size(), QSize(20, 10));
        w.imageBox->setCurrentIndex(1);
        QCOMPARE(w.label->pixmap(Qt::ReturnByValue).size(), QSize(40, 30));
        QCOMPARE(w.windowTitle(), QStringLiteral("Image Viewer"));

        // The batch session: its results, the pictures of the chosen one.
        w.sessionBox->setCurrentIndex(0);
        QVERIFY(w.packet());
        QVERIFY(!w.resultBox->isHidden());
        QCOMPARE(items(w.resultBox), (QStringList{"01", "02"}));
        // Result 01 has no _IMG folder. The picture list empties, but the label keeps the pixmap
        // it had.
        QCOMPARE(w.imageBox->count(), 0);
        QCOMPARE(w.label->pixmap(Qt::ReturnByValue).size(), QSize(40, 30));  // kept
        // 02 holds c.png alone; filling the list also selects and shows it.
        w.resultBox->setCurrentIndex(1);
        QCOMPARE(items(w.imageBox), QStringList{"c.png"});
        QCOMPARE(w.label->pixmap(Qt::ReturnByValue).size(), QSize(12, 12));
    }

    void imageViewerEmptyOrMissing_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("missing") << QStringList{"404"};
        QTest::newRow("reports only") << QStringList{"006"};
    }
    void imageViewerEmptyOrMissing()
    {
        QFETCH(QStringList, names);
        std::vector<SessionResult> list;
        for (const QString& n : names)
            list.push_back(session(sessions + "/" + n.toStdString()));
        ImageViewer w(nullptr, sessions, 0, list);
        QCOMPARE(w.imageBox->count(), 0);
        QCOMPARE(w.resultBox->count(), 0);
        QVERIFY(!w.packet());
        // A null pixmap: with nothing loaded before, there is none to keep.
        QVERIFY(w.label->pixmap(Qt::ReturnByValue).isNull());
    }

    // ------------------------------------------------------------ report viewer

    void reportViewer()
    {
        UrlCatcher catcher;
        // Routes file URLs to the catcher instead of the desktop. It must be unset before the test
        // ends, as the catcher is a local object.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        std::vector<SessionResult> list{session(sessions + "/004"), session(sessions + "/006")};
        ViewerBoxes real;  // the platform's opener
        ReportViewer w(list, real);
        // The last session of the list, as in the image viewer.
        QCOMPARE(w.sessionBox->currentText(), QStringLiteral("006"));
        QCOMPARE(w.reportTable->rowCount(), 4);
        QStringList rows;
        for (int r = 0; r < 4; ++r)
            rows << w.reportTable->item(r, 0)->text() + "|" + w.reportTable->item(r, 1)->text();
        // Ordered by the name before the first dot: data, my report, summary, table. All after
        // that dot is the type, so data.tar.gz gives "tar.gz" and "data".
        QCOMPARE(rows, (QStringList{"tar.gz|data", "pdf|my report;rm -f x$(id)", "pdf|summary", "csv|table"}));
        QVERIFY(w.reportTable->editTriggers() == QAbstractItemView::NoEditTriggers);

        // Nothing selected: nothing opens.
        w.viewSelectedReport();
        QVERIFY(catcher.urls.isEmpty());
        // The row of the first selected cell, by its listed name.
        w.reportTable->setCurrentCell(1, 1);
        w.viewButton->click();
        QCOMPARE(catcher.urls.size(), 1);
        // Compared as a local-file URL: the name must reach the opener whole, not split at ";" or
        // expanded at "$(".
        QCOMPARE(catcher.urls[0], QUrl::fromLocalFile(QString::fromStdString(sessions + "/006/_REPORT/my report;rm -f x$(id).pdf")));
        // Row 0: the path must be put together again from "data" and "tar.gz" with the dot between
        // them.
        w.reportTable->setCurrentCell(0, 0);
        w.viewSelectedReport();
        QCOMPARE(catcher.urls[1].toLocalFile().toStdString(), sessions + "/006/_REPORT/data.tar.gz");

        // Later setting changes do not move the listed files.
        sessionPath = dir + "/elsewhere";
        // Row 0 is still selected, so the third URL must equal the second although sessionPath now
        // names another folder.
        w.viewSelectedReport();
        QCOMPARE(catcher.urls[2].toLocalFile().toStdString(), sessions + "/006/_REPORT/data.tar.gz");

        // 004 has no _REPORT folder, so changing to it must clear the rows of 006.
        w.sessionBox->setCurrentIndex(0);
        QCOMPARE(w.reportTable->rowCount(), 0);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    void reportViewerWithoutSessionsOrOpener()
    {
        // Without a session the table gets not even its columns, and a press on View has no row to
        // read.
        ReportViewer empty({}, recorded());
        QCOMPARE(empty.sessionBox->count(), 0);
        QCOMPARE(empty.reportTable->rowCount(), 0);
        QCOMPARE(empty.reportTable->columnCount(), 0);
        empty.viewSelectedReport();
        QVERIFY(boxes->records.empty());

        // A report nothing on the desktop opens is reported.
        boxes->script.push_back({QString(), false, false});
        // The answer queued above makes the opener report failure, so two records are due: the
        // attempt to open and then the warning.
        ReportViewer w({session(sessions + "/006")}, recorded());
        // Row 3 is table.csv, the last by name.
        w.reportTable->setCurrentCell(3, 0);
        w.viewSelectedReport();
        QCOMPARE(boxes->records.size(), std::size_t(2));
        QCOMPARE(boxes->records[0].what, QStringLiteral("document"));
        QCOMPARE(boxes->records[0].text.toStdString(), sessions + "/006/_REPORT/table.csv");
        QCOMPARE(boxes->records[1].what, QStringLiteral("warning"));
        QCOMPARE(boxes->records[1].parent.data(), static_cast<QWidget*>(&w));
    }

    // The result windows list and open only a session's own regular files
    // and folders: a link to a picture, a report or a folder elsewhere is
    // none, nor is a listed report replaced by a link before it opens.
    void viewersShowNoLinks_data()
    {
        QTest::addColumn<QString>("left");            // the link the run left, to the same name elsewhere
        QTest::addColumn<QStringList>("results");     // the batch's results
        QTest::addColumn<QStringList>("pictures");    // of the session, or of its first result
        QTest::addColumn<QStringList>("reports");
        const QStringList own{"own.png"};
        const QStringList report{"pdf|own"};
        // Each row names the link's place in the run and what may still be listed beside it. For a
        // picture, own.png stays and link.png must not appear.
        QTest::newRow("a picture") << "_IMG/link.png" << QStringList{} << own << report;
        QTest::newRow("the picture folder") << "_IMG" << QStringList{} << QStringList{} << report;
        // Here the run is a batch whose real result is 01, and the link stands where 02 would be.
        QTest::newRow("a result folder") << "02" << QStringList{"01"} << own << report;
        QTest::newRow("a report") << "_REPORT/link.pdf" << QStringList{} << own << report;
        QTest::newRow("the report folder") << "_REPORT" << QStringList{} << own << QStringList{};
    }
    void viewersShowNoLinks()
    {
        QFETCH(QString, left);
        QFETCH(QStringList, results);
        QFETCH(QStringList, pictures);
        QFETCH(QStringList, reports);
        // Hides the fixture's member on purpose of this test's own tree, which it removes and lays
        // again for each row.
        const std::string sessions = dir + "/linked/sessions";
        const std::string run = sessions + "/001";
        const std::string elsewhere = dir + "/linked/elsewhere";
        fs::remove_all(dir + "/linked");
        // One target for each kind of link. They measure 30 by 30 against the run's own 10 by 10,
        // so a followed link would show in the pixmap's size.
        for (const char* p : {"/link.png", "/_IMG/link.png", "/02/_IMG/link.png"})
            picture(elsewhere + p, 30, 30, Qt::yellow);
        touch(elsewhere + "/link.pdf");
        touch(elsewhere + "/_REPORT/link.pdf");
        // For the batch row the run's own picture goes into result 01, otherwise straight into the
        // run.
        picture((results.isEmpty() ? run : run + "/01") + "/_IMG/own.png", 10, 10, Qt::red);
        touch(run + "/_REPORT/own.pdf");
        const fs::path at = run + "/" + left.toStdString();
        // The rows that link _IMG or _REPORT as a whole replace the folder just laid, which must
        // go first, as a link cannot be made over it.
        fs::remove_all(at);
        // The target keeps the link's last name: "_IMG/link.png" points to elsewhere/link.png, and
        // "02" to elsewhere/02.
        fs::create_symlink(elsewhere + "/" + at.filename().string(), at);

        ImageViewer images(nullptr, sessions, 0, {session(run)});
        QCOMPARE(items(images.resultBox), results);
        QCOMPARE(items(images.imageBox), pictures);
        // With no picture listed the label holds a null pixmap, whose size is 0 by 0.
        QCOMPARE(images.label->pixmap(Qt::ReturnByValue).size(), pictures.isEmpty() ? QSize(0, 0) : QSize(10, 10));

        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        ReportViewer w({session(run)}, ViewerBoxes{});
        QStringList rows;
        for (int r = 0; r < w.reportTable->rowCount(); ++r)
            rows << w.reportTable->item(r, 0)->text() + "|" + w.reportTable->item(r, 1)->text();
        QCOMPARE(rows, reports);
        // Listed, then replaced by a link: no report of the run by then.
        if (!reports.isEmpty()) {
            // The table still lists own.pdf, so only a check at the moment of opening can notice
            // that the path is now a link.
            fs::remove(run + "/_REPORT/own.pdf");
            fs::create_symlink(elsewhere + "/link.pdf", run + "/_REPORT/own.pdf");
            w.reportTable->setCurrentCell(0, 0);
            w.viewSelectedReport();
            QVERIFY(catcher.urls.isEmpty());
        }
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    // ------------------------------------------------------------ chart chooser

    void chartChooser()
    {
        SessionResult first = session(sessions + "/004");
        // Added as 2 before 1: the list is expected in the order of the numbers, each in front of
        // its title.
        first.charts[2] = ChartInfo("Stress", {}, {}, "2");
        first.charts[1] = ChartInfo("Mesh", {}, {}, "1");
        // Group names and value maps pair up by index: "Disp" takes ux and uy, "Force" takes fx,
        // which gives entries such as "Disp.ux".
        first.groupNames = {"Disp", "Force"};
        first.propValues = {{{"uy", {"1"}}, {"ux", {"2"}}}, {{"fx", {"3"}}}};
        SessionResult second = session(sessions + "/005");
        second.charts[7] = ChartInfo("Only", {}, {}, "7");
        // Values without a group name to pair with: the property list must stay empty rather than
        // read past the names.
        second.propValues = {{{"nameless", {"1"}}}};

        graphchose w(nullptr, {first, second});
        // In the records below, argument 0 is the chosen entry and argument 2 the index of its
        // session in the list given to the window.
        QSignalSpy spy(&w, &graphchose::GraphPlot);
        QCOMPARE(items(w.sessionBox), (QStringList{QString::fromStdString(sessions + "/004"),
                                                   QString::fromStdString(sessions + "/005")}));
        QCOMPARE(items(w.graphList), (QStringList{"1 Mesh", "2 Stress"}));
        QCOMPARE(items(w.propList), (QStringList{"Disp.ux", "Disp.uy", "Force.fx"}));
        QCOMPARE(w.windowTitle(), QStringLiteral("Chose Graphic"));
        // The chooser starts on the numbered charts; the property list is there but hidden.
        QVERIFY(w.propList->isHidden());

        // No row is selected yet, so the press must send nothing.
        w.plotGraph->click();
        QCOMPARE(spy.count(), 0);
        // Row 1 is "2 Stress", the second by number.
        w.graphList->setCurrentRow(1);
        w.plotGraph->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("2 Stress"));
        QCOMPARE(spy[0][2].toInt(), 0);
        QCOMPARE(spy[0][3].toBool(), true);

        // The two buttons swap the lists, so exactly one of them is shown at a time.
        w.propertyButton->click();
        QVERIFY(!w.propList->isHidden());
        QVERIFY(w.graphList->isHidden());
        w.propList->setCurrentRow(2);
        w.plotProp->click();
        // The prefix "chartProp " sets a property's chart apart from a numbered one, which is sent
        // as "7 Only" for example.
        QCOMPARE(spy[1][0].toString(), QStringLiteral("chartProp Force.fx"));
        w.numberedButton->click();
        QVERIFY(w.propList->isHidden());
        QVERIFY(!w.graphList->isHidden());

        // The lists follow the chosen session.
        w.sessionBox->setCurrentIndex(1);
        QCOMPARE(items(w.graphList), QStringList{"7 Only"});
        QCOMPARE(w.propList->count(), 0);
        w.graphList->setCurrentRow(0);
        w.plotGraph->click();
        QCOMPARE(spy[2][0].toString(), QStringLiteral("7 Only"));
        QCOMPARE(spy[2][2].toInt(), 1);

        // Without sessions both plot buttons must still be harmless to press.
        graphchose empty(nullptr, {});
        QSignalSpy none(&empty, &graphchose::GraphPlot);
        empty.plotGraph->click();
        empty.plotProp->click();
        QCOMPARE(none.count(), 0);
    }

    // ------------------------------------------------------------ openers

    // ------------------------------------------------------------ property viewer

    // Opened by the main window: its Info box goes through the window's box
    // service, and font and language changes reach it while it is open.
    void propertyViewerFollowsTheMainWindow()
    {
        // Loaded but not used yet: the window opens with the English texts, and Russian comes only
        // through the settings window below.
        loadDictionary(dir + "/LANG", "ru.txt");
        useLanguage("xx");
        languageCodes = {{"English", "en"}, {"Русский", "ru"}};
        // Reset here and at the end, as these are globals: sizes typed into the settings would
        // otherwise carry over into later tests.
        textFontSize = windowFontSize = 0;
        Orvell w("");
        touch(dir + "/deck.txt", "deck\n");
        w.onOpenFileStr(dir + "/deck.txt");
        QCOMPARE(w.ui.tabWidget->currentIndex(), 0);
        // The main window is itself the RunState, so the record joins the sessions of its tab 0.
        readProperties(w, 0, sessions + "/007");
        w.onShowPropertiesLast();
        // The viewer is a child of the main window and yet a window of its own; the next check
        // asks for both.
        auto* v = w.findChild<PropertyViewer*>();
        QVERIFY(v && v->isVisible() && v->isWindow());
        QCOMPARE(v->windowTitle(), QStringLiteral("Properties and Variables"));

        v->ui->PropertyTable->setCurrentIndex(v->model()->index(5, 2));  // nodes
        // Drops what opening the deck and the viewer may have recorded, so the count below is the
        // Info box alone.
        boxes->records.clear();
        v->ui->infoButton->click();
        QCOMPARE(boxes->records.size(), std::size_t(1));
        QCOMPARE(boxes->records[0].what, QStringLiteral("information"));
        QCOMPARE(boxes->records[0].title, QStringLiteral("Property Info"));
        QCOMPARE(boxes->records[0].text, QStringLiteral("nodes node count"));
        QCOMPARE(boxes->records[0].parent.data(), static_cast<QWidget*>(v));

        w.onSettingsOpen();
        Settingswindow* s = w.settingsWindow;
        // Editing the cell is what sends the change: row 1 is the text size, used by the table,
        // and row 2 the window size, used by the buttons.
        s->propertyTable->item(1, 1)->setText("31");
        QTableView* table = v->ui->PropertyTable;
        QCOMPARE(table->styleSheet(), QStringLiteral(" font-size : 31px "));
        // Rows grow with the text, so a larger font is never cut.
        QVERIFY(table->verticalHeader()->defaultSectionSize() > QFontMetrics(table->font()).height());
        // 31 is the pixel size just set, so a row must be at least that high.
        QVERIFY(table->verticalHeader()->defaultSectionSize() >= 31);
        s->propertyTable->item(2, 1)->setText("19");
        QCOMPARE(v->ui->graphButton->styleSheet(), QStringLiteral(" font-size : 19px "));
        // Choosing by the shown name: languageCodes maps it to "ru", and the open viewer must
        // change its title and button at once.
        s->languageBox->setCurrentText(QStringLiteral("Русский"));
        QCOMPARE(v->windowTitle(), QStringLiteral("Свойства и переменные"));
        QCOMPARE(v->ui->graphButton->text(), QStringLiteral("График свойства"));
        // Puts the global sizes and the empty dictionary back for the tests that follow.
        textFontSize = windowFontSize = 0;
        useLanguage("xx");
    }

    // The chart state is the viewer's own, not its button's text: with the
    // Russian texts the first press asks for the chart, and a language change
    // keeps it open.
    void propertyChartStateInRussian()
    {
        loadDictionary(dir + "/LANG", "ru.txt");
        // The dictionary in use and currentLanguage are two settings; both must say Russian before
        // the viewer is built.
        useLanguage("ru");
        currentLanguage = "ru";
        if (macrores->empty())
            macrores->resize(1);
        RunState runs;
        readProperties(runs, 0, sessions + "/007");
        // Built without a main window, on the sessions of tab 0 alone, so only the viewer's own
        // state is at work.
        PropertyViewer v(nullptr, runs.tabSessions[0], 0);
        QSignalSpy spy(&v, &PropertyViewer::CreateGraph);
        QCOMPARE(v.ui->graphButton->text(), QStringLiteral("График свойства"));
        v.ui->PropertyTable->setCurrentIndex(v.model()->index(2, 2));  // f, real
        QVERIFY(v.ui->graphButton->isEnabled());
        v.ui->graphButton->click();
        // The first press sends one request for the chart, with group and property joined as
        // "mesh.f".
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("chartProp mesh.f"));
        QVERIFY(v.chartOpen());
        // The open state is expected to read "Close Graph" under Russian as well as English.
        QCOMPARE(v.ui->graphButton->text(), QStringLiteral("Close Graph"));

        useLanguage("xx");
        currentLanguage = "en";
        // The viewer is told of the change after the dictionary has been switched, as it would
        // look its texts up at that moment.
        v.onLocale(QStringLiteral("en"));
        QVERIFY(v.chartOpen());
        QCOMPARE(v.ui->graphButton->text(), QStringLiteral("Close Graph"));

        useLanguage("ru");
        v.onLocale(QStringLiteral("ru"));
        // This press closes the chart after two language changes. No second request is sent, so
        // the spy still holds one record.
        v.ui->graphButton->click();
        QVERIFY(!v.chartOpen());
        QCOMPARE(spy.size(), 1);
        QVERIFY(v.ui->label_2->isHidden());
        QCOMPARE(v.ui->graphButton->text(), QStringLiteral("График свойства"));
        // Closed again, so the press asks once more and the spy grows to two.
        v.ui->graphButton->click();
        QCOMPARE(spy.size(), 2);
        useLanguage("xx");
        currentLanguage = "en";
    }

    void noSessionBoxes_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("english");
        // The kind of box once the Russian dictionary is in use. In English all six openers give a
        // warning; the two property openers are expected to turn to "information".
        QTest::addColumn<QString>("dictionaryKind");
        QTest::newRow("report") << "report" << "Report Choice" << "There is no sessions to open report from"
                                << "warning";
        QTest::newRow("image") << "image" << "Viewer Choice" << "There is no sessions to open" << "warning";
        QTest::newRow("viewers") << "viewers" << "Viewer Choice" << "There is no sessions to open" << "warning";
        QTest::newRow("graph") << "graph" << "No Graphs" << "There is no graphs to show" << "warning";
        QTest::newRow("properties") << "properties" << "No Session" << "There is nothing to show there"
                                    << "information";
        QTest::newRow("session number") << "number" << "No Session" << "There is nothing to show there"
                                        << "information";
    }
    void noSessionBoxes()
    {
        QFETCH(QString, opener);
        QFETCH(QString, title);
        QFETCH(QString, english);
        QFETCH(QString, dictionaryKind);
        // No file is opened, so no tab is current and the window holds no sessions.
        Orvell w("");
        boxes->records.clear();
        // One lambda for all rows, as each row opens three times: without sessions, with an empty
        // list, and in Russian.
        auto open = [&] {
            if (opener == "report") w.onReportViewer();
            else if (opener == "image") w.onImageViewer();
            else if (opener == "viewers") w.onChoseViewers();
            else if (opener == "properties") w.onShowPropertiesLast();
            else if (opener == "number") w.onShowProperties();
            else w.onGraphChose();
        };
        // Counted so that an opener which shows its box and still makes a window is caught.
        const int before = QApplication::topLevelWidgets().size();
        open();
        QCOMPARE(QApplication::topLevelWidgets().size(), before);
        QCOMPARE(boxes->records.size(), std::size_t(1));
        // Without dictionary texts the kind is the same for every opener, so this line does not
        // use the row's column.
        QCOMPARE(boxes->records[0].what, QStringLiteral("warning"));
        QCOMPARE(boxes->records[0].title, title);
        QCOMPARE(boxes->records[0].text, english);

        // An empty list of sessions is no session: every opener has one guard.
        w.tabSessions[w.ui.tabWidget->currentIndex()];
        // The line above made an empty session list for the current index through operator[]; the
        // openers must treat it like a missing one.
        boxes->records.clear();
        open();
        QCOMPARE(QApplication::topLevelWidgets().size(), before);
        QCOMPARE(boxes->records.size(), std::size_t(1));
        QCOMPARE(boxes->records[0].title, title);

        // With the dictionary's text.
        loadDictionary(dir + "/LANG", "ru.txt");
        useLanguage("ru");
        boxes->records.clear();
        open();
        // In Russian every opener shares the one text compared below, while the title stays as in
        // English.
        QCOMPARE(boxes->records[0].what, dictionaryKind);
        QCOMPARE(boxes->records[0].title, title);
        QCOMPARE(boxes->records[0].text, QStringLiteral("Нет сеансов для открытия"));
        useLanguage("xx");
    }

    // The session-number choice offers the current tab's sessions; with
    // sessions only in another tab it offers none and the viewer is refused.
    void sessionNumbers()
    {
        Orvell w("");
        touch(dir + "/deck.txt", "deck\n");
        w.onOpenFileStr(dir + "/deck.txt");
        // Three records of the same folder: the choice counts sessions and must offer three
        // numbers.
        for (int i = 0; i < 3; ++i)
            w.tabSessions[0].push_back(session(sessions + "/004"));
        boxes->records.clear();
        w.onShowProperties();
        QCOMPARE(boxes->records.size(), std::size_t(1));
        QCOMPARE(boxes->records[0].what, QStringLiteral("choose"));
        QCOMPARE(boxes->records[0].title, QStringLiteral("Chose session number"));
        // Numbers start at 1, not at the index 0 of the list.
        QCOMPARE(boxes->records[0].buttons, (QStringList{"1", "2", "3"}));

        w.tabSessions.clear();
        // Tab 0 stays current while the sessions belong to tab 3, so no number may be offered from
        // there.
        w.tabSessions[3].push_back(session(sessions + "/004"));
        boxes->records.clear();
        w.onShowProperties();
        QCOMPARE(boxes->records.size(), std::size_t(1));
        QCOMPARE(boxes->records[0].buttons, QStringList());
        w.onShowPropertiesLast();
        // The second record is the refusal of the direct opener, and no viewer window may exist
        // after it.
        QCOMPARE(boxes->records.size(), std::size_t(2));
        QCOMPARE(boxes->records[1].title, QStringLiteral("No Session"));
        QVERIFY(!w.findChild<PropertyViewer*>());
    }

    // The settings window's changes reach the open viewers their openers
    // wired: the language every one but the viewer chooser, the window font
    // every one but the chart chooser.
    void openViewersFollowTheSettingsWindow()
    {
        loadDictionary(dir + "/LANG", "ru.txt");
        useLanguage("xx");
        languageCodes = {{"English", "en"}, {"Русский", "ru"}};
        textFontSize = windowFontSize = 0;
        Orvell w("");
        touch(dir + "/deck.txt", "deck\n");
        w.onOpenFileStr(dir + "/deck.txt");
        w.tabSessions[0].push_back(session(sessions + "/004"));
        // The windows that exist already, so that find() returns only those opened from here on.
        const QWidgetList earlier = QApplication::topLevelWidgets();
        auto find = [&earlier](const char* name) -> QWidget* {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (!earlier.contains(t) && t->objectName() == QLatin1String(name))
                    return t;
            return nullptr;
        };
        w.onImageViewer();
        w.onReportViewer();
        w.onChoseViewers();
        w.onGraphChose();
        QWidget* image = find("ImageViewer");
        QWidget* report = find("ReportViewer");
        QWidget* chooser = find("viewerChoice");
        QWidget* charts = find("graphchoseClass");
        // All four must have been found before they are used; a null one would end the test
        // program instead of failing the test.
        QVERIFY(image && report && chooser && charts);
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Viewers"));

        w.onSettingsOpen();
        Settingswindow* s = w.settingsWindow;
        // Row 2 of the settings table is the window font size.
        s->propertyTable->item(2, 1)->setText("23");
        for (QWidget* v : {image, report, chooser})
            QCOMPARE(v->findChild<QLabel*>("sessionLabel")->styleSheet(), QStringLiteral(" font-size : 23px "));
        // The chart chooser keeps the size it opened with.
        QVERIFY(!charts->findChild<QLabel*>("sessionLabel")->styleSheet().contains("23px"));

        s->languageBox->setCurrentText(QStringLiteral("Русский"));
        QCOMPARE(image->windowTitle(), QStringLiteral("Просмотр изображений"));
        QCOMPARE(report->windowTitle(), QStringLiteral("Просмотр отчётов"));
        QCOMPARE(charts->windowTitle(), QStringLiteral("Окно графиков"));
        // The chooser gets no language change and keeps its English title while the other three
        // turn Russian.
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Viewers"));
        // Deleted here, before the main window goes, so that none is left among the top-level
        // windows of later tests.
        for (QWidget* v : {image, report, chooser, charts})
            delete v;
        textFontSize = windowFontSize = 0;
        useLanguage("xx");
    }

    // Closing the main window ends the program: no viewer stays open.
    void closingTheMainWindowClosesItsViewers()
    {
        Orvell w("");
        touch(dir + "/deck.txt", "deck\n");
        w.onOpenFileStr(dir + "/deck.txt");
        w.tabSessions[0].push_back(session(sessions + "/004"));
        w.show();
        w.onImageViewer();
        w.onReportViewer();
        w.onChoseViewers();
        w.onGraphChose();
        w.onSettingsOpen();
        // close() is true only if the window accepted it, so a refused close fails here and not in
        // the loop.
        QVERIFY(w.close());
        // Covers the settings window too. Being hidden is enough at this point; that windows are
        // freed is checked by the next test.
        for (QWidget* t : QApplication::topLevelWidgets())
            QVERIFY2(!t->isVisible(), qPrintable(t->objectName()));
    }

    // Every window an opener of the main window makes gives back what it
    // holds (a property viewer or chart chooser its copy of the tab's
    // sessions) once the user closes it; the main window's and the settings
    // window's signals no longer reach it, and opening it again works.
    void closedWindowsAreFreed_data()
    {
        QTest::addColumn<QString>("opener");
        // The class name as inherits() compares it, not the object name: "graphchose" here, where
        // find() above looks for "graphchoseClass".
        QTest::addColumn<QString>("window");
        QTest::newRow("property viewer") << "properties" << "PropertyViewer";
        QTest::newRow("chart chooser") << "charts" << "graphchose";
        QTest::newRow("image viewer") << "images" << "ImageViewer";
        QTest::newRow("report viewer") << "reports" << "ReportViewer";
        QTest::newRow("viewer chooser") << "viewers" << "viewerChoice";
        QTest::newRow("rounding window") << "rounding" << "RoundingWindow";
        QTest::newRow("macro editor") << "duplicate" << "MacroWindow";
    }
    void closedWindowsAreFreed()
    {
        QFETCH(QString, opener);
        QFETCH(QString, window);
        Orvell w("");
        // A deck with an edit block, on which the duplicate opener is expected to bring up a macro
        // editor.
        touch(dir + "/deck.txt", "@@orvell type=mono ext=txt\n@@edit\nx 2\n@@end\ndeck x\n");
        w.onOpenFileStr(dir + "/deck.txt");
        // Gives tab 0 one session with property data, which the property viewer and the chart
        // chooser need to open.
        readProperties(w, 0, sessions + "/007");
        const std::map<QString, std::function<void()>> openers = {
            {"properties", [&w] { w.onShowPropertiesLast(); }}, {"charts", [&w] { w.onGraphChose(); }},
            {"images", [&w] { w.onImageViewer(); }},           {"reports", [&w] { w.onReportViewer(); }},
            {"viewers", [&w] { w.onChoseViewers(); }},         {"rounding", [&w] { w.onRoundWind(); }},
            {"duplicate", [&w] { w.onDuplicateFile(); }},
        };
        // The settings window is made before the openers run, so its signals exist to be wired to
        // each new window. Closing it keeps the object, whose signals are sent below.
        w.onSettingsOpen();
        Settingswindow* settings = w.settingsWindow;
        settings->close();
        // The second round proves that the opener works again after its first window was freed.
        for (int opening = 1; opening <= 2; ++opening) {
            const QWidgetList earlier = QApplication::topLevelWidgets();
            openers.at(opener)();
            // A QPointer turns null when the widget is destroyed, so it can be asked after the
            // window is gone.
            QPointer<QWidget> opened;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (!earlier.contains(t) && t->inherits(window.toLatin1().constData()))
                    opened = t;
            QVERIFY2(opened && opened->isVisible(), qPrintable(QString::number(opening)));
            opened->close();
            // Deletion may wait for the event loop, so this turns it until the pointer is null or
            // the deadline passes.
            ORV_TRY_VERIFY(opened.isNull());
            // Sent when the window is already gone: a connection that still led to it would act on
            // freed memory.
            emit settings->FontChanged(15);
            emit settings->WFontChanged(15);
            emit settings->LocaleChanged(QStringLiteral("en"));
            emit w.GraphCreated();
        }
        textFontSize = windowFontSize = 0;
    }

    void openersOnAnotherTabsSessions()
    {
        Orvell w("");
        // Sessions exist only under tab 3 and no tab is open. The three viewers are expected to
        // open all the same, without a box.
        w.tabSessions[3].push_back(session(sessions + "/004"));
        boxes->records.clear();
        auto viewerWindows = [] {
            int n = 0;
            for (QWidget* t : QApplication::topLevelWidgets())
                n += qobject_cast<ImageViewer*>(t) || qobject_cast<ReportViewer*>(t) || qobject_cast<viewerChoice*>(t);
            return n;
        };
        // Windows of earlier tests may still exist, so only the growth by three is compared.
        const int before = viewerWindows();
        w.onImageViewer();
        w.onReportViewer();
        w.onChoseViewers();
        QVERIFY(boxes->records.empty());
        QCOMPARE(viewerWindows(), before + 3);
        // No tab is current: nothing was added under a tab index.
        QCOMPARE(w.tabSessions.size(), std::size_t(1));
        // The chart chooser needs an entry for the current tab.
        w.onGraphChose();
        // The one record is the chart chooser's refusal; the viewers before it added none.
        QCOMPARE(boxes->records.size(), std::size_t(1));
        for (QWidget* t : QApplication::topLevelWidgets())
            if (qobject_cast<ImageViewer*>(t) || qobject_cast<ReportViewer*>(t) || qobject_cast<viewerChoice*>(t)) {
                QVERIFY(t->isWindow());
                // The openers give the size in pt, and a window size of 0 stands for the default
                // size.
                QCOMPARE(t->styleSheet(), QStringLiteral(" font-size: ") +
                                              QString::number(windowFontSize ? windowFontSize : defaultFontSize) + "pt");
            }
    }

    void infoDialogs()
    {
        Orvell w("");
        // Whatever processors the window loaded are dropped, so the rows depend on the two entries
        // below.
        w.processors.clear();
        // The two names differ only in case and must stay two entries; "B" sorts before "b", so
        // this one is row 1.
        w.processors["b"] = ProcInfo(1, "b", "inp", "ccx.sh", "NONE", "S", "S", 1, 2, {"inp", "msh"}, false, "B proc");
        w.processors["B"] = ProcInfo(2, "B", "txt", "x.sh", "NONE", "S", "D", 0, 1, {"txt"}, false, "upper");
        w.onProcHelp();
        // infoTable points to the table of the latest dialog, so the first is kept here before
        // onViewersHelp() replaces it.
        QTableWidget* first = w.infoTable;
        QVERIFY(first);
        QCOMPARE(first->rowCount(), 2);
        QCOMPARE(first->item(0, 0)->text(), QStringLiteral("B"));
        QCOMPARE(first->item(1, 1)->text(), QStringLiteral("B proc"));
        QCOMPARE(first->horizontalHeaderItem(1)->text(), QStringLiteral("Description"));
        QVERIFY(first->editTriggers() == QAbstractItemView::NoEditTriggers);
        auto* dialog = qobject_cast<QDialog*>(first->window());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Processors"));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Shares of the free screen area, cut to whole pixels: an area of 1000 by 800 gives 300 by
        // 320.
        QCOMPARE(dialog->size(), QSize(int(area.width() * 0.3), int(area.height() * 0.4)));

        w.onViewersHelp();
        QVERIFY(w.infoTable != first);
        boxes->records.clear();
        auto* info = dialog->findChild<QPushButton*>();
        info->click();  // nothing selected
        QVERIFY(boxes->records.empty());
        // Row 1 is "b". Its box must show this entry's own data, so the title is "b" and the
        // largest number of files is 2.
        first->setCurrentCell(1, 1);
        info->click();
        QCOMPARE(boxes->records.size(), std::size_t(1));
        QCOMPARE(boxes->records[0].what, QStringLiteral("information"));
        QCOMPARE(boxes->records[0].title, QStringLiteral("b"));
        QVERIFY(boxes->records[0].text.startsWith("Calculation File Type: S\nCalculation File Name: ccx.sh\n"));
        QVERIFY(boxes->records[0].text.contains("Maximum number of Files: 2"));
        // Each dialog is deleted by hand, the second through its table's window, as infoTable
        // points to it by now.
        delete dialog;
        delete w.infoTable->window();

        // A size scale that would pass the screen stays on it.
        sizeScale = 5.0;
        // A scale of 5 asks for 5 * 0.3 = 1.5 screen widths and 5 * 0.4 = 2 heights, so both sides
        // are held to the area.
        w.onViewersHelp();
        QCOMPARE(w.infoTable->window()->size(), area.size());
        delete w.infoTable->window();
    }

    // ------------------------------------------------------------ texts at opening

    // The shipped dictionaries in language, the shipped font sizes (as after
    // the first start), and a main window with one tab.
    std::unique_ptr<Orvell> mainWindowIn(const QString& language)
    {
        // Set before the window is built, as these tests look at texts and sizes as they are at
        // opening.
        useShippedLanguage(dir, language.toStdString());
        touch(dir + "/styles/launch.txt", "");
        auto w = std::make_unique<Orvell>("");
        touch(dir + "/deck.txt", "deck\n");
        w->onOpenFileStr(dir + "/deck.txt");
        return w;
    }

    // The fixed columns fit their headers and texts, a name longer than a
    // third of the table is cut with its whole text in the tool tip, and the
    // value columns share the rest of the width.
    void propertyViewerColumnsFit_data() { languageRows(); }
    void propertyViewerColumnsFit()
    {
        QFETCH(QString, language);
        auto w = mainWindowIn(language);
        readProperties(*w, 0, sessions + "/007");
        SessionResult& record = w->tabSessions[0].back();
        // 29 characters and 60 more make 89, enough to pass a third of the table in any of the
        // languages.
        const std::string longName = "displacement_of_the_free_end_" + std::string(60, 'x');
        // record refers into the window's own list, so the long name must go in before the viewer
        // is opened on it.
        record.propValues[0][longName] = {"2.5"};
        record.propInfo[0][longName] = {"real", "0.001", "0", "No ref"};
        // Globals that add rows and columns. They need to be on only during the opening and are
        // cleared right after it, before any check can end the test.
        showVariables = showTime = showSize = true;
        w->onShowPropertiesLast();
        showVariables = showTime = showSize = false;
        auto* v = w->findChild<PropertyViewer*>();
        // Column widths settle only when the window is laid out, so the measuring waits until it
        // is exposed.
        QVERIFY(v && QTest::qWaitForWindowExposed(v));
        QTableView* t = v->ui->PropertyTable;
        QHeaderView* h = t->horizontalHeader();
        TEXTFIT_WHOLE(textfit::cutHeaders(h, {0, 1, 2, 3, 4}));
        // Column 2 holds the names and is left out, as the long one is meant to be cut.
        for (int c : {0, 1, 3, 4})
            TEXTFIT_WHOLE(textfit::cutCells(t, c, h->sectionSize(c)));
        // Exactly one name may be cut, and the report on it must start with the long name and a
        // colon.
        const QStringList cut = textfit::cutCells(t, 2, h->sectionSize(2));
        QCOMPARE(cut.size(), 1);
        QVERIFY2(cut[0].startsWith(QString::fromStdString(longName + ":")), qPrintable(cut[0]));
        // The cut name shows whole in its tool tip; a whole one has none.
        for (int r = 0; r < v->model()->rowCount(); ++r) {
            // Row by row, as the place of the added name in the table is not assumed.
            const QString name = v->model()->text(r, 2);
            if (name == QString::fromStdString(longName))
                QCOMPARE(textfit::tipAt(t, v->model()->index(r, 2)), name);
            else if (name == QLatin1String("nodes"))
                QCOMPARE(textfit::tipAt(t, v->model()->index(r, 2)), QString());
        }
        int fixed = 0;
        // Columns 0 to 5 are the fixed ones; values start at column 6.
        for (int c = 0; c < 6; ++c)
            fixed += h->sectionSize(c);
        const int values = v->model()->columnCount() - 6;
        QVERIFY(values > 0);
        // With 900 pixels of viewport, 600 of them fixed and two value columns, each must have at
        // least 300 / 2 - 1 = 149; the 1 allows for rounding.
        for (int c = 6; c < v->model()->columnCount(); ++c)
            QVERIFY2(h->sectionSize(c) >= (t->viewport()->width() - fixed) / values - 1,
                     qPrintable(QString::number(h->sectionSize(c))));
    }

    // A run's variable keeps every digit it had: the cell shows the whole
    // text, and where its column is too narrow for it the tool tip gives it.
    void propertyViewerValueTips()
    {
        auto w = mainWindowIn(QStringLiteral("en"));
        readProperties(*w, 0, sessions + "/007");
        SessionResult& record = w->tabSessions[0].back();
        // 33 digits, far more than a double can hold, so a value that passed through a number on
        // its way would come back changed.
        const std::string digits = "123456789012345678901234567890.125";
        record.variables = {{"big", "real"}, {"pi", "real"}};
        // Sets the values of run 0, which the viewer shows in the first value column, 6.
        record.SetRunMacros(0, {{"big", digits}, {"pi", "3.14159265358979"}});
        showVariables = true;
        w->onShowPropertiesLast();
        showVariables = false;
        auto* v = w->findChild<PropertyViewer*>();
        QVERIFY(v && QTest::qWaitForWindowExposed(v));
        QTableView* t = v->ui->PropertyTable;
        int big = -1, pi = -1;
        // The variables' rows are looked up by name, as property rows stand in the same table.
        for (int r = 0; r < v->model()->rowCount(); ++r) {
            if (v->model()->text(r, 2) == QLatin1String("big"))
                big = r;
            if (v->model()->text(r, 2) == QLatin1String("pi"))
                pi = r;
        }
        QVERIFY(big >= 0 && pi >= 0);
        QCOMPARE(v->model()->text(big, 6), QString::fromStdString(digits));
        QCOMPARE(v->model()->text(pi, 6), QStringLiteral("3.14159265358979"));
        // A column narrower than the long value (as many runs' columns
        // share a window), wide enough for pi.
        QHeaderView* h = t->horizontalHeader();
        // A stretched last column would take up the free width again and undo the width set next.
        h->setStretchLastSection(false);
        // Room for the 16 characters of pi and 30 pixels of margin, too little for the 34
        // characters of big.
        t->setColumnWidth(6, QFontMetrics(t->font()).horizontalAdvance(QStringLiteral("3.14159265358979")) + 30);
        const QStringList cut = textfit::cutCells(t, 6, h->sectionSize(6));
        // Only big may be cut: a tip on pi would mean that tips are given without need, which the
        // last check rules out as well.
        QVERIFY2(cut.size() == 1 && cut[0].startsWith(QString::fromStdString(digits + ":")), qPrintable(cut.join("; ")));
        QCOMPARE(textfit::tipAt(t, v->model()->index(big, 6)), QString::fromStdString(digits));
        QCOMPARE(textfit::tipAt(t, v->model()->index(pi, 6)), QString());
        delete v;
    }

    // The chart chooser opens in the sizes of the other windows.
    void chartChooserTakesTheWindowFont_data() { languageRows(); }
    void chartChooserTakesTheWindowFont()
    {
        QFETCH(QString, language);
        auto w = mainWindowIn(language);
        // One chart is enough to fill the chooser's list, and 006 has the reports for the window
        // it is compared with.
        SessionResult charts = session(sessions + "/006");
        charts.charts[1] = ChartInfo("Mesh", {}, {}, "1");
        w->tabSessions[0].push_back(charts);
        // Taken before both openers, so openedWindow() finds the windows of this row and none left
        // by another.
        const QWidgetList earlier = QApplication::topLevelWidgets();
        w->onGraphChose();
        w->onReportViewer();
        QWidget* chooser = openedWindow("graphchoseClass", earlier);
        QWidget* report = openedWindow("ReportViewer", earlier);
        QVERIFY(chooser && report);
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        auto pixels = [](QWidget* window, const char* child) {
            QWidget* w = window->findChild<QWidget*>(QLatin1String(child));
            // Applies the style sheet to the widget first; before that font() would still give the
            // size without it.
            w->ensurePolished();
            // The size really used, in pixels, so sizes given in pt and in px can be compared.
            return QFontInfo(w->font()).pixelSize();
        };
        // Like is compared with like: label with label, button with button, list with table.
        QCOMPARE(pixels(chooser, "sessionLabel"), pixels(report, "sessionLabel"));
        QCOMPARE(pixels(chooser, "numberedButton"), pixels(report, "viewButton"));
        QCOMPARE(pixels(chooser, "graphList"), pixels(report, "reportTable"));
        TEXTFIT_WHOLE(textfit::cutItems(chooser->findChild<QListWidget*>("graphList")));
        delete chooser;
        delete report;
    }

    // The report viewer opens with room for ten reports, their names whole.
    void reportViewerShowsTenRows_data() { languageRows(); }
    void reportViewerShowsTenRows()
    {
        QFETCH(QString, language);
        auto w = mainWindowIn(language);
        w->tabSessions[0].push_back(session(sessions + "/006"));
        const QWidgetList earlier = QApplication::topLevelWidgets();
        w->onReportViewer();
        auto* report = qobject_cast<ReportViewer*>(openedWindow("ReportViewer", earlier));
        QVERIFY(report && QTest::qWaitForWindowExposed(report));
        QTableWidget* table = report->reportTable;
        // Only four reports are listed, so the room for ten must come from the window's size and
        // not from its rows.
        QCOMPARE(table->rowCount(), 4);
        // With rows 24 pixels high the viewport must be at least 240 high.
        QVERIFY2(table->viewport()->height() >= 10 * table->rowHeight(0),
                 qPrintable(QString("%1 < 10 x %2").arg(table->viewport()->height()).arg(table->rowHeight(0))));
        TEXTFIT_WHOLE(textfit::cutTable(table, {0, 1}));
        delete report;
    }

    // The processors' and viewers' names are whole, and so is their header
    // (the descriptions share what the dialog's fixed size leaves).
    void infoDialogColumnsFit_data() { languageRows(); }
    void infoDialogColumnsFit()
    {
        QFETCH(QString, language);
        auto w = mainWindowIn(language);
        // Proves that the shipped processors were loaded, so the first table is measured on real
        // names.
        QVERIFY(w->processors.count("example_dynamic"));
        w->onProcHelp();
        // Kept before the next call, which makes infoTable point to the viewers' table.
        QTableWidget* processors = w->infoTable;
        w->onViewersHelp();
        QTableWidget* viewers = w->infoTable;
        for (QTableWidget* t : {processors, viewers}) {
            QVERIFY(QTest::qWaitForWindowExposed(t->window()));
            QVERIFY(t->rowCount() > 0);
            // Only the name column must fit; the descriptions in column 1 may be cut.
            TEXTFIT_WHOLE(textfit::cutTable(t, {0}));
            delete t->window();
        }
    }

    // Under a real X server (xvfb-run): each window on the fixtures, kept as
    // a picture of the screen.
    void screenshots()
    {
        // Without this variable the test is skipped, so ordinary runs need no real screen.
        const QByteArray out = qgetenv("ORVELL_SHOT_DIR");
        if (out.isEmpty())
            QSKIP("no picture folder");
        fs::create_directories(out.toStdString());
        std::map<std::string, ViewerInfo> viewers = {
            {"folder", ViewerInfo("folder", "CalculiX results folder", "S", "open_folder.sh", {"frd"})},
            {"listing", ViewerInfo("listing", "Listing of the output files", "D", "list_results.sh", {"dat"})}};
        SessionResult charts = session(sessions + "/004");
        charts.charts[1] = ChartInfo("Mesh", {}, {}, "1");
        charts.charts[2] = ChartInfo("Stress", {}, {}, "2");
        std::vector<QWidget*> windows;
        // Replaces the small a.png by one large enough to be met by the sampled pixels, in a
        // colour the check below looks for.
        picture(sessions + "/004/_IMG/a.png", 300, 200, Qt::darkCyan);
        // The order must match names[] below, and the image viewer must stay first, as index 0
        // gets the extra colour check.
        windows.push_back(new ImageViewer(nullptr, sessions, 0, {session(sessions + "/004")}));
        windows.push_back(new ReportViewer({session(sessions + "/006")}, recorded()));
        windows.push_back(new viewerChoice(viewers, {session(sessions + "/004")}, sessions, recorded()));
        windows.push_back(new graphchose(nullptr, {charts}));
        const char* names[] = {"imageviewer", "reportviewer", "viewerchoice", "graphchose"};
        for (std::size_t i = 0; i < windows.size(); ++i) {
            QWidget* w = windows[i];
            w->resize(640, 480);
            // At the screen's corner, as the grab takes the 640 by 480 pixels from there.
            w->move(0, 0);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w, orvtest::deadlineMs()));
            // The screen is grabbed until the window is drawn on it.
            QImage img;
            QSet<QRgb> colours;
            // Samples every third pixel both ways, 214 * 160 = 34240 of them. More than 16 colours
            // means that texts and frames are drawn and not just an empty background.
            auto drawn = [&] {
                img = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 640, 480).toImage();
                colours.clear();
                for (int y = 0; y < img.height(); y += 3)
                    for (int x = 0; x < img.width(); x += 3)
                        colours.insert(img.pixel(x, y));
                // The first holds the picture itself.
                return colours.size() > 16 && (i != 0 || colours.contains(QColor(Qt::darkCyan).rgb()));
            };
            // The outcome is kept and checked only after the picture is saved, so a window that
            // was never drawn leaves its last grab to look at.
            const bool seen = orvtest::waitUntil(drawn);
            const QString file = QString::fromUtf8(out) + "/" + names[i] + ".png";
            QVERIFY(img.save(file));
            QVERIFY2(seen, qPrintable(file));
            delete w;
        }
    }

    // Takes the recording service out once all tests are done, before the fixture that shares it
    // is destroyed.
    void cleanupTestCase() { BoxService::install(nullptr); }
};

// Makes the QApplication the widgets need and runs the private slots. The .moc include after it is
// required because classes with Q_OBJECT are defined in this .cpp.
QTEST_MAIN(ViewersTest)
#include "tst_viewers.moc"
