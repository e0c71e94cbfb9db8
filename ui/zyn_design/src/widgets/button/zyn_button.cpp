/*
 * Draws a push button and keeps its look in step with the interaction state, the theme and the
 * props. These changes run through applyState, which asks the style for target colours, border and
 * opacity and hands them to the animated values; their callbacks then repaint. Measuring climbs
 * from contentSize through boxSize to sizeHint, while boxRect places the box back inside the
 * widget for painting, hit testing and child layout. A child widget takes the place of the painted
 * icon and label in both measuring and painting.
 */
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include "kit/widgets/color_math.h"
#include "kit/widgets/paint.h"
#include "ui/zyn_design/src/theme/quillane_curves.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"
#include "ui/zyn_utils/host_platform.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace zyn {

namespace {
// False for NaN as well as for both infinities, so either can mark an axis as not fixed.
bool finite(double v) { return std::isfinite(v); }
}  // namespace

// The upper bound is raised to the minimum first, because std::clamp requires low <= high. The
// minimum therefore wins a conflict: with min 32 and max 20, each width comes out as 32.
QSizeF BoxConstraints::constrain(QSizeF size) const {
    return {std::clamp(size.width(), minWidth, std::max(minWidth, maxWidth)),
            std::clamp(size.height(), minHeight, std::max(minHeight, maxHeight))};
}

// Works per axis. A fixedSize of (120, infinity) without a minSize gives, on desktop, a width of
// exactly 120 and a height from 32 up without limit. Once a fixedSize is set, maxSize is ignored
// on both axes, even on the one left open.
BoxConstraints ZynButton::resolveConstraints(const Props& props) {
    const double side = platformAdaptiveValue(32.0, 36.0);
    const QSizeF min = props.minSize.value_or(QSizeF(side, side));
    BoxConstraints c;
    const auto& fixed = props.fixedSize;
    c.minWidth = fixed && finite(fixed->width()) ? fixed->width() : min.width();
    c.minHeight = fixed && finite(fixed->height()) ? fixed->height() : min.height();
    const double inf = std::numeric_limits<double>::infinity();
    auto maxOf = [&](double fixedValue, std::optional<double> maxValue) {
        // An infinite (or NaN) fixed axis leaves that axis unbounded.
        if (fixed) return std::isnan(fixedValue) ? inf : fixedValue;
        return maxValue.value_or(inf);
    };
    c.maxWidth = maxOf(fixed ? fixed->width() : 0,
                       props.maxSize ? std::optional(props.maxSize->width()) : std::nullopt);
    c.maxHeight = maxOf(fixed ? fixed->height() : 0,
                        props.maxSize ? std::optional(props.maxSize->height()) : std::nullopt);
    return c;
}

// Only a style that reports a plainVariant gets its own value. An outline style wrapped by
// withOverrides reports none, so it dims to 0.35 and not to 0.5.
double ZynButton::resolveDisabledOpacity(const ZynButtonStyle& style) {
    const auto variant = style.plainVariant();
    if (!variant) return 0.35;
    switch (*variant) {
    case ZynButtonVariant::outline:
    case ZynButtonVariant::dashedOutline: return 0.5;
    case ZynButtonVariant::bright: return 0.15;
    case ZynButtonVariant::highContrast: return 0.1;
    case ZynButtonVariant::adaptive: return 0.2;
    default: return 0.35;
    }
}

// Applies to the icon form alone: contentSize adds it only when there is an icon, and boxSize then
// drops the outer padding so the two never add up.
QMarginsF ZynButton::resolveContentPadding(const Props& props) {
    if (props.contentPadding) return *props.contentPadding;
    if (props.label.isEmpty()) return {};
    return platformAdaptiveValue(QMarginsF(10, 0, 12, 0), QMarginsF(12, 0, 14, 0));
}

