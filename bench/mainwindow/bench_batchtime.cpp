// Time of a Python-heavy batch through the real window: the batch of a
// large deck with some 500 inline expressions, from Packet Calculation to
// "Task Complete", with the shipped example processor.
//
//   bench_batchtime [batches=3] [runs=40] [plain|numpy|heavy|heavy-numpy] [example|noop] [keep|drop]
//
// plain: 2,000 lines, 2 math lines, 60 functions, a list of runs. heavy:
// 2,000 math lines, 30 functions, a loop of runs and 1,600 lines of data
// text, so that each run's module is some 200 kB of source.
// numpy: the deck's functions import numpy and matplotlib, so that every
// collection of Python's garbage has their objects to look at.
// noop: the example processor only writes an empty result, so the times are
// the program's own, without the processors' work and its spread on a
// loaded machine.
// Each batch prints its wall time, the CPU time of the program itself (user
// and system), the pages it faulted in, the CPU time of its processors, the
// resident memory after it and what the tab's session records hold of it
// (each batch's record keeps every run's value of every macro). drop: the
// records are dropped after each batch, so that what stays is the memory of
// everything else.
// bench/compare_batch.sh runs it with an older build and this one, alternated.
#include "benchprogram.h"
#include "bigdeck.h"
#include "mainwindow/Orvell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// CPU seconds in user space and in the system, and the pages faulted in, of
// this process or of its ended children.
struct Cpu {
    double user = 0, system = 0;
    long faults = 0;
    static Cpu of(int who)
    {
        struct rusage u {};
        getrusage(who, &u);
        return {seconds(u.ru_utime), seconds(u.ru_stime), u.ru_minflt};
    }
    Cpu operator-(const Cpu& o) const { return {user - o.user, system - o.system, faults - o.faults}; }
    double total() const { return user + system; }
};

} // namespace

int main(int argc, char** argv)
{
    const int batches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
    const std::string kind = argc > 3 ? argv[3] : "plain";
    const bool numpy = kind == "numpy" || kind == "heavy-numpy";
    const bool heavy = kind.compare(0, 5, "heavy") == 0;
    const bool noop = argc > 4 && std::strcmp(argv[4], "noop") == 0;
    const bool dropRecords = argc > 5 && std::strcmp(argv[5], "drop") == 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString();
    auto boxes = std::make_shared<benchprogram::Quiet>();
    benchprogram::lay(dir, {"configs", "LANG", "syntax", "styles", "processors", "scripts"}, true, boxes);
    if (noop)
        std::ofstream(dir + "/processors/static/example.sh") << "#!/bin/sh\nprintf '{\\n}\\n' > \"$1/_property.txt\"\n";
    const std::string deck = dir + "/plate.txt";
    bigdeck::Shape shape = heavy ? bigdeck::heavy(numpy) : bigdeck::Shape();
    shape.runs = runs;
    shape.numpy = numpy;
    std::ofstream(deck) << bigdeck::text(shape);

    auto window = std::make_unique<Orvell>(std::string(), nullptr);
    window->show();
    window->onOpenFileStr(deck);
    app.processEvents();

    std::printf("batches of %d runs of a %s with 500 inline expressions%s%s\n", runs,
                heavy ? "deck of 2,000 math lines" : "2,000-line deck", numpy ? ", importing numpy and matplotlib" : "",
                noop ? ", processor doing nothing" : "");
    const auto recordsMB = [&window] {
        std::size_t kept = 0;
        for (const auto& [tab, records] : window->tabSessions)
            for (const SessionResult& r : records)
                kept += benchprogram::recordBytes(r);
        return static_cast<double>(kept) / 1048576.0;
    };
    std::printf("%6s %8s %8s %8s %10s %13s %8s %11s\n", "batch", "wall s", "user s", "sys s", "minflt", "processors s",
                "RSS MB", "records MB");
    std::printf("%6d %8s %8s %8s %10s %13s %8.1f %11.1f\n", 0, "", "", "", "", "", benchprogram::rssMB(), recordsMB());
    double wallSum = 0, ownSum = 0;
    for (int b = 1; b <= batches && boxes->failures == 0; ++b) {
        const Cpu own = Cpu::of(RUSAGE_SELF);
        const Cpu children = Cpu::of(RUSAGE_CHILDREN);
        QElapsedTimer clock;
        clock.start();
        window->onPacketCalculate(false);
        app.processEvents();
        const double wall = clock.nsecsElapsed() / 1e9;
        const Cpu used = Cpu::of(RUSAGE_SELF) - own;
        wallSum += wall;
        ownSum += used.total();
        std::printf("%6d %8.2f %8.2f %8.2f %10ld %13.2f %8.1f %11.1f\n", b, wall, used.user, used.system, used.faults,
                    (Cpu::of(RUSAGE_CHILDREN) - children).total(), benchprogram::rssMB(), recordsMB());
        std::fflush(stdout);
        if (dropRecords)
            window->tabSessions.clear();
    }
    if (boxes->failures)
        return 1;
    std::printf("mean: %.2f s wall, %.2f s own CPU per batch\n", wallSum / batches, ownSum / batches);
    return 0;
}
