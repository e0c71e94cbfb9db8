#pragma once

#include "kit/widgets/animation_driver.h"
#include "kit/widgets/curves.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class QScrollBar;

#include <memory>
#include <optional>

namespace kit {

// The thin round thumb of a page's scroll bar: faint black on a light page, faint white on a dark one.
QColor thinScrollBarThumb(bool dark);
// Draws `bar` as a thin round thumb of `thumb` (stronger under the pointer) on no track and no
// arrows, instead of the platform's bar (light even on a dark page).
void styleThinScrollBar(QScrollBar& bar, const QColor& thumb);

// A scroll offset within [0, maxExtent]: jumps and animations notify, corrections move
// silently (a layout that shifted the content keeps what was shown in place).
class ScrollPosition final : public QObject {
    Q_OBJECT
public:
    explicit ScrollPosition(QWidget* owner);

    double pixels() const { return pixels_; }
    double maxExtent() const { return max_; }
    // The length of the view along its axis.
    double viewportExtent() const { return viewport_; }
    // What a layout of the view found; clamps the offset silently.
    void setExtents(double maxExtent, double viewportExtent);
    void jumpTo(double pixels);
    void animateTo(double pixels, std::int64_t durationMs, Curve curve = curves::easeInOut());
    void correctBy(double delta);
    bool isAnimating() const { return driver_->isAnimating(); }

signals:
    void changed();
    // The first layout gave the extents, or a later one changed them (the content or the view
    // was laid out anew); the offset may have been clamped with them. A content that fits
    // reports once too, with a maximum extent of 0.
    void metricsChanged();

private:
    void set(double pixels, bool notify);

    std::unique_ptr<AnimationDriver> driver_;
    double pixels_ = 0, max_ = 0;
    double viewport_ = -1;  // -1 until the first layout
    double from_ = 0, to_ = 0;
};

enum class ScrollAxis { vertical, horizontal };

// What a scrolling view offers to the widgets inside it: bring a rectangle of a descendant into
// view. Implemented by the box scroll view (and by the large list's viewport).
class Revealer {
public:
    virtual ~Revealer() = default;
    // Scrolls so that `rect` (in `descendant`'s coordinates) is visible: not at all when it is,
    // else the least move (its leading edge to the start when it lies before, its trailing
    // edge to the end when after). Animated when durationMs > 0.
    virtual void reveal(QWidget* descendant, const QRectF& rect, std::int64_t durationMs) = 0;
};

// A scrolling view that answers where its offset must be for a descendant's rectangle to show at
// a given alignment: 0 puts its leading edge at the start of the view, 1 its trailing edge at
// the end, values between move it along the free space (the offset is not clamped).
class ScrollableView {
public:
    virtual ~ScrollableView() = default;
    virtual ScrollPosition& scrollPosition() = 0;
    // Null when `descendant` is not inside the view's content.
    virtual std::optional<double> offsetToReveal(const QWidget* descendant, const QRectF& rect,
                                                 double alignment) const = 0;
    // The nearest scrolling view around `widget`, or null.
    static ScrollableView* nearest(const QWidget* widget);
};

// Reveals `rect` of `widget` in every scrolling view around it, innermost first, so nested
// views reveal outward.
void revealInAncestors(QWidget* widget, QRectF rect, std::int64_t durationMs = 0);

// A scroll view of one box child along one axis, under the scroll behaviour around it (see
// scroll_behavior.h: clamping, no overscroll indicator): the content
// takes its size hint along the axis (at least the view's) and the view's extent across it.
class BoxScrollView final : public QWidget, public Revealer, public ScrollableView {
    Q_OBJECT
public:
    explicit BoxScrollView(ScrollAxis axis, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    ScrollAxis axis() const { return axis_; }
    ScrollPosition& position() { return *position_; }
    void reveal(QWidget* descendant, const QRectF& rect, std::int64_t durationMs) override;
    ScrollPosition& scrollPosition() override { return *position_; }
    std::optional<double> offsetToReveal(const QWidget* descendant, const QRectF& rect, double alignment) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();

    ScrollAxis axis_;
    QPointer<QWidget> content_;
    ScrollPosition* position_;
};

}  // namespace kit
