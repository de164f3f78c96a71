// The property viewer: a tab's sessions as a table of result properties,
// variables, calculation times and folder sizes, with comments and charts.
#pragma once

#include "runs/sessionresult.h"

#include <QItemSelection>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/trace.h"

class Ui_PropertyViewer;
class PropertyTableModel;

// Which sections every viewer shows; shared by all viewers of the process.
extern bool showProperties;
extern bool showVariables;
extern bool showTime;
extern bool showSize;

class PropertyViewer : public QWidget {
    Q_OBJECT

public:
    PropertyViewer(QWidget* parent, std::vector<SessionResult> sessions, int file);
    ~PropertyViewer() override;

    // The info box; the opener hands its box service in. Title, text.
    // Without one the text goes to stderr and nothing blocks.
    void setInfoBox(std::function<void(const QString&, const QString&)> box) { infoBox = std::move(box); }

    Ui_PropertyViewer* ui;
    PropertyTableModel* model() const { return tableModel; }
    bool chartOpen() const { return graphOpen; }
    // The viewer's own record at index of its session list, which its chart
    // requests name; null outside it.
    const SessionResult* session(int index) const;

signals:
    void CreateGraph(QString request, std::string path, int session, bool show, bool multy);

public slots:
    void onFontChange(int size);
    void onWFontChange(int size);
    void onPropertyCheckbox(int state);
    void onMacroCheckbox(int state);
    void onTimeCheckbox(int state);
    void onSizeCheckbox(int state);
    void TableRebuild(int index = 0);
    void PropertySelection(QItemSelection selected, QItemSelection deselected);
    void PropertyInfo();
    void GraphInfo();
    void onGraphCreated();
    void onMultyCheckChange();
    void onLocale(QString language);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EditValsBuild();
    void loadSession(int index);
    void layoutTable();
    void disableButtons();
    void requestChart();
    void fitPicture();
    void measureColumns();
    void shareColumns();
    void showGraphText();
    QString textAt(int row, int column) const;
    bool cellAt(int row, int column) const;

    // The loaded session's groups and record, read in place from sessions:
    // a large session is never copied again when it is shown.
    const std::vector<std::map<std::string, std::vector<std::string>>>* propGroups;
    int propertyCount = 0;
    int variableCount = 0;
    int valueCount = 0;
    std::vector<std::vector<std::string>> editVals;
    const SessionResult* shownSession;
    std::vector<SessionResult> sessions;
    int shownIndex = 0;
    int fileIndex = 0;

    PropertyTableModel* tableModel = nullptr;
    // Per column the width its contents and header ask for, in the table's
    // current font; the value columns share the rest of the width.
    std::vector<int> columnNeeds;
    // The chart display: open after a request, until closed or disabled.
    bool graphOpen = false;
    // A picture is taken only in answer to this viewer's own request.
    bool awaitingGraph = false;
    QPixmap picture;
    std::function<void(const QString&, const QString&)> infoBox;
    orv::TraceWriter selectionTrace;
};
