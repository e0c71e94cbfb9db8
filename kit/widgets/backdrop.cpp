#include "kit/widgets/backdrop.h"

#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QSignalBlocker>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace kit {

namespace {

double lum(double r, double g, double b) { return 0.3 * r + 0.59 * g + 0.11 * b; }

// Moves a colour to luminosity `l`, keeping it inside the unit cube.
void setLum(double& r, double& g, double& b, double l) {
    const double d = l - lum(r, g, b);
    r += d;
    g += d;
    b += d;
    const double L = lum(r, g, b);
    const double n = std::min({r, g, b});
    const double x = std::max({r, g, b});
    if (n < 0) {
        r = L + (r - L) * L / (L - n);
        g = L + (g - L) * L / (L - n);
        b = L + (b - L) * L / (L - n);
    }
    if (x > 1) {
        r = L + (r - L) * (1 - L) / (x - L);
        g = L + (g - L) * (1 - L) / (x - L);
        b = L + (b - L) * (1 - L) / (x - L);
    }
}

int channel(double v) { return std::clamp(int(std::lround(v * 255)), 0, 255); }

// The ancestors of `widget` from the root down to its parent.
std::vector<const QWidget*> ancestors(const QWidget* widget) {
    std::vector<const QWidget*> chain;
    for (const QWidget* w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        chain.push_back(w->parentWidget());
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Repeats the edge pixels of `inner` (the part of the picture inside the window, at `offset`)
// over the rest of `image`.
void clampEdges(QImage& image, const QRect& inner) {
    if (inner.isEmpty() || inner == image.rect()) return;
    const int width = image.width(), height = image.height();
    const int left = inner.left(), right = inner.right();
    // The rows inside: their left and right ends take the edge pixels.
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row, row + left, row[left]);
        std::fill(row + right + 1, row + width, row[right]);
    }
    // The rows above and below: copies of the nearest inside row.
    const auto bytes = static_cast<std::size_t>(width) * sizeof(QRgb);
    for (int y = 0; y < height; ++y) {
        if (y >= inner.top() && y <= inner.bottom()) continue;
        const int source = std::clamp(y, inner.top(), inner.bottom());
        std::memcpy(image.scanLine(y), image.constScanLine(source), bytes);
    }
}

// A widget's background is part of what it paints only as a window or when it fills it.
QWidget::RenderFlags backgroundFlag(const QWidget* widget) {
    return widget->isWindow() || widget->autoFillBackground() ? QWidget::DrawWindowBackground : QWidget::RenderFlags();
}

bool hasOwnEffect(const QWidget* widget) {
    const QGraphicsEffect* effect = widget->graphicsEffect();
    return effect && effect->isEnabled();
}

}  // namespace

QImage colorBlend(const QImage& source, const QImage& backdrop) {
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    const QImage back = backdrop.convertToFormat(QImage::Format_ARGB32);
    const int h = std::min(out.height(), back.height());
    const int w = std::min(out.width(), back.width());
    for (int y = 0; y < h; ++y) {
        auto* s = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(back.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            double r = qRed(s[x]) / 255.0, g = qGreen(s[x]) / 255.0, bl = qBlue(s[x]) / 255.0;
            setLum(r, g, bl, lum(qRed(b[x]) / 255.0, qGreen(b[x]) / 255.0, qBlue(b[x]) / 255.0));
            s[x] = qRgba(channel(r), channel(g), channel(bl), qAlpha(s[x]));
        }
    }
    out.setDevicePixelRatio(source.devicePixelRatio());
    return out;
}

