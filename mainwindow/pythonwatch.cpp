// The window's side of the watch over a file's long-running Python: events
// pumped between bytecodes with the user's input held back, and the stop box.
#include "mainwindow/pythonwatch.h"

#include "macro/pyengine.h"
#include "mainwindow/boxservice.h"
#include "mainwindow/keyboardback.h"
#include "runs/runtexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QStyleHints>
#include <QEvent>
#include <QEventLoop>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <private/qguiapplication_p.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The watches of the windows alive, the newest last.
std::vector<PythonStopWatch*>& watches()
{
    static std::vector<PythonStopWatch*> all;
    return all;
}

bool userInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

int loopLevel() { return QThread::currentThread()->loopLevel(); }

// The window that has the keyboard, while it is shown.
QWindow* shownFocusWindow()
{
    QWindow* window = QGuiApplication::focusWindow();
    return window && window->isVisible() ? window : nullptr;
}

QWindow* windowOf(QObject* object)
{
    if (auto* window = qobject_cast<QWindow*>(object))
        return window;
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget->window()->windowHandle();
    return nullptr;
}

// The windows that window belongs to, nearest first.
std::vector<QPointer<QWindow>> ownersOf(QWindow* window)
{
    std::vector<QPointer<QWindow>> owners;
    for (QWindow* w = window ? window->transientParent() : nullptr; w; w = w->transientParent())
        owners.emplace_back(w);
    return owners;
}

// The window is the box's, or one the box opened (a list it drops down).
bool within(QWindow* window, QWindow* box)
{
    for (QWindow* w = window; w && box; w = w->transientParent())
        if (w == box)
            return true;
    return false;
}

// A click on the window gives it the keyboard, as the window system's own
// clicks do: not on a pop-up or while one stands, nor past a box that
// blocks it.
bool takesKeyboardOnClick(QWindow* window)
{
    if (!window || window == QGuiApplication::focusWindow() || (window->flags() & Qt::WindowDoesNotAcceptFocus) ||
        window->type() == Qt::Popup || window->type() == Qt::ToolTip || QApplication::activePopupWidget())
        return false;
    QWidget* modal = QApplication::activeModalWidget();
    return !modal || within(window, modal->windowHandle());
}

// Waiting longer than this for the window system's focus is waiting in vain.
constexpr int kSettleLimitMs = 1500;
constexpr int kSettlePollMs = 20;

} // namespace

// The window system's own entry for input (what Qt's test library uses):
// delivered as the keyboard and mouse deliver, to the focus window of that
// moment, through shortcuts and past modal dialogs.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString& text, bool autorep, ushort count);
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers modifiers, int timestamp);

// The one way Qt leaves open to deliver an event as the window system does.
bool qt_sendSpontaneousEvent(QObject* receiver, QEvent* event)
{
    return QCoreApplication::sendSpontaneousEvent(receiver, event);
}

PythonStopWatch::PythonStopWatch(QWidget* window, std::shared_ptr<BoxService> boxes)
    : QObject(nullptr), window_(window), boxes_(std::move(boxes))
{
    replayTimer_.setSingleShot(true);
    connect(&replayTimer_, &QTimer::timeout, this, [this] { replayStep(); });
    watches().push_back(this);
    install();
}

PythonStopWatch::~PythonStopWatch()
{
    auto& all = watches();
    const bool current = !all.empty() && all.back() == this;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // The input method takes keys again.
    if (filtering_)
        filter(false);
    closeBox();
    // A stop waiting for its clearing would outlive the timer that clears it.
    if (clearPending_)
        orv::ClearPythonStop();
    if (!current)
        return;
    if (all.empty())
        orv::SetPythonWatch({});
    else
        all.back()->install();
}

void PythonStopWatch::install()
{
    orv::SetPythonWatch({[this](double seconds) { return running(seconds); }, [this] { ended(); }});
}

QWidget* PythonStopWatch::startingWindow() const
{
    // A box or dialog standing when Python starts is no place for the stop
    // box to live: it belongs to the window behind it.
    QWidget* w = QApplication::activeWindow();
    while (w && qobject_cast<QDialog*>(w) && w->parentWidget())
        w = w->parentWidget()->window();
    if (!w || qobject_cast<QDialog*>(w))
        w = window_;
    return w;
}

