// The main window's openers of the property viewer and of one session's properties.
#include "mainwindow/Orvell.h"
#include "runs/runtexts.h"

#include "core/globals.h"
#include "libs/localizer/Localizer.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "windows/propertyviewer.h"
#include "windows/settingswindow.h"

#include <exception>

void Orvell::onShowPropertiesLast()
{
    orv::TraceWriter trace(orv::joinPath(logPath, "showPropertiesLast.txt"), false);
    const int tab = ui.tabWidget->currentIndex();
    if (tabSessions.empty() || tabSessions[tab].empty()) {
        const QString text = dictText(L"msg_NoSession");
        if (text.isEmpty())
            boxes->message(this, BoxKind::Warning, QStringLiteral("No Session"),
                           QStringLiteral("There is nothing to show there"));
        else
            boxes->message(this, BoxKind::Information, QStringLiteral("No Session"), text);
        return;
    }
    try {
        auto* viewer = new PropertyViewer(this, tabSessions[tab], tab);
        viewer->setWindowFlag(Qt::Window);
        viewer->setStyleSheet(QStringLiteral(" font-size: ") + QString::number(windowFontSize) + "pt");
        std::shared_ptr<BoxService> service = boxes;
        viewer->setInfoBox([service, viewer](const QString& title, const QString& text) {
            service->message(viewer, BoxKind::Information, title, text);
        });
        connect(viewer, &PropertyViewer::CreateGraph, this,
                [this](QString request, std::string path, int session, bool show, bool multy) {
                    onGraphCreate(request.toStdString(), path, session, show, multy);
                });
        connect(this, &Orvell::GraphCreated, viewer, &PropertyViewer::onGraphCreated);
        if (settingsWindow) {
            connect(settingsWindow, &Settingswindow::FontChanged, viewer, &PropertyViewer::onFontChange);
            connect(settingsWindow, &Settingswindow::WFontChanged, viewer, &PropertyViewer::onWFontChange);
            connect(settingsWindow, &Settingswindow::LocaleChanged, viewer, &PropertyViewer::onLocale);
        }
        viewer->show();
    } catch (const std::exception&) {
        const QString text = dictText(L"msg_Exception");
        if (text.isEmpty())
            boxes->message(this, BoxKind::Warning, QStringLiteral("Error"),
                           QStringLiteral("Exception risen while processing property table."));
        else
            boxes->message(this, BoxKind::Information, QStringLiteral("Error"), text);
    }
}

void Orvell::onShowProperties()
{
    const int tab = ui.tabWidget->currentIndex();
    if (tabSessions.empty()) {
        const QString text = dictText(L"msg_NoSession");
        if (text.isEmpty())
            boxes->message(this, BoxKind::Warning, QStringLiteral("No Session"),
                           QStringLiteral("There is nothing to show there"));
        else
            boxes->message(this, BoxKind::Information, QStringLiteral("No Session"), text);
        return;
    }
    QStringList numbers;
    const std::size_t count = tabSessions[tab].size();
    for (std::size_t i = 1; i <= count; ++i)
        numbers << QString::number(i);
    const QString chosen = boxes->chooseItem(nullptr, QStringLiteral("Chose session number"), QString(), numbers);
    // Nothing chosen, nothing to show.
    if (chosen.isEmpty())
        return;
    intShowProperties(chosen.toStdString());
}

void Orvell::graphCreated() { emit GraphCreated(); }

int Orvell::currentTab() const { return ui.tabWidget->currentIndex(); }
