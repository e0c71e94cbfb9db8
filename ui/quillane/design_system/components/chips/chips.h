#pragma once

#include "kit/widgets/animated_value.h"
#include "kit/widgets/interaction.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillane {

class CachedImage;

// A selectable chip of the cover and icon pickers: a 1.5-pixel textPrimary frame while
// selected, hovered or pressed (60 ms, cubic 0.24, 0.22, 0.13, 1.0), scaled to 0.95 while
// pressed (50 ms). Click, Space and Enter activate.
class ChipBase : public QWidget {
    Q_OBJECT
public:
    const kit::InteractionState& state() const { return interaction_->state(); }
    QColor shownBorder() const { return border_.value(); }
    double shownScale() const { return scale_.value(); }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

protected:
    ChipBase(bool isSelected, std::function<void()> onPressed, double radius, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    // Paints the content inside the 2.5-pixel padding (the painter already scaled).
    virtual void paintContent(QPainter& painter, const QRectF& box) = 0;
    double radius() const { return radius_; }

private:
    void applyState();

    bool selected_;
    double radius_;
    kit::ButtonInteraction* interaction_;
    kit::AnimatedValue<QColor> border_;
    kit::AnimatedValue<double> scale_;
};

// An emoji in a 32-pixel circle of `fill` (font size 18, a thin space before it), in a round chip.
class EmojiChip final : public ChipBase {
    Q_OBJECT
public:
    EmojiChip(QString emoji, bool isSelected, std::function<void()> onPressed, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {37, 37}; }

protected:
    void paintContent(QPainter& painter, const QRectF& box) override;

private:
    QString emoji_;
};

// An image thumbnail (40 × 40, covering, radius 12) through the image cache, in a chip of radius 16.
class ThumbnailChip final : public ChipBase {
    Q_OBJECT
public:
    ThumbnailChip(QString url, bool isSelected, std::function<void()> onPressed, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {45, 45}; }
    CachedImage* image() const { return image_; }

protected:
    void paintContent(QPainter& painter, const QRectF& box) override;

private:
    CachedImage* image_;
};

// A size × size circle (6 and `purple` when not given).
class Dot final : public QWidget {
    Q_OBJECT
public:
    explicit Dot(std::optional<double> size = std::nullopt, std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
    double dotSize() const { return size_; }
    QColor dotColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    std::optional<QColor> color_;
};

// The notification dot of task checkboxes: a 6 × 6 circle.
class NotificationDot final : public QWidget {
    Q_OBJECT
public:
    explicit NotificationDot(QColor color, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {6, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

}  // namespace quillane
