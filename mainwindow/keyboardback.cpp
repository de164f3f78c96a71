// The keyboard goes back to the window a closed box, dialog or child window belongs to.
#include "mainwindow/keyboardback.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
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
        if (event->type() == QEvent::Show)
            takeKeyboard(qobject_cast<QWindow*>(watched));
        if (event->type() != QEvent::Hide)
            return false;
        // Only the window that had the keyboard hands it on, or one whose
        // keyboard sat on a window gone before it (a list it dropped down);
        // one hidden while the user works elsewhere takes nothing from there.
        // A pop-up gives the keyboard back itself.
        auto* window = qobject_cast<QWindow*>(watched);
        QWindow* focus = QGuiApplication::focusWindow();
        if (!window || window->type() == Qt::Popup || window->type() == Qt::ToolTip || !focus)
            return false;
        QWindow* owner = window->transientParent();
        while (owner && !owner->isVisible())
            owner = owner->transientParent();
        // One hidden while its owner has the keyboard may have been about to
        // get it: a click on it asks the window system for the keyboard, and
        // the close that click makes would leave it nowhere once given. The
        // owner asks again, after it.
        if (!owner || (focus != window && focus != owner && focus->isVisible()))
            return false;
        if (focus != owner)
            handedTo = owner;
        owner->requestActivate();
        return false;
    }

private:
    // A window the program opens while it has the keyboard takes it, as a
    // window manager gives it to a new window; without one the keys would
    // stay with the window it was opened from. Asked before the window is
    // mapped, the window system gives it once it is.
    void takeKeyboard(QWindow* window)
    {
        if (!window || !window->isTopLevel() || window->type() == Qt::Popup || window->type() == Qt::ToolTip ||
            window->type() == Qt::Desktop || (window->flags() & Qt::WindowDoesNotAcceptFocus) ||
            window->property("_q_showWithoutActivating").toBool())
            return;
        if (!QGuiApplication::focusWindow() && !keyboardOnItsWay())
            return;
        handedTo = window;
        window->requestActivate();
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

void belongTo(QWidget* window, QWidget* opener)
{
    if (!window || !opener)
        return;
    QWidget* owner = opener->window();
    // The native windows exist from here on; their owner is the window
    // system's to keep.
    window->winId();
    owner->winId();
    if (window->windowHandle() && window->windowHandle() != owner->windowHandle())
        window->windowHandle()->setTransientParent(owner->windowHandle());
}
