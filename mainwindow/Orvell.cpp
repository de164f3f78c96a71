// The main window's construction, tool bar, texts, fonts, recent files,
// environment check, help and cursor display.
#include "mainwindow/Orvell.h"
#include "runs/runtexts.h"

#include "core/encoding.h"
#include "core/globals.h"
#include "core/logger.h"
#include "highlight/orvhighlight.h"
#include "libs/bridge/KelApi.h"
#include "libs/config/cfg_parser.h"
#include "libs/config/json5_section.h"
#include "libs/localizer/Localizer.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "macro/pyengine.h"
#include "mainwindow/environs.h"
#include "mainwindow/keyboardback.h"
#include "mainwindow/launchsizes.h"
#include "mainwindow/pythonwatch.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// The platform's standard sequence; where its scheme has none, the common
// desktop one.
QList<QKeySequence> standardKeys(QKeySequence::StandardKey key, const char* fallback)
{
    // The platform may list several sequences for one key, and they are kept together. The
    // fallback is used only for an empty list, as can happen for Quit, so the action is not left
    // without a shortcut.
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty())
        keys << QKeySequence(QString::fromLatin1(fallback));
    return keys;
}

// The rule has no selector, so it applies to the widget it is set on and to that widget's
// children. A value of 14 gives " font-size : 14px ".
QString styleText(int n) { return QStringLiteral(" font-size : ") + QString::number(n) + QStringLiteral("px "); }

// The raw path bytes ride along in the action's data, so a path that is not
// valid UTF-8 still opens as written.
void setPathOf(QAction* action, const std::string& path)
{
    // The object name is a QString, in which bytes that are not UTF-8 are replaced. It serves as a
    // readable copy, and pathOf falls back to it only when the data holds no bytes.
    action->setObjectName(QString::fromStdString(path));
    action->setData(QByteArray(path.data(), static_cast<int>(path.size())));
}

std::string pathOf(const QAction* action)
{
    // The type is tested, not whether the bytes are empty: an empty path stored by setPathOf comes
    // back as an empty path. An action that was never given a path has an invalid variant and
    // answers with its object name.
    const QVariant data = action->data();
    if (data.type() == QVariant::ByteArray)
        return data.toByteArray().toStdString();
    return action->objectName().toStdString();
}

} // namespace

