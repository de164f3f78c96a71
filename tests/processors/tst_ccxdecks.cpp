// CalculiX decks as users paste them, each the one data block of an Orvell
// file, run through Single Calculation of the real window (offscreen) with the
// shipped processor and the real ccx: what ccx computed lands in the record.
#include "../mainwindow/mwtest.h"

#include "core/globals.h"
#include "core/logger.h"
#include "macro/macroglobals.h"
#include "mainwindow/Orvell.h"
#include "pyenv.h"
#include "runs/sessionresult.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace mwtest;
namespace fs = std::filesystem;

namespace {

std::string deckText(const QString& name)
{
    const char* data = std::getenv("ORVELL_TEST_DATA");
    return readFile(std::string(data ? data : "") + "/ccxdecks/" + name.toStdString() + ".inp");
}

// The deck, unchanged, as the data block of a file that runs it with the
// processor; head goes between the header and the processor block.
std::string orvellFile(const std::string& deck, const std::string& head = "",
                       const std::string& processor = "calculix")
{
    return "@@orvell type=multy ext=txt\n" + head + "@@proc default=1\n1 " + processor + " P\n@@datafile_1 ext=inp\n" +
           deck + "@@end\n";
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The CalculiX group of the tab's last record: property name to its value.
std::map<std::string, std::string> calculixValues(const SessionResult& record)
{
    std::map<std::string, std::string> out;
    const auto values = record.propValuesCopy();
    for (std::size_t g = 0; g < record.groupNames.size() && g < values.size(); ++g) {
        if (record.groupNames[g] != "CalculiX")
            continue;
        for (const auto& [name, list] : values[g])
            if (!list.empty())
                out[name] = list.back();
    }
    return out;
}

std::string lastLine(const std::string& text)
{
    std::string t = text;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
        t.pop_back();
    const std::size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

} // namespace

class CcxDecksTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    std::string dir;
    std::shared_ptr<ScriptedBoxService> boxes;

    // Runs the Orvell file text, saved as name.orv, through the window's
    // Single Calculation; the window.
    std::unique_ptr<Orvell> calculate(const QString& name, const std::string& text)
    {
        auto w = std::make_unique<Orvell>("");
        const std::string path = writeIn(dir + "/files", name.toStdString() + ".orv", text);
        w->onOpenFileStr(path);
        if (w->tabs()->count() != 1)
            return nullptr;
        boxes->records.clear();
        w->onCalculate(false);
        return w;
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
        // A format line of an earlier file leaves its comment marks behind.
        commLine = "//";
        commStart = "@/*";
        commEnd = "@*/";
        boxes = freshWindowState();
    }

    // Expected figures: "name=value" within 0.1 % (or "name=value@percent"),
    // "name" present, "!name" absent. No deck prints a node set named TIP.
    void solvedDeck_data()
    {
        QTest::addColumn<QString>("deck");
        QTest::addColumn<QStringList>("figures");
        // The bar: 10 x 1 x 1 mm, E = 200000 MPa, nu = 0.3, 1000 N along it:
        // stress 1000 MPa, end displacement 0.05 mm, contraction 0.0015 mm.
        const QString bar = "nodes=20 elements=4 ";
        QTest::newRow("static, node and element prints")
            << "bar_nodeprint"
            << (bar + "maxDisplacement=0.050045 maxMises=1000 lastTime=1 U_END_vx=0.05 U_END_vy=-0.0015 "
                      "S_EALL_sxx=1000 S_EALL_mises=1000 !tipDisplacement !frequency1 !maxTemperature")
                   .split(' ');
        QTest::newRow("static, node and element files")
            << "bar_nodefile" << (bar + "maxDisplacement=0.050045 maxMises=1000 lastTime=1 !U_END_vx !S_EALL_sxx").split(' ');
        QTest::newRow("static, no output asked")
            << "bar_neither" << (bar + "!maxDisplacement !maxMises !lastTime !tipDisplacement").split(' ');
        QTest::newRow("static, reactions with totals and strains")
            << "bar_reactions"
            << (bar + "RF_FIX_fx=-250 totalForce_FIX_fx=-1000 E_EALL_exx=0.005 E_EALL_eyy=-0.0015 lastTime=1 "
                      "!maxDisplacement !maxMises")
                   .split(' ');
        QTest::newRow("two steps, the last time counts")
            << "bar_twosteps" << (bar + "maxDisplacement=0.0250225 maxMises=500 lastTime=2").split(' ');
        // Clamped, first bending mode by beam theory: 1.875^2/(2 pi) sqrt(EI/(rho A L^4)) = 8154 Hz.
        QTest::newRow("frequency, nothing printed")
            << "bar_frequency"
            << (bar + "frequency1=8154@5 frequency2=8154@5 frequency3 !frequency4 !maxDisplacement !lastTime").split(' ');
        QTest::newRow("frequency, mode shapes in the .frd")
            << "bar_frequency_file" << (bar + "frequency1=8154@5 frequency2 !frequency3 maxDisplacement !lastTime").split(' ');
        QTest::newRow("buckling") << "bar_buckle" << (bar + "bucklingFactor U_END_vx !frequency1").split(' ');
        // Ends at 20 and 100 degrees, k = 50: the flux is -50 * 80 / 10.
        QTest::newRow("heat transfer, printed")
            << "bar_heat"
            << (bar + "maxTemperature=100 NT_NALL=100 HFL_EALL_qx=-400 lastTime=1 !maxDisplacement !maxMises").split(' ');
        QTest::newRow("heat transfer, to the .frd")
            << "bar_heat_file" << (bar + "maxTemperature=100 lastTime=1 !NT_NALL !maxDisplacement").split(' ');
        QTest::newRow("plane stress elements")
            << "plate_cps4"
            << QString("nodes=10 elements=4 maxMises=1000 S_EALL_sxx=1000 S_EALL_mises=1000 maxDisplacement").split(' ');
        QTest::newRow("quadratic tetrahedron, prints and files")
            << "tet_c3d10"
            << QString("nodes=10 elements=1 maxDisplacement maxMises U_NALL_vx S_EALL_mises lastTime=1").split(' ');
    }

    void solvedDeck()
    {
        QFETCH(QString, deck);
        QFETCH(QStringList, figures);
        const std::string text = deckText(deck);
        QVERIFY2(text.find("*STEP") != std::string::npos, qPrintable(deck));
        QVERIFY(text.find("NSET=TIP") == std::string::npos);
        auto w = calculate(deck, orvellFile(text));
        QVERIFY(w);
        const std::string log = dir + "/logs/launch/processor-001.txt";
        QVERIFY2(boxTitles(*boxes) == QStringList{"information:Task Complete"},
                 qPrintable(boxTitles(*boxes).join(", ") + "\n" + QString::fromStdString(readFile(log))));
        QCOMPARE(w->tabSessions[0].size(), std::size_t(1));
        const auto values = calculixValues(w->tabSessions[0].back());
        QString seen;
        for (const auto& [name, value] : values)
            seen += QString::fromStdString(name + "=" + value + " ");
        for (const QString& figure : figures) {
            const std::string f = figure.toStdString();
            if (f[0] == '!') {
                QVERIFY2(values.count(f.substr(1)) == 0, qPrintable(figure + " in: " + seen));
                continue;
            }
            const std::size_t eq = f.find('=');
            const std::string name = f.substr(0, eq);
            QVERIFY2(values.count(name) == 1, qPrintable(QString::fromStdString(name) + " missing from: " + seen));
            const double got = std::atof(values.at(name).c_str());
            QVERIFY2(std::isfinite(got), qPrintable(seen));
            if (eq == std::string::npos)
                continue;
            const std::string want = f.substr(eq + 1);
            const std::size_t at = want.find('@');
            const double expected = std::atof(want.c_str());
            const double percent = at == std::string::npos ? 0.1 : std::atof(want.c_str() + at + 1);
            const double slack = std::max(std::fabs(expected) * percent / 100, 1e-9);
            QVERIFY2(std::fabs(got - expected) <= slack,
                     qPrintable(QString::fromStdString(name + " = " + values.at(name) + ", expected " + want)));
        }
        // The run's short report for the report viewer.
        QVERIFY(fs::exists(sessionPath + "/001/_REPORT/calculix.txt"));
    }

    // ccx cuts its job name at a blank, reads a leading "-" as an option and
    // keeps 132 bytes of it: a file of any such name runs all the same, and
    // its outputs and report carry the data file's name.
    void anyFileNameRuns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a blank") << "bar two";
        QTest::newRow("blanks and a bracket") << "the bar (copy 2)";
        QTest::newRow("a leading dash") << "-bar";
        QTest::newRow("a long name") << QString(130, QChar('b'));
        QTest::newRow("Cyrillic") << QString::fromUtf8("\xD1\x81\xD1\x82\xD0\xB5\xD1\x80\xD0\xB6\xD0\xB5\xD0\xBD\xD1\x8C");
    }

