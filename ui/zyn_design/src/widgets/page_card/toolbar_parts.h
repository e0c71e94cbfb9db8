#pragma once

// Pieces the page-card toolbars share: a row of actions, the light switch's trailing actions,
// and a long press on the tall header's cover.

#include "kit/async/debouncer.h"
#include "kit/widgets/text_style.h"
#include "ui/zyn_design/src/widgets/page_card/toolbar_layout.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Timer;
}

namespace zyn {

// Builds a toolbar's actions for the collapsed flag (new widgets each call).
using ToolbarActionsBuilder = std::function<std::vector<QWidget*>(bool collapsed)>;
// Builds the trailing actions for the collapsed flag and the header's size constraints.
using ToolbarTrailingActionsBuilder = std::function<std::vector<QWidget*>(bool collapsed, QSizeF constraints)>;

// Components in a row, as narrow as they are, 8 between neighbours, centred vertically.
class ToolbarActions final : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarActions(std::vector<QWidget*> actions, QWidget* parent = nullptr);
    bool isEmpty() const { return actions_.empty(); }
    const std::vector<QPointer<QWidget>>& actions() const { return actions_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<QPointer<QWidget>> actions_;
};

// The light switch's trailing actions for a toolbar: in a portrait layout under a switch, they
// show at once when the switch turns on, and go 50 ms after it turns off unless it turns on again
// meanwhile. `onChange` runs when the component to show changes (rebuild the trailing slot).
class PageCardLightSwitchActions final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHideDelay{50};

    PageCardLightSwitchActions(QWidget* toolbar, std::function<void()> onChange);
    ~PageCardLightSwitchActions() override;

    bool isShowing() const { return show_; }
    // A new component from the switch's actions builder where the actions show and the switch
    // has one, else null. The caller owns it.
    QWidget* build() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dependenciesChanged();

    QWidget* toolbar_;
    std::function<void()> onChange_;
    bool show_ = false;
    std::optional<kit::Debouncer> debouncer_;
    QPointer<QWidget> window_;
};

// What the bar of a pinned toolbar shows: the blurred backdrop while collapsed, the background
// (backgroundTranslucent where `translucent`), the bottom border while collapsed, and the h3
// title faded, scaled about its slot's centre and offset downwards.
struct ToolbarBarLook {
    QString title;
    QRectF titleSlot;  // the title's slot, its 4 of bottom padding included
    double titleOpacity = 0;
    double titleScale = 1;
    double titleOffset = 0;
    bool collapsed = false;
    bool translucent = true;
    QImage backdrop;
    // The title in the secondary text colour (a completed task's).
    bool titleSecondary = false;
};

// The bar layer of the pinned toolbars (above their expanded content, below the dimming
// overlay); its children are the action slots.
class ToolbarBarLayer final : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarBarLayer(QWidget* parent);
    void setLook(ToolbarBarLook look);
    const ToolbarBarLook& look() const { return look_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToolbarBarLook look_;
    // The title as elided for its slot, and laid out: both again only when the title, its style
    // or the slot's width change, not at every paint.
    QString elidedFrom_;
    kit::TextStyle elidedStyle_;
    double elidedWidth_ = -1;
    QString elided_;
    kit::LaidOutText titleText_;
};

class PageCardLightSwitchActions;

// The slots of a bar: places `leading` and `trailing` (either may be null) and answers the title's
// slot, in the box padded 24 left and right below `safeTop` of a bar `width` wide and `height`
// high.
// `titleText` keeps the title's layout from one call to the next (measured again only when the
// title or its style changed).
QRectF placeToolbarSlots(double width, double height, double safeTop, QWidget* leading, QWidget* trailing,
                         const QString& title, kit::LaidOutText& titleText, const QWidget* themed,
                         std::optional<PageCardToolbarTitleHorizontalAlignment> alignment);
// The trailing slot: the switch's actions where they show (`fromSwitch` set), else the builder's
// actions; in a dimmable group; null when there are none.
QWidget* buildTrailingSlot(const PageCardLightSwitchActions& switchActions, const std::function<std::vector<QWidget*>()>& build,
                           bool& fromSwitch);

// Calls `onLongPress` when the left button stays down on `target` for 500 ms without moving
// more than 18 px (the window's timers).
class LongPressRecognizer final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDelay{500};
    LongPressRecognizer(QWidget* target, std::function<void()> onLongPress);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* target_;
    std::function<void()> onLongPress_;
    std::shared_ptr<kit::Timer> timer_;
    QPointF pressedAt_;
};

}  // namespace zyn
