#pragma once

#include "kit/widgets/curves.h"
#include "kit/widgets/simulation.h"

namespace zyn {

// A curve that owns one spring simulation (mass 1, stiffness 405, damping 27, from 0 to 1 at
// rest): transform(t) is its position after t seconds, with the ends fixed at 0 and 1. Over an
// animation longer than a second the curve still spans one simulated second.
class SpringCurve final : public kit::Curve::Function {
public:
    SpringCurve();
    double transform(double t) const override;

private:
    kit::SpringSimulation simulation_;
};

namespace QuillaneCurves {
// The shared spring curve, created on first use.
const kit::Curve& spring01();
// The ease of a control's colour changes (background, foreground, border): cubic 0.24, 0.22,
// 0.13, 1.
const kit::Curve& colorChange();
// The ease of a control's press feedback (a button's scale, a checkbox's mark): cubic 0.74,
// 0.08, 0.25, 0.93.
const kit::Curve& press();
}  // namespace QuillaneCurves

}  // namespace zyn
