/*
 * Holds the current peek and computes from it where the desktop content moves. The stored state is
 * written only in set, which notifies listeners when the new value differs; the function at the
 * end is pure and maps a state to its targets.
 */
#include "ui/quillane/ui/onboarding/peek_a_boo/peek_a_boo_state.h"

namespace quillane {

QString PeekABooState::toString() const {
    const QString slot = !activeSlot ? QStringLiteral("null")
                         : *activeSlot == PeekABooLayoutSlot::topSlot ? QStringLiteral("PeekABooLayoutSlot.topSlot")
                                                                       : QStringLiteral("PeekABooLayoutSlot.bottomSlot");
    return QStringLiteral("_PeekABooState{activeSlot: %1, height: %2}").arg(slot, QString::number(height, 'f', 1));
}

void PeekABooController::set(PeekABooState state) {
    if (state == state_) return;
    state_ = state;
    notifyListeners();
}

void PeekABooController::slotHeightChanged(PeekABooLayoutSlot slot, double height) {
    const std::weak_ptr<bool> alive = alive_;
    // Never during layout: the state changes once the frame that measured the panel is drawn.
    afterFrame_([this, alive, slot, height] {
        // The callback can run after the controller is destroyed, so the weak pointer is tested
        // first: isDisposed reads the object itself.
        if (alive.expired() || isDisposed()) return;
        set({slot, height});
    });
}

PeekABooTargets desktopPeekABooTargets(const PeekABooState& state, const DesktopPeekABooValues& values) {
    PeekABooTargets targets;
    if (!state.activeSlot) return targets;
    const bool top = *state.activeSlot == PeekABooLayoutSlot::topSlot;
    const bool peeking = state.isPeeking();
    targets.sideInset = peeking ? values.sideInsetWhilePeeking : 0;
    // Scaling about the centre leaves half of the lost height at each end. At 0.9 that is 0.05, so
    // content 800 high slides 40 to close the gap on the panel's side before the panel's height is
    // added.
    const double compensation = (1 - values.scaleWhilePeeking) / 2;
    targets.fractionalSlide = top ? -compensation : compensation;
    targets.translation = QPointF(0, top ? state.height : -state.height);
    targets.scale = peeking ? values.scaleWhilePeeking : 1;
    return targets;
}

}  // namespace quillane
