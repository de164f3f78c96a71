// The window's side of the watch over a file's long-running Python: events
// pumped between bytecodes with the user's input held back, and the stop box.
#include "mainwindow/pythonwatch.h"

#include "macro/pyengine.h"
#include "mainwindow/boxservice.h"
#include "runs/runtexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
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
    if (seconds >= kBoxAfter && !box_)
        showBox();
    // Paints, resizes and the stop box go on; whatever the user does to the
    // windows meanwhile would start Python or change a file under it.
    qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    qApp->removeEventFilter(this);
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
    if (!stopAsked_)
        return;
    stopAsked_ = false;
    clearStopWhenIdle();
}

void PythonStopWatch::clearStopWhenIdle()
{
    // Inside a box's or a run's own loop the operation that was stopped has
    // not ended yet.
    clearPending_ = true;
    QTimer::singleShot(50, this, [this] {
        if (QThread::currentThread()->loopLevel() > 1 || orv::PythonWatchRunning()) {
            clearStopWhenIdle();
            return;
        }
        clearPending_ = false;
        orv::ClearPythonStop();
    });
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
    QPushButton* stop = box->addButton(QStringLiteral("Stop"), QMessageBox::RejectRole);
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
    // Only a close or the user's input is held back. Other events come also
    // while the box itself is being destroyed, when it must not be touched.
    const bool close = event->type() == QEvent::Close;
    if (!close && !userInput(event->type()))
        return false;
    if (insideBox(watched))
        return false;
    if (close) {
        // Closing waits for Python: the box comes at once.
        event->ignore();
        if (!box_)
            showBox();
        return true;
    }
    return true;
}
