#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <utility>

namespace kit::testing {

// Opened by hand in a test: stands in for the network a transaction that awaits waits for
// (through SqlDatabase::outside), so that the test can act while it is suspended.
struct Gate {
    std::coroutine_handle<> waiter;
    bool opened = false;
    void open() {
        opened = true;
        if (auto h = std::exchange(waiter, {})) h.resume();
    }
    struct Awaiter {
        Gate* gate;
        bool await_ready() const noexcept { return gate->opened; }
        void await_suspend(std::coroutine_handle<> h) { gate->waiter = h; }
        void await_resume() const noexcept {}
    };
    QCoro::Task<> wait() { co_await Awaiter{this}; }
};

}  // namespace kit::testing
