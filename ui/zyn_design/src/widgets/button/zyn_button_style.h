#pragma once

#include "kit/widgets/interaction.h"
#include "kit/widgets/text_style.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QColor>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace zyn {

using kit::InteractionState;

enum class ZynButtonVariant { contained, outline, dashedOutline, text, bright, highContrast, negative, adaptive };

// One side of a border: colour and width, stroked inside the box.
struct BorderSide {
    QColor color = Qt::transparent;
    double width = 0;
    friend bool operator==(const BorderSide&, const BorderSide&) = default;
};

// The same side on all four edges.
struct Border {
    BorderSide side;
    friend bool operator==(const Border&, const Border&) = default;
};

struct BorderDashData {
    BorderSide side;
    QList<double> pattern;  // dash, gap, dash, gap ...
    friend bool operator==(const BorderDashData&, const BorderDashData&) = default;
};

// The look of a button: five resolvers from (theme, state).
class ZynButtonStyle {
public:
    virtual ~ZynButtonStyle() = default;
    virtual QColor resolveForeground(const QuillaneThemeData& theme, const InteractionState& state) const = 0;
    virtual QColor resolveBackground(const QuillaneThemeData& theme, const InteractionState& state) const = 0;
    virtual std::optional<Border> resolveBorder(const QuillaneThemeData& theme, const InteractionState& state) const = 0;
    virtual std::optional<BorderDashData> resolveBorderDash(const QuillaneThemeData& theme,
                                                            const InteractionState& state) const = 0;
    virtual kit::TextStyle resolveTextStyle(const QuillaneThemeData& theme, const InteractionState& state) const = 0;

    struct Overrides {
        std::function<QColor(const InteractionState&, QColor)> foregroundOverride;
        std::function<QColor(const InteractionState&, QColor)> backgroundOverride;
        std::function<std::optional<Border>(const InteractionState&, std::optional<Border>)> borderOverride;
        std::function<kit::TextStyle(const InteractionState&, kit::TextStyle)> textStyleOverride;
    };
    // A style wrapping `inner` whose resolvers pass the inner result through the overrides given
    // (the dashed border is never overridden).
    static std::shared_ptr<const ZynButtonStyle> withOverrides(std::shared_ptr<const ZynButtonStyle> inner,
                                                               Overrides overrides);

    // The variant of a plain style, else none (every other style dims to 0.35 when disabled).
    virtual std::optional<ZynButtonVariant> plainVariant() const { return std::nullopt; }
};

using ZynButtonStylePtr = std::shared_ptr<const ZynButtonStyle>;

// The table of variants shared by the plain and icon styles.
class VariantZynButtonStyle : public ZynButtonStyle {
public:
    explicit VariantZynButtonStyle(ZynButtonVariant variant, std::optional<QColor> color = std::nullopt)
        : variant_(variant), color_(color) {}
    ZynButtonVariant variant() const { return variant_; }

    QColor resolveForeground(const QuillaneThemeData& theme, const InteractionState& state) const override;
    QColor resolveBackground(const QuillaneThemeData& theme, const InteractionState& state) const override;
    kit::TextStyle resolveTextStyle(const QuillaneThemeData& theme, const InteractionState& state) const override;

protected:
    std::optional<Border> outlineBorder(const QuillaneThemeData& theme, const InteractionState& state, double width) const;
    std::optional<BorderDashData> dash(const QuillaneThemeData& theme, const InteractionState& state, double gap) const;

    ZynButtonVariant variant_;
    std::optional<QColor> color_;
};

// The style of text buttons: ignores `enabled` (the button dims itself).
class PlainZynButtonStyle final : public VariantZynButtonStyle {
public:
    using VariantZynButtonStyle::VariantZynButtonStyle;
    static ZynButtonStylePtr make(ZynButtonVariant variant, std::optional<QColor> color = std::nullopt) {
        return std::make_shared<PlainZynButtonStyle>(variant, color);
    }
    std::optional<Border> resolveBorder(const QuillaneThemeData& theme, const InteractionState& state) const override;
    std::optional<BorderDashData> resolveBorderDash(const QuillaneThemeData& theme,
                                                    const InteractionState& state) const override;
    std::optional<ZynButtonVariant> plainVariant() const override { return variant_; }
};

// The style of icon buttons: a disabled state draws `textSecondary` in every variant.
class IconZynButtonStyle final : public VariantZynButtonStyle {
public:
    using VariantZynButtonStyle::VariantZynButtonStyle;
    static ZynButtonStylePtr make(ZynButtonVariant variant, std::optional<QColor> color = std::nullopt) {
        return std::make_shared<IconZynButtonStyle>(variant, color);
    }
    QColor resolveForeground(const QuillaneThemeData& theme, const InteractionState& state) const override;
    std::optional<Border> resolveBorder(const QuillaneThemeData& theme, const InteractionState& state) const override;
    std::optional<BorderDashData> resolveBorderDash(const QuillaneThemeData& theme,
                                                    const InteractionState& state) const override;
};

// Answers what the inner style answers for a fixed state, whatever state it is asked with.
class FixedStateZynButtonStyle final : public ZynButtonStyle {
public:
    FixedStateZynButtonStyle(ZynButtonStylePtr style, InteractionState state)
        : style_(std::move(style)), state_(state) {}
    QColor resolveForeground(const QuillaneThemeData& theme, const InteractionState&) const override {
        return style_->resolveForeground(theme, state_);
    }
    QColor resolveBackground(const QuillaneThemeData& theme, const InteractionState&) const override {
        return style_->resolveBackground(theme, state_);
    }
    std::optional<Border> resolveBorder(const QuillaneThemeData& theme, const InteractionState&) const override {
        return style_->resolveBorder(theme, state_);
    }
    std::optional<BorderDashData> resolveBorderDash(const QuillaneThemeData& theme, const InteractionState&) const override {
        return style_->resolveBorderDash(theme, state_);
    }
    kit::TextStyle resolveTextStyle(const QuillaneThemeData& theme, const InteractionState&) const override {
        return style_->resolveTextStyle(theme, state_);
    }

private:
    ZynButtonStylePtr style_;
    InteractionState state_;
};

}  // namespace zyn
