/*
 * Draws a round button whose background and content colours follow its interaction state. Changes
 * of state, theme and properties all lead to applyState, which resolves the colours, starts the
 * background's animation and hands icon colour, font and palette to the child. paintEvent then
 * draws just the animated background, as the child paints itself. The child is placed in
 * resizeEvent.
 */
#include "ui/quillane/design_system/components/buttons/zyn_button.h"

#include "kit/widgets/paint.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

constexpr double kStateAlphaStep = 0.15;
constexpr std::int64_t kPressedMs = 300;
constexpr std::int64_t kReleasedMs = 100;

// The clamp keeps the sum within the valid range: 0.95 raised by 0.15 gives 1, not 1.1.
QColor raisedAlpha(QColor color, bool raise) {
    if (raise) color.setAlphaF(float(std::clamp(color.alphaF() + kStateAlphaStep, 0.0, 1.0)));
    return color;
}

}  // namespace

// The steps add up: a colour of alpha 0.2 that is pressed, focused and hovered goes to about 0.35,
// 0.5 and 0.65.
QColor ZynButton::resolveBackground(QColor color, const kit::InteractionState& state) {
    // Each state raises the alpha that the one before left.
    color = raisedAlpha(color, state.pressed);
    color = raisedAlpha(color, state.focused);
    return raisedAlpha(color, state.hovered);
}

// A press alone does not brighten the content; only focus or hovering does.
QColor ZynButton::resolveForeground(const zyn::QuillaneThemeData& theme, const kit::InteractionState& state) {
    return state.focused || state.hovered ? theme.colorScheme().textPrimary : theme.colorScheme().textSecondary;
}

ZynButton::ZynButton(QWidget* child, Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), interaction_(new kit::ButtonInteraction(this)), child_(child),
      background_(this, kReleasedMs, kit::curves::linear(), [this] { update(); }) {
    Q_ASSERT(child);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The button becomes the child's parent and so its owner. Qt hides a widget whose parent
    // changes, hence the show().
    if (child_) {
        child_->setParent(this);
        child_->show();
    }
    interaction_->setOnStateChanged([this](const kit::InteractionState&) { applyState(true); });
    zyn::QuillaneTheme::depend(this, [this] { applyState(true); });
    // The parameter is a copy of props_, so setProps can move it back into the member.
    setProps(props_);
}

ZynButton::~ZynButton() {
    // Focus leaves inside QWidget's destructor, after the members are gone.
    interaction_->setOnStateChanged({});
}

const kit::InteractionState& ZynButton::state() const { return interaction_->state(); }

void ZynButton::setProps(Props props) {
    // This has to be read before applyState sets a target. The first call finds no value yet and
    // applies the colour with duration 0, so a new button does not fade in.
    const bool first = !background_.hasValue();
    props_ = std::move(props);
    interaction_->setOnPressed(props_.onPressed);
    setFixedSize(sizeHint());
    applyState(!first);
}

void ZynButton::applyState(bool animate) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const kit::InteractionState& state = interaction_->state();
    // The duration in force when a change arrives applies to it.
    background_.setDurationMs(animate ? (state.pressed ? kPressedMs : kReleasedMs) : 0);
    background_.setTarget(resolveBackground(props_.backgroundColor, state));
    foreground_ = resolveForeground(theme, state);
    textStyle_ = theme.textTheme().controlsSingle.withColor(foreground_);
    // The guarded pointer becomes null if the child is deleted elsewhere; the button then goes on
    // as a bare background.
    if (child_) {
        zyn::IconThemeData icons = theme.iconTheme();
        icons.color = foreground_;
        // Icons inside the button find their default colour through this widget, so an icon with
        // its own colour need not follow the state.
        zyn::provideIconDefaults(this, icons);
        // Text inside takes the button's style, as Qt's own widgets read it: font and palette.
        child_->setFont(textStyle_.toFont());
        QPalette palette = child_->palette();
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) palette.setColor(role, foreground_);
        child_->setPalette(palette);
        child_->update();
    }
    update();
}

QSize ZynButton::sizeHint() const {
    return QSize(int(std::ceil(props_.fixedSize.width())), int(std::ceil(props_.fixedSize.height())));
}

void ZynButton::resizeEvent(QResizeEvent*) {
    if (!child_) return;
    // Centred inside the padding at the size it asks for: a child larger than the padded box (the
    // 24-pixel icon of a 24-pixel button) reaches over the padding.
    const QRectF inner = QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // In a 24 × 24 button the padded box is 12 × 12 around (12, 12); an icon asking for 24 × 24 is
    // placed at (0, 0) and fills the button.
    const QSize asked = child_->sizeHint();
    // A child without a valid size hint keeps its present size, and none gets less than its
    // minimum size.
    const QSizeF hint = QSizeF(asked.isValid() ? asked : child_->size()).expandedTo(child_->minimumSize());
    child_->setGeometry(QRectF(inner.center() - QPointF(hint.width() / 2, hint.height() / 2), hint).toRect());
}

void ZynButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // The nominal radius of 999 is cut to half the shorter side: 12 for a 24 × 24 button, which
    // makes a circle.
    const double radius = std::min(kBorderRadius, std::min(box.width(), box.height()) / 2);
    painter.fillPath(kit::roundedRectPath(box, radius), background_.value());
}

ZynButton* makeQuillaneIconButton(std::function<void()> onPressed, QColor backgroundColor, QWidget* parent) {
    // The icon has no parent yet; the button's constructor adopts it.
    auto* icon = new zyn::QuillaneIcon({.icon = zyn::QuillaneIcons::arrow_up, .size = 24.0, .color = QColor::fromRgba(0xFFF7F7FF)});
    return new ZynButton(icon, {std::move(onPressed), backgroundColor, QSizeF(24, 24)}, parent);
}

}  // namespace quillane

#include "moc_zyn_button.cpp"
