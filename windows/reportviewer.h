// The report viewer: the files of the sessions' "_REPORT" folders, opened
// with the desktop's handler for their type.
#pragma once

#include "runs/sessionresult.h"
#include "windows/viewershared.h"

#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class ReportViewer : public QWidget {
    Q_OBJECT

public:
    explicit ReportViewer(std::vector<SessionResult> sessions, ViewerBoxes boxes = {}, QWidget* parent = nullptr);
    ~ReportViewer() override;

    QLabel* sessionLabel = nullptr;
    QComboBox* sessionBox = nullptr;
    QLabel* reportLabel = nullptr;
    QTableWidget* reportTable = nullptr;
    QPushButton* viewButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // Run by View: opens the report of the first selected cell's row.
    void viewSelectedReport();
    const std::vector<std::string>& listedReports() const { return reportFiles; }

public slots:
    void onFontChange(int size);
    void onWFontChange(int size);
    void onSessionBoxChange(int);
    void onViewButton(QString infoName, QString infoType);
    void onLocale(QString);

private:
    void listReports(int session, const char* traceName);
    void openReport(const std::string& name, const QString& infoName, const QString& infoType);

    std::vector<std::string> sessionDirs;
    std::vector<std::string> reportFiles;
    ViewerBoxes boxes;
};