// Builds the window in an order that later steps depend on: the form first, then the environment
// check that may clear pythonAvailable and matplotlibAvailable, the font sizes, Python, the tool
// bar, the recent files, and last the texts. The tool-bar members are set only by SetupToolBar, so
// nothing that touches them may move above that call.
Orvell::Orvell(std::string startFile, QWidget* parent)
    : QMainWindow(parent), rootFolder(QString::fromStdString(rootPath)), boxes(BoxService::installed())
{
    ui.setupUi(this);
    setRunBoxService(this);
    ui.plainTextEdit->setReadOnly(true);
    // Both lambdas capture only this, so infoTable is read when they are called and not now.
    procInfoLambda = [this] { onAddProcInfo(infoTable); };
    viewerInfoLambda = [this] { onAddViewerInfo(infoTable); };
    cursorTrace.open(orv::joinPath(logPath, "TextCursorPos.txt"), true);

    // A throw here must not end the program before it has a window.
    bool startFailed = false;
    // The two start-up steps have separate try blocks, so a throw from the viewers or processors
    // does not skip the environment check. Either one only sets startFailed, which is reported
    // further down, when the window is set up.
    try {
        InitializeViewers();
        InitializeProcessors();
    } catch (...) {
        startFailed = true;
    }
    // Must run before pyInit and before the actions are disabled below, since it is what clears
    // pythonAvailable and matplotlibAvailable when a probe fails.
    try {
        onEnvironsCheck();
    } catch (...) {
        startFailed = true;
    }

    // The trace below is opened inside this folder, so the folder has to be made first.
    orv::makeFolder(orv::joinPath(programDir, "logs"));
    orv::TraceWriter prty(orv::joinPath(programDir, "logs/PRTY.txt"), false);
    prty.line("START");

    // Taken before any style sheet is set, so this is the height of the window's own font. It is
    // the value that stands if the configuration cannot be read.
    const int h = QFontMetrics(font()).height();
    defaultFontSize = h;
    textFontSize = h;
    windowFontSize = h;
    // A throw inside this block ends in the handler below, which only traces it. The window then
    // goes on with the sizes assigned so far: the font height when nothing was read.
    try {
        // Start-up could not read it; reading it again would only repeat the
        // library's fatal-error box.
        if (!configAvailable)
            throw std::runtime_error("configuration unavailable");
        // The path is built as UTF-8 and widened, because the parser takes wide strings.
        const std::string cfgFile = orv::joinPath(programDir, "configs/UsrConfig.json");
        const std::wstring path = Utf8ToWString(cfgFile);
        CfgParser cfg(path.c_str(), L"orvell", L"RU");
        prty.line("PARSER");
        bool found = false;
        // Section hands over an object that this code deletes once its values are read; the styles
        // section below is treated the same way.
        JSON5Section* section = cfg.Section(L"LaunchParams", found, true, true, L"");
        bool f = false;
        // The marker file tells a first launch from a later one; only its presence is tested.
        // Without it both sizes become 0, which FontChange and WFontChange read as the window's
        // own font height, and the configured sizes are not looked at.
        if (!orv::fileExists(orv::joinPath(programDir, "styles/launch.txt"))) {
            textFontSize = 0;
            windowFontSize = 0;
        } else {
            // Sizes the Settings window would refuse are not used: a font of
            // thousands of pixels would size the window past what it can lay out.
            std::optional<RefusedSetting> text, window;
            textFontSize = launchFontSize(*section, L"iFontSize", L"", cfgFile, "SE012", text);
            windowFontSize = launchFontSize(*section, L"iWindowFontSize", L"", cfgFile, "SE013", window);
            // Both sizes are read before anything is reported, so one refused size does not keep
            // the other from being used. With both refused, the user is told about each.
            for (const auto& refused : {text, window})
                if (refused)
                    reportRefusedSetting(*refused);
        }
        delete section;
        orv::makeFolder(orv::joinPath(programDir, "styles"));
        // Opened for its presence alone, so that the next start finds it and reads the configured
        // sizes. It comes after the test above, which would otherwise take a first launch for a
        // later one.
        orv::TraceWriter marker(orv::joinPath(programDir, "styles/launch.txt"), false);
        JSON5Section* styles = cfg.Section(L"HighlighterStyles", found, true, true, L"");
        styles->ParamString(L"sDefaultStyle", L"orvell_syntax.txt", f, L"", false);
        delete styles;
        prty.line("FONTS " + std::to_string(textFontSize) + " " + std::to_string(windowFontSize));
    } catch (...) {
        prty.line("INT PARSER FAILED");
    }
    defaultStyleFile = "orvell_syntax.txt";

    // A size of 0 stands for the default here too. WFontChange, called just below, replaces this
    // sheet with one for message boxes only.
    setStyleSheet(QStringLiteral(" font-size: ") + QString::number(windowFontSize ? windowFontSize : defaultFontSize) +
                  QStringLiteral("px"));
    // FontChange also reads windowFontSize for the tab bar, so both sizes have to be settled
    // before this call.
    FontChange(textFontSize);
    WFontChange(windowFontSize);

    // Skipped when the environment check found no Python. The interpreter is started before the
    // stop watch is made on the next line.
    if (pythonAvailable)
        pyInit();
    pythonWatch = std::make_unique<PythonStopWatch>(this, boxes);
    giveKeyboardBackOnClose();
    setWindowTitle(QStringLiteral("Orvell 1.00"));

    // Creates the tool-bar actions. recentFiles, the disabling of actions below and onLocale all
    // use those pointers.
    SetupToolBar();
    ui.tabWidget->setTabsClosable(true);
    connect(ui.tabWidget, &QTabWidget::tabCloseRequested, this, &Orvell::onTabClosure);
    connect(ui.actionOpeb, &QAction::triggered, this, [this] { onOpenFile(); });
    connect(ui.actionSave_as, &QAction::triggered, this, [this] { onSaveFileAs(-1); });
    // These two connections name signal and slot as text, which Qt looks up at run time. Renaming
    // the slot still compiles but leaves the action dead with only a warning, so the strings must
    // be changed with it.
    connect(ui.actionDuplicate, SIGNAL(triggered(bool)), this, SLOT(onDuplicateFile(bool)));
    connect(ui.actionClone, SIGNAL(triggered(bool)), this, SLOT(onCloneFile(bool)));
    connect(ui.actionDuplicate_File, &QAction::triggered, this, &Orvell::onDuplicateFile);
    connect(ui.actionSettings, &QAction::triggered, this, &Orvell::onSettingsOpen);
    connect(ui.actioncalcl, &QAction::triggered, this, &Orvell::onCalculate);
    connect(ui.actionPacket, &QAction::triggered, this, &Orvell::onPacketCalculate);
    connect(ui.actionApi, &QAction::triggered, this, &Orvell::onAPI);
    connect(ui.actionDocumentation, &QAction::triggered, this, &Orvell::onDocumentation);
    connect(ui.actionAbout, &QAction::triggered, this, &Orvell::onAbout);
    connect(ui.actionProperties, &QAction::triggered, this, &Orvell::onShowPropertiesLast);
    connect(ui.actionProperties_2, &QAction::triggered, this, &Orvell::onShowProperties);
    connect(ui.actionNew, &QAction::triggered, this, &Orvell::onNewFile);
    connect(ui.actionClone_File, &QAction::triggered, this, &Orvell::onCloneFile);
    connect(ui.actionShow, &QAction::triggered, this, &Orvell::onShowDuplicate);
    connect(ui.actionSave_File, &QAction::triggered, this, [this] { onSaveFile(-1); });
    connect(ui.actionExit, &QAction::triggered, this, &QWidget::close);
    connect(ui.tabWidget, &QTabWidget::currentChanged, this, &Orvell::onTabChange);
    connect(statusBar(), &QStatusBar::messageChanged, this, &Orvell::keepRunStatus);
    connect(ui.actionGraphic, &QAction::triggered, this, &Orvell::onGraphChose);
    connect(ui.actionOpen_Example, &QAction::triggered, this, &Orvell::onOpenExample);
    connect(ui.actionProcessors, &QAction::triggered, this, &Orvell::onProcHelp);
    connect(ui.actionImage, &QAction::triggered, this, &Orvell::onImageViewer);
    connect(ui.actionViewers, &QAction::triggered, this, &Orvell::onViewersHelp);
    connect(ui.actionReports, &QAction::triggered, this, &Orvell::onReportViewer);
    connect(ui.actionViewers_2, &QAction::triggered, this, &Orvell::onChoseViewers);
    connect(ui.actionRound, &QAction::triggered, this, &Orvell::onRoundWind);
    connect(ui.actionHighlight_check, &QAction::triggered, this, &Orvell::CheckHighlighterFile);
    connect(ui.actionStatic, &QAction::triggered, this, &Orvell::onStaticHighlight);
    connect(ui.actionDynamic, &QAction::triggered, this, &Orvell::onDynamicHighlight);
    // The standard sequences; Open sits on the tool bar's openF alone.
    ui.actionNew->setShortcuts(standardKeys(QKeySequence::New, "Ctrl+N"));
    // setShortcuts replaces the action's whole list, so every sequence the platform knows for
    // saving works, not just the first.
    ui.actionSave_File->setShortcuts(standardKeys(QKeySequence::Save, "Ctrl+S"));
    ui.actionSave_as->setShortcuts(standardKeys(QKeySequence::SaveAs, "Ctrl+Shift+S"));
    ui.actionExit->setShortcuts(standardKeys(QKeySequence::Quit, "Ctrl+Q"));

    // Needs lastF from SetupToolBar, because it rewires that action to the last path in the list.
    recentFiles();
    if (!startFile.empty())
        onOpenFileStr(startFile, true, false);

    // Charts are drawn by Python's plotting package: either missing stops them.
    if (!matplotlibAvailable || !pythonAvailable) {
        // The menu action and its tool-bar twin are separate QAction objects that share no state,
        // so each has to be disabled on its own.
        ui.actionGraphic->setEnabled(false);
        opGraph->setEnabled(false);
    }
    // Disabling the menu covers its entries, but procF and packProcess sit on the tool bar and
    // need their own calls.
    if (!pythonAvailable) {
        ui.menuCalculation->setEnabled(false);
        procF->setEnabled(false);
        packProcess->setEnabled(false);
    }

    // The window takes 70 percent of the free screen area times sizeScale, held between 1 pixel
    // and the whole area. On 1920 by 1040 a scale of 1 gives 1344 by 728, while a scale of 2 would
    // give 2688 by 1456 and is cut to 1920 by 1040. With no screen the size is left as it is.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // A scale that is zero, negative, infinite or not a number counts as 1, since the rounding
        // below needs a finite value.
        const double scale = sizeScale > 0 && std::isfinite(sizeScale) ? sizeScale : 1.0;
        const int w = std::max(1, std::min(area.width(), static_cast<int>(std::lround(area.width() * 0.7 * scale))));
        const int hgt = std::max(1, std::min(area.height(), static_cast<int>(std::lround(area.height() * 0.7 * scale))));
        resize(w, hgt);
        prty.line("SIZE " + std::to_string(w) + " " + std::to_string(hgt));
    }

    // One box covers an unreadable configuration and a throw in either start-up step. The trace
    // files tell them apart better than the message does.
    if (!configAvailable || startFailed)
        reportConfigFailure();
    // Runs after SetupToolBar because it sets texts and tips on the tool-bar actions. Until then
    // those show the internal names they were created with.
    onLocale(QString::fromStdString(currentLanguage));
    ui.menuDebug->setTitle(QString());
    ui.debButtons->hide();
    // Takes the entry out of this menu only. The action itself lives on, and onLocale still sets
    // its text.
    ui.menuDulication->removeAction(ui.actionOptimum);
    createSettingsWindow();
    prty.line("DONE");
}

