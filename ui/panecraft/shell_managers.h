#pragma once

#include "ui/panecraft/window_records.h"

#include "kit/codec/value.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>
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
    friend bool operator==(const Screen&, const Screen&) = default;
};

// The shell's screens, keyboard map and status items as the handshake prepares them: the
// keyboard map is asked for (which also subscribes to its changes), the screens are read and
// kept current, and status items left from an earlier run of the engine are removed. Screens are
// held top to bottom, then left to right, whatever order the shell reports them in; a refresh
// that finds other screens (or the same in other places or scales) fires `screensChanged`.
class ShellManagers {
public:
    static ShellManagers& of(kit::EngineInstance& engine);
    explicit ShellManagers(kit::EngineInstance& engine) : engine_(engine) {}

    QCoro::Task<> initialize();
    const std::vector<Screen>& screens() const { return screens_; }
    std::optional<Screen> screen(std::int64_t id) const;
    // The shell's main screen, from the screens held; none when they do not hold its id.
    QCoro::Task<std::optional<Screen>> mainScreen();
    // Fired after a refresh has changed the screens held.
    Event<std::monostate>& screensChanged() { return screensChanged_; }
    const panecraft::Value& keyboardMap() const { return keyboardMap_; }
    // Fired once after each "KeyboardMap.onChanged", the new map taken.
    Event<std::monostate>& keyboardMapChanged() { return keyboardMapChanged_; }
    // Reads the screens again. A reply that is not a list of screens (each with "id", "frame",
    // "workArea" and "scalingFactor") fails with kit::FormatException and keeps the screens held.
    QCoro::Task<> refreshScreens();

private:
    kit::EngineInstance& engine_;
    std::vector<Screen> screens_;
    Event<std::monostate> screensChanged_;
    Event<std::monostate> keyboardMapChanged_;
    panecraft::Value keyboardMap_;
};

}  // namespace panecraft::client
