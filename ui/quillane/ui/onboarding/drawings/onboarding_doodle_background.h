#pragma once

// An area filled with the onboarding's animated doodle lines in one colour; it draws nothing
// until its drawing has loaded. A new colour only recolours: the lines keep moving.
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace quillane {

class VectorAnimation;

class OnboardingDoodleBackground final : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingDoodleBackground(QColor color, QWidget* parent = nullptr);
    void setColor(QColor color);
    // The area of the content in front (in this widget's coordinates, read at every frame) that
    // the lines leave clear, fading out over the last 40 pixels before it: the lines run round
    // the texts and buttons, never through them. None: lines everywhere.
    void setKeepClear(std::function<QRectF()> area);
    const QColor& color() const { return color_; }
    bool isLoaded() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    VectorAnimation* animation_;
    std::function<QRectF()> keepClear_;
};

// Paints a played drawing at its widget's full size (the survey's and the link-sent view's
// doodles); empty until loaded.
class DrawingView final : public QWidget {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRectF&, double progress)>;
    DrawingView(QSizeF size, std::int64_t durationMs, Painter painter, QWidget* parent = nullptr);
    VectorAnimation& animation() const { return *animation_; }
    QSize sizeHint() const override;
    void setPainter(Painter painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF size_;
    Painter painter_;
    VectorAnimation* animation_;
};

}  // namespace quillane
