#pragma once

// The engine's one scope of touch long-press interactions: the snapshots, menu registrations and
// data providers of an interaction live until the last part of it that still needs them ends,
// and while any part runs no new long press starts one. Also the placeholder drag a recogniser
// drives while the interaction is being prepared, and the choice of the item under the finger.

#include "ui/zyn_native_extensions/pointer_tracking.h"

#include <QPointF>
#include <QRectF>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace zyn {

class FakeDragSession;

class LongPressSession {
public:
    static LongPressSession& of(kit::EngineInstance& engine);

    // Scopes running now (0: idle; a long press starts an interaction only then).
    int depth() const { return depth_; }

    // Runs `f` inside a scope; the failure of `f` passes on after the scope has closed.
    template <class F>
    auto run(F&& f) -> decltype(f()) {
        ++depth_;
        struct Leave {
            LongPressSession* self;
            ~Leave() { self->leave(); }
        } leave{this};
        return f();
    }

    // Keeps a scope open until `task` ends (also by failing, which passes on). The session goes
    // with its engine, which may end first (its window closed with an interaction open): then
    // there is no scope left to close.
    template <class T>
    QCoro::Task<T> extend(QCoro::Task<T> task) {
        ++depth_;
        const std::weak_ptr<void> alive = alive_;
        std::exception_ptr failure;
        if constexpr (std::is_void_v<T>) {
            try {
                co_await std::move(task);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!alive.expired()) leave();
            if (failure) std::rethrow_exception(failure);
        } else {
            std::optional<T> result;
            try {
                result = co_await std::move(task);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!alive.expired()) leave();
            if (failure) std::rethrow_exception(failure);
            co_return std::move(*result);
        }
    }

    // Runs at the next clean-up: when the last scope closes. A callback registered while a
    // clean-up runs (by a callback, or by a scope a callback opened and closed) waits for the
    // next one.
    void addCleanup(std::function<void()> callback) { cleanups_.push_back(std::move(callback)); }
    std::size_t pendingCleanups() const { return cleanups_.size(); }

    // The drag session that the running interaction hands to a drag area's configuration
    // provider (none when idle; FakeDragSession::create sets it until the clean-up).
    const std::shared_ptr<FakeDragSession>& dragSession() const { return dragSession_; }
    void setDragSession(std::shared_ptr<FakeDragSession> session) { dragSession_ = std::move(session); }

private:
    void leave();
    void cleanup();

    int depth_ = 0;
    bool cleaning_ = false;
    std::shared_ptr<void> alive_ = std::make_shared<int>(0);
    std::vector<std::function<void()>> cleanups_;
    std::shared_ptr<FakeDragSession> dragSession_;
};

// A drag standing in for one still being prepared: what the finger does meanwhile is kept (the
// long press, the release, a cancel; moves are lost) and handed on once the real drag exists.
class DelayedDrag final : public SingleDrag {
public:
    // Starts waiting for the real drag (none: there is none for good).
    static std::shared_ptr<DelayedDrag> start(QCoro::Task<std::shared_ptr<SingleDrag>> real);

    void update(const SingleDragUpdateDetails& details) override;
    void end(const SingleDragEndDetails& details) override;
    void cancel() override;
    void longPressRecognized() override;
    const std::shared_ptr<SingleDrag>& real() const { return real_; }

private:
    QCoro::Task<> prepare(QCoro::Task<std::shared_ptr<SingleDrag>> real);

    std::shared_ptr<SingleDrag> real_;
    bool cancelled_ = false;
    bool longPress_ = false;
    std::optional<SingleDragEndDetails> ended_;
};

// The item a long press at `position` lifts among items covering `rects` (window coordinates):
// the first whose rectangle holds the position (right and bottom edges outside), else the one
// whose centre is nearest, the later one of two at the same distance. None without items.
std::optional<std::size_t> findPrimaryItem(const std::vector<QRectF>& rects, QPointF position);

}  // namespace zyn
