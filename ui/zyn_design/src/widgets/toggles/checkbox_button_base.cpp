/*
 * Paints a checkbox-shaped box from the flags in its props. lookFor turns props and theme into
 * colours without touching the widget, and paintEvent draws that look at the current press scale.
 * New props, theme changes and animation ticks each ask for a repaint, so the colours are worked
 * out at paint time and never stored.
 */
#include "ui/zyn_design/src/widgets/toggles/checkbox_button_base.h"

#include "kit/widgets/color_math.h"
#include "kit/widgets/paint.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_utils/host_platform.h"

#include <QPainter>

#include <cmath>

namespace zyn {

double ZynCheckboxButtonBase::boxSize() { return platformAdaptiveValue(20.0, 22.0); }
double ZynCheckboxButtonBase::markSize() { return platformAdaptiveValue(16.0, 20.0); }

ZynCheckboxButtonBase::Look ZynCheckboxButtonBase::lookFor(const Props& props, const QuillaneThemeData& theme) {
    const ColorScheme& c = theme.colorScheme();
    Look look;
    // An explicit colour wins; otherwise checked is tested before hovered, so hovering a checked
    // box leaves its colours alone.
    look.border = props.borderColor.value_or(props.isChecked ? c.green : props.isHovered ? c.fillStrong : c.fill);
    look.fill = props.fillColor.value_or(props.isChecked ? kit::withOpacity(c.green, 0.2) : c.fillSubtle);
    if (props.iconColor) {
        look.mark = props.iconColor;
    } else if (props.isChecked || props.isHovered) {
        look.mark = props.borderColor.value_or(props.isChecked ? c.green : c.fillStrong);
    }
    return look;
}

ZynCheckboxButtonBase::ZynCheckboxButtonBase(Props props, QWidget* parent)
    : QWidget(parent), props_(props),
      scale_(this, 80, kit::Curve::cubic(0.74, 0.08, 0.25, 0.93), [this] { update(); }) {
    QuillaneTheme::depend(this, [this] { update(); });
    scale_.setTarget(props_.isPressed ? 0.92 : 1.0);
}

void ZynCheckboxButtonBase::setProps(Props props) {
    // Equal props end here, so a row may pass its flags again without causing a repaint.
    if (props == props_) return;
    props_ = props;
    scale_.setTarget(props_.isPressed ? 0.92 : 1.0);
    update();
}

QSize ZynCheckboxButtonBase::sizeHint() const {
    const int side = int(std::ceil(boxSize()));
    return {side, side};
}

void ZynCheckboxButtonBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const Look look = lookFor(props_, theme);
    const double side = boxSize();
    const QRectF box(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    painter.save();
    const double scale = scale_.value();
    // Moving the centre to the origin and back makes the box shrink about its middle. The restore
    // below must stay ahead of the mark, which is drawn unscaled.
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-box.center());
    painter.fillPath(kit::roundedRectPath(box, 8), look.fill);
    const double w = 1.5;
    // A pen is centred on its path, so the path is inset by half the width, 0.75, with radius
    // 7.25. The outer edge of the stroke then meets the edge of the fill.
    painter.strokePath(kit::roundedRectPath(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), 8 - w / 2), QPen(look.border, w));
    painter.restore();
    if (look.mark) {
        const double m = markSize();
        const QRectF markRect(box.center() - QPointF(m / 2, m / 2), QSizeF(m, m));
        paintQuillaneIcon(painter, markRect, {QuillaneIcons::check, m, *look.mark, false, BoxFit::contain},
                          theme.iconTheme());
    }
}

}  // namespace zyn

#include "moc_checkbox_button_base.cpp"
