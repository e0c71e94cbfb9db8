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
}  // namespace QuillaneCurves

}  // namespace zyn
