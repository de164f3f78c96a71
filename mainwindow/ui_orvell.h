// The main window's form: actions, menus, tool bars and the tab area.
#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

// Builds the widget tree of a main window and gives it its visible texts. setupUi makes the
// actions first, then the central area, the menu bar and the tool bars, and lastly hangs the
// actions into the menus, calls retranslateUi and connects slots by object name. The members are
// plain pointers without a value until setupUi has run, so nothing may read them before that. The
// objects belong to the window through Qt's parent links, so this class deletes nothing and its
// pointers dangle once the window is gone.
class Ui_OrvellClass {
public:
    // Shown as "Open". The odd spelling is also the object name, and a slot found by name has to
    // repeat it (on_actionOpeb_triggered), so a rename must change both together.
    QAction* actionOpeb;
    QAction* actionLast_File;
    QAction* actionSave_File;
    // Shown as "Duplicate...", next to the separate actionDuplicate, shown as "Duplicate", in the
    // same menu. The two are easily mixed up when connecting slots.
    QAction* actionDuplicate_File;
    QAction* actionExit;
    QAction* actionczc;
    QAction* actioncalcl;
    QAction* actionPacket;
    QAction* actionProperties;
    QAction* actionProperties_2;
    QAction* actionDocumentation;
    QAction* actionApi;
    QAction* actionAbout;
    QAction* actionWork;
    QAction* actionDebug_1;
    QAction* actionDebug_2;
    QAction* actionDebug_3;
    QAction* actionNew;
    QAction* actionSave_as;
    QAction* actionClone_File;
    QAction* actionShow;
    QAction* actionSettings;
    QAction* actionGraphic;
    QAction* actionOpen_Example;
    QAction* actionProcessors;
    QAction* actionImage;
    // The "Viewers Info" entry of the Help menu; actionViewers_2 is the "Viewers" entry of the
    // Results menu.
    QAction* actionViewers;
    QAction* actionViewers_2;
    QAction* actionReports;
    QAction* actionRound;
    QAction* actionHighlight_check;
    QAction* actionDuplicate;
    QAction* actionClone;
    QAction* actionOptimum;
    // No action group ties it to actionDynamic here, so checking one does not uncheck the other
    // unless other code sees to it.
    QAction* actionStatic;
    QAction* actionDynamic;
    QWidget* centralWidget;
    QVBoxLayout* verticalLayout;
    QSplitter* splitter;
    QTabWidget* tabWidget;
    QPlainTextEdit* plainTextEdit;
    QMenuBar* menuBar;
    QMenu* menuFile;
    // A submenu of menuFile that setupUi leaves without entries.
    QMenu* menuRecent_Files;
    QMenu* menuDulication;
    QMenu* menuCalculation;
    QMenu* menuResults;
    QMenu* menuDebug;
    QMenu* menuHighlight;
    QMenu* menuHelp;
    // The tool bars come out of setupUi with a name, a place and a title but without buttons.
    QToolBar* fileButtons;
    QToolBar* duplButtons;
    QToolBar* calcButtons;
    QToolBar* resButtons;
    QToolBar* debButtons;
    QToolBar* highButtons;
    QToolBar* helpButtons;
    QToolBar* textButtons;

