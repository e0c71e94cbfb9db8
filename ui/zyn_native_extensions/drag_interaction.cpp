/*
 * Turns one finger's movement and the passing of time into lift, menu and drag factors for an
 * overlay, and into calls to the menu and drag callbacks. A periodic ticker runs each finger's
 * state machine; a move or a recognised long press is just recorded, and the next tick acts on it.
 * The machine holds its session strongly, while timer callbacks hold weak pointers and the session
 * holds its overlay weakly, so late callbacks find nothing and return. The session ends in done(),
 * which runs its clean-up once, whichever path gets there first.
 */
#include "ui/zyn_native_extensions/drag_interaction.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zyn::drag_interaction {
namespace {

constexpr std::int64_t kLiftMs = 500;
constexpr std::int64_t kToMenuMs = 250;
constexpr std::int64_t kToDragMs = 200;
// Both drag slops are compared with distance(), so movement spent on sliding the menu does not
// count towards them. kTapSlop is compared with the raw finger travel instead.
constexpr double kDragSlop = 20;
constexpr double kMenuDragSlop = 80;
constexpr double kTapSlop = 50;
constexpr std::int64_t kTapMs = 350;
constexpr auto kFrame = std::chrono::milliseconds(16);
constexpr auto kSafety = std::chrono::seconds(1);

double length(QPointF p) { return std::hypot(p.x(), p.y()); }

// Runs an entry from the event loop: nothing may escape into it.
template <class F>
void guarded(F&& f) {
    try {
        f();
    } catch (...) {
        kit::reportError(std::current_exception());
    }
}

}  // namespace

const char* stateName(DragInteractionDrag::State state) {
    using S = DragInteractionDrag::State;
    switch (state) {
    case S::none:
        return "none";
    case S::lifting:
        return "lifting";
    case S::lifted:
        return "lifted";
    case S::liftedToMenu:
        return "liftedToMenu";
    case S::menu:
        return "menu";
    case S::toDrag:
        return "toDrag";
    case S::waitingCancellationAfterDrag:
        return "waitingCancellationAfterDrag";
    case S::cancelLift:
        break;
    }
    return "cancelLift";
}

// ---- session ----

DragInteractionSession::DragInteractionSession(Configuration configuration, std::weak_ptr<Overlay> overlay,
                                               std::function<bool()> multiTouchActive)
    : configuration_(std::move(configuration)), overlay_(std::move(overlay)), multiTouchActive_(std::move(multiTouchActive)) {}

DragInteractionSession::~DragInteractionSession() {
    if (handOver_) handOver_->cancel();
}

std::shared_ptr<DragInteractionDrag> DragInteractionSession::intoDrag(QPointF position, int pointer) {
    auto drag = std::make_shared<DragInteractionDrag>(shared_from_this(), position, pointer, 0.0);
    drag->start();
    return drag;
}

// Starts from the menu's present offset, so that placing a finger does not move it: with an extent
// of 200 and an offset of 0.5, an unmoved finger gives o.y = -100 in updateMenuOverdrag, which
// yields 0.5 again.
std::shared_ptr<DragInteractionDrag> DragInteractionSession::createDragForMenu(QPointF position, int pointer) {
    auto drag = std::make_shared<DragInteractionDrag>(shared_from_this(), position, pointer, menuDragOffset());
    drag->start();
    return drag;
}

void DragInteractionSession::updateState(const DragState& state) {
    if (auto o = overlay()) o->update(state);
}

bool DragInteractionSession::isMenuOpened() const {
    const auto o = overlay();
    return o && o->menuFactor() > 0;
}

// An unset multi-touch callback counts as no second finger. An unset beginDrag rules dragging out,
// so such an item keeps its lift or menu however far the finger moves.
bool DragInteractionSession::canTransitionToDrag() const {
    return !(multiTouchActive_ && multiTouchActive_()) && bool(configuration_.beginDrag);
}

void DragInteractionSession::beginTransitonToMenu() {
    if (configuration_.menu && configuration_.menu->onShow) configuration_.menu->onShow();
    menuShown_ = true;
}

void DragInteractionSession::beginTransitionToDrag() {
    if (menuShown_) {
        if (configuration_.menu && configuration_.menu->onHide) configuration_.menu->onHide(MenuResult{});
        // Marks the hide as reported, so that done() does not call onHide a second time when the
        // drag finishes.
        hideReported_ = true;
        menuShown_ = false;
    }
    if (configuration_.onBeginDragging) configuration_.onBeginDragging();
}

void DragInteractionSession::didNotFinishTransitionToDrag() {
    if (configuration_.onCancelDragging) configuration_.onCancelDragging();
}

