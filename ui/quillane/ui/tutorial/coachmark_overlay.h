#pragma once

#include "ui/quillane/ui/tutorial/coachmark_keys.h"
#include "ui/zyn_design/src/widgets/popovers/popover_layout.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QColor>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace kit {
class AnimationDriver;
}

namespace quillane {

// A rounded rectangle in window coordinates: the hole the scrim leaves around a target.
struct CoachmarkShape {
    QRectF rect;
    zyn::CornerRadii radii;
    friend bool operator==(const CoachmarkShape&, const CoachmarkShape&) = default;

    // Every edge and radius by t between a and b.
    static CoachmarkShape lerp(const CoachmarkShape& a, const CoachmarkShape& b, double t);
    // Every coordinate and radius times t (a shape growing out of the window's top-left corner).
    CoachmarkShape scaled(double t) const;
};

// The hole animation's two ends; either may be absent.
struct CoachmarkTween {
    std::optional<CoachmarkShape> begin;
    std::optional<CoachmarkShape> end;
    std::optional<CoachmarkShape> at(double t) const;
};

// What a target adds to its geometry. Equality leaves the callbacks out.
struct CoachmarkTargetConfiguration {
    QMarginsF margin{12, 12, 12, 12};  // the card's least distance from the stage's edges
    zyn::CornerRadii borderRadius{8, 8, 8, 8};
    QMarginsF padding;                 // how far the hole reaches beyond the element
    QPointF alignment{-1, -1};         // the point of the hole the card is anchored at (-1..1)
    QPointF fractionalOffset;          // in the card's own width and height
    QPointF offset;
    std::function<void()> onShow;
    std::function<void(const CoachmarkKey& next)> onHide;
    std::function<void()> onEnter;

    friend bool operator==(const CoachmarkTargetConfiguration& a, const CoachmarkTargetConfiguration& b) {
        return a.margin == b.margin && a.borderRadius == b.borderRadius && a.padding == b.padding && a.alignment == b.alignment &&
               a.fractionalOffset == b.fractionalOffset && a.offset == b.offset;
    }
};

// Builds a coachmark's card; compared by identity (a new builder is a new card).
using CoachmarkCardBuilder = std::function<QWidget*(QWidget* parent)>;
using CoachmarkCardBuilderPtr = std::shared_ptr<const CoachmarkCardBuilder>;

// One measured target.
struct CoachmarkHole {
    const void* contentKey = nullptr;  // the element
    QRectF rect;                       // in window coordinates, padding included
    CoachmarkTargetConfiguration configuration;
    CoachmarkShape shape;
    friend bool operator==(const CoachmarkHole&, const CoachmarkHole&) = default;
};

// Where the card goes on a stage of `stage` size for a hole rectangle in stage coordinates: the
// anchor point of the hole, shifted by the card's fractions and the offset, then kept 12 (the
// margin) inside the stage, the left and top margins winning when the card does not fit.
QPointF placeCoachmarkCard(const QSizeF& stage, const QRectF& hole, const QSizeF& card, const CoachmarkTargetConfiguration& configuration);

// The coachmark overlay's state, one per main window: which coachmark of the marching order is
// current, the targets mounted for each, the hole animation between them, and the operations
// screens use to move on, go back and stop. Widget-free but for the animation, which ticks with
// the frames of `owner`'s window.
class CoachmarkOverlayState final {
public:
    struct Params {
        std::int64_t durationMs = 300;
        CoachmarkKey initialCoachmark = CoachmarkKeys::createYourFirstList;
        std::vector<CoachmarkKey> marchingOrder;
        QColor barrierColor = QColor::fromRgba(0x4D000000);
        std::function<void()> onStarted;
        std::function<void(const CoachmarkKey&)> onCanceled;
        // Back navigation is disabled while a coachmark is shown.
        std::function<void(bool disabled)> setBackDisabled;
        // The final card was confirmed (after it was hidden): the tutorial is over.
        std::function<void()> onCompleted;
    };
    CoachmarkOverlayState(QWidget* owner, Params params);
    ~CoachmarkOverlayState();
    CoachmarkOverlayState(const CoachmarkOverlayState&) = delete;
    CoachmarkOverlayState& operator=(const CoachmarkOverlayState&) = delete;

    bool enabled() const { return enabled_; }
    // Turning it on while the first key is current calls onStarted; the current key stays.
    void setEnabled(bool enabled);
    void setBarrierColor(QColor color);
    QColor barrierColor() const { return params_.barrierColor; }

