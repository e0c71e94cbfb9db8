/*
 * Lays attributed text out with QTextLayout and answers caret, selection and painting queries from
 * the last layout() call. That call turns attributions, spelling errors, the composing region and
 * placeholders into format ranges, breaks the lines and stores them in a list that the queries
 * share. Offsets stay those of the original text throughout, because each substitution replaces
 * one character with one. Vertical places come from the fixed line height, horizontal ones from
 * the QTextLine behind each stored line. paint() draws the glyphs first and the inline views over
 * them.
 */
#include "kit/editor/view/laid_out_text.h"

#include "kit/editor/model/text_boundaries.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLine>

#include <algorithm>
#include <cmath>

namespace kit::editor {

InlineTextStyler defaultInlineTextStyler(QColor linkColor, QColor codeBackground) {
    return [linkColor, codeBackground](const AttributionSet& attributions, QTextCharFormat& format) {
        // Where two attributions set the same property the later one in the set wins: a background
        // colour after code replaces the code tint.
        for (const auto& a : attributions) {
            const QString id = a->id();
            if (id == AttributionIds::bold) format.setFontWeight(QFont::Bold);
            else if (id == AttributionIds::italics) format.setFontItalic(true);
            else if (id == AttributionIds::underline) format.setFontUnderline(true);
            else if (id == AttributionIds::strikethrough) format.setFontStrikeOut(true);
            else if (id == AttributionIds::code) {
                format.setFontFamilies({QStringLiteral("monospace")});
                // The hint lets Qt pick another fixed-width font where no family has this name.
                format.setFontStyleHint(QFont::Monospace);
                format.setBackground(codeBackground);
            } else if (id == QLatin1String(LinkAttribution::kId)) {
                format.setForeground(linkColor);
                format.setFontUnderline(true);
                // Set apart from the text colour, so the underline keeps the link's colour even
                // when a colour attribution on the same run recolours the glyphs.
                format.setUnderlineColor(linkColor);
            } else if (const auto* c = dynamic_cast<const ColorAttribution*>(a.get())) {
                format.setForeground(QColor::fromRgba(c->argb()));
            } else if (const auto* b = dynamic_cast<const BackgroundColorAttribution*>(a.get())) {
                format.setBackground(QColor::fromRgba(b->argb()));
            } else if (const auto* s = dynamic_cast<const FontSizeAttribution*>(a.get())) {
                format.setFontPointSize(s->size());
            }
        }
    };
}

LaidOutText::LaidOutText() : layout_(std::make_unique<QTextLayout>()) {}
LaidOutText::~LaidOutText() = default;

void LaidOutText::layout(const TextLayoutInput& input, qreal width) {
    input_ = input;
    width_ = width;
    ++layoutCount_;
    QString text = input.text.text();
    // A placeholder shows as a no-break space widened to its view's width; without a view it
    // takes no room.
    inlines_.clear();
    const QFont baseFont = input.style.toFont();
    const qreal spaceWidth = QFontMetricsF(baseFont).horizontalAdvance(QChar(0x00A0));
    QList<QTextLayout::FormatRange> inlineFormats;
    for (auto it = input.text.placeholders().begin(); it != input.text.placeholders().end(); ++it) {
        // Skips offsets outside the text, where the character writes below would be out of bounds,
        // and null placeholders.
        if (it.key() < 0 || it.key() >= text.size() || !it.value()) continue;
        std::optional<QSizeF> size;
        const InlineViewBuilder* builder = nullptr;
        for (const auto& b : input.inlineViewBuilders)
            if (b && b->size && (size = b->size(*it.value()))) {
                // The raw pointer stays valid until the next layout(): input_ holds a shared
                // pointer to the same builder.
                builder = b.get();
                break;
            }
        if (!builder) {
            text[it.key()] = QChar(0x200B);
            continue;
        }
        text[it.key()] = QChar(0x00A0);
        inlines_.push_back({it.key(), *size, builder});
        QTextLayout::FormatRange range{it.key(), 1, {}};
        range.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        // Letter spacing is added to the character's own advance: with a space 4 wide and a view
        // 20 wide, 16 is added and the total is 20.
        range.format.setFontLetterSpacing(size->width() - spaceWidth);
        inlineFormats.append(range);
    }
    // QTextLayout breaks lines at U+2028, not at "\n"; offsets stay the same.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    rtl_ = input.direction == Qt::LayoutDirectionAuto ? text.isRightToLeft() : input.direction == Qt::RightToLeft;

    QFont font = baseFont;
    // A very long text (a large paste) skips the optional shaping that Latin and similar scripts
    // only use for looks (ligatures, contextual forms): it was most of the text's layout. Scripts
    // that need shaping to be legible are shaped all the same.
    if (text.size() > kLongTextWithoutShaping) font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    lineHeight_ = std::ceil(input.style.lineHeight());
    QList<QTextLayout::FormatRange> formats;
    if (input.styler) {
        for (const auto& run : input.text.runs()) {
            // An empty format must not be added: paintClippedGlyphs() takes its fast path only
            // when the format list is empty.
            if (run.attributions.isEmpty()) continue;
            // A run's end is inclusive, unlike a TextRange's: a run from 3 to 5 covers 3
            // characters.
            QTextLayout::FormatRange range{run.start, run.end - run.start + 1, {}};
            (*input.styler)(run.attributions, range.format);
            formats.append(range);
        }
    }
    for (const auto& error : input.spellingErrors) {
        if (!error.isValid() || error.isCollapsed()) continue;
        QTextLayout::FormatRange range{error.start, error.length(), {}};
        range.format.setUnderlineStyle(input.spellingErrorUnderline.kind == UnderlineStyle::Kind::squiggle
                                           ? QTextCharFormat::WaveUnderline
                                           : QTextCharFormat::SingleUnderline);
        range.format.setUnderlineColor(input.spellingErrorUnderline.color);
        formats.append(range);
    }
    if (input.showComposingUnderline && input.composingRegion && !input.composingRegion->isCollapsed()) {
        QTextLayout::FormatRange range{input.composingRegion->start, input.composingRegion->length(), {}};
        range.format.setUnderlineStyle(input.composingUnderline.kind == UnderlineStyle::Kind::squiggle
                                           ? QTextCharFormat::WaveUnderline
                                           : QTextCharFormat::SingleUnderline);
        range.format.setUnderlineColor(input.composingUnderline.color);
        formats.append(range);
    }

    formats.append(inlineFormats);
    layout_ = std::make_unique<QTextLayout>(text, font);
    // Left is the start of the line: for right-to-left text it is the right edge.
    QTextOption option(rtl_ && input.alignment == Qt::AlignLeft ? Qt::AlignRight : input.alignment);
    option.setTextDirection(rtl_ ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(input.wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout_->setTextOption(option);
    layout_->setFormats(formats);
    // Keeps the shaping results after endLayout(), which would otherwise drop most of them, so
    // painting and caret queries need not shape the text again.
    layout_->setCacheEnabled(true);
    lines_.clear();
    layout_->beginLayout();
    int index = 0;
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine(), ++index) {
        line.setLineWidth(std::max<qreal>(1, width));
        const qreal top = index * lineHeight_;
        line.setPosition(QPointF(0, top + (lineHeight_ - line.height()) / 2));
        // The test against the line's start below matters for the empty line after a final break,
        // where end - 1 would be the previous line's separator: "ab\n" gives the ranges 0 to 2 and
        // 3 to 3.
        int end = line.textStart() + line.textLength();
        // A hard break ends the line but is not in it.
        if (end > line.textStart() && text.at(end - 1) == QChar::LineSeparator) --end;
        lines_.append(TextLayoutLine{line.textStart(), end, QRectF(line.naturalTextRect().left(), top, line.naturalTextWidth(), lineHeight_)});
    }
    layout_->endLayout();
    // QTextLayout makes one line even for an empty text. It stays in layout_, where caretRect()
    // reads its x, but is not reported.
    if (text.isEmpty()) lines_.clear();
}

qreal LaidOutText::height() const { return std::max<qsizetype>(1, lines_.size()) * lineHeight_; }

int LaidOutText::lineIndexOf(int offset) const {
    for (int i = 0; i < lines_.size(); ++i)
        if (offset <= lines_[i].end || i + 1 == lines_.size()) {
            // At a soft wrap the offset belongs to the next line.
            if (offset == lines_[i].end && i + 1 < lines_.size() && lines_[i + 1].start == offset) continue;
            return i;
        }
    return 0;
}

int LaidOutText::offsetAt(const TextLayoutLine& line, qreal x) const {
    const QTextLine l = layout_->lineForTextPosition(line.start);
    if (!l.isValid()) return 0;
    // Clamped so that a hit beyond the line's text, or on its hard break, stays in the line's own
    // range.
    return std::clamp(l.xToCursor(x, QTextLine::CursorBetweenCharacters), line.start, line.end);
}

int LaidOutText::getPositionAtStartOfLine(int offset) const {
    if (lines_.isEmpty()) return 0;
    return lines_[lineIndexOf(offset)].start;
}

int LaidOutText::getPositionAtEndOfLine(int offset) const {
    if (lines_.isEmpty()) return 0;
    return lines_[lineIndexOf(offset)].end;
}

std::optional<int> LaidOutText::getPositionOneLineUp(int offset) const {
    if (lines_.isEmpty()) return std::nullopt;
    const int i = lineIndexOf(offset);
    if (i == 0) return std::nullopt;
    return offsetAt(lines_[i - 1], caretRect(offset).left());
}

std::optional<int> LaidOutText::getPositionOneLineDown(int offset) const {
    if (lines_.isEmpty()) return std::nullopt;
    const int i = lineIndexOf(offset);
    if (i + 1 >= lines_.size()) return std::nullopt;
    return offsetAt(lines_[i + 1], caretRect(offset).left());
}

TextRange LaidOutText::getWordSelectionAt(int offset) const { return wordAt(input_.text.text(), offset); }

QList<QRectF> LaidOutText::getBoxesForSelection(TextRange range) const {
    QList<QRectF> boxes;
    if (!range.isValid() || range.isCollapsed()) return boxes;
    for (const auto& line : lines_) {
        const int a = std::max(range.start, line.start);
        const int b = std::min(range.end, line.end);
        if (a >= b) continue;
        const QTextLine l = layout_->lineForTextPosition(line.start);
        qreal x1 = l.cursorToX(a);
        qreal x2 = l.cursorToX(b);
        if (x1 > x2) std::swap(x1, x2);
        boxes.append(QRectF(x1, line.rect.top(), x2 - x1, line.rect.height()));
    }
    return boxes;
}

qreal LaidOutText::intrinsicWidth() const {
    qreal w = 0;
    for (const auto& line : lines_) w = std::max(w, line.rect.width());
    return w;
}

QRectF LaidOutText::caretRect(int offset) const {
    offset = std::clamp(offset, 0, int(input_.text.length()));
    // No stored line to look up: the caret comes from the one line QTextLayout keeps for an empty
    // text, or from the edge where the text would start if there is none.
    if (lines_.isEmpty()) {
        const QTextLine l = layout_->lineAt(0);
        const qreal x = l.isValid() ? l.cursorToX(0) : (rtl_ ? width_ : 0);
        return QRectF(x, 0, 0, lineHeight_);
    }
    const auto& line = lines_[lineIndexOf(offset)];
    const QTextLine l = layout_->lineForTextPosition(line.start);
    return QRectF(l.cursorToX(offset), line.rect.top(), 0, lineHeight_);
}

// Returns false when it has drawn nothing and paint() must draw the text in the usual way; true
// means the text is done, even if no line met the clip.
bool LaidOutText::paintClippedGlyphs(QPainter& painter, QPointF origin) const {
    // QTextLayout draws every glyph of a line, however far outside the clip: a long pasted line
    // cost as much to paint at every caret blink as to lay out. A long text with no formats (no
    // colours, underlines or backgrounds to draw beside its glyphs) paints only the glyphs
    // within the clip.
    if (input_.text.length() <= kLongTextWithoutShaping || !layout_->formats().isEmpty() || !painter.hasClipping())
        return false;
    const QRectF clip = painter.clipBoundingRect().translated(-origin);
    for (int i = 0; i < layout_->lineCount(); ++i) {
        const QTextLine line = layout_->lineAt(i);
        const QRectF rect = line.rect();
        if (rect.bottom() < clip.top() || rect.top() > clip.bottom()) continue;
        // A character either side of the clip: a glyph that reaches into it is drawn whole.
        const int from = std::max(line.textStart(), line.xToCursor(clip.left(), QTextLine::CursorBetweenCharacters) - 1);
        const int to = std::min(line.textStart() + line.textLength(), line.xToCursor(clip.right(), QTextLine::CursorBetweenCharacters) + 1);
        if (to <= from) continue;
        for (const QGlyphRun& run : line.glyphRuns(from, to - from)) painter.drawGlyphRun(origin, run);
    }
    return true;
}

void LaidOutText::paint(QPainter& painter, QPointF origin) const {
    painter.save();
    painter.setPen(input_.style.color.value_or(Qt::black));
    // Only the lines within the clip: a long paragraph has many more than a frame shows.
    if (!paintClippedGlyphs(painter, origin))
        layout_->draw(&painter, origin, {}, painter.hasClipping() ? painter.clipBoundingRect() : QRectF());
    painter.restore();
    for (const auto& in : inlines_) {
        if (!in.builder->paint) continue;
        const auto& line = lines_.value(lineIndexOf(in.offset));
        const QTextLine l = layout_->lineForTextPosition(line.start);
        if (!l.isValid()) continue;
        // The smaller of the two caret positions is the view's left edge in either text direction.
        const qreal x = std::min(l.cursorToX(in.offset), l.cursorToX(in.offset + 1));
        const QRectF room(origin.x() + x, origin.y() + line.rect.center().y() - in.size.height() / 2, in.size.width(), in.size.height());
        // Each builder gets a saved painter, so its pen or transform changes do not reach the next
        // view.
        painter.save();
        in.builder->paint(painter, *input_.text.placeholderAt(in.offset), room);
        painter.restore();
    }
}

}  // namespace kit::editor
