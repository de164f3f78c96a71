// The window's side of the watch over a file's long-running Python: events
// pumped between bytecodes with the user's input held back, and the stop box.
#include "mainwindow/pythonwatch.h"

#include "macro/pyengine.h"
#include "mainwindow/boxservice.h"
#include "runs/runtexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>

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

// A copy of the user's input that can be delivered later as it came; null for
// kinds that are not kept (touch, tablet, drags).
QEvent* copied(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return new QKeyEvent(*static_cast<const QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return new QMouseEvent(*static_cast<const QMouseEvent*>(event));
    case QEvent::Wheel:
        return new QWheelEvent(*static_cast<const QWheelEvent*>(event));
    default:
        return nullptr;
    }
}

} // namespace

// The one way Qt leaves open to deliver an event as the window system does:
// a click held back must still move the focus, as a click does.
bool qt_sendSpontaneousEvent(QObject* receiver, QEvent* event)
{
    return QCoreApplication::sendSpontaneousEvent(receiver, event);
}

// Qt's own shortcut step for a key press (what QtTest uses): true when a
// shortcut took the key.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

// Delivers a held event as it would have come: a key press meets the
// shortcuts first.
void deliver(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (qt_sendShortcutOverrideEvent(receiver, key->timestamp(), key->key(), key->modifiers(), key->text(),
                                         key->isAutoRepeat(), static_cast<ushort>(key->count())))
            return;
    }
    qt_sendSpontaneousEvent(receiver, event);
}

} // namespace

PythonStopWatch::PythonStopWatch(QWidget* window, std::shared_ptr<BoxService> boxes)
    : QObject(nullptr), window_(window), boxes_(std::move(boxes))
{
    watches().push_back(this);
    install();
}

PythonStopWatch::~PythonStopWatch()
{
    auto& all = watches();
    const bool current = !all.empty() && all.back() == this;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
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

bool PythonStopWatch::running(double seconds)
{
    // Python at start-up runs before the main loop: its loop is the main one.
    callLevel_ = std::max(loopLevel(), 1);
    if (seconds >= kBoxAfter && !box_)
        showBox();
    // Paints, resizes and the stop box go on; whatever the user does to the
    // other windows meanwhile would start Python or change a file under it,
    // so it is held here, in order, for when Python has ended. Not left in
    // the window system's queue: the keyboard's state would move on past the
    // keys waiting there, and a Shift typed with them would be lost.
    qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    qApp->removeEventFilter(this);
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
    closeBox();
    replayLater();
    if (!stopAsked_)
        return;
    stopAsked_ = false;
    clearStopWhenIdle();
}

void PythonStopWatch::clearStopWhenIdle()
{
    // Inside a box's own loop the operation that was stopped has not ended
    // yet; a run's loop that was already turning when the stop came (a
    // processor, a viewer) is no part of it.
    clearPending_ = true;
    QTimer::singleShot(clearTries_++ == 0 ? 0 : 50, this, [this] {
        if (loopLevel() > stopLevel_ || orv::PythonWatchRunning()) {
            clearStopWhenIdle();
            return;
        }
        clearPending_ = false;
        clearTries_ = 0;
        orv::ClearPythonStop();
        replayLater();
    });
}

void PythonStopWatch::hold(QObject* receiver, const QEvent* event)
{
    if (QEvent* copy = copied(event))
        held_.push_back({receiver, std::unique_ptr<QEvent>(copy)});
}

void PythonStopWatch::replayLater()
{
    if ((held_.empty() && !closeAsked_) || replayPending_)
        return;
    replayPending_ = true;
    QTimer::singleShot(0, this, [this] {
        replayPending_ = false;
        replay();
    });
}

void PythonStopWatch::replay()
{
    // Inside the next watched call its end comes back here; after a stop,
    // once the stop is over: what the user did meanwhile is no part of the
    // operation that was stopped.
    if (orv::PythonWatchRunning() || clearPending_)
        return;
    std::vector<Held> input = std::move(held_);
    held_.clear();
    QPointer<QObject> close;
    if (closeAsked_ && loopLevel() <= closeLevel_)
        close = std::exchange(closeAsked_, nullptr);
    else if (closeAsked_)
        QTimer::singleShot(50, this, [this] { replayLater(); });
    // What a delivery starts may end this watch: nothing of it is touched
    // below.
    for (Held& h : input)
        if (h.receiver)
            deliver(h.receiver, h.event.get());
    if (!close)
        return;
    if (auto* widget = qobject_cast<QWidget*>(close.data())) {
        widget->close();
    } else {
        QCloseEvent event;
        qt_sendSpontaneousEvent(close, &event);
    }
}

void PythonStopWatch::showBox()
{
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Python"),
                                dictTextOr(L"msg_PythonRunning",
                                           "The file's Python is still running. Stop it? What it was for then fails."),
                                QMessageBox::NoButton, window_);
    box->setObjectName(QStringLiteral("pythonStopBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    QPushButton* stop = box->addButton(dictTextOr(L"btn_StopPython", "Stop"), QMessageBox::RejectRole);
    stop->setObjectName(QStringLiteral("stopPython"));
    // Its one button is also its escape: any way of closing it stops Python.
    connect(box, &QMessageBox::finished, this, [this] { stopAsked_ = true; });
    box_ = box;
    boxes_->showDialog(box);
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
    // Only a close the user asked (through the window system) or the user's
    // input is held back. The program's own closes go on: a tooltip that
    // hides itself is closed, never a request to stop Python. Other events
    // come also while the box itself is being destroyed, when it must not be
    // touched.
    const bool close = event->type() == QEvent::Close && event->spontaneous();
    if (!close && !userInput(event->type()))
        return false;
    if (insideBox(watched))
        return false;
    if (close) {
        // Closing waits for Python, and goes on once it has ended: the box
        // comes at once.
        event->ignore();
        closeAsked_ = watched;
        closeLevel_ = callLevel_;
        if (!box_)
            showBox();
        return true;
    }
    // The window takes the key itself, as no shortcut may act now: the key
    // comes next, and is held.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    hold(watched, event);
    return true;
}