namespace {

// An ancestor's own transform effect, which draws it and all it holds.
TransformEffect* transformOf(const QWidget* widget) {
    auto* effect = qobject_cast<TransformEffect*>(widget->graphicsEffect());
    return effect && effect->isEnabled() ? effect : nullptr;
}

// Another effect of an ancestor's own (an opacity effect fading a page, say), which draws it and
// all it holds too.
QGraphicsEffect* otherEffectOf(const QWidget* widget) {
    QGraphicsEffect* effect = widget->graphicsEffect();
    return effect && effect->isEnabled() && !qobject_cast<TransformEffect*>(effect) ? effect : nullptr;
}

// Renders the widget's own paint as if it had no effect. Qt renders a widget drawn through an
// effect as nothing inside another render, and no effect but ours lets it draw the widget
// itself, so the effect is off while it renders. Turning it off and on asks for repaints of the
// widget's parent though nothing on the screen changed: none is asked for meanwhile (a repaint
// behind a blur would have it take its picture again, and again).
void renderWithoutItsEffect(QWidget* widget, QGraphicsEffect* effect, QPainter* painter, QPoint offset, QWidget::RenderFlags flags) {
    std::vector<std::pair<QWidget*, bool>> quiet;
    for (QWidget* w : {widget->parentWidget(), widget}) {
        if (!w) continue;
        quiet.emplace_back(w, w->testAttribute(Qt::WA_UpdatesDisabled));
        w->setAttribute(Qt::WA_UpdatesDisabled, true);
    }
    {
        const QSignalBlocker silent(effect);
        effect->setEnabled(false);
        widget->render(painter, offset, QRegion(), flags);
        effect->setEnabled(true);
    }
    for (const auto& [w, was] : quiet) w->setAttribute(Qt::WA_UpdatesDisabled, was);
}

// Draws `layer` (the picture of `seen`, inside an ancestor at `origin`) as the ancestor's other
// effect draws what it holds: an opacity effect at its opacity, through its mask (in the
// ancestor's coordinates); any other as it is.
void drawThrough(QPainter& painter, const QGraphicsEffect* effect, QImage& layer, const QRect& seen, QPoint origin) {
    painter.save();
    if (const auto* fading = qobject_cast<const QGraphicsOpacityEffect*>(effect)) {
        painter.setOpacity(painter.opacity() * fading->opacity());
        const QBrush mask = fading->opacityMask();
        if (mask.style() != Qt::NoBrush) {
            QPainter masking(&layer);
            masking.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            masking.scale(qreal(layer.width()) / layer.devicePixelRatio() / seen.width(), qreal(layer.height()) / layer.devicePixelRatio() / seen.height());
            masking.translate(origin - seen.topLeft());
            masking.fillRect(QRect(QPoint(0, 0), seen.size()).translated(seen.topLeft() - origin), mask);
        }
    }
    painter.drawImage(QRectF(seen), layer, QRectF(layer.rect()));
    painter.restore();
}

void paintBehind(QPainter& painter, QSize extent, qreal dpr, double shrink, const QWidget* widget, const std::vector<const QWidget*>& chain,
                 std::size_t from, std::optional<std::size_t> layered, QPoint shift) {
    const QWidget* root = widget->window();
    for (std::size_t i = from; i < chain.size(); ++i) {
        const QWidget* ancestor = chain[i];
        const QWidget* next = i + 1 < chain.size() ? chain[i + 1] : widget;
        const QPoint origin = ancestor->mapTo(root, QPoint(0, 0)) + shift;
        // What lies behind from this ancestor on, painted into a layer covering `seen` (window
        // coordinates) for the ancestor's effect to draw.
        const auto layerOf = [&](QRect seen) {
            QImage layer((QSizeF(seen.size()) * dpr * shrink).toSize(), QImage::Format_ARGB32_Premultiplied);
            layer.setDevicePixelRatio(dpr);
            layer.fill(Qt::transparent);
            {
                QPainter inside(&layer);
                inside.scale(shrink, shrink);
                paintBehind(inside, seen.size(), dpr, shrink, widget, chain, i, i, shift - seen.topLeft());
            }
            return layer;
        };
        TransformEffect* effect = transformOf(ancestor);
        if (effect && !effect->isIdentity() && layered != i) {
            if (effect->opacity() <= 0 || effect->scale() <= 0) return;  // it draws nothing
            // As the effect draws: about the ancestor's centre, the clip in its coordinates.
            const QPointF centre = QPointF(origin) + QRectF(ancestor->rect()).center();
            QTransform drawn;
            drawn.translate(centre.x(), centre.y());
            drawn.scale(effect->scale(), effect->scale());
            drawn.translate(-centre.x(), -centre.y());
            const QRect seen = drawn.inverted().mapRect(QRectF(QPointF(0, 0), QSizeF(extent))).toAlignedRect().intersected(QRect(origin, ancestor->size()));
            if (seen.isEmpty()) return;
            const QImage layer = layerOf(seen);
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setOpacity(painter.opacity() * effect->opacity());
            painter.setTransform(drawn, true);
            if (effect->clipPath()) painter.setClipPath(effect->clipPath()->translated(origin), Qt::IntersectClip);
            painter.drawImage(QRectF(seen), layer, QRectF(layer.rect()));
            painter.restore();
            return;
        }
        QGraphicsEffect* other = otherEffectOf(ancestor);
        if (other && layered != i) {
            if (const auto* fading = qobject_cast<const QGraphicsOpacityEffect*>(other); fading && fading->opacity() <= 0) return;
            const QRect seen = QRect(QPoint(0, 0), extent).intersected(QRect(origin, ancestor->size()));
            if (seen.isEmpty()) return;
            QImage layer = layerOf(seen);
            drawThrough(painter, other, layer, seen, origin);
            return;
        }
        // Nothing of an ancestor's children shows outside it.
        painter.setClipRect(QRect(origin, ancestor->size()), painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        if (effect) {
            effect->renderWithout(const_cast<QWidget*>(ancestor), &painter, origin, backgroundFlag(ancestor));
        } else if (other) {
            renderWithoutItsEffect(const_cast<QWidget*>(ancestor), other, &painter, origin, backgroundFlag(ancestor));
        } else {
            const_cast<QWidget*>(ancestor)->render(&painter, origin, QRegion(), backgroundFlag(ancestor));
        }
        for (QObject* object : ancestor->children()) {
            if (object == next) break;
            auto* sibling = qobject_cast<QWidget*>(object);
            if (!sibling || sibling->isWindow() || !sibling->isVisible()) continue;
            const QPoint at = sibling->mapTo(root, QPoint(0, 0)) + shift;
            if (!hasOwnEffect(sibling)) {
                sibling->render(&painter, at, QRegion(), backgroundFlag(sibling) | QWidget::DrawChildren);
                continue;
            }
            // Rendered through a painter (QWidget::render), a widget with a graphics effect
            // of its own draws nothing: the effect's picture of it is rendered again while the
            // first render is under way, which Qt skips. Its grab takes that picture first.
            const QPixmap grabbed = const_cast<QWidget*>(sibling)->grab();
            painter.drawPixmap(QRect(at, sibling->size()), grabbed);
        }
    }
}

}  // namespace

QImage renderBehind(const QWidget* widget, const QRect& area, double scale) {
    const QWidget* root = widget->window();
    // The picture keeps the window's ratio; its painter shrinks the area by `scale`.
    const qreal rootRatio = root->devicePixelRatioF();
    const double shrink = std::clamp(scale, 0.01, 1.0);
    const qreal dpr = rootRatio * shrink;  // picture pixels per logical pixel
    QImage image((QSizeF(area.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(rootRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.scale(shrink, shrink);
        // The area's origin is the picture's: every widget is rendered at its place in the
        // window less the area's origin, as a render target offset. (Through a translated
        // painter instead, a widget with a graphics effect, such as a page card that clips its
        // content through a picture, was clipped where it lies in the window, not in the
        // picture: a block of what is below it showed in its place.)
        paintBehind(painter, area.size(), rootRatio, shrink, widget, ancestors(widget), 0, std::nullopt, -area.topLeft());
    }
    const QRect inside = area.intersected(root->rect()).translated(-area.topLeft());
    const QRect insidePixels(QPoint(int(std::floor(inside.left() * dpr)), int(std::floor(inside.top() * dpr))),
                             (QSizeF(inside.size()) * dpr).toSize());
    clampEdges(image, insidePixels.intersected(image.rect()));
    return image;
}

BackdropBlur::BackdropBlur(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    // It paints its whole rect: what is below is not repainted for its sake.
    setAttribute(Qt::WA_OpaquePaintEvent);
    qApp->installEventFilter(this);
    watchChain();
}

BackdropBlur::~BackdropBlur() = default;

void BackdropBlur::setProps(Props props) {
    props_ = std::move(props);
    markDirty();
    // The clip and opacity change how it paints even where the pictures stay the same.
    update();
}

QRect BackdropBlur::reach() const {
    const int margin = int(std::ceil(3 * props_.sigma));
    return QRect(mapTo(window(), QPoint(0, 0)), size()).adjusted(-margin, -margin, margin, margin);
}

bool BackdropBlur::isBehind(const QWidget* widget) const {
    if (widget == this || isAncestorOf(widget)) return false;
    if (widget->isAncestorOf(this)) return true;
    if (widget->window() != window()) return false;
    // Below the nearest common ancestor: compare the stacking of the two branches.
    const QWidget* branch = widget;
    while (branch->parentWidget() && !branch->parentWidget()->isAncestorOf(this)) branch = branch->parentWidget();
    const QWidget* common = branch->parentWidget();
    if (!common) return false;
    const QWidget* mine = this;
    while (mine->parentWidget() != common) mine = mine->parentWidget();
    const QObjectList& order = common->children();
    return order.indexOf(const_cast<QWidget*>(branch)) < order.indexOf(const_cast<QWidget*>(mine));
}

void BackdropBlur::watchChain() {
    for (const auto& widget : chain_) {
        if (widget) widget->removeEventFilter(this);
    }
    chain_.clear();
    for (QWidget* widget = parentWidget(); widget && !widget->isWindow(); widget = widget->parentWidget()) {
        chain_.emplace_back(widget);
    }
}

bool BackdropBlur::eventFilter(QObject* watched, QEvent* event) {
    if (rendering_ || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Paint: {
        if (!isVisible() || !isBehind(widget)) break;
        const QRect painted = static_cast<QPaintEvent*>(event)->rect().translated(widget->mapTo(window(), QPoint(0, 0)));
        if (painted.intersects(reach())) markDirty();
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (widget == this || widget->isAncestorOf(this)) markDirty();
        break;
    case QEvent::Hide:
        // Hidden, its pictures serve nothing (a large blur's are megabytes); showing takes anew.
        if (widget == this) {
            blurred_ = QImage();
            behind_ = QImage();
        }
        break;
    case QEvent::ParentChange:
        if (widget == this || widget->isAncestorOf(this)) {
            watchChain();
            markDirty();
        }
        break;
    default: break;
    }
    return false;
}

void BackdropBlur::markDirty() {
    if (dirty_ || !window()->isVisible()) return;
    dirty_ = true;
    FrameScheduler& scheduler = WindowContext::of(this).scheduler();
    QPointer<BackdropBlur> self(this);
    // In pre-paint, never inside a paint event: rendering paints the widgets behind.
    scheduler.addPrePaintCallback([self] {
        if (self) self->takePicture();
    });
    scheduler.scheduleFrame();
}

void BackdropBlur::takePicture() {
    dirty_ = false;
    if (!isVisible() || width() <= 0 || height() <= 0) return;
    const QRect area = reach();
    const double scale = std::clamp(props_.pictureScale, 0.01, 1.0);
    rendering_ = true;
    QImage picture = renderBehind(this, area, scale);
    rendering_ = false;
    // The window's pixels per logical pixel, and the picture's.
    const qreal dpr = window()->devicePixelRatioF();
    const qreal pixels = dpr * scale;
    const QPointF offset = QPointF(mapTo(window(), QPoint(0, 0)) - area.topLeft()) * pixels;
    const QRect own = QRectF(offset, QSizeF(size()) * pixels).toAlignedRect().intersected(picture.rect());
    // The pictures of the widget's rect, at the picture's scale (enlarged when painted).
    const auto ofWidget = [&](const QImage& image) {
        QImage out = image.copy(own);
        out.setDevicePixelRatio(dpr);
        return out;
    };
    const bool behindShows = scale >= 1 || props_.clip || props_.opacity < 1 || props_.blend == BackdropBlend::color;
    QImage behind = behindShows ? ofWidget(picture) : QImage();
    blurImage(picture, props_.sigma * pixels);
    QImage blurred = ofWidget(picture);
    if (props_.blend == BackdropBlend::color) blurred = colorBlend(blurred, behind);
    // The same pictures again: inside an ancestor drawn through an effect, the blur's repaint
    // repaints the ancestor and what it holds, unchanged. Repainting for them would only start
    // that again, a picture every frame of an idle window.
    const bool same = blurred == blurred_ && behind == behind_;
    behind_ = std::move(behind);
    blurred_ = std::move(blurred);
    ++grabs_;
    if (!same) update();
}

QImage BackdropBlur::atWidgetSize(const QImage& image) const {
    const qreal dpr = window()->devicePixelRatioF();
    const QSize full = (QSizeF(size()) * dpr).toSize();
    if (image.isNull() || image.size() == full) return image;
    QImage out = image.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(dpr);
    return out;
}

void BackdropBlur::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A small picture is enlarged as it is drawn.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF all(rect());
    if (!behind_.isNull()) painter.drawImage(all, behind_, QRectF(behind_.rect()));
    if (blurred_.isNull() || props_.opacity <= 0) return;
    painter.setRenderHint(QPainter::Antialiasing);
    if (props_.clip) painter.setClipPath(*props_.clip);
    painter.setOpacity(props_.opacity);
    // Over the opaque picture of what is behind, "src" and source-in both leave the blur.
    painter.drawImage(all, blurred_, QRectF(blurred_.rect()));
}

}  // namespace kit

#include "moc_backdrop.cpp"
