#pragma once

#include "kit/widgets/animation_driver.h"
#include "kit/widgets/color_math.h"
#include "kit/widgets/curves.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

namespace kit {

inline double lerpValue(double a, double b, double t) { return a + (b - a) * t; }
inline QColor lerpValue(const QColor& a, const QColor& b, double t) { return lerpColor(a, b, t); }
inline QPointF lerpValue(const QPointF& a, const QPointF& b, double t) { return a + (b - a) * t; }
inline QSizeF lerpValue(const QSizeF& a, const QSizeF& b, double t) { return a + (b - a) * t; }
inline QRectF lerpValue(const QRectF& a, const QRectF& b, double t) {
    return QRectF(lerpValue(a.topLeft(), b.topLeft(), t), lerpValue(a.size(), b.size(), t));
}

// An implicitly animated value: the first target shows at once; every later, different target
// animates from the value shown now (wherever a running animation has got to) over the
// duration along the curve. `onChange` runs whenever the shown value changes (typically it
// calls update() on the owner).
template <class T>
class AnimatedValue {
public:
    AnimatedValue(QWidget* owner, std::int64_t durationMs, Curve curve = {},
                  std::function<void()> onChange = {})
        : durationMs_(durationMs), curve_(std::move(curve)), onChange_(std::move(onChange)),
          driver_(std::make_unique<AnimationDriver>(owner, AnimationDriver::Options{1000, -1, 0, 1, 1})) {
        driver_->addListener([this] {
            if (onChange_) onChange_();
        });
    }

    void setDurationMs(std::int64_t ms) { durationMs_ = ms; }
    void setCurve(Curve curve) { curve_ = std::move(curve); }
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // Moves towards `target` (see the class comment); equal targets change nothing.
    void setTarget(const T& target) {
        if (!to_) {
            from_ = target;
            to_ = target;
            return;
        }
        if (*to_ == target) return;
        from_ = value();
        to_ = target;
        driver_->setValue(0);
        driver_->animateTo(1, durationMs_);
        if (durationMs_ <= 0 && onChange_) onChange_();
    }
    // Shows `value` at once, ending any animation.
    void jumpTo(const T& value) {
        from_ = value;
        to_ = value;
        driver_->setValue(1);
    }

    T value() const {
        if (!to_) return T{};
        const double t = curve_.transform(driver_->value());
        if (t >= 1 && !driver_->isAnimating()) return *to_;
        return lerpValue(*from_, *to_, t);
    }
    const T& target() const { return *to_; }
    bool hasValue() const { return to_.has_value(); }
    bool isAnimating() const { return driver_->isAnimating(); }

private:
    std::int64_t durationMs_;
    Curve curve_;
    std::function<void()> onChange_;
    std::optional<T> from_, to_;
    std::unique_ptr<AnimationDriver> driver_;
};

}  // namespace kit
