// The main window's openers of the result viewers and the processor and
// viewer information dialogs.
#include "mainwindow/Orvell.h"
#include "mainwindow/closedwindows.h"
#include "mainwindow/keyboardback.h"
#include "runs/runtexts.h"

#include "core/globals.h"
#include "libs/localizer/Localizer.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "windows/elidedtips.h"
#include "windows/graphchose.h"
#include "windows/imageviewer.h"
#include "windows/reportviewer.h"
#include "windows/viewerchoice.h"

#include "windows/settingswindow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A size setting of 0 stands for the window's own font, never a 0pt font.
QString windowSheet()
{
    return QStringLiteral(" font-size: ") + QString::number(windowFontSize ? windowFontSize : defaultFontSize) +
           QStringLiteral("pt");
}

} // namespace

// The boxes and document opener the viewers borrow from this window.
static ViewerBoxes viewerBoxes(Orvell* window)
{
    ViewerBoxes b;
    std::shared_ptr<BoxService> service = window->boxes;
    b.warn = [service](QWidget* parent, const QString& title, const QString& text) {
        service->message(parent, BoxKind::Warning, title, text);
    };
    b.openDocument = [service](const std::string& path) { return service->openDocument(path); };
    return b;
}

namespace {

// Which of the settings window's changes a viewer follows.
enum Follow { kFonts = 1, kLanguage = 2 };

// Shows a new viewer as its own top-level window of opener, wired to the
// changes it follows; closed, it goes with what it holds.
void showViewer(QWidget* viewer, QWidget* opener, QObject* settings, int follow, bool styled)
{
    freeWhenClosed(viewer);
    if (settings && (follow & kFonts)) {
        QObject::connect(settings, SIGNAL(FontChanged(int)), viewer, SLOT(onFontChange(int)));
        QObject::connect(settings, SIGNAL(WFontChanged(int)), viewer, SLOT(onWFontChange(int)));
    }
    if (settings && (follow & kLanguage))
        QObject::connect(settings, SIGNAL(LocaleChanged(QString)), viewer, SLOT(onLocale(QString)));
    viewer->setWindowFlag(Qt::Window);
    belongTo(viewer, opener);
    if (styled)
        viewer->setStyleSheet(windowSheet());
    viewer->show();
}

} // namespace

bool Orvell::noSessions(bool anyTab, const char* title, const char* english, bool informWithDictionary)
{
    const bool none = anyTab ? std::all_of(tabSessions.begin(), tabSessions.end(),
                                           [](const auto& tab) { return tab.second.empty(); })
                             : currentSessions().empty();
    if (!none)
        return false;
    const QString text = dictText(L"msg_NoSession");
    const BoxKind kind = !text.isEmpty() && informWithDictionary ? BoxKind::Information : BoxKind::Warning;
    boxes->message(this, kind, QString::fromUtf8(title), text.isEmpty() ? QString::fromUtf8(english) : text);
    return true;
}

std::vector<SessionResult> Orvell::currentSessions() const
{
    const auto it = tabSessions.find(ui.tabWidget->currentIndex());
    return it == tabSessions.end() ? std::vector<SessionResult>() : it->second;
}

void Orvell::onGraphChose()
{
    if (noSessions(false, "No Graphs", "There is no graphs to show"))
        return;
    auto* chooser = new graphchose(nullptr, currentSessions());
    // The chart builder is no Qt slot (it comes with the runs): a by-name
    // connection found nothing and dropped every request. A request draws
    // the chooser's own session, whatever tab is current or whether its
    // tab is still open.
    connect(chooser, &graphchose::GraphPlot, this,
            [this, chooser](QString request, std::string, int session, bool show) {
                CreateSessionGraph(request.toStdString(), chooser->session(session), show, false);
            });
    // No font change reaches the chart chooser; it opens in the window font like the others.
    showViewer(chooser, this, settingsWindow, kLanguage, true);
}

void Orvell::onChoseViewers()
{
    if (noSessions(true, "Viewer Choice", "There is no sessions to open"))
        return;
    // Its texts stay in the language of its opening.
    showViewer(new viewerChoice(viewers, currentSessions(), sessionPath, viewerBoxes(this), nullptr), this,
               settingsWindow, kFonts, true);
}

void Orvell::onImageViewer()
{
    if (noSessions(true, "Viewer Choice", "There is no sessions to open"))
        return;
    showViewer(new ImageViewer(this, sessionPath, ui.tabWidget->currentIndex(), currentSessions()), this, settingsWindow,
               kFonts | kLanguage, true);
}

