// The main window: form, tool bars, localized texts, fonts, recent files,
// environment check, help and the tabs of open files.
#pragma once

#include "mainwindow/boxservice.h"
#include "mainwindow/ui_orvell.h"
#include "platform/trace.h"

#include <QMainWindow>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class OrvHighlight;
class QPlainTextEdit;
class QTableWidget;
class Settingswindow;
class MacroWindow;

class Orvell : public QMainWindow {
    Q_OBJECT

public:
    explicit Orvell(std::string startFile, QWidget* parent = nullptr);
    ~Orvell() override;

    Ui_OrvellClass ui;
    // Tool-bar actions; no parent: the window holds them for its whole life.
    QAction* openF = nullptr;
    QAction* openExF = nullptr;
    QAction* lastF = nullptr;
    QAction* saveF = nullptr;
    QAction* saveAs = nullptr;
    QAction* newF = nullptr;
    QAction* openSets = nullptr;
    QAction* duplF = nullptr;
    QAction* instDuplicate = nullptr;
    QAction* cloneF = nullptr;
    QAction* instClone = nullptr;
    QAction* showC = nullptr;
    QAction* procF = nullptr;
    QAction* packProcess = nullptr;
    QAction* fOptimum = nullptr;
    QAction* opProp = nullptr;
    QAction* opGraph = nullptr;
    QAction* opImage = nullptr;
    QAction* opViewer = nullptr;
    QAction* opReport = nullptr;
    QAction* opDebW = nullptr;
    QAction* opDeb1 = nullptr;
    QAction* opDeb2 = nullptr;
    QAction* opDeb3 = nullptr;
    QAction* opStat = nullptr;
    QAction* opDynam = nullptr;
    QAction* opReload = nullptr;
    QAction* opProcInf = nullptr;
    QAction* opViewInf = nullptr;
    QAction* opDoc = nullptr;
    QAction* opAPI = nullptr;
    QAction* opHigh = nullptr;
    QAction* opRound = nullptr;
    QAction* opAbout = nullptr;
    QAction* opCopy = nullptr;
    QAction* opPaste = nullptr;
    QAction* opCut = nullptr;
    QAction* opUndo = nullptr;
    QAction* opRedo = nullptr;

    std::vector<std::string> recentFilesList;
    std::vector<std::string> lastCopies;
    int sessionCounter = 0;
    std::vector<double> calcTimes;
    std::vector<double> sessionSizes;
    QTableWidget* infoTable = nullptr;
    QString rootFolder;
    bool showEnvironsWarning = true;
    Settingswindow* settingsWindow = nullptr;
    // The macro editor built last (tests and the screenshot script look at it).
    MacroWindow* lastEditor = nullptr;
    std::vector<OrvHighlight*> highlighters;
    std::string defaultStyleFile = "orvell_syntax.txt";

    // Every box and dialog of the window goes through this service.
    std::shared_ptr<BoxService> boxes;

    std::function<void()> procInfoLambda;
    std::function<void()> viewerInfoLambda;
    std::function<void(int)> warnCheckLambda;

    // Creates the 39 tool-bar actions with icons and connects them.
    void SetupToolBar();
    // Reads recentFiles.txt of the program folder into the menu.
    void recentFiles();
    // Attaches the five edit actions to editor.
    void connectEditActions(QPlainTextEdit* editor);
    // Shows the current editor's cursor line and column.
    void TextCursorPos();
    // The registries of processors and viewers (read by the runs).
    void InitializeViewers();
    void InitializeProcessors();

    // Opens path in a new tab; false when it cannot be read.
    bool openInNewTab(const std::string& path);
    QTabWidget* tabs() const { return ui.tabWidget; }

signals:
    void GraphCreated();

public slots:
    void onFontChange(int size);
    void onLocale(QString);
    void onWFontChange(int size);
    void CheckHighlighterFile();
    void onViewersHelp();
    void onDynamicHighLightClick();
    void onAddViewerInfo(QTableWidget* table);
    void onWarningChange(int);
    void onChoseViewers();
    void onAddProcInfo(QTableWidget* table);
    void onReportViewer();
    void onImageViewer();
    void onEnvironsCheck();
    void onProcHelp();
    void onOpenExample();
    void FontChange(int size);
    void WFontChange(int size);
    void onSettingsOpen();
    void onNewFile();
    void onDocumentation();
    void onAPI();
    void onAbout();
    void onCalculate(bool isDef = false);
    void onPacketCalculate(bool isDef = false);
    void onShowPropertiesLast();
    void onShowProperties();
    void onOpenFileStr(std::string filePath, bool changeTabs = true, bool clone = false);
    void onOpenFile();
    void onRecentFile();
    void onShowDuplicate();
    void onDuplicate();
    void onClone();
    void onCloneFile(bool open = true);
    void onDuplicateFile(bool open = true);
    void onSaveFile(int index = -1);
    void onSaveFileAs(int index = -1);
    void onTabClosure(int index);
    void SetUserConfig();
    void onTabChange(int index);
    void onRecentFiles(std::string newFile);
    void onGraphChose();
    void onRoundWind();
    void onStaticHighlight(bool checked = true);
    void onDynamicHighlight(bool checked = true);
    void reloadSymbols();

private:
    void recentSenderLambda();
    void recentActionLambda();
    // Builds the Recent Files entries and the last-file wiring from the list.
    void addRecentEntry(const std::string& path);
    void wireLastFile(const std::string& path);
    void openHelpDocument(const std::string& path);
    void reportConfigFailure();
    // The cursor display and the edit actions follow this editor.
    QPlainTextEdit* currentEditor() const;
    // Clone and duplicate: the file stored, parsed and saved first, then the
    // macro editor built for it.
    bool prepareCopy(orv::TraceWriter& trace, bool withMessages);
    void makeCopy(bool clone);

    std::vector<QMetaObject::Connection> editConnections;
    std::vector<QMetaObject::Connection> lastFileConnections;
    orv::TraceWriter cursorTrace;
};
