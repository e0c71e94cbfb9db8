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

}  // namespace kit::editor
