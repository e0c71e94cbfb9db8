#pragma once

#include "kit/widgets/animation_driver.h"
#include "kit/widgets/text_style.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace kit {
class Timer;
}

namespace zyn {

// A loading placeholder: the child (grey shapes) takes its space from the start but shows only
// after `delayMs`, then under a shimmer: a highlight sweeping left to right every 1500 ms over
// the shapes (base `fill`, highlight `fillStrong` at 0.2 in a light theme, 0.15 in a dark one).
class GhostTown final : public QWidget {
    Q_OBJECT
public:
    GhostTown(QWidget* child, std::int64_t delayMs, QWidget* parent = nullptr);
    ~GhostTown() override;
    void setDelay(std::int64_t delayMs);
    bool isShown() const { return visible_; }
    double shimmerPhase() const { return driver_ ? driver_->value() : 0; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void startTimer();
    void becomeVisible();

    QPointer<QWidget> child_;
    std::int64_t delayMs_;
    bool visible_ = false;
    std::shared_ptr<kit::Timer> timer_;
    std::unique_ptr<kit::AnimationDriver> driver_;
    class ShimmerEffect* effect_;
};

enum class GhostShape { rectangle, circle };

// A grey shape (textPrimary; under the shimmer only its outline shows): rectangles round their
// corners by 16, circles are round.
class GhostTownBox final : public QWidget {
    Q_OBJECT
public:
    GhostTownBox(QSizeF size, GhostShape shape, QWidget* parent = nullptr);
    QSize sizeHint() const override { return size_.toSize(); }
    GhostShape shape() const { return shape_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF size_;
    GhostShape shape_;
};

// A rectangle of the size the text would take in its style (one line per explicit line break).
GhostTownBox* ghostTownText(const QString& text, const kit::TextStyle& style, QWidget* parent = nullptr);

// The small accent label: 24 high, purple at 10 % behind, 8 at the sides, metadataSingle text
// in purple.
class ZynPill final : public QWidget {
    Q_OBJECT
public:
    explicit ZynPill(QString text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// Gives a row's leading or trailing element the height of the row's first line: at least 24
// high (compact) or 30, as tall as the child when taller, the child centred vertically.
class OffsetBox final : public QWidget {
    Q_OBJECT
public:
    OffsetBox(QWidget* child, bool compact, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
    bool compact_;
};

}  // namespace zyn
