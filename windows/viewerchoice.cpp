// The viewer chooser.
#include "windows/viewerchoice.h"

#include "core/globals.h"
#include "core/logger.h"
#include "core/style.h"
#include "platform/paths.h"
#include "platform/trace.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QVBoxLayout>

#include <set>

namespace {

// Lets the user pick a session, one result folder if it is a packet session, and a viewer that
// handles a file type found there, then runs the viewer's script on that folder. The constructor
// and onSessionChange go through refill, which scans the session, fills the result box and calls
// buildViewerList; onResultsChange rebuilds only the viewer list. chosenFolder turns the two boxes
// into a path, and LaunchViewer maps the selected row to a viewer through viewerNames. sameBytes
// and copyInto serve viewers that must be copied into the chosen folder first.
bool sameBytes(const std::string& a, const std::string& b)
{
    QFile fa(QString::fromStdString(a)), fb(QString::fromStdString(b));
    // A file that cannot be opened counts as different, so copyInto refuses the target instead of
    // reusing it.
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    // Comparing sizes first avoids loading both files into memory when their lengths already
    // differ.
    return fa.size() == fb.size() && fa.readAll() == fb.readAll();
}

// One file into the target folder: an identical earlier copy is reused, a
// different file of that name is never replaced.
bool copyInto(const std::string& source, const std::string& target, std::string& why)
{
    const std::string dest = orv::joinPath(target, orv::fileName(source));
    if (orv::pathExists(dest)) {
        if (orv::fileExists(dest) && sameBytes(source, dest))
            return true;
        why = dest + " already exists and differs from " + source;
        return false;
    }
    // QFile::copy does not overwrite, so a file that appears after the check above makes the copy
    // fail and stays as it is.
    if (!QFile::copy(QString::fromStdString(source), QString::fromStdString(dest))) {
        why = "cannot copy " + source + " to " + dest;
        return false;
    }
    return true;
}

} // namespace

viewerChoice::viewerChoice(std::map<std::string, ViewerInfo> viewersIn, const std::vector<SessionResult>& sessions,
                           std::string folder, ViewerBoxes boxesIn, QWidget* parent)
    : QWidget(parent), viewers(std::move(viewersIn)), sessionsFolder(std::move(folder)), boxes(std::move(boxesIn))
{
    setObjectName(QStringLiteral("viewerChoice"));
    auto* verticalLayout_3 = new QVBoxLayout(this);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    auto* verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout_3->addLayout(verticalLayout);
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    sessionLabel = static_cast<QLabel*>(named(new QLabel(QStringLiteral("Session"), this), "sessionLabel"));
    sessionBox = static_cast<QComboBox*>(named(new QComboBox(this), "sessionBox"));
    packetLabel = static_cast<QLabel*>(named(new QLabel(QStringLiteral("Packet Session"), this), "packetLabel"));
    resultBox = static_cast<QComboBox*>(named(new QComboBox(this), "resultBox"));
    viewerLabel = static_cast<QLabel*>(named(new QLabel(QStringLiteral("Viewer"), this), "viewerLabel"));
    viewerBox = static_cast<QListView*>(named(new QListView(this), "viewerBox"));
    viewerBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (QWidget* w : std::initializer_list<QWidget*>{sessionLabel, sessionBox, packetLabel, resultBox, viewerLabel,
                                                     viewerBox})
        verticalLayout->addWidget(w);
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    okButton = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("OK"), this), "okButton"));
    calcelButton = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Cancel"), this), "calcelButton"));
    horizontalLayout->addWidget(okButton);
    horizontalLayout->addWidget(calcelButton);
    verticalLayout->addLayout(horizontalLayout);
    setWindowTitle(QStringLiteral("Form"));
    resultBox->hide();

    // sessionDirs and sessionBox grow together, so a box index is also the index of the full path;
    // the box itself shows only the last part of it.
    for (const SessionResult& s : sessions) {
        sessionDirs.push_back(s.sessionFolder);
        // The member map has the same name as the namespace. Before :: the compiler looks up only
        // namespaces and types, so this still reaches the namespace function.
        sessionBox->addItem(QString::fromStdString(viewers::lastName(s.sessionFolder)));
    }
    // Runs before the signals are connected: filling sessionBox above would otherwise have
    // triggered a refill of its own through onSessionChange.
    refill("viewerChoice.txt");

    connect(sessionBox, &QComboBox::currentTextChanged, this, &viewerChoice::onSessionChange);
    connect(resultBox, &QComboBox::currentTextChanged, this, &viewerChoice::onResultsChange);
    connect(okButton, &QPushButton::clicked, this, &viewerChoice::LaunchViewer);
    connect(calcelButton, &QPushButton::clicked, this, &QWidget::close);

    onFontChange(textFontSize);
    onWFontChange(windowFontSize);
    onLocale(QString::fromStdString(currentLanguage));
    viewers::fitToScreen(this, 0.3, 0.3);
}

