#pragma once

#include "kit/widgets/overlay_host.h"
#include "ui/zyn_design/src/widgets/popovers/popover_layout.h"

#include <QColor>
#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <any>
#include <memory>
#include <functional>
#include <optional>

namespace zyn {

class RouteTransition;

// The panel of every popover: a rounded box in `backgroundColor` (default
// `backgroundSecondary`) with a 1-pixel `fillSubtle` border drawn outside its edge (the widget
// is the box plus 1 on each side), the named corner with the small radius, the child inside
// `padding` and clipped to the rounded shape. With `blurBackground` it blurs what lies behind it.
class PopoverContainer final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::optional<double> radius;
        std::optional<RectCornerType> corner;
        std::optional<QColor> backgroundColor;
        bool blurBackground = false;
        QMarginsF padding;
    };
    explicit PopoverContainer(Props props, QWidget* parent = nullptr);

    void setChild(QWidget* child);
    QWidget* child() const { return child_; }
    // Another fill (none: `backgroundSecondary`), as when the theme changed.
    void setBackgroundColor(std::optional<QColor> color);
    const Props& props() const { return props_; }
    CornerRadii radii() const { return resolveBorderRadius(props_.radius, props_.corner); }
    // The box, without the border outside it.
    QRectF boxRect() const { return QRectF(rect()).adjusted(1, 1, -1, -1); }
    // The height of the box for a width: the child's, within the padding.
    double boxHeightForWidth(double width) const;
    // The blur behind the panel, with blurBackground.
    QWidget* backdrop() const { return blur_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PopoverFace;
    void paintFace(QPainter& painter) const;

    Props props_;
    QPointer<QWidget> holder_;
    QPointer<QWidget> child_;
    QWidget* blur_ = nullptr;
    QWidget* face_ = nullptr;
};

struct PopoverOptions {
    std::function<QWidget*()> builder;  // the content, built in the route
    std::optional<QRectF> anchorRect;   // window coordinates; none: the opener's box
    std::optional<QColor> barrierColor;
    std::optional<QColor> backgroundColor;
    std::optional<double> radius;
    std::optional<QMarginsF> padding;  // none: 0, 4, 0, 4
    std::optional<double> width;       // none: 320
    std::optional<double> maxHeight;
    std::optional<PopoverPositioningType> positioning;  // none: leftAligned
    std::optional<RectCornerType> corner;
    bool blurBackground = false;
    // A press outside closes the popover and also reaches what was pressed (a search whose
    // field stays open over the page while the user goes on to the page's controls).
    bool barrierPassesPress = false;
};

// Opens a popover as a route of the opener's window: raises the window's focus fence, tells
// `onOpenChanged` (true, then false when it has closed, if the opener still exists), and
// answers the value the route was closed with (none: dismissed by the barrier or Escape).
// The opener may go away while the popover is open: nothing after the wait touches it. A popover
// belongs to the page of the opener: it closes when that page leaves (another route replaced it).
QCoro::Task<std::any> openPopoverAny(QWidget* opener, PopoverOptions options,
                                     std::function<void(bool)> onOpenChanged = {});

template <class T>
QCoro::Task<std::optional<T>> openPopover(QWidget* opener, PopoverOptions options,
                                          std::function<void(bool)> onOpenChanged = {}) {
    std::any result = co_await openPopoverAny(opener, std::move(options), std::move(onOpenChanged));
    if (!result.has_value()) co_return std::nullopt;
    co_return std::any_cast<T>(std::move(result));
}

// Closes the popover that shows `inside` (with a value for its opener), leaving popovers above
// it open. False when `inside` is in no popover.
// Fades a just-pushed popover panel in (250 ms, linear); its closer fades it out (200 ms).
RouteTransition* fadeIn(QWidget* panel);

bool closePopover(QWidget* inside, std::any result = {});
// The panel of the popover showing `inside`, if any.
PopoverContainer* popoverPanelOf(QWidget* inside);

// A control tied to a popover: builds the control once, opens the popover anchored to itself
// when the control calls open(), tells it whether its popover shows, and closes the popover
// when it goes away (onClose still runs).
class PopoverButton final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::function<QWidget*(PopoverButton& button)> buttonBuilder;
        std::function<QWidget*()> popoverBuilder;
        bool enabled = true;
        std::optional<double> width, maxHeight, radius;
        std::optional<PopoverPositioningType> positioning;
        std::function<void()> onOpen;
        std::function<void()> onClose;
        std::optional<RectCornerType> corner;
        std::optional<QMarginsF> padding;
        std::optional<QColor> backgroundColor, barrierColor;
    };
    explicit PopoverButton(Props props, QWidget* parent = nullptr);
    ~PopoverButton() override;

    bool isOpen() const { return isOpen_; }
    // The control's open callback: opens when enabled.
    void open();
    // Opens whether enabled or not; done after the popover has closed.
    QCoro::Task<> showPopover();
    QWidget* control() const { return control_; }

signals:
    void openChanged(bool isOpen);

private:
    Props props_;
    QPointer<QWidget> control_;
    QPointer<QWidget> wrapper_;
    bool isOpen_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zyn