bool PythonStopWatch::running(double seconds)
{
    if (!inCall_) {
        inCall_ = true;
        // Python at start-up runs before the main loop: its loop is the main one.
        callLevel_ = std::max(loopLevel(), 1);
        owner_ = startingWindow();
        modalAtStart_ = QApplication::activeModalWidget();
        // What is left of a replay comes after this operation, with what
        // the user does meanwhile.
        replaying_ = false;
    }
    if (seconds >= kBoxAfter && !box_)
        showBox();
    // Paints, resizes and the stop box go on; whatever the user does to the
    // other windows meanwhile would start Python or change a file under it,
    // so it is held here, in order, for when Python has ended. Not left in
    // the window system's queue: the keyboard's state would move on past the
    // keys waiting there, and a Shift typed with them would be lost.
    pumping_ = true;
    filter(true);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    pumping_ = false;
    filter(false);
    if (stopAsked_)
        stopLevel_ = callLevel_;
    return stopAsked_;
}

void PythonStopWatch::closeBox()
{
    if (!box_)
        return;
    box_->disconnect(this);
    delete box_.data();
}

void PythonStopWatch::ended()
{
    inCall_ = false;
    closeBox();
    owner_ = nullptr;
    if (stopAsked_) {
        stopAsked_ = false;
        clearStopWhenIdle();
    }
    // What the user does once the operation has ended comes after what was
    // held: it is held too while the replay is due or under way.
    if (!held_.empty())
        filter(true);
    replaySoon();
}

void PythonStopWatch::clearStopWhenIdle()
{
    // Inside a box's own loop the operation that was stopped has not ended
    // yet; a run's loop that was already turning when the stop came (a
    // processor, a viewer) is no part of it.
    clearPending_ = true;
    QTimer::singleShot(clearTries_++ == 0 ? 0 : 50, this, [this] {
        if (loopLevel() > stopLevel_ || orv::PythonCallRunning()) {
            clearStopWhenIdle();
            return;
        }
        clearPending_ = false;
        clearTries_ = 0;
        orv::ClearPythonStop();
        replaySoon();
    });
}

void PythonStopWatch::hold(QObject* receiver, const QEvent* event)
{
    Held h;
    h.type = event->type();
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        h.kind = Held::Kind::Key;
        h.key = key->key();
        h.modifiers = key->modifiers();
        h.text = key->text();
        h.autoRepeat = key->isAutoRepeat();
        h.count = static_cast<ushort>(key->count());
        h.scanCode = key->nativeScanCode();
        h.virtualKey = key->nativeVirtualKey();
        h.nativeModifiers = key->nativeModifiers();
        h.target = windowOf(receiver);
        h.owners = ownersOf(windowOf(receiver));
        h.hadFocus = shownFocusWindow() != nullptr;
        break;
    }
    case QEvent::InputMethod:
        // A letter made with a dead key or compose comes so, to the widget
        // that has the keyboard.
        h.kind = Held::Kind::InputMethod;
        h.target = windowOf(receiver);
        h.owners = ownersOf(windowOf(receiver));
        h.hadFocus = shownFocusWindow() != nullptr;
        h.event.reset(new QInputMethodEvent(*static_cast<const QInputMethodEvent*>(event)));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        h.kind = Held::Kind::Mouse;
        h.local = mouse->localPos();
        if (auto* widget = qobject_cast<QWidget*>(receiver)) {
            QWidget* top = widget->window();
            h.local += QPointF(widget->mapTo(top, QPoint(0, 0)));
            receiver = top->windowHandle();
        }
        if (!qobject_cast<QWindow*>(receiver))
            return;
        h.target = receiver;
        h.global = mouse->screenPos();
        h.hadFocus = shownFocusWindow() != nullptr;
        h.buttons = mouse->buttons();
        h.button = mouse->button();
        h.modifiers = mouse->modifiers();
        h.timestamp = mouse->timestamp();
        break;
    }
    case QEvent::Wheel:
        h.kind = Held::Kind::Wheel;
        h.target = receiver;
        h.event.reset(new QWheelEvent(*static_cast<const QWheelEvent*>(event)));
        break;
    default:
        // A double click comes again from its replayed presses; touch,
        // tablet and drags are not kept.
        return;
    }
    held_.push_back(std::move(h));
}

