#pragma once

// Pieces the page-card toolbars share: a row of actions, the light switch's trailing actions,
// and a long press on the tall header's cover.

#include "kit/async/debouncer.h"

#include <QPointer>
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
