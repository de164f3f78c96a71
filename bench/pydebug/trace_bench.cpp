// Trace lines per second of a script that writes 10,000 and 100,000 lines through debugAPI.
#include "Crandle.h"
#include "embed.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A fresh folder with "logs" as the current folder, removed at the end.
struct Workdir {
    // The old folder is read before the change, since the destructor needs it to go back. mkdtemp
    // fills in the X's of its argument in place, so the template is a writable array and not a
    // literal.
    Workdir()
    {
        home = fs::current_path();
        char tmpl[] = "/tmp/crandle-bench-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        dir = tmpl;
        fs::create_directory(dir / "logs");
        fs::current_path(dir);
    }
    ~Workdir()
    {
        // The process leaves the folder before deleting it; the error_code overload keeps a failed
        // removal from throwing out of the destructor.
        fs::current_path(home);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path home, dir;
};

void BM_TraceLines(benchmark::State& state)
{
    if (!crandle_host::startPython()) {
        state.SkipWithError("cannot start Python");
        return;
    }
    Workdir work;
    const long lines = state.range(0);
    Crandle::SetName("bench.py");
    const std::string script = "import debugAPI\n"
                               "debugAPI.init_debug_api('run.log', 'bench')\n"
                               "for i in range(" + std::to_string(lines) + "):\n"
                               "    debugAPI.trace_debug_api(i, 'step of the calculation, value ' + str(i * 3), 'run.log')\n";
    for (auto _ : state) {
        // Each pass starts without the trace files of the one before, and deleting them is not
        // timed, so traceTG_bytes is what the last pass left.
        state.PauseTiming();
        fs::remove(work.dir / "run.log");
        fs::remove(work.dir / "logs/traceTG.txt");
        state.ResumeTiming();
        const std::string err = crandle_host::run(script, "bench.py");
        if (!err.empty()) {
            state.SkipWithError(err.c_str());
            break;
        }
    }
    // The rate multiplies lines by the iterations before dividing by the time: 5 passes of 10,000
    // lines in 2 s give 25,000.
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["traceTG_bytes"] =
        static_cast<double>(fs::exists(work.dir / "logs/traceTG.txt") ? fs::file_size(work.dir / "logs/traceTG.txt") : 0);
    state.SetItemsProcessed(state.iterations() * lines);
}

BENCHMARK(BM_TraceLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
