// A batch of 200 iterations with a processor that does nothing but write an
// empty result, against a shell loop that makes the same folders and spawns
// the same processor: what the batch costs beyond the processes themselves.
#include "core/globals.h"
#include "core/logger.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "opendeck.h"
#include "pyenv.h"
#include "runs/runstate.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Sets the deck's list of loads, the shell loop's count and the divisor of the printed figures, so
// batch and baseline are compared over the same number of runs.
constexpr int kIterations = 200;

// Returns from every box at once; a title other than Task Complete is printed but does not stop
// the benchmark.
class SilentBoxes : public RunBoxService {
public:
    void runBox(RunBoxKind, const std::string& title, const std::string& text) override
    {
        if (title != "Task Complete")
            std::fprintf(stderr, "box %s: %s\n", title.c_str(), text.c_str());
    }
};

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

} // namespace

int main(int argc, char** argv)
{
    // The processors run through QProcess with the event loop turning, as in the window.
    QCoreApplication app(argc, argv);
    testenv::startPython();
    const std::string program = testenv::programFolder();
    std::filesystem::create_directories(program + "/processors/static");
    const std::string noop = program + "/processors/static/noop.sh";
    // The shell's printf turns each backslash-n into a line break, so _property.txt, in the folder
    // given as the first argument, holds an empty pair of braces.
    testenv::writeAll(noop, "#!/bin/sh\nprintf '{\\n}\\n' > \"$1/_property.txt\"\n");

    std::string text = "@@orvell type=mono ext=txt\n@@edit\nlength 2.5 \" beam length\ncount 4\nload 100\n"
                       "@@math\nstep = length/count \" element length\n@@param\nload\n@@batch\n@@list\nload";
    // One value per iteration: 100, 101 and so on to 299 for 200 iterations.
    for (int i = 0; i < kIterations; ++i)
        text += " " + std::to_string(100 + i);
    text += "\n@@end\n*ELEMENT size {step}, load {load}\nlength count\n";
    const int file = benchdeck::open(program + "/deck.txt", text);
    if (file < 0)
        return 1;

    sessionPath = program + "/sessions";
    RunState state;
    SilentBoxes boxes;
    state.setRunBoxService(&boxes);
    state.processors["noop"] = ProcInfo(1, "noop", "txt", "noop.sh", "", "S", "S", 0, 1, {"txt"}, false, "");

    // Only the batch is timed; opening and parsing the deck are done before.
    auto start = std::chrono::steady_clock::now();
    const bool done = state.PacketProcess("noop", file);
    const double batch = seconds(start);
    // A batch that worked leaves one session record for the deck, not one per iteration.
    if (!done || state.tabSessions[file].size() != 1) {
        std::fprintf(stderr, "the batch failed\n");
        return 1;
    }

    const std::string loop = program + "/loop.sh";
    // $1 is the folder that takes the numbered run folders and $2 the processor script; mkdir -p
    // makes $1 itself on the first pass.
    testenv::writeAll(loop, "n=1\nwhile [ $n -le " + std::to_string(kIterations) +
                                " ]; do mkdir -p \"$1/$n\"; /bin/sh \"$2\" \"$1/$n\"; n=$((n + 1)); done\n");
    start = std::chrono::steady_clock::now();
    const orv::RunResult shell = orv::runProgram("/bin/sh", {loop, program + "/shell", noop}, orv::RunOptions());
    const double baseline = seconds(start);
    if (!shell.started || shell.exitCode != 0) {
        std::fprintf(stderr, "the shell loop failed\n");
        return 1;
    }

    std::printf("batch of %d iterations: %.3f s (%.1f iterations/s)\n", kIterations, batch, kIterations / batch);
    std::printf("shell loop, same spawns: %.3f s (%.1f iterations/s)\n", baseline, kIterations / baseline);
    // With a batch of 1.2 s and a baseline of 0.8 s the ratio is 1.50 and the overhead 1000 * 0.4
    // / 200 = 2.00 ms. The goals are only printed: missing them leaves the exit code at 0.
    std::printf("ratio: %.2f (goal <= 2)\n", batch / baseline);
    std::printf("overhead per iteration: %.2f ms (goal <= 5)\n", 1000.0 * (batch - baseline) / kIterations);
    return 0;
}
