// The main window: the tabs of open files. Its menus, actions and other
// windows are built on this frame.
#pragma once

#include <QMainWindow>

#include <string>

class QTabWidget;

class Orvell : public QMainWindow {
public:
    explicit Orvell(std::string startFile, QWidget* parent = nullptr);
    ~Orvell() override;

    // Opens path in a new tab; false when it cannot be read.
    bool openInNewTab(const std::string& path);
    QTabWidget* tabs() const { return tabWidget; }

private:
    QTabWidget* tabWidget = nullptr;
};