viewerChoice::~viewerChoice() = default;

// Depends on isPacket and resultBox being up to date for the selected session. A plain session
// /runs/a gives /runs/a; a packet session with r1 chosen gives /runs/a/r1.
std::string viewerChoice::chosenFolder() const
{
    const int i = sessionBox->currentIndex();
    if (i < 0 || static_cast<std::size_t>(i) >= sessionDirs.size())
        return std::string();
    std::string folder = sessionDirs[static_cast<std::size_t>(i)];
    if (isPacket)
        folder = orv::joinPath(folder, resultBox->currentText().toStdString());
    return folder;
}

// The order matters: isPacket and the result box must be set before chosenFolder is called,
// because it reads both.
void viewerChoice::refill(const char* traceName)
{
    std::string trace;
    const int i = sessionBox->currentIndex();
    // With no session selected the index is -1 and the path empty, which leads to an empty scan
    // and an empty viewer list.
    const std::string session =
        i >= 0 && static_cast<std::size_t>(i) < sessionDirs.size() ? sessionDirs[static_cast<std::size_t>(i)] : "";
    const viewers::SessionScan scan = viewers::scanSession(session);
    isPacket = scan.isPacket;
    trace += session + "\nIS PACKET " + (isPacket ? "1" : "0") + "\n";
    {
        // One listing per refill: the result box's own signal would list again.
        const QSignalBlocker block(resultBox);
        resultBox->clear();
        for (const std::string& r : scan.results)
            resultBox->addItem(QString::fromStdString(r));
    }
    resultBox->setVisible(isPacket);
    buildViewerList(chosenFolder(), trace);
    orv::TraceWriter(orv::joinPath(logPath, traceName), false).write(trace);
}

void viewerChoice::buildViewerList(const std::string& folder, std::string& trace)
{
    std::set<std::string> exts;
    if (!folder.empty())
        for (const orv::FolderEntry& e : orv::listFolder(folder)) {
            trace += "FILE: " + e.name + "\n";
            // Only the part after the last dot counts: "a.tar.gz" gives "gz". The configured
            // extensions must therefore come without a dot, and the comparison is case-sensitive.
            const std::size_t dot = e.name.find_last_of('.');
            if (!e.isFolder && dot != std::string::npos)
                exts.insert(e.name.substr(dot + 1));
        }
    QStringList items;
    viewerNames.clear();
    // One matching extension is enough to list a viewer. items and viewerNames are filled in the
    // same step, so row n of the view is viewerNames[n]; LaunchViewer relies on that.
    for (const auto& [name, info] : viewers) {
        trace += "VIEWER: " + name + "\n";
        bool viewable = false;
        for (const std::string& def : info.fileExts) {
            trace += "DEF: " + def + "\n";
            viewable = viewable || exts.count(def) > 0;
        }
        trace += std::string("VIEWABLE: ") + (viewable ? "1" : "0") + "\n";
        if (viewable) {
            items << QString::fromStdString(name + " - " + info.description);
            viewerNames.push_back(name);
        }
    }
    // The view does not own its model, so the old one is deleted here, and only after the view has
    // switched to the new one. The switch also drops the selection.
    QStringListModel* old = viewerModel;
    viewerModel = new QStringListModel(items, this);
    viewerBox->setModel(viewerModel);
    delete old;
    viewerBox->update();
}

void viewerChoice::onSessionChange(QString) { refill("onSessionChange.txt"); }

void viewerChoice::onResultsChange(QString)
{
    if (resultBox->count() == 0)
        return;
    std::string trace;
    buildViewerList(chosenFolder(), trace);
    orv::TraceWriter(orv::joinPath(logPath, "onResultsChange"), false).write(trace);
}

