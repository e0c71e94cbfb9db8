#pragma once

#include "host/panecraft/shell/context_ref.h"
#include "host/panecraft/util/handle.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace panecraft {

namespace run_loop_detail {
struct State;
}

// Runs callbacks on the main thread from any thread, as soon as possible.
class PlatformRunLoopSender {
public:
    explicit PlatformRunLoopSender(std::shared_ptr<run_loop_detail::State> state) : state_(std::move(state)) {}
    // Queues the callback for the next pass of the main run loop. After the run loop has ended the
    // callback is dropped at once, on the calling thread.
    void send(std::function<void()> callback) const;

private:
    std::shared_ptr<run_loop_detail::State> state_;
};

// The main thread's scheduler over Qt's event loop: one precise timer armed for the earliest
// pending work, a thread-safe queue of sent callbacks, and the loop itself. Each pass runs the
// work that was due when it started; work added meanwhile waits for the next pass.
class PlatformRunLoop {
public:
    PlatformRunLoop();
    // Ends the run loop on the main thread: every callback and timer still pending is destroyed
    // here, so none is ever destroyed on a worker thread that holds the last sender.
    ~PlatformRunLoop();
    PlatformRunLoop(const PlatformRunLoop&) = delete;
    PlatformRunLoop& operator=(const PlatformRunLoop&) = delete;

    std::uint64_t schedule(std::chrono::microseconds delay, std::function<void()> callback);
    void unschedule(std::uint64_t handle);
    // Runs the event loop until stop().
    void run();
    // Leaves the event loop; nothing scheduled or sent runs any more afterwards.
    void stop();
    PlatformRunLoopSender new_sender() const { return PlatformRunLoopSender(state_); }
    // Runs one pass of due work (used where a platform loop holds the main thread).
    void poll();

private:
    std::shared_ptr<run_loop_detail::State> state_;
    std::uint64_t next_handle_ = 1;
};

class RunLoop {
public:
    explicit RunLoop(Context context);

    // Runs the callback once on the main thread after the delay (zero: on the next pass), never
    // inside schedule. Dropping the handle first cancels it; detach() keeps it.
    Handle schedule(std::chrono::microseconds delay, std::function<void()> callback) const;
    // Blocks in the event loop with the context current until the loop is stopped.
    void run() const;
    void stop() const;
    PlatformRunLoopSender new_sender() const { return platform_->new_sender(); }
    // Starts the task from a posted callback on a later pass (tasks start eagerly, so the task is
    // made there by `make`). Errors go to the current error hook. Nobody waits for it.
    void spawn(std::function<QCoro::Task<>()> make) const;
    PlatformRunLoop& platform_run_loop() const { return *platform_; }

    // Called once the event loop has started (the application delegate's launch callbacks).
    void set_on_started(std::function<void()> callback) { on_started_ = std::move(callback); }

private:
    std::shared_ptr<PlatformRunLoop> platform_;
    Context context_;
    mutable std::function<void()> on_started_;
};

// Spawns on the run loop of the calling thread's current context; calling it without one is a
// programming error.
void spawn(std::function<QCoro::Task<>()> make);

}  // namespace panecraft