Orvell::~Orvell()
{
    // Goes first because it was built with this window and its box service, so it ends while the
    // tabs and the window are still whole.
    pythonWatch.reset();
    // The tabs are released before the tool-bar actions are deleted, while the actions their
    // editors are connected to still exist.
    releaseTabs();
    // The tool-bar actions have no parent.
    for (QAction* a : {openF, openExF, lastF, saveF, saveAs, newF, openSets, duplF, instDuplicate, cloneF, instClone,
                       showC, procF, packProcess, fOptimum, opProp, opGraph, opImage, opViewer, opReport, opDebW,
                       opDeb1, opDeb2, opDeb3, opStat, opDynam, opReload, opProcInf, opViewInf, opDoc, opAPI, opHigh,
                       opRound, opAbout, opCopy, opPaste, opCut, opUndo, opRedo})
        delete a;
}

// Callers start with waited at 0, which makes one pass through the event loop. After that it looks
// every 50 milliseconds whether the window is exposed: the counts 1 to 19 wait, about 950
// milliseconds in all, and at 20 the file is opened regardless.
void Orvell::openStartFile(const std::string& path, int waited)
{
    if (path.empty())
        return;
    // Once the window is on the screen, or after a second without that.
    const QWindow* w = windowHandle();
    if (waited == 0 || ((!w || !w->isExposed()) && waited < 20)) {
        // The path is copied into the lambda, since the caller's string may be gone when the timer
        // fires. With this as the context object, Qt drops the call if the window is destroyed
        // first.
        QTimer::singleShot(waited == 0 ? 0 : 50, this, [this, path, waited] { openStartFile(path, waited + 1); });
        return;
    }
    onOpenFileStr(path, true, false);
}

void Orvell::reportConfigFailure()
{
    // Logging comes first because the box shows the newest entry of messageList. Anything logged
    // between the two lines would put another text into the box.
    LogMessage("IE011", "", "");
    boxes->message(this, BoxKind::Warning, QStringLiteral("Config Fail"), QString::fromStdString(messageList->back()));
}

// ---------------------------------------------------------------- tool bar

