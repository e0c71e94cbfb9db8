#pragma once

// Shared by the benchmark programs that talk to another process through Qt's event loop.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace bench {

// Runs this thread's event loop, waiting for events as an application's loop does, until
// `done` holds or the time is up. A coarse timer wakes the loop now and then for the deadline.
template <class F>
bool pumpUntil(F done, int timeoutMs) {
    static QTimer* ticker = [] {
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->start(100);
        return timer;
    }();
    (void)ticker;
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace bench
