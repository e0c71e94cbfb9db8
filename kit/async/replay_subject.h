#pragma once

#include "kit/async/stream_controller.h"

#include <deque>

namespace kit {

// A broadcast stream that replays the events delivered so far (data and errors, in order) to
// each new listener, synchronously inside listen(), then delivers the live ones. With maxSize
// only the latest maxSize events are kept. Copies share state.
template <class T>
class ReplaySubject : public StreamController<T> {
    using Event = detail::StreamEvent<T>;

public:
    explicit ReplaySubject(std::optional<std::size_t> maxSize = std::nullopt)
        : StreamController<T>(StreamKind::Broadcast), history_(std::make_shared<History>()) {
        history_->maxSize = maxSize;
        this->setReplay(
            [history = history_] { return std::vector<Event>(history->events.begin(), history->events.end()); },
            [history = history_](const Event& event) {
                if (event.isDone()) return;
                history->events.push_back(event);
                while (history->maxSize && history->events.size() > *history->maxSize) history->events.pop_front();
            });
    }

    // The values kept for replay, oldest first.
    std::vector<T> values() const {
        std::vector<T> out;
        for (const Event& event : history_->events) {
            if (event.data) out.push_back(*event.data);
        }
        return out;
    }

private:
    struct History {
        std::optional<std::size_t> maxSize;
        std::deque<Event> events;
    };

    std::shared_ptr<History> history_;
};

}  // namespace kit