void PythonStopWatch::replaySoon(int milliseconds)
{
    if (held_.empty())
        return;
    // Started anew inside its own handler it is a new timer, which fires
    // in a dialog's loop too: the handler itself still runs.
    if (!replayTimer_.isActive() || milliseconds == 0)
        replayTimer_.start(milliseconds);
}

QWindow* PythonStopWatch::keyWindow(const Held& h) const
{
    // A pop-up (a menu) takes the keys, whatever window they came to.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    QWindow* focus = shownFocusWindow();
    QWindow* given = givenWindow(h);
    // A window that what was replayed opened (the dialog of a held
    // Ctrl+Shift+S) takes the keys after it, as from a user who waited for
    // it, also while the keyboard is still on its way there.
    const auto openedByReplay = [&](QWindow* window) {
        return window && window != given &&
               std::find(shownAtReplay_.begin(), shownAtReplay_.end(), window) == shownAtReplay_.end();
    };
    if (QWindow* coming = keyboardOnItsWay(); openedByReplay(coming))
        return coming;
    if (openedByReplay(focus))
        return focus;
    // Keys to a window that a box blocks go to the box.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        QWindow* box = modal->windowHandle();
        if (box && !within(given, box))
            return box;
    }
    return given ? given : focus;
}

QWindow* PythonStopWatch::givenWindow(const Held& h)
{
    auto* given = qobject_cast<QWindow*>(h.target.data());
    if (given && given->isVisible())
        return given;
    // Closed since (and maybe freed): the window it belongs to took the
    // keyboard, as a window manager gives it when a window goes.
    for (const QPointer<QWindow>& owner : h.owners)
        if (owner && owner->isVisible())
            return owner;
    return nullptr;
}

QWindow* PythonStopWatch::wantedWindow(const Held& h) const
{
    switch (h.kind) {
    case Held::Kind::Key:
        // A key let go takes the keyboard nowhere: it follows its press.
        return h.type == QEvent::KeyPress ? keyWindow(h) : nullptr;
    case Held::Kind::InputMethod:
        return keyWindow(h);
    case Held::Kind::Mouse: {
        // A click gives its window the keyboard before the window has it, as
        // a window manager does.
        auto* window = qobject_cast<QWindow*>(h.target.data());
        return h.type == QEvent::MouseButtonPress && takesKeyboardOnClick(window) ? window : nullptr;
    }
    default:
        return nullptr;
    }
}

bool PythonStopWatch::settled(const Held& h)
{
    QWindow* focus = shownFocusWindow();
    QWindow* wanted = wantedWindow(h);
    // A key given while no window had the keyboard (as without a window
    // manager) goes to the window it came to, as it went then, unless a
    // closed box or window has handed the keyboard back since; a pop-up
    // takes keys as it stands.
    const bool asGiven = h.kind != Held::Kind::Mouse && !focus && !h.hadFocus && !keyboardOnItsWay();
    if (!wanted || focus == wanted || wanted->type() == Qt::Popup || asGiven) {
        settling_.invalidate();
        asked_ = nullptr;
        return true;
    }
    if (gaveUp_ && focus == gaveUpFocus_ && wanted == gaveUpWanted_)
        return true;
    // The keyboard goes back to the window the key was given to: a click
    // given to another window meanwhile took it away (the window system
    // acted on that click at once), or the operation's boxes did. A click
    // takes it to its window.
    if (asked_ != wanted) {
        asked_ = wanted;
        settling_.start();
        wanted->requestActivate();
    }
    if (settling_.elapsed() < kSettleLimitMs)
        return false;
    settling_.invalidate();
    asked_ = nullptr;
    gaveUp_ = true;
    gaveUpFocus_ = focus;
    gaveUpWanted_ = wanted;
    return true;
}

bool PythonStopWatch::pythonIdle() const
{
    return !orv::PythonCallRunning() && !clearPending_;
}