    // None while disabled; else the key of the active hole or full-screen target.
    std::optional<CoachmarkKey> activeCoachmark() const;
    // The current key, whether or not a target for it is mounted.
    const std::optional<CoachmarkKey>& activeOrPendingCoachmark() const { return current_; }

    // Forward only (skipping is allowed; a key outside the order never); `fn` runs first, only
    // when the step is taken.
    void show(const CoachmarkKey& key, const std::function<void()>& fn = {});
    // From the current key to the one before it; the hole stays where it was drawn.
    void goBackFrom(const CoachmarkKey& key, const std::function<void()>& fn = {});
    // Nothing current afterwards.
    void hide(const CoachmarkKey& key, const std::function<void()>& fn = {});
    // Hides the final coachmark `key` and then tells `onCompleted`; nothing unless it is current.
    void complete(const CoachmarkKey& key);

    // Registration by targets, after the frame's layout. `elementRect` is the element in window
    // coordinates, none when it has no box. A key takes one target: a second is refused (false).
    bool addTarget(const CoachmarkKey& key, const void* contentKey, const CoachmarkTargetConfiguration& configuration,
                   CoachmarkCardBuilderPtr builder, std::optional<QRectF> elementRect);
    void updateTarget(const CoachmarkKey& key, const void* contentKey, const CoachmarkTargetConfiguration& configuration,
                      CoachmarkCardBuilderPtr builder, std::optional<QRectF> elementRect);
    void targetMetricsChanged(const CoachmarkKey& key, const void* contentKey, const CoachmarkTargetConfiguration& configuration,
                              std::optional<QRectF> elementRect);
    void removeTarget(const CoachmarkKey& key);
    // The element registered for `key`, if any.
    const void* ownerOf(const CoachmarkKey& key) const;
    // `owner`: the view the target stands for; a removal naming another owner (a view that went
    // after its replacement came) leaves the key's target.
    void addFullscreenTarget(const CoachmarkKey& key, std::function<void()> onEnter, CoachmarkCardBuilderPtr builder,
                             const void* owner = nullptr);
    void removeFullscreenTarget(const CoachmarkKey& key, const void* owner = nullptr);
    // After this, registration does nothing (targets outliving the window's tree).
    void dispose();

    // What stages draw. The barrier is on while enabled and a hole is active or a key current.
    bool barrierEnabled() const;
    const std::optional<CoachmarkHole>& activeHole() const { return activeHole_; }
    // The hole drawn now: the tween at the curved animation value; none with the barrier off.
    std::optional<CoachmarkShape> drawnHole() const;
    CoachmarkCardBuilderPtr cardBuilder() const;
    CoachmarkCardBuilderPtr fullscreenBuilder() const;
    const CoachmarkTween& tween() const { return tween_; }
    bool isAnimating() const;
    // What Enter runs now, if anything.
    std::function<void()> enterAction() const;

    // Told when activeCoachmark or activeOrPendingCoachmark changes.
    zyn::ChangeNotifier& keys() { return keys_; }
    // Told on any change of what stages draw (every animation frame included).
    zyn::ChangeNotifier& barrier() { return barrier_; }

private:
    struct Fullscreen {
        std::function<void()> onEnter;
        CoachmarkCardBuilderPtr builder;
        const void* owner = nullptr;
    };
    int positionOf(const CoachmarkKey& key) const;
    std::optional<CoachmarkShape> shapeOf(const CoachmarkKey& key) const;
    void updateActiveEntry();
    void measure(const CoachmarkKey& key, const void* contentKey, const CoachmarkTargetConfiguration& configuration,
                 std::optional<QRectF> elementRect);
    void runForwardUnlessRunning();
    // Tells the key listeners when either key differs from `before`, the barrier listeners always.
    void changed(const std::optional<CoachmarkKey>& activeBefore, const std::optional<CoachmarkKey>& pendingBefore);

    Params params_;
    bool enabled_ = false;
    bool disposed_ = false;
    std::optional<CoachmarkKey> current_;
    std::map<CoachmarkKey, CoachmarkHole> holes_;
    std::map<CoachmarkKey, CoachmarkCardBuilderPtr> builders_;
    std::map<CoachmarkKey, const void*> owners_;
    std::map<CoachmarkKey, Fullscreen> fullscreenTargets_;
    std::optional<CoachmarkHole> activeHole_;
    std::optional<CoachmarkKey> activeHoleKey_;
    std::optional<CoachmarkKey> activeFullscreenKey_;
    CoachmarkTween tween_;
    std::unique_ptr<kit::AnimationDriver> controller_;
    zyn::SimpleNotifier keys_;
    zyn::SimpleNotifier barrier_;
};

}  // namespace quillane