void Orvell::SetupToolBar()
{
    // Each action is made by the local helper and then connected here. A menu action given as twin
    // shares only the icon: texts come from onLocale, and the enabled and checked states are
    // separate.
    orv::TraceWriter trace(orv::joinPath(logPath, "SetupToolBar.txt"), false);
    const std::string icons = orv::joinPath(programDir, "styles/icons/");
    // Writes the new action into the member passed by reference, so connections can use it
    // straight after. The name becomes the action's text, not its object name. The twin may be
    // null for a button without a menu entry, and the action gets no parent, which is why the
    // destructor deletes it.
    auto make = [&](QAction*& member, const char* name, QToolBar* bar, const char* icon, QAction* twin) {
        member = new QAction(QString::fromUtf8(name));
        const std::string path = icons + icon;
        // A missing or unreadable icon leaves the action without a picture.
        if (orv::fileExists(path)) {
            const QString file = QString::fromStdString(path);
            member->setIcon(QIcon(file));
            if (twin)
                twin->setIcon(QIcon(file));
        } else {
            // The path is traced, so a button without a picture can be followed to the file that
            // was not found.
            trace.line(std::string("no icon ") + path);
        }
        bar->addAction(member);
        return member;
    };
    Ui_OrvellClass& f = ui;

    make(openF, "openF", f.fileButtons, "document/open.svg", f.actionOpeb);
    // Only this action carries the Open sequence. Giving it to the menu's action as well would
    // make the shortcut ambiguous in Qt, and neither would be triggered.
    openF->setShortcut(QKeySequence::Open);
    connect(openF, &QAction::triggered, this, [this] { onOpenFile(); });
    make(openExF, "openExF", f.fileButtons, "document/open-example.svg", f.actionOpen_Example);
    connect(openExF, &QAction::triggered, this, &Orvell::onOpenExample);
    make(lastF, "lastF", f.fileButtons, "document/open-recent.svg", f.actionLast_File);
    // This slot has an empty body, so the button does nothing until wireLastFile swaps the
    // connection.
    connect(lastF, &QAction::triggered, this, &Orvell::onRecentFile);
    make(saveF, "saveF", f.fileButtons, "action/save.svg", f.actionSave_File);
    connect(saveF, &QAction::triggered, this, [this] { onSaveFile(-1); });
    make(saveAs, "saveAs", f.fileButtons, "action/save-to-disk.svg", f.actionSave_as);
    connect(saveAs, &QAction::triggered, this, [this] { onSaveFileAs(-1); });
    make(newF, "newF", f.fileButtons, "action/add-file.svg", f.actionNew);
    connect(newF, &QAction::triggered, this, &Orvell::onNewFile);
    make(openSets, "openSets", f.fileButtons, "navigation/settings.svg", f.actionSettings);
    connect(openSets, &QAction::triggered, this, &Orvell::onSettingsOpen);

    make(duplF, "duplF", f.duplButtons, "page/dupl-wind.svg", f.actionDuplicate_File);
    connect(duplF, &QAction::triggered, this, &Orvell::onDuplicateFile);
    make(instDuplicate, "instDuplicate", f.duplButtons, "page/layout-pages-vertical.svg", f.actionDuplicate);
    // The helper sets only the text, so the object name is given by hand. It sets this action
    // apart from duplF, which is connected to the same slot.
    instDuplicate->setObjectName(QStringLiteral("instDuplicate"));
    connect(instDuplicate, &QAction::triggered, this, &Orvell::onDuplicateFile);
    make(cloneF, "cloneF", f.duplButtons, "page/clone-wind.svg", f.actionClone_File);
    connect(cloneF, &QAction::triggered, this, &Orvell::onCloneFile);
    make(instClone, "instClone", f.duplButtons, "page/layout-pages-horizontal.svg", f.actionClone);
    // As with instDuplicate, the name sets this action apart from cloneF on the shared slot.
    instClone->setObjectName(QStringLiteral("instClone"));
    connect(instClone, &QAction::triggered, this, &Orvell::onCloneFile);
    make(showC, "showC", f.duplButtons, "page/view-page-single.svg", f.actionShow);
    connect(showC, &QAction::triggered, this, &Orvell::onShowDuplicate);

    make(procF, "procF", f.calcButtons, "navigation/layer1-run.svg", f.actioncalcl);
    connect(procF, &QAction::triggered, this, &Orvell::onCalculate);
    make(packProcess, "packProcess", f.calcButtons, "navigation/layer3-run.svg", f.actionPacket);
    connect(packProcess, &QAction::triggered, this, &Orvell::onPacketCalculate);
    make(fOptimum, "fOptimum", f.calcButtons, "navigation/key-opt.svg", f.actionOptimum);
    fOptimum->setEnabled(false);

    make(opProp, "opProp", f.resButtons, "navigation/ui-panel-top.svg", f.actionProperties);
    connect(opProp, &QAction::triggered, this, &Orvell::onShowPropertiesLast);
    make(opGraph, "opGraph", f.resButtons, "media/shuffle.svg", f.actionGraphic);
    connect(opGraph, &QAction::triggered, this, &Orvell::onGraphChose);
    make(opImage, "opImage", f.resButtons, "file/picture.svg", f.actionImage);
    connect(opImage, &QAction::triggered, this, &Orvell::onImageViewer);
    make(opViewer, "opViewer", f.resButtons, "software/address-book.svg", f.actionViewers_2);
    connect(opViewer, &QAction::triggered, this, &Orvell::onChoseViewers);
    make(opReport, "opReport", f.resButtons, "file/file-pdf.svg", f.actionReports);
    connect(opReport, &QAction::triggered, this, &Orvell::onReportViewer);

    // The table holds pointers to the members, not their values, because the helper has yet to
    // assign them. The loop leaves the four actions checkable but disabled.
    for (auto [member, name, icon, twin] :
         {std::tuple<QAction**, const char*, const char*, QAction*>{&opDebW, "opDebW", "misc/debugWork.svg", f.actionWork},
          {&opDeb1, "opDeb1", "misc/debug1.svg", f.actionDebug_1},
          {&opDeb2, "opDeb2", "misc/debug2.svg", f.actionDebug_2},
          {&opDeb3, "opDeb3", "misc/debug3.svg", f.actionDebug_3}}) {
        make(*member, name, f.debButtons, icon, twin);
        (*member)->setCheckable(true);
        (*member)->setEnabled(false);
    }

    make(opStat, "opStat", f.highButtons, "text/match-whole-word.svg", f.actionStatic);
    opStat->setCheckable(true);
    // setChecked emits toggled but not triggered, so this initial state does not run
    // onStaticHighlight, whichever side of the connect it stands on.
    opStat->setChecked(true);
    connect(opStat, &QAction::triggered, this, &Orvell::onStaticHighlight);
    make(opDynam, "opDynam", f.highButtons, "software/spell-check.svg", f.actionDynamic);
    opDynam->setCheckable(true);
    opDynam->setChecked(false);
    connect(opDynam, &QAction::triggered, this, &Orvell::onDynamicHighlight);
    make(opReload, "opReload", f.highButtons, "action/reset.svg", nullptr);
    connect(opReload, &QAction::triggered, this, &Orvell::reloadSymbols);

    make(opProcInf, "opProcInf", f.helpButtons, "file/proc-info.svg", f.actionProcessors);
    connect(opProcInf, &QAction::triggered, this, &Orvell::onProcHelp);
    make(opViewInf, "opViewInf", f.helpButtons, "file/view-info.svg", f.actionViewers);
    connect(opViewInf, &QAction::triggered, this, &Orvell::onViewersHelp);
    make(opDoc, "opDoc", f.helpButtons, "file/doc-info.svg", f.actionDocumentation);
    connect(opDoc, &QAction::triggered, this, &Orvell::onDocumentation);
    make(opAPI, "opAPI", f.helpButtons, "file/api-info.svg", f.actionApi);
    connect(opAPI, &QAction::triggered, this, &Orvell::onAPI);
    make(opHigh, "opHigh", f.helpButtons, "file/synt-info.svg", f.actionHighlight_check);
    connect(opHigh, &QAction::triggered, this, &Orvell::CheckHighlighterFile);
    make(opRound, "opRound", f.helpButtons, "software/calculator.svg", f.actionRound);
    connect(opRound, &QAction::triggered, this, &Orvell::onRoundWind);
    make(opAbout, "opAbout", f.helpButtons, "misc/info.svg", f.actionAbout);
    connect(opAbout, &QAction::triggered, this, &Orvell::onAbout);
    f.menuBar->addSeparator();

    // The five edit actions get no slot here. connectEditActions ties them to one editor at a
    // time.
    make(opCut, "opCut", f.textButtons, "action/cut.svg", nullptr);
    make(opCopy, "opCopy", f.textButtons, "action/copy.svg", nullptr);
    make(opPaste, "opPaste", f.textButtons, "action/paste.svg", nullptr);
    make(opUndo, "opUndo", f.textButtons, "action/undo.svg", nullptr);
    make(opRedo, "opRedo", f.textButtons, "action/redo.svg", nullptr);
    trace.line("DONE");
}

