#include "kit/widgets/paint.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

double length(const QPolygonF& polygon) {
    double total = 0;
    for (int i = 1; i < polygon.size(); ++i) {
        total += std::hypot(polygon[i].x() - polygon[i - 1].x(), polygon[i].y() - polygon[i - 1].y());
    }
    return total;
}

TEST(DashWalk, CutsTheOutlineIntoCyclingDashes) {
    // The dashed outline of a 100 × 32 button with radius 16: dashes of 10 with gaps of 4,
    // starting at the start of the outline.
    const QPainterPath outline = roundedRectPath(QRectF(0, 0, 100, 32), 16);
    const QPainterPath dashes = dashPath(outline, {10, 4});
    const auto pieces = dashes.toSubpathPolygons();
    const double perimeter = length(outline.toSubpathPolygons().first());
    EXPECT_NEAR(perimeter, 2 * 68 + M_PI * 32, 0.5);
    ASSERT_GT(pieces.size(), 10);
    EXPECT_NEAR(pieces[0].first().x(), 16, 1e-6);
    EXPECT_NEAR(pieces[0].first().y(), 0, 1e-6);
    EXPECT_NEAR(length(pieces[0]), 10, 1e-6);
    // The second dash starts 14 along the top edge.
    EXPECT_NEAR(pieces[1].first().x(), 30, 1e-6);
    const int whole = static_cast<int>(perimeter / 14);
    EXPECT_EQ(pieces.size(), whole + (perimeter - whole * 14 > 0 ? 1 : 0));
    for (int i = 0; i + 1 < pieces.size(); ++i) EXPECT_NEAR(length(pieces[i]), 10, 0.01) << i;
}

TEST(DashWalk, PatternCyclesThroughLongerLists) {
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(100, 0);
    const auto pieces = dashPath(line, {10, 5, 20, 5}).toSubpathPolygons();
    struct Piece { double from, to; } expected[] = {{0, 10}, {15, 35}, {40, 50}, {55, 75}, {80, 90}, {95, 100}};
    ASSERT_EQ(pieces.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_NEAR(pieces[i].first().x(), expected[i].from, 1e-9);
        EXPECT_NEAR(pieces[i].last().x(), expected[i].to, 1e-9);
    }
}

TEST(Shadows, SigmaAndBlurKeepTheMean) {
    EXPECT_NEAR(blurSigma(24), 14.3564, 1e-4);
    EXPECT_EQ(blurSigma(0), 0);
    // Blurring spreads a block without changing its total much, and softens its edge.
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(20, 20, 40, 40, Qt::white);
    auto total = [](const QImage& im) {
        double sum = 0;
        for (int y = 0; y < im.height(); ++y) {
            for (int x = 0; x < im.width(); ++x) sum += qAlpha(im.pixel(x, y));
        }
        return sum;
    };
    const double before = total(image);
    blurImage(image, 3);
    EXPECT_NEAR(total(image) / before, 1.0, 0.03);
    EXPECT_GT(qAlpha(image.pixel(18, 40)), 0);
    EXPECT_LT(qAlpha(image.pixel(20, 40)), 255);
    EXPECT_EQ(qAlpha(image.pixel(40, 40)), 255);
}

// A blur of sigma 4 or less is three box passes along the rows and then the columns, each pixel
// the sum of its window's (pixels outside count as nothing) divided by the window's width and
// rounded down: the same pixels as that plain sum, on a picture of every kind of pixel.
TEST(Shadows, BlurIsThreeBoxPassesOfTruncatedMeans) {
    QImage image(37, 23, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = (x * 37 + y * 91) % 256;
            image.setPixel(x, y, qRgba((x * 13 + y * 7) % (alpha + 1), (x * y * 5) % (alpha + 1), (255 - x * 3) % (alpha + 1), alpha));
        }
    const auto pass = [](QImage& im, int radius, bool rows) {
        const QImage source = im;
        const int window = 2 * radius + 1;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x) {
                int sum[4] = {0, 0, 0, 0};
                for (int d = -radius; d <= radius; ++d) {
                    const int sx = rows ? x + d : x, sy = rows ? y : y + d;
                    if (sx < 0 || sy < 0 || sx >= im.width() || sy >= im.height()) continue;
                    const QRgb p = source.pixel(sx, sy);
                    sum[0] += qAlpha(p);
                    sum[1] += qRed(p);
                    sum[2] += qGreen(p);
                    sum[3] += qBlue(p);
                }
                im.setPixel(x, y, qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window));
            }
    };
    for (const double sigma : {1.0, 2.5, 4.0}) {
        QImage blurred = image;
        blurImage(blurred, sigma);
        QImage expected = image;
        const int radius = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
        for (int i = 0; i < 3; ++i) {
            pass(expected, radius, true);
            pass(expected, radius, false);
        }
        EXPECT_EQ(blurred, expected) << sigma;
    }
}

