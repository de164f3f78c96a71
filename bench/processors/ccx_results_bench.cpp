// The CalculiX processor's reader of ccx's output (calculix_results.py, run
// as the processor runs it) on a .frd of a large mesh: bytes per second.
#include <benchmark/benchmark.h>

#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kNodes = 500000;

// A .frd as ccx writes it: the mesh, then per kind one block of every node;
// the reader takes the displacements and stresses and passes over the rest.
std::string writeOutput(const std::string& folder)
{
    std::ofstream frd(folder + "/job.frd");
    char line[160];
    frd << "    1C\n";
    std::snprintf(line, sizeof line, "    2C%30d%37d\n", kNodes, 1);
    frd << line;
    for (int n = 1; n <= kNodes; ++n) {
        std::snprintf(line, sizeof line, " -1%10d%12.5E%12.5E%12.5E\n", n, n * 1e-3, 0.5, -0.25);
        frd << line;
    }
    frd << " -3\n";
    const int elements = kNodes / 8;
    std::snprintf(line, sizeof line, "    3C%30d%37d\n", elements, 1);
    frd << line;
    for (int e = 1; e <= elements; ++e) {
        std::snprintf(line, sizeof line, " -1%10d    1    0    1\n -2%10d%10d%10d%10d%10d%10d%10d%10d\n", e, 1, 2, 3,
                      4, 5, 6, 7, 8);
        frd << line;
    }
    frd << " -3\n";
    const struct {
        const char* kind;
        int values;
    } blocks[] = {{"DISP        4    1", 3}, {"STRESS      6    1", 6}, {"TOSTRAIN    6    1", 6}, {"FORC        4    1", 3}};
    for (const auto& b : blocks) {
        std::snprintf(line, sizeof line, "  100CL  101 1.000000000%12d                     0    1           1\n", kNodes);
        frd << line << " -4  " << b.kind << "\n";
        for (int n = 1; n <= kNodes; ++n) {
            std::snprintf(line, sizeof line, " -1%10d", n);
            frd << line;
            for (int v = 0; v < b.values; ++v) {
                std::snprintf(line, sizeof line, "%12.5E", 1e-3 * n * (v + 1));
                frd << line;
            }
            frd << "\n";
        }
        frd << " -3\n";
    }
    frd << " 9999\n";
    std::ofstream(folder + "/job.dat") << "";
    return folder + "/job.frd";
}

void BM_ReadLargeFrd(benchmark::State& state)
{
    char templ[] = "/tmp/ccxbenchXXXXXX";
    const std::string folder = mkdtemp(templ);
    const std::string frd = writeOutput(folder);
    const std::string reader = std::string(ORVELL_RUNTIME_DIR) + "/processors/static/calculix_results.py";
    for (auto _ : state) {
        const orv::RunResult r = orv::runProgram("/usr/bin/python3", {reader, "job", "TIP", "2", "", "0"}, {folder, "", false});
        if (!r.started || r.exitCode != 0) {
            state.SkipWithError("the reader failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(frd)));
    std::filesystem::remove_all(folder);
}
// The reader is another process: its wall time is the time.
BENCHMARK(BM_ReadLargeFrd)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
