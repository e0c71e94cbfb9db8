#pragma once

#include "kit/widgets/animated_value.h"
#include "kit/widgets/interaction.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QMarginsF>
#include <QPixmap>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

namespace kit {
class TapListener;
class TransformEffect;
}  // namespace kit

namespace zyn {

class ZynTooltip;

// A round icon button: a circle in the style's background and border (changes over 60 ms) with
// the icon centred inside the padding, in the foreground colour; it shrinks to 0.95 while
// pressed. Without onPressed it is disabled.
class ZynIconButton final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QuillaneIconData icon;
        std::function<void()> onPressed;  // none: disabled
        QSizeF size{32, 32};
        // Adjusts the icon's size or colour per state.
        std::function<IconThemeData(const InteractionState&, IconThemeData)> iconThemeOverride;
        std::optional<QString> tooltip;
        std::optional<double> iconSize;     // 20
        std::optional<QMarginsF> padding;   // 6 on every side
        ZynButtonStylePtr style;            // none: the icon style's text variant
    };

    explicit ZynIconButton(Props props, QWidget* parent = nullptr);
    ~ZynIconButton() override;
    void setProps(Props props);
    const Props& props() const { return props_; }

    const InteractionState& state() const { return interaction_->state(); }
    // The icon defaults in force for the current state (after the override).
    IconThemeData iconDefaults() const;
    QColor shownBackground() const { return background_.value(); }
    QColor shownBorder() const { return border_.value(); }
    double shownScale() const { return scale_.value(); }
    ZynTooltip* tooltip() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyState(bool animate);
    ZynButtonStylePtr style() const;

    Props props_;
    kit::ButtonInteraction* interaction_;
    kit::AnimatedValue<QColor> background_, border_;
    kit::AnimatedValue<double> scale_;
    QPointer<ZynTooltip> tooltip_;
};

// Press feedback for a subtree: while a press that went down inside it is held, the child
// shrinks to `scale` (over 80 ms along cubic (0.74, 0.08, 0.25, 0.93)) and grows back at the
// release. It only watches: the press still reaches the buttons inside.
class Tactile final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        double scale = 0.96;
        std::int64_t durationMs = 80;
        bool enabled = true;
    };
    Tactile(QWidget* child, Props props, QWidget* parent = nullptr);
    ~Tactile() override;
    void setProps(Props props);
    QWidget* child() const { return child_; }
    bool isPressed() const { return pressed_; }
    double shownScale() const { return scale_.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setPressed(bool pressed);
    void applyScale();

    Props props_;
    QWidget* frame_;
    QPointer<QWidget> child_;
    kit::TapListener* listener_;
    kit::AnimatedValue<double> scale_;
    QPointer<kit::TransformEffect> effect_;
    bool pressed_ = false;
};

// The icon or label button of page-card toolbars. Inside a toolbar that is expanded (the tall
// cover header) and not collapsed it uses the adaptive icon style with `adaptiveColor`, else the
// icon style of `variant` (contained); a change of mode cross-fades the two forms over 80 ms.
class ToolbarButton final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::optional<QuillaneIconData> icon;
        QWidget* child = nullptr;  // taken over; shown instead of the icon (a "Done" label)
        std::function<void()> onPressed;
        std::optional<QString> tooltip;
        std::optional<double> tooltipOffset;
        bool absorbContentPointer = true;
        std::optional<ZynButtonVariant> variant;  // contained
        std::optional<QColor> adaptiveColor;
    };
    // The button's height and the height of its tap area.
    static double toolbarButtonSize();
    static double toolbarButtonTapArea();

    explicit ToolbarButton(Props props, QWidget* parent = nullptr);
    ~ToolbarButton() override;
    void setProps(Props props);

    bool isAdaptive() const { return adaptive_; }
    // The button of the mode in force.
    ZynButton* activeButton() const { return adaptive_ ? adaptiveButton_ : defaultButton_; }
    // 1 once a cross-fade is over (and when none ran).
    double fadeProgress() const { return fade_.value(); }
    bool isFading() const { return !previous_.isNull(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ZynButton::Props buttonProps(bool adaptive) const;
    bool modeFromToolbar() const;
    void applyMode(bool animate);
    void onFade();

    Props props_;
    QPointer<QWidget> child_;
    ZynButton* adaptiveButton_;
    ZynButton* defaultButton_;
    bool adaptive_ = false;
    QPixmap previous_;
    kit::AnimatedValue<double> fade_;
    QPointer<kit::TransformEffect> effect_;
};

// The sidebar toggle of the top menu bar: the sidebar_toggle icon at 20 in a 32 × 32 icon-style
// text button.
class ToggleSidebarButton final : public QWidget {
    Q_OBJECT
public:
    explicit ToggleSidebarButton(std::function<void()> onPressed, QWidget* parent = nullptr);
    void setOnPressed(std::function<void()> onPressed);
    ZynButton* button() const { return button_; }
    QSize sizeHint() const override { return {32, 32}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static ZynButton::Props propsFor(std::function<void()> onPressed);
    ZynButton* button_;
};

}  // namespace zyn
