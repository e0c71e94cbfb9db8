#pragma once

#include "kit/engine/engine_instance.h"

#include <cstdint>
#include <functional>
#include <map>

namespace kit {

enum class AppLifecycleState { resumed, paused };

inline const char* appLifecycleStateName(AppLifecycleState state) { return state == AppLifecycleState::paused ? "paused" : "resumed"; }

// The application's lifecycle state as one engine's views see it: paused while every window of
// the engine that takes part is hidden, resumed otherwise. Windows count themselves in and out
// with pause()/resume(); listeners hear each change of the state.
class AppLifecycle {
public:
    using Listener = std::function<void(AppLifecycleState)>;

    static AppLifecycle& of(EngineInstance& engine) {
        return engine.object<AppLifecycle>([] { return new AppLifecycle(); });
    }

    AppLifecycleState state() const { return state_; }
    int pausedWindows() const { return paused_; }

    // One more hidden window: the state becomes paused.
    void pause() {
        if (++paused_ > 0) report(AppLifecycleState::paused);
    }
    // One hidden window fewer: resumed when none is left.
    void resume() {
        if (--paused_ == 0) report(AppLifecycleState::resumed);
    }

    std::uint64_t addListener(Listener listener) {
        listeners_[++nextId_] = std::move(listener);
        return nextId_;
    }
    void removeListener(std::uint64_t id) { listeners_.erase(id); }

private:
    void report(AppLifecycleState state) {
        if (state == state_) return;
        state_ = state;
        const auto listeners = listeners_;
        for (const auto& [id, listener] : listeners) listener(state);
    }

    AppLifecycleState state_ = AppLifecycleState::resumed;
    int paused_ = 0;
    std::map<std::uint64_t, Listener> listeners_;
    std::uint64_t nextId_ = 0;
};

}  // namespace kit
