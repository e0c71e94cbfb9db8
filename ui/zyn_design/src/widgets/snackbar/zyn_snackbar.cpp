/*
 * Shows snackbars over or under a host's child, stacks them by placement and moves them with time
 * and pointer. showSnackbar() builds the content through makeZynSnackbar() and hands it to the
 * nearest ZynSnackbarHost, which wraps it in a ZynSnackbarDismissible. That widget owns a
 * SnackbarEntry with the timing state. Frames, timers and drags all end in the host's
 * layoutEntries(), which sizes each slot and calls sync(); sync() advances the entry, places the
 * strip and schedules the next wake-up. When the collapse ends, the entry's callback takes the
 * widget out of the host.
 */
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include "kit/async/clock.h"
#include "kit/async/exception.h"
#include "kit/widgets/color_math.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/text_style.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/banner/zyn_banner_like.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <algorithm>

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace zyn {

namespace {

const QString kNoHost = QStringLiteral("Could not find ZynSnackbarHost in widget tree.");
// Pointer travel along the slide axis up to which a press still counts as a click.
constexpr double kDragSlop = 3;

// Two concentric circles: 12 across in the colour at alpha 0.2, 6 across in the colour, after
// 4 of start padding.
class Badge final : public QWidget {
public:
    Badge(QColor color, QMargins extra) : color_(color), extra_(extra) {}
    QSize sizeHint() const override {
        return QSize(4 + 12 + extra_.left() + extra_.right(), 12 + extra_.top() + extra_.bottom());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // With a left extra of 8 the centre is at 18, so the outer circle spans 12 to 24, the full
        // width of sizeHint().
        const QPointF centre(extra_.left() + 4 + 6, extra_.top() + 6);
        painter.setBrush(kit::withOpacity(color_, 0.2));
        painter.drawEllipse(centre, 6, 6);
        painter.setBrush(color_);
        painter.drawEllipse(centre, 3, 3);
    }

private:
    QColor color_;
    QMargins extra_;
};

// An icon action's content inside its button: the label, a gap of 8, then the icon (16) in a
// 20-wide circle. The circle is 0x38FFFFFF on a coloured button; on a plain one `background`
// while the button is enabled and hovered, pressed or focused, `fill` otherwise. The label
// takes the button's shown foreground; the pointer goes through to the button.
class SnackbarIconActionContent final : public QWidget {
public:
    SnackbarIconActionContent(QString label, QuillaneIconData icon, bool coloured, ZynButtonStylePtr style)
        : label_(std::move(label)), icon_(std::move(icon)), coloured_(coloured), style_(std::move(style)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override {
        const kit::TextMetrics m = kit::layoutText(label_, textStyle(), 0);
        // Label, gap and circle: a label 50.3 wide gives 51 + 8 + 20 = 79. The height never falls
        // below the circle's 20.
        return {int(std::ceil(m.longestLine)) + 8 + 20, int(std::ceil(std::max(m.height, 20.0)))};
    }
    // The circle's colour for the enclosing button's state.
    QColor circleColor() const {
        const QuillaneThemeData theme = QuillaneTheme::of(this);
        if (coloured_) return QColor::fromRgba(0x38FFFFFF);
        // Looked up on each call, because the content is built without a parent and gets its
        // button later.
        const auto* button = qobject_cast<const ZynButton*>(parentWidget());
        const bool active = button && button->state().enabled && button->state().isActive();
        return active ? theme.colorScheme().background : theme.colorScheme().fill;
    }
    QColor iconColor() const {
        return coloured_ ? QColor(Qt::white) : QuillaneTheme::of(this).colorScheme().textSecondary;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto* button = qobject_cast<const ZynButton*>(parentWidget());
        const QColor fg = button ? button->shownForeground() : iconColor();
        const kit::TextStyle text = textStyle().withColor(fg);
        const kit::TextMetrics m = kit::layoutText(label_, text, 0);
        kit::layoutText(label_, text, 0, Qt::AlignLeft, &painter, QPointF(0, (height() - m.height) / 2));
        const QRectF circle(width() - 20, (height() - 20) / 2.0, 20, 20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(circleColor());
        painter.drawEllipse(circle);
        const QuillaneThemeData theme = QuillaneTheme::of(this);
        // Taking 2 off each side leaves the 16 by 16 the icon is drawn in.
        paintQuillaneIcon(painter, circle.marginsRemoved(QMarginsF(2, 2, 2, 2)),
                          {icon_, 16.0, iconColor(), false, BoxFit::contain}, theme.iconTheme());
    }

private:
    kit::TextStyle textStyle() const {
        const auto* button = qobject_cast<const ZynButton*>(parentWidget());
        // Without a button the style is resolved for a default state, so measuring works before
        // the content has a parent.
        return style_->resolveTextStyle(QuillaneTheme::of(this), button ? button->state() : InteractionState{});
    }

    QString label_;
    QuillaneIconData icon_;
    bool coloured_;
    ZynButtonStylePtr style_;
};

QWidget* snackbarButton(const ZynSnackbarAction& action) {
    ZynButton::Props props;
    props.onPressed = action.onPressed;
    // The icon's circle sits closer to the end than bare text does: 6 instead of 12.
    props.padding = QMarginsF(12, 2, action.icon ? 6 : 12, 2);
    props.borderRadius = 999;
    props.animationScale = 0.95;
    ZynButtonStylePtr style = PlainZynButtonStyle::make(ZynButtonVariant::contained);
    if (action.color) {
        const QColor color = *action.color;
        // A coloured action overrides both colours; without a colour the plain contained style
        // stays as it is.
        style = ZynButtonStyle::withOverrides(
            style, {.foregroundOverride = [](const InteractionState&, QColor) { return QColor(Qt::white); },
                    .backgroundOverride =
                        [color](const InteractionState& s, QColor) {
                            return s.isActive() ? kit::alphaBlend(QColor::fromRgba(0x38FFFFFF), color) : color;
                        }});
    }
    props.style = style;
    ZynButton* button = nullptr;
    if (!action.icon) {
        props.label = action.text;
        button = new ZynButton(std::move(props));
    } else {
        // The label goes into the child, not the props, since the child draws text and icon
        // together.
        button = new ZynButton(std::move(props));
        button->setChild(new SnackbarIconActionContent(action.text, *action.icon, action.color.has_value(), style));
    }
    // Named by its text, for the window's probes.
    button->setObjectName(QStringLiteral("snackbarAction:") + action.text);
    return button;
}

}  // namespace

QString ZynSnackbarAction::describe() const {
    // The text is joined by +, outside arg(), so a percent sign in it is left alone. Opaque red
    // reads Color(0xffff0000).
    return QStringLiteral("ZynSnackbarAction{text: ") + text + QStringLiteral(", color: ") +
           (color ? QStringLiteral("Color(0x%1)").arg(color->rgba(), 8, 16, QLatin1Char('0')) : QStringLiteral("null")) +
           QStringLiteral("}");
}

ZynBannerLike* makeZynSnackbar(const ZynSnackbarProps& props, QWidget* parent) {
    const QuillaneThemeData theme = QuillaneTheme::of(parent);
    ZynBannerLike::Props strip;
    strip.message = props.message;
    strip.maxLines = props.maxLines.value_or(2);
    // Copies for the builder, which is stored in the strip and can outlive props.
    const auto badge = props.badgeColor;
    const auto leading = props.leading;
    const bool alignTop = props.multilineAlignTop;
    strip.leadingBuilder = [badge, leading, alignTop](const ZynBannerLikeLayout& layout) -> QWidget* {
        // One line: 8 of start padding; wrapped and aligned to the top: 6 above.
        QMargins extra;
        if (layout.contentPadding == ZynBannerContentPadding::small)
            extra.setLeft(8);
        else if (alignTop)
            extra.setTop(6);
        // The badge wins over leading; with neither, an empty widget still carries the margins.
        // leading() must not return null.
        if (badge) return new Badge(*badge, extra);
        QWidget* w = leading ? leading() : new QWidget;
        w->setContentsMargins(extra);
        return w;
    };
    // Each builder holds its own copy of the action, callback included.
    for (const auto& action : props.actions)
        strip.actionBuilders.push_back([action](std::optional<ZynBannerActionStyle>) { return snackbarButton(action); });
    strip.backgroundColor = theme.colorScheme().backgroundSecondary;
    strip.borderColor = theme.colorScheme().fill;
    // A snackbar still showing when the theme changes takes the new one, as its text does.
    strip.coloursOf = [](const QuillaneThemeData& shown) {
        return std::pair<QColor, std::optional<QColor>>(shown.colorScheme().backgroundSecondary, shown.colorScheme().fill);
    };
    strip.expand = props.expand;
    strip.multilineAlignTop = props.multilineAlignTop;
    return new ZynBannerLike(std::move(strip), parent);
}

ZynSnackbarHost::ZynSnackbarHost(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {}

void ZynSnackbarHost::setChild(QWidget* child) {
    child_ = child;
    child_->setParent(this);
    child_->setGeometry(rect());
    child_->show();
    layoutEntries();
}

std::vector<ZynSnackbarDismissible*> ZynSnackbarHost::entries(SnackbarPlacement placement) const {
    std::vector<ZynSnackbarDismissible*> list;
    // Leaves out entries whose widget has been deleted. The result is a copy, which lets
    // layoutEntries() go on while remove() edits the lists.
    for (const auto& e : lists_[int(placement)])
        if (e) list.push_back(e);
    return list;
}

std::function<void()> ZynSnackbarHost::showZynSnackbar(QWidget* context, ZynBannerLike* snackbar, ShowOptions options) {
    ZynSnackbarHost* host = nullptr;
    // Starts at context itself, so the host can be passed too; a null context finds nothing and
    // ends in the throw.
    for (QWidget* w = context; w && !host; w = w->parentWidget()) host = qobject_cast<ZynSnackbarHost*>(w);
    if (!host) {
        // Ownership came with the call, so the snackbar is freed before the throw.
        delete snackbar;
        throw kit::StateError(kNoHost);
    }
    return host->add(snackbar, std::move(options));
}

std::function<void()> ZynSnackbarHost::add(ZynBannerLike* snackbar, ShowOptions options) {
    // Read before options is moved from.
    const auto placement = options.placement;
    auto* entry = new ZynSnackbarDismissible(snackbar, std::move(options), this);
    lists_[int(placement)].emplace_back(entry);
    if (props_.snackbarsAboveChild)
        entry->raise();
    else
        entry->lower();
    entry->show();
    layoutEntries();
    emit snackbarShown(snackbar ? snackbar->message() : QString());
    // The returned function may outlive the entry; calling it then does nothing.
    QPointer<ZynSnackbarDismissible> guard(entry);
    return [guard] {
        if (guard) guard->dismiss();
    };
}

void ZynSnackbarHost::remove(ZynSnackbarDismissible* entry) {
    // Clears dead pointers from all the lists along the way.
    for (auto& list : lists_) std::erase_if(list, [entry](const QPointer<ZynSnackbarDismissible>& e) { return !e || e == entry; });
    entry->hide();
    // Deferred, because the call can come from the entry's own advance(), with this widget's
    // methods still on the stack.
    entry->deleteLater();
    layoutEntries();
}

void ZynSnackbarHost::resizeEvent(QResizeEvent*) {
    if (child_) child_->setGeometry(rect());
    layoutEntries();
}

void ZynSnackbarHost::setKeepClear(std::function<QRect()> keepClear) {
    // The function is called on each layout pass; a change in the column itself shows only at the
    // next one.
    keepClear_ = std::move(keepClear);
    layoutEntries();
}

void ZynSnackbarHost::layoutEntries() {
    const QMarginsF insets = props_.padding.value_or(QMarginsF(16, 0, 16, 8));
    const QRectF whole = QRectF(rect()).marginsRemoved(insets);
    // A column on the left edge reaching the foot: the bottom-left ones start past it, as far
    // from it as the host's own left padding.
    QRectF left = whole;
    // The + 1 is there because QRect::right() is the last pixel inside. In a host 800 wide with
    // the default padding, a column ending at 239 moves the left edge to min(784 - 200, 240 + 16)
    // = 256; the 200 keeps that much width for the strip.
    if (const QRect clear = keepClear_ ? keepClear_() : QRect(); !clear.isEmpty() && clear.left() <= whole.left() && clear.bottom() >= whole.bottom())
        left.setLeft(std::min(whole.right() - 200, double(clear.right() + 1) + insets.left()));
    for (int p = 0; p < 3; ++p) {
        const QRectF& area = p == int(SnackbarPlacement::bottomLeft) ? left : whole;
        const int w = int(area.width());
        const auto list = entries(SnackbarPlacement(p));
        std::vector<int> heights;
        int total = 0;
        for (auto* e : list) {
            heights.push_back(e->shownHeight(w));
            total += heights.back();
        }
        // bottomLeft stacks upward from the bottom; topRight downward from the top; bottomCenter
        // downward, the newest nearest the bottom.
        double y = p == int(SnackbarPlacement::bottomLeft) ? area.bottom()
                   : p == int(SnackbarPlacement::topRight) ? area.top()
                                                           : area.bottom() - total;
        // Entries run oldest first. With heights 60 and 40 above a bottom of 592, bottomLeft puts
        // them at 532 and 492, bottomCenter at 492 and 552.
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (p == int(SnackbarPlacement::bottomLeft)) y -= heights[i];
            list[i]->setGeometry(int(area.left()), int(std::round(y)), w, heights[i]);
            if (p != int(SnackbarPlacement::bottomLeft)) y += heights[i];
            // Follows setGeometry() because it places the strip within the new width. It may
            // remove the entry and so start a nested layout.
            list[i]->sync();
        }
    }
}

ZynSnackbarDismissible::ZynSnackbarDismissible(ZynBannerLike* snackbar, ZynSnackbarHost::ShowOptions options,
                                               ZynSnackbarHost* host)
    : QWidget(host), snackbar_(snackbar), options_(std::move(options)), host_(host) {
    snackbar_->setParent(this);
    // sync() casts the effect back to this type, so it must stay installed.
    snackbar_->setGraphicsEffect(new QGraphicsOpacityEffect(snackbar_));
    auto& context = kit::WindowContext::of(host);
    entry_ = std::make_unique<SnackbarEntry>(options_.placement, options_.dismissAfterMs, context.nowMicros());
    QPointer<ZynSnackbarDismissible> self(this);
    auto onDismissed = options_.onDismissed;
    QPointer<ZynSnackbarHost> owner(host);
    // Leaves the host first, so onDismissed already finds the lists without this entry. The
    // pointers are guarded, since host or widget may be gone by then.
    entry_->setOnRemoved([self, owner, onDismissed] {
        if (self && owner) owner->remove(self);
        if (onDismissed) onDismissed();
    });
    schedule();
}

ZynSnackbarDismissible::~ZynSnackbarDismissible() {
    if (timer_) timer_->cancel();
    // Torn down mid-collapse, the entry still reports its removal once.
    if (entry_->phase() != SnackbarEntry::Phase::removed) {
        // Replaces the callback from the constructor, which would have the host remove a widget
        // that is being destroyed. dispose() calls it only mid-collapse.
        entry_->setOnRemoved([onDismissed = options_.onDismissed] {
            if (onDismissed) onDismissed();
        });
        entry_->dispose();
    }
}

int ZynSnackbarDismissible::shownHeight(int width) const {
    if (snackbar_->width() != width) snackbar_->resize(width, std::max(1, snackbar_->height()));
    if (!snackbar_->isMultiline()) return 0;
    // The 16 is the 8 above the strip in sync() and 8 below. A strip of 48 at half collapse takes
    // 32, and the entries beyond it close up.
    const double natural = snackbar_->stripSizeFor(width).height() + 16;
    return int(std::round(natural * entry_->heightFactor()));
}

bool ZynSnackbarDismissible::moving() const {
    using Phase = SnackbarEntry::Phase;
    const Phase phase = entry_->phase();
    // A drag is left out: the pointer events drive it, so it needs no frames.
    return phase == Phase::entering || phase == Phase::returning || phase == Phase::slidingOut || phase == Phase::collapsing;
}

void ZynSnackbarDismissible::sync() {
    if (!host_) return;
    entry_->advance(kit::WindowContext::of(this).nowMicros());
    // advance() may have just removed this entry, which leaves nothing to place.
    if (entry_->phase() == SnackbarEntry::Phase::removed) return;
    const QSizeF strip = snackbar_->stripSizeFor(width());
    double x = 0;
    if (options_.placement == SnackbarPlacement::topRight) x = width() - strip.width();
    if (options_.placement == SnackbarPlacement::bottomCenter) x = (width() - strip.width()) / 2;
    double y = 8;
    const double v = entry_->offset();
    if (entry_->horizontal())
        x += v;
    else
        y += v;
    // The strip paints from its widget's left edge: the widget moves by x.
    snackbar_->setGeometry(int(std::round(x)), int(std::round(y)), width(), int(std::ceil(strip.height())));
    static_cast<QGraphicsOpacityEffect*>(snackbar_->graphicsEffect())->setOpacity(entry_->opacity());
    // Only the strip itself is drawn and takes the mouse; the rest of the slot lets clicks through
    // to what is behind.
    setMask(QRegion(QRectF(QPointF(x, y), strip).toAlignedRect()).intersected(rect()));
    schedule();
}

void ZynSnackbarDismissible::schedule() {
    auto& context = kit::WindowContext::of(this);
    QPointer<ZynSnackbarDismissible> self(this);
    // frameAsked_ keeps one callback pending however often sync() runs. Each frame lays out the
    // host, which comes back here through sync(), until nothing moves.
    if (moving() && !frameAsked_) {
        frameAsked_ = true;
        context.scheduler().addFrameCallback([self](std::int64_t) {
            if (!self) return;
            self->frameAsked_ = false;
            if (self->host_) self->host_->layoutEntries();
        });
        context.scheduler().scheduleFrame();
    }
    // Set anew each time, as a drag clears the deadline and the return sets a later one. Only the
    // auto-dismissal needs it; the animations run on frames.
    if (timer_) timer_->cancel();
    timer_.reset();
    if (const auto deadline = entry_->timerDeadline()) {
        const auto delay = std::max<std::int64_t>(0, *deadline - context.nowMicros());
        timer_ = context.timers().startTimer(kit::Micros(delay), [self] {
            if (self && self->host_) self->host_->layoutEntries();
        });
    }
}

void ZynSnackbarDismissible::dismiss() {
    entry_->dismiss(kit::WindowContext::of(this).nowMicros());
    // Lays out at once, which also asks for the first frame of the slide.
    if (host_) host_->layoutEntries();
}

// The pointer's position on the slide axis, in the window's coordinates.
double ZynSnackbarDismissible::along(const QPointF& global) const {
    // Measured from the window's origin, so that dragEnd() can compare it with 0 and the window's
    // extent.
    const QPoint origin = window()->mapToGlobal(QPoint(0, 0));
    return entry_->horizontal() ? global.x() - origin.x() : global.y() - origin.y();
}

void ZynSnackbarDismissible::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressAt_ = event->globalPosition();
    dragging_ = false;
}

void ZynSnackbarDismissible::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_) return;
    const auto now = kit::WindowContext::of(this).nowMicros();
    if (!dragging_ && std::abs(along(event->globalPosition()) - along(*pressAt_)) > kDragSlop) {
        dragging_ = true;
        // Starts from the press, not from here, so the slop counts: pressed at 100 and now at 104,
        // the offset is 4.
        entry_->dragStart(along(*pressAt_), now);
    }
    if (dragging_) {
        entry_->dragUpdate(along(event->globalPosition()), now);
        if (host_) host_->layoutEntries();
    }
}

