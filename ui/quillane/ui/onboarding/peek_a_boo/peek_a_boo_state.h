#pragma once

// The peek-a-boo layout's state, widget-free: which slot's panel is in view and how high it is,
// the two beats of a peek (the slot first, its measured height a frame later), and where the
// moving content goes on the desktop for a state.
#include "ui/zyn_utils/change_notifier.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace quillane {

enum class PeekABooLayoutSlot { topSlot, bottomSlot };

struct PeekABooState {
    std::optional<PeekABooLayoutSlot> activeSlot;
    double height = 0;
    bool isPeeking() const { return activeSlot && height > 0; }
    // "_PeekABooState{activeSlot: <slot>, height: <height>}".
    QString toString() const;
    friend bool operator==(const PeekABooState&, const PeekABooState&) = default;
};

// The layout's operations. A panel's height report is applied after the frame in which it was
// measured, through `afterFrame`.
class PeekABooController final : public zyn::DisposeAwareChangeNotifier {
public:
    explicit PeekABooController(std::function<void(std::function<void()>)> afterFrame) : afterFrame_(std::move(afterFrame)) {}

    const PeekABooState& state() const { return state_; }
    void peekFromTop() { set({PeekABooLayoutSlot::topSlot, 0}); }
    void peekFromBottom() { set({PeekABooLayoutSlot::bottomSlot, 0}); }
    void stopPeeking() { set({std::nullopt, 0}); }
    // A slot's panel was laid out at `height` (sent only when it differs from its last report).
    void slotHeightChanged(PeekABooLayoutSlot slot, double height);

private:
    void set(PeekABooState state);

    std::function<void(std::function<void()>)> afterFrame_;
    PeekABooState state_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Where the desktop's moving content goes for a state: side insets, a slide by a share of its
// own height, a translation, and a scale about its centre.
struct PeekABooTargets {
    double sideInset = 0;
    double fractionalSlide = 0;
    QPointF translation;
    double scale = 1;
    friend bool operator==(const PeekABooTargets&, const PeekABooTargets&) = default;
};
struct DesktopPeekABooValues {
    double scaleWhilePeeking = 0.9;
    double sideInsetWhilePeeking = 64;
};
PeekABooTargets desktopPeekABooTargets(const PeekABooState& state, const DesktopPeekABooValues& values = {});

}  // namespace quillane
