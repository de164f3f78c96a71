// The property viewer on a generated result file of 100,000 properties in
// 10 groups with references, read by the real result reader and shown
// offscreen; beside it the same cells filled into a QTableWidget.
#include "core/globals.h"
#include "core/logger.h"
#include "macro/Macros.h"
#include "macro/macroglobals.h"
#include "platform/paths.h"
#include "runs/runstate.h"
#include "windows/propertytablemodel.h"
#include "windows/propertyviewer.h"
#include "windows/ui_propertyviewer.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Times the property viewer on generated results. prepare() writes two result files, has RunState
// read them and leaves the loaded list in sessions, from which the benchmarks build their viewers.
// It must run before the benchmarks do, since they dereference sessions unchecked. Steps that show
// or change a widget end in settle(), so that event handling and painting count into the measured
// time.
constexpr int kGroups = 10;
constexpr int kPerGroup = 10000;
// Counts one row for each group beside its properties: 10 * (10000 + 1) = 100010.
constexpr int kRows = kGroups * (kPerGroup + 1);

// Borrowed from the static RunState in prepare(): null until that has run, and not to be freed.
std::vector<SessionResult>* sessions = nullptr;

// Names both the references and the entries of the result files, so the two match: propertyName(3,
// 20) gives "p3_20".
std::string propertyName(int g, int i) { return "p" + std::to_string(g) + "_" + std::to_string(i); }

void prepare()
{
    const std::string root = std::filesystem::temp_directory_path().string() + "/orvell_bench_pv";
    std::filesystem::remove_all(root);
    orv::makeFolders(root + "/logs");
    orv::makeFolders(root + "/temp");
    logPath = root + "/logs";
    programDir = root;
    rootPath = root + "/";
    // Has to come before buildMessageTable(), which empties whatever file the log path names at
    // that moment.
    setProgramLogPath(logPath + "/program_log.txt");
    buildMessageTable();
    macrores->resize(1);
    Macros& store = (*macrores)[0];
    // References for one property in ten.
    for (int g = 0; g < kGroups; ++g)
        for (int i = 0; i < kPerGroup; i += 10) {
            // Property 20 gets the reference 20.5, against values of 20.25 and 21.25 in the two
            // files.
            store.AddPTypeLog(propertyName(g, i), "real");
            store.refs[propertyName(g, i)] = std::to_string(i) + ".5";
        }
    // Static, so that the pointer stored in sessions stays valid after prepare() returns.
    static RunState runs;
    for (int s = 0; s < 2; ++s) {
        const std::string folder = root + "/sessions/00" + std::to_string(s + 1);
        orv::makeFolders(folder);
        std::ofstream out(folder + "/_property.txt");
        out << "{\n";
        for (int g = 0; g < kGroups; ++g) {
            out << "\"group" << g << "\": {\n\"Properties\": {\n";
            // The value is i + s, so property 7 reads 7.25 in the first session and 8.25 in the
            // second. The last entry gets no comma, which JSON would reject.
            for (int i = 0; i < kPerGroup; ++i)
                out << "\"" << propertyName(g, i) << "\": {\n\"vartype\": \"real\",\n\"value\": " << i + s
                    << ".25,\n\"tolerance\": 0.001\n}" << (i + 1 < kPerGroup ? ",\n" : "\n");
            out << "}\n}" << (g + 1 < kGroups ? ",\n" : "\n");
        }
        out << "}\n";
        // Closed before ReadResult() opens the folder, or the buffered end of the text could be
        // missing from the file.
        out.close();
        runs.tabSessions[0].emplace_back(folder, chartMap, "", "", "", "");
        runs.tabSessions[0].back().SetCalcTimes({1.5});
        runs.tabSessions[0].back().SetSessionSizes({20});
        if (!runs.ReadResult(folder, 0))
            std::abort();
    }
    sessions = &runs.tabSessions[0];
}

// repaint() paints at once, where update() would leave the painting to a later pass of the event
// loop.
void settle(QWidget& w)
{
    QApplication::processEvents();
    w.repaint();
}

