#pragma once

// The touch interaction that a long press on an item starts: the item lifts out of the page,
// then either a menu opens beside its preview, or the lifted item turns into a real drag, or it
// falls back when the finger lets go too early. `DragInteractionDrag` decides, one per finger,
// from frame ticks and the finger's events; `DragInteractionSession` owns the interaction's
// overlay and relays the decisions to the menu service, the drag service and the overlay.
// Positions are global logical coordinates; times come from the current clock and timers.

#include "ui/zyn_native_extensions/menu_context.h"
#include "ui/zyn_native_extensions/pointer_tracking.h"
#include "ui/zyn_native_extensions/widget_snapshot.h"

#include <QPointF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Timer;
}

namespace zyn::drag_interaction {

// What the overlay draws from; replaced at every change.
struct DragState {
    double liftFactor = 0;
    double menuFactor = 0;
    double dragFactor = 0;
    QPointF menuOverdrag;
    double menuDragOffset = 0;
    QPointF globalPosition;
    friend bool operator==(const DragState&, const DragState&) = default;
};

struct MenuConfiguration {
    // The menu service is told that the menu shows, that it has gone, that the preview was tapped.
    std::function<void()> onShow;
    std::function<void(MenuResult)> onHide;
    std::function<void()> onPreviewAction;
};

struct Configuration {
    std::function<void()> onBeginDragging;
    std::function<void()> onCancelDragging;
    // Hands the interaction over to the drag service with the drag images; answers whether a
    // drag started. `done` is called when the service first reports a move or the drag's end.
    // Absent when the item cannot be dragged.
    using BeginDrag =
        std::function<bool(QPointF position, int pointer, std::optional<TargetedWidgetSnapshot> snapshot, std::function<void()> done)>;
    BeginDrag beginDrag;
    // Called once, when the session ends.
    std::function<void()> onDone;
    // Absent when the item has no touch menu.
    std::optional<MenuConfiguration> menu;
};

// The session's view of its overlay (the lift overlay implements it).
class Overlay {
public:
    virtual ~Overlay() = default;
    virtual void update(const DragState& state) = 0;
    virtual double menuFactor() const = 0;
    virtual double menuDragOffset() const = 0;
    virtual double menuDragExtent() const = 0;
    virtual void menuDragEnded(double velocityY) = 0;
    virtual bool isMenuPreviewAtPosition(QPointF position) const = 0;
    // Fades out; the overlay finishes the session when the fade has run.
    virtual void hide() = 0;
    // The drag images of the lifted items, none when there are none.
    virtual std::optional<TargetedWidgetSnapshot> snapshot() = 0;
    // Takes the overlay out of the window.
    virtual void remove() = 0;
};

class DragInteractionDrag;

class DragInteractionSession : public std::enable_shared_from_this<DragInteractionSession> {
public:
    // `overlay` is held weakly: an overlay that has gone counts as none. `multiTouchActive` says
    // whether a second finger is down.
    DragInteractionSession(Configuration configuration, std::weak_ptr<Overlay> overlay, std::function<bool()> multiTouchActive);
    ~DragInteractionSession();

    // The first finger's machine (no menu drag yet).
    std::shared_ptr<DragInteractionDrag> intoDrag(QPointF position, int pointer);
    // A further finger placed on the open menu.
    std::shared_ptr<DragInteractionDrag> createDragForMenu(QPointF position, int pointer);

    void updateState(const DragState& state);
    bool isMenuOpened() const;
    bool canTransitionToDrag() const;
    void beginTransitonToMenu();
    void beginTransitionToDrag();
    void didNotFinishTransitionToDrag();
    // At the end of this pass: the drag images, then the hand-over. The session finishes when the
    // overlay has gone, when no drag started, or when the started drag reports.
    void beginDrag(QPointF position, int pointer);
    void menuDragEnded(double velocityY);
    void onTapUp(QPointF position);
    void cancel() { done(); }
    double menuDragExtent() const;
    double menuDragOffset() const;

    bool isDone() const { return done_; }
    bool hasMenu() const { return configuration_.menu.has_value(); }
    bool menuShown() const { return menuShown_; }

private:
    void done();
    std::shared_ptr<Overlay> overlay() const { return overlay_.lock(); }

    Configuration configuration_;
    std::weak_ptr<Overlay> overlay_;
    std::function<bool()> multiTouchActive_;
    bool menuShown_ = false;
    bool hideReported_ = false;
    bool done_ = false;
    std::shared_ptr<kit::Timer> handOver_;
};

// One finger's machine. Driven by a recogniser (update, end, cancel, longPressRecognized) and by
// a 16 ms ticker on the current timers.
class DragInteractionDrag final : public SingleDrag, public std::enable_shared_from_this<DragInteractionDrag> {
public:
    enum class State { none, lifting, lifted, liftedToMenu, menu, toDrag, waitingCancellationAfterDrag, cancelLift };

    DragInteractionDrag(std::shared_ptr<DragInteractionSession> session, QPointF position, int pointer, double initialMenuDragOffset);
    ~DragInteractionDrag() override;
    // Starts the ticker. From then on the machine keeps itself alive until it is disposed (its
    // fall-back or hand-over runs on after the recogniser let go of it; the safety timer ends it
    // at the latest one second after the finger's end or cancel).
    void start();

    void update(const SingleDragUpdateDetails& details) override;
    void end(const SingleDragEndDetails& details) override;
    void cancel() override;
    void longPressRecognized() override;
    void dispose();

    State state() const { return state_; }
    bool isDisposed() const { return disposed_; }
    // One frame: the elapsed time is read from the clock (tests drive it through the fake clock).
    void tick();

private:
    double phaseFactor() const;
    double distance() const;
    void updateMenuOverdrag();
    void publish(double lift, double menu = 0, double drag = 0);
    void transitionToMenu();
    void transitionToDrag();
    void transitionToCancelLift();
    void ensureDisposed();
    std::int64_t elapsedMs() const;

    std::shared_ptr<DragInteractionSession> session_;
    int pointer_;
    QPointF start_, current_;
    double initialMenuDragOffset_;
    State state_ = State::none;
    std::optional<std::int64_t> phaseStart_, phaseEnd_;  // milliseconds since creation
    std::optional<double> savedLift_, savedMenu_;
    double menuDragOffset_ = 0;
    QPointF menuOverdrag_;
    double largestDistance_ = 0;
    std::int64_t createdMicros_;
    std::int64_t nowMs_ = 0;
    bool longPress_ = false;
    bool disposed_ = false;
    std::optional<SingleDragEndDetails> ended_;
    std::shared_ptr<kit::Timer> ticker_;
    std::shared_ptr<kit::Timer> safety_;
    std::shared_ptr<DragInteractionDrag> keepAlive_;
};

// The name of a state, as tests and logs write it.
const char* stateName(DragInteractionDrag::State state);

}  // namespace zyn::drag_interaction
