/*
 * Fills in theme values from whatever fields a caller gives, and picks the theme for the
 * appearance setting. themeFor passes its choices through the same constructor, which derives
 * absent fields from the brightness or from fixed defaults. Equality compares the stored fields,
 * and the hash mixes in the same ones.
 */
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QHashFunctions>

namespace zyn {

// Members initialise in the order the class declares them, so brightness_ must stay ahead of the
// fields that choose by it, and colorScheme_ ahead of iconTheme_, which reads its textPrimary.
// Given just a dark brightness, for example, the text, palette, shadows and gradient are dark and
// icons have size 14.
QuillaneThemeData::QuillaneThemeData(Args args)
    : brightness_(args.brightness.value_or(Brightness::light)),
      textTheme_(args.textTheme ? args.textTheme
                                : (brightness_ == Brightness::dark ? &QuillaneTypography::dark()
                                                                   : &QuillaneTypography::light())),
      colorScheme_(args.colorScheme.value_or(brightness_ == Brightness::dark ? ColorScheme::dark()
                                                                             : ColorScheme::light())),
      boxShadowScheme_(args.boxShadowScheme.value_or(brightness_ == Brightness::dark ? BoxShadowScheme::dark()
                                                                                     : BoxShadowScheme::light())),
      gradientScheme_(args.gradientScheme.value_or(brightness_ == Brightness::dark ? GradientScheme::dark()
                                                                                   : GradientScheme::light())),
      spacingScheme_(args.spacingScheme.value_or(SpacingScheme{})),
      dimensionScheme_(args.dimensionScheme.value_or(DimensionScheme{})),
      // The icon colour comes from the palette actually stored (a blackout palette: white).
      iconTheme_(args.iconTheme.value_or(IconThemeData{14, colorScheme_.textPrimary, 1})),
      radiusScheme_(args.radiusScheme.value_or(RadiusScheme{})) {}

// The text theme goes in by address, to match its comparison by identity, so the value is not
// stable between program runs.
std::size_t QuillaneThemeData::hash() const {
    return qHashMulti(0, static_cast<int>(brightness_), static_cast<const void*>(textTheme_), colorScheme_.hash(),
                      boxShadowScheme_.hash(), gradientScheme_.hash(), spacingScheme_.hash(), dimensionScheme_.hash(),
                      iconTheme_.hash(), radiusScheme_.hash());
}

namespace {
// Spacings, dimensions, radii and icon defaults stay absent, so the constructor supplies them; the
// icon colour thus follows `colors`.
QuillaneThemeData variant(Brightness brightness, const QuillaneTextTheme& text, const ColorScheme& colors,
                          BoxShadowScheme shadows, GradientScheme gradient) {
    return QuillaneThemeData({.brightness = brightness,
                              .textTheme = &text,
                              .colorScheme = colors,
                              .boxShadowScheme = std::move(shadows),
                              .gradientScheme = std::move(gradient)});
}
}  // namespace

QuillaneThemeData themeFor(std::optional<InterfaceTheme> setting, Brightness platformBrightness) {
    switch (setting.value_or(InterfaceTheme::systemPreference)) {
    case InterfaceTheme::systemPreference: return QuillaneThemeData({.brightness = platformBrightness});
    case InterfaceTheme::light:
        return variant(Brightness::light, QuillaneTypography::light(), ColorScheme::light(), BoxShadowScheme::light(),
                       GradientScheme::light());
    case InterfaceTheme::dark:
        return variant(Brightness::dark, QuillaneTypography::dark(), ColorScheme::dark(), BoxShadowScheme::dark(),
                       GradientScheme::dark());
    case InterfaceTheme::blackout:
        return variant(Brightness::dark, QuillaneTypography::blackout(), ColorScheme::blackout(),
                       BoxShadowScheme::blackout(), GradientScheme::blackout());
    }
    // Reached just for a value outside the enumerators, since each case returns.
    return QuillaneThemeData();
}

}  // namespace zyn