void DragInteractionSession::beginDrag(QPointF position, int pointer) {
    std::weak_ptr<DragInteractionSession> weak = weak_from_this();
    // The zero delay lets the current tick finish first: the machine still has to enter
    // waitingCancellationAfterDrag after this call returns. The timer holds a weak reference, and
    // done() cancels it if the session ends before it fires.
    handOver_ = kit::currentTimers().startTimer(kit::Micros(0), [weak, position, pointer] {
        auto self = weak.lock();
        if (!self || self->done_) return;
        guarded([&] {
            auto o = self->overlay();
            // No overlay, nothing to drag, or a hand-over that started no drag: nothing will ever
            // report back, so the session ends here (else its overlay stayed and no long press
            // worked again).
            if (!o || !self->configuration_.beginDrag) return self->done();
            std::function<void()> finished = [weak] {
                if (auto s = weak.lock()) s->done();
            };
            bool started = false;
            try {
                started = self->configuration_.beginDrag(position, pointer, o->snapshot(), std::move(finished));
            } catch (...) {
                self->done();
                throw;
            }
            if (!started) self->done();
        });
    });
}

void DragInteractionSession::menuDragEnded(double velocityY) {
    if (auto o = overlay()) o->menuDragEnded(velocityY);
}

// With an overlay present the session is not finished here: hide() starts the fade and the overlay
// finishes the session later. With the overlay gone nothing else would, so done() runs directly.
void DragInteractionSession::onTapUp(QPointF position) {
    auto o = overlay();
    if (!o) return done();
    if (o->isMenuPreviewAtPosition(position) && configuration_.menu && configuration_.menu->onPreviewAction)
        configuration_.menu->onPreviewAction();
    o->hide();
}

double DragInteractionSession::menuDragExtent() const {
    const auto o = overlay();
    return o ? o->menuDragExtent() : 0.0;
}

double DragInteractionSession::menuDragOffset() const {
    const auto o = overlay();
    return o ? o->menuDragOffset() : 0.0;
}

void DragInteractionSession::done() {
    if (done_) return;
    // Set before any callback runs, so a callback that calls cancel() again returns at once
    // instead of repeating the clean-up.
    done_ = true;
    if (handOver_) handOver_->cancel();
    if (!hideReported_) {
        // Also when the menu never opened: the menu service lets go of the configuration's callbacks.
        hideReported_ = true;
        if (configuration_.menu && configuration_.menu->onHide) configuration_.menu->onHide(MenuResult{});
    }
    if (auto o = overlay()) o->remove();
    if (configuration_.onDone) configuration_.onDone();
}

// ---- one finger ----

DragInteractionDrag::DragInteractionDrag(std::shared_ptr<DragInteractionSession> session, QPointF position, int pointer,
                                         double initialMenuDragOffset)
    : session_(std::move(session)),
      pointer_(pointer),
      start_(position),
      current_(position),
      initialMenuDragOffset_(initialMenuDragOffset),
      createdMicros_(kit::currentClock().nowMicros()) {}

DragInteractionDrag::~DragInteractionDrag() {
    if (ticker_) ticker_->cancel();
    if (safety_) safety_->cancel();
}

void DragInteractionDrag::start() {
    // The machine owns itself through this cycle until dispose() breaks it; the ticker's weak
    // pointer alone would not keep it alive.
    keepAlive_ = shared_from_this();
    std::weak_ptr<DragInteractionDrag> weak = weak_from_this();
    ticker_ = kit::currentTimers().startPeriodic(kFrame, [weak] {
        if (auto self = weak.lock()) guarded([&] { self->tick(); });
    });
}

std::int64_t DragInteractionDrag::elapsedMs() const { return (kit::currentClock().nowMicros() - createdMicros_) / 1000; }

// Progress of the current phase, not clamped: a phase from 0 to 500 gives 0.25 at 125 and about
// 1.03 at 516, which is why callers test f >= 1. An unset bound stands for now, and a phase of no
// length counts as complete, which avoids a division by zero.
double DragInteractionDrag::phaseFactor() const {
    const std::int64_t s = phaseStart_.value_or(nowMs_), e = phaseEnd_.value_or(nowMs_);
    if (e == s) return 1.0;
    return double(nowMs_ - s) / double(e - s);
}

// Finger travel with the part absorbed by the menu taken out. With an extent of 100 and no initial
// offset, 30 upwards sets menuDragOffset_ to 0.3 and the distance to 0, while 150 upwards leaves
// 50. On a menu this relies on updateMenuOverdrag having run for the current position.
double DragInteractionDrag::distance() const {
    const double extent = session_->menuDragExtent();
    return length(current_ - start_ + QPointF(0, menuDragOffset_ * extent) - QPointF(0, initialMenuDragOffset_ * extent));
}

