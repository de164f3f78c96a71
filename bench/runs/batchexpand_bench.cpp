// The batch's expansion alone, without window or processor: each run's
// values, its recompute module, its references, parameters, data files and
// _session.txt, as the batch's first pass makes them, over the large decks
// of the window's benchmark.
//
//   bench_batchexpand [batches=3] [plain|numpy|heavy|heavy-numpy]
//
// Each batch prints its wall time, the CPU time (user and system), the page
// faults and the resident memory after it; several batches in one process
// show whether memory stays flat. bench/compare_batch.sh runs it with an
// older build and this one, alternated.
#include "../mainwindow/bigdeck.h"
#include "../mainwindow/resident.h"
#include "core/globals.h"
#include "macro/Macros.h"
#include "macro/macrocreate.h"
#include "macro/macroglobals.h"
#include "opendeck.h"
#include "pyenv.h"
#include "runs/batchplan.h"
#include "runs/recompute.h"
#include "runs/runstate.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

class SilentBoxes : public RunBoxService {
public:
    int shown = 0;
    void runBox(RunBoxKind, const std::string& title, const std::string& text) override
    {
        ++shown;
        std::fprintf(stderr, "box %s: %s\n", title.c_str(), text.c_str());
    }
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    const int batches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string kind = argc > 2 ? argv[2] : "heavy";
    const bool numpy = kind == "numpy" || kind == "heavy-numpy";
    const bool heavy = kind.compare(0, 5, "heavy") == 0;
    testenv::startPython();
    const std::string program = testenv::programFolder();
    const std::string text = heavy ? bigdeck::text(bigdeck::heavy(numpy)) : bigdeck::text(40, numpy);
    const int file = benchdeck::open(program + "/plate.txt", text);
    if (file < 0)
        return 1;
    BatchPlan plan;
    if (!readBatchPlan(file, plan, nullptr) || plan.iterations <= 0) {
        std::fprintf(stderr, "the deck's plan is refused\n");
        return 1;
    }
    RunState state;
    SilentBoxes boxes;
    state.setRunBoxService(&boxes);
    Macros& store = (*macrores)[static_cast<std::size_t>(file)];
    const auto fileValues = store.values;

    std::printf("batches of %d runs' expansion, %s deck\n", plan.iterations, kind.c_str());
    std::printf("%6s %8s %8s %8s %10s %8s\n", "batch", "wall s", "user s", "sys s", "minflt", "RSS MB");
    std::printf("%6d %8s %8s %8s %10s %8.1f\n", 0, "", "", "", "", benchprogram::rssMB());
    double wallSum = 0, cpuSum = 0;
    const std::size_t messages = messageList->size();
    for (int b = 1; b <= batches; ++b) {
        const std::string folder = program + "/batch" + std::to_string(b);
        struct rusage before {}, after {};
        getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < plan.iterations; ++i) {
            store.values = fileValues;
            const std::string run = folder + "/" + std::to_string(i + 1);
            {
                // As the batch holds the macros' traces open for a run's values and files.
                const Macros::TraceSession traces;
                for (const auto& [name, values] : plan.batchVars)
                    store.changeMacros(name, batchValue(values, i));
                std::vector<std::string> params, dataFiles;
                runRecompute(i, file, plan.batchVars, nullptr, plan.loopVars);
                state.ProcessorParams(file, params);
                ReadReferences(file, nullptr);
                state.CreateDuplicate(run, dataFiles, file);
            }
            state.onSessionStart(run, i, plan.batchVars, file);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        getrusage(RUSAGE_SELF, &after);
        const double user = seconds(after.ru_utime) - seconds(before.ru_utime);
        const double system = seconds(after.ru_stime) - seconds(before.ru_stime);
        wallSum += wall;
        cpuSum += user + system;
        std::filesystem::remove_all(folder);
        std::printf("%6d %8.2f %8.2f %8.2f %10ld %8.1f\n", b, wall, user, system, after.ru_minflt - before.ru_minflt,
                    benchprogram::rssMB());
        std::fflush(stdout);
        if (messageList->size() != messages || boxes.shown) {
            std::fprintf(stderr, "the batch logged messages:\n");
            for (std::size_t m = messages; m < messageList->size(); ++m)
                std::fprintf(stderr, "%s\n", (*messageList)[m].c_str());
            return 1;
        }
    }
    std::printf("mean: %.2f s wall, %.2f s own CPU per batch\n", wallSum / batches, cpuSum / batches);
    return 0;
}
