#pragma once

#include <QApplication>
#include <QElapsedTimer>

// Lets the program run (timers, link deliveries, painting) for about ms milliseconds.
inline void processEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}