bool PythonStopWatch::operationOver() const
{
    return loopLevel() <= callLevel_ && QApplication::activeModalWidget() == modalAtStart_;
}

bool PythonStopWatch::replayDue() const
{
    return !held_.empty() && (replaying_ || (pythonIdle() && operationOver()));
}

void PythonStopWatch::replayDone()
{
    replaying_ = false;
    filter(false);
}

void PythonStopWatch::filter(bool on)
{
    filtering_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    refreshInputMethod();
}

bool PythonStopWatch::holds(QObject* watched, bool close) const
{
    if (!filtering_ || insideBox(watched))
        return false;
    if (pumping_)
        return true;
    // What the replay sets off is its own; with nothing held, input goes on.
    if (deliverLevel_ == loopLevel() || held_.empty())
        return false;
    // Once Python has ended, the operation it belonged to may go on (a
    // run's processor): later input waits behind what was held, but the
    // operation's boxes take their answers, and a close may still stop a
    // run that never ends.
    return replayDue() || !(close || inOperationBox(watched));
}

void PythonStopWatch::refreshInputMethod()
{
    QPlatformInputContext* method = QGuiApplicationPrivate::platformIntegration()->inputContext();
    QObject* focus = QGuiApplication::focusObject();
    if (!method || !focus)
        return;
    // Qt keeps what the widget with the keyboard answered when the keyboard
    // last moved: it asks again (and hears us) when our answer has changed.
    if (method->inputMethodAccepted() == holds(focus, false))
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

void PythonStopWatch::replayStep()
{
    if (held_.empty()) {
        replayDone();
        return;
    }
    // Inside the next watched call its end comes back here; after a stop,
    // once the stop is over: what the user did meanwhile is no part of the
    // operation that was stopped.
    if (!pythonIdle())
        return;
    if (!replaying_) {
        // The operation and its boxes first: a held key must not land in a
        // box it was not typed for, nor be lost to the windows that box blocks.
        if (!operationOver()) {
            replaySoon(kSettlePollMs);
            return;
        }
        gaveUp_ = false;
        shownAtReplay_.clear();
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->isVisible())
                shownAtReplay_.emplace_back(window);
    }
    if (!settled(held_.front())) {
        replaySoon(kSettlePollMs);
        return;
    }
    if (!replaying_) {
        replaying_ = true;
        ulong first = 0;
        ulong last = 0;
        for (const Held& h : held_) {
            if (h.kind != Held::Kind::Mouse)
                continue;
            first = first ? std::min(first, h.timestamp) : h.timestamp;
            last = std::max(last, h.timestamp);
        }
        timeShift_ = last - first + 2 * static_cast<ulong>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    }
    Held h = std::move(held_.front());
    held_.pop_front();
    if (held_.empty())
        replayDone();
    // Armed before: an event that opens a dialog returns only when it has
    // closed, and the events after it are the dialog's.
    replaySoon();
    // What this event sets off at this loop level is its own; what comes in
    // a dialog it opens is the user's, and waits its turn.
    const int outer = std::exchange(deliverLevel_, loopLevel());
    refreshInputMethod();
    deliver(h);
    deliverLevel_ = outer;
    refreshInputMethod();
}

