// Throughput of dictionary loading, lookups and value conversions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Localizer.h"
#include "PhyVal.h"
#include "internal.h"
#include "textcodec.h"

using TolvaneLibs::Localize::Phyval::Double;

namespace {

// Builds the text all the dictionary benchmarks share: a first line naming the language, then one
// line per key. The values start with two-byte UTF-8 sequences, so decoding is not pure ASCII
// work, and the extra spaces and the \r\n ending give the line parser something to trim.
std::string dictionaryText(int lines)
{
    std::string text = "bench Bench\n";
    for (int i = 0; i < lines; ++i)
        text += "key" + std::to_string(i) + "   \xD0\xA2\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82 number " + std::to_string(i) + "  \r\n";
    return text;
}

// Decoding and parsing a 100,000-line dictionary into a fresh map: the work of a first load.
void BM_ParseDictionary(benchmark::State& state)
{
    const std::string bytes = dictionaryText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::wstring text;
        tolvane_loc::DecodeUtf8(bytes, text);
        tolvane_loc::Dictionary dict;
        // Parsing starts after the first newline, because the first line holds the language name
        // and no key.
        size_t start = text.find(L'\n') + 1;
        while (start < text.size()) {
            size_t nl = text.find(L'\n', start);
            // Covers a last line without a newline. The generated text ends in one, so there the
            // loop stops with start equal to text.size().
            if (nl == std::wstring::npos)
                nl = text.size();
            auto kv = tolvane_loc::ParseDictionaryLine(text.substr(start, nl - start));
            dict.emplace(std::move(kv.first), std::move(kv.second));
            start = nl + 1;
        }
        benchmark::DoNotOptimize(dict.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseDictionary)->Arg(100000)->MinTime(2)->Unit(benchmark::kMillisecond);

// A whole LoadDictionary call from disk. After the first round every key is
// already there, so this also measures the duplicate-key reports.
void BM_ReloadDictionaryFile(benchmark::State& state)
{
    // mkdtemp writes the final name over the X characters, so this has to be a writable array; the
    // same buffer then serves as the folder's path.
    char dir[] = "/tmp/orvloc-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::string bytes = dictionaryText(static_cast<int>(state.range(0)));
    const std::string path = std::string(dir) + "/bench.txt";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::wstring wdir;
    tolvane_loc::DecodeUtf8(dir, wdir);
    for (auto _ : state) {
        // Reports of the previous round are dropped first, so that they do not pile up from round
        // to round. The clearing is part of the measured time.
        ClearErrors();
        benchmark::DoNotOptimize(LoadDictionary(wdir.c_str(), L"bench.txt"));
    }
    ClearErrors();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // rmdir removes only an empty folder, so the file has to go first.
    std::remove(path.c_str());
    rmdir(dir);
}
BENCHMARK(BM_ReloadDictionaryFile)->Arg(100000)->MinTime(2)->Unit(benchmark::kMillisecond);

// Loads nothing itself: the keys are found only if BM_ReloadDictionaryFile has already run in this
// process. The step of 97 spreads the 1,000 keys from key0 to key96903, all below the 100,000 that
// were loaded.
void BM_Lookup(benchmark::State& state)
{
    std::vector<std::wstring> keys;
    for (int i = 0; i < 1000; ++i)
        keys.push_back(L"key" + std::to_wstring(i * 97));
    UseLanguage(L"bench");
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(LANG(keys[i++ % keys.size()].c_str()));
    state.SetItemsProcessed(state.iterations());
}
// Benchmarks run in the order they are registered, so this line has to stay below the registration
// of BM_ReloadDictionaryFile.
BENCHMARK(BM_Lookup);

void BM_ConvertAndCompare(benchmark::State& state)
{
    Double inches(10, 0.01, 0, 10002);
    Double metres(0.3, 0.001, 0, 10001);
    for (auto _ : state) {
        Double m = inches.ConvertTo(0.001, 0, 10001);
        benchmark::DoNotOptimize(m.value);
        benchmark::DoNotOptimize(metres > inches);
    }
    // Each round counts as two items, one conversion and one comparison.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ConvertAndCompare);

void BM_RoundAndPrint(benchmark::State& state)
{
    Double v(12.345678, 0.003, 0.0001, 10001);
    for (auto _ : state)
        benchmark::DoNotOptimize(v.to_string(L','));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundAndPrint);

} // namespace

BENCHMARK_MAIN();
