#pragma once

#include "kit/editor/model/text_layout.h"

#include <QString>

namespace kit::editor {

// Lays text out in a grid of fixed cells: a line ends at "\n" or after `columns` characters.
// Headless code and tests use it where the view's real layout is not at hand.
class MonospaceTextLayout final : public TextLayout {
public:
    MonospaceTextLayout(QString text, int columns, qreal cellWidth = 8, qreal lineHeight = 16);

    int getPositionAtStartOfLine(int offset) const override;
    int getPositionAtEndOfLine(int offset) const override;
    std::optional<int> getPositionOneLineUp(int offset) const override;
    std::optional<int> getPositionOneLineDown(int offset) const override;
    TextRange getWordSelectionAt(int offset) const override;
    QList<QRectF> getBoxesForSelection(TextRange range) const override;
    QList<TextLayoutLine> lines() const override { return lines_; }
    qreal intrinsicWidth() const override;
    QRectF caretRect(int offset) const override;

private:
    int lineIndexOf(int offset) const;

    QString text_;
    int columns_;
    qreal cellWidth_;
    qreal lineHeight_;
    QList<TextLayoutLine> lines_;
};

}  // namespace kit::editor
