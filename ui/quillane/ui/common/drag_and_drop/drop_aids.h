#pragma once

// The timing of the aids around a list's drops, without widgets: the scroller that moves a list
// while a drag rests near its top or bottom edge, the header that expands after a drag hovered
// over it, the scope that folds it again once the drag went elsewhere, and the row that reports
// a long hover. Their timers run on the window's timers and end with them.

#include "kit/async/timer_slot.h"

#include <QPointF>
#include <QSizeF>

#include <chrono>
#include <functional>

namespace quillane {

// Scrolls while the pointer rests in the 75-pixel zone at either edge (or beyond it, within the
// scroller's width): a step of 50 × ease-in-cubic(distance past the edge ÷ 90) pixels every
// 10 ms, the position jumped and clamped to the content.
class DragScrollerModel {
public:
    static constexpr std::chrono::milliseconds kTick{10};
    struct Position {
        std::function<bool()> attached;  // false: the ticking ends
        std::function<double()> pixels;
        std::function<double()> maxScrollExtent;
        std::function<void(double)> jumpTo;
    };

    explicit DragScrollerModel(Position position, double topInset = 75, double bottomInset = 75, kit::TimerFactory* timers = nullptr);

    // The step for a pointer `distance` pixels past an edge.
    static double stepFor(double distance);
    // A drag-over event anywhere in the window, at `at` in the scroller's coordinates.
    void dragOver(QPointF at, QSizeF size, double topSafeInset = 0, double bottomSafeInset = 0);
    void stop();
    double step() const { return step_; }

private:
    void start(double step);
    void tick();

    Position position_;
    double topInset_, bottomInset_;
    double step_ = 0;
    kit::TimerSlot timer_;
};

// Folds again what was expanded during a drag once the drag has left both the section and the
// scope's own area for 500 ms; a drop keeps it open.
class DropExpanderScopeModel {
public:
    static constexpr std::chrono::milliseconds kCollapseDelay{500};

    explicit DropExpanderScopeModel(std::function<void()> onCollapse, kit::TimerFactory* timers = nullptr);

    void setDropSectionIsInside(bool inside);
    void setOverOwnArea(bool over);
    void markExpandedDuringDrag();
    void dropped();
    bool expandedDuringDrag() const { return expandedDuringDrag_; }

private:
    void update();

    std::function<void()> onCollapse_;
    bool sectionInside_ = false, overOwnArea_ = false, expandedDuringDrag_ = false;
    kit::TimerSlot collapse_;
};

// A collapsed header that expands after a drag hovered over it for `delay`, then shows expanded
// 300 ms after its owner expanded it; shown expanded it is no drop target.
class DelayedDropExpanderModel {
public:
    static constexpr std::chrono::milliseconds kPendingExpansion{300};

    // `scope`: the nearest scope, if any; `changed`: the view to redraw.
    DelayedDropExpanderModel(bool expanded, std::chrono::milliseconds delay, std::function<void()> onExpand, DropExpanderScopeModel* scope,
                             std::function<void()> changed, kit::TimerFactory* timers = nullptr);

    void enter();
    void leave();
    // A drop with data (the caller checked it is not empty); without an `onDrop` the view ignores drops.
    void dropped();
    // The owner's expansion, on each of its rebuilds.
    void setExpanded(bool expanded);

    bool shownExpanded() const { return shownExpanded_; }
    bool isDropTarget() const { return !shownExpanded_; }
    bool highlighted() const { return !shownExpanded_ && over_ && !pending_.isActive(); }

private:
    bool expanded_;  // the owner's last value
    bool shownExpanded_;
    std::chrono::milliseconds delay_;
    std::function<void()> onExpand_;
    DropExpanderScopeModel* scope_;
    std::function<void()> changed_;
    bool over_ = false;
    kit::TimerSlot hover_, pending_;
};

// A row that runs `onDelayedHover` once a drag has rested over it for `delay`.
class DelayedDropDetectorModel {
public:
    DelayedDropDetectorModel(std::chrono::milliseconds delay, std::function<void()> onDelayedHover, std::function<void()> changed,
                             kit::TimerFactory* timers = nullptr);
    void enter();
    void leave();
    bool over() const { return over_; }

private:
    std::chrono::milliseconds delay_;
    std::function<void()> onDelayedHover_, changed_;
    bool over_ = false;
    kit::TimerSlot hover_;
};

}  // namespace quillane
