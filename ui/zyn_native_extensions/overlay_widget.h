#pragma once

// The layer a touch interaction shows over its window while it lasts: the page dimmed, the
// lifted item with its shadow, the menu's preview in its container and the touch menu beside it,
// and, while the item turns into a drag, the drag images fanned out under the finger. It draws
// what the interaction's current `DragState` says, placed by the overlay layout; it runs the
// animations that need no finger (the 300 ms hide, the menu snapping up or down after a pull,
// the menu expanding for a submenu), hands a finger placed on it to the menu or to a further
// state machine, and paints the picture that becomes the drag image. Times come from the
// current clock and timers.

#include "ui/zyn_native_extensions/drag_interaction.h"
#include "ui/zyn_native_extensions/mobile_menu.h"
#include "ui/zyn_native_extensions/overlay_layout.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QWidget;

namespace kit {
class Timer;
}

namespace zyn::drag_interaction {

// The overlay's ease-out curve, the cubic Bézier (0.1, 0.48), (0.31, 0.57).
double overlayEaseOut(double t);

// An animation on 16 ms frames of the current timers: onValue(elapsed ÷ duration) at each frame,
// both in whole milliseconds, until the duration has passed; then onValue(1) and onEnd.
class SimpleAnimation {
public:
    SimpleAnimation() = default;
    SimpleAnimation(const SimpleAnimation&) = delete;
    SimpleAnimation& operator=(const SimpleAnimation&) = delete;
    ~SimpleAnimation() { cancel(); }

    void animate(std::int64_t durationMs, std::function<void(double)> onValue, std::function<void()> onEnd = {});
    void cancel();
    // Jumps to the end: the last value, then the end, as the last frame gives them.
    void finish();
    bool running() const { return bool(ticker_); }

private:
    void frame();

    std::shared_ptr<kit::Timer> ticker_;
    std::int64_t startMicros_ = 0;
    std::int64_t durationMs_ = 0;
    std::function<void(double)> onValue_;
    std::function<void()> onEnd_;
};

// One lifted item: its picture as it stands in the page and the picture that follows the finger
// in a drag (window coordinates).
struct OverlayItem {
    TargetedWidgetSnapshot lift;
    TargetedWidgetSnapshot drag;
};

struct OverlayContent {
    OverlayItem primary;
    std::vector<OverlayItem> secondary;
    // The menu's own preview picture; none: the lifted item is its preview.
    std::optional<TargetedWidgetSnapshot> preview;
    // None: the interaction has no menu.
    std::shared_ptr<const Menu> menu;
    bool dark = false;
    // Who paints the menu's images (none: icon-font glyphs only).
    mobile_menu::MenuStack::ImagePainter paintImage;
};

class OverlayWidget final : public Overlay, public std::enable_shared_from_this<OverlayWidget> {
public:
    // A further finger on the open menu: the machine it drives.
    using CreateDragForMenu = std::function<std::shared_ptr<SingleDrag>(QPointF globalPosition, int pointer)>;

    // Shows the layer over `host` (an entry of it when it is the window's overlay host, else a
    // child covering it). `finish` ends the session: when the hide has run, and when the layer
    // goes with its window.
    static std::shared_ptr<OverlayWidget> show(QWidget* host, OverlayContent content, CreateDragForMenu createDragForMenu,
                                               std::function<void()> finish);
    // The layer showing over `window` now, if any (probes, tests).
    static std::shared_ptr<OverlayWidget> shownIn(const QWidget* window);
    ~OverlayWidget() override;
    OverlayWidget(const OverlayWidget&) = delete;
    OverlayWidget& operator=(const OverlayWidget&) = delete;

    // Overlay
    void update(const DragState& state) override;
    double menuFactor() const override { return state_.menuFactor; }
    double menuDragOffset() const override { return state_.menuDragOffset; }
    double menuDragExtent() const override { return menuDragExtent_; }
    void menuDragEnded(double velocityY) override;
    bool isMenuPreviewAtPosition(QPointF globalPosition) const override;
    void hide() override;
    // A hide under way ends now: the layer goes and its session ends (a new long press then
    // waits for no fade).
    void finishHiding() { hide_.finish(); }
    std::optional<TargetedWidgetSnapshot> snapshot() override;
    void remove() override;

    // The touch menu's requests: an action ran; a submenu opened.
    void hideMenu() { hide(); }
    void didPushSubmenu();

