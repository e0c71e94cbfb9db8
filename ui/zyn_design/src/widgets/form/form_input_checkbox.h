#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace zyn {

class ZynCheckboxButtonBase;

// A checkbox row of forms: the checkbox box, a gap of 8 and the label (controlsMulti), its
// first line centred on the box. The whole row is pressable while enabled; a disabled row
// shows its checked state but no pressed or hovered look.
class FormInputCheckbox final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QString label;
        bool value = false;
        bool enabled = true;
        std::function<void()> onTap;
        bool secondaryLabel = false;  // the label in textSecondary (the modal's don't-show-again box)
    };
    explicit FormInputCheckbox(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return props_; }
    ZynCheckboxButtonBase* box() const { return box_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    Props props_;
    ZynCheckboxButtonBase* box_;
    QLabel* label_;
    bool hovered_ = false;
    bool pressed_ = false;
};

}  // namespace zyn
