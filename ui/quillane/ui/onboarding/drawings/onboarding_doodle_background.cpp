/*
 * Two widgets that paint an animated drawing at the current progress of their VectorAnimation. The
 * animation's signals only request a repaint, and paintEvent then reads the progress, so nothing
 * is drawn outside Qt's paint cycle. The background starts playing by itself once loaded and can
 * keep an area free of lines.
 */
#include "ui/quillane/ui/onboarding/drawings/onboarding_doodle_background.h"

#include "ui/quillane/ui/onboarding/drawings/onboarding_drawings.h"
#include "ui/quillane/ui/onboarding/drawings/vector_animation.h"

#include <QImage>
#include <QPainter>

namespace quillane {

OnboardingDoodleBackground::OnboardingDoodleBackground(QColor color, QWidget* parent)
    : QWidget(parent), color_(color), animation_(new VectorAnimation(this, drawings::kDoodleLoopMs, true)) {
    // Lets clicks pass through to the widgets underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Playback waits for loading, since paintEvent draws nothing before that.
    connect(animation_, &VectorAnimation::loaded, this, [this] {
        animation_->play();
        update();
    });
    connect(animation_, &VectorAnimation::changed, this, qOverload<>(&QWidget::update));
}

void OnboardingDoodleBackground::setColor(QColor color) {
    if (color == color_) return;
    color_ = color;
    update();
}

bool OnboardingDoodleBackground::isLoaded() const { return animation_->isLoaded(); }

void OnboardingDoodleBackground::setKeepClear(std::function<QRectF()> area) {
    keepClear_ = std::move(area);
    update();
}

void OnboardingDoodleBackground::paintEvent(QPaintEvent*) {
    if (!animation_->isLoaded()) return;
    QPainter painter(this);
    // Asked again at each paint, so the clear area follows a layout that moves.
    const QRectF clear = keepClear_ ? keepClear_() : QRectF();
    if (clear.isEmpty()) {
        drawings::paintDoodleBackground(painter, rect(), animation_->progress(), color_);
        return;
    }
    // The lines on a layer of their own, erased over the clear area and faded before it.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels so the lines stay sharp: 400 x 300 at a ratio of 2 needs 800 x 600.
    // With the ratio set on the image, painting still uses widget coordinates.
    QImage layer((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is drawn onto the widget.
        QPainter lines(&layer);
        drawings::paintDoodleBackground(lines, rect(), animation_->progress(), color_);
        // Erasing takes away whatever was painted before it, so it is done on the layer and not on
        // the widget, where the content behind would go too.
        drawings::eraseAround(lines, clear, 40);
    }
    painter.drawImage(QPointF(0, 0), layer);
}

DrawingView::DrawingView(QSizeF size, std::int64_t durationMs, Painter painter, QWidget* parent)
    : QWidget(parent), size_(size), painter_(std::move(painter)), animation_(new VectorAnimation(this, durationMs, false)) {
    connect(animation_, &VectorAnimation::changed, this, qOverload<>(&QWidget::update));
    // Loading only repaints here. This class does not call play(); the animation is reached
    // through animation().
    connect(animation_, &VectorAnimation::loaded, this, qOverload<>(&QWidget::update));
}

QSize DrawingView::sizeHint() const { return size_.toSize(); }

void DrawingView::setPainter(Painter painter) {
    painter_ = std::move(painter);
    update();
}

void DrawingView::paintEvent(QPaintEvent*) {
    // Calling an empty std::function would throw, so a missing painter leaves the widget blank.
    if (!animation_->isLoaded() || !painter_) return;
    QPainter painter(this);
    painter_(painter, rect(), animation_->progress());
}

}  // namespace quillane

#include "moc_onboarding_doodle_background.cpp"
