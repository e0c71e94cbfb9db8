/*
 * Passes the driver's value on to apply_ and, when closing, holds the caller's finished callback
 * until the driver has run back to 0.
 */
#include "ui/zyn_design/src/widgets/popovers/route_transition.h"

#include "kit/widgets/transform_effect.h"

#include <QWidget>

namespace zyn {

RouteTransition::RouteTransition(QWidget* content, std::int64_t forwardMs, std::int64_t reverseMs, Apply apply)
    : QObject(content), apply_(std::move(apply)), driver_(content, kit::AnimationDriver::Options{forwardMs, reverseMs}) {
    driver_.addListener([this] { apply_(driver_.value(), closing_); });
    driver_.addStatusListener([this](kit::AnimationStatus status) {
        if (status == kit::AnimationStatus::completed && !closing_) apply_(1.0, false);
        if (status == kit::AnimationStatus::dismissed && closing_ && finished_) {
            // Moved out before the call, because finished may delete the content and this object
            // with it.
            auto finished = std::move(finished_);
            finished_ = {};
            finished();
        }
    });
    // Puts the content in its starting state before the first frame of the run.
    apply_(0.0, false);
    driver_.forward();
}

std::function<void(std::function<void()>)> RouteTransition::closer(RouteTransition* transition) {
    // The content can be deleted before the closer is called; finished then runs at once.
    QPointer<RouteTransition> guard(transition);
    return [guard](std::function<void()> finished) {
        if (guard) guard->close(std::move(finished));
        else finished();
    };
}

kit::TransformEffect* RouteTransition::effectFor(QWidget* widget, double value, bool closing) {
    auto* effect = qobject_cast<kit::TransformEffect*>(widget->graphicsEffect());
    if (value >= 1.0 && !closing) {
        if (effect) widget->setGraphicsEffect(nullptr);
        return nullptr;
    }
    if (!effect) {
        effect = new kit::TransformEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    return effect;
}

void RouteTransition::close(std::function<void()> finished) {
    closing_ = true;
    // Full opening dropped the effects, so they are restored before the reverse run starts.
    apply_(driver_.value(), true);
    // Nothing is left to run back, so finished does not wait for a status change.
    if (driver_.value() <= 0.0) {
        finished();
        return;
    }
    finished_ = std::move(finished);
    driver_.reverse();
}

}  // namespace zyn
