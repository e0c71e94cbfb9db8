#include "ui/quillane/ui/onboarding/drawings/onboarding_doodle_background.h"

#include "ui/quillane/ui/onboarding/drawings/onboarding_drawings.h"
#include "ui/quillane/ui/onboarding/drawings/vector_animation.h"

#include <QPainter>

namespace quillane {

OnboardingDoodleBackground::OnboardingDoodleBackground(QColor color, QWidget* parent)
    : QWidget(parent), color_(color), animation_(new VectorAnimation(this, drawings::kDoodleLoopMs, true)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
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

void OnboardingDoodleBackground::paintEvent(QPaintEvent*) {
    if (!animation_->isLoaded()) return;
    QPainter painter(this);
    drawings::paintDoodleBackground(painter, rect(), animation_->progress(), color_);
}

DrawingView::DrawingView(QSizeF size, std::int64_t durationMs, Painter painter, QWidget* parent)
    : QWidget(parent), size_(size), painter_(std::move(painter)), animation_(new VectorAnimation(this, durationMs, false)) {
    connect(animation_, &VectorAnimation::changed, this, qOverload<>(&QWidget::update));
    connect(animation_, &VectorAnimation::loaded, this, qOverload<>(&QWidget::update));
}

QSize DrawingView::sizeHint() const { return size_.toSize(); }

void DrawingView::setPainter(Painter painter) {
    painter_ = std::move(painter);
    update();
}

void DrawingView::paintEvent(QPaintEvent*) {
    if (!animation_->isLoaded() || !painter_) return;
    QPainter painter(this);
    painter_(painter, rect(), animation_->progress());
}

}  // namespace quillane

#include "moc_onboarding_doodle_background.cpp"
