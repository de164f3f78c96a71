// Closed child windows, deleted from the main loop.
#include "mainwindow/closedwindows.h"

#include "macro/pyengine.h"

#include <QEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// A child of the window: its timers end with the window, however it goes.
class ClosedWindowReaper : public QObject {
public:
    // The loop the window opens from is the one it goes in; before the main
    // loop (start-up, tests) the first loop counts as the main one.
    explicit ClosedWindowReaper(QWidget* window)
        : QObject(window), window_(window), level_(std::max(QThread::currentThread()->loopLevel(), 1))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Whether the close was taken shows once it has been handled.
        if (event->type() == QEvent::Close)
            QTimer::singleShot(0, this, [this] { reap(); });
        return false;
    }

private:
    void reap()
    {
        if (window_->isVisible())
            return;
        // A window closed inside a loop that its own slot may have started
        // (a run from the macro editor, a box) is deleted when that loop
        // has ended, never under it.
        if (QThread::currentThread()->loopLevel() > level_ || orv::PythonWatchRunning()) {
            QTimer::singleShot(100, this, [this] { reap(); });
            return;
        }
        window_->deleteLater();
    }

    QWidget* window_;
    int level_;
};

} // namespace

void freeWhenClosed(QWidget* window)
{
    if (window)
        new ClosedWindowReaper(window);
}
