/*
 * Classifies one code point by fixed ranges alone, without looking at its neighbours or changing
 * any text.
 */
#include "ui/quillane/utils/outside_text.h"

namespace quillane {

bool isHiddenOrTurningCharacter(char32_t c) {
    if (c < 0x20 || (c >= 0x7f && c < 0xa0)) return true;
    if (c == 0x061c || c == 0x200e || c == 0x200f) return true;
    if (c >= 0x202a && c <= 0x202e) return true;
    return c >= 0x2066 && c <= 0x2069;
}

}  // namespace quillane
