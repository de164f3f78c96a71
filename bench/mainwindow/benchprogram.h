// What the window's benchmarks share: a program folder laid out from the
// run-time tree with the launch's folders pointed at it, a box service for
// runs, the process's resident memory and what the session records hold.
#pragma once

#include "core/globals.h"
#include "core/logger.h"
#include "mainwindow/boxservice.h"
#include "mainwindow/environs.h"
#include "resident.h"
#include "runs/sessionresult.h"

#include <QString>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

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

// Roughly what a record holds on the heap: its texts and the nodes of its
// lists and maps.
inline std::size_t textBytes(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }
constexpr std::size_t kNode = 48;   // a map node's own bytes beside its value

inline std::size_t textsBytes(const std::vector<std::string>& v)
{
    std::size_t n = v.capacity() * sizeof(std::string);
    for (const std::string& s : v)
        n += textBytes(s);
    return n;
}

template <class Map, class Value>
std::size_t mapBytes(const Map& m, Value value)
{
    std::size_t n = 0;
    for (const auto& [key, v] : m)
        n += kNode + sizeof(key) + sizeof(v) + textBytes(key) + value(v);
    return n;
}

inline std::size_t recordBytes(const SessionResult& r)
{
    const auto texts = [](const std::vector<std::string>& v) { return textsBytes(v); };
    const auto text = [](const std::string& s) { return textBytes(s); };
    std::size_t n = sizeof(SessionResult) + textBytes(r.sessionFolder) + textsBytes(r.groupNames);
    for (const auto& g : r.propValues)
        n += mapBytes(g, texts);
    for (const auto& g : r.propRefs)
        n += mapBytes(g, texts);
    for (const auto& g : r.propInfo)
        n += mapBytes(g, texts);
    for (const auto& g : r.groupValues)
        n += mapBytes(g, text);
    for (const auto& g : r.propComments)
        n += mapBytes(g, [&](const auto& c) { return mapBytes(c, text); });
    n += mapBytes(r.runMacros, texts) + mapBytes(r.runRefs, text);
    for (const RunVariable& v : r.variables)
        n += sizeof(v) + textBytes(v.name) + textBytes(v.type);
    return n;
}

} // namespace benchprogram
