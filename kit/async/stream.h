#pragma once

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/subscription.h"

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kit {

// The callbacks of one listener. An empty onError sends errors to the current error hook
// (reportError); an exception thrown by a callback is reported there too and never reaches the
// code that added the event.
template <class T>
struct StreamListener {
    std::function<void(const T&)> onData;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onDone;
};

namespace detail {

template <class F, class... Args>
void invokeReporting(const F& callback, Args&&... args) noexcept {
    if (!callback) return;
    try {
        callback(std::forward<Args>(args)...);
    } catch (...) {
        reportError(std::current_exception());
    }
}

template <class T>
void deliverError(const StreamListener<T>& listener, std::exception_ptr error) noexcept {
    if (listener.onError) {
        invokeReporting(listener.onError, std::move(error));
    } else {
        reportError(std::move(error));
    }
}

template <class T>
class StreamSource {
public:
    virtual ~StreamSource() = default;
    virtual bool isBroadcast() const = 0;
    virtual Subscription listen(StreamListener<T> listener) = 0;
};

[[noreturn]] void throwAlreadyListened();

}  // namespace detail

// The receiving end of one listen of a stream made by Stream::create (and by the operators):
// add(), addError() and close() reach that listener only. After close() or the listener's cancel
// the sink is inactive and drops everything. Resources (upstream subscriptions, timers) added
// with addResource() are released on close or cancel; one added to an inactive sink is released
// at once.
template <class T>
class StreamSink {
public:
    explicit StreamSink(StreamListener<T> listener) : listener_(std::move(listener)) {}
    StreamSink(const StreamSink&) = delete;
    StreamSink& operator=(const StreamSink&) = delete;

    bool isActive() const { return active_; }

    void add(const T& value) {
        if (active_) detail::invokeReporting(listener_.onData, value);
    }
    void addError(std::exception_ptr error) {
        if (active_) detail::deliverError(listener_, std::move(error));
    }
    void close() {
        if (!active_) return;
        cancel();
        detail::invokeReporting(listener_.onDone);
    }
    // Stops delivery and releases the resources. The callbacks stay alive: cancel may be called
    // from inside one of them.
    void cancel() {
        active_ = false;
        auto resources = std::move(resources_);
        resources.clear();
    }
    void addResource(Subscription resource) {
        if (active_) {
            resources_.push_back(std::move(resource));
        } else {
            resource.cancel();
        }
    }

private:
    StreamListener<T> listener_;
    std::vector<Subscription> resources_;
    bool active_ = true;
};

// A push-based stream of T: data events, error events and at most one done event, delivered
// synchronously on the thread that adds them. Single-listener streams accept one listen in their
// life; a second fails with StateError "Stream has already been listened to.". Broadcast
// streams accept any number of listeners. A Stream is a cheap handle; copies share the source.
// Hot sources are StreamController and the subjects; Stream::create and the operators
// (stream_operators.h) make cold streams that run their work once per listen.
template <class T>
class Stream {
public:
    using value_type = T;
    using Start = std::function<void(const std::shared_ptr<StreamSink<T>>&)>;

    // An empty stream: a listener gets done at once.
    Stream() : Stream(empty()) {}
    explicit Stream(std::shared_ptr<detail::StreamSource<T>> source) : source_(std::move(source)) {}

    Subscription listen(StreamListener<T> listener) const { return source_->listen(std::move(listener)); }
    Subscription listen(std::function<void(const T&)> onData, std::function<void(std::exception_ptr)> onError = {},
                        std::function<void()> onDone = {}) const {
        return listen(StreamListener<T>{std::move(onData), std::move(onError), std::move(onDone)});
    }
    bool isBroadcast() const { return source_->isBroadcast(); }

    // A cold stream: each listen makes a new sink and calls start(sink), which may deliver at
    // once or register resources that deliver later.
    static Stream create(bool broadcast, Start start) {
        return Stream(std::make_shared<ColdSource>(broadcast, std::move(start)));
    }
    static Stream empty() {
        return create(true, [](const std::shared_ptr<StreamSink<T>>& sink) { sink->close(); });
    }
    static Stream fromValues(std::vector<T> values) {
        return create(false, [values = std::move(values)](const std::shared_ptr<StreamSink<T>>& sink) {
            for (const T& value : values) sink->add(value);
            sink->close();
        });
    }
    static Stream value(T value) { return fromValues({std::move(value)}); }
    static Stream error(std::exception_ptr error) {
        return create(false, [error](const std::shared_ptr<StreamSink<T>>& sink) {
            sink->addError(error);
            sink->close();
        });
    }
    // Never delivers anything.
    static Stream never() {
        return create(true, [](const std::shared_ptr<StreamSink<T>>&) {});
    }

private:
    class ColdSource final : public detail::StreamSource<T> {
    public:
        ColdSource(bool broadcast, Start start) : broadcast_(broadcast), start_(std::move(start)) {}
        bool isBroadcast() const override { return broadcast_; }
        Subscription listen(StreamListener<T> listener) override {
            if (!broadcast_ && std::exchange(listened_, true)) detail::throwAlreadyListened();
            auto sink = std::make_shared<StreamSink<T>>(std::move(listener));
            start_(sink);
            return Subscription([sink] { sink->cancel(); });
        }

    private:
        bool broadcast_;
        bool listened_ = false;
        Start start_;
    };

    std::shared_ptr<detail::StreamSource<T>> source_;
};

}  // namespace kit
