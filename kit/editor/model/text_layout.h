#pragma once

#include "kit/editor/model/text_range.h"

#include <QList>
#include <QRectF>

#include <optional>

namespace kit::editor {

// One laid-out line: the characters [start, end) (a line's break character is not in it) and
// its box.
struct TextLayoutLine {
    int start = 0;
    int end = 0;
    QRectF rect;

    bool operator==(const TextLayoutLine&) const = default;
};

// The layout queries that caret movement and selection painting need. The view implements it
// over its laid-out text; anything that lays text out in lines may.
class TextLayout {
public:
    virtual ~TextLayout() = default;

    virtual int getPositionAtStartOfLine(int offset) const = 0;
    // The offset at the end of the line holding `offset` (before its break character).
    virtual int getPositionAtEndOfLine(int offset) const = 0;
    // The offset nearest to the same x one line up or down; none on the first or last line.
    virtual std::optional<int> getPositionOneLineUp(int offset) const = 0;
    virtual std::optional<int> getPositionOneLineDown(int offset) const = 0;
    virtual TextRange getWordSelectionAt(int offset) const = 0;
    virtual QList<QRectF> getBoxesForSelection(TextRange range) const = 0;
    virtual QList<TextLayoutLine> lines() const = 0;
    virtual qreal intrinsicWidth() const = 0;
    // Also for empty text, which has no lines.
    virtual QRectF caretRect(int offset) const = 0;
};

}  // namespace kit::editor