// ---------------------------------------------------------------- texts

void Orvell::onLocale(QString)
{
    // The language argument has no name and is not used: the texts come from dictText, so the
    // dictionary must hold the wanted language before this is called.
    orv::TraceWriter trace(orv::joinPath(logPath, "onLocale.txt"), false);
    trace.line("START");
    const QString fileText = dictText(L"menuFile");
    trace.line(fileText.toStdString());
    trace.line(fileText.isEmpty() ? "NOT FOUND" : "FOUND");

    // One row gives the texts of a menu or of the actions that share them, usually a menu entry
    // and its tool-bar twin. A null key leaves that property alone, and the English words serve
    // when the dictionary lacks the row.
    struct Entry {
        const wchar_t* textKey;
        const wchar_t* tipKey;
        QMenu* menu;
        std::vector<QAction*> actions;
        const char* text;
        const char* tip;
    };
    Ui_OrvellClass& f = ui;
    // The rows copy the action pointers as they are now, so the table is built anew on each call
    // and must not be made before SetupToolBar has run.
    const std::vector<Entry> entries = {
        {L"menuFile", nullptr, f.menuFile, {}, "File", nullptr},
        {L"actionNew", L"actionNewTip", nullptr, {f.actionNew, newF}, "New File", "Create New File"},
        {L"actionOpeb", L"actionOpebTip", nullptr, {f.actionOpeb, openF}, "Open File", "Open File"},
        {L"actionOpen_Example", L"actionOpen_ExampleTip", nullptr, {f.actionOpen_Example, openExF}, "Example",
         "Open Example File"},
        {L"actionLast_File", L"actionLast_FileTip", nullptr, {f.actionLast_File, lastF}, "Last File",
         "Open last oppened file"},
        {L"actionSave_File", L"actionSave_FileTip", nullptr, {f.actionSave_File, saveF}, "Save",
         "Save file with its current name"},
        {L"actionSave_as", L"actionSave_asTip", nullptr, {f.actionSave_as, saveAs}, "Save As",
         "Open Save File dialog window"},
        {L"actionSettings", L"actionSettingsTip", nullptr, {f.actionSettings, openSets}, "Settings",
         "Open settings window"},
        {L"actionExit", nullptr, nullptr, {f.actionExit}, "Exit", nullptr},
        {L"menuRecent_Files", nullptr, f.menuRecent_Files, {}, "Recent Files", nullptr},
        {L"menuDulication", nullptr, f.menuDulication, {}, "Duplication", nullptr},
        {L"actionDuplicate_File", L"actionDuplicate_FileTip", nullptr, {f.actionDuplicate_File, duplF},
         "Duplicate...", "Duplicate file with ability to change variables"},
        {L"actionDuplicate", L"actionDuplicateTip", nullptr, {f.actionDuplicate, instDuplicate}, "Duplicate",
         "Duplicate file with current macro params"},
        {L"actionClone_File", L"actionClone_FileTip", nullptr, {f.actionClone_File, cloneF}, "Clone ...",
         "Clone file with ablility to change macro variables"},
        {L"actionClone", L"actionCloneTip", nullptr, {f.actionClone, instClone}, "Clone",
         "Clone file with current macro variables"},
        {L"actionShow", L"actionShowTip", nullptr, {f.actionShow, showC}, "Show", "Show last cloned/duplicated file"},
        {L"menuCalculation", nullptr, f.menuCalculation, {}, "Calculation", nullptr},
        {L"actioncalcl", L"actioncalclTip", nullptr, {f.actioncalcl, procF}, "Single Calculation",
         "Process file single time with chosen processor"},
        {L"actionPacket", L"actionPacketTip", nullptr, {f.actionPacket, packProcess}, "Packet Calculation",
         "Process file multiple times accordind to @@batch data with chosen processor"},
        {L"actionOptimum", L"actionOptimumTip", nullptr, {f.actionOptimum, fOptimum}, "Optimum", "Find Optimum"},
        {L"menuResults", nullptr, f.menuResults, {}, "Results", nullptr},
        {L"actionProperties", L"actionPropertiesTip", nullptr, {f.actionProperties, opProp}, "Properties",
         "Show Properties and variables window"},
        {L"actionGraphic", L"actionGraphicTip", nullptr, {f.actionGraphic, opGraph}, "Graphic", "Show Graphic window"},
        {L"actionImage", L"actionImageTip", nullptr, {f.actionImage, opImage}, "Image", "Show Image window"},
        {L"actionViewers_2", L"actionViewers_2Tip", nullptr, {f.actionViewers_2, opViewer}, "Viewers",
         "Show Viewers window"},
        {L"actionReports", L"actionReportsTip", nullptr, {f.actionReports, opReport}, "Reports", "Show Report window"},
        {L"menuDebug", nullptr, f.menuDebug, {}, "Debug", nullptr},
        {L"actionWork", L"actionWorkTip", nullptr, {f.actionWork, opDebW}, "Work", "Work mode without debug features"},
        {L"actionDebug_1", L"actionDebug_1Tip", nullptr, {f.actionDebug_1, opDeb1}, "Debug - 1", "Debug mode 1"},
        {L"actionDebug_2", L"actionDebug_2Tip", nullptr, {f.actionDebug_2, opDeb2}, "Debug - 2", "Chose Debug mode 2"},
        {L"actionDebug_3", L"actionDebug_3Tip", nullptr, {f.actionDebug_3, opDeb3}, "Debug - 3", "Chose Debug mode 3"},
        {L"menuHighlight", nullptr, f.menuHighlight, {}, "Highlight", nullptr},
        {L"actionStatic", L"actionStaticTip", nullptr, {f.actionStatic, opStat}, "Static", "Static highlight switch"},
        {L"actionDynamic", L"actionDynamicTip", nullptr, {f.actionDynamic, opDynam}, "Dynamic",
         "Dynamic highlight switch"},
        {L"menuHelp", nullptr, f.menuHelp, {}, "Help", nullptr},
        {L"actionProcessors", L"actionProcessorsTip", nullptr, {f.actionProcessors, opProcInf}, "Processors Info",
         "Show Processors Info"},
        {L"actionViewers", L"actionViewersTip", nullptr, {f.actionViewers, opViewInf}, "Viewers Info",
         "Show Viewers Info"},
        {L"actionDocumentation", L"actionDocumentationTip", nullptr, {f.actionDocumentation, opDoc}, "Documentation",
         "Show Documentation file"},
        {L"actionApi", L"actionApiTip", nullptr, {f.actionApi, opAPI}, "API", "Show Orvell API documentation"},
        {L"actionRound", L"actionRoundTip", nullptr, {f.actionRound, opRound}, "Round", "Open Round window"},
        {L"actionHighlight_check", L"actionHighlight_checkTip", nullptr, {f.actionHighlight_check, opHigh},
         "Highlight check", "Check highlight file for correctness"},
        {L"actionAbout", L"actionAboutTip", nullptr, {f.actionAbout, opAbout}, "About Program",
         "Show info about programm"},
        {nullptr, L"copyText", nullptr, {opCopy}, nullptr, "Copy selected text"},
        {nullptr, L"pasteText", nullptr, {opPaste}, nullptr, "Paste text from clipboard"},
        {nullptr, L"cutText", nullptr, {opCut}, nullptr, "Cut selected text"},
        {nullptr, L"undoAction", nullptr, {opUndo}, nullptr, "Undo previous action"},
        {nullptr, L"redoAction", nullptr, {opRedo}, nullptr, "Redo previous Undo action"},
        {nullptr, L"reloadAction", nullptr, {opReload}, nullptr, "Reload Syntax highlight"},
    };
    for (const Entry& e : entries) {
        // One lookup decides for the whole row, by the text key or, without one, by the tip key.
        // If the dictionary has actionNew but no actionNewTip, the tip becomes empty rather than
        // English, and Qt then shows the action's text as the tip. This keeps one row from mixing
        // two languages.
        const bool fromDictionary = !dictText(e.textKey ? e.textKey : e.tipKey).isEmpty();
        QString text, tip;
        if (fromDictionary) {
            if (e.textKey)
                text = dictText(e.textKey);
            if (e.tipKey)
                tip = dictText(e.tipKey);
        } else {
            text = e.text ? QString::fromUtf8(e.text) : QString();
            tip = e.tip ? QString::fromUtf8(e.tip) : QString();
        }
        if (e.menu)
            e.menu->setTitle(text);
        for (QAction* a : e.actions) {
            // The test is on the key, not on the text, so the edit buttons and opReload, which
            // have only a tip key, keep the text they were created with.
            if (e.textKey)
                a->setText(text);
            if (e.tipKey)
                a->setToolTip(tip);
        }
    }
    // The tool-bar twin of Debug - 1 has its own English tip.
    if (dictText(L"actionDebug_1").isEmpty())
        opDeb1->setToolTip(QStringLiteral("Chose debug mode 1"));
    // The loop above has just given this menu a title from its row, so blanking it has to come
    // after the loop, on every language change.
    ui.menuDebug->setTitle(QString());
    ui.debButtons->hide();
}

