// Cursor moves in a 100,000-line deck: the position display's cost per move.
#include "benchprogram.h"
#include "core/globals.h"
#include "core/logger.h"
#include "mainwindow/Orvell.h"
#include "mainwindow/boxservice.h"
#include "mainwindow/environs.h"
#include "platform/paths.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

struct Deck {
    QTemporaryDir tmp;
    std::unique_ptr<Orvell> window;
    QPlainTextEdit* editor = nullptr;

    Deck()
    {
        const std::string dir = tmp.path().toStdString();
        benchprogram::lay(dir, {"configs", "LANG", "syntax", "styles"}, false);  // no interpreter needed here
        const std::string deck = dir + "/deck.orv";
        {
            std::ofstream out(deck);
            out << "@@orvell type=auto\n@@end\n";
            for (int i = 0; i < 100000; ++i)
                out << "*NODE, NSET=N" << i << "\n" << i << ", 1.0, 2.0, 3.0\n";
        }
        window = std::make_unique<Orvell>(deck, nullptr);
        window->show();
        editor = qobject_cast<QPlainTextEdit*>(window->tabs()->currentWidget());
    }
};

Deck& deck()
{
    static Deck d;
    return d;
}

// Moves the cursor between a line near the top and one near the end; each move
// updates the display through the real signal.
void BM_CursorMove(benchmark::State& state)
{
    Deck& d = deck();
    QTextDocument* doc = d.editor->document();
    const int near = doc->findBlockByNumber(10).position();
    const int far = doc->findBlockByNumber(doc->blockCount() - 10).position();
    bool flip = false;
    for (auto _ : state) {
        QTextCursor c = d.editor->textCursor();
        c.setPosition(flip ? near : far);
        d.editor->setTextCursor(c);
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["blocks"] = doc->blockCount();
}
BENCHMARK(BM_CursorMove);

// The display alone, with the cursor at the end of the deck.
void BM_TextCursorPos(benchmark::State& state)
{
    Deck& d = deck();
    QTextCursor c = d.editor->textCursor();
    c.movePosition(QTextCursor::End);
    d.editor->setTextCursor(c);
    for (auto _ : state)
        d.window->TextCursorPos();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextCursorPos);

// For comparison: the line number as a walk over every earlier block, the
// cost the display had before it used the document's running sum.
void BM_WalkEarlierBlocks(benchmark::State& state)
{
    Deck& d = deck();
    const QTextBlock last = d.editor->document()->lastBlock();
    for (auto _ : state) {
        int lines = 1;
        for (QTextBlock b = d.editor->document()->firstBlock(); b != last; b = b.next())
            lines += b.lineCount();
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WalkEarlierBlocks);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    deck().window.reset();
    return 0;
}
