/*
 * Builds three palettes from tables of 27 packed 0xAARRGGBB values and hashes a palette by its
 * colours. Each accessor keeps its table and finished scheme in function-local statics, so the
 * first call runs make and later calls return a reference to the same object. Position alone ties
 * a table value to its slot, so a change to the struct's fields has to be carried through the
 * tables, make and hash together.
 */
#include "ui/zyn_design/src/theme/color_scheme.h"

#include <QHashFunctions>

namespace zyn {

namespace {
// The parameter accepts only an array of exactly 27 values, but their order is unchecked: swapping
// two lines below would give those slots each other's colours in all three palettes.
ColorScheme make(const QRgb (&v)[27]) {
    ColorScheme s;
    int i = 0;
    // fromRgba keeps the alpha byte, which QColor's constructor from a QRgb ignores: 0x4D000000 in
    // the light table becomes black at alpha 77 of 255, about 30%, instead of solid black.
    s.red = QColor::fromRgba(v[i++]);
    s.purple = QColor::fromRgba(v[i++]);
    s.blue = QColor::fromRgba(v[i++]);
    s.red2 = QColor::fromRgba(v[i++]);
    s.green = QColor::fromRgba(v[i++]);
    s.background = QColor::fromRgba(v[i++]);
    s.backgroundTranslucent = QColor::fromRgba(v[i++]);
    s.fillSubtle = QColor::fromRgba(v[i++]);
    s.fill = QColor::fromRgba(v[i++]);
    s.fillStrong = QColor::fromRgba(v[i++]);
    s.backgroundSecondary = QColor::fromRgba(v[i++]);
    s.textPrimary = QColor::fromRgba(v[i++]);
    s.textSecondary = QColor::fromRgba(v[i++]);
    s.textInverse = QColor::fromRgba(v[i++]);
    s.selection = QColor::fromRgba(v[i++]);
    s.lime = QColor::fromRgba(v[i++]);
    s.cyan = QColor::fromRgba(v[i++]);
    s.purpleFixed = QColor::fromRgba(v[i++]);
    s.purpleFixed2 = QColor::fromRgba(v[i++]);
    s.scrim = QColor::fromRgba(v[i++]);
    s.snapshotBackground = QColor::fromRgba(v[i++]);
    s.red3 = QColor::fromRgba(v[i++]);
    s.purple2 = QColor::fromRgba(v[i++]);
    s.purple3 = QColor::fromRgba(v[i++]);
    s.pink = QColor::fromRgba(v[i++]);
    s.purple4 = QColor::fromRgba(v[i++]);
    s.purpleTint = QColor::fromRgba(v[i++]);
    return s;
}
}  // namespace

const ColorScheme& ColorScheme::light() {
    // Some slots repeat another slot's RGB with less alpha: 0xBEFAFAFC is background 0xFFFAFAFC at
    // alpha 190, and 0x296B66DA is purple 0xFF6B66DA at alpha 41.
    static const QRgb values[27] = {0xFFF84F39, 0xFF6B66DA, 0xFF2590F2, 0xFFF84F39, 0xFF2A966F, 0xFFFAFAFC, 0xBEFAFAFC, 0x146C6C9E, 0x1F6C6C9E, 0x576C6C9E, 0xFFE7E6F0, 0xFF26253B, 0xFF72718A, 0xFFF7F7FF, 0xFFCACADD, 0xFF93BE28, 0xFF3AB0BC, 0xFF8F89FA, 0xFF8F89FA, 0x4D000000, 0xFFFFFFFF, 0xFFF84F39, 0xFF6B66DA, 0xFF6B66DA, 0xFFF866DA, 0xFF6B66DA, 0x296B66DA};
    static const ColorScheme scheme = make(values);
    return scheme;
}

const ColorScheme& ColorScheme::dark() {
    static const QRgb values[27] = {0xFFF84F39, 0xFF8F89FA, 0xFF2281D9, 0xFFF84F39, 0xFF33B887, 0xFF232233, 0xBC232233, 0x0AD3D1F9, 0x12DEDDF9, 0x3DDEDDF9, 0xFF181824, 0xFFF7F7FF, 0xFF8E8DA0, 0xFF242336, 0xFF504F62, 0xFFBCDB71, 0xFF7AE1EC, 0xFF8F89FA, 0xFF8F89FA, 0x80000000, 0xFF000000, 0xFFF84F39, 0xFF8F89FA, 0xFF8F89FA, 0xFFF985E1, 0xFF8F89FA, 0x298F89FA};
    static const ColorScheme scheme = make(values);
    return scheme;
}

const ColorScheme& ColorScheme::blackout() {
    // Differs from dark in ten slots: the two backgrounds and backgroundSecondary, the three
    // fills, textPrimary, textSecondary, selection and snapshotBackground. A change to any other
    // dark slot has to be repeated here to keep the two in step.
    static const QRgb values[27] = {0xFFF84F39, 0xFF8F89FA, 0xFF2281D9, 0xFFF84F39, 0xFF33B887, 0xFF000000, 0xBC000000, 0x14FFFFFF, 0x1AFFFFFF, 0x38FFFFFF, 0xFF1A1A1A, 0xFFFFFFFF, 0xFF939393, 0xFF242336, 0xFF383838, 0xFFBCDB71, 0xFF7AE1EC, 0xFF8F89FA, 0xFF8F89FA, 0x80000000, 0xFF333333, 0xFFF84F39, 0xFF8F89FA, 0xFF8F89FA, 0xFFF985E1, 0xFF8F89FA, 0x298F89FA};
    static const ColorScheme scheme = make(values);
    return scheme;
}

// Each result seeds the next step, so the same colours in different slots generally hash
// differently. A field left out here would still count in operator==, but schemes differing only
// in that field would share a hash.
std::size_t ColorScheme::hash() const {
    std::size_t seed = 0;
    seed = qHashMulti(seed, red.rgba());
    seed = qHashMulti(seed, purple.rgba());
    seed = qHashMulti(seed, blue.rgba());
    seed = qHashMulti(seed, red2.rgba());
    seed = qHashMulti(seed, green.rgba());
    seed = qHashMulti(seed, background.rgba());
    seed = qHashMulti(seed, backgroundTranslucent.rgba());
    seed = qHashMulti(seed, fillSubtle.rgba());
    seed = qHashMulti(seed, fill.rgba());
    seed = qHashMulti(seed, fillStrong.rgba());
    seed = qHashMulti(seed, backgroundSecondary.rgba());
    seed = qHashMulti(seed, textPrimary.rgba());
    seed = qHashMulti(seed, textSecondary.rgba());
    seed = qHashMulti(seed, textInverse.rgba());
    seed = qHashMulti(seed, selection.rgba());
    seed = qHashMulti(seed, lime.rgba());
    seed = qHashMulti(seed, cyan.rgba());
    seed = qHashMulti(seed, purpleFixed.rgba());
    seed = qHashMulti(seed, purpleFixed2.rgba());
    seed = qHashMulti(seed, scrim.rgba());
    seed = qHashMulti(seed, snapshotBackground.rgba());
    seed = qHashMulti(seed, red3.rgba());
    seed = qHashMulti(seed, purple2.rgba());
    seed = qHashMulti(seed, purple3.rgba());
    seed = qHashMulti(seed, pink.rgba());
    seed = qHashMulti(seed, purple4.rgba());
    seed = qHashMulti(seed, purpleTint.rgba());
    return seed;
}

}  // namespace zyn
