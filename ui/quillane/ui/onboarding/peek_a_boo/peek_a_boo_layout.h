#pragma once

// The peek-a-boo layout as views: a panel kept behind the content at the top or the bottom of
// its area comes into view while the content steps aside (on the desktop: 64 in from both
// sides, shrunk to 0.9 about its centre, slid by the panel's height and 0.05 of its own, with
// rounded corners and a shadow); a press on the stepped-aside content brings it back.
#include "ui/quillane/ui/onboarding/peek_a_boo/peek_a_boo_state.h"

#include "kit/widgets/animated_value.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace quillane {

class PeekABooLayout final : public QWidget {
    Q_OBJECT
public:
    using SlotBuilder = std::function<QWidget*(QWidget* parent)>;
    struct Props {
        SlotBuilder topSlotBuilder;
        SlotBuilder bottomSlotBuilder;
        QWidget* child = nullptr;  // the moving content, taken over
        DesktopPeekABooValues values;
    };
    explicit PeekABooLayout(Props props, QWidget* parent = nullptr);
    ~PeekABooLayout() override;

    // The nearest layout around `widget`; a StateError without one.
    static PeekABooLayout& of(const QWidget* widget);

    PeekABooController& controller() const { return *controller_; }
    const PeekABooState& state() const { return controller_->state(); }
    // The content's rectangle as shown now, and its shown scale and corner radius.
    QRectF shownContentRect() const;
    double shownScale() const { return scale_.value(); }
    double shownRadius() const { return radius_.value(); }
    QWidget* panel(PeekABooLayoutSlot slot) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void onStateChanged();
    void relayout();
    void reportHeight();

    Props props_;
    std::unique_ptr<PeekABooController> controller_;
    QPointer<QWidget> panels_[2];
    std::optional<double> reported_[2];
    QWidget* content_ = nullptr;
    QWidget* catcher_ = nullptr;
    kit::AnimatedValue<double> inset_;
    kit::AnimatedValue<double> slide_;
    kit::AnimatedValue<QPointF> offset_;
    kit::AnimatedValue<double> scale_;
    kit::AnimatedValue<double> radius_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
