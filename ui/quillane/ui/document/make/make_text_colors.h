#pragma once

#include "kit/editor/model/attributed_text.h"

#include <QString>

namespace quillane {

// The trailing highlight of a node the AI writer is still writing: of the last six user-perceived
// characters (grapheme clusters), the last two are red, the two before pink, the two before those
// purple; each colour is one span. The text carries nothing else.
struct MakeTextColors {
    static constexpr quint32 kRed = 0xFFF84F39;
    static constexpr quint32 kPink = 0xFFF866DA;
    static constexpr quint32 kPurple = 0xFF6B66DA;

    static kit::editor::AttributedText styled(const QString& plainText);
};

}  // namespace quillane
