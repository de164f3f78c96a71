// The main window's openers of the property viewer and of one session's properties.
#include "mainwindow/Orvell.h"
#include "mainwindow/closedwindows.h"
#include "runs/runtexts.h"

#include "core/globals.h"
#include "libs/localizer/Localizer.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "windows/propertyviewer.h"
#include "windows/settingswindow.h"

#include <exception>

// Opens session results in property viewers, either the current tab's sessions together or one
// session whose number the user picks. The first way hands a new viewer the current tab's sessions
// and wires it in both directions: its graph requests go to CreateSessionGraph, while GraphCreated
// and the settings window's font and language changes come back to it. The second way only asks
// for a number and leaves the showing to intShowProperties. Both first ask noSessions, which tells
// the user itself when it returns true.
void Orvell::onShowPropertiesLast()
{
    orv::TraceWriter trace(orv::joinPath(logPath, "showPropertiesLast.txt"), false);
    if (noSessions(false, "No Session", "There is nothing to show there", true))
        return;
    const int tab = ui.tabWidget->currentIndex();
    try {
        auto* viewer = new PropertyViewer(this, currentSessions(), tab);
        // Its copy of the sessions goes when it is closed.
        freeWhenClosed(viewer);
        viewer->setWindowFlag(Qt::Window);
        viewer->setStyleSheet(QStringLiteral(" font-size: ") + QString::number(windowFontSize) + "pt");
        // The callback shares ownership of the box service, so the service lives as long as the
        // viewer can still call it.
        std::shared_ptr<BoxService> service = boxes;
        viewer->setInfoBox([service, viewer](const QString& title, const QString& text) {
            service->message(viewer, BoxKind::Information, title, text);
        });
        // A request draws the viewer's own session, whatever tab is current
        // or whether its tab is still open.
        connect(viewer, &PropertyViewer::CreateGraph, this,
                [this, viewer](QString request, std::string, int session, bool show, bool multy) {
                    CreateSessionGraph(request.toStdString(), viewer->session(session), show, multy);
                });
        connect(this, &Orvell::GraphCreated, viewer, &PropertyViewer::onGraphCreated);
        if (settingsWindow) {
            connect(settingsWindow, &Settingswindow::FontChanged, viewer, &PropertyViewer::onFontChange);
            connect(settingsWindow, &Settingswindow::WFontChanged, viewer, &PropertyViewer::onWFontChange);
            connect(settingsWindow, &Settingswindow::LocaleChanged, viewer, &PropertyViewer::onLocale);
        }
        viewer->show();
    } catch (const std::exception&) {
        // The dictionary's text is shown as information, the built-in English one as a warning.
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
    if (noSessions(true, "No Session", "There is nothing to show there", true))
        return;
    QStringList numbers;
    const std::size_t count = currentSessions().size();
    // Numbers count from 1: three sessions offer "1", "2" and "3", and intShowProperties gets the
    // chosen text without a shift to 0.
    for (std::size_t i = 1; i <= count; ++i)
        numbers << QString::number(i);
    const QString chosen = boxes->chooseItem(this, QStringLiteral("Chose session number"), QString(), numbers);
    // Nothing chosen, nothing to show.
    if (chosen.isEmpty())
        return;
    intShowProperties(chosen.toStdString());
}

void Orvell::graphCreated() { emit GraphCreated(); }

int Orvell::currentTab() const { return ui.tabWidget->currentIndex(); }