    // Needs a live window and is meant for one call per window: a second call would make a second
    // set of objects and overwrite the pointers to the first.
    void setupUi(QMainWindow* OrvellClass)
    {
        // A name the caller has already given the window is kept.
        if (OrvellClass->objectName().isEmpty())
            OrvellClass->setObjectName(QString::fromUtf8("OrvellClass"));
        // The window as parent owns the action. The object name is what connectSlotsByName and
        // findChild go by, so it matters beyond debugging.
        auto action = [OrvellClass](const char* name) {
            auto* a = new QAction(OrvellClass);
            a->setObjectName(QString::fromUtf8(name));
            return a;
        };
        actionOpeb = action("actionOpeb");
        actionLast_File = action("actionLast_File");
        actionSave_File = action("actionSave_File");
        actionDuplicate_File = action("actionDuplicate_File");
        actionExit = action("actionExit");
        actionczc = action("actionczc");
        actioncalcl = action("actioncalcl");
        actionPacket = action("actionPacket");
        actionProperties = action("actionProperties");
        actionProperties_2 = action("actionProperties_2");
        actionDocumentation = action("actionDocumentation");
        actionApi = action("actionApi");
        actionAbout = action("actionAbout");
        actionWork = action("actionWork");
        actionDebug_1 = action("actionDebug_1");
        actionDebug_2 = action("actionDebug_2");
        actionDebug_3 = action("actionDebug_3");
        actionNew = action("actionNew");
        actionSave_as = action("actionSave_as");
        actionClone_File = action("actionClone_File");
        actionShow = action("actionShow");
        actionSettings = action("actionSettings");
        actionGraphic = action("actionGraphic");
        actionOpen_Example = action("actionOpen_Example");
        actionProcessors = action("actionProcessors");
        actionImage = action("actionImage");
        actionViewers = action("actionViewers");
        actionViewers_2 = action("actionViewers_2");
        actionReports = action("actionReports");
        actionReports->setEnabled(true);
        actionRound = action("actionRound");
        actionHighlight_check = action("actionHighlight_check");
        actionDuplicate = action("actionDuplicate");
        actionClone = action("actionClone");
        actionOptimum = action("actionOptimum");
        // Greyed out and not to be triggered until other code enables it.
        actionOptimum->setEnabled(false);
        actionStatic = action("actionStatic");
        actionStatic->setCheckable(true);
        // Only a checkable action can show a check, so setCheckable comes first. Slots connected
        // by name do not hear of this starting state, as they are connected at the very end.
        actionStatic->setChecked(true);
        actionDynamic = action("actionDynamic");
        actionDynamic->setCheckable(true);

        centralWidget = new QWidget(OrvellClass);
        centralWidget->setObjectName(QString::fromUtf8("centralWidget"));
        QSizePolicy centralPolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        centralWidget->setSizePolicy(centralPolicy);
        // Constructed with the widget, the layout installs itself there; no setLayout call is
        // needed.
        verticalLayout = new QVBoxLayout(centralWidget);
        verticalLayout->setSpacing(6);
        verticalLayout->setContentsMargins(11, 11, 11, 11);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        splitter = new QSplitter(centralWidget);
        splitter->setObjectName(QString::fromUtf8("splitter"));
        // Vertical stacks the parts with a handle to drag between them. Their order from the top
        // is that of the addWidget calls: tabs, then the text line.
        splitter->setOrientation(Qt::Vertical);
        tabWidget = new QTabWidget(splitter);
        tabWidget->setObjectName(QString::fromUtf8("tabWidget"));
        QSizePolicy tabPolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        // The stretch has to be set before setSizePolicy, which takes a copy of the policy. Both
        // parts get 1, so neither is preferred by its stretch.
        tabPolicy.setVerticalStretch(1);
        tabWidget->setSizePolicy(tabPolicy);
        splitter->addWidget(tabWidget);
        plainTextEdit = new QPlainTextEdit(splitter);
        plainTextEdit->setObjectName(QString::fromUtf8("plainTextEdit"));
        QSizePolicy linePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
        linePolicy.setVerticalStretch(1);
        plainTextEdit->setSizePolicy(linePolicy);
        // 16777215 is Qt's own largest widget size, so the width is unlimited while the height
        // stops at 25 pixels, about one line of text. The scroll bar is switched off below because
        // it would have no room at that height.
        plainTextEdit->setMaximumSize(QSize(16777215, 25));
        plainTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        splitter->addWidget(plainTextEdit);
        verticalLayout->addWidget(splitter);
        // The window takes ownership of the central widget and with it of the splitter, the tabs
        // and the text line.
        OrvellClass->setCentralWidget(centralWidget);

        menuBar = new QMenuBar(OrvellClass);
        menuBar->setObjectName(QString::fromUtf8("menuBar"));
        // The parent only settles who owns the menu. It appears on screen through the addAction
        // calls with its menuAction further down.
        auto menu = [](QWidget* parent, const char* name) {
            auto* m = new QMenu(parent);
            m->setObjectName(QString::fromUtf8(name));
            return m;
        };
        menuFile = menu(menuBar, "menuFile");
        menuRecent_Files = menu(menuFile, "menuRecent_Files");
        menuDulication = menu(menuBar, "menuDulication");
        menuCalculation = menu(menuBar, "menuCalculation");
        menuResults = menu(menuBar, "menuResults");
        menuDebug = menu(menuBar, "menuDebug");
        // Disables the menu's entry in the bar, so its actions cannot be reached there although
        // they are themselves enabled.
        menuDebug->setEnabled(false);
        menuHighlight = menu(menuBar, "menuHighlight");
        menuHelp = menu(menuBar, "menuHelp");
        // Qt normally hides separators that are doubled or stand at a menu's ends; in this menu
        // they stay visible.
        menuHelp->setSeparatorsCollapsible(false);
        OrvellClass->setMenuBar(menuBar);

        // Bars join the top area in the order of the calls, so the calls below fix their order on
        // screen. The object name is also what QMainWindow's saveState and restoreState tell the
        // bars apart by.
        auto toolBar = [OrvellClass](const char* name) {
            auto* t = new QToolBar(OrvellClass);
            t->setObjectName(QString::fromUtf8(name));
            OrvellClass->addToolBar(Qt::TopToolBarArea, t);
            return t;
        };
        fileButtons = toolBar("fileButtons");
        duplButtons = toolBar("duplButtons");
        calcButtons = toolBar("calcButtons");
        resButtons = toolBar("resButtons");
        debButtons = toolBar("debButtons");
        highButtons = toolBar("highButtons");
        helpButtons = toolBar("helpButtons");
        textButtons = toolBar("textButtons");

        // The order of these calls is the order in the bar, and within each menu the order of its
        // entries. An action must exist before it is added, which is why this part follows all the
        // creation above.
        menuBar->addAction(menuFile->menuAction());
        menuBar->addAction(menuDulication->menuAction());
        menuBar->addAction(menuCalculation->menuAction());
        menuBar->addAction(menuResults->menuAction());
        menuBar->addAction(menuDebug->menuAction());
        menuBar->addAction(menuHighlight->menuAction());
        menuBar->addAction(menuHelp->menuAction());
        menuFile->addAction(actionNew);
        menuFile->addAction(actionOpeb);
        menuFile->addAction(actionOpen_Example);
        menuFile->addAction(actionLast_File);
        // A submenu enters its parent menu through its own action, here between "Last File" and
        // "Save".
        menuFile->addAction(menuRecent_Files->menuAction());
        menuFile->addAction(actionSave_File);
        menuFile->addAction(actionSave_as);
        menuFile->addAction(actionSettings);
        menuFile->addAction(actionExit);
        menuDulication->addAction(actionDuplicate_File);
        menuDulication->addAction(actionDuplicate);
        menuDulication->addAction(actionClone_File);
        menuDulication->addAction(actionClone);
        menuDulication->addAction(actionShow);
        menuCalculation->addAction(actioncalcl);
        menuCalculation->addAction(actionPacket);
        menuCalculation->addAction(actionOptimum);
        menuResults->addAction(actionProperties);
        menuResults->addAction(actionGraphic);
        menuResults->addAction(actionImage);
        menuResults->addAction(actionViewers_2);
        menuResults->addAction(actionReports);
        menuDebug->addAction(actionWork);
        menuDebug->addAction(actionDebug_1);
        menuDebug->addAction(actionDebug_2);
        menuDebug->addAction(actionDebug_3);
        menuHighlight->addAction(actionStatic);
        menuHighlight->addAction(actionDynamic);
        menuHelp->addAction(actionProcessors);
        menuHelp->addAction(actionViewers);
        menuHelp->addAction(actionDocumentation);
        menuHelp->addAction(actionApi);
        menuHelp->addAction(actionRound);
        menuHelp->addAction(actionHighlight_check);
        menuHelp->addAction(actionAbout);

        // Only now do all the objects exist whose pointers retranslateUi follows.
        retranslateUi(OrvellClass);
        tabWidget->setCurrentIndex(-1);
        // Looks through the window's children for object names and connects slots named
        // on_NAME_SIGNAL to them. It must stay last: an object made or named after it would be
        // left unconnected without an error.
        QMetaObject::connectSlotsByName(OrvellClass);
    }

