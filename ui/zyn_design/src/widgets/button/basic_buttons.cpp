/*
 * Four button-like widgets that turn interaction, theme and toolbar changes into short animations
 * or delegate to ZynButton. ZynIconButton paints itself: state changes go through applyState(),
 * which retargets animated values, and their ticks repaint. Tactile scales a frame around its
 * child through a graphics effect. ToolbarButton keeps two ZynButtons alive, shows one and moves
 * the content child between them, while ToggleSidebarButton is a thin wrapper. In ZynIconButton,
 * Tactile and ToolbarButton the constructor ends in setProps(), so the helper objects that
 * setProps() touches have to exist by then.
 */
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"

#include "kit/widgets/pointer.h"
#include "kit/widgets/transform_effect.h"
#include "ui/zyn_design/src/theme/quillane_curves.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/page_card/page_card_toolbar_state.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"
#include "ui/zyn_utils/host_platform.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace zyn {

namespace {
QSize ceilSize(QSizeF size) {
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}
}  // namespace

// ---- ZynIconButton ----

ZynIconButton::ZynIconButton(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), interaction_(new kit::ButtonInteraction(this)),
      background_(this, 60, QuillaneCurves::colorChange(), [this] { update(); }),
      border_(this, 60, QuillaneCurves::colorChange(), [this] { update(); }),
      scale_(this, 10, kit::curves::linear(), [this] { update(); }) {
    interaction_->setOnStateChanged([this](const InteractionState&) { applyState(true); });
    QuillaneTheme::depend(this, [this] { applyState(true); });
    // The argument is a copy of props_, so setProps() can move it back into the member without
    // moving it onto itself.
    setProps(props_);
}

ZynIconButton::~ZynIconButton() {
    // Deleted under the pointer, the button hears a synthetic leave inside QWidget's destructor,
    // after its members are gone; the interaction's state change must not reach them then.
    interaction_->setOnStateChanged({});
}

ZynButtonStylePtr ZynIconButton::style() const {
    // One fallback style is built on first use and shared by the buttons that set none.
    static const ZynButtonStylePtr fallback = IconZynButtonStyle::make(ZynButtonVariant::text);
    return props_.style ? props_.style : fallback;
}

void ZynIconButton::setProps(Props props) {
    // Before its first target background_ holds no value, so the opening colours are set with zero
    // duration; later prop changes animate.
    const bool first = !background_.hasValue();
    props_ = std::move(props);
    interaction_->setOnPressed(props_.onPressed);
    // tip stays empty without a tooltip text, and sync() is called either way, so a tooltip
    // dropped from the props reaches it too.
    std::optional<ZynTooltip::Props> tip;
    if (props_.tooltip) {
        tip = ZynTooltip::Props{.message = *props_.tooltip, .variant = ZynTooltipVariant::pointer,
                                .showOnHover = true, .verticalOffset = 18, .preferBelow = false};
    }
    ZynTooltip::sync(tooltip_, this, tip);
    setFixedSize(ceilSize(props_.size));
    applyState(!first);
}

IconThemeData ZynIconButton::iconDefaults() const {
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    IconThemeData defaults = theme.iconTheme();
    defaults.size = props_.iconSize.value_or(20);
    defaults.color = style()->resolveForeground(theme, interaction_->state());
    // The override runs last and gets the resolved size and colour, so what it returns wins over
    // iconSize and the style.
    if (props_.iconThemeOverride) defaults = props_.iconThemeOverride(interaction_->state(), defaults);
    return defaults;
}

void ZynIconButton::applyState(bool animate) {
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const InteractionState& state = interaction_->state();
    const ZynButtonStylePtr s = style();
    // Durations go in ahead of the targets they apply to; 0 makes the change take effect without a
    // transition.
    for (auto* value : {&background_, &border_}) value->setDurationMs(animate ? 60 : 0);
    background_.setTarget(s->resolveBackground(theme, state));
    const auto border = s->resolveBorder(theme, state);
    border_.setTarget(border ? border->side.color : QColor(Qt::transparent));
    scale_.setDurationMs(animate ? 10 : 0);
    scale_.setTarget(state.pressed ? 0.95 : 1.0);
    update();
}

QSize ZynIconButton::sizeHint() const { return ceilSize(props_.size); }

ZynTooltip* ZynIconButton::tooltip() const { return tooltip_; }

void ZynIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const QRectF box(QPointF(0, 0), props_.size);
    const double scale = scale_.value();
    // Moving the origin to the centre and back makes the scale act around the middle: a circle 32
    // wide is 30.4 wide at 0.95, 0.8 in from each side. The icon below is drawn under the same
    // transform and shrinks along.
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-box.center());
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_.value());
    painter.drawEllipse(box);
    const auto border = style()->resolveBorder(theme, interaction_->state());
    if (border && border->side.width > 0) {
        const double w = border->side.width;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(border_.value(), w));
        // A pen straddles its path, so the ellipse moves in by half the width; a border of 2 drawn
        // 1 inside keeps its outer edge on the box.
        painter.drawEllipse(box.adjusted(w / 2, w / 2, -w / 2, -w / 2));
    }
    const IconThemeData defaults = iconDefaults();
    // Padding only moves the icon's centre and does not limit its size. In a 32 box, 10 on the
    // left and 6 on the right put the centre at x 18 instead of 16.
    const QRectF inner = box.marginsRemoved(props_.padding.value_or(QMarginsF(6, 6, 6, 6)));
    const QRectF iconRect(inner.center() - QPointF(defaults.size / 2, defaults.size / 2),
                          QSizeF(defaults.size, defaults.size));
    paintQuillaneIcon(painter, iconRect, {props_.icon, defaults.size, std::nullopt, false, BoxFit::contain}, defaults);
}

// ---- Tactile ----

Tactile::Tactile(QWidget* child, Props props, QWidget* parent)
    : QWidget(parent), props_(props), frame_(new QWidget(this)), child_(child),
      listener_(nullptr), scale_(this, props.durationMs, QuillaneCurves::press(), [this] { applyScale(); }) {
    // The child sits in frame_ so that the effect goes on the frame; a QWidget holds one graphics
    // effect, and the child's own slot stays free.
    if (child_) {
        child_->setParent(frame_);
        child_->show();
    }
    listener_ = new kit::TapListener(this, {
        .onTapDown = [this](const kit::PointerEvent&) { setPressed(true); },
        .onTapUp = [this](const kit::PointerEvent&) { setPressed(false); },
        .onTap = {},
        .onTapCancel = [this] { setPressed(false); },
    });
    scale_.setTarget(1.0);
    setProps(props);
}

Tactile::~Tactile() = default;

void Tactile::setProps(Props props) {
    props_ = props;
    listener_->setEnabled(props_.enabled);
    scale_.setDurationMs(props_.durationMs);
    // Retargets for a press in progress too, so a new scale shows without waiting for the next
    // press.
    scale_.setTarget(pressed_ ? props_.scale : 1.0);
}

void Tactile::setPressed(bool pressed) {
    if (pressed == pressed_) return;
    pressed_ = pressed;
    scale_.setTarget(pressed_ ? props_.scale : 1.0);
}

void Tactile::applyScale() {
    const double scale = scale_.value();
    if (scale != 1.0 && !effect_) {
        // A picture of the subtree scales while the press lasts; at rest the child draws itself.
        effect_ = new kit::TransformEffect(frame_);
        frame_->setGraphicsEffect(effect_);
    }
    if (!effect_) return;
    effect_->setScale(scale);
    // Removing the effect deletes it, which clears the QPointer effect_, so the next press builds
    // a new one. The pressed_ test keeps it in place when the value is 1.0 during a held press.
    if (scale == 1.0 && !pressed_) frame_->setGraphicsEffect(nullptr);
}

QSize Tactile::sizeHint() const { return child_ ? child_->sizeHint() : QSize(); }
QSize Tactile::minimumSizeHint() const { return child_ ? child_->minimumSizeHint() : QSize(); }

void Tactile::resizeEvent(QResizeEvent*) {
    frame_->setGeometry(rect());
    if (child_) child_->setGeometry(frame_->rect());
}

// ---- ToolbarButton ----

double ToolbarButton::toolbarButtonSize() { return platformAdaptiveValue(32.0, 36.0); }
double ToolbarButton::toolbarButtonTapArea() { return platformAdaptiveValue(32.0, 44.0); }

ToolbarButton::ToolbarButton(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), adaptiveButton_(nullptr), defaultButton_(nullptr),
      fade_(this, 80, kit::curves::easeInOut(), [this] { onFade(); }) {
    adaptive_ = modeFromToolbar();
    adaptiveButton_ = new ZynButton(buttonProps(true), this);
    defaultButton_ = new ZynButton(buttonProps(false), this);
    fade_.setTarget(1.0);
    PageCardToolbarState::depend(this, [this] { applyMode(true); });
    setProps(std::move(props_));
}

ToolbarButton::~ToolbarButton() = default;

bool ToolbarButton::modeFromToolbar() const {
    const PageCardToolbarState* state = PageCardToolbarState::maybeOf(this);
    return state && !state->collapsed && state->expanded;
}

