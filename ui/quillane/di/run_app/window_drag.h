#pragma once

#include <QPointF>

#include <functional>
#include <optional>

namespace quillane {

enum class PointerKind { mouse, touch, stylus, trackpad };

// The top strip of a window moves the window: a pan that starts within 56 logical pixels of the
// view's top, on no enabled control, hands the pointer to the window shell's native window drag
// ("Window.performWindowDrag").
class WindowDrag {
public:
    static constexpr double kDragStripHeight = 56;
    static constexpr double kMousePanSlop = 8;
    static constexpr double kDefaultTouchPanSlop = 36;

    explicit WindowDrag(std::function<void()> performWindowDrag) : performWindowDrag_(std::move(performWindowDrag)) {}

    // The distance a pointer must move before the pan counts: 8 for a mouse; for other pointers
    // twice the device's touch slop when it reports one, else 36.
    static double panSlop(PointerKind kind, std::optional<double> deviceTouchSlop);
    static bool acceptsPan(double distance, PointerKind kind, std::optional<double> deviceTouchSlop) {
        return distance > panSlop(kind, deviceTouchSlop);
    }

    // An accepted pan began at `start` (in the view); `onEnabledControl` tells whether the hit
    // path at that point holds an enabled control. Answers whether the window drag started.
    bool onPanStart(QPointF start, bool onEnabledControl) const;

private:
    std::function<void()> performWindowDrag_;
};

}  // namespace quillane