void ZynSnackbarDismissible::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressAt_) return;
    pressAt_.reset();
    const auto now = kit::WindowContext::of(this).nowMicros();
    if (dragging_) {
        dragging_ = false;
        // Released beyond the window's edge on the slide axis: dismissed.
        const double extent = entry_->horizontal() ? window()->width() : window()->height();
        // Takes in the release point, which may lie past the last move, before dragEnd() judges
        // the offset.
        entry_->dragUpdate(along(event->globalPosition()), now);
        entry_->dragEnd(extent, now);
        if (host_) host_->layoutEntries();
        // A drag never counts as a click, so onPressed is skipped.
        return;
    }
    if (options_.onPressed) options_.onPressed();
}

void ZynSnackbarDismissible::resizeEvent(QResizeEvent*) {}

std::function<void()> showSnackbar(QWidget* state, const QString& message, SnackbarType type,
                                   std::vector<ZynSnackbarAction> actions, std::int64_t durationMs, bool expand,
                                   std::optional<int> maxLines, SnackbarPlacement placement) {
    // An empty function, so callers can run the result without a check.
    if (!state) return [] {};
    const auto c = QuillaneTheme::of(state).colorScheme();
    const QColor badge = type == SnackbarType::neutral ? c.blue : type == SnackbarType::success ? c.green : accentRed();
    ZynSnackbarProps props;
    props.badgeColor = badge;
    props.message = message;
    props.actions = std::move(actions);
    props.expand = expand;
    props.maxLines = maxLines;
    ZynSnackbarHost::ShowOptions options;
    options.dismissAfterMs = durationMs;
    options.placement = placement;
    // Throws kit::StateError when no host is found from state upwards.
    return ZynSnackbarHost::showZynSnackbar(state, makeZynSnackbar(props, state), std::move(options));
}

}  // namespace zyn

#include "moc_zyn_snackbar.cpp"
