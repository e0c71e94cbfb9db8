#include "kit/async/mutex.h"

#include "kit/async/detached.h"

#include <QTimer>

namespace kit {

Mutex::Mutex() : state_(std::make_shared<State>()) {}

void Mutex::release(const std::shared_ptr<State>& state) {
    if (state->queue.empty()) {
        state->locked = false;
        return;
    }
    // The mutex stays locked until the drain has emptied the queue, so no protect() call can
    // start an action of its own in between and overtake the queued ones.
    QTimer::singleShot(0, [state] { startDetached(drain(state)); });
}

QCoro::Task<> Mutex::drain(std::shared_ptr<State> state) {
    while (!state->queue.empty()) {
        auto entry = std::move(state->queue.front());
        state->queue.pop_front();
        co_await entry();
    }
    state->locked = false;
}

}  // namespace kit
