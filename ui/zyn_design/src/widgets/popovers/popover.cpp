/*
 * Shows content in a rounded panel as a route of the window's overlay and hands the closing value
 * back to a waiting coroutine. openPopoverAny raises the focus fence, fills a PopoverContainer
 * under the overlay host, attaches a fade and a PopoverPlacer, pushes the route and waits;
 * closePopover finds the panel from a widget inside it and removes that route, which ends the
 * wait. PopoverButton runs the same path for one control and shares an alive flag with its
 * callback, since the wait can outlast the button. The panel needs its child before the placer is
 * made.
 */
#include "ui/zyn_design/src/widgets/popovers/popover.h"

#include "kit/widgets/animation_driver.h"
#include "ui/zyn_design/src/widgets/popovers/route_transition.h"
#include "kit/widgets/transform_effect.h"

#include "kit/async/completer.h"
#include "kit/widgets/backdrop.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/popovers/popover_focus_fence.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zyn {

namespace {

// Keeps a route's panel where the placement rules put it: again when the window is resized or
// the content asks for another size.
class PopoverPlacer final : public QObject {
public:
    // The placer is a child of the panel and goes away with it. It watches the child present at
    // this moment, so setChild() has to run first.
    PopoverPlacer(PopoverContainer* panel, QWidget* host, PopoverLayoutDelegate delegate)
        : QObject(panel), panel_(panel), host_(host), delegate_(std::move(delegate)) {
        host->installEventFilter(this);
        if (panel->child()) panel->child()->installEventFilter(this);
        place();
    }

