/*
 * Holds a callback that undoes a registration and passes it along on move, so that one owner at a
 * time can run it.
 */
#pragma once

#include <functional>

namespace kit {

// Ends a listening when destroyed or cancelled; move-only. cancel() is idempotent.
class SqlSubscription {
public:
    SqlSubscription() = default;
    explicit SqlSubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    SqlSubscription(SqlSubscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    SqlSubscription& operator=(SqlSubscription&& other) noexcept {
        if (this != &other) {
            // The listening held so far ends before the other one is taken over.
            cancel();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    SqlSubscription(const SqlSubscription&) = delete;
    SqlSubscription& operator=(const SqlSubscription&) = delete;
    ~SqlSubscription() { cancel(); }

    void cancel() {
        // Emptied before the call, so a callback that reaches cancel() again finds nothing to run.
        if (auto c = std::exchange(cancel_, {})) c();
    }
    bool isActive() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

}  // namespace kit
