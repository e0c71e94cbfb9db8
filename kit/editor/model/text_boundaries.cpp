#include "kit/editor/model/text_boundaries.h"

#include <QTextBoundaryFinder>

namespace kit::editor {

QString TextSelection::describe() const {
    return QStringLiteral("TextSelection(base: %1, extent: %2)").arg(baseOffset).arg(extentOffset);
}

int nextGraphemeBoundary(const QString& text, int offset) {
    if (offset >= text.size()) return int(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(offset < 0 ? 0 : offset);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? int(text.size()) : int(next);
}

int previousGraphemeBoundary(const QString& text, int offset) {
    if (offset <= 0) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(offset > text.size() ? text.size() : offset);
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? 0 : int(previous);
}

TextRange wordAt(const QString& text, int offset) {
    if (text.isEmpty()) return {0, 0};
    if (offset < 0) offset = 0;
    if (offset > text.size()) offset = int(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    auto isWordChar = [&](int i) { return i >= 0 && i < text.size() && (text[i].isLetterOrNumber() || text[i].isMark()); };
    // Prefer the word the offset is in or touches on its left.
    int probe = isWordChar(offset) ? offset : (isWordChar(offset - 1) ? offset - 1 : -1);
    if (probe < 0) return {offset, offset};
    finder.setPosition(probe);
    int start = finder.isAtBoundary() ? probe : int(finder.toPreviousBoundary());
    finder.setPosition(probe);
    int end = int(finder.toNextBoundary());
    if (start < 0) start = 0;
    if (end < 0) end = int(text.size());
    return {start, end};
}

}  // namespace kit::editor
