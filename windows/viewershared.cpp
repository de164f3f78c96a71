// Shared helpers of the result viewers.
#include "windows/viewershared.h"

#include "core/globals.h"
#include "libs/localizer/Localizer.h"
#include "platform/ownfiles.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/textfile.h"
#include "runs/runtexts.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <thread>

namespace viewers {

// Helpers for the viewer windows: localized texts, listings of session folders, running a viewer
// script, and sizing a window to the screen. They keep no state between calls. runWaiting is the
// most involved: a worker thread runs the script while a local event loop holds the caller, and
// the outcome is read once both are done.
QString text(const wchar_t* key, const char* english) { return dictTextOr(key, english); }

std::string lastName(const std::string& path)
{
    // "/runs/a" gives "a", while a trailing slash gives an empty name.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

SessionScan scanSession(const std::string& folder)
{
    SessionScan scan;
    if (folder.empty())
        return scan;
    // The run's own folders only: a link leads out of the run.
    std::vector<orv::OwnEntry> entries;
    orv::listOwnFolder(folder, entries);
    for (const orv::OwnEntry& e : entries) {
        if (e.kind != orv::EntryKind::Folder)
            continue;
        // A folder holding _IMG, _REPORT and r1 sets both flags and returns only r1 in results.
        if (e.name == "_IMG") {
            scan.hasImages = true;
        } else if (e.name != "_REPORT") {
            scan.isPacket = true;
            scan.results.push_back(e.name);
        }
    }
    return scan;
}

std::vector<std::string> dottedFiles(const std::string& folder)
{
    std::vector<std::string> names;
    if (folder.empty())
        return names;
    // The run's own regular files only: a link leads out of the run.
    std::vector<orv::OwnEntry> entries;
    orv::listOwnFolder(folder, entries);
    for (const orv::OwnEntry& e : entries)
        if (e.kind == orv::EntryKind::File && e.name.find('.') != std::string::npos)
            names.push_back(e.name);
    return names;
}

bool runWaiting(const std::string& script, const std::vector<std::string>& args, const std::string& workDir,
                const std::string& logFile, std::string* error)
{
    orv::RunOptions options;
    options.workDir = workDir;
    options.logPath = logFile;
    orv::RunResult result;
    QEventLoop loop;
    // The viewer may stay open for long: the window keeps painting meanwhile.
    std::thread worker([&] {
        result = orv::runScript(script, args, options);
        // quit is queued to the thread that owns loop. If the script ends before exec starts, the
        // event waits in the queue instead of being lost.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    // The worker writes result without a lock, so it may be read only after this join.
    worker.join();
    std::string why;
    if (!result.started) {
        why = result.error;
    } else if (result.exitCode != 0) {
        std::string output;
        // Joins the last output line and the status, as in "not found (exit status 127)". If the
        // log cannot be read, the status stands alone.
        if (orv::readRegularFile(logFile, 1 << 20, &output) == orv::FileRead::Ok)
            why = orv::lastTextLine(output);
        why += (why.empty() ? "" : " ") + std::string("(exit status ") + std::to_string(result.exitCode) + ")";
    }
    if (error)
        *error = why;
    return result.started && result.exitCode == 0;
}

std::string quoted(const std::string& arg)
{
    std::string out = "'";
    for (char c : arg) {
        // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

void fitToScreen(QWidget* window, double wFactor, double hFactor)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // A zero, negative or non-finite scale counts as 1.
    const double scale = sizeScale > 0 && std::isfinite(sizeScale) ? sizeScale : 1.0;
    const double w = area.width() * wFactor * scale;
    const double h = area.height() * hFactor * scale;
    // With 1920 pixels available and a factor of 0.3, scale 1 gives 576; scale 4 gives 2304, cut
    // to 1920.
    window->resize(std::max(1, std::min(area.width(), static_cast<int>(w))),
                   std::max(1, std::min(area.height(), static_cast<int>(h))));
}

} // namespace viewers
