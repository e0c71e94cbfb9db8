#include "ui/quillane/ipc/ipc_connection_state.h"

#include <vector>

namespace quillane {

QString toString(IpcConnectionState state) {
    switch (state) {
        case IpcConnectionState::disconnected: return QStringLiteral("IpcConnectionState.disconnected");
        case IpcConnectionState::connecting: return QStringLiteral("IpcConnectionState.connecting");
        case IpcConnectionState::connected: return QStringLiteral("IpcConnectionState.connected");
    }
    return {};
}

void IpcConnectionStateNotifier::setValue(IpcConnectionState value) {
    if (value == value_) return;
    value_ = value;
    std::vector<int> ids;
    for (const auto& entry : listeners_) ids.push_back(entry.first);
    for (int id : ids) {
        auto found = listeners_.find(id);
        if (found == listeners_.end()) continue;
        const Listener listener = found->second;  // a copy: it may remove itself
        listener();
    }
}

int IpcConnectionStateNotifier::addListener(Listener listener) {
    listeners_.emplace(nextId_, std::move(listener));
    return nextId_++;
}

void IpcConnectionStateNotifier::removeListener(int id) { listeners_.erase(id); }

}  // namespace quillane
