/*
 * Shows a star that fades between outline and filled, inside a button that asks its owner for the
 * opposite value. ToggleIconButton keeps the properties and passes them on through syncButton,
 * while StarCrossFade animates the fill and takes its colour from the interaction state around it.
 * A press changes nothing here by itself: it calls onChanged, and the star turns only when the
 * owner answers with setProps.
 */
#include "ui/quillane/design_system/components/buttons/toggle_icon_button.h"

#include "kit/widgets/animated_value.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/interaction.h"
#include "kit/widgets/scope.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QPainter>
#include <QResizeEvent>

namespace quillane {

namespace {
constexpr double kSize = 32;
constexpr double kIconSize = 16;
}  // namespace

// The two stars laid over each other: the filled one at `filled` opacity, the outline at the
// rest, both in the colour of the enclosing button's state.
class StarCrossFade final : public QWidget {
public:
    // Three things cause a repaint: a step of the fade, a change of the interaction state and a
    // change of theme.
    explicit StarCrossFade(QWidget* parent)
        : QWidget(parent), filled_(this, ToggleIconButton::kFadeMs, kit::curves::easeInOutCubic(), [this] { update(); }),
          state_(new kit::ScopeDependency<kit::InteractionState>(this, [this] { update(); })) {
        // The stars cover part of the button, so they let the mouse through to it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        zyn::QuillaneTheme::depend(this, [this] { update(); });
    }
    void setValue(bool value) { filled_.setTarget(value ? 1.0 : 0.0); }
    double filled() const { return filled_.value(); }
    QSize sizeHint() const override { return {int(kIconSize), int(kIconSize)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& scheme = zyn::QuillaneTheme::of(this).colorScheme();
        const kit::InteractionState* state = state_->data();
        // The state can be null when no scope provides one; the star then takes the resting
        // colour.
        const bool active = state && (state->hovered || state->focused || state->pressed);
        const QColor color = active ? scheme.textPrimary : scheme.textSecondary;
        QPainter painter(this);
        const QRectF box = rect();
        const double t = filled_.value();
        const zyn::IconThemeData defaults{kIconSize, color, 1};
        const auto paint = [&](const zyn::QuillaneIconData& icon, double opacity) {
            // At either end of the fade one star has opacity 0 and is not drawn at all.
            if (opacity <= 0) return;
            painter.setOpacity(opacity);
            zyn::paintQuillaneIcon(painter, box, {.icon = icon, .size = kIconSize, .color = color}, defaults);
        };
        // The opacities add up to 1: at t = 0.25 the outline is drawn at 0.75 and the filled star
        // over it at 0.25.
        paint(zyn::QuillaneIcons::star, 1 - t);
        paint(zyn::QuillaneIcons::star_filled, t);
    }

private:
    kit::AnimatedValue<double> filled_;
    kit::ScopeDependency<kit::InteractionState>* state_;
};

// Sets once what stays the same for the button's life. syncButton has to come last, since it uses
// both button_ and stars_.
ToggleIconButton::ToggleIconButton(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    zyn::ZynButton::Props button;
    button.padding = QMarginsF(2, 2, 2, 2);
    button.borderRadius = 20;
    button.style = zyn::ZynButtonStyle::withOverrides(
        zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::text),
        {.backgroundOverride = [](const kit::InteractionState&, QColor) { return QColor(Qt::transparent); }});
    button.fixedSize = QSizeF(kSize, kSize);
    button.animationScale = 0.95;
    button.tooltipOffset = 16;
    button_ = new zyn::ZynButton(std::move(button), this);
    stars_ = new StarCrossFade(button_);
    button_->setChild(stars_);
    syncButton();
}

void ToggleIconButton::setProps(Props props) {
    props_ = std::move(props);
    syncButton();
}

void ToggleIconButton::syncButton() {
    // Starts from the button's current properties, so size, style and padding survive and only the
    // tooltip and the action are replaced.
    zyn::ZynButton::Props button = button_->props();
    button.tooltip = props_.value ? props_.tooltipWhenOn : props_.tooltipWhenOff;
    // The action reads props_ at the time of the press, so it negates the value then in force.
    button.onPressed = [this] {
        if (props_.onChanged) props_.onChanged(!props_.value);
    };
    button_->setProps(std::move(button));
    stars_->setValue(props_.value);
}

// Reports the animated value, which lies between 0 and 1 during a fade, not the target.
double ToggleIconButton::shownFilled() const { return stars_->filled(); }

QSize ToggleIconButton::sizeHint() const { return {int(kSize), int(kSize)}; }

void ToggleIconButton::resizeEvent(QResizeEvent*) { button_->setGeometry(rect()); }

}  // namespace quillane

#include "moc_toggle_icon_button.cpp"
