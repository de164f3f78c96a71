// The chart chooser: asks the main window's chart builder for a numbered
// chart or a property chart of one session.
#pragma once

#include "runs/sessionresult.h"

#include <QWidget>

#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class graphchose : public QWidget {
    Q_OBJECT

public:
    // Keeps a copy of the list: the main window's entry may go with its tab.
    graphchose(QWidget* parent, std::vector<SessionResult> sessions);
    ~graphchose() override;

    // The chooser's own record at index of its session list, which its chart
    // requests name; null outside it.
    const SessionResult* session(int index) const;

    QLabel* sessionLabel = nullptr;
    QComboBox* sessionBox = nullptr;
    QRadioButton* numberedButton = nullptr;
    QRadioButton* propertyButton = nullptr;
    QButtonGroup* variantChose = nullptr;
    QLabel* graphLabel = nullptr;
    QListWidget* graphList = nullptr;
    QPushButton* plotGraph = nullptr;
    QLabel* propertyLabel = nullptr;
    QListWidget* propList = nullptr;
    QPushButton* plotProp = nullptr;

signals:
    void GraphPlot(QString, std::string, int, bool);

public slots:
    void onPlotNumbered();
    void onLocale(QString);
    void onPlotProperty();
    void onSessionChange();
    void onGraphTypeChange();

private:
    void fillLists();

    std::vector<SessionResult> sessions;
};
