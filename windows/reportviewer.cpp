// The report viewer.
#include "windows/reportviewer.h"

#include "core/globals.h"
#include "core/style.h"
#include "platform/opener.h"
#include "platform/ownfiles.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "windows/tablefit.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

// Lists the report files of a chosen session and opens the selected one in a document viewer. The
// constructor builds the widgets in code and keeps just the folder of each session; listReports
// fills the table from that session's report folder, and both the button and onViewButton end in
// openReport. Two lists tie the display to the files: sessionDirs runs parallel to the session box
// and reportFiles to the table rows, so they must be filled in step. The last session is listed
// before the signals are connected, and the window is sized last, once fonts and translated texts
// are in place.
ReportViewer::ReportViewer(std::vector<SessionResult> sessions, ViewerBoxes boxesIn, QWidget* parent)
    : QWidget(parent), boxes(std::move(boxesIn))
{
    setObjectName(QStringLiteral("ReportViewer"));
    auto* verticalLayout_3 = new QVBoxLayout(this);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    verticalLayout_3->addWidget(splitter);
    // Makes one pane of the splitter with its own layout. Panes are numbered in the order of these
    // calls, and the stretch factors further down rely on it: 0 is the session choice, 1 the
    // table, 2 the buttons.
    auto holder = [splitter](const char* name, QLayout* layout, const char* layoutName) {
        auto* w = new QWidget(splitter);
        w->setObjectName(QString::fromLatin1(name));
        layout->setObjectName(QString::fromLatin1(layoutName));
        layout->setContentsMargins(0, 0, 0, 0);
        w->setLayout(layout);
        splitter->addWidget(w);
        return w;
    };
    auto* verticalLayout = new QVBoxLayout();
    QWidget* top = holder("verticalLayoutWidget", verticalLayout, "verticalLayout");
    sessionLabel = new QLabel(QStringLiteral("Session"), top);
    sessionLabel->setObjectName(QStringLiteral("sessionLabel"));
    sessionBox = new QComboBox(top);
    sessionBox->setObjectName(QStringLiteral("sessionBox"));
    verticalLayout->addWidget(sessionLabel);
    verticalLayout->addWidget(sessionBox);
    auto* verticalLayout_2 = new QVBoxLayout();
    QWidget* middle = holder("verticalLayoutWidget_2", verticalLayout_2, "verticalLayout_2");
    reportLabel = new QLabel(QStringLiteral("Reports"), middle);
    reportLabel->setObjectName(QStringLiteral("reportLabel"));
    reportTable = new QTableWidget(middle);
    reportTable->setObjectName(QStringLiteral("reportTable"));
    reportTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalLayout_2->addWidget(reportLabel);
    verticalLayout_2->addWidget(reportTable);
    auto* horizontalLayout = new QHBoxLayout();
    QWidget* bottom = holder("horizontalLayoutWidget", horizontalLayout, "horizontalLayout");
    viewButton = new QPushButton(QStringLiteral("View"), bottom);
    viewButton->setObjectName(QStringLiteral("viewButton"));
    cancelButton = new QPushButton(QStringLiteral("Cancel"), bottom);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    horizontalLayout->addWidget(viewButton);
    horizontalLayout->addWidget(cancelButton);
    setWindowTitle(QStringLiteral("Report Viewer"));

    // Folder and box entry are added together, so the box index finds the folder. Sessions in
    // different places whose folders share a last name look alike in the box but still open the
    // right folder.
    for (const SessionResult& s : sessions) {
        sessionDirs.push_back(s.sessionFolder);
        sessionBox->addItem(QString::fromStdString(viewers::lastName(s.sessionFolder)));
    }
    // Adding the first item already selected it, so the last one is chosen here explicitly. The
    // change signal is not connected yet, which is why the reports are listed by a direct call.
    if (!sessionDirs.empty()) {
        sessionBox->setCurrentIndex(static_cast<int>(sessionDirs.size()) - 1);
        listReports(sessionBox->currentIndex(), "onReportCreate.txt");
    }

    connect(sessionBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &ReportViewer::onSessionBoxChange);
    connect(viewButton, &QPushButton::clicked, this, [this] { viewSelectedReport(); });
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);

    // Fonts and texts are set before the measuring below, as both change the size hints it uses.
    onFontChange(textFontSize);
    onWFontChange(windowFontSize);
    reportTable->horizontalHeader()->setStretchLastSection(true);
    onLocale(QString::fromStdString(currentLanguage));

    // Opens with room for ten reports and their whole names, within the
    // screen; the table's pane takes what the window grows by.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    reportTable->ensurePolished();
    const int frame = frameAndScrollBar(reportTable);
    const int tenRows = reportTable->horizontalHeader()->sizeHint().height() +
                        10 * reportTable->verticalHeader()->defaultSectionSize() + frame;
    // The width is the row header, the frame and what the columns need. Without sessions the table
    // has no columns and the loop adds nothing.
    int columns = reportTable->verticalHeader()->sizeHint().width() + frame;
    for (int c = 0; c < reportTable->columnCount(); ++c)
        columns += columnNeed(reportTable, c);
    const QMargins margins = verticalLayout_3->contentsMargins();
    // The height hint already contains the table's own hint, so only the difference to ten rows is
    // added. With a header of 25, rows of 30 and a frame of 4, ten rows take 329; a table hint of
    // 192 then adds 137, and a hint of 400 adds nothing.
    QSize size(std::max(sizeHint().width(), columns + margins.left() + margins.right()),
               sizeHint().height() + std::max(0, tenRows - reportTable->sizeHint().height()));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
}

ReportViewer::~ReportViewer() = default;

