// The viewer chooser: hands a session folder, or one result folder of a batch
// session, to a configured external viewer program.
#pragma once

#include "runs/procinfo.h"
#include "runs/sessionresult.h"
#include "windows/viewershared.h"

#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QStringListModel;

class viewerChoice : public QWidget {
    Q_OBJECT

public:
    // Keeps copies: the main window's containers may change or go first.
    viewerChoice(std::map<std::string, ViewerInfo> viewers, const std::vector<SessionResult>& sessions,
                 std::string sessionsFolder, ViewerBoxes boxes = {}, QWidget* parent = nullptr);
    ~viewerChoice() override;

    QLabel* sessionLabel = nullptr;
    QComboBox* sessionBox = nullptr;
    QLabel* packetLabel = nullptr;
    QComboBox* resultBox = nullptr;
    QLabel* viewerLabel = nullptr;
    QListView* viewerBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* calcelButton = nullptr;

    // The folder the window works on; empty without a session.
    std::string chosenFolder() const;
    // Names of the listed viewers, row by row.
    const std::vector<std::string>& listedViewers() const { return viewerNames; }
    bool packet() const { return isPacket; }

public slots:
    void onFontChange(int size);
    void onWFontChange(int size);
    void LaunchViewer();
    void onSessionChange(QString);
    void onResultsChange(QString);
    void onLocale(QString);

private:
    void refill(const char* traceName);
    void buildViewerList(const std::string& folder, std::string& trace);
    // Logs ER011 for viewer with why and shows it in a warning box.
    void fail(const std::string& viewer, const std::string& why);

    std::map<std::string, ViewerInfo> viewers;
    std::vector<std::string> sessionDirs;
    QStringListModel* viewerModel = nullptr;
    std::string sessionsFolder;
    bool isPacket = false;
    std::vector<std::string> viewerNames;
    ViewerBoxes boxes;
};
