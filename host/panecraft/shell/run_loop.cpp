#include "host/panecraft/shell/run_loop.h"

#include "host/panecraft/shell/context.h"
#include "host/panecraft/util/late.h"
#include "kit/async/clock.h"
#include "kit/async/detached.h"

#include <QEventLoop>
#include <QObject>

#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace panecraft {
namespace run_loop_detail {

struct Timer {
    std::int64_t due;  // microseconds on the run loop's clock
    std::function<void()> callback;
};

// Shared by the run loop, its senders and its posted wake-ups. Everything but `mutex`-guarded
// fields is main-thread only.
struct State : std::enable_shared_from_this<State> {
    std::mutex mutex;
    std::deque<std::function<void()>> callbacks;
    std::unordered_map<std::uint64_t, Timer> timers;
    // Receives the posted wake-ups on the main thread; cleared (under the mutex) at the end.
    QObject* wake_target = nullptr;
    bool wake_posted = false;
    bool ended = false;
    bool stopped = false;

    // Main thread only. Due instants are monotonic microseconds: the steady clock, unless a test
    // has made a fake clock current (then that clock's time, which only moves when told).
    kit::Clock* clock = nullptr;
    kit::TimerFactory* timer_factory = nullptr;
    std::shared_ptr<kit::Timer> armed;
    std::unique_ptr<QObject> target;
    QEventLoop* loop = nullptr;

    std::int64_t now() const {
        if (!clock) {
            using namespace std::chrono;
            return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
        }
        return clock->nowMicros();
    }

    void post_wake_locked() {
        if (wake_posted || !wake_target) return;
        wake_posted = true;
        QMetaObject::invokeMethod(
            wake_target, [weak = weak_from_this()] {
                if (auto self = weak.lock()) self->poll();
            },
            Qt::QueuedConnection);
    }

    // Re-arms the one timer for the earliest future work; work due now gets a posted wake-up,
    // which runs on the next pass of the event loop. Main thread.
    void rearm() {
        std::unique_lock lock(mutex);
        if (armed) {
            armed->cancel();
            armed.reset();
        }
        if (ended || stopped) return;
        if (!callbacks.empty()) {
            post_wake_locked();
            return;
        }
        if (timers.empty()) return;
        std::int64_t earliest = INT64_MAX;
        for (const auto& [handle, timer] : timers) earliest = std::min(earliest, timer.due);
        const std::int64_t now = this->now();
        if (earliest <= now) {
            post_wake_locked();
            return;
        }
        lock.unlock();
        armed = timer_factory->startTimer(std::chrono::microseconds(earliest - now), [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->poll();
        });
    }

    void poll() {
        std::vector<std::function<void()>> due_callbacks;
        std::vector<std::function<void()>> due_timers;
        {
            std::lock_guard lock(mutex);
            wake_posted = false;
            if (ended || stopped) return;
            const std::int64_t now = this->now();
            for (auto it = timers.begin(); it != timers.end();) {
                if (it->second.due <= now) {
                    due_timers.push_back(std::move(it->second.callback));
                    it = timers.erase(it);
                } else {
                    ++it;
                }
            }
            due_callbacks.assign(std::make_move_iterator(callbacks.begin()), std::make_move_iterator(callbacks.end()));
            callbacks.clear();
        }
        for (auto& callback : due_callbacks) run_guarded(callback);
        for (auto& callback : due_timers) run_guarded(callback);
        rearm();
    }

    static void run_guarded(std::function<void()>& callback) {
        try {
            callback();
        } catch (...) {
            kit::reportError(std::current_exception());
        }
    }
};

}  // namespace run_loop_detail

using run_loop_detail::State;

void PlatformRunLoopSender::send(std::function<void()> callback) const {
    std::unique_lock lock(state_->mutex);
    if (state_->ended || state_->stopped) {
        lock.unlock();
        return;  // `callback` is destroyed here, on the thread that made it
    }
    state_->callbacks.push_back(std::move(callback));
    state_->post_wake_locked();
}

