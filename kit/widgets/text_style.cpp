/*
 * Turns a TextStyle into a QFont and lays text out in lines of a fixed height.
 * LaidOutText::layout() splits the text at newlines, breaks each paragraph with a QTextLayout,
 * stacks the lines down one running y and records their metrics. It keeps the layouts with the
 * arguments they were made from, so a repeated call returns at once and paint() only draws.
 * layoutText() is the one-off form, built on a temporary LaidOutText.
 */
#include "kit/widgets/text_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kit {

int TextStyle::effectiveWeight() const {
    if (weight) return *weight;
    // The first "wght" axis counts, and its fraction is cut off. The result is not limited to a
    // range here; toFont() does that.
    for (const FontAxis& axis : variations) {
        if (axis.axis == QLatin1String("wght")) return static_cast<int>(axis.value);
    }
    return 400;
}

QFont TextStyle::toFont() const {
    QFont font;
    QStringList families{family};
    families.append(fallback);
    font.setFamilies(families);
    // QFont takes whole pixels above zero: 14.4 becomes 14, and 0.3 becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    // The nearest static face: weights round to the next hundred (380 -> 400, 620 -> 600).
    const int nearest = std::clamp(static_cast<int>(std::lround(effectiveWeight() / 100.0)) * 100, 100, 900);
    // The clamp keeps odd weights usable: 20 rounds to 0 and becomes 100, 1000 becomes 900.
    font.setWeight(static_cast<QFont::Weight>(nearest));
    if (letterSpacing) font.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    if (wordSpacing) font.setWordSpacing(*wordSpacing);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

double TextStyle::lineHeight() const {
    if (height) return size * *height;
    return QFontMetricsF(toFont()).lineSpacing();
}

// The arguments of the last layout, compared to tell whether it still holds, beside what was made
// from them.
struct LaidOutText::Laid {
    QString text;
    TextStyle style;
    double maxWidth = 0;
    Qt::Alignment alignment;
    QFont font;
    std::vector<std::unique_ptr<QTextLayout>> layouts;
};

// Defined here and not in the header because the unique_ptr needs the complete Laid to delete it.
LaidOutText::LaidOutText() = default;
LaidOutText::~LaidOutText() = default;

const TextMetrics& LaidOutText::layout(const QString& text, const TextStyle& style, double maxWidth,
                                       Qt::Alignment alignment) {
    if (laid_ && laid_->text == text && laid_->style == style && laid_->maxWidth == maxWidth &&
        laid_->alignment == alignment) {
        return metrics_;
    }
    ++layoutCount_;
    laid_ = std::make_unique<Laid>(Laid{text, style, maxWidth, alignment, style.toFont(), {}});
    metrics_ = TextMetrics();
    const QFont& font = laid_->font;
    const QFontMetricsF fm(font);
    const double lineHeight = style.lineHeight();
    // Where the glyphs sit inside a line box: under even leading the extra space splits in
    // half; otherwise it is shared in the proportion of ascent to descent.
    const double glyphHeight = fm.ascent() + fm.descent();
    // Negative when the line is lower than the glyphs, which then move up. With ascent 15, descent
    // 5 and a line of 30, the extra is 10: even leading puts 5 above, the other way 7.5.
    const double extra = lineHeight - glyphHeight;
    const double above = style.evenLeading ? extra / 2 : extra * fm.ascent() / glyphHeight;
    double y = 0;
    // Empty parts are kept, so a blank line between two newlines is a paragraph too.
    const QStringList paragraphs = text.split(QChar('\n'));
    for (const QString& paragraph : paragraphs) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        QTextOption option(alignment);
        option.setWrapMode(maxWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout->setTextOption(option);
        // Keeps the shaped glyphs after endLayout(), so that later paints need not shape them
        // again.
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid()) break;
            // Without a maximum the line still needs a width; 1e6 serves as no limit.
            line.setLineWidth(maxWidth > 0 ? maxWidth : 1e6);
            line.setPosition(QPointF(0, y + above));
            const double width = line.naturalTextWidth();
            // Only for the metrics: the text option already aligns the glyphs when drawn, so the
            // line's own x stays 0. A width of 20 in 100 gives 40 when centred.
            double left = 0;
            if (maxWidth > 0) {
                if (alignment & Qt::AlignHCenter) left = (maxWidth - width) / 2;
                else if (alignment & Qt::AlignRight) left = maxWidth - width;
            }
            metrics_.lines.append({left, width, lineHeight, y + above + fm.ascent()});
            metrics_.longestLine = std::max(metrics_.longestLine, width);
            y += lineHeight;
        }
        layout->endLayout();
        laid_->layouts.push_back(std::move(layout));
    }
    metrics_.height = y;
    return metrics_;
}

void LaidOutText::paint(QPainter& painter, QPointF origin) const {
    if (!laid_) return;
    painter.save();
    painter.setFont(laid_->font);
    // A style without a colour draws in the pen the painter came with.
    if (laid_->style.color) painter.setPen(*laid_->style.color);
    for (const auto& layout : laid_->layouts) layout->draw(&painter, origin);
    painter.restore();
}

TextMetrics layoutText(const QString& text, const TextStyle& style, double maxWidth,
                       Qt::Alignment alignment, QPainter* painter, QPointF origin) {
    LaidOutText laid;
    // Copied, because the returned reference ends with `laid`.
    TextMetrics metrics = laid.layout(text, style, maxWidth, alignment);
    if (painter) laid.paint(*painter, origin);
    return metrics;
}

}  // namespace kit
