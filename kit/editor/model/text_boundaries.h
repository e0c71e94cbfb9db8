#pragma once

#include "kit/editor/model/text_range.h"

#include <QString>

namespace kit::editor {

// Boundaries of user-perceived characters (grapheme clusters) and words, by Unicode rules: a
// surrogate pair, a letter with its combining marks, an emoji sequence count as one character.

// The offset after the character that starts at `offset` (the text's length at the end).
int nextGraphemeBoundary(const QString& text, int offset);
// The offset where the character that ends at `offset` starts (0 at the start).
int previousGraphemeBoundary(const QString& text, int offset);
// The word around `offset` (a collapsed range at `offset` between words).
TextRange wordAt(const QString& text, int offset);

// The stretch of `text` the grapheme boundaries beside `offset` are read from: from a boundary
// before it (at or before it when `forward`) to one after it (after it when `forward`), each
// between two characters that no Unicode rule joins to their neighbours whatever surrounds
// them, so the stretch breaks as the whole text does. Near `offset` in ordinary text, however
// long the text: finding a boundary costs the stretch, not the text (a walk character by
// character over a long paragraph cost its length squared). The whole text where no such
// place lies near.
TextRange graphemeContext(const QString& text, int offset, bool forward);

}  // namespace kit::editor