ZynButton::ZynButton(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), interaction_(new kit::ButtonInteraction(this)),
      background_(this, 60, QuillaneCurves::colorChange(), [this] { update(); }),
      foreground_(this, 60, QuillaneCurves::colorChange(), [this] { update(); }),
      border_(this, 60, QuillaneCurves::colorChange(), [this] { update(); }),
      scale_(this, 50, kit::curves::linear(), [this] { update(); }),
      opacity_(this, 150, kit::curves::linear(), [this] {
          update();
          if (child_) {
              if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(child_->graphicsEffect())) {
                  // Opaque again: the child draws directly. An effect left on it drew nothing of
                  // it inside a parent that has an effect of its own (a fading layer).
                  if (!opacity_.isAnimating() && opacity_.value() >= 1) child_->setGraphicsEffect(nullptr);
                  else effect->setOpacity(opacity_.value());
              }
          }
      }) {
    // The corners outside the rounded box stay unpainted, so Qt must still draw what lies beneath
    // the widget.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    interaction_->setOnStateChanged([this](const InteractionState&) { applyState(true); });
    QuillaneTheme::depend(this, [this] { applyState(true); });
    setProps(props_);
}

ZynButton::~ZynButton() {
    // A focused button loses its focus inside QWidget's destructor, after this object's members
    // are gone; the interaction's state change must not reach them then.
    interaction_->setOnStateChanged({});
}

// The fallback is one immutable object shared by all buttons without a style. Returning a shared
// pointer keeps the style alive for the caller even if the props are replaced meanwhile.
ZynButtonStylePtr ZynButton::style() const {
    static const ZynButtonStylePtr fallback = PlainZynButtonStyle::make(ZynButtonVariant::contained);
    return props_.style ? props_.style : fallback;
}

// Taking the props by value lets the constructor pass props_ itself. A call that leaves the label
// as it was takes neither branch below, so a running cross-fade carries on when, say, only the
// tooltip changes.
void ZynButton::setProps(Props props) {
    // Read before applyState sets the first target: the first call must show its colours at once
    // instead of animating to them.
    const bool first = !background_.hasValue();
    const QString before = props_.label;
    props_ = std::move(props);
    // A cross-fade needs a visible button with neither icon nor child; in other cases the new
    // label replaces the old one immediately.
    const bool fades = props_.labelChangeMs && *props_.labelChangeMs > 0 && !props_.icon && !child_ && isVisible();
    if (!first && fades && before != props_.label && !before.isEmpty() && !props_.label.isEmpty()) {
        // A change during a fade starts again from the label that was fading in. This also sets
        // the rule the measuring and painting code relies on: a non-empty fadingLabel_ means
        // labelChange_ exists.
        fadingLabel_ = before;
        // Made with the first change: most buttons never change their label so.
        if (!labelChange_) {
            // The 175 is only a starting value; setDurationMs below replaces it before a fade
            // runs.
            labelChange_ = std::make_unique<kit::AnimatedValue<double>>(this, 175, kit::curves::linear(), [this] {
                if (!labelChange_->isAnimating() && labelChange_->value() >= 1) fadingLabel_.clear();
                // The box's width follows the labels' blend.
                updateGeometry();
                update();
            });
        }
        labelChange_->setDurationMs(*props_.labelChangeMs);
        // A finished fade rests at 1, so without this jump back to 0 the new target would equal
        // the value and nothing would move.
        labelChange_->jumpTo(0);
        labelChange_->setTarget(1);
    } else if (!fades || props_.label.isEmpty()) {
        fadingLabel_.clear();
        if (labelChange_) labelChange_->jumpTo(1);
    }
    // Comes before applyState, which reads the interaction's enabled flag to choose the opacity.
    interaction_->setOnPressed(props_.onPressed);
    std::optional<ZynTooltip::Props> tip;
    if (props_.tooltip) {
        tip = ZynTooltip::Props{.message = *props_.tooltip, .verticalOffset = props_.tooltipOffset,
                                .preferBelow = props_.tooltipPreferBelow};
    }
    ZynTooltip::sync(tooltip_, this, tip);
    // updateGeometry tells a surrounding layout that the hint may have changed; adjustSize serves
    // a button that no layout sizes.
    updateGeometry();
    adjustSize();
    applyState(!first);
}

