/*
 * Creates the text styles in two layers: one uncoloured set is built once, and each coloured theme
 * is a copy of it with a single colour put on its styles. Building the uncoloured set installs the
 * font substitutions first. The results are function-local statics, so their addresses hold for
 * the program's life and can serve as identity.
 */
#include "ui/zyn_design/src/theme/quillane_typography.h"

#include <QFont>

namespace zyn {

namespace {

const QString kInter = QStringLiteral("Inter");
const QString kHeading = QStringLiteral("Haffer XH");

QList<kit::FontFeature> textFeatures() {
    return {{"cv01", 1}, {"cv05", 1}, {"cv06", 1}, {"cv11", 1}, {"ss01", 1}};
}

kit::TextStyle heading(double size, std::optional<double> letterSpacing, double height) {
    kit::TextStyle s;
    s.family = kHeading;
    s.fallback = {QStringLiteral("Apple Color Emoji")};
    s.size = size;
    s.weight = 600;
    s.letterSpacing = letterSpacing;
    s.height = height;
    s.features = {{"ss01", 0}};
    return s;
}

kit::TextStyle text(double size, std::optional<double> letterSpacing, double height, bool even = false) {
    kit::TextStyle s;
    s.family = kInter;
    s.fallback = {QStringLiteral("Apple Color Emoji")};
    s.size = size;
    s.letterSpacing = letterSpacing;
    s.height = height;
    s.evenLeading = even;
    s.features = textFeatures();
    s.variations = {{"wght", 380}};
    return s;
}

// Starts from the Inter body style, so letters stay proportional while "tnum" gives the digits
// equal widths. Clearing the variations drops the "wght" value of 380 that text() sets.
kit::TextStyle mono(double size, double height, bool even = false) {
    kit::TextStyle s = text(size, std::nullopt, height, even);
    s.variations.clear();
    s.features.append({"tnum", 1});
    return s;
}

QuillaneTextTheme build() {
    installFontSubstitutions();
    QuillaneTextTheme t;
    // Letter spacing is absolute and follows the size: 46, 38 and 30 times -0.025 give -1.15,
    // -0.95 and -0.75. Heights are ratios to the size: 42 × 8/7 = 48, 26 × 15/13 = 30.
    t.h1Brand = heading(46, -1.15, 1.0);
    t.h2Brand = heading(38, -0.95, 1.0);
    t.h3Brand = heading(30, -0.75, 1.0);
    t.h1 = heading(42, std::nullopt, 8.0 / 7);
    t.h1.wordSpacing = -2.0;
    t.h2 = heading(26, std::nullopt, 15.0 / 13);
    t.h3 = heading(20, 0.2, 1.4);
    t.h4 = heading(16, 0.16, 1.375);
    t.textMulti = text(15, std::nullopt, 1.5);
    t.textSingle = text(15, std::nullopt, 1.375);
    // Copies the value set above, so textMulti must be filled first.
    t.textContent = t.textMulti;
    t.textLabel = text(14, -0.14, 8.0 / 7);
    t.textInfo = text(14, -0.14, 10.0 / 7);
    t.controlsMulti = text(14, std::nullopt, 10.0 / 7);
    t.controlsSingle = text(14, std::nullopt, 8.0 / 7);
    t.controlsSingleMono = mono(14, 8.0 / 7);
    t.metadataSingle = text(12, std::nullopt, 4.0 / 3, true);
    t.metadataSingleMono = mono(12, 4.0 / 3, true);
    return t;
}

QuillaneTextTheme colored(QColor color) {
    // Works on a copy so that colouring leaves the shared styles untouched. The list below is kept
    // by hand: a style missing from it would not get the theme's colour.
    QuillaneTextTheme t = FontPalette::styles();
    for (kit::TextStyle* s : {&t.h1Brand, &t.h2Brand, &t.h3Brand, &t.h1, &t.h2, &t.h3, &t.h4, &t.textMulti,
                              &t.textSingle, &t.textContent, &t.textLabel, &t.textInfo, &t.controlsMulti,
                              &t.controlsSingle, &t.controlsSingleMono, &t.metadataSingle, &t.metadataSingleMono}) {
        s->color = color;
    }
    return t;
}

}  // namespace

void installFontSubstitutions() {
    // A substitution already present is kept, so a repeated call adds nothing.
    if (QFont::substitutes(kHeading).isEmpty()) QFont::insertSubstitution(kHeading, kInter);
    if (QFont::substitutes(QStringLiteral("Apple Color Emoji")).isEmpty()) {
        QFont::insertSubstitution(QStringLiteral("Apple Color Emoji"), QStringLiteral("Noto Color Emoji"));
    }
}

const QuillaneTextTheme& FontPalette::styles() {
    static const QuillaneTextTheme theme = build();
    return theme;
}

const QuillaneTextTheme& QuillaneTypography::light() {
    static const QuillaneTextTheme theme = colored(QColor::fromRgba(0xFF26253B));
    return theme;
}

const QuillaneTextTheme& QuillaneTypography::dark() {
    static const QuillaneTextTheme theme = colored(QColor::fromRgba(0xFFF7F7FF));
    return theme;
}

const QuillaneTextTheme& QuillaneTypography::blackout() {
    static const QuillaneTextTheme theme = colored(QColor::fromRgba(0xFFFFFFFF));
    return theme;
}

kit::TextStyle boldFont(const kit::TextStyle& style) {
    kit::TextStyle copy = style;
    copy.variations = {{"wght", 620}};
    return copy;
}

}  // namespace zyn
