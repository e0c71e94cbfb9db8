#pragma once

#include "kit/async/stream.h"
#include "kit/async/stream_controller.h"
#include "kit/async/stream_operators.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace kit {

namespace detail {

// The state of one heldUntilListened: its subscription to the source, the events that came
// before the first listener, and the listeners it relays to.
template <class T>
struct HeldEvents {
    Subscription upstream;
    std::deque<StreamEvent<T>> held;
    std::size_t maxHeld = 0;
    std::vector<WeakSink<T>> sinks;
    bool takenOver = false;  // a listener came: nothing more is held
    bool released = false;   // the subscription ended (done, or its last listener left)

    void onEvent(StreamEvent<T> event) {
        if (released) return;
        if (event.isDone()) released = true;
        if (!takenOver) {
            held.push_back(std::move(event));
            // The oldest goes first; done stays, so a late listener still learns the end.
            while (held.size() > maxHeld && !held.front().isDone()) held.pop_front();
            return;
        }
        const auto receivers = sinks;
        for (const auto& weak : receivers) withSink(weak, [&](StreamSink<T>& s) { deliver(s, event); });
        if (released) sinks.clear();
    }
    static void deliver(StreamSink<T>& sink, const StreamEvent<T>& event) {
        if (event.data) {
            sink.add(*event.data);
        } else if (event.error) {
            sink.addError(event.error);
        } else {
            sink.close();
        }
    }
    void leave(StreamSink<T>* sink) {
        std::erase_if(sinks, [sink](const WeakSink<T>& weak) {
            auto locked = weak.lock();
            return !locked || locked.get() == sink;
        });
        if (!sinks.empty() || released) return;
        released = true;
        upstream.cancel();
    }
};

}  // namespace detail

// Listens to `source` at once and keeps what it sends until the result's first listener comes,
// who gets those events first, in order, then the live ones. For a source whose producer starts
// on a call that is answered before anyone can listen (a capture): nothing produced in between is
// lost. The result is a broadcast stream; later listeners get only live events. The held
// subscription ends when the last listener leaves (or the source is done); a listener after that
// listens to the source anew. At most `maxHeld` events wait (the oldest are dropped first), and
// dropping every copy of the result before anyone listened ends the subscription.
template <class T>
Stream<T> heldUntilListened(const Stream<T>& source, std::size_t maxHeld) {
    auto state = std::make_shared<detail::HeldEvents<T>>();
    state->maxHeld = std::max<std::size_t>(maxHeld, 1);
    std::weak_ptr<detail::HeldEvents<T>> weak = state;
    state->upstream = source.listen(
        [weak](const T& value) {
            if (auto s = weak.lock()) s->onEvent({value, nullptr});
        },
        [weak](std::exception_ptr error) {
            if (auto s = weak.lock()) s->onEvent({std::nullopt, std::move(error)});
        },
        [weak] {
            if (auto s = weak.lock()) s->onEvent(detail::StreamEvent<T>::done());
        });
    return Stream<T>::create(true, [state, source](const detail::SinkPtr<T>& sink) {
        if (state->released && state->takenOver) {
            detail::WeakSink<T> weakSink = sink;
            sink->addResource(source.listen([weakSink](const T& v) { detail::withSink(weakSink, [&](StreamSink<T>& s) { s.add(v); }); },
                                            detail::forwardErrors(weakSink), detail::closeOnDone(weakSink)));
            return;
        }
        const bool first = !std::exchange(state->takenOver, true);
        if (first) {
            auto held = std::move(state->held);
            state->held.clear();
            for (const auto& event : held) {
                if (!sink->isActive()) break;
                detail::HeldEvents<T>::deliver(*sink, event);
            }
        }
        if (!sink->isActive() || state->released) return;
        state->sinks.push_back(sink);
        sink->addResource(Subscription([state, raw = sink.get()] { state->leave(raw); }));
    });
}

}  // namespace kit
