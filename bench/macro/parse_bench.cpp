// Parse and rebuild of a large deck: a mesh of nodes and elements with a few
// hundred macro references, through the full parser, the reduced parser and
// the label rebuild.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/globals.h"
#include "macro/blockparser.h"
#include "macro/directives.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"

namespace {

// A deck of about `lines` lines: header blocks, then nodes and elements,
// every 200th element a material naming a macro.
std::string makeDeck(int lines, bool conditions = false)
{
    std::string deck;
    // Some 40 bytes a line are set aside at once, 8 MB for 200,000 lines, which spares most of the
    // regrowing while the deck is put together.
    deck.reserve(static_cast<std::size_t>(lines) * 40);
    deck += "@@orvell type=mono ext=inp\n@@edit\n";
    for (int i = 0; i < 300; ++i)
        deck += "E" + std::to_string(i) + " = " + std::to_string(200000 + i) + " // modulus " + std::to_string(i) + "\n";
    deck += "@@datafile_1 ext=inp\n*HEADING\n@@end\n*NODE\n";
    // The lines written so far: 2 for the header and @@edit, 300 macros, and 4 from @@datafile_1
    // to *NODE. It has to follow any change to the text above.
    int written = 306;
    int node = 1;
    // Nodes fill the deck up to two thirds: for 200,000 lines the loop stops at 133,333, after
    // 133,027 nodes.
    while (written < lines * 2 / 3) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%d, %.4f, %.4f, %.4f\n", node, node * 0.01, node * 0.02, node * 0.003);
        deck += buf;
        ++node;
        ++written;
    }
    deck += "*ELEMENT, TYPE=C3D8, ELSET=E{E0}\n";
    ++written;
    int element = 1;
    while (written < lines) {
        char buf[128];
        // Either form of the 200th element is three lines long. In the second, element % 300 gives
        // 200, 100 and 0 in turn, so the materials refer only to E200, E100 and E0, which are
        // among the 300 macros defined above.
        if (element % 200 == 0 && conditions)
            std::snprintf(buf, sizeof buf, "@if macro=N value=0 operator=>\n*MATERIAL, NAME=M%d\n@endif\n", element);
        else if (element % 200 == 0)
            std::snprintf(buf, sizeof buf, "*MATERIAL, NAME=M%d\n*ELASTIC\nE%d, 0.3\n", element, element % 300);
        else
            std::snprintf(buf, sizeof buf, "%d, %d, %d, %d, %d, %d, %d, %d, %d\n", element, element, element + 1,
                          element + 2, element + 3, element + 4, element + 5, element + 6, element + 7);
        deck += buf;
        // The three-line sections can carry the deck up to two lines past the wanted number, which
        // is why callers count the real lines with countLines. With 200,000 lines some 330
        // sections are written.
        written += element % 200 == 0 ? 3 : 1;
        ++element;
    }
    return deck;
}

int countLines(const std::string& text)
{
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// Empties slot 0 of the global tables, so that each round parses into a file without the blocks of
// the last one. blockOrder may still have no entry before the first parse, hence the check.
void resetFile()
{
    (*FD)[0].clear();
    if (!blockOrder.empty())
        blockOrder[0].clear();
}

std::string traceFolder()
{
    char tmpl[] = "/tmp/orvbenchXXXXXX";
    const char* d = mkdtemp(tmpl);
    // The name is copied into the returned string before the local array goes away. If no folder
    // could be made, the caller gets a path that is not expected to exist.
    return d ? d : "/nonexistent";
}

void ParseAndRebuild(benchmark::State& state, bool traces)
{
    const std::string deck = makeDeck(static_cast<int>(state.range(0)));
    const int lines = countLines(deck);
    std::string folder = traces ? traceFolder() : "/nonexistent/orvell-bench";
    // logPath is global and keeps its value after a benchmark ends, so each benchmark here sets it
    // before its own loop. Without traces it names a folder that is not created here.
    logPath = folder;
    std::size_t outSize = 0;
    for (auto _ : state) {
        // The reset is inside the timed loop, so clearing the blocks of the previous round counts
        // towards the result.
        resetFile();
        blockParseText(0, "@", deck);
        std::string out = TextUnBlock(0);
        outSize = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(deck.size()));
    state.counters["lines"] = lines;
    state.counters["out_bytes"] = static_cast<double>(outSize);
    if (traces)
        std::filesystem::remove_all(folder);
}

void OpenParseFromDisk(benchmark::State& state)
{
    const std::string deck = makeDeck(static_cast<int>(state.range(0)));
    const int lines = countLines(deck);
    std::string folder = traceFolder();
    std::string path = folder + "/deck.orv";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(deck.data(), 1, deck.size(), f);
        std::fclose(f);
    }
    logPath = folder;
    for (auto _ : state) {
        resetFile();
        // A new entry each round, so that no text or state of the previous opening is carried
        // over.
        FileEntry entry;
        macroText(entry, path, "@");
        blockParse(path, 0, "@");
        benchmark::DoNotOptimize(entry.text.data());
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(deck.size()));
    // Takes the deck along with whatever else was put into the folder during the runs.
    std::filesystem::remove_all(folder);
}

// The directive passes over a deck with a few hundred @if sections.
void Directives(benchmark::State& state)
{
    std::string text = makeDeck(static_cast<int>(state.range(0)), true);
    const int lines = countLines(text);
    logPath = "/nonexistent/orvell-bench";
    // The @if lines of the deck test the macro N, so slot 0 has to exist and hold an entry for it
    // before the first pass.
    macrores->resize(1);
    (*macrores)[0].AddLog("1", "N");
    for (auto _ : state) {
        std::string out = UnFlagText(text, 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

// A deck cut into many numbered datafile blocks, which all gather in the one
// block "datafile".
void ManyDatafiles(benchmark::State& state)
{
    const int blocks = static_cast<int>(state.range(0));
    // With 2,000 blocks of one header and 50 rows each, plus these two lines, the deck has 102,002
    // lines.
    std::string deck = "@@orvell type=multy ext=inp\n@@end\n";
    for (int b = 1; b <= blocks; ++b) {
        deck += "@@datafile_" + std::to_string(b) + " ext=inp\n";
        for (int i = 0; i < 50; ++i)
            deck += std::to_string(b) + ", " + std::to_string(i) + ", 0.0, 1.0\n";
    }
    const int lines = countLines(deck);
    logPath = "/nonexistent/orvell-bench";
    for (auto _ : state) {
        resetFile();
        // resetFile does not touch rowComments, so it is emptied separately here.
        rowComments.clear();
        blockParseText(0, "@", deck);
        benchmark::DoNotOptimize((*FD)[0]["datafile"].size());
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(deck.size()));
}

} // namespace

BENCHMARK(ManyDatafiles)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The captured flag becomes the traces argument, so the two runs differ only in where logPath
// points. UseRealTime bases the rates on wall time, which also includes waiting for the disk.
BENCHMARK_CAPTURE(ParseAndRebuild, no_traces, false)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ParseAndRebuild, traces, true)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenParseFromDisk)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Directives)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