PlatformRunLoop::PlatformRunLoop() : state_(std::make_shared<State>()) {
    // The wall clock may jump; only an injected clock replaces the steady one.
    kit::Clock* current = &kit::currentClock();
    state_->clock = dynamic_cast<kit::SystemClock*>(current) ? nullptr : current;
    state_->timer_factory = &kit::currentTimers();
    state_->target = std::make_unique<QObject>();
    state_->wake_target = state_->target.get();
}

PlatformRunLoop::~PlatformRunLoop() {
    std::deque<std::function<void()>> callbacks;
    std::unordered_map<std::uint64_t, run_loop_detail::Timer> timers;
    {
        std::lock_guard lock(state_->mutex);
        state_->ended = true;
        state_->wake_target = nullptr;
        callbacks.swap(state_->callbacks);
        timers.swap(state_->timers);
    }
    if (state_->armed) state_->armed->cancel();
    state_->armed.reset();
    // Destroys posted wake-ups still queued for the target.
    state_->target.reset();
    // `callbacks` and `timers` are destroyed here, on the main thread.
}

std::uint64_t PlatformRunLoop::schedule(std::chrono::microseconds delay, std::function<void()> callback) {
    const std::uint64_t handle = next_handle_++;
    {
        std::lock_guard lock(state_->mutex);
        const std::int64_t now = state_->now();
        // A delay too large to add saturates: the timer is then never due in practice.
        const std::int64_t due = delay.count() > INT64_MAX - now ? INT64_MAX : now + delay.count();
        state_->timers.emplace(handle, run_loop_detail::Timer{due, std::move(callback)});
    }
    state_->rearm();
    return handle;
}

void PlatformRunLoop::unschedule(std::uint64_t handle) {
    std::function<void()> cancelled;
    {
        std::lock_guard lock(state_->mutex);
        if (auto found = state_->timers.find(handle); found != state_->timers.end()) {
            cancelled = std::move(found->second.callback);
            state_->timers.erase(found);
        }
    }
    cancelled = nullptr;  // destroyed outside the lock
    state_->rearm();
}

void PlatformRunLoop::run() {
    QEventLoop loop;
    state_->loop = &loop;
    if (!state_->stopped) loop.exec();
    state_->loop = nullptr;
}

void PlatformRunLoop::stop() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopped = true;
    }
    if (state_->armed) state_->armed->cancel();
    state_->armed.reset();
    if (state_->loop) state_->loop->exit(0);
}

void PlatformRunLoop::poll() { state_->poll(); }

RunLoop::RunLoop(Context context) : platform_(std::make_shared<PlatformRunLoop>()), context_(std::move(context)) {}

Handle RunLoop::schedule(std::chrono::microseconds delay, std::function<void()> callback) const {
    const std::uint64_t handle = platform_->schedule(delay, std::move(callback));
    return Handle([weak = std::weak_ptr<PlatformRunLoop>(platform_), handle] {
        if (auto platform = weak.lock()) platform->unschedule(handle);
    });
}

void RunLoop::run() const {
    auto context = context_.get();
    if (!context) fatal("RunLoop::run without a live context");
    std::optional<CurrentContextHandle> current;
    current.emplace(context->set_as_current());
    context.reset();
    if (on_started_) schedule(std::chrono::microseconds(0), std::exchange(on_started_, nullptr)).detach();
    // Keep the platform run loop alive while it runs, even if the context ends inside it.
    auto platform = platform_;
    platform->run();
}

void RunLoop::stop() const { platform_->stop(); }

void RunLoop::spawn(std::function<QCoro::Task<>()> make) const {
    new_sender().send([make = std::move(make)] { kit::startDetached(make()); });
}

void spawn(std::function<QCoro::Task<>()> make) {
    auto context = Context::current();
    if (!context) fatal("spawn without a current context");
    (*context)->run_loop.borrow()->spawn(std::move(make));
}

}  // namespace panecraft