// Fills the table with the reports of one session and records their file names in row order. The
// old list is dropped first, so an invalid session leaves an empty table and nothing to open.
void ReportViewer::listReports(int session, const char* traceName)
{
    orv::TraceWriter trace(orv::joinPath(logPath, traceName), true);
    reportFiles.clear();
    reportTable->clearContents();
    if (session < 0 || static_cast<std::size_t>(session) >= sessionDirs.size()) {
        // clearContents removes the cells but keeps the rows, so they are taken away here.
        reportTable->setRowCount(0);
        return;
    }
    const std::string folder = orv::joinPath(sessionDirs[static_cast<std::size_t>(session)], "_REPORT");
    trace.line(sessionDirs[static_cast<std::size_t>(session)]);
    for (const std::string& name : viewers::dottedFiles(folder)) {
        trace.line("ENTITY NAME: " + orv::joinPath(folder, name));
        reportFiles.push_back(name);
    }
    reportTable->setColumnCount(2);
    reportTable->setRowCount(static_cast<int>(reportFiles.size()));
    for (std::size_t r = 0; r < reportFiles.size(); ++r) {
        const std::string& name = reportFiles[r];
        // The name is split at its first dot: "run.html" gives type "html" and name "run", while
        // "a.b.pdf" gives type "b.pdf" and name "a". Joining name, dot and type restores the file
        // name, which onViewButton relies on.
        const std::size_t dot = name.find('.');
        const int row = static_cast<int>(r);
        reportTable->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(name.substr(dot + 1))));
        reportTable->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(name.substr(0, dot))));
    }
    // The type is short: the name gets the rest of the width.
    if (reportTable->columnCount() > 0)
        reportTable->resizeColumnToContents(0);
}

void ReportViewer::onSessionBoxChange(int index)
{
    listReports(index, "onSessionBoxChange.txt");
    reportTable->horizontalHeader()->setStretchLastSection(true);
}

// Opens the report in the row of the first selected cell, whichever column that is in. Without a
// selection nothing happens.
void ReportViewer::viewSelectedReport()
{
    const QModelIndexList selected = reportTable->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const int row = selected.front().row();
    // The row indexes reportFiles, so it is checked against that list and not against the table.
    if (row < 0 || static_cast<std::size_t>(row) >= reportFiles.size())
        return;
    // The listed file itself: the cells are only its two halves.
    const QTableWidgetItem* type = reportTable->item(row, 0);
    const QTableWidgetItem* name = reportTable->item(row, 1);
    // The type text goes in as infoName and the name text as infoType, the same way round as
    // onViewButton takes them.
    openReport(reportFiles[static_cast<std::size_t>(row)], type ? type->text() : QString(),
               name ? name->text() : QString());
}

// Opens a report from its two halves. infoType is the part before the first dot and infoName the
// part after it: "html" and "run" open "run.html" in the session now selected.
void ReportViewer::onViewButton(QString infoName, QString infoType)
{
    openReport((infoType + QStringLiteral(".") + infoName).toStdString(), infoName, infoType);
}

// Both ways of opening a report meet here. The path is built from the session selected now;
// infoName and infoType go to the trace, while file alone decides what is opened.
void ReportViewer::openReport(const std::string& file, const QString& infoName, const QString& infoType)
{
    const int i = sessionBox->currentIndex();
    if (i < 0 || static_cast<std::size_t>(i) >= sessionDirs.size() || file.empty())
        return;
    const std::string path = orv::joinPath(orv::joinPath(sessionDirs[static_cast<std::size_t>(i)], "_REPORT"), file);
    {
        orv::TraceWriter trace(orv::joinPath(logPath, "onViewButton.txt"), true);
        trace.line(infoName.toStdString() + " " + infoType.toStdString());
        trace.line("FINAL COMMAND: " + viewers::quoted(path));
        trace.line(viewers::quoted(path));
    }
    // Only a regular file of the run's own, as listed: a link put there
    // meanwhile leads out of the run.
    const bool own = orv::readOwnFile(path, SIZE_MAX, nullptr) == orv::FileRead::Ok;
    // The file is handed on only if the check above succeeded. An opener supplied in boxes takes
    // the place of the platform's own. A failed check and a failed opening lead to the same
    // warning, which is left out when no warning box was supplied.
    const bool opened = own && (boxes.openDocument ? boxes.openDocument(path) : orv::openDocument(path));
    if (!opened && boxes.warn)
        boxes.warn(this, viewers::text(L"repv_Tittle", "Report Viewer"),
                   QStringLiteral("The report could not be opened: ") + QString::fromStdString(path));
}

// The passed size is not used; useTextFontSize applies the shared setting. Polishing comes before
// the resize, so that the type column is measured in the new font.
void ReportViewer::onFontChange(int)
{
    useTextFontSize();
    SetObjStyle(reportTable, 1);
    // The type column follows the new size of its text.
    reportTable->ensurePolished();
    if (reportTable->columnCount() > 0)
        reportTable->resizeColumnToContents(0);
}

void ReportViewer::onWFontChange(int)
{
    useWindowFontSize();
    for (QWidget* w : std::initializer_list<QWidget*>{reportLabel, sessionLabel, cancelButton, viewButton, sessionBox})
        SetObjStyle(w, 0);
}

// Replaces the English texts set during construction. It can be called again after a change of
// language, as it reads each text anew and ignores its argument.
void ReportViewer::onLocale(QString)
{
    setWindowTitle(viewers::text(L"repv_Tittle", "Report Viewer"));
    cancelButton->setText(viewers::text(L"repv_cancelButton", "Cancel"));
    viewButton->setText(viewers::text(L"repv_viewButton", "View"));
    sessionLabel->setText(viewers::text(L"repv_sessionLabel", "Session"));
    reportLabel->setText(viewers::text(L"repv_reportLabel", "Reports"));
}
