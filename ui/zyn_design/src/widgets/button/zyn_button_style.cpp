/*
 * Turns a theme and an interaction state into the colours, borders and text style of a button. A
 * shared variant table supplies foreground and background, while the plain and icon styles add
 * their own border widths and dash gaps, and the icon style its own disabled colour. A separate
 * wrapper passes another style's results through optional callbacks. The styles hold no changing
 * state, so one object can serve many buttons.
 */
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"

#include "kit/widgets/color_math.h"

namespace zyn {

namespace {

// Does not forward plainVariant, so a wrapped plain style loses its variant's own disabled
// opacity. An override of the foreground does not alter the colour inside resolveTextStyle either;
// ZynButton covers that by drawing its label in the resolved foreground.
class StyleWithOverrides final : public ZynButtonStyle {
public:
    StyleWithOverrides(ZynButtonStylePtr inner, Overrides overrides)
        : inner_(std::move(inner)), overrides_(std::move(overrides)) {}

    QColor resolveForeground(const QuillaneThemeData& theme, const InteractionState& state) const override {
        QColor value = inner_->resolveForeground(theme, state);
        return overrides_.foregroundOverride ? overrides_.foregroundOverride(state, value) : value;
    }
    QColor resolveBackground(const QuillaneThemeData& theme, const InteractionState& state) const override {
        QColor value = inner_->resolveBackground(theme, state);
        return overrides_.backgroundOverride ? overrides_.backgroundOverride(state, value) : value;
    }
    std::optional<Border> resolveBorder(const QuillaneThemeData& theme, const InteractionState& state) const override {
        auto value = inner_->resolveBorder(theme, state);
        // The callback may get an empty border and may return one, so it can add a border as well
        // as remove it.
        return overrides_.borderOverride ? overrides_.borderOverride(state, value) : value;
    }
    std::optional<BorderDashData> resolveBorderDash(const QuillaneThemeData& theme,
                                                    const InteractionState& state) const override {
        return inner_->resolveBorderDash(theme, state);
    }
    kit::TextStyle resolveTextStyle(const QuillaneThemeData& theme, const InteractionState& state) const override {
        kit::TextStyle value = inner_->resolveTextStyle(theme, state);
        return overrides_.textStyleOverride ? overrides_.textStyleOverride(state, value) : value;
    }

private:
    ZynButtonStylePtr inner_;
    Overrides overrides_;
};

}  // namespace

// `inner` must not be null, since every resolver calls through it. Callbacks left empty pass the
// inner value on unchanged.
ZynButtonStylePtr ZynButtonStyle::withOverrides(ZynButtonStylePtr inner, Overrides overrides) {
    return std::make_shared<StyleWithOverrides>(std::move(inner), std::move(overrides));
}

// Must be read together with resolveBackground, as each variant's colours work in pairs. An active
// bright button, for example, switches to textInverse just as its background switches to
// textPrimary.
QColor VariantZynButtonStyle::resolveForeground(const QuillaneThemeData& theme, const InteractionState& state) const {
    const ColorScheme& c = theme.colorScheme();
    const bool active = state.isActive();
    switch (variant_) {
    case ZynButtonVariant::contained:
    case ZynButtonVariant::outline:
    case ZynButtonVariant::dashedOutline:
    case ZynButtonVariant::text: return active ? c.textPrimary : c.textSecondary;
    case ZynButtonVariant::bright: return active ? c.textInverse : c.textPrimary;
    case ZynButtonVariant::highContrast: return c.textInverse;
    case ZynButtonVariant::negative: return accentRed();
    case ZynButtonVariant::adaptive:
        // At rest the text takes the opposite colour to the tint laid over the button's colour:
        // textInverse over a textPrimary tint in a light palette, textPrimary over a textInverse
        // tint otherwise.
        return active ? c.textPrimary : (theme.isLightPalette() ? c.textInverse : c.textPrimary);
    }
    // Reached only by a value outside the enum. Having no default case lets a compiler warn when a
    // new variant is not handled.
    return c.textPrimary;
}

QColor VariantZynButtonStyle::resolveBackground(const QuillaneThemeData& theme, const InteractionState& state) const {
    const ColorScheme& c = theme.colorScheme();
    const bool active = state.isActive();
    switch (variant_) {
    case ZynButtonVariant::contained: return active ? c.fillStrong : c.fill;
    case ZynButtonVariant::outline:
    case ZynButtonVariant::dashedOutline: return Qt::transparent;
    case ZynButtonVariant::text: return active ? c.fill : QColor(Qt::transparent);
    case ZynButtonVariant::bright: return active ? c.textPrimary : c.fillStrong;
    case ZynButtonVariant::highContrast: return c.textPrimary;
    case ZynButtonVariant::negative: return active ? kit::withOpacity(accentRed(), 0.16) : c.fill;
    case ZynButtonVariant::adaptive:
        if (state.pressed || state.hovered) return c.background;
        // Focus drops the tinted colour too, and the check on color_ guards the dereference below.
        // Without a colour, the theme's background is used in every state.
        if (!state.focused && color_) {
            // The colour adapted to the theme: half of textPrimary (light) or textInverse over it.
            const QColor tint = kit::withOpacity(theme.isLightPalette() ? c.textPrimary : c.textInverse, 0.5);
            return kit::alphaBlend(tint, *color_);
        }
        return c.background;
    }
    return Qt::transparent;
}

kit::TextStyle VariantZynButtonStyle::resolveTextStyle(const QuillaneThemeData& theme, const InteractionState& state) const {
    // The call is virtual, so a disabled IconZynButtonStyle gets its textSecondary in the text
    // style as well.
    return theme.textTheme().controlsSingle.withColor(resolveForeground(theme, state));
}

// Empty for all variants but outline, which lets callers tell "no outline" from an outline;
// `width` is the only thing the two styles vary.
std::optional<Border> VariantZynButtonStyle::outlineBorder(const QuillaneThemeData& theme, const InteractionState& state,
                                                           double width) const {
    if (variant_ != ZynButtonVariant::outline) return std::nullopt;
    const ColorScheme& c = theme.colorScheme();
    return Border{{state.isActive() ? c.fillStrong : c.fill, width}};
}

std::optional<BorderDashData> VariantZynButtonStyle::dash(const QuillaneThemeData& theme, const InteractionState& state,
                                                          double gap) const {
    if (variant_ != ZynButtonVariant::dashedOutline) return std::nullopt;
    const ColorScheme& c = theme.colorScheme();
    // Dashes of 10 followed by `gap`: the plain style's 4 repeats every 14, the icon style's 5
    // every 15.
    return BorderDashData{{state.isActive() ? c.fillStrong : c.fill, 1.5}, {10, gap}};
}

std::optional<Border> PlainZynButtonStyle::resolveBorder(const QuillaneThemeData& theme, const InteractionState& state) const {
    if (auto border = outlineBorder(theme, state, 1.5)) return border;
    // Never empty, unlike the icon style's answer: a border override on a plain style receives a
    // transparent border of width 0, which ZynButton does not stroke.
    return Border{{Qt::transparent, 0}};
}

std::optional<BorderDashData> PlainZynButtonStyle::resolveBorderDash(const QuillaneThemeData& theme,
                                                                     const InteractionState& state) const {
    return dash(theme, state, 4);
}

QColor IconZynButtonStyle::resolveForeground(const QuillaneThemeData& theme, const InteractionState& state) const {
    // Tested before the variant, so a disabled button ignores hover or focus colours. In a
    // ZynButton the disabled opacity is applied on top of this colour.
    if (!state.enabled) return theme.colorScheme().textSecondary;
    return VariantZynButtonStyle::resolveForeground(theme, state);
}

std::optional<Border> IconZynButtonStyle::resolveBorder(const QuillaneThemeData& theme, const InteractionState& state) const {
    // Thinner than the plain style's 1.5, and left empty for variants other than outline.
    return outlineBorder(theme, state, 1.0);
}

std::optional<BorderDashData> IconZynButtonStyle::resolveBorderDash(const QuillaneThemeData& theme,
                                                                    const InteractionState& state) const {
    return dash(theme, state, 5);
}

}  // namespace zyn
