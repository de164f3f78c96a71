// A program of the two-window tests: Orvell's own start-up and main window,
// offscreen, with every box answered, running one deck's calculations a
// number of times. The tests put a link to it into a program folder, so that
// it takes that folder as its own, and start two at once.
//
//   orvell_twin deck mode count report
//
// mode: "single", "batch" or "mixed" (single and batch runs by turns), each
// with the deck's default processor. report: one line per run, "done" or
// "failed", a blank and the run's session folder. Exit code 0 when every
// run completed.
#include "app/startup.h"
#include "core/globals.h"
#include "macro/pyengine.h"
#include "mainwindow/Orvell.h"
#include "mainwindow/boxservice.h"
#include "platform/paths.h"

#include <QApplication>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    const std::string deck = argv[1];
    const std::string mode = argv[2];
    const int count = std::atoi(argv[3]);
    std::ofstream report(argv[4]);

    // Window mode with no start file: the deck is opened by the window below.
    char* own[] = {argv[0], nullptr};
    const StartupResult start = orvStartup(1, own);
    if (start.console)
        return 2;

    PythonInterpreter python(PythonInterpreter::AtEnd::Keep);
    int failed = 0;
    {
        QApplication app(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        auto boxes = std::make_shared<ScriptedBoxService>();
        BoxService::install(boxes);
        if (pythonAvailable)
            python.start();
        auto window = std::make_unique<Orvell>(deck, nullptr);
        for (int i = 0; i < count; ++i) {
            boxes->records.clear();
            const bool batch = mode == "batch" || (mode == "mixed" && i % 2 == 1);
            if (batch)
                window->onPacketCalculate(false);
            else
                window->onCalculate(false);
            const bool done = !boxes->records.empty() && boxes->records.back().title == "Task Complete";
            const auto& sessions = window->tabSessions[0];
            report << (done ? "done " : "failed ") << (sessions.empty() ? "-" : sessions.back().sessionFolder);
            if (!done)
                for (const auto& r : boxes->records)
                    report << " [" << r.title.toStdString() << ": " << r.text.toStdString() << "]";
            report << std::endl;
            failed += done ? 0 : 1;
        }
    }
    orv::removeFolder(orv::joinPath(programDir, "temp"));
    return failed == 0 ? 0 : 1;
}
