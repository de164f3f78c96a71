// Highlighter throughput: a whole 100,000-line deck, a keystroke, a cursor move.
#include "core/globals.h"
#include "highlight/orvhighlight.h"

#include <benchmark/benchmark.h>

#include <QPlainTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <chrono>

namespace {

constexpr int kLines = 100000;

QString makeDeck(int lines)
{
    QStringList out;
    out << "@@orvell type=mono ext=inp" << "@@macro" << "width = 1.5 // plate width" << "@@end"
        << "*HEADING" << "@@datafile_1 ext=inp" << "*NODE, NSET=NALL";
    int n = 0;
    while (out.size() < lines) {
        ++n;
        if (n % 500 == 0) {
            out << "** section " + QString::number(n) << "@if macro=width value=1.5"
                << QString::number(n) + ", {width*2}, 0.0, 1.0" << "@endif" << "@/* generated block"
                << "kept for reference" << "@*/" << "*ELEMENT, TYPE=C3D8, ELSET=E" + QString::number(n);
        } else {
            out << QString::number(n) + ", " + QString::number(n * 0.25) + ", " + QString::number(n % 97)
                       + ".125, -3.5e-2";
        }
    }
    while (out.size() > lines)
        out.removeLast();
    return out.join('\n');
}

// A program folder with the shipped style file, logs in it, and a document
// highlighted as the editor would have it after opening a file.
struct Fixture {
    QTemporaryDir dir;
    QTextDocument doc;
    OrvHighlight* high = nullptr;

    explicit Fixture(bool dynamic, bool withHighlighter = true)
    {
        QDir(dir.path()).mkpath("syntax");
        QDir(dir.path()).mkpath("logs");
        QFile::copy(QStringLiteral(ORVELL_STYLE_FILE), dir.path() + "/syntax/orvell_syntax.txt");
        programDir = dir.path().toStdString();
        logPath = (dir.path() + "/logs").toStdString();
        staticHighlightOn = true;
        dynamicHighlightOn = dynamic;
        // The editor's layout: lines are laid out when shown, not on every change.
        doc.setDocumentLayout(new QPlainTextDocumentLayout(&doc));
        doc.setPlainText(makeDeck(kLines));
        if (!withHighlighter)
            return;
        high = new OrvHighlight(&doc, {"orvell_syntax.txt"}, "{", "}", "@");
        high->SetLiteral("_commStart_", {QRegularExpression("@\\/\\*")});
        high->SetLiteral("_commEnd_", {QRegularExpression("@\\*\\/")});
        high->SetLiteral("_editVars_", {QRegularExpression("(^|[\\t ,;])width($|[\\t ,;])")});
        high->rehighlight();
    }
};

void BM_FullHighlight(benchmark::State& state)
{
    Fixture f(false);
    for (auto _ : state)
        f.high->rehighlight();
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_FullHighlight)->Unit(benchmark::kMillisecond);

// One keystroke in the middle of the deck: a character typed, then taken back.
// With the argument 0 there is no highlighter: what the document itself costs.
void BM_Keystroke(benchmark::State& state)
{
    Fixture f(false, state.range(0) != 0);
    QTextCursor c(f.doc.findBlockByNumber(kLines / 2));
    c.movePosition(QTextCursor::EndOfBlock);
    bool typed = false;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (typed)
            c.deletePreviousChar();
        else
            c.insertText("7");
        typed = !typed;
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    state.counters["ms_per_keystroke"] = spent.count() / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Keystroke)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A cursor move with dynamic highlighting on, between two lines far apart.
void BM_CursorMoveDynamic(benchmark::State& state)
{
    Fixture f(true);
    const QTextBlock a = f.doc.findBlockByNumber(kLines / 3 + 2);
    const QTextBlock b = f.doc.findBlockByNumber(2 * kLines / 3 + 2);
    f.high->rehigh(a, kLines / 3 + 3, 0);
    bool toB = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        f.high->rehigh(toB ? b : a, 0, 0);
        toB = !toB;
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    state.counters["ms_per_move"] = spent.count() / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CursorMoveDynamic)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