ZynButton::Props ToolbarButton::buttonProps(bool adaptive) const {
    ZynButton::Props p;
    p.onPressed = props_.onPressed;
    p.tooltip = props_.tooltip;
    p.tooltipOffset = props_.tooltipOffset;
    const double inf = std::numeric_limits<double>::infinity();
    p.fixedSize = QSizeF(inf, toolbarButtonSize());
    p.hitTargetSize = QSizeF(inf, toolbarButtonTapArea());
    p.style = adaptive ? IconZynButtonStyle::make(ZynButtonVariant::adaptive, props_.adaptiveColor)
                       : IconZynButtonStyle::make(props_.variant.value_or(ZynButtonVariant::contained));
    if (props_.icon) {
        p.icon = props_.icon;
    } else {
        p.borderRadius = 999;
        p.animationScale = 0.95;
    }
    return p;
}

void ToolbarButton::setProps(Props props) {
    // Passing the same child again keeps it; a different one, or null, schedules the old child for
    // deletion.
    if (props.child != child_.data()) {
        if (child_) child_->deleteLater();
        child_ = props.child;
    }
    props_ = std::move(props);
    // With this set, mouse events fall through the content to the button that holds it.
    if (child_) child_->setAttribute(Qt::WA_TransparentForMouseEvents, props_.absorbContentPointer);
    adaptiveButton_->setProps(buttonProps(true));
    defaultButton_->setProps(buttonProps(false));
    applyMode(false);
    updateGeometry();
}

void ToolbarButton::applyMode(bool animate) {
    const bool adaptive = modeFromToolbar();
    const bool changed = adaptive != adaptive_;
    ZynButton* old = activeButton();
    // The picture has to be taken while adaptive_ still names the old mode, before activeButton()
    // changes and the content child moves out.
    if (changed && animate && old->isVisible() && isVisible()) previous_ = old->grab();
    adaptive_ = adaptive;
    ZynButton* now = activeButton();
    if (child_ && child_->parentWidget() != now) {
        if (ZynButton* holder = qobject_cast<ZynButton*>(child_->parentWidget())) holder->takeChild();
        now->setChild(child_);
    }
    now->show();
    now->raise();
    (now == adaptiveButton_ ? defaultButton_ : adaptiveButton_)->hide();
    if (changed && !previous_.isNull()) {
        // The new form fades in over a picture of the old one fading out.
        if (!effect_) {
            effect_ = new kit::TransformEffect(now);
            now->setGraphicsEffect(effect_);
        }
        fade_.jumpTo(0.0);
        fade_.setTarget(1.0);
        onFade();
    }
    resizeEvent(nullptr);
    update();
}

void ToolbarButton::onFade() {
    // At 0.25 the new form has opacity 0.25 and paintEvent() draws the old picture beneath it at
    // 0.75.
    const double t = fade_.value();
    if (effect_) effect_->setOpacity(t);
    if (t >= 1.0) {
        // Dropping the picture ends the fade: isFading() turns false and paintEvent() returns
        // early.
        previous_ = QPixmap();
        if (effect_) activeButton()->setGraphicsEffect(nullptr);
    }
    update();
}

QSize ToolbarButton::sizeHint() const { return activeButton()->sizeHint(); }

void ToolbarButton::resizeEvent(QResizeEvent*) {
    // The hidden button is sized too, so it already has the right geometry when a mode change
    // shows it.
    for (ZynButton* button : {adaptiveButton_, defaultButton_}) button->setGeometry(rect());
}

void ToolbarButton::paintEvent(QPaintEvent*) {
    if (previous_.isNull()) return;
    QPainter painter(this);
    painter.setOpacity(1.0 - fade_.value());
    painter.drawPixmap(0, 0, previous_);
}

// ---- ToggleSidebarButton ----

ZynButton::Props ToggleSidebarButton::propsFor(std::function<void()> onPressed) {
    ZynButton::Props p;
    p.onPressed = std::move(onPressed);
    p.icon = QuillaneIcons::sidebar_toggle;
    p.style = IconZynButtonStyle::make(ZynButtonVariant::text);
    p.fixedSize = QSizeF(32, 32);
    // 32 less 6 on both sides leaves 20 for the icon.
    p.contentPadding = QMarginsF(6, 6, 6, 6);
    return p;
}

ToggleSidebarButton::ToggleSidebarButton(std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), button_(new ZynButton(propsFor(std::move(onPressed)), this)) {
    setFixedSize(32, 32);
}

void ToggleSidebarButton::setOnPressed(std::function<void()> onPressed) {
    // setProps() takes a whole Props, so the fixed look is rebuilt around the new callback.
    button_->setProps(propsFor(std::move(onPressed)));
}

void ToggleSidebarButton::resizeEvent(QResizeEvent*) { button_->setGeometry(rect()); }

}  // namespace zyn

#include "moc_basic_buttons.cpp"