// The box shows the last entry of messageList, so LogMessage has to come first. Without a warn
// callback or any message, no box appears.
void viewerChoice::fail(const std::string& viewer, const std::string& why)
{
    LogMessage("ER011", viewer, why);
    if (boxes.warn && messageList && !messageList->empty())
        boxes.warn(this, viewers::text(L"vc_Tittle", "Viewers"), QString::fromStdString(messageList->back()));
}

// A viewer of type "S" runs from its place under viewers/static; any other type is copied into the
// chosen folder and runs there. Both get the chosen folder as their only argument. The method
// returns only after the script has ended.
void viewerChoice::LaunchViewer()
{
    if (!viewerBox->selectionModel())
        return;
    const QModelIndexList rows = viewerBox->selectionModel()->selectedRows();
    const std::string target = chosenFolder();
    if (rows.isEmpty() || target.empty())
        return;
    const int row = rows.front().row();
    if (row < 0 || static_cast<std::size_t>(row) >= viewerNames.size())
        return;
    const auto found = viewers.find(viewerNames[static_cast<std::size_t>(row)]);
    if (found == viewers.end())
        return;
    const ViewerInfo& viewer = found->second;
    orv::TraceWriter trace(orv::joinPath(logPath, "viewerCommand.txt"), false);
    trace.line(sessionsFolder);
    trace.line(found->first);

    std::string script, workDir;
    if (viewer.type == "S") {
        workDir = orv::joinPath(programDir, "viewers/static");
        script = orv::joinPath(workDir, viewer.fileName);
    } else {
        const std::string source = orv::joinPath(orv::joinPath(programDir, "viewers/dynamic"), viewer.fileName);
        std::string why;
        bool copied = orv::pathExists(source);
        if (!copied)
            why = source + " does not exist";
        if (copied && orv::folderExists(source)) {
            // The && stops copying after the first failure, so why keeps that file's reason. Files
            // copied before it stay in the target.
            for (const std::string& f : orv::listFiles(source))
                copied = copied && copyInto(orv::joinPath(source, f), target, why);
        } else if (copied) {
            copied = copyInto(source, target, why);
        }
        if (!copied) {
            trace.line("COPY FAILED: " + why);
            fail(found->first, why);
            return;
        }
        workDir = target;
        // Files of a source folder land directly in target, yet the script is still looked up as
        // viewer.fileName. A folder "v" therefore has to contain a file "v" to start.
        script = orv::joinPath(target, viewer.fileName);
    }
    // This line is for the trace only: runWaiting receives script and target as separate
    // arguments, so the quoting has no effect on the run.
    trace.line("FINAL COMMAND: " + viewers::quoted(script) + " " + viewers::quoted(target) + "  && exit");
    trace.flush();
    if (!orv::fileExists(script)) {
        fail(found->first, script + " does not exist");
        return;
    }
    std::string error;
    // runWaiting keeps processing events, so an enabled button would let a second click enter
    // LaunchViewer while the first call is still waiting.
    okButton->setEnabled(false);
    const bool ran = viewers::runWaiting(script, {target}, workDir, orv::joinPath(logPath, "viewerOutput.txt"), &error);
    okButton->setEnabled(true);
    if (!ran) {
        trace.line("VIEWER FAILED: " + error);
        fail(found->first, error);
    }
}

// The size argument is not read. Only the viewer list is restyled here; the labels, combo boxes
// and buttons belong to onWFontChange.
void viewerChoice::onFontChange(int)
{
    useTextFontSize();
    SetObjStyle(viewerBox, 1);
}

void viewerChoice::onWFontChange(int)
{
    useWindowFontSize();
    for (QWidget* w : std::initializer_list<QWidget*>{sessionLabel, packetLabel, viewerLabel, resultBox, sessionBox,
                                                     calcelButton, okButton})
        SetObjStyle(w, 0);
}

// Replaces the texts set in the constructor, including the "Form" title. The argument is not read,
// and a key the dictionary lacks falls back to the English text beside it.
void viewerChoice::onLocale(QString)
{
    setWindowTitle(viewers::text(L"vc_Tittle", "Viewers"));
    sessionLabel->setText(viewers::text(L"vc_sessionLabel", "Session"));
    packetLabel->setText(viewers::text(L"vc_packetLabel", "Packet Session"));
    viewerLabel->setText(viewers::text(L"vc_viewerLabel", "Viewer"));
    okButton->setText(viewers::text(L"vc_okButton", "OK"));
    calcelButton->setText(viewers::text(L"vc_calcelButton", "Cancel"));
}