    // A finger of the window's touch router on the layer (global positions).
    void fingerDown(int id, QPointF globalPosition);
    void fingerMove(int id, QPointF globalPosition);
    void fingerUp(int id, QPointF globalPosition);
    void fingerCancel(int id);

    void setDark(bool dark);
    // Another picture for the menu's preview (none: the lifted item): the container cross-fades
    // from what it shows to it over 250 ms; the layout takes its size at once. The picture given
    // at the start shows at once.
    void setPreview(std::optional<TargetedWidgetSnapshot> preview);
    // How far the preview's cross-fade has come: 1 when none runs.
    double previewFade() const { return previewFade_; }

    // What is drawn now, in the layer's coordinates.
    struct Layer {
        QRectF rect;
        double opacity = 0;
        double rotation = 0;  // radians, about the centre
    };
    struct Geometry {
        double dim = 0;           // the background's factor
        double opacity = 1;       // over every layer but the background
        Layer primaryLift, primaryDrag;
        std::optional<Layer> preview;
        std::optional<Layer> menu;  // rect: the stack's box, unscaled
        double menuScale = 1;
        QPointF menuScaleOrigin;
        std::vector<Layer> secondaryLift, secondaryDrag;
    };
    Geometry geometry() const;

    QWidget* widget() const;
    bool mounted() const { return bool(view_); }
    bool hiding() const { return hide_.running(); }
    bool snapping() const { return snap_.running(); }
    bool expanding() const { return expand_.running(); }
    bool previewFading() const { return fade_.running(); }
    double hideProgress() const { return hideProgress_; }
    const DragState& state() const { return state_; }
    bool menuScrollable() const { return menuScrollable_; }
    MenuAlignment menuAlignment() const { return menuAlignment_; }
    const std::optional<QString>& placement() const { return placement_; }
    mobile_menu::MenuStack* menuStack() const { return stack_.get(); }

    // Paints the whole layer (the view's paint event does this).
    void paint(QPainter& painter) const;

private:
    class View;
    struct ShadowImage {
        TargetedWidgetSnapshot snapshot;
        QImage shadow;  // the snapshot's picture with its shadow, 14 px more on every side
    };
    OverlayWidget(OverlayContent content, CreateDragForMenu createDragForMenu, std::function<void()> finish);

    static ShadowImage shadowed(const TargetedWidgetSnapshot& snapshot);
    void relayout();
    void changed();
    void sizeChanged();
    void viewGone();
    QPointF toLocal(QPointF globalPosition) const;
    QRectF fromWindow(const QRectF& rect) const;
    QPointF stackPoint(QPointF local) const;
    void paintLayers(QPainter& painter, bool withBackground) const;
    static void paintShadowImage(QPainter& painter, const ShadowImage& image, const Layer& layer, double shadowOpacity);
    void paintPreview(QPainter& painter, const Layer& layer) const;
    // The preview's container as last drawn, and what it showed then.
    mutable QImage previewPicture_;
    mutable std::vector<double> previewKey_;
    mutable const WidgetSnapshot* previewSnapshot_ = nullptr;
    // The picture the preview shows (its own, else the lifted item's) and, while it cross-fades,
    // the one it fades out from.
    const std::shared_ptr<WidgetSnapshot>& shownPreview() const;
    std::shared_ptr<WidgetSnapshot> outgoingPreview_;
    double previewFade_ = 1;

    OverlayContent content_;
    CreateDragForMenu createDragForMenu_;
    std::function<void()> finish_;
    QPointer<QWidget> view_;  // the View
    std::unique_ptr<mobile_menu::MenuStack> stack_;
    ShadowImage primaryLift_, primaryDrag_;
    std::vector<ShadowImage> secondaryLift_, secondaryDrag_;
    std::optional<ShadowImage> preview_;

    DragState state_;
    double menuDragExtent_ = 0;
    bool menuScrollable_ = true;
    MenuAlignment menuAlignment_ = MenuAlignment::topLeft;
    std::optional<QString> placement_;
    std::optional<QSize> lastSize_;
    double hideProgress_ = 0;
    SimpleAnimation hide_, snap_, expand_, fade_;
    Geometry geometry_;
    bool finished_ = false;

    // The fingers on the layer: on the menu (its row pressed until the finger passes the slop,
    // when the menu cannot scroll) or handed to a machine.
    struct Finger {
        QPointF downAt, last;
        std::int64_t lastMicros = 0;
        QPointF velocity;
        bool onMenu = false;
        std::shared_ptr<SingleDrag> drag;
    };
    std::map<int, Finger> fingers_;
};

}  // namespace zyn::drag_interaction
