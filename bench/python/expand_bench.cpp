// Expansion of a large deck: inline expressions and macro substitution.
#include <benchmark/benchmark.h>

#include "core/globals.h"
#include "core/logger.h"
#include "libs/bridge/KelApi.h"
#include "macro/expand.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "macro/pyengine.h"
#include "platform/paths.h"
#include "pyenv.h"

#include <fstream>

namespace {

constexpr int kLines = 200000;
constexpr int kExpressions = 10000;
constexpr int kMacros = 1000;

int prepare(std::string& deck)
{
    static int file = -1;
    static std::string text;
    if (file < 0) {
        testenv::startPython();
        const std::string dir = testenv::programFolder();
        const std::string head = "@@orvell type=auto\n@@edit\nlength 2.5\ncount 4\n@@end\n";
        const std::string path = dir + "/deck.orv";
        std::ofstream(path) << head;
        orvOpen(path, "", "");
        file = static_cast<int>(fileTable.size()) - 1;
        setFileText(file, head);
        CKelApi::SetCurrentFile(file);
        orvUpdate(file, "", false);
        for (int i = 0; i < kLines; ++i) {
            if (i % (kLines / kExpressions) == 0)
                text += "*NODE " + std::to_string(i) + ", {length*" + std::to_string(i % 97) + "+count}, 0.0\n";
            else if (i % (kLines / kMacros) == 1)
                text += "*ELEMENT " + std::to_string(i) + ", length, 2\n"; // one macro per line
            else
                text += std::to_string(i) + ", 1.25, 3.5e-2, node, beam\n";
        }
    }
    deck = text;
    return file;
}

void BM_ExpandDeck(benchmark::State& state)
{
    std::string deck;
    const int file = prepare(deck);
    std::size_t before = messageList->size();
    for (auto _ : state) {
        std::string out = parserTextNormalize(deck, file, true);
        benchmark::DoNotOptimize(out);
    }
    if (messageList->size() != before)
        state.SkipWithError(("messages during expansion: " + messageList->back()).c_str());
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(kLines) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["expressions_per_second"] =
        benchmark::Counter(static_cast<double>(kExpressions) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(deck.size()) * state.iterations());
}
BENCHMARK(BM_ExpandDeck)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
