/*
 * A checkbox and a switch that report presses through callbacks and change their value just when
 * setProps brings a new one. In both, setProps stores the props, binds the press handler again and
 * sets the animations going; animation ticks ask for a repaint, and paintEvent reads the animated
 * values of that moment. An owner that ignores the callback therefore leaves the control showing
 * its old value.
 */
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"

#include "kit/widgets/color_math.h"
#include "kit/widgets/paint.h"
#include "ui/zyn_design/src/theme/quillane_curves.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_utils/host_platform.h"

#include <QPainter>

namespace zyn {

namespace {
constexpr kit::SpringDescription kSpring{1, 405, 27};
}  // namespace

double cutoutDiameter(IndicatorCutout cutout) { return cutout == IndicatorCutout::dot ? 10.0 : 12.0; }

// For size 20 and diameter 10 the circle has its centre at (17, 3) and spans x 12 to 22 and y -2
// to 8. It reaches 2 past the top and right edges, so the notch opens the corner instead of
// leaving a hole.
QPainterPath checkboxNotchClip(double size, double d) {
    QPainterPath box;
    box.addRect(QRectF(0, 0, size, size));
    QPainterPath notch;
    notch.addEllipse(QPointF(size - d / 2 + 2, d / 2 - 2), d / 2, d / 2);
    return box.subtracted(notch);
}

// props_ is declared before the drivers, so their initialisers can read the value just moved in. A
// checked box starts at scale 1 and opacity 1, an unchecked one at 2 and 0.
ZynCheckbox::ZynCheckbox(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), interaction_(new kit::ButtonInteraction(this)),
      scale_(kit::AnimationDriver::unbounded(this, props_.value ? 1 : 2)),
      opacity_(std::make_unique<kit::AnimationDriver>(
          this, kit::AnimationDriver::Options{80, -1, 0, 1, props_.value ? 1.0 : 0.0})) {
    interaction_->setEagerTap(true);
    interaction_->setActivationKeys(false);
    interaction_->setOnStateChanged([this](const kit::InteractionState&) { update(); });
    scale_->addListener([this] { update(); });
    opacity_->addListener([this] { update(); });
    QuillaneTheme::depend(this, [this] { update(); });
    // The props are moved out and just the value is put back, so setProps sees no change of value
    // and starts no animation. It still binds the handler and adopts the indicator, because
    // indicator_ is null at this point.
    Props initial = std::move(props_);
    props_.value = initial.value;
    setProps(std::move(initial));
}

ZynCheckbox::~ZynCheckbox() {
    // Deleted under the pointer or with the focus, it hears so inside QWidget's destructor, after
    // its animations are gone.
    interaction_->setOnStateChanged({});
}

void ZynCheckbox::setProps(Props props) {
    const bool changed = props.value != props_.value;
    const bool wasValue = props_.value;
    // Passing the same indicator again keeps it; another one, or null, gives the old one up for
    // deferred deletion. Reparenting hides a widget, so placeIndicator below has to set its
    // visibility again.
    if (props.indicator != indicator_.data()) {
        if (indicator_) indicator_->deleteLater();
        indicator_ = props.indicator;
        if (indicator_) indicator_->setParent(this);
    }
    props_ = std::move(props);
    if (props_.onChanged) {
        // The handler keeps the value it was bound with and reports the opposite, so it must be
        // bound anew whenever the props change.
        const bool value = props_.value;
        auto onChanged = props_.onChanged;
        interaction_->setOnPressed([onChanged, value] { onChanged(!value); });
    } else {
        interaction_->setOnPressed(nullptr);
    }
    setFocusPolicy(Qt::NoFocus);
    // The comparison uses the value saved before props_ was replaced. Setting the same value again
    // leaves a running animation alone.
    if (changed && !wasValue) {
        // To checked: the mark shrinks from double size on the spring and fades in.
        scale_->animateWith(std::make_shared<kit::SpringSimulation>(kSpring, 2, 1, 0));
        opacity_->forward();
    } else if (changed) {
        // paintEvent uses these two drivers just for the checked look, so the accent mark goes at
        // once on unchecking.
        scale_->animateWith(std::make_shared<kit::SpringSimulation>(kSpring, 1, 2, 0));
        opacity_->reverse();
    }
    updateGeometry();
    placeIndicator();
    update();
}

double ZynCheckbox::markOpacity() const { return QuillaneCurves::press().transform(opacity_->value()); }

QSize ZynCheckbox::sizeHint() const {
    const QMarginsF p = props_.padding;
    return QSize(static_cast<int>(std::ceil(props_.size + p.left() + p.right())),
                 static_cast<int>(std::ceil(props_.size + p.top() + p.bottom())));
}

void ZynCheckbox::resizeEvent(QResizeEvent*) { placeIndicator(); }

// Aligns the indicator's right edge with the box, not with the widget: left padding 2, size 20 and
// an indicator 8 wide give x = 14. Fractions are cut off to whole pixels.
void ZynCheckbox::placeIndicator() {
    if (!indicator_) return;
    indicator_->setVisible(!props_.value);
    const QSize hint = indicator_->sizeHint();
    indicator_->setGeometry(static_cast<int>(props_.padding.left() + props_.size - hint.width()),
                            static_cast<int>(props_.padding.top()), hint.width(), hint.height());
}

void ZynCheckbox::paintEvent(QPaintEvent*) {
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const ColorScheme& c = theme.colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(props_.padding.left(), props_.padding.top());
    const double s = props_.size;
    const double radius = props_.borderRadius.value_or(8);
    const QRectF box(0, 0, s, s);
    const bool hovered = interaction_->state().hovered;
    if (!props_.value && props_.indicatorCutout) {
        // The clip lasts for the rest of this paint, so the hover fill, the border and the preview
        // mark all stay out of the notch. A checked box is drawn whole, as its indicator is
        // hidden.
        painter.setClipPath(checkboxNotchClip(s, cutoutDiameter(*props_.indicatorCutout)));
    }
    if (props_.value) {
        painter.fillPath(kit::roundedRectPath(box, radius), accentRed());
        const double scale = scale_->value();
        // The fill is already painted, so the spring scale and the fade touch the mark alone.
        painter.save();
        painter.setOpacity(markOpacity());
        painter.translate(box.center());
        painter.scale(scale, scale);
        painter.translate(-box.center());
        const double i = props_.iconSize;
        paintQuillaneIcon(painter, QRectF(box.center() - QPointF(i / 2, i / 2), QSizeF(i, i)),
                          {QuillaneIcons::check, i, onAccentRed(), false, BoxFit::contain}, theme.iconTheme());
        painter.restore();
        return;
    }
    const double w = props_.borderWidth;
    const QPainterPath inner = kit::roundedRectPath(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius - w / 2);
    // Hovering a draft changes just its border colour; hovering any other unchecked box adds a
    // fill and, below, a half-opaque preview of the mark.
    if (hovered && !props_.isDraft) painter.fillPath(kit::roundedRectPath(box, radius), c.fill);
    painter.strokePath(inner, QPen(hovered && props_.isDraft ? c.textSecondary : c.fillStrong, w));
    if (hovered && !props_.isDraft) {
        const double i = props_.iconSize;
        paintQuillaneIcon(painter, QRectF(box.center() - QPointF(i / 2, i / 2), QSizeF(i, i)),
                          {QuillaneIcons::check, i, kit::withOpacity(c.textSecondary, 0.5), false, BoxFit::contain},
                          theme.iconTheme());
    }
}

// The first set is for desktop, the second for mobile, each as width, height and knob diameter.
ZynToggleButton::Metrics ZynToggleButton::metricsFor(ZynToggleButtonSize size) {
    if (size == ZynToggleButtonSize::small) return platformAdaptiveValue(Metrics{30, 16, 12}, Metrics{40, 24, 20});
    return platformAdaptiveValue(Metrics{34, 20, 16}, Metrics{52, 30, 26});
}

ZynToggleButton::~ZynToggleButton() {
    // A switch deleted under the pointer or with the focus hears it inside QWidget's destructor,
    // after its animations are gone.
    interaction_->setOnStateChanged({});
}

ZynToggleButton::ZynToggleButton(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), interaction_(new kit::ButtonInteraction(this)),
      knob_(this, 888, QuillaneCurves::spring01(), [this] { update(); }),
      track_(this, 888, QuillaneCurves::spring01(), [this] { update(); }),
      scale_(this, 80, QuillaneCurves::press(), [this] { update(); }) {
    interaction_->setActivationKeys(false);
    // No update() is needed here, since the scale animation asks for the repaints itself.
    interaction_->setOnStateChanged([this](const kit::InteractionState& state) {
        scale_.setTarget(state.pressed ? 0.92 : 1.0);
    });
    // The track is painted from its animated colour and not from the theme, so a theme change must
    // go through apply() to set a new target; a repaint alone would keep the old colour.
    QuillaneTheme::depend(this, [this] { apply(); });
    scale_.setTarget(1.0);
    // setProps takes its argument by value, so this passes a copy and the move back into props_ is
    // not a self-move.
    setProps(props_);
}

void ZynToggleButton::setProps(Props props) {
    props_ = std::move(props);
    auto onToggle = props_.onToggle;
    interaction_->setOnPressed([onToggle] {
        if (onToggle) onToggle();
    });
    setFocusPolicy(Qt::NoFocus);
    updateGeometry();
    apply();
}

void ZynToggleButton::apply() {
    const ColorScheme c = QuillaneTheme::of(this).colorScheme();
    knob_.setTarget(props_.isOn ? 1.0 : 0.0);
    track_.setTarget(props_.isOn ? c.green : c.textSecondary);
    update();
}

QSize ZynToggleButton::sizeHint() const {
    const Metrics m = metricsFor(props_.size);
    return QSize(static_cast<int>(m.width), static_cast<int>(m.height));
}

double ZynToggleButton::knobLeft() const {
    const Metrics m = metricsFor(props_.size);
    // A 2-pixel margin at either end.
    return 2 + (m.width - m.knob - 4) * knob_.value();
}

void ZynToggleButton::paintEvent(QPaintEvent*) {
    const Metrics m = metricsFor(props_.size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is laid out from the metrics at the widget's origin, not from the widget's size,
    // so a larger widget leaves empty space to the right and below.
    const QRectF track(0, 0, m.width, m.height);
    const double scale = scale_.value();
    painter.translate(track.center());
    painter.scale(scale, scale);
    painter.translate(-track.center());
    painter.fillPath(kit::roundedRectPath(track, m.height / 2), track_.value());
    painter.setBrush(QColor(Qt::white));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(knobLeft(), (m.height - m.knob) / 2, m.knob, m.knob));
}

}  // namespace zyn

#include "moc_zyn_checkbox.cpp"
