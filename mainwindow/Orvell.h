// The main window: form, tool bars, localized texts, fonts, recent files,
// environment check, help and the tabs of open files.
#pragma once

#include "mainwindow/boxservice.h"
#include "mainwindow/ui_orvell.h"
#include "platform/trace.h"
#include "runs/runstate.h"
#include "windows/macrowindow.h"

#include <QMainWindow>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class OrvHighlight;
class QCloseEvent;
class QInputDialog;
class QPlainTextEdit;
class QTableWidget;
class Settingswindow;
class PythonStopWatch;

class Orvell : public QMainWindow, public RunState, public RunBoxService {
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
    QTableWidget* infoTable = nullptr;
    QString rootFolder;
    bool showEnvironsWarning = true;
    Settingswindow* settingsWindow = nullptr;
    // The macro editor built last (tests and the screenshot script look at
    // it); null once it was closed and freed.
    QPointer<MacroWindow> lastEditor;
    std::vector<OrvHighlight*> highlighters;
    std::string defaultStyleFile = "orvell_syntax.txt";

    // Every box and dialog of the window goes through this service.
    std::shared_ptr<BoxService> boxes;
    // While a file's Python runs long: the window stays alive and the user
    // may stop it.
    std::unique_ptr<PythonStopWatch> pythonWatch;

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
    // Run boxes go through the window's box service.
    void runBox(RunBoxKind kind, const std::string& title, const std::string& text) override;

    QTabWidget* tabs() const { return ui.tabWidget; }
    // Every per-file container against the tabs (sizes, ids, paths, block
    // tables, session keys, the bridge's file): "" when all are in step,
    // else the first thing out of step.
    std::string tabStateFault() const;

