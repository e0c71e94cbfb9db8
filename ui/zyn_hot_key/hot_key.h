#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace kit {
class EngineInstance;
}

namespace zyn {

// A hot key by its physical key (the USB HID usage, 0x7002C for space) and modifiers; `meta`
// is the app's Command (Ctrl here), `control` its Control (Super here).
struct HotKeyDefinition {
    std::int64_t physicalKey = 0;
    bool alt = false, shift = false, meta = false, control = false;
};

// A global hot key: its callback runs when it is pressed, whichever application has focus.
class HotKey {
public:
    // Null when the current keyboard layout lacks the key, or the system refuses the combination.
    // `description` says what the key does, for a desktop that lists the shortcuts it binds.
    static QCoro::Task<std::shared_ptr<HotKey>> create(kit::EngineInstance& engine, HotKeyDefinition definition,
                                                       std::function<void()> callback, QString description = {});
    // How this session registers global keys: "grab" (X11), "portal" (the desktop portal's global
    // shortcuts) or "none", where only a command bound in the desktop's own settings reaches the app.
    static QCoro::Task<QString> support(kit::EngineInstance& engine);
    explicit HotKey(std::int64_t handle) : handle_(handle) {}
    std::int64_t handle() const { return handle_; }

private:
    std::int64_t handle_;
};

}  // namespace zyn
