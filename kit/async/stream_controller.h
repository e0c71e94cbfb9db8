#pragma once

#include "kit/async/stream.h"

#include <deque>
#include <optional>

namespace kit {

namespace detail {

[[noreturn]] void throwAddAfterClose();
[[noreturn]] void throwNullError();

// One event of a stream: data, an error or done.
template <class T>
struct StreamEvent {
    std::optional<T> data;
    std::exception_ptr error;

    bool isDone() const { return !data && !error; }

    static StreamEvent done() { return {}; }
    void deliverTo(const StreamListener<T>& listener) const {
        if (data) {
            invokeReporting(listener.onData, *data);
        } else if (error) {
            deliverError(listener, error);
        } else {
            invokeReporting(listener.onDone);
        }
    }
};

// The shared state behind a StreamController and the subjects.
//
// Delivery is synchronous but never re-entrant: an event added while another is being delivered
// (by a listener, say) waits in a queue and goes out after it, so every listener sees the same
// order. Each event goes to the listeners present when its delivery starts: a listener added
// meanwhile does not get it, and one cancelled meanwhile (itself or another) gets nothing more.
template <class T>
class ControllerState final : public StreamSource<T>, public std::enable_shared_from_this<ControllerState<T>> {
public:
    using Event = StreamEvent<T>;

    explicit ControllerState(bool broadcast) : broadcast_(broadcast) {}

    bool isBroadcast() const override { return broadcast_; }
    bool isClosed() const { return closed_; }
    bool hasListener() const { return !listeners_.empty(); }

    std::function<void()> onListen;  // the listener count went from 0 to 1
    std::function<void()> onCancel;  // the listener count went back to 0 (cancel or done)
    // Events a new listener receives first, before any live event (the subjects' replay), and
    // the hook that sees each event as its delivery starts (where the subjects remember it, so a
    // listener that joins during a delivery gets each event exactly once: replayed or live).
    std::function<std::vector<Event>()> replay;
    std::function<void(const Event&)> record;

    Subscription listen(StreamListener<T> listener) override {
        if (!broadcast_ && std::exchange(listened_, true)) throwAlreadyListened();
        auto entry = std::make_shared<Entry>(Entry{std::move(listener)});
        if (replay) {
            for (const Event& event : replay()) deliverToEntry(*entry, event);
        }
        if (closed_ && broadcast_) {
            deliverToEntry(*entry, Event::done());
            return Subscription();
        }
        if (!entry->active) return Subscription();
        listeners_.push_back(entry);
        if (listeners_.size() == 1) invokeReporting(onListen);
        if (!buffered_.empty()) {
            // A single-listener stream keeps what was added before its listener came.
            for (auto& event : buffered_) pending_.push_back(std::move(event));
            buffered_.clear();
            drain();
        }
        return Subscription([weak = this->weak_from_this(), entry] {
            if (auto self = weak.lock()) self->remove(entry);
        });
    }

    void add(Event event) {
        if (closed_) throwAddAfterClose();
        if (event.isDone()) closed_ = true;
        if (!broadcast_ && !listened_) {
            buffered_.push_back(std::move(event));
            return;
        }
        pending_.push_back(std::move(event));
        if (!delivering_) drain();
    }

private:
    struct Entry {
        StreamListener<T> listener;
        bool active = true;
    };

    static void deliverToEntry(Entry& entry, const Event& event) {
        if (!entry.active) return;
        if (event.isDone()) entry.active = false;
        event.deliverTo(entry.listener);
    }

    void drain() {
        auto keepAlive = this->shared_from_this();
        delivering_ = true;
        while (!pending_.empty()) {
            const Event event = std::move(pending_.front());
            pending_.pop_front();
            if (record) record(event);
            const auto receivers = listeners_;
            if (event.isDone()) listeners_.clear();
            for (const auto& entry : receivers) deliverToEntry(*entry, event);
            if (event.isDone() && !receivers.empty()) invokeReporting(onCancel);
        }
        delivering_ = false;
    }

    void remove(const std::shared_ptr<Entry>& entry) {
        if (!entry->active) return;
        entry->active = false;
        // Not found when done is being delivered: that delivery reports the last cancel itself.
        if (std::erase(listeners_, entry) > 0 && listeners_.empty()) invokeReporting(onCancel);
    }

    bool broadcast_;
    bool listened_ = false;
    bool closed_ = false;
    bool delivering_ = false;
    std::vector<std::shared_ptr<Entry>> listeners_;
    std::deque<Event> pending_;
    std::deque<Event> buffered_;
};

}  // namespace detail

enum class StreamKind { SingleListener, Broadcast };

// The producing side of a hot stream: add(), addError() and close() go to the current
// listeners of stream(). A single-listener controller keeps the events added before its one
// listener arrives; a broadcast controller drops events while nobody listens. Adding after
// close() fails with StateError "Cannot add new events after calling close"; close() twice is
// harmless. onListen/onCancel run when the first listener arrives and when the last one leaves
// (by cancel or after done), so a source can start and stop its work lazily. Copies share state.
template <class T>
class StreamController {
public:
    explicit StreamController(StreamKind kind = StreamKind::SingleListener, std::function<void()> onListen = {},
                              std::function<void()> onCancel = {})
        : state_(std::make_shared<detail::ControllerState<T>>(kind == StreamKind::Broadcast)) {
        state_->onListen = std::move(onListen);
        state_->onCancel = std::move(onCancel);
    }

    Stream<T> stream() const { return Stream<T>(state_); }

    void add(T value) { state_->add({std::move(value), nullptr}); }
    void addError(std::exception_ptr error) {
        if (!error) detail::throwNullError();
        state_->add({std::nullopt, std::move(error)});
    }
    void close() {
        if (!state_->isClosed()) state_->add(detail::StreamEvent<T>::done());
    }

    bool isClosed() const { return state_->isClosed(); }
    bool hasListener() const { return state_->hasListener(); }
    void setOnListen(std::function<void()> hook) { state_->onListen = std::move(hook); }
    void setOnCancel(std::function<void()> hook) { state_->onCancel = std::move(hook); }

protected:
    void setReplay(std::function<std::vector<detail::StreamEvent<T>>()> replay,
                   std::function<void(const detail::StreamEvent<T>&)> record) {
        state_->replay = std::move(replay);
        state_->record = std::move(record);
    }

private:
    std::shared_ptr<detail::ControllerState<T>> state_;
};

}  // namespace kit