    // ---- files and tabs (orvell_files.cpp, orvell_highlight.cpp)
    // Every tab keeps one id for its whole life; windows opened for a tab
    // hold the id, not the index, so closing other tabs cannot retarget them.
    int tabId(int index) const;   // -1 for a bad index
    int tabIndex(int id) const;   // the tab's current index; -1 when closed
    // A clone written from the tab with id sourceTabId: replaces that tab's
    // file when it is safe, otherwise opens in a new tab (nothing deleted).
    void openClone(std::string filePath, int sourceTabId, bool changeTabs = true);
    // Saves tab index (-1: current); true when the text reached the disk.
    bool saveTab(int index);
    bool saveTabAs(int index);
    // The tab's text differs from the text last read or written (or, for a
    // new file, from its template).
    bool hasUnsavedEdits(int index) const;
    bool isNewTab(int index) const;
    // Highlighting of the main window.
    void InitHigh(QPlainTextEdit* editor, std::string name);
    std::vector<std::string> GetStyleFiles(std::string ext);
    static QString regexAdj(const QString& text);
    // Parses tab index again and gives its highlighter the file's names;
    // false (with its "Text Error" boxes) when the parse failed or was stopped.
    bool reloadSymbolsAt(int index);
    // Gives tab index's highlighter the names and marks of the file's last
    // parse, which must be this text's.
    void showSymbols(int index);
    // Tab index gets the highlighter a fresh tab of its text has.
    void freshHighlighter(int index);
    // The extension a text's header names ("ext=..."), else "": it chooses
    // the tab's style files.
    static std::string headerExt(const std::string& text);
    // Drops key index of a tab-keyed map; keys above it move down one
    // (the block table, the session records).
    template <class Map>
    static void rekeyAfterClose(Map& map, int index)
    {
        map.erase(index);
        Map moved;
        for (auto it = map.begin(); it != map.end();) {
            if (it->first > index) {
                moved[it->first - 1] = std::move(it->second);
                it = map.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& m : moved)
            map[m.first] = std::move(m.second);
    }
    QString lastOpenFolder;
    // Files larger than this are refused on opening.
    static constexpr long long kMaxOpenBytes = 64LL * 1024 * 1024;

signals:
    void GraphCreated();
    // The file of serial, open at from, now has the path to (Save As).
    void FileSavedAs(int serial, std::string from, std::string to);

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
    bool onMacroProcess(bool isClone, bool isTab, std::string procMode);
    void onShowPropertiesLast();
    void onShowProperties();
    void onOpenFileStr(std::string filePath, bool changeTabs = true, bool clone = false);
    // The file given at start-up, opened once the window shows: its Python
    // may run long, and the user then sees the window and can stop it.
    void openStartFile(const std::string& path, int waited = 0);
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
    // The current tab's; false as reloadSymbolsAt, or when refused.
    bool reloadSymbols();
    void rehighlightText();
    void SetTemplate(QString name);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Drops closed tab index from per-tab state kept elsewhere (session
    // records); keys above it move down one.
    virtual void eraseTabState(int index);

protected:
    void runStarted(const RunProgress& progress) override;
    void runEnded() override;
    // Shows the run's text again when the status bar's message went empty.
    void keepRunStatus(const QString& shown);
    // Every chart request ends here: the property viewers load the picture.
    void graphCreated() override;
    // Charts and the properties box read the current tab's sessions.
    int currentTab() const override;

private:
    // Runs the file of editor's tab through processor name, once or as its
    // batch (the tab's own header values, re-parsed; a batch's re-parse skips
    // the file's proc_make); a coded message when the tab is gone.
    void runOnTab(QPlainTextEdit* editor, const QString& name, bool batch);
    // Copies the editor's text into the file table and re-parses it; false
    // (with one box per message, parseBoxTitle) when the parse failed.
    bool reparseTab(int tab, bool batch = false);
    // The processor chooser both runs show, freed when it closes; it
    // belongs to the window that asked for the run.
    QInputDialog* newProcessorChooser(const QStringList& items);
    // Runs the file of tab through processor name, once or as its batch;
    // then a close that stopped the run goes on.
    void startRun(const std::string& name, int tab, bool batch);
    // Set while the macro editor's Process or Process+ starts a single run;
    // empty for every other run. values puts the values the editor shows
    // into the tab's store after its parse (false stops the run); the run's
    // boxes belong to owner while it shows, so that they stay above it.
    struct RunAsker {
        std::function<bool()> values;
        QPointer<QWidget> owner;
    };
    RunAsker runAsker_;
    QWidget* boxOwner() { return runAsker_.owner && runAsker_.owner->isVisible() ? runAsker_.owner.data() : this; }
    // That run: with the editor's values; the tab's file, text and store are
    // as the parse left them afterwards.
    void processWithValues(const std::string& name, int tab);
    // Parses the file of the tab numbered id again with its own values, once
    // its Python runs again.
    void restoreFileValues(int id);
    // A close while a processor runs: asks whether to stop the calculation;
    // yes stops it, and the window closes when the run has ended. The run
    // goes on while the question stands.
    void askToStopRun();
    bool closeAfterRun = false;
    bool stopQuestion = false;
    // A close of the running file's tab: asks whether to stop the run; yes
    // stops it, and the tab closes (with its unsaved-changes question) when
    // the run has ended.
    void askToStopRunOfTab(int index);
    // The tab with id closes from the event loop, if it is still open.
    void closeTabLater(int id);
    int closeTabAfterRun_ = 0;   // the tab's id; 0 for none
    // A refusal box stands: the next refusal is logged, not shown again.
    bool refusalStanding_ = false;
    // The status bar's text while a processor runs ("Running session 001");
    // empty between runs.
    QString runStatus_;
    // While tab's file is being calculated, what would parse it again (what)
    // is refused: PM023 and a box that does not hold the run up; true then.
    // asker: the window whose action was refused (this one when null).
    bool refusedWhileRunning(int tab, const char* what, QWidget* asker = nullptr);
    // The guard of the session openers: true, after the box titled title,
    // when the current tab (or, with anyTab, every tab) holds no session.
    // The dictionary's text goes in an information box where
    // informWithDictionary, else in a warning box, as does english.
    bool noSessions(bool anyTab, const char* title, const char* english, bool informWithDictionary = false);
    // A copy of the current tab's sessions; none for a tab without.
    std::vector<SessionResult> currentSessions() const;
    // ---- files and tabs
    struct TabInfo {
        int id = 0;
        bool isNew = false;          // a template tab until a successful Save As
        std::string baseline;        // the text last read or written (template text when new)
        long long diskSize = -1;     // the file as last read or written
        long long diskTime = 0;
    };
    std::vector<TabInfo> tabInfo;
    int nextTabId = 1;
    // Opens path (already checked and read) in a new tab with text.
    int addFileTab(const std::string& path, const std::string& title, const std::string& text, bool isNew,
                   bool makeCurrent, const std::string& traceName);
    // Reads path for opening: false (with a box shown) when it is refused.
    bool readForOpening(const std::string& path, std::string& text);
    void stampDisk(int index);
    bool changedOnDisk(int index) const;
    // The editor of tab index (-1: current) for a save, i its index; null,
    // after the "no files" box titled noFiles when no tab is open.
    QPlainTextEdit* tabToSave(int index, int& i, const QString& noFiles);
    // Writes text and a final line end to path atomically; false after FE002
    // and its box. askTab >= 0: a file changed on disk since that tab last
    // read or wrote it is overwritten only after a question.
    bool writeTabFile(const std::string& path, const std::string& text, int askTab, orv::TraceWriter& trace);
    // Tab i now matches its file on disk with text.
    void tabSaved(int i, const std::string& text);
    void showTextErrors(std::size_t from);
    // The title of the box of messageList's line index after a parse: "Text
    // Error", or "Error" for a file the program could not write, which is no
    // fault of the text.
    static QString parseBoxTitle(std::size_t index);
    // Debug builds stop at where when the per-file state is out of step.
    void assertTabState(const char* where) const;
    QPlainTextEdit* editorAt(int index) const;
    // Removes tab index and its element of every per-file container; asks nothing.
    void dropTab(int index);
    // The window goes: its files leave the process-wide tables.
    void releaseTabs();

    void recentSenderLambda();
    void recentActionLambda();
    // Builds the Recent Files entries and the last-file wiring from the list.
    void addRecentEntry(const std::string& path);
    void wireLastFile(const std::string& path);
    void openHelpDocument(const std::string& path);
    void createSettingsWindow();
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
