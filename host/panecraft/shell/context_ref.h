#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace panecraft {

class ContextImpl;
class Context;
class CurrentContextHandle;

// A strong reference to the shell context. The host keeps the only long-lived one while the run
// loop runs; when the last one goes, every engine is shut down and the parts are destroyed.
class ContextRef {
public:
    explicit ContextRef(std::shared_ptr<ContextImpl> impl) : impl_(std::move(impl)) {}
    ContextImpl* operator->() const { return impl_.get(); }
    ContextImpl& operator*() const { return *impl_; }
    Context weak() const;
    // Makes this the calling thread's current context until the handle is dropped.
    CurrentContextHandle set_as_current() const;
    bool operator==(const ContextRef& other) const { return impl_ == other.impl_; }

private:
    std::shared_ptr<ContextImpl> impl_;
};

// A weak reference: every part of the shell keeps one and does nothing once the context is gone.
class Context {
public:
    Context() = default;
    explicit Context(std::weak_ptr<ContextImpl> impl) : impl_(std::move(impl)) {}
    std::optional<ContextRef> get() const;
    // The calling thread's current context, if it still lives.
    static std::optional<ContextRef> current();

private:
    std::weak_ptr<ContextImpl> impl_;
};

// The thread's previous current context, restored when the handle is dropped.
class CurrentContextHandle {
public:
    explicit CurrentContextHandle(std::optional<Context> previous) : previous_(std::move(previous)), armed_(true) {}
    CurrentContextHandle(CurrentContextHandle&& other) noexcept
        : previous_(std::move(other.previous_)), armed_(std::exchange(other.armed_, false)) {}
    CurrentContextHandle(const CurrentContextHandle&) = delete;
    CurrentContextHandle& operator=(const CurrentContextHandle&) = delete;
    CurrentContextHandle& operator=(CurrentContextHandle&&) = delete;
    ~CurrentContextHandle();

private:
    std::optional<Context> previous_;
    bool armed_;
};

}  // namespace panecraft
