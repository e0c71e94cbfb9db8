#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPainter;

namespace kit {

struct FontFeature {
    QString tag;
    int value = 1;
    friend bool operator==(const FontFeature&, const FontFeature&) = default;
};

struct FontAxis {
    QString axis;
    double value = 0;
    friend bool operator==(const FontAxis&, const FontAxis&) = default;
};

// A text style as data: family and fallbacks, size in logical pixels, weight, spacing, line
// height as a multiple of the size, OpenType features and variation axes. Qt 6.4 has no API for
// features or variations, so they stay data here; a "wght" axis picks the nearest static face
// (380 draws the regular face, 620 the semi-bold one).
struct TextStyle {
    QString family;
    QStringList fallback;
    double size = 14;
    std::optional<int> weight;  // 100..900; absent: the "wght" axis, else regular
    std::optional<double> letterSpacing;
    std::optional<double> wordSpacing;
    std::optional<double> height;  // line height / size
    bool evenLeading = false;
    QList<FontFeature> features;
    QList<FontAxis> variations;
    std::optional<QColor> color;

    TextStyle withColor(QColor c) const {
        TextStyle copy = *this;
        copy.color = c;
        return copy;
    }
    // The weight the face is picked by: the explicit weight, else the "wght" axis, else 400.
    int effectiveWeight() const;
    QFont toFont() const;
    // The line height in pixels: size × height, else the font's own line spacing.
    double lineHeight() const;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The measures of laid-out text.
struct TextMetrics {
    struct Line {
        double left = 0;
        double width = 0;
        double height = 0;
        double baseline = 0;  // from the top of the text
    };
    QList<Line> lines;
    double longestLine = 0;
    double height = 0;
    int lineCount() const { return static_cast<int>(lines.size()); }
};

// Lays `text` out in `style` within `maxWidth` (≤ 0: one line per paragraph) with lines placed
// by the style's line height (the extra space split evenly above and below under even leading,
// else all above the glyphs' ascent as the font distributes it), and optionally paints it at
// `origin`.
TextMetrics layoutText(const QString& text, const TextStyle& style, double maxWidth,
                       Qt::Alignment alignment = Qt::AlignLeft, QPainter* painter = nullptr,
                       QPointF origin = {});

// Text laid out as layoutText lays it out, kept to be painted again: a text painted at every
// paint (a bar's title) is shaped once, not at each paint. The same pixels as layoutText.
class LaidOutText {
public:
    LaidOutText();
    ~LaidOutText();
    LaidOutText(const LaidOutText&) = delete;
    LaidOutText& operator=(const LaidOutText&) = delete;

    // Lays the text out again only when the text, the style, the width or the alignment differ
    // from the last time.
    const TextMetrics& layout(const QString& text, const TextStyle& style, double maxWidth,
                              Qt::Alignment alignment = Qt::AlignLeft);
    const TextMetrics& metrics() const { return metrics_; }
    // Paints the last layout at `origin`, in its style's colour when it has one.
    void paint(QPainter& painter, QPointF origin) const;
    // How often it has laid text out.
    int layouts() const { return layoutCount_; }

private:
    struct Laid;
    std::unique_ptr<Laid> laid_;
    TextMetrics metrics_;
    int layoutCount_ = 0;
};

}  // namespace kit
