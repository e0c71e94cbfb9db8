#include "kit/widgets/paint.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit {

QPainterPath roundedRectPath(const QRectF& rect, double radius) {
    const double r = std::max(0.0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    QPainterPath path;
    path.moveTo(rect.left() + r, rect.top());
    path.lineTo(rect.right() - r, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - r);
    path.arcTo(QRectF(rect.right() - 2 * r, rect.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(rect.left() + r, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
    path.lineTo(rect.left(), rect.top() + r);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
    path.closeSubpath();
    return path;
}

void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    const qreal r = radius;
    if (r <= 0) {
        painter.fillRect(rect, color);
        return;
    }
    if (rect.width() < 2 * r || rect.height() < 2 * r) {
        QPainterPath whole;
        whole.addRoundedRect(rect, r, r);
        painter.fillPath(whole, color);
        return;
    }
    painter.fillRect(rect.adjusted(r, 0, -r, 0), color);
    painter.fillRect(QRectF(rect.left(), rect.top() + r, r, rect.height() - 2 * r), color);
    painter.fillRect(QRectF(rect.right() - r, rect.top() + r, r, rect.height() - 2 * r), color);
    // Each corner: its square's part inside the arc that the rounded rectangle's corner draws.
    const qreal d = 2 * r;
    const struct {
        QPointF inner;
        QRectF arc;
        qreal start;
    } corners[] = {
        {{rect.left() + r, rect.top() + r}, {rect.left(), rect.top(), d, d}, 90},
        {{rect.right() - r, rect.top() + r}, {rect.right() - d, rect.top(), d, d}, 0},
        {{rect.right() - r, rect.bottom() - r}, {rect.right() - d, rect.bottom() - d, d, d}, 270},
        {{rect.left() + r, rect.bottom() - r}, {rect.left(), rect.bottom() - d, d, d}, 180},
    };
    // The top corners, then the bottom ones: each fill a few dozen spans.
    for (int pair = 0; pair < 2; ++pair) {
        QPainterPath curves;
        for (const auto& corner : {corners[2 * pair], corners[2 * pair + 1]}) {
            curves.moveTo(corner.inner);
            curves.arcTo(corner.arc, corner.start, 90);
            curves.closeSubpath();
        }
        painter.fillPath(curves, color);
    }
}

QPainterPath dashPath(const QPainterPath& path, const QList<double>& pattern) {
    QPainterPath out;
    if (pattern.isEmpty()) return path;
    double cycle = 0;
    for (double length : pattern) cycle += std::max(0.0, length);
    if (cycle <= 0) return path;
    // Flattened outline per subpath: polygons walked edge by edge.
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    for (const QPolygonF& polygon : polygons) {
        int index = 0;
        double left = pattern[0];
        bool drawing = true;
        bool open = false;
        for (int i = 1; i < polygon.size(); ++i) {
            QPointF a = polygon[i - 1];
            const QPointF b = polygon[i];
            double segment = std::hypot(b.x() - a.x(), b.y() - a.y());
            while (segment > 0) {
                const double step = std::min(segment, left);
                const QPointF c = a + (b - a) * (step / segment);
                if (drawing) {
                    if (!open) {
                        out.moveTo(a);
                        open = true;
                    }
                    out.lineTo(c);
                }
                a = c;
                segment -= step;
                left -= step;
                if (left <= 1e-9) {
                    index = (index + 1) % static_cast<int>(pattern.size());
                    left = pattern[index];
                    drawing = index % 2 == 0;
                    open = false;
                }
            }
        }
    }
    return out;
}

double blurSigma(double blurRadius) { return blurRadius > 0 ? 0.57735 * blurRadius + 0.5 : 0; }

namespace {

// Every sum of a box pass's window divided by its width, rounded down (the window's pixel means).
std::vector<quint32> boxMeans(int radius) {
    const int window = 2 * radius + 1;
    std::vector<quint32> means(255 * window + 1);
    for (int sum = 0; sum < static_cast<int>(means.size()); ++sum) means[sum] = static_cast<quint32>(sum / window);
    return means;
}

// One box pass of the given radius along rows (horizontal) or columns, on premultiplied ARGB;
// `means` are boxMeans(radius).
void boxPass(QImage& image, int radius, bool horizontal, const std::vector<quint32>& means) {
    if (radius <= 0) return;
    const int w = image.width(), h = image.height();
    const int lines = horizontal ? h : w, length = horizontal ? w : h;
    // The window's sums, two channels to a word (alpha and green, red and blue, 16 bits each):
    // a sum never exceeds 255 windows, under 2^16 for windows of up to 257 pixels (blurImage's
    // radius is a few pixels: it scales wider blurs down to a sigma of 4). Each mean is read
    // from the table of every sum's.
    Q_ASSERT(2 * radius + 1 <= 257);
    // The line with `radius` transparent pixels before it and `radius` + 1 after it: the window
    // slides over it without a test at either end.
    std::vector<quint32> buffer(length + 2 * radius + 1, 0);
    // The pixels by address (detached once here): scanLine() at every pixel costs more than the
    // pass itself. Along a line the pixels are `step` bytes apart, the lines `next` bytes.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const qsizetype step = horizontal ? 4 : stride, next = horizontal ? stride : 4;
    const quint32* const mean = means.data();
    const int span = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        uchar* const first = bits + line * next;
        quint32* const padded = buffer.data() + radius;
        for (int i = 0; i < length; ++i) padded[i] = *reinterpret_cast<const quint32*>(first + i * step);
        // In locals: kept in memory written beside the pixels, the compiler would reload them
        // after every pixel written.
        quint32 ag = 0, rb = 0;
        for (int i = 0; i < span - 1; ++i) {
            ag += (buffer[i] >> 8) & 0x00ff00ffu;
            rb += buffer[i] & 0x00ff00ffu;
        }
        const quint32* leaving = buffer.data();
        const quint32* entering = leaving + span - 1;
        uchar* out = first;
        for (int i = 0; i < length; ++i, out += step, ++leaving, ++entering) {
            ag += (*entering >> 8) & 0x00ff00ffu;
            rb += *entering & 0x00ff00ffu;
            *reinterpret_cast<quint32*>(out) = (mean[ag >> 16] << 24) | (mean[rb >> 16] << 16) | (mean[ag & 0xffff] << 8) | mean[rb & 0xffff];
            ag -= (*leaving >> 8) & 0x00ff00ffu;
            rb -= *leaving & 0x00ff00ffu;
        }
    }
}

}  // namespace

void blurImage(QImage& image, double sigma) {
    if (sigma <= 0 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const double scale = sigma > 4 ? 4 / sigma : 1;
    QImage work = scale < 1 ? image.scaled(std::max(1, int(image.width() * scale)),
                                           std::max(1, int(image.height() * scale)),
                                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            : image;
    const double s = sigma * scale;
    // Three boxes of width w approximate a Gaussian of sigma sqrt((w² − 1) / 4).
    const int radius = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * s * s + 1) - 1) / 2)));
    const std::vector<quint32> means = boxMeans(radius);
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(work, radius, true, means);
        boxPass(work, radius, false, means);
    }
    if (scale < 1) {
        image = work.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        image = work;
    }
}

