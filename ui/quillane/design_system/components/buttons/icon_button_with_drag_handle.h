#pragma once

#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace quillane {

// The editor margin's handle beside a block: a 36 × 20 row of the handle icon at 16 pixels and
// a 20 × 20 rounded box (radius 12) filled with the same colour, the block's icon centred in it
// at 16 pixels in the page's background colour. The colour is textPrimary while the pointer is
// over the row or the handle is highlighted, else textSecondary. The whole row takes the pointer
// (the click cursor) and a click anywhere on it calls the tap action.
class IconButtonWithDragHandle final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 36, kHeight = 20, kBox = 20, kIconSize = 16;
    struct Props {
        zyn::QuillaneIconData blockIcon;
        std::function<void()> onTap;
        bool highlighted = false;
    };

    explicit IconButtonWithDragHandle(Props props, QWidget* parent = nullptr);

    void setProps(Props props);
    const Props& props() const { return props_; }
    bool isHovering() const { return hovering_; }
    QColor color() const;

    QSize sizeHint() const override { return {kWidth, kHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateHovering(bool hovering);

    Props props_;
    bool hovering_ = false;
    bool pressed_ = false;
};

}  // namespace quillane
