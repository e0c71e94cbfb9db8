#pragma once

#include "kit/widgets/interaction.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

namespace kit {
class TapListener;
}

namespace zyn {

// Hover feedback: `onHover(hovered)` runs when the pointer enters or leaves (a repeated event
// changes nothing), and the subtree reads the value with HoverScope::of.
class HoverBuilder final : public QWidget {
    Q_OBJECT
public:
    HoverBuilder(QWidget* child, std::function<void(bool hovered)> onHover, std::optional<Qt::CursorShape> cursor = {},
                 QWidget* parent = nullptr);
    bool isHovered() const { return hovered_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovered(bool hovered);

    QPointer<QWidget> child_;
    std::function<void(bool)> onHover_;
    bool hovered_ = false;
};

struct HoverScope {
    bool hovered = false;
    friend bool operator==(const HoverScope&, const HoverScope&) = default;
    // The nearest HoverBuilder's value above `widget`, or none outside every one; dependants
    // subscribe through kit::ScopeDependency<HoverScope> (notified only on a different value).
    static std::optional<bool> of(const QWidget* widget);
};

// Pressed feedback: while enabled, a press inside shows pressed (`onPressed(true)`) and a tap
// runs `onTap`; disabled, neither; a release or cancel always clears pressed. It only watches:
// buttons inside still get their presses.
class TactileBuilder final : public QWidget {
    Q_OBJECT
public:
    TactileBuilder(QWidget* child, std::function<void()> onTap, std::function<void(bool pressed)> onPressed,
                   bool enabled = true, QWidget* parent = nullptr);
    void setEnabled(bool enabled);
    bool isPressed() const { return pressed_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setPressed(bool pressed);

    QPointer<QWidget> child_;
    std::function<void()> onTap_;
    std::function<void(bool)> onPressed_;
    kit::TapListener* listener_;
    bool pressed_ = false;
};

// Active while the pointer is over it or a press that began on it is held (even after the
// pointer left), until the release or cancel.
class PointerDownOrHovered final : public QWidget {
    Q_OBJECT
public:
    PointerDownOrHovered(QWidget* child, std::function<void(bool active)> onActive,
                         std::optional<Qt::CursorShape> cursor = {}, QWidget* parent = nullptr);
    bool isActive() const { return pressed_ || hovered_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void set(bool pressed, bool hovered);

    QPointer<QWidget> child_;
    std::function<void(bool)> onActive_;
    bool pressed_ = false, hovered_ = false;
};

enum class UserInteractionState { idle, hovered, focused, pressed, disabled };

// The set of interaction states of a control: hovered, focused (its own focus, which Tab
// skips), pressed (at once on a press; removed only after the next frame once released, so a
// quick click shows pressed for a frame). `onStates` runs when the set changes.
class UserInteractionBuilder final : public QWidget {
    Q_OBJECT
public:
    UserInteractionBuilder(QWidget* child, std::function<void(const QSet<UserInteractionState>&)> onStates,
                           QWidget* parent = nullptr);
    const QSet<UserInteractionState>& states() const { return states_; }
    // A new configuration: `disabled` never stays (nobody sets it), ending a press with it.
    void reconfigure();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void change(UserInteractionState state, bool on);
    void releaseAfterFrame();

    QPointer<QWidget> child_;
    std::function<void(const QSet<UserInteractionState>&)> onStates_;
    kit::TapListener* listener_;
    QSet<UserInteractionState> states_{UserInteractionState::idle};
};

// Claims a click without waiting to see whether it becomes a double click: runs `onTap` at the
// release of the first press of a series; the later presses of a double or triple click do
// nothing.
class EagerTapDetector final : public QWidget {
    Q_OBJECT
public:
    EagerTapDetector(QWidget* child, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
    std::function<void()> onTap_;
    bool firstTap_ = false;
};

// The focusable headless button of the views: click, Space, Enter and numpad Enter run
// `onPressed` (then the light haptic impact, a no-op on the desktop); the click cursor; without
// onPressed disabled. `onState` hears every state change.
class CustomButton final : public QWidget {
    Q_OBJECT
public:
    CustomButton(QWidget* child, std::function<void()> onPressed,
                 std::function<void(const kit::InteractionState&)> onState = {}, QWidget* parent = nullptr);
    void setOnPressed(std::function<void()> onPressed);
    const kit::InteractionState& state() const { return interaction_->state(); }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
    kit::ButtonInteraction* interaction_;
};

}  // namespace zyn
