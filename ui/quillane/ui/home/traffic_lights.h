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

    explicit TrafficLights(QWidget* parent = nullptr, OffsetSetter setter = {});
    ~TrafficLights() override;

    bool isHovered() const { return hovered_; }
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
    QPointer<QWidget> watchedWindow_;
};

// A full-window screen with the window buttons 22 pixels from its left and top edges.
class ScreenWithTrafficLights final : public QWidget {
public:
    explicit ScreenWithTrafficLights(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    TrafficLights* trafficLights() const { return lights_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* child_;
    TrafficLights* lights_;
};

}  // namespace quillane
