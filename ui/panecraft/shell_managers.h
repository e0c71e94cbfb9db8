#pragma once

#include "ui/panecraft/window_records.h"

#include "kit/codec/value.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace panecraft::client {

inline constexpr const char* kKeyboardMapManagerChannel = "panecraft/keyboard-map-manager";
inline constexpr const char* kScreenManagerChannel = "panecraft/screen-manager";
inline constexpr const char* kStatusItemManagerChannel = "panecraft/status-item-manager";

struct Screen {
    std::int64_t id = 0;
    QRectF frame;
    QRectF workArea;
    double scalingFactor = 1.0;
};

// The shell's screens, keyboard map and status items as the handshake prepares them: the
// keyboard map is asked for (which also subscribes to its changes), the screens are read and
// kept current, and status items left from an earlier run of the engine are removed.
class ShellManagers {
public:
    static ShellManagers& of(kit::EngineInstance& engine);
    explicit ShellManagers(kit::EngineInstance& engine) : engine_(engine) {}

    QCoro::Task<> initialize();
    const std::vector<Screen>& screens() const { return screens_; }
    std::optional<Screen> screen(std::int64_t id) const;
    const panecraft::Value& keyboardMap() const { return keyboardMap_; }
    QCoro::Task<> refreshScreens();

private:
    kit::EngineInstance& engine_;
    std::vector<Screen> screens_;
    panecraft::Value keyboardMap_;
};

}  // namespace panecraft::client
