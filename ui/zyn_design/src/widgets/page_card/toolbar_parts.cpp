/*
 * Supplies the working parts of a page-card toolbar: a row of actions, the light switch's
 * temporary actions, the painted bar and a long-press detector. PageCardLightSwitchActions decides
 * whether the switch's actions are due and reports through its callback; buildTrailingSlot() then
 * asks it for them and otherwise falls back to the toolbar's own. placeToolbarSlots() sets the
 * slot widgets' geometry and returns the title's rectangle, in the same bar coordinates in which
 * ToolbarBarLayer reads its titleSlot.
 */
#include "ui/zyn_design/src/widgets/page_card/toolbar_parts.h"

#include "kit/async/clock.h"
#include "kit/widgets/text_style.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/mobile_layout.h"
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace zyn {

// Null entries are skipped; the others become children of this row and so are destroyed with it.
// Later passes check for null again before using an action.
ToolbarActions::ToolbarActions(std::vector<QWidget*> actions, QWidget* parent) : QWidget(parent) {
    for (QWidget* action : actions) {
        if (!action) continue;
        action->setParent(this);
        action->show();
        actions_.emplace_back(action);
    }
}

QSize ToolbarActions::sizeHint() const {
    int width = 0, height = 0;
    for (const auto& action : actions_) {
        if (!action) continue;
        // A widget with no size of its own hints -1 by -1, which is raised to zero so that it
        // cannot shrink the sum.
        const QSize s = action->sizeHint().expandedTo(QSize(0, 0));
        width += s.width() + (width > 0 ? 8 : 0);
        height = std::max(height, s.height());
    }
    return {width, height};
}

void ToolbarActions::resizeEvent(QResizeEvent*) {
    int x = 0;
    for (const auto& action : actions_) {
        if (!action) continue;
        const QSize s = action->sizeHint().expandedTo(QSize(0, 0));
        action->setGeometry(x, (height() - s.height()) / 2, s.width(), s.height());
        x += s.width() + 8;
    }
}

PageCardLightSwitchActions::PageCardLightSwitchActions(QWidget* toolbar, std::function<void()> onChange)
    : QObject(toolbar), toolbar_(toolbar), onChange_(std::move(onChange)) {
    LightSwitch::depend(toolbar, [this] { dependenciesChanged(); });
    toolbar->installEventFilter(this);
    // Runs onChange before the constructor returns if the switch is already enabled in portrait,
    // so the callback must not count on its owner having stored this object yet.
    dependenciesChanged();
}

PageCardLightSwitchActions::~PageCardLightSwitchActions() {
    // The delayed hide captures a bare this, so the debouncer has to be disposed before the
    // members go.
    if (debouncer_) debouncer_->dispose();
}

bool PageCardLightSwitchActions::eventFilter(QObject* watched, QEvent* event) {
    // The layout (portrait or landscape) is the window's shape: follow the window the toolbar
    // is in, and its resizes.
    if (watched == toolbar_ && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
        if (window_ != toolbar_->window()) {
            if (window_) window_->removeEventFilter(this);
            window_ = toolbar_->window();
            // A toolbar that is its own window already has this filter from the constructor, and
            // its resizes still match the window branch below.
            if (window_ != toolbar_) window_->installEventFilter(this);
        }
        dependenciesChanged();
    } else if (watched == window_ && event->type() == QEvent::Resize) {
        dependenciesChanged();
    }
    return QObject::eventFilter(watched, event);
}

void PageCardLightSwitchActions::dependenciesChanged() {
    const LightSwitchData* data = LightSwitch::maybeOf(toolbar_);
    // Without switch data, or outside portrait, nothing changes here: show_ keeps its value and no
    // callback runs.
    if (!data || mobileLayoutOf(toolbar_) != MobileLayout::portrait) return;
    if (!debouncer_) debouncer_.emplace(kHideDelay, &kit::WindowContext::of(toolbar_).timers());
    if (data->isEnabled) {
        debouncer_->cancel();
        // Turned on again, or with new actions: the slot is rebuilt with them.
        show_ = true;
        onChange_();
        return;
    }
    if (!show_) return;
    // Switching off hides the actions only after kHideDelay. If the switch comes back on in time,
    // the enabled branch cancels this call and the slot never goes empty.
    debouncer_->call([this] {
        show_ = false;
        onChange_();
    });
}

// Calls the switch's builder anew each time; null means that the toolbar's own trailing content
// should be used.
QWidget* PageCardLightSwitchActions::build() const {
    if (!show_) return nullptr;
    const LightSwitchData* data = LightSwitch::maybeOf(toolbar_);
    if (!data || !data->actionsBuilder) return nullptr;
    return data->actionsBuilder(toolbar_);
}

ToolbarBarLayer::ToolbarBarLayer(QWidget* parent) : QWidget(parent) {}

void ToolbarBarLayer::setLook(ToolbarBarLook look) {
    look_ = std::move(look);
    update();
}

void ToolbarBarLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto theme = QuillaneTheme::of(this);
    const ColorScheme colors = theme.colorScheme();
    if (look_.collapsed && !look_.backdrop.isNull()) {
        // The blurred content replaces what lies under the bar (which Qt still paints below it).
        p.fillRect(rect(), colors.background);
        p.drawImage(QPointF(0, 0), look_.backdrop);
    }
    if (look_.translucent) p.fillRect(rect(), colors.backgroundTranslucent);
    if (look_.collapsed) {
        // The bottom row, as a filled rectangle: the same pixels as a one-pixel line through its
        // middle, without stroking a path at every paint.
        p.fillRect(QRectF(0, height() - 1, width(), 1), colors.fill);
    }
    if (look_.titleOpacity > 0 && !look_.titleSlot.isEmpty()) {
        const kit::TextStyle h3 = theme.textTheme().h3.withColor(look_.titleSecondary ? colors.textSecondary : colors.textPrimary);
        const QRectF r = look_.titleSlot;
        // The slot can be exactly as wide as the measured text, so half a unit of slack keeps a
        // small measuring difference from eliding a title that fits.
        const double room = r.width() + 0.5;
        // Eliding is repeated only when the title, style or room changes; repaints that merely
        // move, scale or fade the title reuse the stored string.
        if (look_.title != elidedFrom_ || !(h3 == elidedStyle_) || room != elidedWidth_) {
            elidedFrom_ = look_.title;
            elidedStyle_ = h3;
            elidedWidth_ = room;
            elided_ = QFontMetricsF(h3.toFont()).elidedText(look_.title, Qt::ElideRight, room);
        }
        titleText_.layout(elided_, h3, 0);
        // Set before the translation and scaling so that the clip stays in widget coordinates and
        // cuts a title shifted below the bar.
        p.setClipRect(rect());
        p.setOpacity(look_.titleOpacity);
        // With the origin at the slot's centre, scaling leaves the centre in place: a 100 × 30
        // slot at 0.8 covers 80 × 24 around the same point.
        p.translate(r.center() + QPointF(0, look_.titleOffset));
        p.scale(look_.titleScale, look_.titleScale);
        titleText_.paint(p, QPointF(-r.width() / 2, -r.height() / 2));
    }
}