    // May be called again after setupUi, for instance when the language changes. It sets every
    // text anew and so overwrites a window title or an action text that other code has put there
    // since.
    void retranslateUi(QMainWindow* OrvellClass)
    {
        // "OrvellClass" is the context under which translation files list these texts; with
        // another context the lookups would find nothing. A text without a translation comes back
        // as written.
        auto tr = [](const char* text) { return QCoreApplication::translate("OrvellClass", text, nullptr); };
        OrvellClass->setWindowTitle(tr("Orvell"));
        actionOpeb->setText(tr("Open"));
        actionLast_File->setText(tr("Last File"));
        actionSave_File->setText(tr("Save"));
        actionDuplicate_File->setText(tr("Duplicate..."));
        actionExit->setText(tr("Exit"));
        actionczc->setText(tr("czc"));
        actioncalcl->setText(tr("Single Calculation"));
        actionPacket->setText(tr("Packet Calculation"));
        actionProperties->setText(tr("Properties"));
        actionProperties_2->setText(tr("Properties(...)"));
        actionDocumentation->setText(tr("Documentation"));
        actionApi->setText(tr("API"));
        actionAbout->setText(tr("About Program"));
        actionWork->setText(tr("Work"));
        actionDebug_1->setText(tr("Debug - 1"));
        actionDebug_2->setText(tr("Debug - 2"));
        actionDebug_3->setText(tr("Debug - 3"));
        actionNew->setText(tr("New"));
        actionSave_as->setText(tr("Save As..."));
        actionClone_File->setText(tr("Clone ..."));
        actionShow->setText(tr("Show"));
        actionSettings->setText(tr("Settings"));
        actionGraphic->setText(tr("Graphic"));
        actionOpen_Example->setText(tr("Example"));
        actionProcessors->setText(tr("Processors Info"));
        actionImage->setText(tr("Image"));
        actionViewers->setText(tr("Viewers Info"));
        actionViewers_2->setText(tr("Viewers"));
        actionReports->setText(tr("Reports"));
        actionRound->setText(tr("Round"));
        actionHighlight_check->setText(tr("Highlight check"));
        actionDuplicate->setText(tr("Duplicate"));
        actionClone->setText(tr("Clone"));
        actionOptimum->setText(tr("Optimum"));
        actionStatic->setText(tr("Static"));
        actionDynamic->setText(tr("Dynamic"));
        plainTextEdit->setPlaceholderText(QString());
        menuFile->setTitle(tr("File"));
        menuRecent_Files->setTitle(tr("Recent Files"));
        menuDulication->setTitle(tr("Duplication"));
        menuCalculation->setTitle(tr("Calculation"));
        menuResults->setTitle(tr("Results"));
        menuDebug->setTitle(tr("Debug"));
        menuHighlight->setTitle(tr("Highlight"));
        menuHelp->setTitle(tr("Help"));
        // The title of a tool bar is what the window's context menu lists it by when the user
        // shows or hides bars.
        fileButtons->setWindowTitle(tr("File"));
        duplButtons->setWindowTitle(tr("Duplication"));
        calcButtons->setWindowTitle(tr("Calculation"));
        resButtons->setWindowTitle(tr("Results"));
        debButtons->setWindowTitle(tr("Debug"));
        highButtons->setWindowTitle(tr("Highlight"));
        helpButtons->setWindowTitle(tr("Help"));
        textButtons->setWindowTitle(tr("toolBar"));
    }
};

namespace Ui {
// Adds nothing of its own. It gives the form the usual Qt name Ui::OrvellClass, and being a real
// class it can be forward-declared in a header that does not include this one.
class OrvellClass : public Ui_OrvellClass {};
} // namespace Ui
