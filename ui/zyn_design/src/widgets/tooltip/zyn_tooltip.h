#pragma once

#include "kit/widgets/animation_driver.h"

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace kit {
class PointerArena;
struct PointerEvent;
class Timer;
}

namespace zyn {

enum class ZynTooltipVariant { pointer };

// Where a label goes in the overlay (size W × H) for a target point: below when it fits there
// and either prefers it or does not fit above (both or neither fitting: preferBelow), kept 10
// from the edge it grows towards; centred horizontally when the overlay is at most 20 wider,
// else centred on the target and clamped 10 from both sides.
QPointF tooltipPosition(QSizeF overlay, QSizeF label, QPointF target, double verticalOffset, bool preferBelow);

// A short label shown next to a control after the mouse rested on it for 400 ms, or once a
// press on it was held for the platform's long-press time, in the window's overlay; one label is visible per window (a newer one conceals the older, which
// comes back when the newer goes); any press in the window removes it at once, a release
// fades it out (400 ms later after a long press). Attach it to the control (it becomes a child object of it).
class ZynTooltip final : public QObject {
    Q_OBJECT
public:
    struct Props {
        QString message;
        ZynTooltipVariant variant = ZynTooltipVariant::pointer;
        bool showOnHover = true;
        std::optional<double> verticalOffset;  // 10
        std::optional<bool> preferBelow;        // true
        friend bool operator==(const Props&, const Props&) = default;
    };

    ZynTooltip(QWidget* control, Props props);
    ~ZynTooltip() override;

    void setProps(Props props);
    const Props& props() const { return props_; }
    // Keeps `slot` in step with a control's optional tooltip: created, updated or removed.
    static void sync(QPointer<ZynTooltip>& slot, QWidget* control, std::optional<Props> props);
    // Shows the label now; true when it was created or revealed, false when already showing.
    bool ensureTooltipVisible();

    bool hasEntry() const { return bool(label_); }
    bool isConcealed() const { return concealed_; }
    QWidget* label() const { return label_; }
    double labelOpacity() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleMouseEnter();
    void handlePress();
    void followPresses();
    void onPointer(const kit::PointerEvent& event);
    void handleMouseExit(bool immediately);
    void dismiss(bool immediately);
    void createEntry();
    void removeEntry();
    void conceal();
    void reveal();
    void concealOthers();
    void revealLast();
    void place();
    void stopTimers();
    void onStatus(kit::AnimationStatus status);
    QList<QPointer<QObject>>& opened() const;

    QPointer<QWidget> control_;
    Props props_;
    std::unique_ptr<kit::AnimationDriver> controller_;
    QPointer<QWidget> label_;
    std::shared_ptr<kit::Timer> showTimer_, hideTimer_;
    bool concealed_ = false;
    bool forceRemoval_ = false;
    bool longPress_ = false;
    bool routeInstalled_ = false;
    // Presses on the control, followed through the window's pointer route for long presses.
    QPointer<kit::PointerArena> pressArena_;
    std::shared_ptr<void> pressRoute_;
    std::shared_ptr<kit::Timer> longPressTimer_;
    QPointF pressAt_;
};

}  // namespace zyn
