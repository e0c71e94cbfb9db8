#pragma once

#include "kit/async/stream.h"
#include "kit/async/stream_controller.h"
#include "kit/async/subscription.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace quillane {

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
}  // namespace detail

// Joins a stream of change events with live sources into one consistent value. The events are
// subscribed before the initial reads and held back until every live source has delivered once;
// then they are applied, in order, and one value is emitted that reflects all of them. From then
// on every value sent is emitted at once. Cancelling the output's listener cancels every source
// and closes the output; nothing is emitted after that, and subscriptions asked for by a start
// still running are not made. Sources' errors and ends do not reach the output.
template <class T>
class WatchEventStreamCombiner : public std::enable_shared_from_this<WatchEventStreamCombiner<T>> {
public:
    // start runs once, when the output is listened to.
    static std::shared_ptr<WatchEventStreamCombiner> create(std::function<void()> start) {
        auto combiner = std::shared_ptr<WatchEventStreamCombiner>(new WatchEventStreamCombiner());
        std::weak_ptr<WatchEventStreamCombiner> weak = combiner;
        combiner->output_.setOnListen(std::move(start));
        combiner->output_.setOnCancel([weak] {
            if (auto self = weak.lock()) self->cancel();
        });
        return combiner;
    }

    // Listened to once. The stream keeps the combiner and `owner` (the watch state, whose start
    // should hold it weakly) alive.
    kit::Stream<T> stream(std::shared_ptr<void> owner = {}) {
        auto self = this->shared_from_this();
        return kit::Stream<T>::create(false, [self, owner](const std::shared_ptr<kit::StreamSink<T>>& sink) {
            std::weak_ptr<kit::StreamSink<T>> weak = sink;
            sink->addResource(self->output_.stream().listen([weak](const T& value) {
                if (auto live = weak.lock()) live->add(value);
            }));
            // The listener keeps the watch (and so its handlers) alive until it cancels.
            sink->addResource(kit::Subscription([self, owner] { self->cancel(); }));
        });
    }

    bool isCancelled() const { return cancelled_; }

    template <class E>
    void addEventSubscription(kit::Stream<E> events, std::function<void(const E&)> handler) {
        if (cancelled_) return;
        auto entry = std::make_shared<EventEntry<E>>();
        entry->handler = std::move(handler);
        std::weak_ptr<WatchEventStreamCombiner> weak = this->weak_from_this();
        entry->subscription = events.listen([weak, entry](const E& event) {
            auto self = weak.lock();
            if (!self || self->cancelled_) return;
            if (self->started_) {
                entry->handler(event);
            } else {
                entry->buffer.push_back(event);
            }
        });
        flushers_.push_back([entry] {
            auto buffered = std::exchange(entry->buffer, {});
            for (const auto& event : buffered) entry->handler(event);
        });
        cancels_.push_back([entry] { entry->subscription.cancel(); });
    }

    template <class V>
    void addStreamSubscription(kit::Stream<V> stream, std::function<void(const V&)> handler) {
        if (cancelled_) return;
        auto delivered = std::make_shared<bool>(false);
        delivered_.push_back(delivered);
        auto subscription = std::make_shared<kit::Subscription>();
        cancels_.push_back([subscription] { subscription->cancel(); });
        std::weak_ptr<WatchEventStreamCombiner> weak = this->weak_from_this();
        *subscription = stream.listen([weak, delivered, handler = std::move(handler)](const V& value) {
            auto self = weak.lock();
            if (!self || self->cancelled_) return;
            handler(value);
            if (!std::exchange(*delivered, true)) self->maybeStart();
        });
    }

    // A condition of the start besides the live sources' first values (the watch's own reads,
    // asked for beside them): the start waits until the returned call has run too.
    std::function<void()> addGate() {
        auto delivered = std::make_shared<bool>(false);
        delivered_.push_back(delivered);
        std::weak_ptr<WatchEventStreamCombiner> weak = this->weak_from_this();
        return [weak, delivered] {
            auto self = weak.lock();
            if (!self || self->cancelled_) return;
            if (!std::exchange(*delivered, true)) self->maybeStart();
        };
    }

    void sendData(const T& value) {
        if (cancelled_) return;
        if (started_) {
            output_.add(value);
            return;
        }
        if constexpr (detail::IsOptional<T>::value) {
            if (!value) {
                pending_.reset();
                return;
            }
        }
        pending_ = value;
    }

    void maybeStart() {
        if (cancelled_ || started_) return;
        for (const auto& delivered : delivered_) {
            if (!*delivered) return;
        }
        for (const auto& flush : flushers_) flush();
        started_ = true;
        if (auto value = std::exchange(pending_, std::nullopt)) output_.add(*value);
    }

private:
    template <class E>
    struct EventEntry {
        std::function<void(const E&)> handler;
        std::deque<E> buffer;
        kit::Subscription subscription;
    };

    WatchEventStreamCombiner() = default;

    void cancel() {
        if (std::exchange(cancelled_, true)) return;
        auto cancels = std::exchange(cancels_, {});
        for (const auto& cancelOne : cancels) cancelOne();
        flushers_.clear();
        output_.close();
    }

    kit::StreamController<T> output_{kit::StreamKind::SingleListener};
    std::vector<std::function<void()>> flushers_;
    std::vector<std::function<void()>> cancels_;
    std::vector<std::shared_ptr<bool>> delivered_;
    std::optional<T> pending_;
    bool started_ = false;
    bool cancelled_ = false;
};

}  // namespace quillane
