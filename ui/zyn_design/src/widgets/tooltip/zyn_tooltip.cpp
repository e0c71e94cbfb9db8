/*
 * Shows a fading label beside a control after a hover of 400 ms or a long press. Event filters on
 * the control and the label bring in hovering, a pointer route brings in presses, and both lead to
 * ensureTooltipVisible, which makes the label in the window's overlay or brings it back. The
 * window's tooltips share one list: opening one conceals the others, and removing one reveals the
 * last that remains. Fading out ends in onStatus, which removes the label unless it is merely
 * concealed.
 */
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include "kit/async/clock.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/text_style.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include <cmath>

namespace zyn {

namespace {

constexpr double kTooltipHeight = 28;
constexpr double kTooltipMargin = 10;
const QMarginsF kPadding(10, 6, 10, 6);

// The label: a bordered box with the message, fading with the tooltip's driver.
class TooltipLabel final : public QWidget {
public:
    // The label sits in the overlay and not below the control, so it takes its theme through the
    // control it is given.
    TooltipLabel(QWidget* control, QString message, std::function<double()> opacity)
        : control_(control), message_(std::move(message)), opacity_(std::move(opacity)) {
        setAttribute(Qt::WA_TranslucentBackground);
        setMouseTracking(true);
    }
    // The minimum height applies after padding: text 15 high needs 27 and gets 28, while text 20
    // high gets 32.
    QSize sizeHint() const override {
        const kit::TextMetrics m = kit::layoutText(message_, style(), 0);
        return QSize(static_cast<int>(std::ceil(m.longestLine + kPadding.left() + kPadding.right())),
                     static_cast<int>(std::max(kTooltipHeight, std::ceil(m.height + kPadding.top() + kPadding.bottom()))));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QuillaneThemeData theme = QuillaneTheme::of(control_);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The fade-in curve has a control point at 1.08 and can pass 1 slightly, so the value is
        // clamped to a valid opacity.
        p.setOpacity(std::clamp(opacity_(), 0.0, 1.0));
        // Half a pixel of inset keeps the 1-wide border inside the widget and on whole pixels.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath path = kit::roundedRectPath(box, 16);
        p.fillPath(path, theme.colorScheme().backgroundSecondary);
        p.strokePath(path, QPen(theme.colorScheme().fillSubtle, 1));
        const kit::TextMetrics m = kit::layoutText(message_, style(), 0);
        kit::layoutText(message_, style(), 0, Qt::AlignLeft, &p,
                        QPointF((width() - m.longestLine) / 2, (height() - m.height) / 2));
    }

private:
    kit::TextStyle style() const { return QuillaneTheme::of(control_).textTheme().metadataSingle; }