    // Asks the panel for its height at the fixed width, caps it at maxHeight, then lets the
    // delegate choose the box's top-left corner within the host.
    void place() {
        if (!panel_ || !host_) return;
        const double width = delegate_.width;
        double h = panel_->boxHeightForWidth(width);
        if (delegate_.maxHeight) h = std::min(h, *delegate_.maxHeight);
        const QPointF at = delegate_.positionFor(QSizeF(host_->size()), h);
        // The widget is the box plus the border's pixel on each side: a 320 by 200 box at (100,
        // 50) gives a 322 by 202 widget at (99, 49), and boxRect() takes that pixel off again.
        panel_->setGeometry(QRectF(at, QSizeF(width, h)).adjusted(-1, -1, 1, 1).toRect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((watched == host_ && event->type() == QEvent::Resize) ||
            (watched != host_ && event->type() == QEvent::LayoutRequest))
            place();
        // The events are only observed, so they still reach their widgets.
        return false;
    }

private:
    QPointer<PopoverContainer> panel_;
    QPointer<QWidget> host_;
    PopoverLayoutDelegate delegate_;
};

}  // namespace

// Over the blur: the panel's fill and border, under its content.
class PopoverFace final : public QWidget {
public:
    explicit PopoverFace(PopoverContainer* panel) : QWidget(panel), panel_(panel) {
        // The face covers the whole panel, so it must not take presses itself.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        panel_->paintFace(painter);
    }

private:
    PopoverContainer* panel_;
};

PopoverContainer::PopoverContainer(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    if (props_.blurBackground) {
        // What lies behind is blurred (sigma 46.688, replacing it) within the panel's shape,
        // under the fill and border.
        blur_ = new kit::BackdropBlur({46.688, kit::BackdropBlend::source, std::nullopt, 1}, this);
        face_ = new PopoverFace(this);
    }
    // Siblings stack in creation order: blur, face and holder have to be made in this order for
    // the content to end up on top.
    holder_ = new QWidget(this);
    QuillaneTheme::depend(this, [this] { update(); });
}

void PopoverContainer::setChild(QWidget* child) {
    // deleteLater() lets a child be replaced from within its own event handler.
    if (child_) child_->deleteLater();
    child_ = child;
    if (child_) {
        child_->setParent(holder_);
        // setParent() hides a widget, so it has to be shown again.
        child_->show();
    }
    // The panel's size may stay the same and bring no resize event, so the new child is placed
    // here; the handler ignores its argument.
    resizeEvent(nullptr);
}

void PopoverContainer::setBackgroundColor(std::optional<QColor> color) {
    props_.backgroundColor = color;
    update();
    // With a blur the face draws the fill, as paintEvent() returns early.
    if (face_) face_->update();
}

// A child that trades height for width is asked with the padding already taken off; any other
// gives the larger of its hint and its minimum. With padding 0, 4, 0, 4 a child 100 high makes a
// box of 108, and no child leaves 8.
double PopoverContainer::boxHeightForWidth(double width) const {
    const QMarginsF& p = props_.padding;
    double h = 0;
    if (child_) {
        const int w = int(width - p.left() - p.right());
        h = child_->hasHeightForWidth() ? child_->heightForWidth(w)
                                        : std::max(child_->sizeHint().height(), child_->minimumHeight());
    }
    return h + p.top() + p.bottom();
}

void PopoverContainer::resizeEvent(QResizeEvent*) {
    const QRectF box = boxRect();
    if (blur_) {
        blur_->setGeometry(rect());
        auto props = static_cast<kit::BackdropBlur*>(blur_)->props();
        props.clip = cornerRadiiPath(box, radii());
        static_cast<kit::BackdropBlur*>(blur_)->setProps(props);
        face_->setGeometry(rect());
    }
    // The holder starts at the box's corner, so its mask below is built from (0, 0), while the
    // blur's clip above stays in the panel's coordinates.
    holder_->setGeometry(box.toRect());
    // The content is clipped to the rounded shape.
    holder_->setMask(QRegion(cornerRadiiPath(QRectF(0, 0, box.width(), box.height()), radii()).toFillPolygon().toPolygon()));
    if (child_) child_->setGeometry(QRectF(0, 0, box.width(), box.height()).marginsRemoved(props_.padding).toRect());
}

void PopoverContainer::paintEvent(QPaintEvent*) {
    if (blur_) return;  // the face above the blur paints
    QPainter painter(this);
    paintFace(painter);
}

void PopoverContainer::paintFace(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const auto c = QuillaneTheme::of(this).colorScheme();
    const QRectF box = boxRect();
    const CornerRadii r = radii();
    // The border lies outside the box's edge: a ring between the box and the box grown by 1.
    const CornerRadii outer{r.topLeft + 1, r.topRight + 1, r.bottomLeft + 1, r.bottomRight + 1};
    // The box is cut out of the ring, so a translucent background does not show the border colour
    // through it. Growing each radius with the box keeps the arcs concentric, such as 16 inside
    // 17.
    QPainterPath ring = cornerRadiiPath(box.adjusted(-1, -1, 1, 1), outer).subtracted(cornerRadiiPath(box, r));
    painter.fillPath(ring, c.fillSubtle);
    painter.fillPath(cornerRadiiPath(box, r), props_.backgroundColor.value_or(c.backgroundSecondary));
}

// Walks up from `inside` itself. A container counts only when its direct parent is the overlay
// host, so one embedded elsewhere is passed over.
PopoverContainer* popoverPanelOf(QWidget* inside) {
    for (QWidget* w = inside; w; w = w->parentWidget())
        if (auto* panel = qobject_cast<PopoverContainer*>(w); panel && qobject_cast<kit::OverlayHost*>(w->parentWidget()))
            return panel;
    return nullptr;
}

// The panel fades in linearly over 250 ms on its window's frames and out over 200 ms after the
// pop; the effect goes once it is fully shown, so a resting popover (and its backdrop blur)
// draws without one.
RouteTransition* fadeIn(QWidget* panel) {
    return new RouteTransition(panel, 250, 200, [panel](double value, bool closing) {
        kit::TransformEffect* effect = RouteTransition::effectFor(panel, value, closing);
        // There may be no effect to set, as when the panel is fully shown and draws without one.
        if (!effect) return;
        effect->setOpacity(value);
    });
}


bool closePopover(QWidget* inside, std::any result) {
    PopoverContainer* panel = popoverPanelOf(inside);
    if (!panel) return false;
    // The cast holds because popoverPanelOf() answers only panels whose parent is an OverlayHost.
    static_cast<kit::OverlayHost*>(panel->parentWidget())->removeRoute(panel, std::move(result));
    return true;
}

QCoro::Task<std::any> openPopoverAny(QWidget* opener, PopoverOptions options, std::function<void(bool)> onOpenChanged) {
    kit::WindowContext& context = kit::WindowContext::of(opener);
    QWidget* root = context.root();
    const QRectF anchor = options.anchorRect ? *options.anchorRect
                                             : QRectF(QPointF(opener->mapTo(root, QPoint(0, 0))), QSizeF(opener->size()));
    if (onOpenChanged) context.call([&] { onOpenChanged(true); });
    // Raised before the content is built, so the fence records the widget that had focus before
    // the popover could take it. The pointer is guarded because the fence belongs to the window's
    // context and may go before the route closes.
    QPointer<PopoverFocusFence> fence(&PopoverFocusFence::of(opener));
    fence->raise();

    auto* panel = new PopoverContainer({options.radius, options.corner, options.backgroundColor, options.blurBackground,
                                        options.padding.value_or(QMarginsF(0, 4, 0, 4))});
    kit::OverlayHost& host = context.overlay();
    panel->setParent(&host);
    // Without a builder an empty widget stands in, so the placer below has a child to watch.
    panel->setChild(options.builder ? options.builder() : new QWidget);
    RouteTransition* fade = fadeIn(panel);
    new PopoverPlacer(panel, &host,
                      {anchor, options.width.value_or(320), options.maxHeight, {},
                       options.positioning.value_or(PopoverPositioningType::leftAligned)});
    kit::OverlayHost::RouteOptions route;
    route.barrier = true;
    route.barrierDismissible = true;
    route.barrierColor = options.barrierColor.value_or(QColor(Qt::transparent));
    route.barrierPassesPress = options.barrierPassesPress;
    route.page = kit::navigationPageOf(opener);
    // The fence is released before focus goes back, so the main content may take it.
    route.onClosing = [fence] {
        if (fence) fence->lower();
    };
    route.closeTransition = RouteTransition::closer(fade);
    // The route's callback completes a copy of this completer, which wakes the wait on the
    // original's future.
    kit::Completer<std::any> done;
    host.pushRoute(panel, route, [done](std::any result) mutable { done.complete(std::move(result)); });
    // From here on `opener` may be dangling. onOpenChanged is still called, so a callback that
    // captures the opener has to check for itself that it is alive.
    std::any result = co_await done.future();
    if (onOpenChanged) onOpenChanged(false);
    co_return result;
}

PopoverButton::PopoverButton(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    auto* layout = new QVBoxLayout(this);
    // Without margins the button's box is the control's box, which is what the popover is anchored
    // to.
    layout->setContentsMargins(0, 0, 0, 0);
    if (props_.buttonBuilder) {
        control_ = props_.buttonBuilder(*this);
        layout->addWidget(control_);
    }
}

// The flag is cleared before closing, so the callback from showPopover() returns without touching
// the half-destroyed button.
PopoverButton::~PopoverButton() {
    *alive_ = false;
    // The open popover closes with its button; the waiting showPopover() still calls onClose.
    if (wrapper_) closePopover(wrapper_);
}

void PopoverButton::open() {
    if (!props_.enabled) return;
    kit::WindowContext::of(this).startDetached(showPopover());
}

QCoro::Task<> PopoverButton::showPopover() {
    // Copies: the button may be gone when the popover has closed.
    const std::function<void()> onClose = props_.onClose;
    // Shared with the button, so the flag can still be read after the button is gone.
    const std::shared_ptr<bool> alive = alive_;
    if (props_.onOpen) props_.onOpen();
    PopoverOptions options;
    options.barrierColor = props_.barrierColor;
    options.backgroundColor = props_.backgroundColor;
    options.radius = props_.radius;
    options.padding = props_.padding;
    options.width = props_.width;
    options.maxHeight = props_.maxHeight;
    options.positioning = props_.positioning;
    options.corner = props_.corner;
    // Capturing `this` is fine here because openPopoverAny() calls the builder before it waits. No
    // anchorRect is set, so the anchor is the button's own box.
    options.builder = [this] {
        auto* wrapper = new QWidget;
        auto* layout = new QVBoxLayout(wrapper);
        layout->setContentsMargins(0, 0, 0, 0);
        if (props_.popoverBuilder) layout->addWidget(props_.popoverBuilder());
        // Gives the destructor a widget inside the popover from which closePopover() can find the
        // panel; it turns null when the content is destroyed.
        wrapper_ = wrapper;
        return wrapper;
    };
    auto onOpenChanged = [this, alive](bool open) {
        if (!*alive) return;
        // Set before the signal, so a slot that asks isOpen() gets the new state.
        isOpen_ = open;
        emit openChanged(open);
    };
    co_await openPopoverAny(this, std::move(options), std::move(onOpenChanged));
    // Uses the local copy, as props_ may have gone with the button.
    if (onClose) onClose();
}

}  // namespace zyn

#include "moc_popover.cpp"