void BM_Open(benchmark::State& state)
{
    for (auto _ : state) {
        // Lives inside the loop body, so destroying the viewer is timed as well as building,
        // showing and painting it.
        PropertyViewer v(nullptr, *sessions, 0);
        v.show();
        settle(v);
    }
    // The library multiplies the count by the iterations and divides by the time, which gives rows
    // per second.
    state.counters["rows/s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

// The viewer alone, on a list already copied: what the opener's copy of the
// tab's sessions costs shows in the difference to BM_Open.
void BM_OpenViewerOnly(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SessionResult> copy = *sessions;
        state.ResumeTiming();
        {
            PropertyViewer v(nullptr, std::move(copy), 0);
            v.show();
            settle(v);
            // Paused while the viewer still exists, so that its destructor at the closing brace is
            // left out of the time.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

// The opener's copy of the tab's two sessions, made and freed.
void BM_CopySessionList(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<SessionResult> copy = *sessions;
        // Keeps the compiler from dropping a copy that nothing reads.
        benchmark::DoNotOptimize(copy);
    }
    state.counters["rows/s"] = benchmark::Counter(double(2 * kRows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SwitchSessions(benchmark::State& state)
{
    PropertyViewer v(nullptr, *sessions, 0);
    v.show();
    settle(v);
    int i = 0;
    for (auto _ : state) {
        // The index runs 0, 1, 0, 1, so from the second pass on each step asks for the other
        // session.
        v.ui->sessionBox->setCurrentIndex(i++ % 2);
        settle(v);
    }
    state.counters["rows/s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ToggleCheckBox(benchmark::State& state)
{
    PropertyViewer v(nullptr, *sessions, 0);
    v.show();
    settle(v);
    for (auto _ : state) {
        v.ui->timeCheck->toggle();
        settle(v);
    }
    state.counters["rows/s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SelectionStep(benchmark::State& state)
{
    PropertyViewer v(nullptr, *sessions, 0);
    v.show();
    settle(v);
    QTableView* t = v.ui->PropertyTable;
    t->setCurrentIndex(v.model()->index(1, 6));
    for (auto _ : state) {
        QTest::keyClick(t, Qt::Key_Down);
        // Goes back to row 1 from row 100008 on, so the next key press still has a row below to
        // move to.
        if (t->currentIndex().row() >= kRows - 2)
            t->setCurrentIndex(v.model()->index(1, 6));
        settle(v);
    }
}

void BM_PageScroll(benchmark::State& state)
{
    PropertyViewer v(nullptr, *sessions, 0);
    v.show();
    settle(v);
    QTableView* t = v.ui->PropertyTable;
    t->setCurrentIndex(v.model()->index(1, 6));
    for (auto _ : state) {
        QTest::keyClick(t, Qt::Key_PageDown);
        // A page moves many rows at once, hence the wider margin: the jump back comes from row
        // 99910 on.
        if (t->currentIndex().row() >= kRows - 100)
            t->setCurrentIndex(v.model()->index(1, 6));
        settle(v);
    }
}

// The same cells as items of a QTableWidget.
void BM_TableWidgetFill(benchmark::State& state)
{
    // Never shown: it only supplies the model whose cells are copied.
    PropertyViewer v(nullptr, *sessions, 0);
    PropertyTableModel* m = v.model();
    for (auto _ : state) {
        QTableWidget w;
        w.setRowCount(m->rowCount());
        w.setColumnCount(m->columnCount());
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->hasCell(r, c)) {
                    auto* item = new QTableWidgetItem(m->text(r, c));
                    const QVariant tip = m->data(m->index(r, c), Qt::ToolTipRole);
                    if (tip.isValid())
                        item->setToolTip(tip.toString());
                    // The table takes ownership of the item and frees it when w is destroyed at
                    // the end of the pass.
                    w.setItem(r, c, item);
                }
        w.resizeColumnsToContents();
        w.show();
        settle(w);
    }
    state.counters["rows/s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenViewerOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySessionList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchSessions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToggleCheckBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageScroll)->Unit(benchmark::kMillisecond);
// Fixed at one pass, in place of the repeat count the library would choose.
BENCHMARK(BM_TableWidgetFill)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed. A value already
    // in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
