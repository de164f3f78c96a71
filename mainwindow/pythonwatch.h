// Keeps the window alive while a file's own Python runs long, and lets the
// user stop it from a box that comes after a moment.
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWindow>

#include <deque>
#include <memory>
#include <vector>

class BoxService;
class QWidget;

class PythonStopWatch : public QObject {
    Q_OBJECT

public:
    // Watches the engine's calls from now to its end; the newest watch of
    // several windows is the one in force.
    PythonStopWatch(QWidget* window, std::shared_ptr<BoxService> boxes);
    ~PythonStopWatch() override;

    // Seconds a call runs before the stop box comes.
    static constexpr double kBoxAfter = 2.0;
    // The stop box while one stands.
    QMessageBox* stopBox() const { return box_; }
    // Input held for after Python is still to be delivered.
    bool holdsInput() const { return !held_.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The user's input to a window other than the box, kept for when the
    // operation Python belongs to has ended.
    struct Held {
        enum class Kind { Key, InputMethod, Mouse, Wheel, Close } kind = Kind::Key;
        // Keys, composed text and mouse: the window they came to; wheel and
        // close: their receiver.
        QPointer<QObject> target;
        // Keys and composed text: the windows the target belongs to, nearest
        // first; one of them takes the keyboard if the target closes first.
        std::vector<QPointer<QWindow>> owners;
        // Keys, composed text and mouse: some window of the program had the
        // keyboard when it was given.
        bool hadFocus = false;
        QEvent::Type type = QEvent::None;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool autoRepeat = false;
        ushort count = 1;
        // Keys: what the window system said of them, for the input method.
        quint32 scanCode = 0;
        quint32 virtualKey = 0;
        quint32 nativeModifiers = 0;
        QPointF local;
        QPointF global;
        Qt::MouseButtons buttons;
        Qt::MouseButton button = Qt::NoButton;
        ulong timestamp = 0;
        // Wheel and composed text: the event itself.
        std::unique_ptr<QEvent> event;
    };

    bool running(double seconds);
    void ended();
    void showBox();
    void closeBox();
    bool insideBox(QObject* object) const;
    // A modal box the operation opened after its Python, or a part of one.
    bool inOperationBox(QObject* object) const;
    // The window whose action started the Python: the stop box belongs to it.
    QWidget* startingWindow() const;
    // The stop stands while the operation it failed goes on: until the event
    // loop that started that operation turns again.
    void clearStopWhenIdle();
    void install();
    void hold(QObject* receiver, const QEvent* event);
    // What was held goes on, one event per turn of the event loop, once the
    // operation and its boxes have ended.
    void replaySoon(int milliseconds = 0);
    void replayStep();
    // No Python runs, and no stop waits to be cleared.
    bool pythonIdle() const;
    // The event loop is back where the call started, and the operation's
    // boxes are answered.
    bool operationOver() const;
    // The operation is over and its held input goes on (or is going on).
    bool replayDue() const;
    void replayDone();
    // Watches the application's events, or stops.
    void filter(bool on);
    // The user's input (a close when close is set) to the object is held now.
    bool holds(QObject* watched, bool close) const;
    // The keyboard is where the next held event goes (asked for once), or
    // waiting for it is waiting in vain.
    bool settled(const Held& held);
    // The window that must have the keyboard for the held event, if any.
    QWindow* wantedWindow(const Held& held) const;
    // The window a held key or composed text goes to now: the one it was
    // given to, or a dialog before it.
    QWindow* keyWindow(const Held& held) const;
    // The window a held key or composed text was given to while it stands;
    // once it has closed, the window that took the keyboard from it.
    static QWindow* givenWindow(const Held& held);
    // The input method reads no key before its turn: what it holds (a dead
    // key) would otherwise join keys typed before it.
    void refreshInputMethod();
    void deliver(Held& held);

    QWidget* window_;
    std::shared_ptr<BoxService> boxes_;
    QPointer<QMessageBox> box_;
    QPointer<QWidget> owner_;
    // The dialog that was already open when the Python started, if any.
    QPointer<QWidget> modalAtStart_;
    bool inCall_ = false;
    // The application's events pass here.
    bool filtering_ = false;
    // Events are being pumped between the call's bytecodes.
    bool pumping_ = false;
    // The loop level a held event is being delivered at, or -1.
    int deliverLevel_ = -1;
    bool stopAsked_ = false;
    bool clearPending_ = false;
    int clearTries_ = 0;
    // The event loop level the watched call was started from, and the one of a stop.
    int callLevel_ = 0;
    int stopLevel_ = 0;
    std::deque<Held> held_;
    bool replaying_ = false;
    QTimer replayTimer_;
    // Mouse times are moved past those the window system has seen, so that
    // a held click is not taken for the second half of a double click.
    ulong timeShift_ = 0;
    // The windows shown when the replay began: one shown since was opened
    // by what was replayed.
    std::vector<QPointer<QWindow>> shownAtReplay_;
    QElapsedTimer settling_;
    // The window asked to take the keyboard, while that is waited for.
    QPointer<QWindow> asked_;
    // The state waited for in vain once: not waited for again.
    bool gaveUp_ = false;
    QPointer<QWindow> gaveUpFocus_;
    QPointer<QWindow> gaveUpWanted_;
};
