#pragma once

#include "kit/widgets/curves.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zyn {

enum class SnackbarPlacement { bottomLeft, topRight, bottomCenter };
enum class SnackbarType { neutral, success, error };

// The slide distance of entry and exit, the drag distance that dismisses and the distance over
// which an entry fades (desktop).
inline constexpr double kOffsetDismissThreshold = 200;

// One shown snackbar's life, free of widgets: the slide offset along the placement's axis, the
// height factor of its collapse, the auto-dismiss timer and the swipe. Times are microseconds
// of the window's clock; advance() plays every step due up to a time in order, so a test walks
// a timeline on a fake clock.
class SnackbarEntry {
public:
    enum class Phase { entering, idle, dragged, returning, slidingOut, collapsing, removed };

    SnackbarEntry(SnackbarPlacement placement, std::int64_t dismissAfterMs, std::int64_t nowMicros,
                  double threshold = kOffsetDismissThreshold);

    // Runs once when the collapse has finished (or when an entry is torn down mid-collapse).
    void setOnRemoved(std::function<void()> onRemoved) { onRemoved_ = std::move(onRemoved); }

    void advance(std::int64_t nowMicros);
    // When the next step is due (a slide, the collapse or the timer ends), if any.
    std::optional<std::int64_t> nextDeadline() const;

    void dismiss(std::int64_t nowMicros);
    // The swipe, along the placement's axis: `position` is the pointer's global coordinate on
    // that axis, `windowExtent` the window's width (horizontal) or height (vertical).
    void dragStart(double position, std::int64_t nowMicros);
    void dragUpdate(double position, std::int64_t nowMicros);
    void dragEnd(double windowExtent, std::int64_t nowMicros);
    // The entry's widget goes away; a collapse under way still reports the removal.
    void dispose();

    Phase phase() const { return phase_; }
    bool isDismissing() const { return dismissing_; }
    bool horizontal() const { return placement_ != SnackbarPlacement::bottomCenter; }
    double sign() const { return placement_ == SnackbarPlacement::bottomLeft ? -1 : 1; }
    double offset() const { return offset_; }
    double heightFactor() const { return heightFactor_; }
    double opacity() const;
    std::optional<std::int64_t> timerDeadline() const { return timer_; }

private:
    struct Segment {
        double from = 0, to = 0;
        std::int64_t start = 0, duration = 0;
        kit::Curve curve;
        std::int64_t end() const { return start + duration; }
        double at(std::int64_t t) const;
    };
    void startCollapse(std::int64_t at);
    void startDismissal(std::int64_t at);
    void sample(std::int64_t now);

    SnackbarPlacement placement_;
    std::int64_t dismissAfter_;
    double threshold_;
    Phase phase_ = Phase::entering;
    bool dismissing_ = false;
    std::optional<Segment> offsetAnimation_;
    std::optional<Segment> collapse_;
    std::optional<std::int64_t> timer_;
    double offset_ = 0;
    double heightFactor_ = 1;
    double dragStart_ = 0;
    std::function<void()> onRemoved_;
};

}  // namespace zyn
