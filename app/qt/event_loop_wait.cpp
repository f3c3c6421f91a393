// SPDX-License-Identifier: MIT
#include "app/qt/event_loop_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace krt40 {

void WaitInEventLoop(std::chrono::milliseconds interval) {
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(interval);
    loop.exec();
    // Once the application is quitting, nested loops return at once; the poll cadence must hold.
    const qint64 left = interval.count() - elapsed.elapsed();
    if (left > 0) {
        QThread::msleep(static_cast<unsigned long>(left));
    }
    QCoreApplication::processEvents();
}

}  // namespace krt40
