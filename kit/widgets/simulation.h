#pragma once

namespace kit {

// A motion over time in seconds: position, velocity and whether it has come to rest.
class Simulation {
public:
    virtual ~Simulation() = default;
    virtual double x(double seconds) const = 0;
    virtual double dx(double seconds) const = 0;
    virtual bool isDone(double seconds) const = 0;
};

struct SpringDescription {
    double mass = 1;
    double stiffness = 100;
    double damping = 10;
};

// A damped spring moving from `start` to `end`, solved in closed form (critically, over- and
// under-damped cases). Done once both the distance to `end` and the velocity are within the
// tolerance (0.001 each by default).
class SpringSimulation final : public Simulation {
public:
    SpringSimulation(SpringDescription spring, double start, double end, double velocity,
                     double tolerance = 0.001);

    double x(double seconds) const override;
    double dx(double seconds) const override;
    bool isDone(double seconds) const override;

private:
    enum class Kind { critical, over, under };
    Kind kind_;
    double end_;
    double tolerance_;
    double r1_ = 0, r2_ = 0, w_ = 0, c1_ = 0, c2_ = 0;
};

}  // namespace kit
