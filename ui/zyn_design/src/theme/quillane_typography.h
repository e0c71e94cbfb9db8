#pragma once

#include "kit/widgets/text_style.h"

#include <QColor>

namespace zyn {

// The seventeen text styles of the design system. Text themes are shared objects and compare
// by identity (a theme holds a pointer to one).
struct QuillaneTextTheme {
    kit::TextStyle h1Brand, h2Brand, h3Brand, h1, h2, h3, h4, textMulti, textSingle, textContent, textLabel,
        textInfo, controlsMulti, controlsSingle, controlsSingleMono, metadataSingle, metadataSingleMono;
};

// The uncoloured styles.
namespace FontPalette {
const QuillaneTextTheme& styles();
}

// The three coloured text themes, each created on first use and the same object on every read.
namespace QuillaneTypography {
const QuillaneTextTheme& light();
const QuillaneTextTheme& dark();
const QuillaneTextTheme& blackout();
}  // namespace QuillaneTypography

// A copy of the style whose variations are replaced by "wght" = 620.
kit::TextStyle boldFont(const kit::TextStyle& style);

// Makes the design's font names resolve on Linux: the heading family draws Inter's semi-bold
// face, the emoji fallback Noto Color Emoji. Called by the theme on first use.
void installFontSubstitutions();

}  // namespace zyn
