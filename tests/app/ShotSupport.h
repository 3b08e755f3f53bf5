#pragma once

// What the picture-taking tools share.
#include <QApplication>
#include <QElapsedTimer>

// Lets the window run for the given time, as it would on a screen.
inline void wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}