// Lays the slots out in a box inset by 24 on each side and by safeTop above, then shifts the
// results back into bar coordinates: a bar 400 wide gives a box 352 wide. The title is only
// measured here, and its rectangle is returned for the caller to draw in.
QRectF placeToolbarSlots(double width, double height, double safeTop, QWidget* leading, QWidget* trailing,
                         const QString& title, kit::LaidOutText& titleText, const QWidget* themed,
                         std::optional<PageCardToolbarTitleHorizontalAlignment> alignment) {
    const double boxW = std::max(0.0, width - 48), boxH = std::max(0.0, height - safeTop);
    const kit::TextMetrics& m = titleText.layout(title, QuillaneTheme::of(themed).textTheme().h3, 0);
    ToolbarSlots parts;
    if (leading) parts.leading = QSizeF(leading->sizeHint());
    parts.middle = QSizeF(m.longestLine, m.height + 4);
    if (trailing) parts.trailing = QSizeF(trailing->sizeHint());
    const ToolbarPlacement place = toolbarLayout(boxW, boxH, parts, alignment);
    const QPointF origin(24, safeTop);
    // Rounds outwards to whole pixels, so a fractional edge does not cut into the widget.
    if (leading && place.leading) leading->setGeometry(place.leading->translated(origin).toAlignedRect());
    if (trailing && place.trailing) trailing->setGeometry(place.trailing->translated(origin).toAlignedRect());
    return place.middle ? place.middle->translated(origin) : QRectF();
}

QWidget* buildTrailingSlot(const PageCardLightSwitchActions& switchActions,
                           const std::function<std::vector<QWidget*>()>& build, bool& fromSwitch) {
    std::vector<QWidget*> trailing;
    QWidget* fromTheSwitch = switchActions.build();
    // Written on every call, including those that return null, so the caller can tell which source
    // filled the slot.
    fromSwitch = fromTheSwitch != nullptr;
    // The switch's actions replace the toolbar's own rather than joining them, and build is not
    // called in that case.
    if (fromTheSwitch) trailing.push_back(fromTheSwitch);
    else if (build) trailing = build();
    if (trailing.empty()) return nullptr;
    return new Dimmable(new ToolbarActions(std::move(trailing)));
}

LongPressRecognizer::LongPressRecognizer(QWidget* target, std::function<void()> onLongPress)
    : QObject(target), target_(target), onLongPress_(std::move(onLongPress)) {
    target->installEventFilter(this);
}

bool LongPressRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != target_) return false;
    auto cancel = [this] {
        if (timer_) timer_->cancel();
        timer_.reset();
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) break;
        // A new press drops any timer still running, so one recognizer has at most one pending
        // long press.
        cancel();
        pressedAt_ = mouse->position();
        QPointer<LongPressRecognizer> self(this);
        timer_ = kit::WindowContext::of(target_).timers().startTimer(
            std::chrono::duration_cast<kit::Micros>(kDelay), [self] {
                if (!self) return;
                // The spent timer is dropped before the callback, so a later move or release finds
                // nothing to cancel.
                self->timer_.reset();
                if (self->onLongPress_) kit::WindowContext::of(self->target_).call(self->onLongPress_);
            });
        // Consuming the press keeps it from the target's own handler; moves and releases are only
        // observed and pass on.
        return true;
    }
    case QEvent::MouseMove: {
        const QPointF moved = static_cast<QMouseEvent*>(event)->position() - pressedAt_;
        // The distance is measured from the press point, not the last move: (12, 13) is about 17.7
        // and keeps waiting, (10, 15) is about 18.03 and cancels.
        if (timer_ && std::hypot(moved.x(), moved.y()) > 18) cancel();
        break;
    }
    case QEvent::MouseButtonRelease:
    // Hiding cancels too, so a target that disappears while held does not fire afterwards.
    case QEvent::Hide: cancel(); break;
    default: break;
    }
    return false;
}

}  // namespace zyn

#include "moc_toolbar_parts.cpp"
