#pragma once

#include "kit/widgets/animation_driver.h"
#include "kit/widgets/curves.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace quillane {

// Shows or hides its child with an animated change of size along one axis, optionally fading
// it, and (collapseToNothing) dropping it from the layout when fully closed. It starts in the
// state it is created with; a change of `expand` turns the animation around from wherever it
// is, without a jump.
class ExpandedSection final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        bool expand = false;
        Qt::Orientation axis = Qt::Vertical;
        std::int64_t durationMs = 200;
        kit::Curve curve;
        bool fade = false;
        bool collapseToNothing = true;
        // Where the child sits while only part of it shows: the edge kept in view.
        Qt::Alignment alignment = Qt::AlignBottom | Qt::AlignLeft;
    };

    ExpandedSection(Props props, QWidget* child, QWidget* parent = nullptr);
    ~ExpandedSection() override;

    void setProps(Props props);
    const Props& props() const { return props_; }
    QWidget* child() const { return child_; }
    // The size factor now (0 closed, 1 open).
    double sizeFactor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTick();
    void placeChild();
    QSize naturalSize() const;

    Props props_;
    QPointer<QWidget> child_;
    bool createdOpen_;
    std::unique_ptr<kit::AnimationDriver> driver_;
};

}  // namespace quillane
