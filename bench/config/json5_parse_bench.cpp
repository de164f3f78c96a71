// Parsing throughput of a generated configuration-like JSON5 document (~5 MB).
#include "json5_parser.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

// Sections of parameters as the configuration files hold them: prefixed keys,
// comments in two languages, numbers of every form, lists, colours, palettes.
std::string makeDocument(std::size_t targetBytes)
{
    std::string s;
    s.reserve(targetBytes + 4096);
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    s += "// Generated configuration\n{\n";
    for (int section = 0; s.size() < targetBytes; ++section) {
        s += "  /* Section " + std::to_string(section) + " of the generated file */\n";
        s += "  Section" + std::to_string(section) + ": {\n";
        for (int k = 0; k < 12; ++k) {
            const std::string n = std::to_string(k);
            s += "    iCount" + n + ": " + std::to_string(next() % 100000) + ",\n";
            s += "    iCount" + n + "_comment_EN: 'Number of items in the list " + n + "',\n";
            s += "    \"iCount" + n + "_comment_RU\": \"\xD0\xA7\xD0\xB8\xD1\x81\xD0\xBB\xD0\xBE \xD1\x8D\xD0\xBB\xD0\xB5\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD0\xBE\xD0\xB2\",\n";
            s += "    rScale" + n + ": " + std::to_string(next() % 1000) + "." + std::to_string(next() % 100000) +
                 ",  // metres\n";
            s += "    rTolerance" + n + ": " + std::to_string(next() % 9 + 1) + ".5e-" + std::to_string(next() % 12) + ",\n";
            s += "    sPath" + n + ": \"C:\\\\data\\\\run" + n + "\\\\out.txt\",\n";
            s += "    iMask" + n + ": 0x" + std::to_string(next() % 9000 + 1000) + "FF,\n";
            s += "    arValues" + n + ": [";
            for (int i = 0; i < 8; ++i) s += std::to_string(next() % 10000) + "." + std::to_string(next() % 1000) + ", ";
            s += "],\n";
            s += "    cColor" + n + ": [" + std::to_string(next() % 256) + ", " + std::to_string(next() % 256) + ", " +
                 std::to_string(next() % 256) + ", 255],\n";
        }
        s += "    pPalette: {sName: 'Rainbow', iIndex: " + std::to_string(section) +
             ", arColorSet: [{rValue: 0.0, cColor: [0, 0, 255, 255]}, {rValue: .5, cColor: [0, 255, 0, 255]},"
             " {rValue: 1., cColor: [255, 0, 0, 255]},]},\n";
        s += "    lsNames: 'alpha,beta,gamma,delta',\n";
        s += "    bEnabled: true, sNothing: null, rLimit: -Infinity,\n";
        s += "  },\n";
    }
    s += "}\n";
    return s;
}

const std::string& document()
{
    static const std::string doc = makeDocument(5 * 1000 * 1000);
    return doc;
}

void setRates(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Parsing alone: the previous tree is freed outside the timed part.
void BM_Json5Parse(benchmark::State& state)
{
    const std::string& doc = document();
    std::string error;
    std::optional<json::value> tree;
    for (auto _ : state) {
        tree = json::parser5::parse(doc, &error);
        if (!tree) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    setRates(state, doc.size());
}
BENCHMARK(BM_Json5Parse)->Unit(benchmark::kMillisecond);

// Parsing and freeing the tree, as a reader that parses and lets go.
void BM_Json5ParseAndFree(benchmark::State& state)
{
    const std::string& doc = document();
    std::string error;
    for (auto _ : state) {
        auto v = json::parser5::parse(doc, &error);
        if (!v) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(v);
    }
    setRates(state, doc.size());
}
BENCHMARK(BM_Json5ParseAndFree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