void paintBoxShadow(QPainter& painter, const QRectF& rect, double radius, const BoxShadow& shadow) {
    if (shadow.color.alpha() == 0) return;
    const QRectF shape = rect.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread)
                             .translated(shadow.offset);
    const double sigma = blurSigma(shadow.blurRadius);
    if (sigma <= 0) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedRectPath(shape, radius), shadow.color);
        painter.restore();
        return;
    }
    const int margin = static_cast<int>(std::ceil(3 * sigma));
    const QSize size(static_cast<int>(std::ceil(shape.width())) + 2 * margin,
                     static_cast<int>(std::ceil(shape.height())) + 2 * margin);
    // The blurred mask depends only on size, radius and sigma: cache it (white alpha mask,
    // tinted at paint time).
    static QCache<QString, QImage> cache(64);
    const QString key = QStringLiteral("%1x%2r%3s%4").arg(size.width()).arg(size.height()).arg(radius).arg(sigma);
    QImage* mask = cache.object(key);
    if (!mask) {
        auto* image = new QImage(size, QImage::Format_ARGB32_Premultiplied);
        image->fill(Qt::transparent);
        QPainter p(image);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedRectPath(QRectF(margin, margin, shape.width(), shape.height()), radius), Qt::white);
        p.end();
        blurImage(*image, sigma);
        cache.insert(key, image);
        mask = image;
    }
    // The tinted copy too, by colour: a shadow painted every frame (a moving card) would copy
    // and tint its whole mask each time. Bounded by size (in KiB), not by count.
    const QPointF at(shape.left() - margin, shape.top() - margin);
    const auto tint = [&shadow](QImage image) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), shadow.color);
        p.end();
        return image;
    };
    static QCache<QString, QImage> tintedCache(32 * 1024);
    const QString tintedKey = key + QStringLiteral("c%1").arg(shadow.color.rgba(), 8, 16, QLatin1Char('0'));
    QImage* tinted = tintedCache.object(tintedKey);
    if (!tinted) {
        auto* image = new QImage(tint(*mask));
        const qsizetype cost = std::max<qsizetype>(1, image->sizeInBytes() / 1024);
        // One larger than the whole cache is painted once and kept nowhere (the cache drops it).
        if (!tintedCache.insert(tintedKey, image, cost)) {
            painter.drawImage(at, tint(*mask));
            return;
        }
        tinted = image;
    }
    painter.drawImage(at, *tinted);
}

QMargins boxShadowReach(const BoxShadow& shadow) {
    if (shadow.color.alpha() == 0) return {};
    const double sigma = blurSigma(shadow.blurRadius);
    const double blur = sigma > 0 ? std::ceil(3 * sigma) : 0;
    const auto side = [&](double towards) { return std::max(0, static_cast<int>(std::ceil(blur + shadow.spread + towards))); };
    return {side(-shadow.offset.x()), side(-shadow.offset.y()), side(shadow.offset.x()), side(shadow.offset.y())};
}

}  // namespace kit