// ---------------------------------------------------------------- fonts and edit actions

void Orvell::FontChange(int size)
{
    // Applies the text size to the tab pages and puts the tab bar back to the window size. A size
    // of 0 means the window's own font height. The argument is not stored in textFontSize; that is
    // left to the caller.
    const int h = QFontMetrics(font()).height();
    const int n = size ? size : h;
    const QString s = styleText(n);
    // A window size of 0 stands for the window's own font, as everywhere else.
    const QString w = styleText(windowFontSize ? windowFontSize : h);
    // This sheet reaches the tab bar as well, since style sheets pass down to children. With a
    // text size of 18 and a window size of 12 the pages get 18 pixels, and the last line of the
    // method returns the bar to 12.
    ui.tabWidget->setStyleSheet(s);
    for (int i = 0; i < ui.tabWidget->count(); ++i)
        ui.tabWidget->widget(i)->setStyleSheet(s);
    ui.tabWidget->tabBar()->setStyleSheet(w);
}

void Orvell::WFontChange(int size)
{
    // Applies the window size to the menus, the tool-bar icons, the cursor field and the tab bar.
    // As in FontChange, 0 means the window's own font height and windowFontSize is not changed
    // here.
    const int n = size ? size : QFontMetrics(font()).height();
    const QString s = styleText(n);
    for (QWidget* m : std::initializer_list<QWidget*>{ui.menuBar, ui.menuCalculation, ui.menuDebug, ui.menuDulication,
                                                      ui.menuFile, ui.menuHelp, ui.menuRecent_Files, ui.menuResults})
        m->setStyleSheet(s);
    // Icons grow with the text: a size of 16 gives icons of 20 by 20 pixels, and the cursor field
    // below is limited to a height of 24, enough for its single line.
    for (QToolBar* t : {ui.fileButtons, ui.duplButtons, ui.calcButtons, ui.resButtons, ui.debButtons, ui.highButtons,
                        ui.helpButtons, ui.textButtons})
        t->setIconSize(QSize(n + 4, n + 4));
    ui.plainTextEdit->setStyleSheet(s);
    ui.plainTextEdit->setMaximumHeight(n + 8);
    ui.tabWidget->tabBar()->setStyleSheet(s);
    // setStyleSheet replaces the window's whole sheet, so any other rule set on the window earlier
    // is gone after this. The selector limits the size to message boxes that are children of the
    // window.
    setStyleSheet(QStringLiteral("QMessageBox {font-size: ") + QString::number(n) + QStringLiteral("px;}"));
}

void Orvell::connectEditActions(QPlainTextEdit* editor)
{
    // Only our own connections go: the tool buttons keep theirs.
    for (const QMetaObject::Connection& c : editConnections)
        disconnect(c);
    // The stored handles belong to the previous editor. Without dropping them one click on Paste
    // would act in both editors, and the undo state of a hidden tab could switch the buttons.
    editConnections.clear();
    editConnections.push_back(connect(opCopy, &QAction::triggered, editor, &QPlainTextEdit::copy));
    editConnections.push_back(connect(opCut, &QAction::triggered, editor, &QPlainTextEdit::cut));
    editConnections.push_back(connect(opPaste, &QAction::triggered, editor, &QPlainTextEdit::paste));
    editConnections.push_back(connect(opUndo, &QAction::triggered, editor, &QPlainTextEdit::undo));
    editConnections.push_back(connect(opRedo, &QAction::triggered, editor, &QPlainTextEdit::redo));
    editConnections.push_back(connect(editor, &QPlainTextEdit::redoAvailable, opRedo, &QAction::setEnabled));
    editConnections.push_back(connect(editor, &QPlainTextEdit::undoAvailable, opUndo, &QAction::setEnabled));
    // The two availability signals fire only on a change, so the current state of the newly shown
    // document has to be copied once by hand. The editor must not be null here.
    opRedo->setEnabled(editor->document()->isRedoAvailable());
    opUndo->setEnabled(editor->document()->isUndoAvailable());
}

