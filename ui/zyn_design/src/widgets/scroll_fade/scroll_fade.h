#pragma once

#include "kit/widgets/scroll_view.h"
#include "ui/zyn_design/src/widgets/scroll_fade/scroll_hints.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace zyn {

// Fades a scroll view's content out over `fadeExtent` at each edge beyond which it can still
// scroll. The view's subtree does not paint itself on screen: this widget renders it into a layer
// in its own paint, cuts the fades out of the layer (destination-out) and draws the layer, so no
// graphics effect is nested inside whatever effect wraps it. Nothing fades until the view has
// reported its metrics or offset once; the view's notifications still reach everyone else.
class ScrollFade final : public QWidget {
    Q_OBJECT
public:
    ScrollFade(kit::BoxScrollView* child, double fadeExtent, QWidget* parent = nullptr);

    kit::BoxScrollView* child() const { return child_; }
    ScrollFadeState state() const { return state_; }
    kit::ScrollAxis axis() const { return axis_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    void setMetrics(const ScrollHintMetrics& metrics);
    void readMetrics();

    QPointer<kit::BoxScrollView> child_;
    double fadeExtent_;
    ScrollFadeState state_;
    kit::ScrollAxis axis_ = kit::ScrollAxis::vertical;
    bool rendering_ = false;
    bool paintedThisPass_ = false;
};

// Turns a scroll view's offset into two overflow lengths (see scrollViewOverflow) and reports
// them whenever either changes; before the view reports anything they are 1 and
// `initialRightOverflow`.
class ScrollViewOverflow final : public QObject {
    Q_OBJECT
public:
    struct Props {
        double maxOverflow = 80;
        double overflowInset = 0;
        double initialRightOverflow = 80;
    };
    ScrollViewOverflow(kit::BoxScrollView* view, Props props);

    ScrollOverflow overflow() const { return overflow_; }

signals:
    void overflowChanged(double left, double right);

private:
    void read();

    QPointer<kit::BoxScrollView> view_;
    Props props_;
    ScrollOverflow overflow_;
};

// A child with two strips over its left and right edges, full height, letting pointers through:
// each as wide as its extent, from `color` at alpha extent ÷ maxExtent at the edge to clear inside.
class GradientOverflow final : public QWidget {
    Q_OBJECT
public:
    GradientOverflow(QWidget* child, double maxExtent, QColor color, QWidget* parent = nullptr);

    void setExtents(double left, double right);
    double leftExtent() const { return left_; }
    double rightExtent() const { return right_; }
    // The strips' rectangles in this widget's coordinates.
    QRectF leftStrip() const;
    QRectF rightStrip() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Strips;
    QWidget* child_;
    Strips* strips_;
    double maxExtent_;
    QColor color_;
    double left_ = 1, right_ = 1;

    friend class Strips;
};

// A horizontal scroll view of `content` whose hidden ends are tinted by a gradient overflow fed
// from the view's offset: the coachmark's row of suggestion buttons and the toolbars' rows.
GradientOverflow* makeGradientOverflowRow(QWidget* content, ScrollViewOverflow::Props overflow, QColor color,
                                          QWidget* parent = nullptr);

}  // namespace zyn
