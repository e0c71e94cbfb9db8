#pragma once

#include "ui/quillane/ui/tutorial/coachmark_overlay.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace quillane {

class CoachmarkConductor;

// Makes an existing widget the target of a coachmark for as long as it lives (it is one of the
// widget's children). The element's box in the window, grown by the padding, is the hole; any
// move or resize of the element or of an ancestor (a scroll included) measures it again once the
// frame is laid out. Hidden or destroyed, the target is removed (which cancels the tutorial when
// its coachmark is current); shown again, it is added again. The conductor is the one above the
// element at creation, or, for an element placed later, once it is placed; without one the
// target does nothing.
class CoachmarkTarget final : public QObject {
    Q_OBJECT
public:
    CoachmarkTarget(QWidget* element, CoachmarkKey coachmark, CoachmarkTargetConfiguration configuration, CoachmarkCardBuilderPtr builder);
    ~CoachmarkTarget() override;

    // New parameters: the target is measured again and its builder replaced.
    void setConfiguration(CoachmarkTargetConfiguration configuration, CoachmarkCardBuilderPtr builder);
    const CoachmarkKey& coachmark() const { return coachmark_; }
    QWidget* element() const;
    // Becomes the key's target in place of another that went (see CoachmarkConductor).
    void takeOver();

private:
    void schedule();
    void sync();
    std::optional<QRectF> measure() const;

    CoachmarkKey coachmark_;
    CoachmarkTargetConfiguration configuration_;
    CoachmarkCardBuilderPtr builder_;
    QPointer<CoachmarkConductor> conductor_;
    bool registered_ = false;
    bool builderChanged_ = false;
    bool scheduled_ = false;
};

// A coachmark over the whole window (the tutorial's last card): registered while `host` is shown.
class FullscreenCoachmarkTarget final : public QObject {
    Q_OBJECT
public:
    FullscreenCoachmarkTarget(QWidget* host, CoachmarkKey coachmark, std::function<void()> onEnter, CoachmarkCardBuilderPtr builder);
    ~FullscreenCoachmarkTarget() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();

    QWidget* host_;
    CoachmarkKey coachmark_;
    std::function<void()> onEnter_;
    CoachmarkCardBuilderPtr builder_;
    QPointer<CoachmarkConductor> conductor_;
    bool registered_ = false;
    bool scheduled_ = false;
};

}  // namespace quillane
