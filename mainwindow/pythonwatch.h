// Keeps the window alive while a file's own Python runs long, and lets the
// user stop it from a box that comes after a moment.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The user's input to a window other than the box, kept for when Python ends.
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    bool running(double seconds);
    void ended();
    void showBox();
    void closeBox();
    bool insideBox(QObject* object) const;
    // The stop stands while the operation it failed goes on: until the event
    // loop that started that operation turns again.
    void clearStopWhenIdle();
    void install();
    void hold(QObject* receiver, const QEvent* event);
    // What was held goes on to its windows once no watched call runs.
    void replayLater();
    void replay();

    QWidget* window_;
    std::shared_ptr<BoxService> boxes_;
    QPointer<QMessageBox> box_;
    bool stopAsked_ = false;
    bool clearPending_ = false;
    int clearTries_ = 0;
    // The event loop level the watched call was started from, and the one of a stop.
    int callLevel_ = 0;
    int stopLevel_ = 0;
    std::vector<Held> held_;
    // A close asked meanwhile, carried out once its loop level is back.
    QPointer<QObject> closeAsked_;
    int closeLevel_ = 0;
    bool replayPending_ = false;
};
