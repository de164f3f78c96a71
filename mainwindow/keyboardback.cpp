// The keyboard goes back to the window a closed box, dialog or child window belongs to.
#include "mainwindow/keyboardback.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace {

class KeyboardBack : public QObject {
public:
    explicit KeyboardBack(QGuiApplication* app) : QObject(app)
    {
        app->installEventFilter(this);
        // Once a window has the keyboard, nothing is on its way.
        connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            if (window)
                handedTo = nullptr;
        });
    }

    QPointer<QWindow> handedTo;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Hide)
            return false;
        // Only the window that had the keyboard hands it on, or one whose
        // keyboard sat on a window gone before it (a list it dropped down);
        // one hidden while the user works elsewhere takes nothing from there.
        // A pop-up gives the keyboard back itself.
        auto* window = qobject_cast<QWindow*>(watched);
        QWindow* focus = QGuiApplication::focusWindow();
        if (!window || window->type() == Qt::Popup || window->type() == Qt::ToolTip || !focus ||
            (focus != window && focus->isVisible()))
            return false;
        for (QWindow* owner = window->transientParent(); owner; owner = owner->transientParent())
            if (owner->isVisible()) {
                handedTo = owner;
                owner->requestActivate();
                break;
            }
        return false;
    }
};

QPointer<KeyboardBack>& instance()
{
    static QPointer<KeyboardBack> back;
    return back;
}

} // namespace

void giveKeyboardBackOnClose()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!instance() && app)
        instance() = new KeyboardBack(app);
}

QWindow* keyboardOnItsWay()
{
    const KeyboardBack* back = instance();
    QWindow* window = back ? back->handedTo.data() : nullptr;
    return window && window->isVisible() && window != QGuiApplication::focusWindow() ? window : nullptr;
}
