// The main window: form, tool bar, texts, fonts, recent files, environment
// check, help and cursor display, built in a temporary program folder.
#include "mwtest.h"

#include "core/globals.h"
#include "core/logger.h"
#include "highlight/orvhighlight.h"
#include "libs/localizer/Localizer.h"
#include "macro/filetable.h"
#include "mainwindow/Orvell.h"

#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace mwtest;

namespace {

// One row per tool-bar action, held as plain strings so that the table can drive several tests.
// The row order matters: toolAction() pairs row i with entry i of its own pointer list, and
// toolBarActions() expects the buttons of each bar in this order.
struct ToolAction {
    // Name of the Orvell member as text. toolAction() compares it with the wanted name, because
    // most of these actions carry an empty object name that could not be searched for.
    const char* name;
    // Object name of the QToolBar that holds the action; toolBarActions() groups the rows by it
    // and finds the bar with findChild().
    const char* bar;
    // Path below styles/icons/ in the program folder. shippedIconsRender() puts that folder in
    // front, so there must be no leading slash here.
    const char* icon;
    // Object name of the form action that does the same job from the menu, or nullptr where there
    // is none, as for opReload and the five text buttons. Check it before building a QString
    // lookup from it.
    const char* twin;
};

// The tool-bar actions in order: tool bar, icon and menu twin.
const ToolAction kToolActions[] = {
    {"openF", "fileButtons", "document/open.svg", "actionOpeb"},
    {"openExF", "fileButtons", "document/open-example.svg", "actionOpen_Example"},
    {"lastF", "fileButtons", "document/open-recent.svg", "actionLast_File"},
    {"saveF", "fileButtons", "action/save.svg", "actionSave_File"},
    {"saveAs", "fileButtons", "action/save-to-disk.svg", "actionSave_as"},
    {"newF", "fileButtons", "action/add-file.svg", "actionNew"},
    {"openSets", "fileButtons", "navigation/settings.svg", "actionSettings"},
    {"duplF", "duplButtons", "page/dupl-wind.svg", "actionDuplicate_File"},
    {"instDuplicate", "duplButtons", "page/layout-pages-vertical.svg", "actionDuplicate"},
    {"cloneF", "duplButtons", "page/clone-wind.svg", "actionClone_File"},
    {"instClone", "duplButtons", "page/layout-pages-horizontal.svg", "actionClone"},
    {"showC", "duplButtons", "page/view-page-single.svg", "actionShow"},
    {"procF", "calcButtons", "navigation/layer1-run.svg", "actioncalcl"},
    {"packProcess", "calcButtons", "navigation/layer3-run.svg", "actionPacket"},
    {"fOptimum", "calcButtons", "navigation/key-opt.svg", "actionOptimum"},
    {"opProp", "resButtons", "navigation/ui-panel-top.svg", "actionProperties"},
    {"opGraph", "resButtons", "media/shuffle.svg", "actionGraphic"},
    {"opImage", "resButtons", "file/picture.svg", "actionImage"},
    {"opViewer", "resButtons", "software/address-book.svg", "actionViewers_2"},
    {"opReport", "resButtons", "file/file-pdf.svg", "actionReports"},
    {"opDebW", "debButtons", "misc/debugWork.svg", "actionWork"},
    {"opDeb1", "debButtons", "misc/debug1.svg", "actionDebug_1"},
    {"opDeb2", "debButtons", "misc/debug2.svg", "actionDebug_2"},
    {"opDeb3", "debButtons", "misc/debug3.svg", "actionDebug_3"},
    {"opStat", "highButtons", "text/match-whole-word.svg", "actionStatic"},
    {"opDynam", "highButtons", "software/spell-check.svg", "actionDynamic"},
    {"opReload", "highButtons", "action/reset.svg", nullptr},
    {"opProcInf", "helpButtons", "file/proc-info.svg", "actionProcessors"},
    {"opViewInf", "helpButtons", "file/view-info.svg", "actionViewers"},
    {"opDoc", "helpButtons", "file/doc-info.svg", "actionDocumentation"},
    {"opAPI", "helpButtons", "file/api-info.svg", "actionApi"},
    {"opHigh", "helpButtons", "file/synt-info.svg", "actionHighlight_check"},
    {"opRound", "helpButtons", "software/calculator.svg", "actionRound"},
    {"opAbout", "helpButtons", "misc/info.svg", "actionAbout"},
    {"opCut", "textButtons", "action/cut.svg", nullptr},
    {"opCopy", "textButtons", "action/copy.svg", nullptr},
    {"opPaste", "textButtons", "action/paste.svg", nullptr},
    {"opUndo", "textButtons", "action/undo.svg", nullptr},
    {"opRedo", "textButtons", "action/redo.svg", nullptr},
};

// Ties dictionary keys to the widgets that show them and to the English wording expected when the
// dictionary has no such key. A row has a text key, a tip key or both; the tests branch on which
// of the two is null.
struct TextEntry {
    const char* textKey;  // nullptr: tool tip only
    const char* tipKey;   // nullptr: text only
    QStringList widgets;  // menu or form action first, then the tool-bar twin
    // English text expected without a dictionary entry. It is nullptr in the tip-only rows, so
    // read it only when textKey is set. The value for menuDebug is not compared with the title,
    // since that title stays empty.
    const char* text;
    // English tool tip expected without a dictionary entry, shared by all widgets of the row. The
    // one exception is opDeb1, whose own wording the tests put in by hand.
    const char* tip;
};

// Every text the window takes from the dictionary, with its English fallback.
const std::vector<TextEntry>& textEntries()
{
    // Built on the first call and shared by all tests after that. Adding or removing a key here
    // also changes the total of 81 that shippedDictionariesHoldEveryKey() expects.
    static const std::vector<TextEntry> entries = {
        {"menuFile", nullptr, {"menuFile"}, "File", nullptr},
        {"actionNew", "actionNewTip", {"actionNew", "newF"}, "New File", "Create New File"},
        {"actionOpeb", "actionOpebTip", {"actionOpeb", "openF"}, "Open File", "Open File"},
        {"actionOpen_Example", "actionOpen_ExampleTip", {"actionOpen_Example", "openExF"}, "Example", "Open Example File"},
        {"actionLast_File", "actionLast_FileTip", {"actionLast_File", "lastF"}, "Last File", "Open last oppened file"},
        {"actionSave_File", "actionSave_FileTip", {"actionSave_File", "saveF"}, "Save", "Save file with its current name"},
        {"actionSave_as", "actionSave_asTip", {"actionSave_as", "saveAs"}, "Save As", "Open Save File dialog window"},
        {"actionSettings", "actionSettingsTip", {"actionSettings", "openSets"}, "Settings", "Open settings window"},
        {"actionExit", nullptr, {"actionExit"}, "Exit", nullptr},
        {"menuRecent_Files", nullptr, {"menuRecent_Files"}, "Recent Files", nullptr},
        {"menuDulication", nullptr, {"menuDulication"}, "Duplication", nullptr},
        {"actionDuplicate_File", "actionDuplicate_FileTip", {"actionDuplicate_File", "duplF"}, "Duplicate...",
         "Duplicate file with ability to change variables"},
        {"actionDuplicate", "actionDuplicateTip", {"actionDuplicate", "instDuplicate"}, "Duplicate",
         "Duplicate file with current macro params"},
        {"actionClone_File", "actionClone_FileTip", {"actionClone_File", "cloneF"}, "Clone ...",
         "Clone file with ablility to change macro variables"},
        {"actionClone", "actionCloneTip", {"actionClone", "instClone"}, "Clone", "Clone file with current macro variables"},
        {"actionShow", "actionShowTip", {"actionShow", "showC"}, "Show", "Show last cloned/duplicated file"},
        {"menuCalculation", nullptr, {"menuCalculation"}, "Calculation", nullptr},
        {"actioncalcl", "actioncalclTip", {"actioncalcl", "procF"}, "Single Calculation",
         "Process file single time with chosen processor"},
        {"actionPacket", "actionPacketTip", {"actionPacket", "packProcess"}, "Packet Calculation",
         "Process file multiple times accordind to @@batch data with chosen processor"},
        {"actionOptimum", "actionOptimumTip", {"actionOptimum", "fOptimum"}, "Optimum", "Find Optimum"},
        {"menuResults", nullptr, {"menuResults"}, "Results", nullptr},
        {"actionProperties", "actionPropertiesTip", {"actionProperties", "opProp"}, "Properties",
         "Show Properties and variables window"},
        {"actionGraphic", "actionGraphicTip", {"actionGraphic", "opGraph"}, "Graphic", "Show Graphic window"},
        {"actionImage", "actionImageTip", {"actionImage", "opImage"}, "Image", "Show Image window"},
        {"actionViewers_2", "actionViewers_2Tip", {"actionViewers_2", "opViewer"}, "Viewers", "Show Viewers window"},
        {"actionReports", "actionReportsTip", {"actionReports", "opReport"}, "Reports", "Show Report window"},
        {"menuDebug", nullptr, {"menuDebug"}, "Debug", nullptr},
        {"actionWork", "actionWorkTip", {"actionWork", "opDebW"}, "Work", "Work mode without debug features"},
        {"actionDebug_1", "actionDebug_1Tip", {"actionDebug_1", "opDeb1"}, "Debug - 1", "Debug mode 1"},
        {"actionDebug_2", "actionDebug_2Tip", {"actionDebug_2", "opDeb2"}, "Debug - 2", "Chose Debug mode 2"},
        {"actionDebug_3", "actionDebug_3Tip", {"actionDebug_3", "opDeb3"}, "Debug - 3", "Chose Debug mode 3"},
        {"menuHighlight", nullptr, {"menuHighlight"}, "Highlight", nullptr},
        {"actionStatic", "actionStaticTip", {"actionStatic", "opStat"}, "Static", "Static highlight switch"},
        {"actionDynamic", "actionDynamicTip", {"actionDynamic", "opDynam"}, "Dynamic", "Dynamic highlight switch"},
        {"menuHelp", nullptr, {"menuHelp"}, "Help", nullptr},
        {"actionProcessors", "actionProcessorsTip", {"actionProcessors", "opProcInf"}, "Processors Info",
         "Show Processors Info"},
        {"actionViewers", "actionViewersTip", {"actionViewers", "opViewInf"}, "Viewers Info", "Show Viewers Info"},
        {"actionDocumentation", "actionDocumentationTip", {"actionDocumentation", "opDoc"}, "Documentation",
         "Show Documentation file"},
        {"actionApi", "actionApiTip", {"actionApi", "opAPI"}, "API", "Show Orvell API documentation"},
        {"actionRound", "actionRoundTip", {"actionRound", "opRound"}, "Round", "Open Round window"},
        {"actionHighlight_check", "actionHighlight_checkTip", {"actionHighlight_check", "opHigh"}, "Highlight check",
         "Check highlight file for correctness"},
        {"actionAbout", "actionAboutTip", {"actionAbout", "opAbout"}, "About Program", "Show info about programm"},
        {nullptr, "copyText", {"opCopy"}, nullptr, "Copy selected text"},
        {nullptr, "pasteText", {"opPaste"}, nullptr, "Paste text from clipboard"},
        {nullptr, "cutText", {"opCut"}, nullptr, "Cut selected text"},
        {nullptr, "undoAction", {"opUndo"}, nullptr, "Undo previous action"},
        {nullptr, "redoAction", {"opRedo"}, nullptr, "Redo previous Undo action"},
        {nullptr, "reloadAction", {"opReload"}, nullptr, "Reload Syntax highlight"},
    };
    // The list has static storage, so the reference stays valid for the whole run.
    return entries;
}

// Turns a member name into the action of the given window. The position found in kToolActions is
// used as index into a list of member pointers, so both lists need the same order and length:
// "saveF" is row 3 in the table and entry 3 in the list.
QAction* toolAction(Orvell& w, const QString& name)
{
    // Filled from w on each call, so no pointer outlives the window it came from. A new tool-bar
    // action must be inserted here at the same place as its row in kToolActions; a shift by one
    // would make tests look at the neighbouring button.
    QAction* const all[] = {w.openF, w.openExF, w.lastF, w.saveF, w.saveAs, w.newF, w.openSets, w.duplF,
                            w.instDuplicate, w.cloneF, w.instClone, w.showC, w.procF, w.packProcess, w.fOptimum,
                            w.opProp, w.opGraph, w.opImage, w.opViewer, w.opReport, w.opDebW, w.opDeb1, w.opDeb2,
                            w.opDeb3, w.opStat, w.opDynam, w.opReload, w.opProcInf, w.opViewInf, w.opDoc, w.opAPI,
                            w.opHigh, w.opRound, w.opAbout, w.opCut, w.opCopy, w.opPaste, w.opUndo, w.opRedo};
    // The bound is the length of the table, not of the pointer list, so a table row without a
    // matching pointer would be refused by the compiler only if the list were sized, which it is
    // not.
    for (std::size_t i = 0; i < std::size(kToolActions); ++i)
        if (name == kToolActions[i].name)
            return all[i];
    // No such tool-bar action. widgetNamed() relies on this null to go on to the form's objects.
    return nullptr;
}

// A tool-bar action by member name, or a form object by object name.
QObject* widgetNamed(Orvell& w, const QString& name)
{
    // Tool-bar names are tried first, because those actions have no parent and findChild() on the
    // window cannot reach them.
    if (QAction* a = toolAction(w, name))
        return a;
    // The recent-file list renames the last-file action after its path.
    if (name == "actionLast_File")
        return w.ui.actionLast_File;
    // Searches all descendants by object name and gives nullptr when nothing matches. The name
    // must be the current one, which is why the last-file action is handled before.
    return w.findChild<QObject*>(name);
}

// Dictionary file lines: key -> text.
std::map<std::string, std::string> readDictionary(const std::string& path)
{
    // The test's own reading of a dictionary file, apart from the program's loader, so that
    // expected texts don't come from the code under test.
    std::map<std::string, std::string> out;
    // A file that cannot be opened gives an empty map; callers then notice through a missing key.
    std::ifstream in(path);
    std::string line;
    // Drops the first line, which holds the language code and name, such as "ho Holes", and is not
    // an entry.
    std::getline(in, line);
    while (std::getline(in, line)) {
        // Splits at the first space only, so that the text may hold spaces itself: "actionNew New
        // File" becomes the key "actionNew" with the text "New File".
        const auto space = line.find(' ');
        // A line without a space has no text and is left out. When a key occurs twice, the later
        // line replaces the earlier one.
        if (space != std::string::npos)
            out[line.substr(0, space)] = line.substr(space + 1);
    }
    return out;
}

// Tells whether an icon really draws something. QIcon can be non-null although its file gives no
// picture, so the check renders it and looks for a pixel that is not fully transparent.
bool hasVisiblePixel(const QIcon& icon)
{
    // The loops use the size of the image actually received, which may differ from 24 by 24. An
    // empty pixmap gives an image of 0 by 0, so the loops don't run and the result is false.
    const QImage image = icon.pixmap(24, 24).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

// QtTest runs the private slots in the order they are declared, once for each row of the matching
// _data slot. That order counts here: noDictionaryGivesEnglish() must stay in front of the tests
// that load dictionaries, since loaded texts remain in the process. Most tests prepare files,
// flags or probes first, then build a window and look at its members.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Owns the temporary folder; it is deleted with this object, after the last test.
    QTemporaryDir tmp;
    // Program folder inside tmp, as returned by layProgramFolder() and renewed in init(). Test
    // files go below it before build(), because the window reads them while it is constructed.
    std::string dir;
    std::shared_ptr<ScriptedBoxService> boxes;

    // Creates a window without a parent, optionally with a file to open in its first tab. The
    // construction itself does the start-up work, such as the environment check and reading the
    // recent files, so anything meant to influence it must be set before this call. The caller
    // owns the window.
    std::unique_ptr<Orvell> build(const std::string& startFile = {})
    {
        auto w = std::make_unique<Orvell>(startFile, nullptr);
        return w;
    }

    // Gives the recorded boxes as strings of kind and title, in the form "warning:Config Fail".
    QStringList recordTitles() const
    {
        return boxTitles(*boxes);
    }

private slots:
    // QtTest calls this once before all tests. The folder is checked first because QVERIFY leaves
    // the function on failure, and nothing after it makes sense without a folder.
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        buildMessageTable();
        dir = layProgramFolder(tmp.path().toStdString());
    }