QPlainTextEdit* Orvell::currentEditor() const
{
    // Gives null when there is no tab, and also when the current page is not a plain text editor,
    // so callers have to test the result.
    return qobject_cast<QPlainTextEdit*>(ui.tabWidget->currentWidget());
}

// Shows the cursor's visual line, counted from 1, and its column, counted from 0 at the start of
// that visual line. A wrapped line of the file therefore counts once for each row it fills on the
// screen.
void Orvell::TextCursorPos()
{
    QPlainTextEdit* editor = currentEditor();
    if (!editor) {
        // No tab: no cursor to show, never a closed tab's.
        ui.plainTextEdit->clear();
        return;
    }
    const QTextCursor cursor = editor->textCursor();
    const QTextBlock block = cursor.block();
    int lineInBlock = 0;
    int lineStart = block.position();
    // A block that has not been laid out yet has no visual lines. The values set above then stand,
    // and the whole block counts as one line.
    if (QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineForTextPosition(cursor.positionInBlock());
        if (line.isValid()) {
            lineInBlock = line.lineNumber();
            lineStart = block.position() + line.textStart();
        }
    }
    // The document keeps the visual lines before each block as a running sum,
    // so the cost does not grow with the blocks above the cursor.
    const int lineNumber = block.firstLineNumber() + lineInBlock + 1;
    // With a block at position 100 whose second visual row starts 40 characters in, a cursor at
    // 145 gives column 145 - 140 = 5. If the block's first visual line is number 4 from 0, the
    // line shown is 4 + 1 + 1 = 6.
    const int column = cursor.position() - lineStart;
    cursorTrace.line("Line: " + std::to_string(lineNumber) + " Pos: " + std::to_string(column));
    ui.plainTextEdit->setPlainText(QStringLiteral("Line: ") + QString::number(lineNumber) + QStringLiteral(" Pos: ") +
                                   QString::number(column));
    // Highlighters are matched to tabs by index. The list may be shorter than the tab row or hold
    // a null entry, so both are tested before the call.
    const int index = ui.tabWidget->currentIndex();
    if (dynamicHighlightOn && index >= 0 && static_cast<std::size_t>(index) < highlighters.size() &&
        highlighters[static_cast<std::size_t>(index)])
        highlighters[static_cast<std::size_t>(index)]->rehigh(block, lineNumber, column);
}

// ---------------------------------------------------------------- recent files

void Orvell::addRecentEntry(const std::string& path)
{
    // The menu shows only the file name, so two files of the same name in different folders look
    // alike there. The full path travels in the action's data, where recentSenderLambda finds it.
    QAction* entry = ui.menuRecent_Files->addAction(QString::fromStdString(orv::fileName(path)));
    setPathOf(entry, path);
    connect(entry, &QAction::triggered, this, &Orvell::recentSenderLambda);
}

// Points both Last File actions at path. The path is stored on the menu action alone, and
// recentActionLambda reads it from there whichever of the two was triggered. Calling this again is
// fine, as the old connections are dropped first; otherwise one click would open the file twice.
void Orvell::wireLastFile(const std::string& path)
{
    for (const QMetaObject::Connection& c : lastFileConnections)
        disconnect(c);
    lastFileConnections.clear();
    // Removes the connection SetupToolBar made. On later calls there is nothing left to remove,
    // and disconnect just returns false.
    disconnect(lastF, &QAction::triggered, this, &Orvell::onRecentFile);
    setPathOf(ui.actionLast_File, path);
    lastFileConnections.push_back(connect(ui.actionLast_File, &QAction::triggered, this, &Orvell::recentActionLambda));
    lastFileConnections.push_back(connect(lastF, &QAction::triggered, this, &Orvell::recentActionLambda));
}

void Orvell::recentFiles()
{
    // Fills the menu and recentFilesList from the file, oldest entry first. When the file cannot
    // be opened, lastF keeps its empty slot.
    orv::LineReader reader(orv::joinPath(programDir, "recentFiles.txt"));
    if (!reader.isOpen())
        return;
    std::string last;
    std::string line;
    bool any = false;
    while (reader.next(line)) {
        any = true;
        recentFilesList.push_back(line);
        addRecentEntry(line);
        // The newest line longer than two characters becomes the last file. Shorter lines, blank
        // ones included, still get a menu entry and stay in the list, but Last File does not point
        // to them.
        if (line.size() > 2)
            last = line;
    }
    // A folder in its place reads as nothing at all.
    if (!any && reader.failed())
        return;
    // An empty but readable list reaches this with an empty path; recentActionLambda then does
    // nothing.
    wireLastFile(last);
}

// Moves newFile to the end of the list, the place of the newest entry, and rebuilds the menu, the
// Last File actions and the stored list from the result. The menu is cleared first because every
// kept path is added to it again below.
void Orvell::onRecentFiles(std::string newFile)
{
    ui.menuRecent_Files->clear();
    const std::string listPath = orv::joinPath(programDir, "recentFiles.txt");
    // Another window on this program folder rewrites the list too: the list
    // as the file holds it now is the one to add to, read and rewritten in
    // one turn. Without a readable file this window's own list serves.
    orv::FolderLock turn(programDir);
    // The folder lock above lasts to the end of the method, so it covers this read and the write
    // further down. Shortening its scope would let another window's entry be lost between the two.
    std::vector<std::string> current;
    if (!orv::isRegularFile(listPath) || !orv::readLines(listPath, current))
        current = recentFilesList;
    std::vector<std::string> list;
    // Searches from the newest end. In a, b, c a search for b stops with rend - found = 2, so k =
    // 1; b is left out and then appended, which gives a, c, b. Nothing is trimmed in this branch,
    // since the length stays the same.
    const auto found = std::find(current.rbegin(), current.rend(), newFile);
    if (found != current.rend()) {
        const std::size_t k = static_cast<std::size_t>(current.rend() - found) - 1;
        for (std::size_t i = 0; i < current.size(); ++i)
            if (i != k)
                list.push_back(current[i]);
    } else {
        // Room is made for the new path by keeping the newest nine: 10 entries skip 1, 12 skip 3,
        // and fewer than 10 skip none. The list then ends with at most ten.
        const std::size_t skip = current.size() >= 10 ? current.size() - 9 : 0;
        list.assign(current.begin() + static_cast<std::ptrdiff_t>(skip), current.end());
    }
    list.push_back(newFile);
    wireLastFile(newFile);
    std::string content;
    for (const std::string& path : list) {
        content += path;
        content += '\n';
        addRecentEntry(path);
    }
    // Atomic: a failed write leaves the old list whole; menu and list change all the same.
    orv::writeFileAtomic(listPath, content);
    recentFilesList = std::move(list);
}

