/*
 * Checks text layout and painting against the Inter face. The first test follows a weight from the
 * style into the QFont it makes. The second compares the numbers layoutText returns with
 * arithmetic on size and line height. The last paints the same text through layoutText and through
 * a kept LaidOutText, and compares whole images while watching how often the kept one was laid
 * out.
 */
#include "kit/widgets/text_style.h"

#include <QColor>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace kit {
namespace {

// `height` is a multiple of the size, so inter(15, 1.5) has lines of 22.5 pixels. The "wght" 380
// axis rounds to the 400 face unless a test replaces it.
TextStyle inter(double size, double height, bool even = false) {
    TextStyle style;
    style.family = "Inter";
    style.size = size;
    style.height = height;
    style.evenLeading = even;
    style.variations = {{"wght", 380}};
    return style;
}

TEST(TextStyleTest, VariationWeightsPickTheNearestStaticFace) {
    struct Case { std::optional<int> weight; QList<FontAxis> axes; int face; } cases[] = {
        {std::nullopt, {{"wght", 380}}, 400},
        {std::nullopt, {{"wght", 620}}, 600},
        {600, {}, 600},
        {std::nullopt, {}, 400},
    };
    for (const auto& c : cases) {
        TextStyle style = inter(14, 1);
        style.weight = c.weight;
        style.variations = c.axes;
        const QFont font = style.toFont();
        EXPECT_EQ(font.weight(), c.face);
        // QFontInfo tells the font that was really matched, so a substitute for a family that is
        // not installed fails here instead of skewing the measures.
        EXPECT_EQ(QFontInfo(font).family(), "Inter") << "fonts-inter must be installed";
    }
}

TEST(TextStyleTest, MetricsPlaceLinesByLineHeight) {
    const TextStyle style = inter(15, 1.5);
    // Width 0 means no wrapping, so the text stays on one line however long it is.
    const TextMetrics one = layoutText("Hello", style, 0);
    ASSERT_EQ(one.lineCount(), 1);
    EXPECT_DOUBLE_EQ(one.lines[0].height, 22.5);
    EXPECT_DOUBLE_EQ(one.height, 22.5);
    EXPECT_GT(one.longestLine, 20);
    // Wrapping at a narrow width: every line 22.5 high, baselines 22.5 apart.
    const TextMetrics wrapped = layoutText("one two three four five six", style, 60);
    ASSERT_GT(wrapped.lineCount(), 2);
    for (int i = 1; i < wrapped.lineCount(); ++i) {
        EXPECT_DOUBLE_EQ(wrapped.lines[i].baseline - wrapped.lines[i - 1].baseline, 22.5);
        EXPECT_LE(wrapped.lines[i].width, 60);
    }
    EXPECT_DOUBLE_EQ(wrapped.height, 22.5 * wrapped.lineCount());
    // Even leading centres the glyphs in the line box; centred text starts right of zero.
    const TextMetrics even = layoutText("Hi", inter(12, 4.0 / 3, true), 100, Qt::AlignHCenter);
    // The left edge is (100 - width) / 2, so twice the left plus the width gives back 100. A left
    // above 30 holds as long as "Hi" is narrower than 40.
    EXPECT_GT(even.lines[0].left, 30);
    EXPECT_NEAR(even.lines[0].left * 2 + even.lines[0].width, 100, 0.01);
    // Newlines start paragraphs.
    EXPECT_EQ(layoutText("a\nb\nc", style, 0).lineCount(), 3);
}


// Kept laid out, text paints the pixels layoutText paints and is shaped again only when what it
// lays out changes.
TEST(TextStyleTest, LaidOutTextPaintsAsLayoutTextAndLaysOutOnlyWhenItChanges) {
    TextStyle style = inter(15, 1.5).withColor(QColor(20, 30, 200));
    const auto painted = [](const std::function<void(QPainter&)>& paint) {
        QImage image(200, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        paint(p);
        return image;
    };
    LaidOutText laid;
    // The reference points into `laid`, so the next real layout would change what it shows; it is
    // read before that.
    const TextMetrics& metrics = laid.layout("one two three four", style, 90, Qt::AlignHCenter);
    EXPECT_EQ(metrics.lineCount(), layoutText("one two three four", style, 90, Qt::AlignHCenter).lineCount());
    const QImage once = painted([&](QPainter& p) { layoutText("one two three four", style, 90, Qt::AlignHCenter, &p, {5, 7}); });
    EXPECT_EQ(painted([&](QPainter& p) { laid.paint(p, {5, 7}); }), once);
    EXPECT_EQ(painted([&](QPainter& p) { laid.paint(p, {5, 7}); }), once) << "painted again from the same layout";
    // All four arguments equal the last ones, so the kept layout answers and the count stays at 1.
    laid.layout("one two three four", style, 90, Qt::AlignHCenter);
    EXPECT_EQ(laid.layouts(), 1);
    struct Change {
        QString text;
        TextStyle style;
        double width;
    } changes[] = {{"one two three five", style, 90}, {"one two three five", style, 120}, {"one two three five", style.withColor(Qt::red), 120}};
    // Each entry differs from the state before it in one thing: the text, then the width, then the
    // colour. The colour counts too, because the whole style is compared.
    for (const Change& c : changes) {
        const int before = laid.layouts();
        laid.layout(c.text, c.style, c.width, Qt::AlignHCenter);
        EXPECT_EQ(laid.layouts(), before + 1) << c.text.toStdString() << " " << c.width;
        EXPECT_EQ(painted([&](QPainter& p) { laid.paint(p, {0, 0}); }),
                  painted([&](QPainter& p) { layoutText(c.text, c.style, c.width, Qt::AlignHCenter, &p, {0, 0}); }));
    }
}

}  // namespace
}  // namespace kit
