#pragma once

#include <functional>
#include <utility>

namespace kit {

// The handle of one listener of a stream (or of any other registration). Move-only; cancels on
// destruction, and cancel() may be called any number of times, also from inside the listener's
// own callbacks. An empty Subscription holds nothing.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel();
    // True until cancel() (it does not know whether the stream has ended since).
    bool isActive() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

}  // namespace kit
