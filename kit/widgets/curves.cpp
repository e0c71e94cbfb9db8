/*
 * Builds easing curves and evaluates them. A curve carries a spline, a function or neither, which
 * means linear; the factories decide which, and transform and the comparison branch on it.
 */
#include "kit/widgets/curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit {

Curve Curve::cubic(double x1, double y1, double x2, double y2) {
    Curve curve;
    auto easing = std::make_shared<QEasingCurve>(QEasingCurve::BezierSpline);
    // The spline starts at (0, 0) and this segment ends it at (1, 1). The control points are also
    // stored as numbers, because each call allocates its own spline and equality could not rely on
    // the pointer.
    easing->addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    curve.cubic_ = std::move(easing);
    curve.points_[0] = x1;
    curve.points_[1] = y1;
    curve.points_[2] = x2;
    curve.points_[3] = y2;
    return curve;
}

Curve Curve::fromFunction(std::shared_ptr<const Function> function) {
    Curve curve;
    curve.function_ = std::move(function);
    return curve;
}

double Curve::transform(double t) const {
    // Pins both ends whatever the evaluator returns: the elastic formula with period 0.4 gives
    // about 1.001 at t = 1, so an animation would otherwise stop just off its target.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (function_) return function_->transform(t);
    if (cubic_) return cubic_->valueForProgress(t);
    return t;
}

bool operator==(const Curve& a, const Curve& b) {
    if (a.function_ || b.function_) return a.function_ == b.function_;
    // A cubic through (0, 0, 1, 1) has the same points as a default curve, so the kind must be
    // compared first.
    if (bool(a.cubic_) != bool(b.cubic_)) return false;
    return std::equal(std::begin(a.points_), std::end(a.points_), std::begin(b.points_));
}

namespace curves {
Curve linear() { return Curve(); }
Curve ease() { return Curve::cubic(0.25, 0.1, 0.25, 1.0); }
Curve easeIn() { return Curve::cubic(0.42, 0.0, 1.0, 1.0); }
Curve easeOut() { return Curve::cubic(0.0, 0.0, 0.58, 1.0); }
Curve easeInOut() { return Curve::cubic(0.42, 0.0, 0.58, 1.0); }
Curve easeInOutCubic() { return Curve::cubic(0.645, 0.045, 0.355, 1.0); }

namespace {
class ElasticOut final : public Curve::Function {
public:
    explicit ElasticOut(double period) : period_(period) {}
    double transform(double t) const override {
        const double shift = period_ / 4.0;
        // The quarter-period shift makes the sine -1 at t = 0, so the result starts at 0. With
        // period 0.4, t = 0.2 gives 0.25 * 1 + 1 = 1.25, the overshoot.
        return std::pow(2.0, -10.0 * t) * std::sin((t - shift) * (std::numbers::pi * 2.0) / period_) + 1.0;
    }

private:
    double period_;
};
}  // namespace

Curve elasticOut(double period) { return Curve::fromFunction(std::make_shared<ElasticOut>(period)); }
}  // namespace curves

}  // namespace kit
