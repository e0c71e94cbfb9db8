#pragma once

#include <functional>

namespace panecraft {

// An optional one-shot action: destroying the handle runs it once (undoing a registration,
// cancelling a timer); detach() throws the action away so the registration stays for good.
class Handle {
public:
    Handle() = default;
    explicit Handle(std::function<void()> action) : action_(std::move(action)) {}
    Handle(Handle&& other) noexcept : action_(std::move(other.action_)) { other.action_ = nullptr; }
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            run();
            action_ = std::move(other.action_);
            other.action_ = nullptr;
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { run(); }

    void detach() { action_ = nullptr; }
    bool is_armed() const { return bool(action_); }

private:
    void run() {
        if (auto action = std::exchange(action_, nullptr)) action();
    }
    std::function<void()> action_;
};

}  // namespace panecraft
