#pragma once

#include "kit/delta/myers.h"

#include <QString>

#include <vector>

namespace kit::delta_detail {

// One step of an edit script between two UTF-16 texts, its length in code units.
using TextEdit = SequenceEdit;

// A shortest edit script from `a` to `b` over code points (`MyersDiff`), so that no step splits a
// surrogate pair.
std::vector<TextEdit> diffTexts(const char16_t* a, qsizetype n, const char16_t* b, qsizetype m);

}  // namespace kit::delta_detail
