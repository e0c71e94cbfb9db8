#pragma once

#include <QString>

#include <functional>
#include <map>

namespace quillane {

enum class IpcConnectionState { disconnected, connecting, connected };

// "IpcConnectionState.<name>"
QString toString(IpcConnectionState state);

// An observable connection state. Listeners run only when the value changes, in the order they
// were added; one may remove itself (or another) while it runs.
class IpcConnectionStateNotifier {
public:
    using Listener = std::function<void()>;

    IpcConnectionState value() const { return value_; }
    void setValue(IpcConnectionState value);

    int addListener(Listener listener);
    void removeListener(int id);

private:
    IpcConnectionState value_ = IpcConnectionState::disconnected;
    int nextId_ = 0;
    std::map<int, Listener> listeners_;
};

}  // namespace quillane
