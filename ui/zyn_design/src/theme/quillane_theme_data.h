#pragma once

#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_typography.h"
#include "ui/zyn_design/src/theme/schemes.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace zyn {

enum class Brightness { light, dark };

// The theme of a window: brightness, text theme (a shared object, compared by identity),
// palette, shadows, gradient, spacings, dimensions, icon defaults and radii.
class QuillaneThemeData {
public:
    struct Args {
        std::optional<Brightness> brightness;
        const QuillaneTextTheme* textTheme = nullptr;
        std::optional<ColorScheme> colorScheme;
        std::optional<BoxShadowScheme> boxShadowScheme;
        std::optional<GradientScheme> gradientScheme;
        std::optional<SpacingScheme> spacingScheme;
        std::optional<DimensionScheme> dimensionScheme;
        std::optional<IconThemeData> iconTheme;
        std::optional<RadiusScheme> radiusScheme;
    };

    // Every field absent: the light theme.
    QuillaneThemeData() : QuillaneThemeData(Args{}) {}
    explicit QuillaneThemeData(Args args);

    Brightness brightness() const { return brightness_; }
    bool isDark() const { return brightness_ == Brightness::dark; }
    const QuillaneTextTheme& textTheme() const { return *textTheme_; }
    // The schemes of a theme held elsewhere are references to it; those of a temporary theme
    // (`QuillaneTheme::of` answers by value) are values, so that
    // `const auto& colours = QuillaneTheme::of(w).colorScheme();` holds its own copy instead of a
    // reference into a theme already gone.
    const ColorScheme& colorScheme() const& { return colorScheme_; }
    ColorScheme colorScheme() && { return std::move(colorScheme_); }
    const BoxShadowScheme& boxShadowScheme() const& { return boxShadowScheme_; }
    BoxShadowScheme boxShadowScheme() && { return std::move(boxShadowScheme_); }
    const GradientScheme& gradientScheme() const& { return gradientScheme_; }
    GradientScheme gradientScheme() && { return std::move(gradientScheme_); }
    const SpacingScheme& spacingScheme() const& { return spacingScheme_; }
    SpacingScheme spacingScheme() && { return std::move(spacingScheme_); }
    const DimensionScheme& dimensionScheme() const& { return dimensionScheme_; }
    DimensionScheme dimensionScheme() && { return std::move(dimensionScheme_); }
    const IconThemeData& iconTheme() const& { return iconTheme_; }
    IconThemeData iconTheme() && { return std::move(iconTheme_); }
    const RadiusScheme& radiusScheme() const& { return radiusScheme_; }
    RadiusScheme radiusScheme() && { return std::move(radiusScheme_); }

    // The light palette is recognised by its background (0xFFFAFAFC).
    bool isLightPalette() const { return colorScheme_.background.rgba() == 0xFFFAFAFC; }

    std::size_t hash() const;
    friend bool operator==(const QuillaneThemeData&, const QuillaneThemeData&) = default;

private:
    Brightness brightness_;
    const QuillaneTextTheme* textTheme_;
    ColorScheme colorScheme_;
    BoxShadowScheme boxShadowScheme_;
    GradientScheme gradientScheme_;
    SpacingScheme spacingScheme_;
    DimensionScheme dimensionScheme_;
    IconThemeData iconTheme_;
    RadiusScheme radiusScheme_;
};

// The appearance setting of the app shell.
enum class InterfaceTheme { systemPreference, light, dark, blackout };

// The theme for an appearance setting and the platform's brightness: the system preference
// follows the platform (never blackout) with every token defaulted; the others use their own
// palette, text theme, shadows and gradient.
QuillaneThemeData themeFor(std::optional<InterfaceTheme> setting, Brightness platformBrightness);

}  // namespace zyn
