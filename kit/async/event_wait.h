#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <chrono>

namespace kit {

// For tests that wait on something outside this thread's posted work (a peer process on loopback,
// a sound, X or bus server, another thread): the rounds of the event loop of one wait, without
// spinning. A round sleeps until something arrives (a socket, a posted event, a call from another
// thread), then handles everything pending, as a busy round did (for at most 10 ms of a steady
// stream); it ends at least every 10 ms, so that what no event of this thread signals (another
// process's file, the wait's own deadline) is checked that often. A wait that spun took a core
// from the very processes it waited for.
class EventWait {
public:
    EventWait() { wake_.start(10); }
    void round() {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

private:
    QTimer wake_;
};

// Runs the event loop until `done` holds or `bound` of real time has passed; whether it holds.
// The system's own timers are not waited for here: tests drive them with a FakeClock.
template <class Pred>
bool runEventsUntil(Pred&& done, std::chrono::milliseconds bound) {
    const QDeadlineTimer deadline(bound);
    EventWait wait;
    while (!done() && !deadline.hasExpired()) wait.round();
    return done();
}

}  // namespace kit