// The button deletes the child it replaces; use takeChild first to keep it. Null leaves the button
// without a child.
void ZynButton::setChild(QWidget* child) {
    if (child_) child_->deleteLater();
    child_ = child;
    if (child) {
        child->setParent(this);
        child->show();
    }
    updateGeometry();
    adjustSize();
    // adjustSize causes no resize event when the size stays the same, yet the new child still
    // needs its place. The handler never reads the event, so null will do.
    resizeEvent(nullptr);
    applyState(false);
}

// Ownership passes to the caller. The effect is removed so that a child taken from a disabled
// button does not stay dimmed, and the child is hidden because a widget without a parent is a
// window of its own.
QWidget* ZynButton::takeChild() {
    QWidget* child = child_;
    if (!child) return nullptr;
    child_ = nullptr;
    child->setGraphicsEffect(nullptr);
    child->hide();
    child->setParent(nullptr);
    updateGeometry();
    update();
    return child;
}

// Durations are set before targets, since a target starts its change with the duration then in
// force. With `animate` false they are all 0.
void ZynButton::applyState(bool animate) {
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const InteractionState& state = interaction_->state();
    const ZynButtonStylePtr s = style();
    // The duration in force when a change arrives applies to it: into pressed 300 ms, else 60.
    const std::int64_t colorMs = animate ? (state.pressed ? 300 : 60) : 0;
    for (auto* value : {&background_, &foreground_, &border_}) value->setDurationMs(colorMs);
    background_.setTarget(s->resolveBackground(theme, state));
    foreground_.setTarget(s->resolveForeground(theme, state));
    const auto border = s->resolveBorder(theme, state);
    // A missing border becomes a transparent colour, so the animated value still has a target to
    // blend to and from.
    border_.setTarget(border ? border->side.color : QColor(Qt::transparent));
    scale_.setDurationMs(animate ? 50 : 0);
    scale_.setTarget(state.pressed ? props_.animationScale : 1.0);
    opacity_.setDurationMs(animate ? 150 : 0);
    const double disabled = props_.disabledOpacity.value_or(resolveDisabledOpacity(*s));
    opacity_.setTarget(state.enabled ? 1.0 : disabled);
    if (child_) {
        // Steady opacity of a child subtree: one effect, only while it is not opaque.
        if (opacity_.target() < 1 && !child_->graphicsEffect()) {
            // The effect starts at the opacity shown now, and the callback of opacity_ moves it on
            // from there. The widget owns it once it is set.
            auto* effect = new QGraphicsOpacityEffect(child_);
            effect->setOpacity(opacity_.value());
            child_->setGraphicsEffect(effect);
        } else if (opacity_.target() >= 1 && !opacity_.isAnimating() && child_->graphicsEffect()) {
            child_->setGraphicsEffect(nullptr);
        }
        // The child's icons get the final colour, not the one in mid-animation, so they don't
        // follow the colour blend frame by frame.
        provideIconDefaults(this, {theme.iconTheme().size, foreground_.target(), 1});
    }
    update();
}

// The width is rounded up to whole pixels, so a fractional text width is never cut short.
QSizeF ZynButton::labelSize(const QString& label) const {
    const kit::TextMetrics m = kit::layoutText(label, style()->resolveTextStyle(QuillaneTheme::of(this), interaction_->state()), 0);
    return {std::ceil(m.longestLine), m.height};
}

// For an icon with a label 40 wide on desktop: 20 + 6 + 40 = 66, plus padding 10 + 12 gives 88.
// During a cross-fade the size lies between both labels: from 60 to 100 wide, halfway is 80.
QSizeF ZynButton::contentSize() const {
    if (child_) return child_->sizeHint();
    if (!fadingLabel_.isEmpty()) return kit::lerpValue(labelSize(fadingLabel_), labelSize(props_.label), labelChange_->value());
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const kit::TextStyle text = style()->resolveTextStyle(theme, interaction_->state());
    double width = 0, height = 0;
    if (props_.icon) {
        width += 20;
        height = 20;
    }
    if (!props_.label.isEmpty()) {
        const kit::TextMetrics m = kit::layoutText(props_.label, text, 0);
        if (props_.icon) width += props_.spaceInBetween.value_or(6);
        width += std::ceil(m.longestLine);
        height = std::max(height, m.height);
    }
    if (props_.icon) {
        const QMarginsF pad = resolveContentPadding(props_);
        width += pad.left() + pad.right();
        height += pad.top() + pad.bottom();
    }
    return {width, height};
}

