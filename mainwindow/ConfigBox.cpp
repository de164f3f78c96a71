// Message boxes for the configuration library's fatal errors.
#include "mainwindow/ConfigBox.h"

#include "libs/config/cfg_parser.h"
#include "mainwindow/boxservice.h"

#include <QApplication>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<std::string, std::string>>& pending()
{
    static std::vector<std::pair<std::string, std::string>> boxes;
    return boxes;
}

// Through the installed box service, so a test answers it instead of a user.
void show(const std::string& title, const std::string& text)
{
    BoxService::installed()->message(nullptr, BoxKind::Warning, QString::fromStdString(title),
                                     QString::fromStdString(text));
}

void configBox(const std::string& title, const std::string& text)
{
    // Start-up reads the configuration before the application object exists.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        show(title, text);
    else
        pending().emplace_back(title, text);
}

} // namespace

void installConfigMessageBox() { setCordaneMessageBox(&configBox); }

void showPendingConfigBoxes()
{
    std::vector<std::pair<std::string, std::string>> boxes;
    boxes.swap(pending());
    for (const auto& [title, text] : boxes)
        show(title, text);
}