// Splits the travel: upward movement first slides the menu, up to its extent, and the rest is
// overdrag. With an extent of 100, y = -130 gives offset 1.0 and overdrag y = -30; downward
// movement is all overdrag. An extent of 0 gives offset 0.
void DragInteractionDrag::updateMenuOverdrag() {
    const double extent = session_->menuDragExtent();
    const QPointF o = current_ - start_ - QPointF(0, initialMenuDragOffset_ * extent);
    if (o.y() >= 0) {
        menuDragOffset_ = 0;
        menuOverdrag_ = o;
        return;
    }
    const double absorbed = std::min(-o.y(), extent);
    menuOverdrag_ = QPointF(o.x(), o.y() + absorbed);
    menuDragOffset_ = extent > 0 ? absorbed / extent : 0.0;
}

void DragInteractionDrag::publish(double lift, double menu, double drag) {
    session_->updateState(DragState{lift, menu, drag, menuOverdrag_, menuDragOffset_, current_});
}

void DragInteractionDrag::tick() {
    if (disposed_) return;
    // Keeps the machine alive for this call, since dispose() gives up the reference it holds on
    // itself.
    const auto self = shared_from_this();
    nowMs_ = elapsedMs();
    if (state_ == State::none) {
        if (!session_->isMenuOpened()) {
            state_ = State::lifting;
            phaseStart_ = nowMs_;
            phaseEnd_ = nowMs_ + kLiftMs;
        } else {
            // A finger placed on an open menu.
            state_ = State::menu;
            savedLift_ = savedMenu_ = 1.0;
        }
    }
    const bool canDrag = session_->canTransitionToDrag();
    switch (state_) {
    case State::none:
        break;
    case State::lifting: {
        const double f = phaseFactor();
        if (distance() > kDragSlop && canDrag) {
            // Without a recognised long press, moving away drops the lift instead of starting a
            // drag.
            if (longPress_) transitionToDrag();
            else transitionToCancelLift();
        } else if (f >= 1) {
            state_ = State::lifted;
            // An unset start marks that no phase runs, so transitionToDrag leaves the saved lift
            // of 1.0 alone. phaseEnd_ stays in the past, which makes transitionToCancelLift use
            // the full 500 ms.
            phaseStart_.reset();
            savedLift_ = 1.0;
        } else {
            publish(f);
        }
        break;
    }
    case State::lifted:
        if (session_->hasMenu()) {
            transitionToMenu();
        } else if (distance() > kDragSlop && canDrag) {
            transitionToDrag();
        } else {
            publish(1.0);
        }
        break;
    case State::liftedToMenu: {
        updateMenuOverdrag();
        const double f = phaseFactor();
        const double v = savedLift_.value_or(0.0);
        if (f >= 1) {
            savedMenu_ = savedLift_ = 1.0;
            state_ = State::menu;
        } else if (!ended_ && distance() > kDragSlop && canDrag) {
            transitionToDrag();
        } else {
            // The lift covers what was missing while the menu opens: starting from 0.6 it is 0.6 +
            // 0.4 * 0.5 = 0.8 half way through.
            publish(v + (1 - v) * f, f);
        }
        break;
    }
    case State::menu:
        // Has to come before publish() and distance(), which both read the offset it sets.
        updateMenuOverdrag();
        publish(1.0, 1.0);
        if (!ended_) {
            if (distance() > kMenuDragSlop && canDrag) transitionToDrag();
        } else {
            session_->menuDragEnded(ended_->velocity.y());
            // Ends this finger's machine but not the session, so the menu can stay open and a
            // further finger can get a machine of its own.
            dispose();
        }
        break;
    case State::toDrag: {
        const double f = phaseFactor();
        if (f < 1) {
            publish(savedLift_.value_or(0.0), savedMenu_.value_or(0.0), f);
        } else if (!ended_) {
            // The full drag look is published before the hand-over, whose timer takes the
            // overlay's snapshot afterwards.
            publish(savedLift_.value_or(0.0), savedMenu_.value_or(0.0), 1.0);
            session_->beginDrag(current_, pointer_);
            state_ = State::waitingCancellationAfterDrag;
        } else {
            session_->cancel();
            dispose();
        }
        break;
    }
    case State::waitingCancellationAfterDrag:
        break;
    case State::cancelLift: {
        const double f = phaseFactor();
        if (f >= 1) {
            dispose();
            session_->cancel();
        } else {
            publish(1 - f);
        }
        break;
    }
    }
}

void DragInteractionDrag::transitionToMenu() {
    session_->beginTransitonToMenu();
    // The menu can open before the lift has finished: the lift goes on from where it stands.
    if (state_ == State::lifting) savedLift_ = phaseFactor();
    state_ = State::liftedToMenu;
    phaseStart_ = nowMs_;
    phaseEnd_ = nowMs_ + kToMenuMs;
    // This finger's release never counts as a tap.
    largestDistance_ = std::numeric_limits<double>::infinity();
}

