/*
 * Solves the damped spring equation once, in the constructor, and evaluates the solution at any
 * time without stepping. The sign of the discriminant picks the case, and the constants are chosen
 * so that x(0) is the start and dx(0) the given velocity. x(), dx() and isDone() then only read
 * them.
 */
#include "kit/widgets/simulation.h"

#include <cmath>

namespace kit {

SpringSimulation::SpringSimulation(SpringDescription spring, double start, double end,
                                   double velocity, double tolerance)
    : end_(end), tolerance_(tolerance) {
    const double distance = start - end;
    // The default spring gives 100 - 400 = -300, so it is under-damped, with r1_ = -5 and w_ about
    // 8.66.
    const double cmk = spring.damping * spring.damping - 4 * spring.mass * spring.stiffness;
    if (cmk == 0) {
        kind_ = Kind::critical;
        r1_ = -spring.damping / (2 * spring.mass);
        c1_ = distance;
        c2_ = velocity - r1_ * distance;
    } else if (cmk > 0) {
        kind_ = Kind::over;
        r1_ = (-spring.damping - std::sqrt(cmk)) / (2 * spring.mass);
        r2_ = (-spring.damping + std::sqrt(cmk)) / (2 * spring.mass);
        // Solves c1_ + c2_ = distance together with c1_ * r1_ + c2_ * r2_ = velocity.
        c2_ = (velocity - r1_ * distance) / (r2_ - r1_);
        c1_ = distance - c2_;
    } else {
        kind_ = Kind::under;
        w_ = std::sqrt(-cmk) / (2 * spring.mass);
        r1_ = -spring.damping / (2 * spring.mass);
        c1_ = distance;
        c2_ = (velocity - r1_ * distance) / w_;
    }
}

double SpringSimulation::x(double t) const {
    switch (kind_) {
    case Kind::critical: return end_ + (c1_ + c2_ * t) * std::exp(r1_ * t);
    case Kind::over: return end_ + c1_ * std::exp(r1_ * t) + c2_ * std::exp(r2_ * t);
    case Kind::under:
        return end_ + std::exp(r1_ * t) * (c1_ * std::cos(w_ * t) + c2_ * std::sin(w_ * t));
    }
    return end_;
}

// The time derivative of x() case by case, so a change to one must be made in the other.
double SpringSimulation::dx(double t) const {
    switch (kind_) {
    case Kind::critical: {
        const double power = std::exp(r1_ * t);
        return r1_ * (c1_ + c2_ * t) * power + c2_ * power;
    }
    case Kind::over: return c1_ * r1_ * std::exp(r1_ * t) + c2_ * r2_ * std::exp(r2_ * t);
    case Kind::under: {
        const double power = std::exp(r1_ * t);
        const double cosine = std::cos(w_ * t);
        const double sine = std::sin(w_ * t);
        return power * (c2_ * w_ * cosine - c1_ * w_ * sine) + r1_ * power * (c2_ * sine + c1_ * cosine);
    }
    }
    return 0;
}

bool SpringSimulation::isDone(double t) const {
    // Both tests are needed: an under-damped spring passes the end at speed, and stands still for
    // an instant at each turning point away from it.
    return std::abs(x(t) - end_) < tolerance_ && std::abs(dx(t)) < tolerance_;
}

}  // namespace kit
