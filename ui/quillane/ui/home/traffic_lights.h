#pragma once

// The window buttons of a window without a title bar: three dimmed circles where they belong;
// while the pointer hovers the circles, the shell's own buttons are moved exactly over them.

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillane {

class TrafficLights final : public QWidget {
public:
    // Moves the window's buttons to a point of the window's content (−2000, −2000: out of sight).
    using OffsetSetter = std::function<void(QWidget* context, QPointF offset)>;
    static constexpr int kCircle = 12;
    static constexpr int kGap = 8;
    static inline const QPointF kHidden{-2000, -2000};
    // The window's buttons (16 × 16 glyph squares, 20 apart) centred on the 12-wide circles.
    static inline const QPointF kButtonsOverCircles{1, 2};

    explicit TrafficLights(QWidget* parent = nullptr, OffsetSetter setter = {});
    ~TrafficLights() override;

    bool isHovered() const { return hovered_; }
    // Where the window's buttons stand while the circles are not hovered: out of sight by
    // default; a window whose buttons always show (a developer window's) keeps them there.
    void setRestingOffset(QPointF offset) { resting_ = offset; }
    // Where the circles' top left stands when the window's buttons at `buttons` lie over them.
    static QPoint circlesUnder(QPointF buttons) { return (buttons + kButtonsOverCircles).toPoint(); }
    // The window-style call of the window that holds `context` with the buttons at `offset`.
    static void defaultNativeTrafficLightsOffsetSetter(QWidget* context, QPointF offset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handlePointerEnter();
    void handlePointerExit();
    void updateTrafficLightsOffset(QPointF offset);
    // The circles' rectangle on the screen.
    QRect globalRect() const;

    OffsetSetter setter_;
    bool hovered_ = false;
    std::optional<QPointF> lastOffset_;
    QPointF resting_ = kHidden;
    QPointer<QWidget> watchedWindow_;
};

// A full-window screen with the window buttons 22 pixels from its left and top edges.
class ScreenWithTrafficLights final : public QWidget {
public:
    explicit ScreenWithTrafficLights(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    TrafficLights* trafficLights() const { return lights_; }
    // The circles' top left (22, 22 unless set).
    void setLightsAt(QPoint at);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* child_;
    TrafficLights* lights_;
    QPoint lightsAt_{22, 22};
};

}  // namespace quillane
