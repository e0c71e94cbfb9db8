#pragma once

#include "kit/engine/engine_instance.h"

#include <cstdint>
#include <functional>
#include <map>

namespace kit {

enum class AppLifecycleState { resumed, inactive, paused };

inline const char* appLifecycleStateName(AppLifecycleState state) {
    switch (state) {
    case AppLifecycleState::paused: return "paused";
    case AppLifecycleState::inactive: return "inactive";
    case AppLifecycleState::resumed: break;
    }
    return "resumed";
}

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
    // One hidden window fewer: resumed (or inactive while no window is active) when none is left.
    void resume() {
        if (--paused_ == 0) report(active_ ? AppLifecycleState::resumed : AppLifecycleState::inactive);
    }
    // Whether a window of the engine is the active one: shown but not active is inactive.
    void setActive(bool active) {
        active_ = active;
        if (paused_ <= 0) report(active ? AppLifecycleState::resumed : AppLifecycleState::inactive);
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
    bool active_ = true;
    std::map<std::uint64_t, Listener> listeners_;
    std::uint64_t nextId_ = 0;
};

}  // namespace kit
