#pragma once

#include "kit/widgets/animated_value.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace zyn {

class ZynButton;

// The strip that holds a page's bottom controls: the background colour with a 1-high line along
// its top in the fill colour. Switching the line off fades it out over 200 ms (cubic (0.74, 0.08,
// 0.25, 0.93)) without changing the bar's height. The content sits inside the window's safe area
// on the left, right and bottom.
class ZynBottomNavigationBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::int64_t kDurationMs = 200;

    explicit ZynBottomNavigationBar(QWidget* child, bool showTopBorder = true, QWidget* parent = nullptr);

    void setShowTopBorder(bool show);
    bool showsTopBorder() const { return showTopBorder_; }
    // The share of the fill colour's alpha the line shows now (0 to 1).
    double shownBorderAlpha() const { return border_.value(); }
    // The window's safe-area padding; the top side is not used.
    void setSafeArea(QMarginsF safeArea);
    QWidget* child() const { return child_; }
    // The rectangle the content is laid out in.
    QRect contentRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QMargins insets() const;

    QPointer<QWidget> child_;
    bool showTopBorder_;
    QMarginsF safeArea_;
    kit::AnimatedValue<double> border_;
};

// The circular 48 x 48 accent button of a page's main action: the icon at 24 in 0xF7F7FF on
// 0xF84F39 whatever the state (a disabled button keeps the colour at opacity 0.35).
class ZynFloatingActionButton final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::function<void()> onPressed;  // none: disabled
        QuillaneIconData icon;
        std::optional<QMarginsF> hitTargetPadding;
        std::optional<QMarginsF> padding;
    };
    static constexpr QRgb kBackground = 0xFFF84F39;
    static constexpr QRgb kForeground = 0xFFF7F7FF;

    explicit ZynFloatingActionButton(Props props, QWidget* parent = nullptr);

    ZynButton* button() const { return button_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZynButton* button_;
};

}  // namespace zyn
