// Expansion of a large deck: inline expressions and macro substitution.
// ORV_LINES sets the deck's size in lines (default 200000); one line in 20
// holds an inline expression and one in 200 a macro, whatever the size.
// bench/python/expand_jinja.py renders the same shape with Jinja2.
#include <benchmark/benchmark.h>

#include "core/globals.h"
#include "core/logger.h"
#include "libs/bridge/KelApi.h"
#include "macro/expand.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macrocreate.h"
#include "macro/macroglobals.h"
#include "macro/pyengine.h"
#include "platform/paths.h"
#include "pyenv.h"

#include <cstdlib>
#include <fstream>

namespace {

constexpr long kExpressionEvery = 20;
constexpr long kMacroEvery = 200;

struct Deck {
    int file = -1;
    std::string text;
    long lines = 0;
    long expressions = 0;
    long macros = 0;
};

long deckLines()
{
    const char* env = std::getenv("ORV_LINES");
    const long n = env ? std::strtol(env, nullptr, 10) : 0;
    return n > 0 ? n : 200000;
}

const Deck& prepare()
{
    static Deck deck;
    if (deck.file >= 0)
        return deck;
    testenv::startPython();
    const std::string dir = testenv::programFolder();
    const std::string head = "@@orvell type=auto\n@@edit\nlength 2.5\ncount 4\n@@end\n";
    const std::string path = dir + "/deck.orv";
    std::ofstream(path) << head;
    orvOpen(path, "", "");
    deck.file = static_cast<int>(fileTable.size()) - 1;
    setFileText(deck.file, head);
    CKelApi::SetCurrentFile(deck.file);
    orvUpdate(deck.file, "", false);
    deck.lines = deckLines();
    for (long i = 0; i < deck.lines; ++i) {
        if (i % kExpressionEvery == 0) {
            deck.text += "*NODE " + std::to_string(i) + ", {length*" + std::to_string(i % 97) + "+count}, 0.0\n";
            ++deck.expressions;
        } else if (i % kMacroEvery == 1) {
            deck.text += "*ELEMENT " + std::to_string(i) + ", length, 2\n"; // one macro per line
            ++deck.macros;
        } else {
            deck.text += std::to_string(i) + ", 1.25, 3.5e-2, node, beam\n";
        }
    }
    return deck;
}

void report(benchmark::State& state, const Deck& deck, std::size_t messagesBefore)
{
    if (messageList->size() != messagesBefore)
        state.SkipWithError(("messages during expansion: " + messageList->back()).c_str());
    const double iterations = static_cast<double>(state.iterations());
    state.counters["lines"] = static_cast<double>(deck.lines);
    state.counters["expressions"] = static_cast<double>(deck.expressions);
    state.counters["macros"] = static_cast<double>(deck.macros);
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(deck.lines) * iterations, benchmark::Counter::kIsRate);
    state.counters["expressions_per_second"] =
        benchmark::Counter(static_cast<double>(deck.expressions) * iterations, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(deck.text.size()) * state.iterations());
}

// A caller that expands again and again keeps one result buffer, which the
// first expansion (not timed) makes large enough.
void expandInPlace(benchmark::State& state, const Deck& deck)
{
    const std::size_t before = messageList->size();
    std::string out;
    parserTextNormalize(deck.text, deck.file, true, nullptr, out);
    for (auto _ : state) {
        parserTextNormalize(deck.text, deck.file, true, nullptr, out);
        benchmark::DoNotOptimize(out);
    }
    report(state, deck, before);
}

void BM_ExpandDeck(benchmark::State& state) { expandInPlace(state, prepare()); }
BENCHMARK(BM_ExpandDeck)->Unit(benchmark::kMillisecond);

// Each expansion returns a new text.
void BM_ExpandDeckNewResult(benchmark::State& state)
{
    const Deck& deck = prepare();
    const std::size_t before = messageList->size();
    for (auto _ : state) {
        std::string out = parserTextNormalize(deck.text, deck.file, true);
        benchmark::DoNotOptimize(out);
    }
    report(state, deck, before);
}
BENCHMARK(BM_ExpandDeckNewResult)->Unit(benchmark::kMillisecond);

// The same with the watch over long-running Python installed, as the window
// has it: a watchdog thread that ticks ten times a second meanwhile.
void BM_ExpandDeckWatched(benchmark::State& state)
{
    const Deck& deck = prepare();
    long calls = 0;
    orv::SetPythonWatch({[&calls](double) { return ++calls, false; }, [] {}});
    expandInPlace(state, deck);
    orv::SetPythonWatch({});
    state.counters["watch_calls"] = static_cast<double>(calls);
}
BENCHMARK(BM_ExpandDeckWatched)->Unit(benchmark::kMillisecond);

// One long call of the file's Python (about half a second), without and with
// the watch, whose host is then called between bytecodes every tenth of a
// second.
void pythonLoop(benchmark::State& state, bool watched)
{
    const Deck& deck = prepare();
    long calls = 0;
    if (watched)
        orv::SetPythonWatch({[&calls](double) { return ++calls, false; }, [] {}});
    const std::string module = macroModuleName(deck.file);
    for (auto _ : state)
        if (!PythonExecIn(module, "bench_total = sum(i * i for i in range(5000000))\n"))
            state.SkipWithError("the loop failed");
    orv::SetPythonWatch({});
    state.counters["watch_calls"] = static_cast<double>(calls);
    state.counters["items_per_second"] = benchmark::Counter(5e6 * static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
}
void BM_PythonLoop(benchmark::State& state) { pythonLoop(state, false); }
void BM_PythonLoopWatched(benchmark::State& state) { pythonLoop(state, true); }
BENCHMARK(BM_PythonLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonLoopWatched)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