// The same shape's shadow in two colours and again in the first: each paint takes its own colour
// (the tinted pictures are kept by colour), the same colour gives the same pixels, and a shadow
// too large for the kept pictures still paints.
TEST(Shadows, EachColourPaintsItsOwnShadowOfTheSameShape) {
    const auto shadowIn = [](QColor color, QSizeF size = QSizeF(60, 40)) {
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintBoxShadow(painter, QRectF(QPointF(70, 80), size), 8, BoxShadow{color, QPointF(0, 4), 12, 2});
        return image;
    };
    const QImage red = shadowIn(QColor(255, 0, 0, 200));
    const QImage blue = shadowIn(QColor(0, 0, 255, 200));
    const QImage redAgain = shadowIn(QColor(255, 0, 0, 200));
    const QPoint inside(100, 100);
    EXPECT_GT(qRed(red.pixel(inside)), 200);
    EXPECT_LT(qBlue(red.pixel(inside)), 100);
    EXPECT_GT(qBlue(blue.pixel(inside)), 200);
    EXPECT_LT(qRed(blue.pixel(inside)), 100);
    EXPECT_EQ(red, redAgain);
    EXPECT_EQ(qRed(red.pixel(2, 2)), 255);  // far from the shape: untouched
    const QImage huge = shadowIn(QColor(0, 128, 0, 255), QSizeF(3000, 2900));
    EXPECT_LT(qRed(huge.pixel(150, 150)), 100);
    EXPECT_GT(qGreen(huge.pixel(150, 150)), qRed(huge.pixel(150, 150)));
}

// A shadow paints only within its reach around the rect, and the reach is no wider than what
// it paints by more than a sigma on any side (none on a side the shadow does not pass).
TEST(Shadows, TheReachHoldsAllTheShadowPaints) {
    const BoxShadow shadows[] = {{QColor(0, 0, 0, 255), QPointF(0, 12), 24, 0}, {QColor(0, 0, 0, 255), QPointF(-6, 3), 10, 4},
                                 {QColor(0, 0, 0, 255), QPointF(5, 5), 0, 2}};
    for (const BoxShadow& shadow : shadows) {
        SCOPED_TRACE(shadow.blurRadius);
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QRect rect(150, 150, 100, 80);
        {
            QPainter painter(&image);
            paintBoxShadow(painter, rect, 8, shadow);
        }
        QRect painted;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 0) painted |= QRect(x, y, 1, 1);
            }
        }
        const QRect reach = rect.marginsAdded(boxShadowReach(shadow));
        EXPECT_TRUE(reach.contains(painted)) << painted.x() << "," << painted.y() << " " << painted.width() << "x" << painted.height();
        // Where the shadow stays within the rect, the reach is none.
        const QRect covered = painted | rect;
        const int slack = int(std::ceil(blurSigma(shadow.blurRadius))) + 1;
        EXPECT_LE(covered.left() - reach.left(), slack);
        EXPECT_LE(covered.top() - reach.top(), slack);
        EXPECT_LE(reach.right() - covered.right(), slack);
        EXPECT_LE(reach.bottom() - covered.bottom(), slack);
    }
    EXPECT_EQ(boxShadowReach({QColor(0, 0, 0, 0), QPointF(0, 12), 24, 0}), QMargins());
}

// A rounded fill made of parts draws what the whole antialiased rounded rectangle draws: the
// same pixels within one shade (the arcs are antialiased apart), none twice (a translucent colour
// would show an overlap), for a row's fill, a shape too small for its corners and a square corner.
TEST(RoundedFill, InPartsDrawsTheWholeShapesPixels) {
    struct Case {
        QRectF rect;
        double radius;
    };
    const Case cases[] = {{{8, 2, 784, 40}, 8}, {{8, 2, 200, 68}, 8}, {{3, 3, 12, 10}, 8}, {{0, 0, 30, 20}, 0}, {{10, 5, 60, 60}, 16}};
    for (const QColor colour : {QColor(20, 40, 200), QColor(0, 0, 0, 25)}) {
        for (const Case& c : cases) {
            QImage whole(810, 90, QImage::Format_ARGB32_Premultiplied);
            whole.fill(Qt::white);
            QImage parts = whole;
            {
                QPainter painter(&whole);
                painter.setRenderHint(QPainter::Antialiasing);
                QPainterPath path;
                path.addRoundedRect(c.rect, c.radius, c.radius);
                painter.fillPath(path, colour);
            }
            {
                QPainter painter(&parts);
                painter.setRenderHint(QPainter::Antialiasing);
                fillRoundedRect(painter, c.rect, c.radius, colour);
            }
            int worst = 0;
            int painted = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x) {
                    const QRgb a = whole.pixel(x, y), b = parts.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                    if (b != qRgb(255, 255, 255)) ++painted;
                }
            EXPECT_LE(worst, 2) << c.rect.width() << " x " << c.rect.height() << " radius " << c.radius << " " << colour.name(QColor::HexArgb).toStdString();
            EXPECT_GT(painted, c.rect.width() * c.rect.height() * 0.8) << c.rect.width() << " x " << c.rect.height();
        }
    }
}

}  // namespace
}  // namespace kit
