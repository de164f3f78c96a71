// Memory of viewers opened and closed through the real window on a
// 100,000-row result: RSS after each of ten opens and closes of the
// property viewer, then of the chart chooser.
//
//   bench_viewermemory [opens=10]
#include "benchprogram.h"
#include "macro/macroglobals.h"
#include "mainwindow/Orvell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kGroups = 10;
constexpr int kPerGroup = 10000;

// A result file of 100,000 real properties in ten groups.
void writeResult(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/_property.txt");
    out << "{\n";
    for (int g = 0; g < kGroups; ++g) {
        out << "\"group" << g << "\": {\n\"Properties\": {\n";
        for (int i = 0; i < kPerGroup; ++i)
            out << "\"p" << g << "_" << i << "\": {\n\"vartype\": \"real\",\n\"value\": " << i << ".25,\n"
                << "\"tolerance\": 0.001\n}" << (i + 1 < kPerGroup ? ",\n" : "\n");
        out << "}\n}" << (g + 1 < kGroups ? ",\n" : "\n");
    }
    out << "}\n";
}

// The top-level window of that class the opener has just added.
QWidget* opened(const char* className, const QWidgetList& before)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->inherits(className))
            return w;
    return nullptr;
}

// Opens and closes a window ten times as the user does, the event loop
// turning after each close; RSS after each.
bool openAndClose(const char* what, const char* className, int opens, const std::function<void()>& open)
{
    std::printf("%s\n%6s %10s %8s\n", what, "open", "RSS MB", "windows");
    const double start = benchprogram::rssMB();
    for (int i = 1; i <= opens; ++i) {
        const QWidgetList before = QApplication::topLevelWidgets();
        open();
        QWidget* w = opened(className, before);
        if (!w) {
            std::fprintf(stderr, "no %s opened\n", className);
            return false;
        }
        QApplication::processEvents();
        w->close();
        // The user goes on working: the loop turns for a moment.
        QTest::qWait(300);
        malloc_trim(0);
        int alive = 0;
        for (QWidget* t : QApplication::topLevelWidgets())
            alive += t->inherits(className);
        std::printf("%6d %10.1f %8d\n", i, benchprogram::rssMB(), alive);
        std::fflush(stdout);
    }
    std::printf("growth over %d opens and closes: %.1f MB\n\n", opens, benchprogram::rssMB() - start);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int opens = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString();
    // Reading and showing the result needs no Python.
    benchprogram::lay(dir, {"configs", "LANG", "syntax", "styles"}, false);

    const std::string deck = dir + "/deck.txt";
    std::ofstream(deck) << "@@orvell type=mono ext=txt\n@@end\nplate\n";
    auto window = std::make_unique<Orvell>(std::string(), nullptr);
    window->show();
    window->onOpenFileStr(deck);
    const std::string folder = sessionPath + "/001";
    writeResult(folder);
    window->tabSessions[0].emplace_back(folder, chartMap, "", "", "", "");
    if (!window->ReadResult(folder, 0)) {
        std::fprintf(stderr, "the result was not read\n");
        return 1;
    }
    QApplication::processEvents();
    malloc_trim(0);
    std::printf("a tab with one session of %d properties: RSS %.1f MB\n\n", kGroups * kPerGroup, benchprogram::rssMB());

    Orvell* w = window.get();
    const bool ok = openAndClose("property viewer", "PropertyViewer", opens, [w] { w->onShowPropertiesLast(); }) &&
                    openAndClose("chart chooser", "graphchose", opens, [w] { w->onGraphChose(); });
    return ok ? 0 : 1;
}
