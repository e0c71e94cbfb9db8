#pragma once

#include "kit/widgets/animated_value.h"
#include "kit/widgets/interaction.h"
#include "kit/widgets/text_style.h"

#include <QColor>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>

namespace zyn {
class QuillaneThemeData;
}

namespace quillane {

// The app's own small round button: its child (an icon) centred in a fixed box with 6 pixels of
// padding and fully rounded corners. The background is the given colour made more opaque by
// 0.15 for each of pressed, focused and hovered; the content takes textPrimary (focused or
// hovered) or textSecondary as its icon colour and the controlsSingle text style in it. The
// background moves to a new state's colour over 300 ms into the pressed state, 100 ms otherwise,
// linearly. Without a press action the button is disabled (no focus, no reaction).
class ZynButton final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPadding = 6;
    static constexpr double kBorderRadius = 999;

    struct Props {
        std::function<void()> onPressed;
        QColor backgroundColor;
        QSizeF fixedSize{24, 24};
    };

    ZynButton(QWidget* child, Props props, QWidget* parent = nullptr);
    ~ZynButton() override;

    void setProps(Props props);
    const Props& props() const { return props_; }
    QWidget* child() const { return child_; }

    const kit::InteractionState& state() const;
    QColor shownBackground() const { return background_.value(); }
    QColor foreground() const { return foreground_; }
    const kit::TextStyle& textStyle() const { return textStyle_; }

    static QColor resolveBackground(QColor color, const kit::InteractionState& state);
    static QColor resolveForeground(const zyn::QuillaneThemeData& theme, const kit::InteractionState& state);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyState(bool animate);

    Props props_;
    kit::ButtonInteraction* interaction_;
    QPointer<QWidget> child_;
    kit::AnimatedValue<QColor> background_;
    QColor foreground_;
    kit::TextStyle textStyle_;
};

// The round "arrow up" button of the notification test tools: the app's button of 24 × 24 in
// the given colour, holding arrow_up drawn for 24 pixels in 0xFFF7F7FF.
ZynButton* makeQuillaneIconButton(std::function<void()> onPressed, QColor backgroundColor, QWidget* parent = nullptr);

}  // namespace quillane
