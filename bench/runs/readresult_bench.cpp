// Reading a result file of the size bound (64 MiB) into a session record:
// written one key per line, and the same results on one line as json.dump
// writes them without indentation.
#include "core/globals.h"
#include "core/logger.h"
#include "macro/macroglobals.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "runs/runstate.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// Properties with comments and ramps up to the bound.
std::string results(bool oneLine)
{
    // The two shapes differ only in these: on one line the breaks vanish and a space follows the
    // comma between keys.
    const char* nl = oneLine ? "" : "\n";
    const char* sp = oneLine ? " " : "";
    // Twenty numbers: 0, then 0.500000 to 9.500000, as std::to_string writes six decimals.
    std::string ramp = "[0";
    for (int i = 1; i < 20; ++i)
        ramp += ", " + std::to_string(i * 0.5);
    ramp += "]";
    std::string text = std::string("{") + nl + "\"big\": {" + nl + "\"Properties\": {" + nl;
    // The size is tested before a property is added. One takes under 600 bytes, so the 4,096 held
    // back leave room for the last one and the closing braces within kMaxResultBytes.
    for (int i = 0; text.size() < kMaxResultBytes - 4096; ++i) {
        const std::string n = std::to_string(i);
        text += (i ? std::string(",") + nl + sp : std::string()) + "\"p" + n + "\": {" + nl + "\"vartype\": \"real\"," +
                nl + sp + "\"value\": 1." + n + "," + nl + sp + "\"tolerance\": 0.001," + nl + sp +
                "\"comment\": {" + nl + "\"en\": \"Property " + n + ", {at} the tip\"" + nl + "}," + nl + sp +
                "\"ramp\": {" + nl + "\"value1\": " + ramp + "," + nl + sp + "\"value2\": " + ramp + nl + "}" + nl + "}";
    }
    return text + nl + "}" + nl + "}" + nl + "}\n";
}

// Made once, as a static in readResult, so both benchmarks share the folder and the global paths
// set here.
struct Setup {
    std::string folder;
    Setup()
    {
        char tmpl[] = "/tmp/orvbenchXXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        folder = tmpl;
        // Traces and the log go nowhere.
        logPath = "/dev/null";
        programDir = "/dev/null";
        defaultProjectPath = "/dev/null";
        setProgramLogPath("/dev/null");
        buildMessageTable();
        // One entry, for file index 0, which readResult passes to ReadResult.
        macrores->resize(1);
    }
};

class Quiet : public RunBoxService {
public:
    void runBox(RunBoxKind, const std::string&, const std::string&) override {}
};

void readResult(benchmark::State& state, bool oneLine)
{
    static Setup setup;
    const std::string folder = orv::joinPath(setup.folder, oneLine ? "line" : "lines");
    const std::string text = results(oneLine);
    orv::makeFolders(folder);
    if (!orv::writeFileAtomic(orv::joinPath(folder, "_property.txt"), text)) {
        state.SkipWithError("the result file cannot be written");
        return;
    }
    Quiet quiet;
    for (auto _ : state) {
        // A fresh state for each pass keeps records from piling up; making and destroying it is
        // part of the time.
        RunState runs;
        runs.setRunBoxService(&quiet);
        runs.tabSessions[0].emplace_back();
        // The return value is tested first, so at(0) is reached only after a successful read. A
        // file near the bound holds far more than 1,000 properties, so a smaller count means that
        // the results did not arrive.
        if (!runs.ReadResult(folder, 0) || runs.tabSessions[0].back().propValues.at(0).size() < 1000) {
            state.SkipWithError("the result file was not read");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

BENCHMARK_CAPTURE(readResult, OneKeyPerLine, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(readResult, OneLine, true)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