void Orvell::onReportViewer()
{
    if (noSessions(true, "Report Choice", "There is no sessions to open report from"))
        return;
    showViewer(new ReportViewer(currentSessions(), viewerBoxes(this), nullptr), this, settingsWindow,
               kFonts | kLanguage, true);
}

// ---------------------------------------------------------------- information dialogs

namespace {

// One dialog of names and descriptions; Info calls info with its own table.
QDialog* infoDialog(QWidget* opener, const QString& title, const std::vector<std::pair<std::string, std::string>>& rows,
                    const QString& sheet, QTableWidget*& table, std::function<void(QTableWidget*)> info)
{
    auto* dialog = new QDialog(nullptr);
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    table = new QTableWidget(static_cast<int>(rows.size()), 2, dialog);
    auto* h = new QHBoxLayout();
    h->addWidget(table);
    auto* v = new QVBoxLayout();
    v->addLayout(h);
    auto* button = new QPushButton(QStringLiteral("Info"), dialog);
    v->addWidget(button);
    table->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("Name")));
    table->setHorizontalHeaderItem(1, new QTableWidgetItem(QStringLiteral("Description")));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        table->setItem(static_cast<int>(r), 0, new QTableWidgetItem(QString::fromStdString(rows[r].first)));
        table->setItem(static_cast<int>(r), 1, new QTableWidgetItem(QString::fromStdString(rows[r].second)));
    }
    QTableWidget* own = table;
    QObject::connect(button, &QPushButton::clicked, dialog, [own, info] { info(own); });
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    // A description the dialog's width cuts is read whole in its tool tip.
    new ElidedTips(table, {1});
    dialog->setStyleSheet(sheet);
    // Measured in the font of the dialog's style sheet, or the names are cut.
    table->ensurePolished();
    table->horizontalHeader()->ensurePolished();
    table->resizeColumnsToContents();
    dialog->setLayout(v);
    dialog->setWindowFlag(Qt::Window);
    belongTo(dialog, opener);
    dialog->setSizeGripEnabled(true);
    dialog->setWindowTitle(title);
    viewers::fitToScreen(dialog, 0.3, 0.4);
    dialog->show();
    return dialog;
}

// The name in column 0 of the first selected cell's row; empty without one.
std::string selectedName(QTableWidget* table)
{
    if (!table || !table->selectionModel())
        return std::string();
    const QModelIndexList selected = table->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return std::string();
    const QTableWidgetItem* item = table->item(selected.front().row(), 0);
    return item ? item->text().toStdString() : std::string();
}

} // namespace

void Orvell::onProcHelp()
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& [name, info] : processors)
        rows.emplace_back(name, info.commentary);
    infoDialog(this, QStringLiteral("Processors"), rows, windowSheet(), infoTable,
               [this](QTableWidget* t) { onAddProcInfo(t); });
}

void Orvell::onViewersHelp()
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& [name, info] : viewers)
        rows.emplace_back(name, info.description);
    const int size = windowFontSize ? windowFontSize : defaultFontSize;
    infoDialog(this, QStringLiteral("Viewers"), rows,
               QStringLiteral(" font-size: ") + QString::number(size) + QStringLiteral("px"), infoTable,
               [this](QTableWidget* t) { onAddViewerInfo(t); });
}

void Orvell::onAddProcInfo(QTableWidget* table)
{
    const std::string name = selectedName(table);
    if (name.empty())
        return;
    orv::TraceWriter(orv::joinPath(logPath, "AddProcInfo.txt"), false).line(name);
    const auto found = processors.find(name);
    if (found == processors.end())
        return;
    const ProcInfo& p = found->second;
    std::string text = "Calculation File Type: " + p.calcFileType + "\nCalculation File Name: " + p.calcFileName +
                       "\nPacket File Type: " + p.packetFileType + "\nPacket File Name: " + p.packetFileName +
                       "\nMinimal number of Files: " + std::to_string(p.minFiles) +
                       "\nMaximum number of Files: " + std::to_string(p.maxFiles);
    for (const std::string& ext : p.fileExts)
        text += "\n" + ext;
    boxes->message(this, BoxKind::Information, QString::fromStdString(name), QString::fromStdString(text));
}

void Orvell::onAddViewerInfo(QTableWidget* table)
{
    const std::string name = selectedName(table);
    if (name.empty())
        return;
    const auto found = viewers.find(name);
    if (found == viewers.end())
        return;
    const ViewerInfo& v = found->second;
    const std::string text = "Viewer File Type: " + v.type + "\nViewer File Name: " + v.fileName;
    boxes->message(this, BoxKind::Information, QString::fromStdString(name), QString::fromStdString(text));
}