    // QtTest calls this before every test function and again for every data row.
    void init()
    {
        // Laid again each time, since tests delete, overwrite and add files in the program folder
        // and the next row counts on a fresh one.
        dir = layProgramFolder(tmp.path().toStdString());
        boxes = freshWindowState();
        // These two switches are globals that outlive a window. toolBarActions() flips the static
        // one, and form() expects static on and dynamic off.
        staticHighlightOn = true;
        dynamicHighlightOn = false;
    }

    // Before any dictionary is loaded in this process.
    void noDictionaryGivesEnglish()
    {
        // No language is loaded here, so every text seen below must be the built-in English one.
        auto w = build();
        for (const TextEntry& e : textEntries())
            for (const QString& name : e.widgets) {
                // Menu action and tool-bar twin are looked up by the same helper, so both have to
                // show the same wording.
                QObject* o = widgetNamed(*w, name);
                QVERIFY2(o, qPrintable(name));
                // Menus have a title and no tool tip under test, so they are finished here; going
                // on would cast a QMenu to QAction and get a null pointer.
                if (auto* m = qobject_cast<QMenu*>(o)) {
                    // The debug menu is left out because its title is kept empty; form() checks
                    // that.
                    if (name != "menuDebug")
                        QCOMPARE(m->title(), QString::fromUtf8(e.text));
                    continue;
                }
                auto* a = qobject_cast<QAction*>(o);
                // A row without a text key leaves the action's text alone, and the text is then
                // the member name: the copy button reads "opCopy".
                if (e.textKey)
                    QCOMPARE(a->text(), QString::fromUtf8(e.text));
                else
                    QCOMPARE(a->text(), name);
                if (e.tipKey) {
                    // Without a dictionary, the menu's Debug 1 action and its tool-bar twin have
                    // different tips: "Debug mode 1" against "Chose debug mode 1". With a
                    // dictionary both take the same entry.
                    const QString tip = name == "opDeb1" ? QStringLiteral("Chose debug mode 1") : QString::fromUtf8(e.tip);
                    QCOMPARE(a->toolTip(), tip);
                }
            }
        QCOMPARE(w->opReload->toolTip(), QStringLiteral("Reload Syntax highlight"));
    }

    // No tab: each copy action shows one "No Files" box and builds no editor.
    void copyWithoutFiles()
    {
        // Built without a start file, so there is no tab and nothing to copy.
        auto w = build();
        w->onCloneFile();
        w->onDuplicateFile();
        w->onShowDuplicate();
        // One record per call, in call order. The cast gives both sides of QCOMPARE the same type,
        // which the macro needs.
        QCOMPARE(boxes->records.size(), std::size_t(3));
        QCOMPARE(boxes->records[0].what, QStringLiteral("information"));
        QCOMPARE(boxes->records[0].title, QStringLiteral("No Files"));
        QCOMPARE(boxes->records[0].text, QStringLiteral("There is no files oppended"));
        QCOMPARE(boxes->records[1].title, QStringLiteral("No Files"));
        // The third call has its own wording: the box is titled "Show" and speaks of no file to
        // show, unlike the two copy actions before it.
        QCOMPARE(boxes->records[2].title, QStringLiteral("Show"));
        QCOMPARE(boxes->records[2].text, QStringLiteral("There is no file to show"));
        // lastEditor must still be empty, which proves that no duplicate window was created on the
        // way to the message.
        QVERIFY(!w->lastEditor);
    }

