#include "kit/widgets/text_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace kit {

int TextStyle::effectiveWeight() const {
    if (weight) return *weight;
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
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    // The nearest static face: weights round to the next hundred (380 -> 400, 620 -> 600).
    const int nearest = std::clamp(static_cast<int>(std::lround(effectiveWeight() / 100.0)) * 100, 100, 900);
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

TextMetrics layoutText(const QString& text, const TextStyle& style, double maxWidth,
                       Qt::Alignment alignment, QPainter* painter, QPointF origin) {
    TextMetrics metrics;
    const QFont font = style.toFont();
    const QFontMetricsF fm(font);
    const double lineHeight = style.lineHeight();
    // Where the glyphs sit inside a line box: under even leading the extra space splits in
    // half; otherwise it is shared in the proportion of ascent to descent.
    const double glyphHeight = fm.ascent() + fm.descent();
    const double extra = lineHeight - glyphHeight;
    const double above = style.evenLeading ? extra / 2 : extra * fm.ascent() / glyphHeight;
    double y = 0;
    QList<QTextLayout*> layouts;
    const QStringList paragraphs = text.split(QChar('\n'));
    for (const QString& paragraph : paragraphs) {
        auto* layout = new QTextLayout(paragraph, font);
        QTextOption option(alignment);
        option.setWrapMode(maxWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout->setTextOption(option);
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid()) break;
            line.setLineWidth(maxWidth > 0 ? maxWidth : 1e6);
            line.setPosition(QPointF(0, y + above));
            const double width = line.naturalTextWidth();
            double left = 0;
            if (maxWidth > 0) {
                if (alignment & Qt::AlignHCenter) left = (maxWidth - width) / 2;
                else if (alignment & Qt::AlignRight) left = maxWidth - width;
            }
            metrics.lines.append({left, width, lineHeight, y + above + fm.ascent()});
            metrics.longestLine = std::max(metrics.longestLine, width);
            y += lineHeight;
        }
        layout->endLayout();
        layouts.append(layout);
    }
    metrics.height = y;
    if (painter) {
        painter->save();
        painter->setFont(font);
        if (style.color) painter->setPen(*style.color);
        for (QTextLayout* layout : layouts) layout->draw(painter, origin);
        painter->restore();
    }
    qDeleteAll(layouts);
    return metrics;
}

}  // namespace kit
