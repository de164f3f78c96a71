// Memory of viewers opened and closed through the real window on a
// 100,000-row result: RSS after each of ten opens and closes of the
// property viewer, then of the chart chooser.
//
//   bench_viewermemory [opens=10]
#include "core/globals.h"
#include "core/logger.h"
#include "macro/macroglobals.h"
#include "mainwindow/Orvell.h"
#include "mainwindow/boxservice.h"
#include "mainwindow/environs.h"
#include "platform/paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>
#include <unistd.h>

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

double rssMB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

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
    const double start = rssMB();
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
        std::printf("%6d %10.1f %8d\n", i, rssMB(), alive);
        std::fflush(stdout);
    }
    std::printf("growth over %d opens and closes: %.1f MB\n\n", opens, rssMB() - start);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int opens = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    namespace fs = std::filesystem;
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString();
    std::error_code ec;
    for (const char* sub : {"configs", "LANG", "syntax", "styles"})
        fs::copy(std::string(ORVELL_RUNTIME_TREE) + "/" + sub, dir + "/" + sub, fs::copy_options::recursive, ec);
    fs::create_directories(dir + "/logs/launch");
    programDir = dir;
    rootPath = dir + "/";
    logPath = dir + "/logs/launch";
    sessionPath = dir + "/sessions";
    buildMessageTable();
    setProgramLogPath(logPath + "/program_log.txt");
    BoxService::install(std::make_shared<ScriptedBoxService>());
    EnvironsProbes& p = EnvironsProbes::current();
    p.gmsh = [](const std::string&) { return true; };
    p.python = [] { return false; };
    p.plotting = [](const std::string&) { return false; };
    configAvailable = true;
    pythonAvailable = matplotlibAvailable = false;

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
    std::printf("a tab with one session of %d properties: RSS %.1f MB\n\n", kGroups * kPerGroup, rssMB());

    Orvell* w = window.get();
    const bool ok = openAndClose("property viewer", "PropertyViewer", opens, [w] { w->onShowPropertiesLast(); }) &&
                    openAndClose("chart chooser", "graphchose", opens, [w] { w->onGraphChose(); });
    return ok ? 0 : 1;
}
