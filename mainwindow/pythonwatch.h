// Keeps the window alive while a file's own Python runs long, and lets the
// user stop it from a box that comes after a moment.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <memory>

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
    bool running(double seconds);
    void ended();
    void showBox();
    void closeBox();
    bool insideBox(QObject* object) const;
    // The stop stands until the program waits for the user again.
    void clearStopWhenIdle();
    void install();

    QWidget* window_;
    std::shared_ptr<BoxService> boxes_;
    QPointer<QMessageBox> box_;
    bool stopAsked_ = false;
    bool clearPending_ = false;
};