    void anyFileNameRuns()
    {
        QFETCH(QString, name);
        auto w = calculate(name, orvellFile(deckText("bar_nodeprint")));
        QVERIFY(w);
        const std::string log = readFile(dir + "/logs/launch/processor-001.txt");
        QVERIFY2(boxTitles(*boxes) == QStringList{"information:Task Complete"},
                 qPrintable(boxTitles(*boxes).join(", ") + "\n" + QString::fromStdString(log)));
        const auto values = calculixValues(w->tabSessions[0].back());
        QVERIFY(values.count("nodes") && values.at("nodes") == "20");
        QVERIFY(values.count("U_END_vx") && std::fabs(std::atof(values.at("U_END_vx").c_str()) - 0.05) < 1e-6);
        const std::string job = sessionPath + "/001/" + name.toStdString() + "-01";
        for (const char* ext : {".inp", ".dat", ".frd", ".sta"})
            QVERIFY2(fs::exists(job + ext), qPrintable(QString::fromStdString(job + ext)));
        for (const auto& entry : fs::directory_iterator(sessionPath + "/001"))
            QVERIFY2(entry.path().filename().string().rfind("ccx_job", 0) != 0, qPrintable(QString::fromStdString(entry.path())));
        const std::string report = readFile(sessionPath + "/001/_REPORT/calculix.txt");
        QVERIFY2(report.find("CalculiX run of " + name.toStdString() + "-01.inp") != std::string::npos, report.c_str());
    }

