#pragma once

#include "kit/widgets/animated_value.h"
#include "kit/widgets/animation_driver.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zyn {

class ToolbarButton;
class ZynButton;

// Makes the actions a light switch offers while it is on (a "Done" button), for `context`.
using LightSwitchActionsBuilder = std::function<QWidget*(QWidget* context)>;

// What a light switch (a page-level editing mode) provides to its subtree. No view of the
// application holds a switch yet, so every lookup finds none; a switch added later provides this.
struct LightSwitchData {
    bool isEnabled = false;
    std::function<void()> disable;
    std::function<void(QWidget* context, LightSwitchActionsBuilder actionsBuilder)> enable;
    LightSwitchActionsBuilder actionsBuilder;  // the actions of the latest enable, if any
    // Functions cannot be compared: a provider bumps this with every new set of operations so
    // that dependants hear of it.
    std::uint64_t revision = 0;

    friend bool operator==(const LightSwitchData& a, const LightSwitchData& b) {
        return a.isEnabled == b.isEnabled && a.revision == b.revision &&
               static_cast<bool>(a.actionsBuilder) == static_cast<bool>(b.actionsBuilder);
    }
};

// A page-level editing mode. A switch placed on a widget provides LightSwitchData to its subtree:
// a field that takes focus enables it with its actions, and disables it when editing ends. On
// mobile platforms the actions show at the window's right edge in an overlay entry that fades in
// with the switch's driver; on the desktop the toolbars offer them instead (no entry).
class LightSwitch final : public QObject {
    Q_OBJECT
public:
    // How long the actions take to fade in or out (the switch's driver).
    static constexpr std::int64_t kDurationMs = 200;

    // Provides `data` to the subtree of `host` (replacing data already there).
    static void provide(QWidget* host, LightSwitchData data);
    // The nearest switch's data at or above `context`, or null; callers then skip enabling.
    static const LightSwitchData* maybeOf(const QWidget* context);
    // `onChange` runs when the data `dependant` sees changes (or another switch comes nearer).
    static void depend(QWidget* dependant, std::function<void()> onChange);

    // A switch on `host` (it lives as long as the host), off. `safeTop` is the window's top
    // safe-area padding: the overlay's actions sit 10 above it (never above the window's top).
    explicit LightSwitch(QWidget* host, double safeTop = 0);
    ~LightSwitch() override;

    bool isEnabled() const { return enabled_; }
    const LightSwitchActionsBuilder& actionsBuilder() const { return actionsBuilder_; }
    // Turns the switch on with these actions, after the current frame of `context`'s window.
    void enable(QWidget* context, LightSwitchActionsBuilder actionsBuilder);
    // Turns it off: the actions fade out and the overlay entry goes when they are gone.
    void disable();

    kit::AnimationDriver& driver() const { return *driver_; }
    // The overlay entry showing the actions (mobile platforms, between an enable and the end of
    // the fade-out after a disable); null otherwise.
    QWidget* overlayEntry() const { return entry_; }

private:
    void runEnable(QPointer<QWidget> context, LightSwitchActionsBuilder actionsBuilder);
    void removeExistingEntry();
    void publish();

    QPointer<QWidget> host_;
    double safeTop_;
    std::unique_ptr<kit::AnimationDriver> driver_;
    QPointer<QWidget> entry_;
    bool enabled_ = false;
    LightSwitchActionsBuilder actionsBuilder_;
    std::uint64_t revision_ = 0;
    int statusListener_ = 0;
};

// The standard action of a switch: "Done". In the landscape phone layout a floating pill
// (high-contrast text button, 32 left and right and 24 above and below of extra hit area), else
// the toolbar's high-contrast "Done" button. Pressing it is not a press outside the text field
// being edited (it is in the "QuillaneTextField" tap group). Follows the window's shape.
class LightSwitchDoneAction final : public QWidget {
    Q_OBJECT
public:
    LightSwitchDoneAction(std::function<void()> onPressed, std::optional<QColor> adaptiveColor = std::nullopt,
                          QWidget* parent = nullptr);

    // The form in use: exactly one of these is set.
    ZynButton* overlayButton() const { return overlay_; }
    ToolbarButton* toolbarButton() const { return toolbar_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* shown() const;

    std::function<void()> onPressed_;
    std::optional<QColor> adaptiveColor_;
    bool landscape_ = false;
    bool built_ = false;
    QPointer<QWidget> watchedWindow_;
    ZynButton* overlay_ = nullptr;
    ToolbarButton* toolbar_ = nullptr;
};

// A wrapper whose one content widget fills it and gives it its sizes.
class DimmableFrame : public QWidget {
    Q_OBJECT
public:
    QWidget* content() const { return content_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    explicit DimmableFrame(QWidget* parent) : QWidget(parent) {}
    void setContent(QWidget* content);
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* content_ = nullptr;
};

// Builds its content with `builder(this, dimmed)`; with no switch in this system, dimmed is
// always false.
class DimmableBuilder final : public DimmableFrame {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QWidget* context, bool dimmed)>;
    explicit DimmableBuilder(const Builder& builder, QWidget* parent = nullptr);
};

// Content that may fade while a switch is on; shown exactly as it is (never dimmed here).
class Dimmable final : public DimmableFrame {
    Q_OBJECT
public:
    explicit Dimmable(QWidget* child, QWidget* parent = nullptr);
};

// The cover a page-card header lays over itself while the page is dimmed: the theme's
// background colour at alpha 0.8, absorbing the pointer; otherwise fully transparent and letting
// every event through. Changes animate over 80 ms on cubic (0.74, 0.08, 0.25, 0.93). With
// `followsLightSwitch`, it is dimmed exactly while the nearest light switch is on (with no switch
// in any view, never).
class DimmingOverlay final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDimmedAlpha = 0.8;
    static constexpr std::int64_t kDurationMs = 80;

    explicit DimmingOverlay(QWidget* parent, bool followsLightSwitch = true);

    void setDimmed(bool dimmed);
    bool isDimmed() const { return dimmed_; }
    // Following stops: undimmed and deaf to the switch until following again.
    void setFollowsLightSwitch(bool follows);
    // The alpha of the cover now (0 to kDimmedAlpha, mid-animation in between).
    double shownAlpha() const { return alpha_.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followSwitch();

    bool dimmed_ = false;
    bool follows_;
    kit::AnimatedValue<double> alpha_;
};

}  // namespace zyn
