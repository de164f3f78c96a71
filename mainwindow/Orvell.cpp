// The main window's construction and its file tabs.
#include "mainwindow/Orvell.h"

#include "core/globals.h"
#include "core/logger.h"
#include "libs/bridge/KelApi.h"
#include "libs/config/cfg_parser.h"
#include "libs/config/json5_section.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "macro/pyengine.h"
#include "platform/paths.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>

Orvell::Orvell(std::string startFile, QWidget* parent) : QMainWindow(parent)
{
    setObjectName("OrvellClass");
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName("tabWidget");
    tabWidget->setTabsClosable(true);
    setCentralWidget(tabWidget);
    setWindowTitle("Orvell");

    textFontSize = 0;
    windowFontSize = 0;
    if (configAvailable && orv::fileExists(orv::joinPath(programDir, "styles/launch.txt"))) {
        try {
            const std::wstring path = QString::fromStdString(orv::joinPath(programDir, "configs/UsrConfig.json")).toStdWString();
            CfgParser cfg(path.c_str(), L"Orvell", L"RU");
            bool found = false;
            JSON5Section* section = cfg.Section(L"LaunchParams", found, true, true, L"");
            bool f = false;
            textFontSize = section->ParamInt(L"iFontSize", 20, f, L"", false);
            windowFontSize = section->ParamInt(L"iWindowFontSize", 20, f, L"", false);
            delete section;
        } catch (...) {
            configAvailable = false;
        }
    }
    if (pythonAvailable)
        pyInit();
    defaultFontSize = QFontMetrics(font()).height();
    if (!configAvailable) {
        LogMessage("IE001", "", "");
        QMessageBox::warning(this, "Config Fail", QString::fromStdString(messageList->back()));
    }
    if (!startFile.empty())
        openInNewTab(startFile);
    resize(static_cast<int>(1000 * sizeScale), static_cast<int>(700 * sizeScale));
}

Orvell::~Orvell() = default;

bool Orvell::openInNewTab(const std::string& path)
{
    if (!orv::fileExists(path)) {
        LogMessage("FE001", path, "");
        return false;
    }
    const int index = static_cast<int>(fileTable.size());
    if (openFilePaths.size() < static_cast<std::size_t>(index) + 1)
        openFilePaths.resize(static_cast<std::size_t>(index) + 1);
    openFilePaths[static_cast<std::size_t>(index)] = path;
    orvOpen(path, "", "");
    auto* editor = new QPlainTextEdit(tabWidget);
    editor->setPlainText(QString::fromStdString(getFileText(index)));
    tabWidget->addTab(editor, QFileInfo(QString::fromStdString(path)).fileName());
    tabWidget->setCurrentIndex(index);
    CKelApi::SetCurrentFile(index);
    return true;
}