void Orvell::recentSenderLambda()
{
    // sender() is known only while a signal is being delivered, so a direct call of this slot
    // opens nothing.
    if (auto* action = qobject_cast<QAction*>(sender()))
        onOpenFileStr(pathOf(action), true, false);
}

void Orvell::recentActionLambda()
{
    // Reads the path from the menu action and not from the sender, because lastF carries no path
    // of its own.
    const std::string path = pathOf(ui.actionLast_File);
    // With no last file there is nothing to open and nothing to report.
    if (path.empty())
        return;
    onOpenFileStr(path, true, false);
}

// ---------------------------------------------------------------- environment and help

void Orvell::onEnvironsCheck()
{
    // Probes for the outside programs, clears the flags of those not found and shows one box with
    // all the warnings. It only ever clears pythonAvailable and matplotlibAvailable, so a flag
    // that was false before stays false even when its probe succeeds.
    orv::TraceWriter trace(orv::joinPath(logPath, "EnvironsCheck.txt"), false);
    trace.line(programDir);
    trace.line(orv::programFolder());
    const std::string environs = environsFolder(programDir);
    const EnvironsProbes& probes = EnvironsProbes::current();

    std::string warning;
    auto append = [&warning](const wchar_t* key, const char* english) {
        // An absent or empty dictionary text falls back to English, so a gap in the translation
        // cannot hide a warning.
        const wchar_t* text = LANG(key);
        std::string piece = text && *text ? WStringToUtf8(text) : std::string(english);
        // Dictionary texts come without the line break that keeps them apart.
        if (!piece.empty() && piece.back() != '\n')
            piece += '\n';
        warning += piece;
    };
    // A probe that is not set counts as a failed one. The missing mesher only adds a warning here,
    // while the two checks below also switch features off.
    if (!probes.gmsh || !probes.gmsh(environs))
        append(L"msg_NoGmsh", "Environ 7701-GMSH is not installed\n");
    if (!probes.python || !probes.python()) {
        append(L"msg_NoPython", "Python is not installed.Functionality limited\n");
        pythonAvailable = false;
    }
    if (!probes.plotting || !probes.plotting(environs)) {
        append(L"msg_NoMatPlot", "Environ 7107-py38MatPlot is not installed. Graph visualization off\n");
        matplotlibAvailable = false;
    }
    trace.line(warning);

    const std::string warnFile = orv::joinPath(programDir, "configs/warn.txt");
    // Kept as a member and handed to the box for its check box. Only ticking has an effect: it
    // stops the warning for this run and writes 0 for later ones. Clearing the tick again does not
    // undo that.
    warnCheckLambda = [this, warnFile](int state) {
        if (state != Qt::Checked)
            return;
        showEnvironsWarning = false;
        orv::makeFolder(orv::joinPath(programDir, "configs"));
        orv::writeFileAtomic(warnFile, "0\n");
    };
    orv::LineReader reader(warnFile);
    std::string first;
    // An empty file that reads without error counts as read. Its first line is then empty, which
    // is not "1", so the warning is switched off. With no readable file showEnvironsWarning keeps
    // the value it had.
    const bool read = reader.isOpen() && (reader.next(first) || !reader.failed());
    // A file that cannot be read (a folder in its place) counts as no file.
    if (read)
        showEnvironsWarning = first == "1";
    // Each piece ends in a line break, so a real message has at least two characters and a bare
    // line break opens no box. The flags above are cleared even when the box is suppressed.
    if (warning.size() >= 2 && showEnvironsWarning)
        boxes->message(nullptr, BoxKind::Information, QStringLiteral("Orvell"), QString::fromStdString(warning),
                       {QStringLiteral("OK")}, QStringLiteral("Don't show this message again"), warnCheckLambda);
    trace.line("DONE CHECKING");
}

void Orvell::openHelpDocument(const std::string& path)
{
    // The file test comes first, so openDocument is not asked for a file that is not there. A
    // document that exists but fails to open ends in the same FE001 message, whose text is read
    // back from the newest log entry.
    if (orv::fileExists(path) && boxes->openDocument(path))
        return;
    LogMessage("FE001", path, "");
    boxes->message(this, BoxKind::Warning, QStringLiteral("Error"), QString::fromStdString(messageList->back()));
}

void Orvell::onAPI() { openHelpDocument(orv::joinPath(programDir, "Doc/API.pdf")); }

void Orvell::onDocumentation() { openHelpDocument(orv::joinPath(programDir, "Doc/Documentation.pdf")); }

void Orvell::onAbout()
{
    QString text = dictText(L"msg_aboutUs");
    // The built-in English text stands in when the dictionary has no entry, so the box is not
    // empty.
    if (text.isEmpty())
        text = QStringLiteral("Orvell 1.0\nA workbench for the input decks of finite-element programs");
    boxes->message(this, BoxKind::Information, QStringLiteral("About Program"), text);
}

// ---------------------------------------------------------------- slots that do nothing
// Kept for the meta-object table: the window's font and language changes go
// through FontChange, WFontChange and onLocale; Last File goes to the
// recent-file wiring once there is a last file.

void Orvell::onFontChange(int) {}
void Orvell::onWFontChange(int) {}
void Orvell::onDynamicHighLightClick() {}
void Orvell::onWarningChange(int) {}
// SetupToolBar connects lastF here, and wireLastFile removes that connection by naming this slot,
// so the three places have to change together.
void Orvell::onRecentFile() {}
void Orvell::SetUserConfig() {}
