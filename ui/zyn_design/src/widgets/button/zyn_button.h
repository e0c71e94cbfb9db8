#pragma once

#include "kit/widgets/animated_value.h"
#include "kit/widgets/interaction.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QMarginsF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace zyn {

class ZynTooltip;

// The box constraints of a button: fixed sizes where given (an infinite or NaN axis of the
// fixed size leaves that axis to the minimum), else the minimum and maximum sizes.
struct BoxConstraints {
    double minWidth = 0, minHeight = 0;
    double maxWidth = std::numeric_limits<double>::infinity();
    double maxHeight = std::numeric_limits<double>::infinity();
    QSizeF constrain(QSizeF size) const;
    friend bool operator==(const BoxConstraints&, const BoxConstraints&) = default;
};

// The standard push button: a rounded, padded box whose colours, border and text style follow
// the style per interaction state, with a press scale, a disabled opacity, an optional tooltip
// and an enlarged hit target. Its content is painted by the button (an icon and/or a label:
// the with-icon form), or is a child widget laid out inside the box.
class ZynButton final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::function<void()> onPressed;  // none: disabled
        // Content painted by the button: the with-icon form has `icon`, optionally a label.
        QString label;
        std::optional<QuillaneIconData> icon;
        std::optional<double> spaceInBetween;   // between icon and label (6)
        std::optional<QMarginsF> contentPadding;  // the with-icon content's own padding
        std::optional<QMarginsF> padding;  // none: 12 (desktop) / 14 (mobile) left and right
        double borderRadius = 999;
        ZynButtonStylePtr style;  // none: plain contained
        std::optional<QSizeF> minSize, maxSize, fixedSize, hitTargetSize;
        std::optional<QMarginsF> hitTargetPadding;
        std::optional<QString> tooltip;
        std::optional<double> tooltipOffset;
        std::optional<bool> tooltipPreferBelow;
        double animationScale = 0.95;
        std::optional<double> disabledOpacity;
        // A label-only button's new label cross-fades from the one shown over this many
        // milliseconds while the box's width follows from the old label's to the new one's
        // (none: at once).
        std::optional<std::int64_t> labelChangeMs;
    };

    explicit ZynButton(Props props, QWidget* parent = nullptr);
    ~ZynButton() override;

    void setProps(Props props);
    const Props& props() const { return props_; }
    // Content other than the painted icon and label: laid out centred inside the box.
    void setChild(QWidget* child);
    // Gives the child widget back to the caller (unparented, hidden); null without one.
    QWidget* takeChild();

    const InteractionState& state() const { return interaction_->state(); }
    QRectF boxRect() const;  // the box, in widget coordinates (before the press scale)
    double shownScale() const { return scale_.value(); }
    double shownOpacity() const { return opacity_.value(); }
    QColor shownBackground() const { return background_.value(); }
    QColor shownForeground() const { return foreground_.value(); }
    // The label fading out while a label change runs, else empty.
    const QString& fadingLabel() const { return fadingLabel_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static BoxConstraints resolveConstraints(const Props& props);
    static double resolveDisabledOpacity(const ZynButtonStyle& style);
    // The with-icon content's padding: given, else none without a label, else 10 left and 12
    // right (desktop) / 12 and 14 (mobile).
    static QMarginsF resolveContentPadding(const Props& props);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyState(bool animate);
    QSizeF contentSize() const;
    QSizeF labelSize(const QString& label) const;
    // The box, its border and its content at full opacity (paintEvent fades them together).
    void paintContent(QPainter& painter) const;
    void paintLabel(QPainter& painter, const QString& label, const QRectF& box, double opacity) const;
    QSizeF boxSize() const;
    ZynButtonStylePtr style() const;

    Props props_;
    kit::ButtonInteraction* interaction_;
    QPointer<QWidget> child_;
    kit::AnimatedValue<QColor> background_, foreground_, border_;
    kit::AnimatedValue<double> scale_, opacity_;
    QString fadingLabel_;
    // 0: the fading label shows, 1: the new one; none before the first label change.
    std::unique_ptr<kit::AnimatedValue<double>> labelChange_;
    QPointer<ZynTooltip> tooltip_;
};

}  // namespace zyn