void DragInteractionDrag::transitionToDrag() {
    if (phaseStart_) {
        const double c = std::clamp(phaseFactor(), 0.0, 1.0);
        // The running phase fills the first gap: a drag out of the lift saves the lift factor, and
        // one out of the opening menu saves the menu factor because the lift is already set. A
        // fully open menu has both, so nothing changes.
        if (!savedLift_) savedLift_ = c;
        else if (!savedMenu_) savedMenu_ = c;
    }
    phaseStart_ = nowMs_;
    phaseEnd_ = nowMs_ + kToDragMs;
    state_ = State::toDrag;
    session_->beginTransitionToDrag();
}

void DragInteractionDrag::transitionToCancelLift() {
    // The fall-back starts from the lift's current look.
    const std::int64_t b = phaseEnd_.value_or(nowMs_);
    std::int64_t start = nowMs_;
    if (nowMs_ < b) {
        // p is the lift reached so far, and the new start is set back by what was missing. Left at
        // 200 of a lift from 0 to 500, p is 0.4 and the phase becomes -100 to 400, so its factor
        // is 0.6 now and the lift 1 - 0.6 = 0.4, without a jump.
        const double p = double(nowMs_ - (b - kLiftMs)) / double(kLiftMs);
        start = nowMs_ - std::int64_t(std::llround(double(kLiftMs) * (1 - p)));
    }
    phaseStart_ = start;
    phaseEnd_ = start + kLiftMs;
    state_ = State::cancelLift;
}

void DragInteractionDrag::longPressRecognized() {
    if (!disposed_) longPress_ = true;
}

void DragInteractionDrag::update(const SingleDragUpdateDetails& details) {
    if (disposed_) return;
    current_ = details.globalPosition;
    // Kept as a maximum, so a finger that strays 60 and comes back no longer counts as a tap.
    largestDistance_ = std::max(largestDistance_, length(current_ - start_));
}

void DragInteractionDrag::end(const SingleDragEndDetails& details) {
    if (disposed_) return;
    // Held for the rest of this call: disposing may drop the machine's last reference.
    const auto self = shared_from_this();
    // A finger let go before the first frame came (a busy window handles the lift in the same
    // turn as the long press's timers): the machine first takes the state the press reached by
    // now, so a recognised long press still opens its menu instead of counting as nothing.
    if (state_ == State::none) {
        tick();
        if (disposed_) return;
    }
    ensureDisposed();
    ended_ = details;
    nowMs_ = elapsedMs();
    // A quick tap on the open menu.
    if (largestDistance_ < kTapSlop && state_ == State::menu && nowMs_ < kTapMs) {
        dispose();
        session_->onTapUp(current_);
        return;
    }
    switch (state_) {
    case State::none:
        session_->cancel();
        dispose();
        break;
    case State::lifting:
    case State::lifted:
        // Lifted is reached on a frame and left for the menu on the next: a busy window may hear
        // the lift of a recognised long press in between, whose menu still opens.
        if (longPress_ && session_->hasMenu()) transitionToMenu();
        else transitionToCancelLift();
        break;
    case State::liftedToMenu:
    case State::menu:
    case State::cancelLift:
        // Having set ended_ is enough here: later ticks finish these phases, and an open menu then
        // gets the release velocity.
        break;
    case State::toDrag:
        // Reports the abandoned drag at once while the look runs on; the tick that completes the
        // phase sees ended_ and cancels the session.
        session_->didNotFinishTransitionToDrag();
        break;
    case State::waitingCancellationAfterDrag:
        session_->didNotFinishTransitionToDrag();
        session_->cancel();
        dispose();
        break;
    }
}

void DragInteractionDrag::cancel() {
    if (disposed_) return;
    const auto self = shared_from_this();
    ensureDisposed();
    const State was = state_;
    if (was == State::toDrag) session_->didNotFinishTransitionToDrag();
    dispose();
    // While the native drag is awaited, the drag's own report finishes the session.
    if (was != State::waitingCancellationAfterDrag) session_->cancel();
}

void DragInteractionDrag::dispose() {
    disposed_ = true;
    if (ticker_) ticker_->cancel();
    // Last: the machine may go with it (the caller holds its own reference or returns at once).
    auto self = std::move(keepAlive_);
}

void DragInteractionDrag::ensureDisposed() {
    // The first call starts the timer, and later calls leave its deadline alone.
    if (safety_) return;
    std::weak_ptr<DragInteractionDrag> weak = weak_from_this();
    safety_ = kit::currentTimers().startTimer(kSafety, [weak] {
        auto self = weak.lock();
        if (!self || self->disposed_) return;
        guarded([&] {
            self->dispose();
            self->session_->cancel();
        });
    });
}

}  // namespace zyn::drag_interaction
