// What the window's benchmarks share: a program folder laid out from the
// run-time tree with the launch's folders pointed at it, a box service for
// runs, and the process's resident memory.
#pragma once

#include "core/globals.h"
#include "core/logger.h"
#include "mainwindow/boxservice.h"
#include "mainwindow/environs.h"

#include <QString>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

namespace benchprogram {

// Copies the shipped folders subs of the run-time tree into dir and points
// the program's folders, message table and log there; boxes answer every
// box. Python and the plotting package count as present when python is.
inline void lay(const std::string& dir, std::initializer_list<const char*> subs, bool python,
                std::shared_ptr<BoxService> boxes = std::make_shared<ScriptedBoxService>())
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* sub : subs)
        fs::copy(std::string(ORVELL_RUNTIME_TREE) + "/" + sub, dir + "/" + sub, fs::copy_options::recursive, ec);
    fs::create_directories(dir + "/logs/launch/scripts");
    programDir = dir;
    // The program's own traces go to its logs folder, as at start-up.
    defaultProjectPath = dir;
    rootPath = dir + "/";
    logPath = dir + "/logs/launch";
    launchScriptsDir = logPath + "/scripts";
    sessionPath = dir + "/sessions";
    buildMessageTable();
    setProgramLogPath(logPath + "/program_log.txt");
    BoxService::install(std::move(boxes));
    EnvironsProbes& p = EnvironsProbes::current();
    p.gmsh = [](const std::string&) { return true; };
    p.python = [python] { return python; };
    p.plotting = [python](const std::string&) { return python; };
    configAvailable = true;
    pythonAvailable = matplotlibAvailable = python;
}

// Answers every box at once, keeping none; any box but the run's end is a
// failure. The stop box of Python that runs long (under a profiler) is never
// shown, and goes when the call ends.
class Quiet : public BoxService {
public:
    int failures = 0;

protected:
    QString answer(const BoxRequest& request) override
    {
        if (request.type != BoxRequest::Type::Dialog && request.title != QLatin1String("Task Complete")) {
            ++failures;
            std::fprintf(stderr, "box %s (type %d): %s\n", request.title.toUtf8().constData(),
                         static_cast<int>(request.type), request.text.toUtf8().constData());
        }
        return request.buttons.isEmpty() ? QString() : request.buttons.front();
    }
};

inline double rssMB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

} // namespace benchprogram
