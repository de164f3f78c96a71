// The main window's openers of the settings window and the rounding window.
#include "mainwindow/Orvell.h"
#include "mainwindow/closedwindows.h"

#include "core/globals.h"
#include "core/logger.h"
#include "windows/roundingwindow.h"
#include "windows/settingswindow.h"

namespace {
// Reads windowFontSize at the moment of the call: 12 gives " font-size: 12pt". A sheet already set
// does not follow later changes; those arrive through WFontChanged.
QString windowSheet() { return QStringLiteral(" font-size: ") + QString::number(windowFontSize) + QStringLiteral("pt"); }
} // namespace

void Orvell::onSettingsOpen()
{
    // Wiring and showing need the window made by createSettingsWindow; without it the request does
    // nothing.
    if (!settingsWindow)
        return;
    // Unique: opening the window again adds no second delivery.
    connect(settingsWindow, &Settingswindow::FontChanged, this, &Orvell::FontChange, Qt::UniqueConnection);
    // The settings window listens to its own signal as well. Qt calls slots in the order they were
    // connected, so Orvell::FontChange runs before this one.
    connect(settingsWindow, &Settingswindow::FontChanged, settingsWindow, &Settingswindow::onFontChange,
            Qt::UniqueConnection);
    connect(settingsWindow, &Settingswindow::WFontChanged, this, &Orvell::WFontChange, Qt::UniqueConnection);
    connect(settingsWindow, &Settingswindow::WFontChanged, settingsWindow, &Settingswindow::onWFontChange,
            Qt::UniqueConnection);
    connect(settingsWindow, &Settingswindow::LocaleChanged, this, &Orvell::onLocale, Qt::UniqueConnection);
    connect(settingsWindow, &Settingswindow::LocaleChanged, settingsWindow, &Settingswindow::onLocale,
            Qt::UniqueConnection);
    // Set again at each opening, so the window shows the size in force now.
    settingsWindow->setStyleSheet(windowSheet());
    LogMessage("PM005", "", "");
    settingsWindow->show();
    // An already visible window is not moved by show, so raise brings it up from behind others.
    settingsWindow->raise();
}

void Orvell::onRoundWind()
{
    auto* window = new RoundingWindow(this);
    // Each call makes another window, so each must be freed on closing; Qt then drops its
    // connections too.
    freeWhenClosed(window);
    window->setWindowFlag(Qt::Window, true);
    window->setStyleSheet(windowSheet());
    if (settingsWindow) {
        connect(settingsWindow, &Settingswindow::FontChanged, window, &RoundingWindow::onFontChange);
        connect(settingsWindow, &Settingswindow::WFontChanged, window, &RoundingWindow::onWFontChange);
        connect(settingsWindow, &Settingswindow::LocaleChanged, window, &RoundingWindow::onLocale);
    }
    window->show();
}

// Made once by the constructor; shown by onSettingsOpen.
void Orvell::createSettingsWindow()
{
    std::shared_ptr<BoxService> service = boxes;
    settingsWindow = new Settingswindow(this, textFontSize, windowFontSize, defaultFontSize, "En",
                                        [service](QWidget* parent, const QString& title, const QString& text) {
                                            service->message(parent, BoxKind::Warning, title, text);
                                        });
    // The flag makes a child widget a window of its own, while the main window stays its parent
    // and deletes it.
    settingsWindow->setWindowFlag(Qt::Window, true);
}
