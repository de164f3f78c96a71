// The image viewer: the pictures a calculation left in the "_IMG" folders of
// the current tab's sessions.
#pragma once

#include "runs/sessionresult.h"

#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QScrollArea;

class ImageViewer : public QWidget {
    Q_OBJECT

public:
    ImageViewer(QWidget* parent, std::string sessionsFolder, int file, std::vector<SessionResult> sessions);
    ~ImageViewer() override;

    QLabel* imageLabel = nullptr;
    QComboBox* imageBox = nullptr;
    QLabel* sessionLabel = nullptr;
    QComboBox* sessionBox = nullptr;
    QLabel* resultLabel = nullptr;
    QComboBox* resultBox = nullptr;
    QScrollArea* labelScroll = nullptr;
    QLabel* label = nullptr;

    bool packet() const { return isPacket; }
    // The picture of the current texts; empty without a session.
    std::string picturePath() const;

public slots:
    void onFontChange(int size);
    void onWFontChange(int size);
    void onSessionChange(QString);
    void onResChange(QString);
    void onImageChange(QString);
    void onLocale(QString);

private:
    std::string sessionFolder() const;
    std::string pictureFolder() const;
    void listPictures();
    void showPicture();

    bool isPacket = false;
    std::string sessionsFolder;
    std::vector<std::string> sessionDirs;
};
