#pragma once

#include "kit/async/subscription.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kit::editor {

// Listeners called in the order they were added. The returned subscription removes its
// listener and stays safe after the list is gone; a listener may remove itself or others while
// being called (a removed one is not called again).
template <class... Args>
class ListenerList {
public:
    ListenerList() : state_(std::make_shared<State>()) {}

    kit::Subscription add(std::function<void(Args...)> listener) {
        const int id = state_->nextId++;
        state_->listeners.emplace(id, std::move(listener));
        std::weak_ptr<State> weak = state_;
        return kit::Subscription([weak, id] {
            if (auto state = weak.lock()) state->listeners.erase(id);
        });
    }

    void notify(const Args&... args) const {
        const auto state = state_;
        std::vector<int> ids;
        ids.reserve(state->listeners.size());
        for (const auto& entry : state->listeners) ids.push_back(entry.first);
        for (int id : ids) {
            auto it = state->listeners.find(id);
            if (it == state->listeners.end()) continue;
            auto listener = it->second;
            listener(args...);
        }
    }

    bool isEmpty() const { return state_->listeners.empty(); }
    void clear() { state_->listeners.clear(); }

private:
    struct State {
        std::map<int, std::function<void(Args...)>> listeners;
        int nextId = 0;
    };
    std::shared_ptr<State> state_;
};

}  // namespace kit::editor
