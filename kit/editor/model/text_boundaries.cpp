#include "kit/editor/model/text_boundaries.h"

#include <QTextBoundaryFinder>

namespace kit::editor {

QString TextSelection::describe() const {
    return QStringLiteral("TextSelection(base: %1, extent: %2)").arg(baseOffset).arg(extentOffset);
}

namespace {

// Characters that are a grapheme cluster of their own and break both ways, with no rule that
// reads across them (no marks, joiners, format characters, Hangul jamo, regional indicators,
// line ends): printable ASCII, Latin-1 and Latin Extended letters, CJK ideographs.
bool standsAlone(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0x24F && u != 0xAD) || (u >= 0x4E00 && u <= 0x9FFF);
}

// Whether the whole text has a boundary at `i` that does not depend on what lies beyond it.
bool settledBoundary(const QString& text, qsizetype i) {
    return i <= 0 || i >= text.size() || (standsAlone(text[i - 1]) && standsAlone(text[i]));
}

// How far from the offset a settled boundary is looked for before the whole text is read.
constexpr qsizetype kGraphemeReach = 256;

}  // namespace

TextRange graphemeContext(const QString& text, int offset, bool forward) {
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = forward ? offset : offset - 1; i > 0 && i > offset - kGraphemeReach; --i)
        if (settledBoundary(text, i)) {
            start = i;
            break;
        }
    qsizetype end = n;
    for (qsizetype i = forward ? offset + 1 : offset; i < n && i < offset + kGraphemeReach; ++i)
        if (settledBoundary(text, i)) {
            end = i;
            break;
        }
    return {int(start), int(end)};
}

int nextGraphemeBoundary(const QString& text, int offset) {
    if (offset >= text.size()) return int(text.size());
    if (offset < 0) offset = 0;
    const TextRange context = graphemeContext(text, offset, true);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + context.start, context.end - context.start);
    finder.setPosition(offset - context.start);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? context.end : context.start + int(next);
}

int previousGraphemeBoundary(const QString& text, int offset) {
    if (offset <= 0) return 0;
    if (offset > text.size()) offset = int(text.size());
    const TextRange context = graphemeContext(text, offset, false);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + context.start, context.end - context.start);
    finder.setPosition(offset - context.start);
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? context.start : context.start + int(previous);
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
