/*
 * Splits the text into lines of fixed cells once, in the constructor, and answers geometry
 * questions from that list by arithmetic. Caret and line queries first go through lineIndexOf to
 * find the row, then work with the column inside it. Empty text has no lines, so these queries
 * give a fixed answer for it.
 */
#include "kit/editor/model/monospace_text_layout.h"

#include "kit/editor/model/text_boundaries.h"

#include <algorithm>

namespace kit::editor {

// At least one column is forced; with none, a wrapped line would not advance start and the loop
// would never end.
MonospaceTextLayout::MonospaceTextLayout(QString text, int columns, qreal cellWidth, qreal lineHeight)
    : text_(std::move(text)), columns_(std::max(1, columns)), cellWidth_(cellWidth), lineHeight_(lineHeight) {
    if (text_.isEmpty()) return;
    int start = 0;
    const int n = int(text_.size());
    while (start <= n) {
        int end = start;
        while (end < n && text_[end] != QLatin1Char('\n') && end - start < columns_) ++end;
        const int row = int(lines_.size());
        lines_.append({start, end, QRectF(0, row * lineHeight_, (end - start) * cellWidth_, lineHeight_)});
        if (end < n && text_[end] == QLatin1Char('\n'))
            start = end + 1;
        else if (end < n)
            start = end;
        else
            break;
    }
}

int MonospaceTextLayout::lineIndexOf(int offset) const {
    if (lines_.isEmpty()) return -1;
    for (int i = int(lines_.size()) - 1; i >= 0; --i)
        if (offset >= lines_[i].start) return i;
    return 0;
}

int MonospaceTextLayout::getPositionAtStartOfLine(int offset) const {
    const int i = lineIndexOf(offset);
    return i < 0 ? 0 : lines_[i].start;
}

int MonospaceTextLayout::getPositionAtEndOfLine(int offset) const {
    const int i = lineIndexOf(offset);
    return i < 0 ? 0 : lines_[i].end;
}

std::optional<int> MonospaceTextLayout::getPositionOneLineUp(int offset) const {
    const int i = lineIndexOf(offset);
    if (i <= 0) return std::nullopt;
    const int column = offset - lines_[i].start;
    return std::min(lines_[i - 1].start + column, lines_[i - 1].end);
}

std::optional<int> MonospaceTextLayout::getPositionOneLineDown(int offset) const {
    const int i = lineIndexOf(offset);
    if (i < 0 || i + 1 >= lines_.size()) return std::nullopt;
    const int column = offset - lines_[i].start;
    // With "abcdef\nx" in 10 columns, offset 5 goes to min(7 + 5, 8) = 8, the end of the shorter
    // line.
    return std::min(lines_[i + 1].start + column, lines_[i + 1].end);
}

TextRange MonospaceTextLayout::getWordSelectionAt(int offset) const { return wordAt(text_, offset); }

QList<QRectF> MonospaceTextLayout::getBoxesForSelection(TextRange range) const {
    QList<QRectF> boxes;
    for (const auto& line : lines_) {
        // For "ab\ncd" the range 1-4 gives 1-2 on the first line and 3-4 on the second. A newline
        // gets no box, nor does an empty or reversed range.
        const int a = std::max(range.start, line.start);
        const int b = std::min(range.end, line.end);
        if (a < b)
            boxes.append(QRectF((a - line.start) * cellWidth_, line.rect.top(), (b - a) * cellWidth_, lineHeight_));
    }
    return boxes;
}

qreal MonospaceTextLayout::intrinsicWidth() const {
    qreal width = 0;
    for (const auto& line : lines_) width = std::max(width, line.rect.width());
    return width;
}

QRectF MonospaceTextLayout::caretRect(int offset) const {
    const int i = lineIndexOf(offset);
    if (i < 0) return QRectF(0, 0, 1, lineHeight_);
    const auto& line = lines_[i];
    // An offset past the text keeps the caret at the end of the last line.
    const int column = std::clamp(offset - line.start, 0, line.end - line.start);
    return QRectF(column * cellWidth_, line.rect.top(), 1, lineHeight_);
}

}  // namespace kit::editor
