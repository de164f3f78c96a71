// Presses the stop box of a window's watch over long-running Python as a
// user would, once the box has come, and keeps what it saw meanwhile.
#pragma once

#include "mainwindow/Orvell.h"
#include "mainwindow/pythonwatch.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>

class PythonStopper : public QObject {
public:
    explicit PythonStopper(Orvell& window) : window_(window)
    {
        clock_.start();
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }
    // Called while Python still runs, before the stop is pressed.
    std::function<void()> whileRunning;
    // Seconds from the start to the first box; -1 while none came.
    double firstBoxAfter = -1;
    int presses = 0;
    QString boxText;
    QString buttonText;
    // Starts the clock again (a later Python call is timed on its own).
    void restart() { clock_.restart(); }

private:
    void tick()
    {
        QMessageBox* box = window_.pythonWatch ? window_.pythonWatch->stopBox() : nullptr;
        if (!box)
            return;
        if (presses == 0)
            firstBoxAfter = clock_.elapsed() / 1000.0;
        boxText = box->text();
        if (whileRunning)
            whileRunning();
        auto* stop = box->findChild<QAbstractButton*>(QStringLiteral("stopPython"));
        if (stop) {
            buttonText = stop->text();
            ++presses;
            stop->click();
        }
    }

    Orvell& window_;
    QElapsedTimer clock_;
    QTimer timer_;
};
