#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace zyn {
class ZynButton;
}

namespace quillane {

class StarCrossFade;

// The favourite star of list rows: a 32 × 32 text-variant button (padding 2, corner radius 20,
// no background in any state, press scale 0.95) whose press asks for the negated value. It
// shows star_filled for a true value and star for a false one, both at 16 pixels in textPrimary
// while hovered, focused or pressed and textSecondary at rest; a new value cross-fades from
// the shown star to the other over 150 ms (ease-in-out cubic). The tooltip (the "on" text for
// a true value, the "off" text otherwise) points at the button from 16 pixels away.
class ToggleIconButton final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 150;
    struct Props {
        bool value = false;
        std::function<void(bool)> onChanged;
        QString tooltipWhenOff, tooltipWhenOn;
    };

    explicit ToggleIconButton(Props props, QWidget* parent = nullptr);

    void setProps(Props props);
    const Props& props() const { return props_; }
    zyn::ZynButton* button() const { return button_; }
    // How much of the filled star shows now: 0 (the outline) to 1 (the filled star).
    double shownFilled() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncButton();

    Props props_;
    zyn::ZynButton* button_;
    StarCrossFade* stars_;
};

}  // namespace quillane