    // ccx's own first error line, with the lines ccx continues it on, is the
    // processor's last line on standard error, and the failure box shows it.
    void failedDeck_data()
    {
        QTest::addColumn<QString>("deck");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a card ccx refuses") << "bad_card" << "*ERROR reading *CLOAD: nonexistent amplitude";
        // Relative to the session folder, where ccx runs: the mesh is not there.
        QTest::newRow("a relative include that is not there")
            << "missing_include" << "*ERROR in readinput: cannot open file mesh/bar_nodes.inp";
        // ccx splits these over two lines; the second names the cause.
        QTest::newRow("an element type ccx does not know")
            << "beam_b33" << "*ERROR reading *ELEMENT: B33 is an unknown element type";
        QTest::newRow("a node set never defined")
            << "undefined_set" << "*ERROR reading *BOUNDARY: node set FIXX has not yet been defined.";
    }

    void failedDeck()
    {
        QFETCH(QString, deck);
        QFETCH(QString, reason);
        auto w = calculate(deck, orvellFile(deckText(deck)));
        QVERIFY(w);
        QCOMPARE(boxTitles(*boxes), (QStringList{"warning:Processing", "warning:Task Failed"}));
        QVERIFY(w->tabSessions[0].empty());
        QVERIFY(!fs::exists(sessionPath + "/001/_property.txt"));
        const std::string log = readFile(dir + "/logs/launch/processor-001.txt");
        QCOMPARE(QString::fromStdString(lastLine(log)), reason);
        QString shown;
        for (const auto& r : boxes->records)
            shown += r.text + "\n";
        QVERIFY2(shown.contains(reason), qPrintable(shown));
    }

    // The README's way to include a mesh: a path built from a macro.
    void includeByAMacroPath()
    {
        const std::string deck = deckText("bar_nodeprint");
        const std::size_t from = deck.find("*NODE, NSET=NALL\n") + 17;
        const std::string meshes = dir + "/files/meshes";
        fs::create_directories(meshes);
        writeFile(meshes + "/bar_nodes.inp", deck.substr(from, deck.find("*ELEMENT") - from));
        const std::string head = "@@mtype\nmeshFolder str\n@@edit\nmeshFolder \"" + meshes + "\" \" the folder of the meshes\n";
        const std::string included = replaced(deck, deck.substr(from, deck.find("*ELEMENT") - from),
                                              "*INCLUDE, INPUT= {meshFolder + '/bar_nodes.inp'}\n");
        auto w = calculate("included", orvellFile(included, head));
        QVERIFY(w);
        QCOMPARE(boxTitles(*boxes), QStringList{"information:Task Complete"});
        const auto values = calculixValues(w->tabSessions[0].back());
        QVERIFY(values.count("nodes") && values.at("nodes") == "20");
        QVERIFY(values.count("U_END_vx") && std::fabs(std::atof(values.at("U_END_vx").c_str()) - 0.05) < 1e-6);
        QVERIFY(readFile(sessionPath + "/001/included-01.inp").find("INPUT= " + meshes + "/bar_nodes.inp\n") !=
                std::string::npos);
    }

    // The README's pasted deck: "//" starts a comment, empty lines go, one
    // more line end closes the data file; a format line first in the file
    // moves the mark.
    void pastedDeck_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("written");
        QTest::newRow("the default mark")
            << "" << "** The manual: https:\n*NODE, NSET=NALL\n1, 0., 0., 0.\n\n";
        QTest::newRow("the mark set to @//")
            << "@@format comm=\"@//_@/* @*/\"\n"
            << "** The manual: https://www.calculix.de\n*NODE, NSET=NALL\n1, 0., 0., 0.\n\n";
    }

    void pastedDeck()
    {
        QFETCH(QString, head);
        QFETCH(QString, written);
        const std::string block = "** The manual: https://www.calculix.de\n\n*NODE, NSET=NALL\n1, 0., 0., 0.\n";
        auto w = calculate("pasted", head.toStdString() + orvellFile(block, "", "example"));
        QVERIFY(w);
        QCOMPARE(boxTitles(*boxes), QStringList{"information:Task Complete"});
        QCOMPARE(QString::fromStdString(readFile(sessionPath + "/001/pasted-01.inp")), written);
    }
};

QTEST_MAIN(CcxDecksTest)
#include "tst_ccxdecks.moc"