    // One row per language file, so a key missing in one language is reported under that
    // language's name.
    void shippedDictionariesHoldEveryKey_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("en") << "en.txt";
        QTest::newRow("ru") << "ru.txt";
    }
    void shippedDictionariesHoldEveryKey()
    {
        QFETCH(QString, file);
        // Read straight from the laid folder with the test's own parser; no window is needed.
        const auto dict = readDictionary(dir + "/LANG/" + file.toStdString());
        int keys = 0;
        for (const TextEntry& e : textEntries())
            for (const char* key : {e.textKey, e.tipKey})
                if (key) {
                    // Counts the keys that are set, so that the total below also guards the table
                    // itself.
                    ++keys;
                    // The key must exist and have text after the space. The key serves as failure
                    // message, so the log names the missing one.
                    QVERIFY2(dict.count(key) && !dict.at(key).empty(), key);
                }
        // Of the rows, 33 have text and tip (66 keys), 9 have only a text and 6 only a tip: 66 + 9
        // + 6 = 81. Change the number together with textEntries().
        QCOMPARE(keys, 81);
        // Messages of the start-up environment check. They belong to no widget and so are not in
        // textEntries().
        for (const char* key : {"msg_NoGmsh", "msg_NoPython", "msg_NoMatPlot"})
            QVERIFY2(dict.count(key) && !dict.at(key).empty(), key);
    }

    // Checks the icon files themselves, without a window.
    void shippedIconsRender()
    {
        for (const ToolAction& t : kToolActions) {
            const QString path = QString::fromStdString(dir + "/styles/icons/") + t.icon;
            QVERIFY2(QFile::exists(path), qPrintable(path));
            // Existence is not enough: a damaged SVG is present as a file but draws nothing.
            QVERIFY2(hasVisiblePixel(QIcon(path)), qPrintable(path));
        }
    }

    // Pins the structure built from the form: order of menus, entries and tool bars, plus the
    // state a new window starts in. A deliberate change to the form has to be repeated in these
    // lists.
    void form()
    {
        // Loading and choosing the language come before build(), because the window takes its
        // texts while it is constructed.
        mwtest::loadDictionary(dir + "/LANG", "en.txt");
        useLanguage("en");
        auto w = build();
        Ui_OrvellClass& ui = w->ui;
        QCOMPARE(w->objectName(), QStringLiteral("OrvellClass"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Orvell 1.00"));
        // Only the actions that open a menu count; the list follows the order on the menu bar.
        QStringList menus;
        for (QAction* a : ui.menuBar->actions())
            if (a->menu())
                menus << a->menu()->objectName();
        QCOMPARE(menus, QStringList({"menuFile", "menuDulication", "menuCalculation", "menuResults", "menuDebug",
                                     "menuHighlight", "menuHelp"}));
        // Lists a menu's entries by object name. For a submenu the name is taken from the menu,
        // not from the action that opens it, which is how menuRecent_Files gets into the File
        // list. A separator would appear as an empty name, so the exact lists also show that there
        // is none.
        auto names = [](QMenu* m) {
            QStringList out;
            for (QAction* a : m->actions())
                out << (a->menu() ? a->menu()->objectName() : a->objectName());
            return out;
        };
        QCOMPARE(names(ui.menuFile), QStringList({"actionNew", "actionOpeb", "actionOpen_Example", "actionLast_File",
                                                  "menuRecent_Files", "actionSave_File", "actionSave_as",
                                                  "actionSettings", "actionExit"}));
        QCOMPARE(names(ui.menuDulication), QStringList({"actionDuplicate_File", "actionDuplicate", "actionClone_File",
                                                        "actionClone", "actionShow"}));
        QCOMPARE(names(ui.menuCalculation), QStringList({"actioncalcl", "actionPacket", "actionOptimum"}));
        QCOMPARE(names(ui.menuResults), QStringList({"actionProperties", "actionGraphic", "actionImage",
                                                     "actionViewers_2", "actionReports"}));
        QCOMPARE(names(ui.menuDebug), QStringList({"actionWork", "actionDebug_1", "actionDebug_2", "actionDebug_3"}));
        QCOMPARE(names(ui.menuHighlight), QStringList({"actionStatic", "actionDynamic"}));
        QCOMPARE(names(ui.menuHelp), QStringList({"actionProcessors", "actionViewers", "actionDocumentation",
                                                  "actionApi", "actionRound", "actionHighlight_check", "actionAbout"}));
        QVERIFY(!ui.menuHelp->separatorsCollapsible());
        // The freshly laid folder has no recent files, so the submenu starts empty.
        QVERIFY(ui.menuRecent_Files->actions().isEmpty());
        QCOMPARE(ui.tabWidget->count(), 0);
        // QTabWidget reports -1 while it has no tab; code that uses the current index must allow
        // for that.
        QCOMPARE(ui.tabWidget->currentIndex(), -1);
        // The debug menu is part of the form but switched off: disabled, without a title and with
        // its tool bar hidden.
        QVERIFY(!ui.menuDebug->isEnabled());
        QVERIFY(ui.menuDebug->title().isEmpty());
        QVERIFY(!ui.actionOptimum->isEnabled());
        QVERIFY(ui.actionStatic->isChecked());
        QVERIFY(!ui.actionDynamic->isChecked());
        QVERIFY(ui.plainTextEdit->isReadOnly());
        // The position display is a read-only text field in the same splitter as the tabs, with
        // the tabs as first widget.
        QCOMPARE(ui.plainTextEdit->parentWidget(), static_cast<QWidget*>(ui.splitter));
        QCOMPARE(ui.splitter->widget(0), static_cast<QWidget*>(ui.tabWidget));
        // These two actions exist in the form yet appear in no menu, so they are checked against
        // every QMenu of the window.
        for (QAction* a : {ui.actionczc, ui.actionProperties_2}) {
            QVERIFY(a);
            for (QMenu* m : w->findChildren<QMenu*>())
                QVERIFY(!m->actions().contains(a));
        }
        // findChildren() gives the bars in the order they were added to the window, so this list
        // also pins the order of creation.
        QStringList bars;
        for (QToolBar* t : w->findChildren<QToolBar*>()) {
            QCOMPARE(w->toolBarArea(t), Qt::TopToolBarArea);
            bars << t->objectName();
        }
        QCOMPARE(bars, QStringList({"fileButtons", "duplButtons", "calcButtons", "resButtons", "debButtons",
                                    "highButtons", "helpButtons", "textButtons"}));
        QCOMPARE(ui.textButtons->windowTitle(), QStringLiteral("toolBar"));
        // A widget that was not yet shown counts as hidden, and showing the window shows the
        // children that were not hidden explicitly. Only after show() does isHidden() prove that
        // the debug bar was hidden on purpose.
        w->show();
        QVERIFY(ui.debButtons->isHidden());
        QVERIFY(ui.tabWidget->tabsClosable());
    }

    // Checks the buttons against kToolActions: membership, order, icon, parent and object name,
    // and then that the static-highlight button and its menu entry move together.
    void toolBarActions()
    {
        auto w = build();
        // Expected action names per bar, collected in table order while the actions are checked
        // one by one.
        std::map<QString, QStringList> perBar;
        for (const ToolAction& t : kToolActions) {
            QAction* a = toolAction(*w, t.name);
            QVERIFY(a);
            // The actions have no QObject parent, so neither findChild() nor findChildren() on the
            // window finds them. This is why toolAction() and keySequences() go through the
            // members.
            QCOMPARE(a->parent(), static_cast<QObject*>(nullptr));
            perBar[t.bar] << t.name;
            QVERIFY2(!a->icon().isNull(), t.name);
            // The menu entry must have an icon as well. Actions without a twin skip this.
            if (t.twin) {
                auto* twin = qobject_cast<QAction*>(widgetNamed(*w, t.twin));
                QVERIFY2(twin && !twin->icon().isNull(), t.twin);
            }
            // Of all tool-bar actions just these two carry an object name; the rest must have an
            // empty one.
            const bool named = QString(t.name) == "instDuplicate" || QString(t.name) == "instClone";
            QCOMPARE(a->objectName(), named ? QString(t.name) : QString());
        }
        for (const auto& [bar, expected] : perBar) {
            QStringList got;
            for (QAction* a : w->findChild<QToolBar*>(bar)->actions())
                got << a->text();
            // The text group keeps its short names; compare by identity.
            QCOMPARE(w->findChild<QToolBar*>(bar)->actions().size(), expected.size());
            // Compares pointers position by position. The size check before it keeps the index
            // within the bar's action list.
            for (int i = 0; i < expected.size(); ++i)
                QCOMPARE(w->findChild<QToolBar*>(bar)->actions()[i], toolAction(*w, expected[i]));
        }
        QVERIFY(!w->fOptimum->isEnabled());
        // The debug buttons can hold a check mark but are disabled, in line with the disabled
        // debug menu.
        for (QAction* a : {w->opDebW, w->opDeb1, w->opDeb2, w->opDeb3}) {
            QVERIFY(a->isCheckable());
            QVERIFY(!a->isEnabled());
        }
        QVERIFY(w->opStat->isCheckable() && w->opStat->isChecked());
        QVERIFY(w->opDynam->isCheckable() && !w->opDynam->isChecked());
        // Actions that have only a tool tip in the dictionary keep their member name as text.
        QCOMPARE(w->opCut->text(), QStringLiteral("opCut"));
        QCOMPARE(w->opReload->text(), QStringLiteral("opReload"));
        // Static switch: tool bar and menu stay in step.
        w->opStat->trigger();
        // The first trigger turns the switch off in three places: the button, its menu twin and
        // the global that init() had set to true.
        QVERIFY(!w->ui.actionStatic->isChecked());
        QVERIFY(!staticHighlightOn);
        // A second trigger goes back to on, which shows that the twins don't just move together in
        // one direction.
        w->opStat->trigger();
        QVERIFY(w->ui.actionStatic->isChecked());
    }

    // The two rows damage the icons in different ways: all files gone, or one file that is present
    // but is not valid SVG.
    void missingOrBrokenIcons_data()
    {
        QTest::addColumn<bool>("removeFolder");
        QTest::newRow("no icons folder") << true;
        QTest::newRow("corrupt icon") << false;
    }
    void missingOrBrokenIcons()
    {
        // The damage is done before build(), as the icons are loaded with the window. The window
        // must come up in both cases.
        QFETCH(bool, removeFolder);
        if (removeFolder)
            std::filesystem::remove_all(dir + "/styles/icons");
        else
            writeFile(dir + "/styles/icons/misc/info.svg", "<svg this is not");
        auto w = build();
        // With the folder gone every tool-bar icon is null. The corrupt-icon row makes no claim
        // about the icon, only that the window still works.
        if (removeFolder)
            for (const ToolAction& t : kToolActions)
                QVERIFY(toolAction(*w, t.name)->icon().isNull());
        // Uses the very action whose icon was broken, so a working About box shows that the action
        // does not depend on its picture.
        w->opAbout->trigger();
        QCOMPARE(boxes->records.back().title, QStringLiteral("About Program"));
    }

    // The standard key is stored as an int and cast back in the test. Note that Open is held by
    // the tool-bar action openF, while the other four rows name menu actions.
    void keySequences_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("standard");
        QTest::newRow("New") << "actionNew" << int(QKeySequence::New);
        QTest::newRow("Open") << "openF" << int(QKeySequence::Open);
        QTest::newRow("Save") << "actionSave_File" << int(QKeySequence::Save);
        QTest::newRow("Save As") << "actionSave_as" << int(QKeySequence::SaveAs);
        QTest::newRow("Quit") << "actionExit" << int(QKeySequence::Quit);
    }
    void keySequences()
    {
        QFETCH(QString, action);
        QFETCH(int, standard);
        auto w = build();
        // Shortcuts are delivered only to an active window, so the window must be shown, activated
        // and waited for before any key is sent.
        w->show();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Names paired with actions, from two sources: the named children of the window, and the
        // tool-bar actions, which have no parent and would be missed by the first search.
        std::vector<std::pair<QString, QAction*>> all;
        // Unnamed actions are skipped; there would be no name to report for them.
        for (QAction* a : w->findChildren<QAction*>())
            if (!a->objectName().isEmpty())
                all.emplace_back(a->objectName(), a);
        for (const ToolAction& t : kToolActions)
            all.emplace_back(t.name, toolAction(*w, t.name));
        // No two actions share a sequence, and the edit keys stay the editor's.
        std::map<QString, QString> owner;
        // Qt does not trigger an action when two of them claim the same sequence in the same
        // window, so a duplicate would disable both. The map remembers the first owner of each
        // sequence.
        for (const auto& [name, a] : all)
            for (const QKeySequence& k : a->shortcuts()) {
                QVERIFY2(!owner.count(k.toString()), qPrintable(name + " " + k.toString()));
                owner[k.toString()] = name;
                // Copy and Undo are handled by the text editor itself. A window action with the
                // same keys would take them away from it.
                QVERIFY(k != QKeySequence(QKeySequence::Copy) && k != QKeySequence(QKeySequence::Undo));
            }
        QAction* target = qobject_cast<QAction*>(widgetNamed(*w, action));
        QVERIFY(target);
        const QKeySequence platform(static_cast<QKeySequence::StandardKey>(standard));
        // Some platforms have no standard sequence for an entry, such as Quit on Windows. Then the
        // exact comparison is skipped, but the action must still have some shortcut.
        if (!platform.isEmpty())
            QCOMPARE(target->shortcut(), platform);
        QVERIFY(!target->shortcut().isEmpty());
        // QSignalSpy is a QObject and cannot be copied, so the vector holds pointers. Spy i
        // watches action i of all, and the loop below depends on that.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const auto& [name, a] : all)
            spies.push_back(std::make_unique<QSignalSpy>(a, &QAction::triggered));
        QTest::keySequence(w.get(), target->shortcut());
        // Lets queued events finish before the counts are read.
        QCoreApplication::processEvents();
        int fired = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            // The target must have fired exactly once. The total of 1 further down then proves
            // that no other action, including its twin, reacted to the same keys.
            if (all[i].second == target)
                QCOMPARE(spies[i]->count(), 1);
            fired += spies[i]->count();
        }
        QCOMPARE(fired, 1);
    }

    // "zz" stands for a language with no entries, so its row expects the English fallback
    // throughout.
    void locale_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("empty dictionary") << "zz";
        QTest::newRow("en") << "en";
        QTest::newRow("ru") << "ru";
    }
    void locale()
    {
        QFETCH(QString, language);
        // Only the header line, no entries. The file lies in the program folder itself, hence the
        // different folder in the call that loads it.
        writeFile(dir + "/zz.txt", "zz Empty\n");
        mwtest::loadDictionary(dir, "zz.txt");
        mwtest::loadDictionary(dir + "/LANG", "en.txt");
        mwtest::loadDictionary(dir + "/LANG", "ru.txt");
        // Built before the language is chosen, so the test proves that onLocale() changes the
        // texts of an existing window.
        auto w = build();
        // The language has to be selected first; onLocale() then brings the window's texts in line
        // with it.
        useLanguage(language.toUtf8().constData());
        w->onLocale(language);
        // The expected texts are read from the shipped file. For "zz" the map stays empty and is
        // not consulted, since at() would throw on a missing key.
        const auto dict = language == "zz" ? std::map<std::string, std::string>()
                                           : readDictionary(dir + "/LANG/" + language.toStdString() + ".txt");
        for (const TextEntry& e : textEntries()) {
            const bool fromDict = language != "zz";
            for (const QString& name : e.widgets) {
                QObject* o = widgetNamed(*w, name);
                if (auto* m = qobject_cast<QMenu*>(o)) {
                    // The debug menu stays without a title in every language, even though the
                    // dictionaries hold a text for it.
                    if (name == "menuDebug")
                        QVERIFY(m->title().isEmpty());
                    else
                        QCOMPARE(m->title(), fromDict ? QString::fromStdString(dict.at(e.textKey)) : QString(e.text));
                    continue;
                }
                auto* a = qobject_cast<QAction*>(o);
                if (e.textKey)
                    QCOMPARE(a->text(), fromDict ? QString::fromStdString(dict.at(e.textKey)) : QString(e.text));
                if (e.tipKey) {
                    QString tip = fromDict ? QString::fromStdString(dict.at(e.tipKey)) : QString(e.tip);
                    // The special tip of the tool-bar's Debug 1 action exists only in the fallback
                    // wording.
                    if (!fromDict && name == "opDeb1")
                        tip = "Chose debug mode 1";
                    QCOMPARE(a->toolTip(), tip);
                }
            }
        }
        // A language change must not bring back the switched-off debug parts: the title stays
        // empty and the bar stays hidden.
        QVERIFY(w->ui.menuDebug->title().isEmpty());
        w->show();
        QVERIFY(w->ui.debButtons->isHidden());
    }

    // A hand-made dictionary with holes: the text key decides for its entry.
    void dictionaryWithHoles()
    {
        // Three kinds of entry: actionNew has a text but no tip, actionSave_File a tip but no
        // text, and actionDebug_1 has both. actionDebug_2 is missing altogether.
        writeFile(dir + "/holes.txt",
                  "ho Holes\nactionNew Neu\nactionSave_FileTip Nur Tipp\nactionDebug_1 D1\nactionDebug_1Tip T1\n");
        mwtest::loadDictionary(dir, "holes.txt");
        auto w = build();
        useLanguage("ho");
        w->onLocale("ho");
        QCOMPARE(w->ui.actionNew->text(), QStringLiteral("Neu"));
        QCOMPARE(w->newF->text(), QStringLiteral("Neu"));
        // An empty tool tip: Qt then shows the action's text.
        QCOMPARE(w->ui.actionNew->toolTip(), QStringLiteral("Neu"));
        // The tool-bar twin follows the same rule as the menu action, here and for the other
        // entries.
        QCOMPARE(w->newF->toolTip(), QStringLiteral("Neu"));
        // Without the text key the whole entry falls back to English, so the tip "Nur Tipp" from
        // the dictionary is not used, as the save button's tip shows.
        QCOMPARE(w->ui.actionSave_File->text(), QStringLiteral("Save"));
        QCOMPARE(w->saveF->toolTip(), QStringLiteral("Save file with its current name"));
        QCOMPARE(w->opDeb2->text(), QStringLiteral("Debug - 2"));
        QCOMPARE(w->opDeb2->toolTip(), QStringLiteral("Chose Debug mode 2"));
        // With the entry present, button and menu action share the tip "T1"; the differing wording
        // belongs to the fallback only.
        QCOMPARE(w->opDeb1->toolTip(), QStringLiteral("T1"));
        QCOMPARE(w->ui.actionDebug_1->toolTip(), QStringLiteral("T1"));
        QVERIFY(w->ui.menuDebug->title().isEmpty());
        w->onLocale("ho");  // twice gives the same
        QCOMPARE(w->newF->text(), QStringLiteral("Neu"));
        // Goes back to English for the tests that follow, as the choice of language is not tied to
        // this window.
        useLanguage("en");
    }

    // The marker file tells a first start from a later one, and the rows cover both.
    void launchMarker_data()
    {
        QTest::addColumn<bool>("marker");
        QTest::newRow("with styles/launch.txt") << true;
        QTest::newRow("without styles/launch.txt") << false;
    }
    void launchMarker()
    {
        QFETCH(bool, marker);
        // An empty file will do: its presence is what counts.
        if (marker)
            writeFile(dir + "/styles/launch.txt", "");
        auto w = build();
        QVERIFY(defaultFontSize > 0);
        // With the marker the sizes are 14 for text and 13 for the window. On a first start both
        // stay 0, and the default size is used in their place.
        QCOMPARE(textFontSize, marker ? 14 : 0);
        QCOMPARE(windowFontSize, marker ? 13 : 0);
        // Tool-bar icons are four pixels larger than the font size in effect: 13 + 4 = 17 with the
        // marker, defaultFontSize + 4 without it.
        const int n = marker ? 13 : defaultFontSize;
        QCOMPARE(w->ui.fileButtons->iconSize(), QSize(n + 4, n + 4));
        // Start-up leaves the marker behind in both rows, so the next start counts as a later one.
        // The log file must exist by then, too.
        QVERIFY(orv::fileExists(dir + "/styles/launch.txt"));
        QVERIFY(orv::fileExists(dir + "/logs/PRTY.txt"));
    }

    // Each row takes away one component, so the two dependencies can be told apart.
    void withoutComponents_data()
    {
        QTest::addColumn<bool>("python");
        QTest::addColumn<bool>("plotting");
        QTest::newRow("no python") << false << true;
        QTest::newRow("no plotting") << true << false;
    }
    void withoutComponents()
    {
        QFETCH(bool, python);
        QFETCH(bool, plotting);
        // The arguments are gmsh, python and plotting, in this order. Probes must be replaced
        // before build(), which runs them.
        useProbes(true, python, plotting);
        auto w = build();
        QCOMPARE(pythonAvailable, python);
        QCOMPARE(matplotlibAvailable, plotting);
        // Calculation needs Python only, in the menu and on both buttons.
        QCOMPARE(w->ui.menuCalculation->isEnabled(), python);
        QCOMPARE(w->procF->isEnabled(), python);
        QCOMPARE(w->packProcess->isEnabled(), python);
        // Graphs need Python and the plotting package together, so the graph action is off in both
        // rows, while calculation stays on in the "no plotting" row.
        QCOMPARE(w->ui.actionGraphic->isEnabled(), python && plotting);
        QCOMPARE(w->opGraph->isEnabled(), python && plotting);
    }

    // Three ways for start-up to go wrong. Each must still give a usable window, but they are
    // reported differently: two by a box, the broken file only in the log.
    void unusableConfiguration_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("start-up could not read it") << "flag";
        QTest::newRow("broken file") << "broken";
        QTest::newRow("environment check throws") << "throw";
    }
    void unusableConfiguration()
    {
        QFETCH(QString, how);
        if (how == "flag")
            configAvailable = false;
        // The text breaks off in the middle of a value, so no size can be read from it.
        if (how == "broken")
            writeFile(dir + "/configs/UsrConfig.json", "{ LaunchParams : { iFontSize : ");
        // Replaces a single probe by one that throws; the exception must not leave the window's
        // constructor.
        if (how == "throw")
            EnvironsProbes::current().gmsh = [](const std::string&) -> bool { throw std::runtime_error("probe"); };
        // With the marker present, start-up takes its sizes from the configuration, as
        // launchMarker() shows. Without it the broken file would have no effect on the font size.
        writeFile(dir + "/styles/launch.txt", "");
        auto w = build();
        QVERIFY(w->ui.menuBar);
        // The box appears for the flag and for the throwing probe, not for the broken file.
        const bool boxExpected = how != "broken";
        QCOMPARE(recordTitles().contains("warning:Config Fail"), boxExpected);
        if (boxExpected) {
            // Logged under its own code, not as an @if error, and boxed as logged.
            const auto& r = boxes->records.back();
            // The box text must be one of the logged messages, word for word.
            QVERIFY(std::find(messageList->begin(), messageList->end(), r.text.toStdString()) != messageList->end());
            // mid(9) skips the first nine characters of the logged line, so the comparison begins
            // at the message proper.
            QVERIFY2(r.text.mid(9).startsWith("Initialization of the configuration file failed"), qPrintable(r.text));
            QCOMPARE(r.buttons, QStringList({"OK"}));
        } else {
            // The broken file leaves its trace in the log, and the text size falls back to the
            // default, not to 0 or a half-read number.
            QVERIFY(readFile(dir + "/logs/PRTY.txt").find("INT PARSER FAILED") != std::string::npos);
            QCOMPARE(textFontSize, defaultFontSize);
        }
    }

    // The second row is large enough to reach the upper limit of the window size.
    void size_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("10") << 10.0;
    }
    void size()
    {
        QFETCH(double, scale);
        // A global that the window reads while it is built.
        sizeScale = scale;
        auto w = build();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The window takes 70 percent of the free screen area times the scale, rounded and cut off
        // at that area. On a width of 1000, scale 1 gives 700, while scale 10 gives 7000 and is
        // limited to 1000.
        QCOMPARE(w->width(), std::min(area.width(), int(std::lround(area.width() * 0.7 * scale))));
        QCOMPARE(w->height(), std::min(area.height(), int(std::lround(area.height() * 0.7 * scale))));
    }

    // The rows cover which components are missing and what configs/warn.txt says about showing the
    // message.
    void environment_data()
    {
        QTest::addColumn<bool>("gmsh");
        QTest::addColumn<bool>("python");
        QTest::addColumn<bool>("plotting");
        QTest::addColumn<QByteArray>("warn");  // "absent" for no file
        QTest::addColumn<QString>("lines");  // expected box lines, "" for no box
        const QString g = "Environ 7701-GMSH is not installed";
        const QString p = "Python is not installed.Functionality limited";
        const QString m = "Environ 7107-py38MatPlot is not installed. Graph visualization off";
        QTest::newRow("all present") << true << true << true << QByteArray("absent") << "";
        // Each missing component adds one line ending in a line feed. With several missing, the
        // order is gmsh, Python, plotting, all in a single box.
        QTest::newRow("gmsh missing") << false << true << true << QByteArray("absent") << g + "\n";
        QTest::newRow("python missing") << true << false << true << QByteArray("absent") << p + "\n";
        QTest::newRow("plotting missing") << true << true << false << QByteArray("absent") << m + "\n";
        QTest::newRow("all missing") << false << false << false << QByteArray("absent") << g + "\n" + p + "\n" + m + "\n";
        // The message is shown when the file's first line is exactly "1", with or without a
        // carriage return. The rows "0", "01", "1 " and the empty file all keep it quiet.
        QTest::newRow("warn 1") << false << true << true << QByteArray("1\n") << g + "\n";
        QTest::newRow("warn 1 CRLF") << false << true << true << QByteArray("1\r\n") << g + "\n";
        QTest::newRow("warn 0") << false << true << true << QByteArray("0\n") << "";
        QTest::newRow("warn 01") << false << true << true << QByteArray("01\n") << "";
        QTest::newRow("warn 1 blank") << false << true << true << QByteArray("1 \n") << "";
        QTest::newRow("warn empty") << false << true << true << QByteArray("") << "";
        // The word "folder" makes the test create a directory in place of the file. It cannot be
        // read as a file, and the message is then shown as if the file were absent.
        QTest::newRow("warn unreadable") << false << true << true << QByteArray("folder") << g + "\n";
        // Bytes that are not valid UTF-8 are simply content other than "1": no box and no failure.
        QTest::newRow("warn invalid utf-8") << false << true << true << QByteArray("\xff\xfe\n") << "";
    }
    void environment()
    {
        QFETCH(bool, gmsh);
        QFETCH(bool, python);
        QFETCH(bool, plotting);
        QFETCH(QByteArray, warn);
        QFETCH(QString, lines);
        // A language without entries, so that the English lines of the rows apply.
        useLanguage("zz");
        useProbes(gmsh, python, plotting);
        if (warn == "folder")
            std::filesystem::create_directories(dir + "/configs/warn.txt");
        else if (warn != "absent")
            writeFile(dir + "/configs/warn.txt", warn.toStdString());
        auto w = build();
        QStringList texts;
        // Only boxes with this check box belong to the environment check; any other box shown at
        // start-up is ignored.
        for (const auto& r : boxes->records)
            if (r.checkBox == "Don't show this message again") {
                texts << r.text;
                QCOMPARE(r.what, QStringLiteral("information"));
                QCOMPARE(r.buttons, QStringList({"OK"}));
            }
        // Requires one box with all lines, or no box at all. Two boxes with a line each would
        // fail.
        QCOMPARE(texts, lines.isEmpty() ? QStringList() : QStringList({lines}));
        // The global flags follow the probes in every row, including those where no message is
        // shown.
        QCOMPARE(pythonAvailable, python);
        QCOMPARE(matplotlibAvailable, plotting);
        useLanguage("en");
    }

    // Russian dictionary texts end without a line break: each gets one.
    void environmentInRussian()
    {
        useLanguage("ru");
        // Two components are missing, with Python between them present, so the text must join the
        // first and the third message without a gap.
        useProbes(false, true, false);
        auto w = build();
        QVERIFY(!boxes->records.empty());
        const QString text = boxes->records.front().text;
        const auto dict = readDictionary(dir + "/LANG/ru.txt");
        // Line feeds are added after each dictionary text, also after the last one.
        QCOMPARE(text, QString::fromStdString(dict.at("msg_NoGmsh") + "\n" + dict.at("msg_NoMatPlot") + "\n"));
        useLanguage("en");
    }

    // The real probes on files laid out here; PATH holds only our folder.
    void systemProbes()
    {
        // The folder is a sibling of the program folder: the last part of the path is replaced by
        // Environs. A path without a slash has no parent to use, so Environs goes below it.
        QCOMPARE(environsFolder("/a/b/orvell"), std::string("/a/b/Environs"));
        QCOMPARE(environsFolder("orvell"), std::string("orvell/Environs"));
        const std::string environs = environsFolder(dir);
        const std::string bin = tmp.path().toStdString() + "/bin";
        std::filesystem::create_directories(bin);
        // PATH belongs to the whole process. It is saved here and narrowed to an empty folder, so
        // that a gmsh installed on this machine cannot influence the result.
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(bin));
        const EnvironsProbes probes = EnvironsProbes::system();
        // The results are kept in variables and checked only after PATH is restored. QVERIFY
        // returns from the function when it fails, and a check in between would leave the narrowed
        // PATH to all later tests.
        const bool before = probes.gmsh(environs);
        std::filesystem::create_directories(environs + "/gmsh");
        writeFile(environs + "/gmsh/gmsh", "#!/bin/sh\n");
        // The file exists but has no execute permission yet, which must not count as an installed
        // gmsh.
        const bool notExecutable = probes.gmsh(environs);
        ::chmod((environs + "/gmsh/gmsh").c_str(), 0755);
        const bool inEnvirons = probes.gmsh(environs);
        // Removes the first copy, so that the next hit can only come from PATH.
        std::filesystem::remove_all(environs);
        writeFile(bin + "/gmsh", "#!/bin/sh\n");
        ::chmod((bin + "/gmsh").c_str(), 0755);
        const bool onPath = probes.gmsh(environs);
        // Restored before the first check below.
        qputenv("PATH", oldPath);
        QVERIFY(!before);
        QVERIFY(!notExecutable);
        QVERIFY(inEnvirons);
        QVERIFY(onPath);
        // For the plotting package the probe is content with pyplot.py at this place; an empty
        // file is enough, as nothing is imported.
        std::filesystem::create_directories(environs + "/py38MatPlot/matplotlib");
        writeFile(environs + "/py38MatPlot/matplotlib/pyplot.py", "");
        QVERIFY(probes.plotting(environs));
        // This folder lies beside the program folder, so it is removed here by hand.
        std::filesystem::remove_all(environs);
        // This machine's embedded interpreter has its standard library.
        QVERIFY(probes.python());
    }

    // Ticks the check box in a first window and expects a second one to stay quiet.
    void dontShowAgain()
    {
        useProbes(false, true, true);
        // The prepared answer: press OK with the check box ticked. The last value is the one
        // help() uses to say whether a document opens, and plays no part here.
        boxes->script.push_back({"OK", true, true});
        {
            auto w = build();
            // The window notes the choice at once, not only at the next start.
            QVERIFY(!w->showEnvironsWarning);
        }
        // The choice is stored as "0", the same content that keeps the message away in the "warn
        // 0" row of environment().
        QCOMPARE(readFile(dir + "/configs/warn.txt"), std::string("0\n"));
        boxes->records.clear();
        // gmsh is still missing for this window, so the silence can only come from the stored
        // choice.
        auto w = build();
        QVERIFY(boxes->records.empty());
        QVERIFY(!w->showEnvironsWarning);
    }

    void fonts()
    {
        QTemporaryDir files;
        const std::string a = files.path().toStdString() + "/a.orv";
        writeFile(a, "alpha\n");
        auto w = build(a);
        // Opens the same file again to get a second tab; a file that is already open is not
        // refused.
        w->onOpenFileStr(a);
        QCOMPARE(w->tabs()->count(), 2);
        // The reference for size 0, taken before any font change.
        const int h = QFontMetrics(w->font()).height();
        // Size 0 means no chosen size: the height of the window's font is used in its place, for
        // the tab widget and for every page in it.
        w->FontChange(0);
        const QString expected = " font-size : " + QString::number(h) + "px ";
        for (int i = 0; i < w->tabs()->count(); ++i)
            QCOMPARE(w->tabs()->widget(i)->styleSheet(), expected);
        QCOMPARE(w->tabs()->styleSheet(), expected);
        // The window font drives several sizes: icons get 20 + 4 = 24 pixels and the position
        // display is limited to 20 + 8 = 28.
        w->WFontChange(20);
        for (QToolBar* t : w->findChildren<QToolBar*>())
            QCOMPARE(t->iconSize(), QSize(24, 24));
        QCOMPARE(w->ui.plainTextEdit->maximumHeight(), 28);
        // The window's own style sheet is limited to message boxes; menus and the tab bar get
        // their size directly.
        QCOMPARE(w->styleSheet(), QStringLiteral("QMessageBox {font-size: 20px;}"));
        QCOMPARE(w->ui.menuFile->styleSheet(), QStringLiteral(" font-size : 20px "));
        QCOMPARE(w->tabs()->tabBar()->styleSheet(), QStringLiteral(" font-size : 20px "));
    }

    void editActionsFollowTheCurrentEditor()
    {
        QTemporaryDir files;
        const std::string a = files.path().toStdString() + "/a.orv";
        const std::string b = files.path().toStdString() + "/b.orv";
        writeFile(a, "first tab\n");
        writeFile(b, "second tab\n");
        auto w = build(a);
        w->onOpenFileStr(b);
        w->show();
        // The pages of the tab widget are the editors themselves, so they can be cast directly: a
        // is tab 0, b is tab 1.
        auto* ea = qobject_cast<QPlainTextEdit*>(w->tabs()->widget(0));
        auto* eb = qobject_cast<QPlainTextEdit*>(w->tabs()->widget(1));
        w->tabs()->setCurrentIndex(0);
        // Typing gives the first editor something to undo, which enables the button while its tab
        // is current.
        ea->insertPlainText("typed ");
        QVERIFY(w->opUndo->isEnabled());
        w->tabs()->setCurrentIndex(1);
        // The second editor is unchanged, so changing the tab must turn the button off again.
        QVERIFY(!w->opUndo->isEnabled());
        // An edit in the tab no longer current does not reach the buttons.
        ea->insertPlainText("more ");
        QVERIFY(!w->opUndo->isEnabled());
        // Selects positions 0 to 6 of the second text, which is the word "second". KeepAnchor
        // holds the start while the cursor moves.
        QTextCursor c = eb->textCursor();
        c.setPosition(0);
        c.setPosition(6, QTextCursor::KeepAnchor);
        eb->setTextCursor(c);
        // Emptied first, so that text left over from elsewhere cannot make the check pass.
        QApplication::clipboard()->clear();
        w->opCopy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("second"));
        w->tabs()->setCurrentIndex(0);
        // Back in the first tab the button must show that editor's state again, though no edit
        // happened since the change.
        QVERIFY(w->opUndo->isEnabled());
        const QString edited = ea->toPlainText();
        w->opUndo->trigger();
        // Undo works on the current editor and leaves the other one as it was.
        QVERIFY(ea->toPlainText() != edited);
        QCOMPARE(eb->toPlainText(), QStringLiteral("second tab\n"));
    }

    // Each row gives the file's bytes, the menu entries expected from them, and the path that Last
    // File should open.
    void recentRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("last");
        QTest::newRow("two paths") << QByteArray("C:/data/a.txt\nC:/data/b.txt\n") << QStringList({"a.txt", "b.txt"})
                                   << "C:/data/b.txt";
        QTest::newRow("no slash") << QByteArray("plain.txt\n") << QStringList({"plain.txt"}) << "plain.txt";
        // A two-character line still gets a menu entry but is passed over as last file, so the
        // search goes back to "/x/a.txt".
        QTest::newRow("short last line") << QByteArray("/x/a.txt\nab\n") << QStringList({"a.txt", "ab"}) << "/x/a.txt";
        // With nothing but such short lines there is no last file, although the menu has entries.
        QTest::newRow("all short") << QByteArray("a\nbc\n") << QStringList({"a", "bc"}) << "";
        QTest::newRow("CRLF") << QByteArray("/x/a.txt\r\n/y/b.txt\r\n") << QStringList({"a.txt", "b.txt"}) << "/y/b.txt";
        // Blank lines are kept as entries with empty text: two before the path and one after it
        // make four entries in all. They are not taken as last file.
        QTest::newRow("blank lines") << QByteArray("\n\n/x/a.txt\n\n") << QStringList({"", "", "a.txt", ""})
                                     << "/x/a.txt";
        QTest::newRow("no final line feed") << QByteArray("/x/a.txt") << QStringList({"a.txt"}) << "/x/a.txt";
        // An empty file has no line at all, so there is no entry, not one empty entry.
        QTest::newRow("empty file") << QByteArray("") << QStringList() << "";
    }
    void recentRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, entries);
        QFETCH(QString, last);
        writeFile(dir + "/recentFiles.txt", content.toStdString());
        auto w = build();
        QStringList got;
        for (QAction* a : w->ui.menuRecent_Files->actions())
            got << a->text();
        QCOMPARE(got, entries);
        // List and menu have the same length, blank and short lines included, so an entry's
        // position stands for the same path in both.
        QCOMPARE(int(w->recentFilesList.size()), entries.size());
        // The window keeps the last path in the object name of actionLast_File. Looking that
        // action up by its original name therefore fails, which widgetNamed() allows for.
        QCOMPARE(w->ui.actionLast_File->objectName(), last);
        // Last File with no last file opens nothing and says nothing.
        boxes->records.clear();
        // With no last path, menu action and button must both do nothing: no tab and no error box.
        if (last.isEmpty()) {
            w->ui.actionLast_File->trigger();
            w->lastF->trigger();
            QCOMPARE(w->tabs()->count(), 0);
            QVERIFY(boxes->records.empty());
        }
    }

    // Two rows have no readable list, one has a list with a path that is not valid text.
    void recentReadBadFiles_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("absent") << "absent";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("invalid UTF-8") << "invalid";
    }
    void recentReadBadFiles()
    {
        QFETCH(QString, how);
        QTemporaryDir files;
        // The bytes ff fe cannot occur in UTF-8. Such a name is still legal on Linux, and only a
        // path kept as raw bytes can open the file.
        const std::string odd = files.path().toStdString() + "/d\xff\xfe.orv";
        // QTemporaryDir cannot name this file to remove it.
        const auto removeOdd = qScopeGuard([&odd] {
            // The overload with an error code does not throw, which matters in the rows where this
            // file was not created.
            std::error_code ec;
            std::filesystem::remove(odd, ec);
        });
        if (how == "folder")
            std::filesystem::create_directories(dir + "/recentFiles.txt");
        // The odd file is created only for the row that needs it.
        if (how == "invalid") {
            writeFile(odd, "text\n");
            writeFile(dir + "/recentFiles.txt", odd + "\n");
        }
        auto w = build();
        // A missing list and a folder in its place both give an empty menu; the odd path gets its
        // entry.
        QCOMPARE(w->ui.menuRecent_Files->actions().size(), how == "invalid" ? 1 : 0);
        if (how != "invalid") {
            // No last file yet: Last File does nothing, not even log.
            boxes->records.clear();
            // Remembered so that the end of the block can show that not even a log line was added.
            const std::size_t logged = messageList->size();
            w->lastF->trigger();
            w->ui.actionLast_File->trigger();
            QCOMPARE(w->tabs()->count(), 0);
            QVERIFY(boxes->records.empty());
            QCOMPARE(messageList->size(), logged);
        }
        if (how == "invalid") {
            w->ui.menuRecent_Files->actions().front()->trigger();
            QCOMPARE(w->tabs()->count(), 1);
            // The path must arrive byte for byte. Going through a QString would replace the
            // invalid bytes and point to a file that doesn't exist.
            QCOMPARE(openFilePaths.back(), odd);
        }
    }

    void recentOpenAndAlreadyOpen()
    {
        QTemporaryDir files;
        const std::string a = files.path().toStdString() + "/a.orv";
        const std::string b = files.path().toStdString() + "/b.orv";
        writeFile(a, "a\n");
        writeFile(b, "b\n");
        // Two entries, with b as the last one, and the window below starts with a already open.
        writeFile(dir + "/recentFiles.txt", a + "\n" + b + "\n");
        auto w = build(a);
        QCOMPARE(w->tabs()->count(), 1);
        w->ui.menuRecent_Files->actions().front()->trigger();  // a again: a further tab
        QCOMPARE(w->tabs()->count(), 2);
        // Opens b, the last entry: opening a at the start and again from the menu has not moved it
        // to the end of the list.
        w->lastF->trigger();
        QCOMPARE(w->tabs()->count(), 3);
        QCOMPARE(w->tabs()->currentIndex(), 2);
        QCOMPARE(openFilePaths.back(), b);
        // Opening files that are already listed leaves both the list in memory and the file as
        // they were.
        QCOMPARE(w->recentFilesList, std::vector<std::string>({a, b}));
        QCOMPARE(readFile(dir + "/recentFiles.txt"), a + "\n" + b + "\n");
        // A listed path that is gone is reported when chosen.
        std::filesystem::remove(b);
        // b is removed from disk but is still listed. Choosing it opens no tab and shows an error
        // that names the path.
        w->ui.actionLast_File->trigger();
        QCOMPARE(w->tabs()->count(), 3);
        QCOMPARE(boxes->records.back().title, QStringLiteral("Error"));
        QVERIFY(boxes->records.back().text.contains(QString::fromStdString(b)));
    }

    // The list holds at most ten paths, newest last. The rows cover growing past ten, repeating a
    // path, and a file that was too long from the start.
    void recentWrite_data()
    {
        QTest::addColumn<int>("start");    // lines in the file before
        QTest::addColumn<QString>("newPath");
        QTest::addColumn<int>("length");
        QTest::newRow("eleven paths give ten") << 0 << "" << 10;
        // Five lines, 0 to 4, with number 2 in the middle: it leaves its old place and goes to the
        // end, so the count remains five.
        QTest::newRow("a listed path moves last") << 5 << "/p/2.orv" << 5;
        QTest::newRow("fifteen hand-edited lines give ten") << 15 << "/p/new.orv" << 10;
    }
    void recentWrite()
    {
        QFETCH(int, start);
        QFETCH(QString, newPath);
        QFETCH(int, length);
        // The lines written to the file before start-up, also used as the basis for the expected
        // list.
        std::vector<std::string> before;
        std::string content;
        for (int i = 0; i < start; ++i) {
            before.push_back("/p/" + std::to_string(i) + ".orv");
            content += before.back() + "\n";
        }
        writeFile(dir + "/recentFiles.txt", content);
        auto w = build();
        std::vector<std::string> expected = before;
        // An empty newPath marks the row that adds eleven paths in turn. The first, /q/1.orv, must
        // drop out, which leaves 2 to 11.
        if (newPath.isEmpty()) {
            for (int i = 1; i <= 11; ++i)
                w->onRecentFiles("/q/" + std::to_string(i) + ".orv");
            expected.clear();
            for (int i = 2; i <= 11; ++i)
                expected.push_back("/q/" + std::to_string(i) + ".orv");
        } else {
            w->onRecentFiles(newPath.toStdString());
            // Takes out an earlier occurrence before the path is appended, so that it is listed
            // once.
            expected.erase(std::remove(expected.begin(), expected.end(), newPath.toStdString()), expected.end());
            // Leaves room for the new path by keeping the nine newest. Of fifteen lines, 0 to 14,
            // the first six go, and 6 to 14 plus the new one make ten.
            if (expected.size() >= 10)
                expected.erase(expected.begin(), expected.end() - 9);
            expected.push_back(newPath.toStdString());
        }
        // Checks the expectation worked out here against the row's number before it is used on the
        // window.
        QCOMPARE(int(expected.size()), length);
        QCOMPARE(w->recentFilesList, expected);
        std::string file;
        QStringList names;
        // File and menu are derived from the same list: full paths with a line feed in the file,
        // bare file names in the menu.
        for (const std::string& p : expected) {
            file += p + "\n";
            names << QString::fromStdString(orv::fileName(p));
        }
        QCOMPARE(readFile(dir + "/recentFiles.txt"), file);
        QStringList menu;
        for (QAction* a : w->ui.menuRecent_Files->actions())
            menu << a->text();
        QCOMPARE(menu, names);
        // The path added last becomes the new last file.
        QCOMPARE(w->ui.actionLast_File->objectName().toStdString(), expected.back());
    }

    // A list that cannot be saved must not damage the old file, and the window goes on with the
    // new entry in memory.
    void recentWriteFails()
    {
        writeFile(dir + "/recentFiles.txt", "/p/old.orv\n");
        auto w = build();
        // The folder refuses the new file: the old one stays whole.
        if (::geteuid() != 0) {
            ::chmod(dir.c_str(), 0555);
            // Permissions are taken away just for this call and given back directly after it,
            // because init() has to write in this folder again.
            w->onRecentFiles("/p/new.orv");
            ::chmod(dir.c_str(), 0755);
        } else {
            // Root writes anywhere; a folder in the file's place refuses the rename.
            std::filesystem::remove(dir + "/recentFiles.txt");
            // The subfolder keeps the directory from being empty, so it cannot be replaced by a
            // file.
            std::filesystem::create_directories(dir + "/recentFiles.txt/keep");
            w->onRecentFiles("/p/new.orv");
            QVERIFY(std::filesystem::is_directory(dir + "/recentFiles.txt/keep"));
            std::filesystem::remove_all(dir + "/recentFiles.txt");
            // Puts a regular file back in place of the folder.
            writeFile(dir + "/recentFiles.txt", "/p/old.orv\n");
        }
        // Only the run without root rights can check the old content; in the other branch the test
        // has just written the file itself.
        if (::geteuid() != 0)
            QCOMPARE(readFile(dir + "/recentFiles.txt"), std::string("/p/old.orv\n"));
        // The new path is in the list and the menu although it was not saved.
        QCOMPARE(w->recentFilesList, std::vector<std::string>({"/p/old.orv", "/p/new.orv"}));
        QCOMPARE(w->ui.menuRecent_Files->actions().size(), 2);
    }

    // Two windows on one program folder: each adds to the list as the file
    // holds it, so neither loses the other's entries.
    void recentTwoWindows()
    {
        writeFile(dir + "/recentFiles.txt", "/p/old.orv\n");
        // Both windows read the list while it holds just old.orv; whatever is added later they can
        // only learn from the file.
        auto first = build();
        auto second = build();
        // The file grows to old, a. The second window then reads it again and writes old, a, b.
        first->onRecentFiles("/p/a.orv");
        second->onRecentFiles("/p/b.orv");
        // Moves old.orv to the end of what the file holds now, giving a, b, old. Working from its
        // own memory, the first window would have written a, old and lost b.
        first->onRecentFiles("/p/old.orv");
        const std::vector<std::string> expected{"/p/a.orv", "/p/b.orv", "/p/old.orv"};
        QCOMPARE(readFile(dir + "/recentFiles.txt"), std::string("/p/a.orv\n/p/b.orv\n/p/old.orv\n"));
        // The first window has also taken over b, which was added by the other one, in its list
        // and in its menu.
        QCOMPARE(first->recentFilesList, expected);
        QStringList menu;
        for (QAction* a : first->ui.menuRecent_Files->actions())
            menu << a->text();
        QCOMPARE(menu, (QStringList{"a.orv", "b.orv", "old.orv"}));
    }

    // Lines are counted from 1 and positions within a line from 0.
    void cursorPosition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("shown");
        QTest::newRow("start") << "abc\ndef\n" << 0 << "Line: 1 Pos: 0";
        QTest::newRow("second line") << "abc\ndef\n" << 6 << "Line: 2 Pos: 2";
        QTest::newRow("end of first line") << "abc\ndef\n" << 3 << "Line: 1 Pos: 3";
        // Position 8 lies after the final line feed, on an empty third line that the editor counts
        // as a line.
        QTest::newRow("empty last line") << "abc\ndef\n" << 8 << "Line: 3 Pos: 0";
    }
    void cursorPosition()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, shown);
        QTemporaryDir files;
        const std::string a = files.path().toStdString() + "/a.orv";
        writeFile(a, text.toStdString());
        auto w = build(a);
        // The display is filled as soon as the file is open, before the cursor moves.
        QCOMPARE(w->ui.plainTextEdit->toPlainText(), QStringLiteral("Line: 1 Pos: 0"));
        auto* e = qobject_cast<QPlainTextEdit*>(w->tabs()->currentWidget());
        QTextCursor c = e->textCursor();
        c.setPosition(position);
        // Setting the cursor changes the display at once; no events need to be processed in
        // between.
        e->setTextCursor(c);
        QCOMPARE(w->ui.plainTextEdit->toPlainText(), shown);
    }

    // Wrapped lines count: the third visual line of the first block is line 3,
    // and every later block starts after all visual lines above it.
    void cursorPositionWrapped()
    {
        QTemporaryDir files;
        const std::string a = files.path().toStdString() + "/a.orv";
        // Forty words of seven characters with their space, "word00 " to "word39 ", give 280
        // characters, too many for one line in the narrow window below.
        QString para;
        for (int i = 0; i < 40; ++i)
            para += QStringLiteral("word%1 ").arg(i, 2, 10, QChar('0'));
        writeFile(a, (para + "\nshort\n").toStdString());
        auto w = build(a);
        w->resize(400, 500);
        w->show();
        // Line breaks depend on the real width of the editor, so the layout is read only after the
        // window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* e = qobject_cast<QPlainTextEdit*>(w->tabs()->currentWidget());
        QTextLayout* layout = e->document()->firstBlock().layout();
        // The test needs a third visual line; with large screens or small fonts this tells a
        // failed set-up from a wrong display.
        QVERIFY2(layout->lineCount() >= 3, "the paragraph must wrap");
        const QTextLine third = layout->lineAt(2);
        QTextCursor c = e->textCursor();
        // textStart() counts from the start of the block. This is the first block, beginning at
        // position 0, so the value is also a position in the document.
        c.setPosition(third.textStart() + 2);
        e->setTextCursor(c);
        QCOMPARE(w->ui.plainTextEdit->toPlainText(), QStringLiteral("Line: 3 Pos: 2"));
        // Walking the visual lines the slow way gives the same number.
        c.setPosition(e->document()->lastBlock().previous().position() + 3);
        e->setTextCursor(c);
        // Starts at 1 and adds the visual lines above the cursor within its block, then all lines
        // of the blocks before it. "short" fits on one line, so the first loop adds nothing here.
        int expected = 1;
        QTextCursor walk = e->textCursor();
        walk.movePosition(QTextCursor::StartOfLine);
        while (walk.positionInBlock() > 0) {
            walk.movePosition(QTextCursor::Up);
            ++expected;
        }
        // With a first block of five visual lines the sum is 1 + 5 = 6.
        for (QTextBlock b = e->document()->firstBlock(); b != walk.block(); b = b.next())
            expected += b.lineCount();
        QCOMPARE(w->ui.plainTextEdit->toPlainText(), QStringLiteral("Line: %1 Pos: 3").arg(expected));
        // Checks the walk itself: "short" comes directly after the wrapped paragraph.
        QCOMPARE(expected, layout->lineCount() + 1);
    }

    // The position shown is the current tab's cursor once a tab is chosen or
    // one is closed, before any key; nothing once no tab is left.
    void cursorPositionFollowsTheTab_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");
        QTest::newRow("choose the first") << QStringList{"choose 0"} << "Line: 3 Pos: 1";
        QTest::newRow("choose it back") << QStringList{"choose 0", "choose 1"} << "Line: 2 Pos: 2";
        QTest::newRow("close the current") << QStringList{"close 1"} << "Line: 3 Pos: 1";
        QTest::newRow("close one behind the current") << QStringList{"choose 0", "close 1"} << "Line: 3 Pos: 1";
        // The higher index is closed first, so that 0 still means the first tab in the second
        // step.
        QTest::newRow("close both") << QStringList{"close 1", "close 0"} << "";
    }
    void cursorPositionFollowsTheTab()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        QTemporaryDir files;
        const std::string a = files.path().toStdString() + "/a.orv";
        const std::string b = files.path().toStdString() + "/b.orv";
        writeFile(a, "abc\ndef\nghi\n");
        writeFile(b, "one\ntwo\n");
        auto w = build(a);
        // Opening b makes it the current tab, so every row starts from index 1.
        w->onOpenFileStr(b);
        QCOMPARE(w->tabs()->currentIndex(), 1);
        // Sets the cursor of a given tab without making that tab current.
        auto place = [&](int tab, int position) {
            auto* e = qobject_cast<QPlainTextEdit*>(w->tabs()->widget(tab));
            QTextCursor c = e->textCursor();
            c.setPosition(position);
            e->setTextCursor(c);
        };
        place(0, 9);
        place(1, 6);
        QCOMPARE(w->ui.plainTextEdit->toPlainText(), QStringLiteral("Line: 2 Pos: 2"));
        for (const QString& step : steps) {
            // The part after the space is the tab index: "close 1" gives 1.
            const int tab = step.section(' ', 1).toInt();
            if (step.startsWith("choose"))
                w->tabs()->setCurrentIndex(tab);
            else
                w->onTabClosure(tab);
        }
        QCOMPARE(w->ui.plainTextEdit->toPlainText(), shown);
    }

    // present says whether the file is in the folder, opens whether the prepared answer reports
    // that the document could be opened.
    void help_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("opens");
        QTest::newRow("documentation") << "doc" << "Doc/Documentation.pdf" << true << true;
        QTest::newRow("api") << "api" << "Doc/API.pdf" << true << true;
        QTest::newRow("documentation missing") << "doc" << "Doc/Documentation.pdf" << false << true;
        QTest::newRow("api nothing opens it") << "api" << "Doc/API.pdf" << true << false;
    }
    void help()
    {
        QFETCH(QString, slot);
        QFETCH(QString, file);
        QFETCH(bool, present);
        QFETCH(bool, opens);
        const std::string path = dir + "/" + file.toStdString();
        // Makes sure that the folder is laid with the document, so a missing file below is the
        // test's own doing.
        QVERIFY(orv::fileExists(path));
        if (!present)
            std::filesystem::remove(path);
        auto w = build();
        // Clears any boxes from start-up, so that front() is the first one caused by the help
        // action.
        boxes->records.clear();
        boxes->script.push_back({{}, false, opens});
        (slot == "doc" ? w->opDoc : w->opAPI)->trigger();
        // A missing file is noticed beforehand: the first record is then a warning and the
        // document is not passed on for opening.
        const bool docAsked = present;
        QCOMPARE(boxes->records.front().what, docAsked ? QStringLiteral("document") : QStringLiteral("warning"));
        if (docAsked)
            QCOMPARE(boxes->records.front().text, QString::fromStdString(path));
        // Either cause ends in a box titled "Error" whose text is the last logged message and
        // names the path.
        const bool error = !present || !opens;
        QCOMPARE(boxes->records.back().title == "Error", error);
        if (error)
            QCOMPARE(boxes->records.back().text, QString::fromStdString(messageList->back()));
        if (error)
            QVERIFY(boxes->records.back().text.contains(QString::fromStdString(path)));
    }

    void about_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ru") << "ru";
    }
    void about()
    {
        QFETCH(QString, language);
        // Chosen before build(), so the window starts in this language.
        useLanguage(language.toUtf8().constData());
        auto w = build();
        w->ui.actionAbout->trigger();
        const auto& r = boxes->records.back();
        QCOMPARE(r.what, QStringLiteral("information"));
        // The title is the same English text in both rows; only the body comes from the
        // dictionary.
        QCOMPARE(r.title, QStringLiteral("About Program"));
        QCOMPARE(r.buttons, QStringList({"OK"}));
        const auto dict = readDictionary(dir + "/LANG/" + language.toStdString() + ".txt");
        // A dictionary without this key is allowed, and the built-in English text must then
        // appear.
        if (dict.count("msg_aboutUs"))
            QCOMPARE(r.text, QString::fromStdString(dict.at("msg_aboutUs")));
        else
            QVERIFY(r.text.startsWith("Orvell 1.0\n"));
        useLanguage("en");
    }

    // Qt's own boxes are wide enough for their title beside a window
    // manager's title-bar icon and buttons: a short text once left "Task
    // Complete" cut to "Task…plete". Both the box that waits and the one
    // that does not.
    void boxTitleFits_data()
    {
        // true tests the call that blocks until the box is closed, false the one that returns at
        // once.
        QTest::addColumn<bool>("waits");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("run done") << false << "Task Complete" << "Processing Done";
        QTest::newRow("run failed") << false << "Task Failed" << "Processing failed";
        QTest::newRow("waiting box") << true << "Processing Error" << "x";
    }
    void boxTitleFits()
    {
        QFETCH(bool, waits);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // The real Qt service is used directly here, not the recording one, because only a real
        // box has a width.
        QtBoxService qt;
        // Stays 0 if no box is found, and then the comparison at the end fails.
        int width = 0;
        // Finds the visible message box with this title among the top-level windows, or returns a
        // null pointer. The type of the last return is spelled out because both returns of a
        // lambda must agree.
        const auto standing = [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(t); b && b->isVisible() && b->windowTitle() == title)
                    return b;
            return static_cast<QMessageBox*>(nullptr);
        };
        if (waits) {
            // message() blocks in its own event loop, so the measuring is queued beforehand and
            // runs inside that loop. accept() is also what ends the wait.
            QTimer::singleShot(0, [&] {
                if (QMessageBox* b = standing()) {
                    width = b->width();
                    b->accept();
                }
            });
            qt.message(nullptr, BoxKind::Warning, title, text);
        } else {
            qt.ask(nullptr, BoxKind::Information, title, text, {"OK"}, {});
            // ask() returns while the box may still be on its way to the screen, so this waits for
            // it to become visible.
            ORV_TRY_VERIFY(standing());
            width = standing()->width();
            standing()->close();
        }
        // Measured in bold, since a window manager may draw its titles bold, which takes more room
        // than the plain font.
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // An icon and three buttons about a line high each, with their gaps.
        QVERIFY2(width >= metrics.horizontalAdvance(title) + 6 * metrics.height(),
                 qPrintable(QString("box %1 px for the title %2").arg(width).arg(title)));
    }

    // QtTest calls this once after the last test, also when tests have failed.
    void cleanupTestCase() { BoxService::install(nullptr); }
};

// Supplies main() with a QApplication, which the windows need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
