/*
 * Runs one snackbar through its phases from the times it is given, with no clock of its own.
 * Slides and the collapse are Segments sampled at a time, and nextDeadline() picks the earliest
 * end among them and the timer. dismiss() and the drag calls first run advance(), so overdue steps
 * are settled before new input counts. Timer, swipe and dismiss() all leave through
 * startDismissal(), then startCollapse().
 */
#include "ui/zyn_design/src/widgets/snackbar/snackbar_entry.h"

#include <algorithm>
#include <cmath>

namespace zyn {

namespace {
constexpr std::int64_t kMs = 1000;
constexpr std::int64_t kEnterMicros = 150 * kMs;
constexpr std::int64_t kSlideOutMicros = 150 * kMs;
constexpr std::int64_t kReturnMicros = 300 * kMs;
constexpr std::int64_t kCollapseMicros = 300 * kMs;
}  // namespace

double SnackbarEntry::Segment::at(std::int64_t t) const {
    // A zero duration ends here, before the division below.
    if (duration <= 0 || t >= end()) return to;
    if (t <= start) return from;
    const double progress = curve.transform(double(t - start) / double(duration));
    return from + (to - from) * progress;
}

SnackbarEntry::SnackbarEntry(SnackbarPlacement placement, std::int64_t dismissAfterMs, std::int64_t nowMicros,
                             double threshold)
    : placement_(placement), dismissAfter_(dismissAfterMs * kMs), threshold_(threshold) {
    // Starts fully out: -200 for bottomLeft at the default threshold, 200 for the others.
    offset_ = sign() * threshold_;
    offsetAnimation_ = Segment{offset_, 0, nowMicros, kEnterMicros, kit::Curve::cubic(0.32, 0.4, 0.03, 1.0)};
    // Counts from creation, so the entrance is part of the dismissal time.
    timer_ = nowMicros + dismissAfter_;
}

// An offset of 50 at threshold 200 gives 0.75.
double SnackbarEntry::opacity() const { return 1 - std::clamp(std::abs(offset_) / threshold_, 0.0, 1.0); }

std::optional<std::int64_t> SnackbarEntry::nextDeadline() const {
    std::optional<std::int64_t> next = timer_;
    auto consider = [&](std::int64_t t) { next = next ? std::min(*next, t) : t; };
    if (offsetAnimation_) consider(offsetAnimation_->end());
    if (collapse_) consider(collapse_->end());
    return next;
}

void SnackbarEntry::sample(std::int64_t now) {
    if (offsetAnimation_) offset_ = offsetAnimation_->at(now);
    if (collapse_) heightFactor_ = collapse_->at(now);
}

void SnackbarEntry::advance(std::int64_t now) {
    while (phase_ != Phase::removed) {
        const auto due = nextDeadline();
        if (!due || *due > now) break;
        // Each step runs at its own due time, not at now, so a late call yields the same timeline.
        const std::int64_t t = *due;
        if (offsetAnimation_ && offsetAnimation_->end() == t) {
            offset_ = offsetAnimation_->to;
            offsetAnimation_.reset();
            if (phase_ == Phase::entering) {
                phase_ = Phase::idle;
            } else if (phase_ == Phase::returning) {
                phase_ = Phase::idle;
                // The full time starts again, as the drag cleared the timer.
                timer_ = t + dismissAfter_;
            } else if (phase_ == Phase::slidingOut) {
                startCollapse(t);
            }
        } else if (collapse_ && collapse_->end() == t) {
            heightFactor_ = 0;
            collapse_.reset();
            phase_ = Phase::removed;
            if (onRemoved_) onRemoved_();
        } else if (timer_ && *timer_ == t) {
            timer_.reset();
            // Brings the offset up to the timer's moment, in case it fires during the entrance.
            sample(t);
            startDismissal(t);
        }
    }
    sample(now);
}

void SnackbarEntry::startDismissal(std::int64_t at) {
    if (dismissing_) return;
    dismissing_ = true;
    timer_.reset();
    const double v = offset_;
    if (std::abs(v) <= threshold_) {
        const double direction = v == 0 ? sign() : (v > 0 ? 1 : -1);
        const double target = direction * threshold_;
        // Time shrinks with the distance left: from 50 to 200 takes 150 ms * 150 / 200 = 112.5 ms.
        const auto duration = std::int64_t(std::llround(double(kSlideOutMicros) * std::abs(target - v) / threshold_));
        phase_ = Phase::slidingOut;
        offsetAnimation_ = Segment{v, target, at, duration, kit::Curve()};
        // Already at the threshold, so there is nothing to slide.
        if (duration == 0) {
            offset_ = target;
            offsetAnimation_.reset();
            startCollapse(at);
        }
    } else {
        offsetAnimation_.reset();
        startCollapse(at);
    }
}

void SnackbarEntry::startCollapse(std::int64_t at) {
    phase_ = Phase::collapsing;
    collapse_ = Segment{heightFactor_, 0, at, kCollapseMicros, kit::Curve::cubic(0.79, -0.01, 0.29, 1.02)};
}

void SnackbarEntry::dismiss(std::int64_t now) {
    advance(now);
    if (phase_ == Phase::removed) return;
    startDismissal(now);
}

void SnackbarEntry::dragStart(double position, std::int64_t now) {
    advance(now);
    if (dismissing_ || phase_ == Phase::removed) return;
    dragStart_ = position;
    offsetAnimation_.reset();
    // A grab mid-slide drops the slide's offset; the pointer counts from here.
    offset_ = 0;
    timer_.reset();
    phase_ = Phase::dragged;
}

void SnackbarEntry::dragUpdate(double position, std::int64_t now) {
    advance(now);
    if (dismissing_ || phase_ != Phase::dragged) return;
    offset_ = position - dragStart_;
}

void SnackbarEntry::dragEnd(double windowExtent, std::int64_t now) {
    advance(now);
    if (dismissing_ || phase_ != Phase::dragged) return;
    const double v = offset_;
    const double released = v + dragStart_;
    // v + dragStart_ is the pointer's position again, so leaving the window dismisses even a short
    // drag.
    if (std::abs(v) > threshold_ || released < 0 || released > windowExtent) {
        startDismissal(now);
        return;
    }
    phase_ = Phase::returning;
    offsetAnimation_ = Segment{v, 0, now, kReturnMicros, kit::Curve()};
}

void SnackbarEntry::dispose() {
    timer_.reset();
    // Read before the phase is overwritten below.
    const bool midCollapse = phase_ == Phase::collapsing;
    phase_ = Phase::removed;
    offsetAnimation_.reset();
    collapse_.reset();
    if (midCollapse && onRemoved_) onRemoved_();
}

}  // namespace zyn