void PythonStopWatch::deliver(Held& h)
{
    switch (h.kind) {
    case Held::Kind::Key:
        // The input method reads a held key in its turn, as the window
        // system gives it: it read none of them when they came, nor one
        // typed since (a dead key typed last would take the first held
        // letter). A dead key and the letter after it make one.
        if (h.type == QEvent::KeyPress)
            if (QPlatformInputContext* method = QGuiApplicationPrivate::platformIntegration()->inputContext()) {
                QKeyEvent event(h.type, h.key, h.modifiers, h.scanCode, h.virtualKey, h.nativeModifiers, h.text,
                                h.autoRepeat, h.count);
                if (method->filterEvent(&event))
                    return;
            }
        qt_handleKeyEvent(keyWindow(h), h.type, h.key, h.modifiers, h.text, h.autoRepeat, h.count);
        return;
    case Held::Kind::InputMethod:
        // As the input method gives it: to the widget that has the keyboard.
        if (QWindow* window = keyWindow(h))
            if (QObject* focus = window->focusObject())
                QCoreApplication::sendEvent(focus, h.event.get());
        return;
    case Held::Kind::Mouse:
        if (auto* window = qobject_cast<QWindow*>(h.target.data()))
            qt_handleMouseEvent(window, h.local, h.global, h.buttons, h.button, h.type, h.modifiers,
                                static_cast<int>(h.timestamp + timeShift_));
        return;
    case Held::Kind::Wheel:
        if (h.target)
            qt_sendSpontaneousEvent(h.target, h.event.get());
        return;
    case Held::Kind::Close:
        if (auto* widget = qobject_cast<QWidget*>(h.target.data())) {
            widget->close();
        } else if (h.target) {
            QCloseEvent event;
            qt_sendSpontaneousEvent(h.target, &event);
        }
        return;
    }
}

void PythonStopWatch::showBox()
{
    QWidget* owner = owner_ ? owner_.data() : startingWindow();
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Python"),
                                dictTextOr(L"msg_PythonRunning",
                                           "The file's Python is still running. Stop it? What it was for then fails."),
                                QMessageBox::NoButton, owner);
    box->setObjectName(QStringLiteral("pythonStopBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The keys the user types go on to the window worked in; the box takes
    // them only when clicked or moved to.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowModality(Qt::NonModal);
    QPushButton* stop = box->addButton(dictTextOr(L"btn_StopPython", "Stop"), QMessageBox::RejectRole);
    stop->setObjectName(QStringLiteral("stopPython"));
    // Its one button is also its escape: any way of closing it stops Python.
    connect(box, &QMessageBox::finished, this, [this] { stopAsked_ = true; });
    box_ = box;
    boxes_->showDialog(box);
}

bool PythonStopWatch::inOperationBox(QObject* object) const
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == modalAtStart_)
        return false;
    auto* widget = qobject_cast<QWidget*>(object);
    return (widget && (widget == modal || modal->isAncestorOf(widget))) || within(windowOf(object), modal->windowHandle());
}

bool PythonStopWatch::insideBox(QObject* object) const
{
    if (!box_ || !object)
        return false;
    if (auto* window = qobject_cast<QWindow*>(object))
        return window == box_->windowHandle();
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && (widget == box_ || box_->isAncestorOf(widget));
}

bool PythonStopWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::InputMethodQuery) {
        // The input method asks whether the widget with the keyboard takes
        // its help: not while the keys it would read are held.
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        if (query->queries() != Qt::ImEnabled || !holds(watched, false))
            return false;
        query->setValue(Qt::ImEnabled, false);
        query->accept();
        return true;
    }
    // Only a close the user asked (through the window system) or the user's
    // input is held back. The program's own closes go on: a tooltip that
    // hides itself is closed, never a request to stop Python. Other events
    // come also while the box itself is being destroyed, when it must not be
    // touched.
    const bool close = event->type() == QEvent::Close && event->spontaneous();
    if (!close && !userInput(event->type()))
        return false;
    // The window system gives keys and clicks to a window first: one seen
    // at a widget once Python has ended was under way before (the key whose
    // handling ran the Python, going on up the widgets), and goes on.
    if (!pumping_ && !close && event->type() != QEvent::InputMethod && !qobject_cast<QWindow*>(watched))
        return false;
    if (!holds(watched, close))
        return false;
    if (close) {
        // Closing waits for Python, and goes on once it has ended, in its
        // place among the input: the box comes at once.
        event->ignore();
        Held h;
        h.kind = Held::Kind::Close;
        h.target = watched;
        held_.push_back(std::move(h));
        if (!box_ && pumping_)
            showBox();
        return true;
    }
    // A letter the input method composed comes at once, while the keys the
    // window system read before it still wait in Qt's queue: they go first.
    if (event->type() == QEvent::InputMethod)
        QWindowSystemInterface::flushWindowSystemEvents(QEventLoop::AllEvents);
    // The window takes the key itself, as no shortcut may act now: the key
    // comes next, and is held.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    hold(watched, event);
    return true;
}