// A desktop label of 50 by 16 is padded to 74 by 16, then raised to the minimum height: 74 by 32.
QSizeF ZynButton::boxSize() const {
    const QMarginsF padding = props_.icon ? QMarginsF() : props_.padding.value_or(
        QMarginsF(platformAdaptiveValue(12.0, 14.0), 0, platformAdaptiveValue(12.0, 14.0), 0));
    const QSizeF content = contentSize();
    const QSizeF padded(content.width() + padding.left() + padding.right(),
                        content.height() + padding.top() + padding.bottom());
    return resolveConstraints(props_).constrain(padded);
}

// The hit target can only enlarge the widget. A 74 by 32 box with a 44 by 44 target gives 74 by
// 44; hit padding of 4 on every side is added afterwards and makes it 82 by 52.
QSize ZynButton::sizeHint() const {
    QSizeF size = boxSize();
    if (props_.hitTargetSize) {
        // Finite axes of the hit target; an infinite width keeps the content's, an infinite
        // height collapses to 0 (so the box decides).
        const QSizeF target = *props_.hitTargetSize;
        size = QSizeF(std::max(size.width(), finite(target.width()) ? target.width() : size.width()),
                      std::max(size.height(), finite(target.height()) ? target.height() : 0.0));
    }
    if (props_.hitTargetPadding) {
        const QMarginsF p = *props_.hitTargetPadding;
        size += QSizeF(p.left() + p.right(), p.top() + p.bottom());
    }
    return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

// The box keeps its own size and is centred in what the hit padding leaves. In a 100 by 44 widget
// without padding, a 74 by 32 box starts at (13, 6).
QRectF ZynButton::boxRect() const {
    QRectF area(QPointF(0, 0), QSizeF(size()));
    if (props_.hitTargetPadding) area = area.marginsRemoved(*props_.hitTargetPadding);
    QSizeF box = boxSize();
    // Stretched by its row (horizontal policy Ignored, the row sharing out its width) with an
    // unbounded width, the box fills the width the row gives it.
    if (sizePolicy().horizontalPolicy() == QSizePolicy::Ignored && std::isinf(resolveConstraints(props_).maxWidth))
        box.setWidth(std::max(box.width(), area.width()));
    return QRectF(area.center() - QPointF(box.width() / 2, box.height() / 2), box);
}

void ZynButton::resizeEvent(QResizeEvent*) {
    // Without an enlarged hit target the box alone reacts to the pointer.
    const bool enlarged = props_.hitTargetSize || props_.hitTargetPadding;
    interaction_->setHitArea(enlarged ? QRect() : boxRect().toAlignedRect());
    if (child_) {
        // Centred in the box inside its padding (uneven padding moves the content off centre).
        const QSizeF hint = child_->sizeHint();
        // The default padding is equal left and right and would not move the centre, so no padding
        // can stand for it here.
        const QMarginsF padding = props_.icon ? QMarginsF() : props_.padding.value_or(QMarginsF());
        const QRectF box = boxRect().marginsRemoved(padding);
        child_->setGeometry(QRectF(box.center() - QPointF(hint.width() / 2, hint.height() / 2), hint).toRect());
    }
}

void ZynButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double opacity = opacity_.value();
    if (opacity >= 1) return paintContent(painter);
    // Faded (disabled), the button is drawn whole and then faded as one, as a layer is: a label
    // faded on its own over its faded box would all but vanish (a white label at 10 % over a dark
    // box at 10 % is the box's colour).
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels to stay sharp: at ratio 2, a 74 by 32 widget needs 148 by 64. The
    // ratio set next lets paintContent keep using widget coordinates.
    QPixmap layer((QSizeF(size()) * ratio).toSize());
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The scope ends this painter before the pixmap is drawn. A child widget is not in the
        // layer; its own effect fades it by the same value.
        QPainter inner(&layer);
        paintContent(inner);
    }
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, layer);
}

