#pragma once

#include "kit/widgets/animated_value.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace zyn {

// The checkbox-shaped box of rows that act as checkboxes: a rounded square (radius 8, a
// 1.5-wide border) whose colours follow the flags its row hands it, with the check mark shown
// when checked or (as a preview) when hovered. While pressed the square, not the mark, shrinks
// to 0.92 over 80 ms. It takes no input: the row's button does.
class ZynCheckboxButtonBase final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::optional<QColor> borderColor, iconColor, fillColor;
        bool isPressed = false;
        bool isHovered = false;
        bool isChecked = false;
        friend bool operator==(const Props&, const Props&) = default;
    };
    struct Look {
        QColor border, fill;
        std::optional<QColor> mark;  // none: no check mark
        friend bool operator==(const Look&, const Look&) = default;
    };
    // The box's side: 20 on desktop, 22 on mobile.
    static double boxSize();
    static double markSize();
    static Look lookFor(const Props& props, const QuillaneThemeData& theme);

    explicit ZynCheckboxButtonBase(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return props_; }
    double shownScale() const { return scale_.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props props_;
    kit::AnimatedValue<double> scale_;
};

}  // namespace zyn
