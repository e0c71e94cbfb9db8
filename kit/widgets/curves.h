#pragma once

#include <QEasingCurve>
#include <QPointF>

#include <memory>

namespace kit {

// A mapping of animation progress t in [0, 1] to a curved progress, with transform(0) = 0 and
// transform(1) = 1. Cubic Béziers evaluate through QEasingCurve's Bézier spline; other curves
// (springs) are any callable kept behind a shared pointer, since QEasingCurve's custom type takes
// only a bare function pointer.
class Curve {
public:
    class Function {
    public:
        virtual ~Function() = default;
        virtual double transform(double t) const = 0;
    };

    Curve() = default;  // linear
    static Curve cubic(double x1, double y1, double x2, double y2);
    static Curve fromFunction(std::shared_ptr<const Function> function);

    double transform(double t) const;
    bool isLinear() const { return !cubic_ && !function_; }

    // Curves compare by their control points, or by the identity of their function.
    friend bool operator==(const Curve& a, const Curve& b);

private:
    std::shared_ptr<const QEasingCurve> cubic_;
    std::shared_ptr<const Function> function_;
    double points_[4] = {0, 0, 1, 1};
};

// Named curves, with the control points of their CSS namesakes.
namespace curves {
Curve linear();
Curve ease();           // (0.25, 0.1, 0.25, 1)
Curve easeIn();         // (0.42, 0, 1, 1)
Curve easeOut();        // (0, 0, 0.58, 1)
Curve easeInOut();      // (0.42, 0, 0.58, 1)
Curve easeInOutCubic(); // (0.645, 0.045, 0.355, 1)
// Overshoots and settles like a released spring: 2^(-10t) * sin((t - p/4) * 2pi / p) + 1, for
// the oscillation period p (in units of t).
Curve elasticOut(double period = 0.4);
}  // namespace curves

}  // namespace kit
