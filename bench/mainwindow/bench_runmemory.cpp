// Memory over many runs of a large deck through the real window: a
// 2,000-line deck with 500 inline expressions, run again and again with the
// shipped example processor, RSS and the C heap printed at intervals.
//
//   bench_runmemory [runs=500] [single|batch] [deck]
//
// single: each run is one calculation (one session record each);
// batch:  each run is one iteration of the deck's batches (one record per
//         batch; the built-in deck's batch has 41 runs).
// deck:   a deck of one's own instead of the built-in one; it names its
//         default processor, and for batches holds its plan.
// Memory should be flat after the first runs: the records are the only
// thing that may grow, and the figures say what they hold.
#include "benchprogram.h"
#include "bigdeck.h"
#include "mainwindow/Orvell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Bytes the C heap hands out (Python's large objects and everything of Qt).
double heapMB()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / 1048576.0;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const bool batch = argc > 2 && std::strcmp(argv[2], "batch") == 0;
    const std::string ownDeck = argc > 3 ? argv[3] : "";
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    namespace fs = std::filesystem;
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString();
    auto boxes = std::make_shared<benchprogram::Quiet>();
    benchprogram::lay(dir, {"configs", "LANG", "syntax", "styles", "processors", "scripts"}, true, boxes);

    const std::string deck = dir + "/plate.txt";
    if (ownDeck.empty()) {
        std::ofstream(deck) << bigdeck::text();
    } else if (std::error_code ec; !fs::copy_file(ownDeck, deck, ec)) {
        std::fprintf(stderr, "cannot read %s\n", ownDeck.c_str());
        return 1;
    }
    auto window = std::make_unique<Orvell>(std::string(), nullptr);
    window->show();
    window->onOpenFileStr(deck);
    app.processEvents();

    std::printf("%s runs of %s\n", batch ? "batch" : "single",
                ownDeck.empty() ? "a 2,000-line deck with 500 inline expressions" : ownDeck.c_str());
    std::printf("%6s %10s %10s %9s %11s %8s\n", "run", "RSS MB", "heap MB", "records", "records MB", "s/run");
    std::printf("%6d %10.1f %10.1f\n", 0, benchprogram::rssMB(), heapMB());
    double rss100 = 0;
    double records100 = 0;
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    int shown = 0;
    const auto recordsMB = [&window] {
        std::size_t kept = 0;
        for (const SessionResult& r : window->tabSessions[0])
            kept += benchprogram::recordBytes(r);
        return kept / 1048576.0;
    };
    while (done < runs && boxes->failures == 0) {
        if (batch)
            window->onPacketCalculate(false);
        else
            window->onCalculate(false);
        app.processEvents();
        const std::vector<SessionResult>& records = window->tabSessions[0];
        // A batch's record has a time per run.
        done += batch && !records.empty() ? std::max<int>(1, static_cast<int>(records.back().calcTimes.size())) : 1;
        if (batch || done - shown >= 25 || done >= runs || done == 1) {
            shown = done;
            std::printf("%6d %10.1f %10.1f %9zu %11.2f %8.3f\n", done, benchprogram::rssMB(), heapMB(), records.size(),
                        recordsMB(), clock.nsecsElapsed() / 1e9 / done);
            std::fflush(stdout);
        }
        if (rss100 == 0 && done >= 100) {
            rss100 = benchprogram::rssMB();
            records100 = recordsMB();
        }
    }
    if (boxes->failures)
        return 1;
    const std::size_t records = window->tabSessions[0].size();
    if (records > 0)
        std::printf("a record holds %.1f KB, %.2f KB per run\n", recordsMB() * 1024 / records,
                    recordsMB() * 1024 / done);
    // The log the program keeps from its start: a line per message.
    std::size_t logged = 0;
    for (const std::string& line : *messageList)
        logged += line.capacity() + sizeof(std::string);
    std::printf("messages kept: %zu lines, %.1f KB, %.2f KB per run\n", messageList->size(), logged / 1024.0,
                logged / 1024.0 / done);
    if (rss100 > 0)
        std::printf("growth from run 100 to run %d: %.1f MB RSS (goal < 10), %.1f MB of it the records\n", done,
                    benchprogram::rssMB() - rss100, recordsMB() - records100);
    return 0;
}
