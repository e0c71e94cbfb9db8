/*
 * Supplies shared easing curves, each built on its first call and returned by reference
 * afterwards.
 */
#include "ui/zyn_design/src/theme/quillane_curves.h"

#include <memory>

namespace zyn {

SpringCurve::SpringCurve() : simulation_({1, 405, 27}, 0, 1, 0) {}

double SpringCurve::transform(double t) const {
    // Pins both ends, so the curve starts at exactly 0 and lands on exactly 1 whatever the
    // simulation gives there.
    if (t == 0) return 0;
    if (t == 1) return 1;
    return simulation_.x(t);
}

const kit::Curve& QuillaneCurves::spring01() {
    static const kit::Curve curve = kit::Curve::fromFunction(std::make_shared<SpringCurve>());
    return curve;
}

const kit::Curve& QuillaneCurves::colorChange() {
    static const kit::Curve curve = kit::Curve::cubic(0.24, 0.22, 0.13, 1.0);
    return curve;
}

const kit::Curve& QuillaneCurves::press() {
    static const kit::Curve curve = kit::Curve::cubic(0.74, 0.08, 0.25, 0.93);
    return curve;
}

}  // namespace zyn
