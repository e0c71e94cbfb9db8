#pragma once

#include "kit/widgets/animation_driver.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

class QWidget;

namespace kit {
class TransformEffect;
}

namespace zyn {

// The opening and closing animation of an overlay route: a driver on the content's window
// frames that runs forward as soon as it is made and backwards when the route closes. `apply`
// receives the driver's value on every change and whether the route is closing; once fully
// open it is called with (1, false) so it can drop its effects. Owned by the content.
class RouteTransition final : public QObject {
public:
    using Apply = std::function<void(double value, bool closing)>;
    RouteTransition(QWidget* content, std::int64_t forwardMs, std::int64_t reverseMs, Apply apply);

    // For OverlayHost::RouteOptions::closeTransition: runs the driver back to 0 from wherever it
    // is, then lets the host delete the content.
    static std::function<void(std::function<void()>)> closer(RouteTransition* transition);

    // The transform effect a transition draws `widget` through at `value`: none once the route
    // is fully open (removed, null answered), else the widget's own, made when missing.
    static kit::TransformEffect* effectFor(QWidget* widget, double value, bool closing);

    double value() const { return driver_.value(); }
    bool closing() const { return closing_; }

private:
    void close(std::function<void()> finished);

    Apply apply_;
    kit::AnimationDriver driver_;
    bool closing_ = false;
    std::function<void()> finished_;
};

}  // namespace zyn