// Leaves the scale and the antialiasing hint on the painter, so the callers give it one they don't
// reuse for other shapes.
void ZynButton::paintContent(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const InteractionState& state = interaction_->state();
    const ZynButtonStylePtr s = style();
    const QRectF box = boxRect();
    // The press scale, about the centre.
    const double scale = scale_.value();
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-box.center());
    // Capped at half the shorter side: the default 999 on a 74 by 32 box becomes 16, a pill.
    const double radius = std::min(props_.borderRadius, std::min(box.width(), box.height()) / 2);
    if (const auto dash = s->resolveBorderDash(theme, state)) {
        // A stroke is centred on its path, so the path moves in by half the width to stay inside
        // the box. At width 1.5 the inset is 0.75, and radius 16 shrinks to 15.25 to keep the
        // curves parallel.
        const double inset = dash->side.width / 2;
        const QPainterPath outline = kit::roundedRectPath(box.adjusted(inset, inset, -inset, -inset), radius - inset);
        QPen pen(dash->side.color, dash->side.width);
        pen.setCapStyle(Qt::FlatCap);
        painter.strokePath(kit::dashPath(outline, dash->pattern), pen);
    }
    painter.fillPath(kit::roundedRectPath(box, radius), background_.value());
    const auto border = s->resolveBorder(theme, state);
    // Width 0 must be skipped, as Qt draws a zero-width pen as a one-pixel line.
    if (border && border->side.width > 0) {
        const double w = border->side.width;
        painter.strokePath(kit::roundedRectPath(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius - w / 2),
                           QPen(border_.value(), w));
    }
    if (child_) return;
    if (!fadingLabel_.isEmpty()) {
        const double t = labelChange_->value();
        paintLabel(painter, fadingLabel_, box, 1 - t);
        paintLabel(painter, props_.label, box, t);
        return;
    }
    // Painted content: icon at 20 in the foreground, then the label.
    const QColor fg = foreground_.value();
    const QSizeF content = contentSize();
    const QMarginsF pad = props_.icon ? resolveContentPadding(props_) : QMarginsF();
    // The content width includes its padding, so the left part is added back. With content 88 wide
    // in an 88 wide box, the icon starts at 10, the label at 36, and a 40 wide label ends at 76,
    // 12 short of the edge.
    double x = box.center().x() - content.width() / 2 + pad.left();
    if (props_.icon) {
        paintQuillaneIcon(painter, QRectF(x, box.center().y() - 10, 20, 20),
                          {*props_.icon, 20.0, fg, false, BoxFit::contain}, theme.iconTheme());
        x += 20 + props_.spaceInBetween.value_or(6);
    }
    if (!props_.label.isEmpty()) {
        // The animated foreground replaces the style's own text colour, so the label blends along
        // with the icon.
        const kit::TextStyle text = s->resolveTextStyle(theme, state).withColor(fg);
        const kit::TextMetrics m = kit::layoutText(props_.label, text, 0);
        kit::layoutText(props_.label, text, 0, Qt::AlignLeft, &painter, QPointF(x, box.center().y() - m.height / 2));
    }
}

// A label alone, centred in the box, at `opacity` (the button's own fade is its layer's).
void ZynButton::paintLabel(QPainter& painter, const QString& label, const QRectF& box, double opacity) const {
    const kit::TextStyle text = style()->resolveTextStyle(QuillaneTheme::of(this), interaction_->state()).withColor(foreground_.value());
    const QSizeF size = labelSize(label);
    painter.save();
    // setOpacity replaces the painter's value and does not multiply it; save and restore keep one
    // label's opacity from reaching later drawing.
    painter.setOpacity(opacity);
    kit::layoutText(label, text, 0, Qt::AlignLeft, &painter, box.center() - QPointF(size.width() / 2, size.height() / 2));
    painter.restore();
}

}  // namespace zyn

#include "moc_zyn_button.cpp"
