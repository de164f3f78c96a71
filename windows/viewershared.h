// What the result viewers share: the boxes and document opener the main
// window lends them, localized texts, session folders and the viewer runner.
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QWidget;

// Handed in by the main window, so the windows never reach up into it.
struct ViewerBoxes {
    // A warning box with one OK button that belongs to parent (the viewer).
    std::function<void(QWidget* parent, const QString& title, const QString& text)> warn;
    // Opens a document with the desktop's handler; false when nothing opens it.
    std::function<bool(const std::string& path)> openDocument;
};

namespace viewers {

// The dictionary text of key, or english when the dictionary has none.
QString text(const wchar_t* key, const char* english);

// The name after the last "/" (the whole text without one).
std::string lastName(const std::string& path);

// What one listing of a session folder tells. Entry names and kinds decide,
// never the folder's own path; a link is no sub-folder.
struct SessionScan {
    bool isPacket = false;             // a sub-folder other than "_IMG" and "_REPORT"
    bool hasImages = false;            // an "_IMG" sub-folder
    std::vector<std::string> results;  // those sub-folders, in name order
};
SessionScan scanSession(const std::string& folder);

// Names of the regular files of folder whose name holds a ".", in name
// order; no link, and nothing of a folder that is a link.
std::vector<std::string> dottedFiles(const std::string& folder);

// Runs /bin/sh script args... in workDir, its output into logFile, and waits
// with the event loop turning. False (with why) when it could not start or
// ended with an error: a viewer whose own program is missing (xdg-open)
// says so only by its exit status and its last line of output.
bool runWaiting(const std::string& script, const std::vector<std::string>& args, const std::string& workDir,
                const std::string& logFile, std::string* error);

// Text the trace shows for one argument: quoted as a shell would need it.
std::string quoted(const std::string& arg);

// w x h of the primary screen's available area times the factors and the
// size scale, never beyond that area.
void fitToScreen(QWidget* window, double wFactor, double hFactor);

} // namespace viewers
