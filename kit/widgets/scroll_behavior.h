#pragma once

class QWidget;

namespace kit {

// How the offset of a scrolling view meets its ends.
enum class ScrollPhysics {
    clamping,  // stops at either end, no overshoot
};

// What a scrolling view draws when it is pushed past an end.
enum class OverscrollIndicator {
    none,  // the desktop toolkits' own: nothing
};

// The scroll behaviour of a subtree: every scrolling view below the widget it is installed on
// takes the nearest one (or the default, clamping without an indicator).
struct ScrollBehavior {
    ScrollPhysics physics = ScrollPhysics::clamping;
    OverscrollIndicator overscrollIndicator = OverscrollIndicator::none;

    bool operator==(const ScrollBehavior&) const = default;

    // The indicator the toolkit draws by default on this platform.
    static OverscrollIndicator defaultOverscrollIndicator() { return OverscrollIndicator::none; }
    // The behaviour in force at `widget`: the nearest installed at or above it, else the default.
    static ScrollBehavior of(const QWidget* widget);
    // Installs (or replaces) the behaviour for `host` and everything below it.
    static void install(QWidget* host, ScrollBehavior behavior);
};

}  // namespace kit
