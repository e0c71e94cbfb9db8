#pragma once

#include "kit/async/stream_controller.h"

namespace kit {

// A broadcast stream that remembers its latest event: a new listener first receives the latest
// value (or the latest error, when that came last), synchronously inside listen(), then the live
// events; after close it receives the latest event and done. Copies share state.
template <class T>
class BehaviorSubject : public StreamController<T> {
public:
    BehaviorSubject() : StreamController<T>(StreamKind::Broadcast), latest_(std::make_shared<Latest>()) {
        this->setReplay(
            [latest = latest_] {
                std::vector<detail::StreamEvent<T>> events;
                if (latest->error) {
                    events.push_back({std::nullopt, latest->error});
                } else if (latest->value) {
                    events.push_back({latest->value, nullptr});
                }
                return events;
            },
            [latest = latest_](const detail::StreamEvent<T>& event) {
                if (event.data) latest->value = event.data;
                if (!event.isDone()) latest->error = event.error;
            });
    }
    explicit BehaviorSubject(T seed) : BehaviorSubject() { latest_->value = std::move(seed); }

    // The latest value delivered (kept when an error came after it); nullopt before the first.
    const std::optional<T>& value() const { return latest_->value; }
    bool hasValue() const { return latest_->value.has_value(); }

private:
    struct Latest {
        std::optional<T> value;
        std::exception_ptr error;
    };

    std::shared_ptr<Latest> latest_;
};

}  // namespace kit
