#pragma once

#include "kit/widgets/animated_value.h"
#include "kit/widgets/animation_driver.h"
#include "kit/widgets/interaction.h"

#include <QMarginsF>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zyn {

// The notch cut for an indicator, by its diameter.
enum class IndicatorCutout { dot, plusIcon };
double cutoutDiameter(IndicatorCutout cutout);

// The box of `size` minus a circle of diameter d centred at (size − d/2 + 2, d/2 − 2).
QPainterPath checkboxNotchClip(double size, double diameter);

// The task checkbox: a rounded square that fills with the accent red and springs its check mark
// in when checked; unchecked it may carry an indicator at its top-right corner, in a notch cut
// from the box. It keeps no value: a tap (the first of a series) reports onChanged(!value).
class ZynCheckbox final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        bool value = false;
        std::function<void(bool)> onChanged;  // none: inert
        double size = 20;
        double iconSize = 16;
        double borderWidth = 1.5;
        std::optional<double> borderRadius;  // 8
        QMarginsF padding;
        QWidget* indicator = nullptr;  // taken over; shown at the top-right while unchecked
        std::optional<IndicatorCutout> indicatorCutout;
        bool isDraft = false;
    };

    explicit ZynCheckbox(Props props, QWidget* parent = nullptr);
    ~ZynCheckbox() override;
    void setProps(Props props);

    double markScale() const { return scale_->value(); }
    double markOpacity() const;
    bool isHovered() const { return interaction_->state().hovered; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeIndicator();

    Props props_;
    kit::ButtonInteraction* interaction_;
    std::unique_ptr<kit::AnimationDriver> scale_;
    std::unique_ptr<kit::AnimationDriver> opacity_;
    QPointer<QWidget> indicator_;
};

enum class ZynToggleButtonSize { small, large };

// The on/off switch: a stadium track (green on, textSecondary off) with a white knob, both
// moving along the spring curve over 888 ms; it shrinks to 0.92 while pressed.
class ZynToggleButton final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        bool isOn = false;
        std::function<void()> onToggle;
        ZynToggleButtonSize size = ZynToggleButtonSize::small;
    };
    struct Metrics {
        double width, height, knob;
        friend bool operator==(const Metrics&, const Metrics&) = default;
    };
    static Metrics metricsFor(ZynToggleButtonSize size);

    explicit ZynToggleButton(Props props, QWidget* parent = nullptr);
    ~ZynToggleButton() override;
    void setProps(Props props);
    bool isOn() const { return props_.isOn; }
    double knobLeft() const;  // of the knob's box, in track coordinates
    double shownScale() const { return scale_.value(); }
    QColor shownTrack() const { return track_.value(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();

    Props props_;
    kit::ButtonInteraction* interaction_;
    kit::AnimatedValue<double> knob_;  // 0 left, 1 right
    kit::AnimatedValue<QColor> track_;
    kit::AnimatedValue<double> scale_;
};

}  // namespace zyn