    QPointer<QWidget> control_;
    QString message_;
    std::function<double()> opacity_;
};

const kit::Curve& fadeIn() {
    static const kit::Curve curve = kit::Curve::cubic(0.43, 0.38, 0.02, 1.08);
    return curve;
}

}  // namespace

// Takes the side that fits, and the preferred side when both or neither do. With an 800 by 600
// overlay, a label of 100 by 28 and v = 10, a target at (400, 300) fits both ways and, preferring
// below, gives (350, 310). At y = 570 the space below would end at 608, past 590, so the label
// goes above at 532.
QPointF tooltipPosition(QSizeF overlay, QSizeF label, QPointF target, double v, bool preferBelow) {
    const double w = label.width(), h = label.height();
    const bool fitsBelow = target.y() + v + h <= overlay.height() - kTooltipMargin;
    const bool fitsAbove = target.y() - v - h >= kTooltipMargin;
    const bool below = fitsBelow == fitsAbove ? preferBelow : fitsBelow;
    const double y = below ? std::min(target.y() + v, overlay.height() - kTooltipMargin)
                           : std::max(target.y() - v - h, kTooltipMargin);
    const double free = overlay.width() - w;
    // A label 100 wide in 800 has 700 free, so a target at x = 20 gives -30, clamped to 10. A
    // label 790 wide has 10 free and is centred at 5; without that branch the clamp would get a
    // lower bound above its upper one, which is undefined behaviour.
    const double x = free <= 2 * kTooltipMargin ? free / 2 : std::clamp(target.x() - w / 2, kTooltipMargin, free - kTooltipMargin);
    return {x, y};
}

ZynTooltip::ZynTooltip(QWidget* control, Props props)
    : QObject(control), control_(control), props_(std::move(props)),
      controller_(std::make_unique<kit::AnimationDriver>(control, kit::AnimationDriver::Options{60, 40})) {
    control->installEventFilter(this);
    control->setAttribute(Qt::WA_Hover);
    controller_->addStatusListener([this](kit::AnimationStatus s) { onStatus(s); });
    controller_->addListener([this] {
        if (label_) label_->update();
    });
    // A control that is not visible yet gets its pointer route from the event filter, when it is
    // shown.
    if (control->isVisible()) followPresses();
}

ZynTooltip::~ZynTooltip() {
    if (longPressTimer_) longPressTimer_->cancel();
    pressRoute_.reset();
    if (routeInstalled_) qApp->removeEventFilter(this);
    stopTimers();
    // The tooltip is a child of the control and may be destroyed along with it. control_ is then
    // null and the window's list out of reach; the entry left there turns null, and revealLast
    // drops it.
    if (control_) {
        opened().removeAll(this);
    }
    if (label_) delete label_;
}

QList<QPointer<QObject>>& ZynTooltip::opened() const { return kit::WindowContext::of(control_).openedTooltips(); }

// Lets an owner keep one slot in step with optional props: none deletes the tooltip, the first set
// creates it and later sets update it. The slot turns null by itself on deletion, so repeating the
// call without props does nothing.
void ZynTooltip::sync(QPointer<ZynTooltip>& slot, QWidget* control, std::optional<Props> props) {
    if (!props) {
        delete slot;
        return;
    }
    if (!slot) slot = new ZynTooltip(control, {});
    slot->setProps(std::move(*props));
}

void ZynTooltip::setProps(Props props) {
    props_ = std::move(props);
    if (label_) place();
}

double ZynTooltip::labelOpacity() const {
    // One driver value serves both directions; the status picks the curve, so fading out does not
    // retrace the fade-in.
    const double t = controller_->value();
    return controller_->status() == kit::AnimationStatus::reverse ? kit::curves::easeInOut().transform(t)
                                                                  : fadeIn().transform(t);
}

void ZynTooltip::stopTimers() {
    if (showTimer_) showTimer_->cancel();
    if (hideTimer_) hideTimer_->cancel();
    showTimer_.reset();
    hideTimer_.reset();
}

void ZynTooltip::handleMouseEnter() {
    if (!control_ || !props_.showOnHover) return;
    // Going from the control to its label brings a Leave and then an Enter. Cancelling the pending
    // hide here keeps the label up while the pointer rests on it.
    if (hideTimer_) {
        hideTimer_->cancel();
        hideTimer_.reset();
    }
    // A running wait is kept, so entering again does not prolong it.
    if (showTimer_ && showTimer_->isActive()) return;
    showTimer_ = kit::WindowContext::of(control_).timers().startTimer(std::chrono::milliseconds(400), [this] {
        showTimer_.reset();
        kit::WindowContext::of(control_).call([this] { ensureTooltipVisible(); });
    });
}

void ZynTooltip::followPresses() {
    kit::PointerArena* arena = &kit::WindowContext::of(control_).pointerArena();
    // Called on each show or parent change while visible, this registers again just when the
    // control has come under another arena, as after a move to another window.
    if (arena == pressArena_.data() && pressRoute_) return;
    kit::PointerArena::ensureDispatcher();
    pressArena_ = arena;
    pressRoute_ = arena->addRoute([this](const kit::PointerEvent& event) { onPointer(event); });
}

// A press on the control (or inside it) held without moving past the slop for the platform's
// long-press time is a long press; any release, cancel or larger move before that is not.
void ZynTooltip::onPointer(const kit::PointerEvent& event) {
    const auto stopWaiting = [this] {
        if (longPressTimer_) longPressTimer_->cancel();
        longPressTimer_.reset();
    };
    if (!control_) return;
    switch (event.kind) {
    case kit::PointerEvent::Kind::down: {
        stopWaiting();
        // A new press has already dropped any older wait. The second press of a double click
        // starts none.
        if (event.button != Qt::LeftButton || event.clickCount != 1 || !control_->isVisible()) return;
        QWidget* root = control_->window();
        // childAt gives the deepest child at the point, or null over bare window, in which case
        // the window itself counts as hit. A press on a widget that covers the control is not a
        // press on the control.
        QWidget* hit = root->childAt(event.windowPosition.toPoint());
        if (!hit) hit = root;
        if (hit != control_ && !control_->isAncestorOf(hit)) return;
        pressAt_ = event.globalPosition;
        const int holdMs = QGuiApplication::styleHints()->mousePressAndHoldInterval();
        longPressTimer_ = kit::WindowContext::of(control_).timers().startTimer(std::chrono::milliseconds(holdMs), [this] {
            longPressTimer_.reset();
            kit::WindowContext::of(control_).call([this] { handlePress(); });
        });
        return;
    }
    case kit::PointerEvent::Kind::move:
        // A move with the left button up also ends the wait, which covers a release that was not
        // seen here.
        if (longPressTimer_ && (QLineF(pressAt_, event.globalPosition).length() > kit::PointerArena::slop() ||
                                !(event.buttons & Qt::LeftButton))) {
            stopWaiting();
        }
        return;
    case kit::PointerEvent::Kind::up:
    case kit::PointerEvent::Kind::cancel: stopWaiting(); return;
    }
}

void ZynTooltip::handlePress() {
    // The long press wins the press: the control's own tap (a button's click) does not follow.
    if (pressArena_) pressArena_->rejectTaps();
    // dismiss reads this flag: the release that ends a long press then hides the label after 400
    // ms instead of 0, leaving time to read it.
    longPress_ = true;
    // Long-press feedback (a haptic tick) has no desktop counterpart.
    ensureTooltipVisible();
}

void ZynTooltip::handleMouseExit(bool immediately) {
    if (!control_) return;
    // A concealed tooltip has nothing on screen to fade, so it is removed at once.
    dismiss(immediately || concealed_);
}

void ZynTooltip::dismiss(bool immediately) {
    if (showTimer_) {
        showTimer_->cancel();
        showTimer_.reset();
    }
    if (immediately) {
        removeEntry();
        return;
    }
    // From here until it is asked for again, conceal() passes this tooltip by, so its fade-out
    // runs to the end and onStatus removes it.
    forceRemoval_ = true;
    // Once the label is open, a Leave of the control arrives twice, through the application's
    // filter and the control's own. Keeping the active timer stops the second one from replacing a
    // 400 ms delay with 0, as longPress_ is cleared below.
    if (!(hideTimer_ && hideTimer_->isActive())) {
        hideTimer_ = kit::WindowContext::of(control_).timers().startTimer(
            std::chrono::milliseconds(longPress_ ? 400 : 0), [this] {
                hideTimer_.reset();
                controller_->reverse();
            });
    }
    longPress_ = false;
}

// Returns true when the label is created or revealed and false when it was already up. In the last
// case a pending hide is cancelled, and a fade-out under way is turned round.
bool ZynTooltip::ensureTooltipVisible() {
    if (showTimer_) {
        showTimer_->cancel();
        showTimer_.reset();
    }
    forceRemoval_ = false;
    if (concealed_) {
        concealOthers();
        reveal();
        return true;
    }
    if (!label_) {
        createEntry();
        controller_->forward();
        return true;
    }
    if (hideTimer_) {
        hideTimer_->cancel();
        hideTimer_.reset();
    }
    controller_->forward();
    return false;
}

void ZynTooltip::createEntry() {
    kit::OverlayHost& overlay = kit::WindowContext::of(control_).overlay();
    auto* label = new TooltipLabel(control_, props_.message, [this] { return labelOpacity(); });
    label->installEventFilter(this);
    // label_ must be set and the label inserted before place(), which reads the overlay's size
    // from the label's parent.
    label_ = label;
    overlay.insertEntry(label, false);
    place();
    concealed_ = false;
    concealOthers();
    // Appending puts the newest tooltip last, which is the end revealLast reads.
    opened().append(this);
    if (!routeInstalled_) {
        qApp->installEventFilter(this);
        routeInstalled_ = true;
    }
}

void ZynTooltip::place() {
    if (!label_ || !control_) return;
    QWidget* overlay = label_->parentWidget();
    const QSize size = label_->sizeHint();
    // The target is in window coordinates while the label is placed in the overlay's, so the
    // overlay has to share the window's origin.
    const QPointF target = control_->mapTo(control_->window(), QRectF(control_->rect()).center());
    const QPointF at = tooltipPosition(QSizeF(overlay->size()), QSizeF(size), target,
                                       props_.verticalOffset.value_or(10), props_.preferBelow.value_or(true));
    label_->setGeometry(QRect(QPoint(static_cast<int>(std::round(at.x())), static_cast<int>(std::round(at.y()))), size));
}

void ZynTooltip::removeEntry() {
    // Leaving the list comes first, so that revealLast at the end finds an earlier tooltip and not
    // this one.
    if (control_) opened().removeAll(this);
    stopTimers();
    if (label_) {
        if (!concealed_) label_->hide();
        if (auto* overlay = qobject_cast<kit::OverlayHost*>(label_->parentWidget())) overlay->removeEntry(label_);
        else label_->deleteLater();
    }
    label_ = nullptr;
    concealed_ = false;
    if (routeInstalled_) {
        qApp->removeEventFilter(this);
        routeInstalled_ = false;
    }
    if (control_) revealLast();
}

void ZynTooltip::conceal() {
    if (concealed_ || forceRemoval_ || !label_) return;
    // The flag must be set before the driver reverses, because onStatus would otherwise take the
    // end of the fade for a dismissal and remove the label.
    concealed_ = true;
    stopTimers();
    label_->hide();
    controller_->reverse();
}

void ZynTooltip::reveal() {
    if (!concealed_) return;
    concealed_ = false;
    stopTimers();
    if (label_) {
        label_->show();
        if (auto* overlay = qobject_cast<kit::OverlayHost*>(label_->parentWidget())) overlay->entriesChanged();
        place();
    }
    controller_->forward();
}

void ZynTooltip::concealOthers() {
    // Looping over a copy keeps the loop valid even if the shared list changes meanwhile.
    const auto copy = opened();
    for (const auto& other : copy) {
        if (auto* tip = qobject_cast<ZynTooltip*>(other.data()); tip && tip != this) tip->conceal();
    }
}

void ZynTooltip::revealLast() {
    auto& list = opened();
    // Entries are weak pointers, so those of destroyed tooltips are null and are cleared before
    // the last one is read. If that one is already showing, reveal() does nothing.
    list.removeAll(nullptr);
    if (!list.isEmpty()) {
        if (auto* tip = qobject_cast<ZynTooltip*>(list.last().data())) tip->reveal();
    }
}

void ZynTooltip::onStatus(kit::AnimationStatus status) {
    if (status == kit::AnimationStatus::dismissed && (forceRemoval_ || !concealed_)) removeEntry();
}

bool ZynTooltip::eventFilter(QObject* watched, QEvent* event) {
    // A control may be shown or moved to another window after construction, so the pointer route
    // is checked again on both events.
    if (watched == control_.data() && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) &&
        control_->isVisible()) {
        followPresses();
    }
    if (watched == control_.data() || watched == label_.data()) {
        if (event->type() == QEvent::Enter) handleMouseEnter();
        else if (event->type() == QEvent::Leave) handleMouseExit(false);
    }
    // The window-wide pointer route, while the label is in the overlay: a press anywhere
    // removes it at once, a release fades it out. Qt offers a press to each widget on its
    // bubbling path; only the first offer counts.
    if (routeInstalled_ && control_ && label_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == control_->window()) {
        // Qt sends a double-click event in place of the second press, so both types count as
        // presses. Removing the entry clears routeInstalled_, which is why further offers of the
        // same press are ignored.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            handleMouseExit(true);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            handleMouseExit(false);
        }
    }
    // The base filter returns false, so the tooltip watches events without keeping them from their
    // receivers.
    return QObject::eventFilter(watched, event);
}

}  // namespace zyn

#include "moc_zyn_tooltip.cpp"
