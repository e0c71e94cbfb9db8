#pragma once

#include "kit/editor/model/attributed_text.h"
#include "kit/editor/model/text_layout.h"
#include "kit/widgets/text_style.h"

#include <QColor>
#include <QTextCharFormat>
#include <QTextLayout>

#include <functional>
#include <memory>

class QPainter;

namespace kit::editor {

// How attributions look: the format of a run from its attributions, over the base format.
using InlineTextStyler = std::function<void(const AttributionSet& attributions, QTextCharFormat& format)>;

// The toolkit's styler: bold, italics, underline, strikethrough, code (monospace on a tint),
// links (underlined in `linkColor`), text and background colours and font sizes.
InlineTextStyler defaultInlineTextStyler(QColor linkColor = QColor(0x25, 0x63, 0xEB), QColor codeBackground = QColor(0, 0, 0, 20));

// Shows inline placeholders of some kind: the room one takes (none: not this builder's) and its
// painting into that room.
struct InlineViewBuilder {
    std::function<std::optional<QSizeF>(const InlinePlaceholder&)> size;
    std::function<void(QPainter&, const InlinePlaceholder&, const QRectF&)> paint;
};
using InlineViewBuilderPtr = std::shared_ptr<const InlineViewBuilder>;

struct UnderlineStyle {
    enum class Kind { straight, squiggle };
    Kind kind = Kind::straight;
    QColor color = Qt::black;
    bool operator==(const UnderlineStyle&) const = default;
};

// What a text is laid out with.
struct TextLayoutInput {
    AttributedText text;
    kit::TextStyle style;
    std::shared_ptr<const InlineTextStyler> styler;  // compared by identity
    std::vector<InlineViewBuilderPtr> inlineViewBuilders;  // compared by identity
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;  // auto: QString::isRightToLeft
    Qt::Alignment alignment = Qt::AlignLeft;
    // Off: the text stays on one line whatever the width (a single-line field scrolls instead).
    bool wraps = true;
    std::optional<TextRange> composingRegion;
    bool showComposingUnderline = false;
    UnderlineStyle composingUnderline;
    std::vector<TextRange> spellingErrors;
    UnderlineStyle spellingErrorUnderline{UnderlineStyle::Kind::squiggle, QColor(0xFF, 0, 0)};
    bool operator==(const TextLayoutInput&) const = default;
};

// Attributed text laid out by QTextLayout within a width, its lines placed by the style's line
// height (the extra space split evenly above and below the glyphs). A placeholder takes the
// room the first inline view builder that knows it asks for (its width; the line keeps its
// height), and no room without one.
// Answers the caret and selection queries of the model's TextLayout; an empty text has no lines.
class LaidOutText final : public TextLayout {
public:
    LaidOutText();
    ~LaidOutText() override;

    // Texts longer than this are laid out without optional shaping (see layout()).
    static constexpr int kLongTextWithoutShaping = 10000;

    void layout(const TextLayoutInput& input, qreal width);
    const TextLayoutInput& input() const { return input_; }
    // How many times the text has been laid out (each costs in proportion to its length).
    int layoutCount() const { return layoutCount_; }
    qreal width() const { return width_; }
    qreal height() const;
    qreal lineHeight() const { return lineHeight_; }
    bool isRightToLeft() const { return rtl_; }

    // The offset under x on a line (the nearest caret stop).
    int offsetAt(const TextLayoutLine& line, qreal x) const;
    void paint(QPainter& painter, QPointF origin) const;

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
    bool paintClippedGlyphs(QPainter& painter, QPointF origin) const;
    struct Inline {
        int offset;
        QSizeF size;
        const InlineViewBuilder* builder;
    };

    TextLayoutInput input_;
    std::vector<Inline> inlines_;
    qreal width_ = 0;
    int layoutCount_ = 0;
    qreal lineHeight_ = 0;
    bool rtl_ = false;
    std::unique_ptr<QTextLayout> layout_;
    QList<TextLayoutLine> lines_;
};

}  // namespace kit::editor
