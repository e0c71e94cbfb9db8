#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kit {

// The state a button reports to its look and to the widgets inside it.
struct InteractionState {
    bool enabled = true;
    bool focused = false;
    bool hovered = false;
    bool pressed = false;
    bool tracked = false;  // a press began here and the pointer is still held
    bool selected = false;
    // Pressed, hovered or focused.
    bool isActive() const { return pressed || hovered || focused; }
    friend bool operator==(const InteractionState&, const InteractionState&) = default;
};

// The headless button kit on a widget (its hit area): hover from Qt's enter and leave, press
// tracking, focus, activation by a release inside the widget and by Space, Enter and numpad
// Enter while focused, the click cursor while enabled. The state is published to the widget's
// subtree as a Scope<InteractionState>. Without a press action the button is disabled: no
// focus, no cursor of its own, no reaction. With `eagerTap`, only the first click of a quick
// series activates (the second press of a double click does not).
class ButtonInteraction final : public QObject {
    Q_OBJECT
public:
    explicit ButtonInteraction(QWidget* host);

    void setOnPressed(std::function<void()> onPressed);
    bool isEnabled() const { return bool(onPressed_); }
    void setEagerTap(bool eager) { eagerTap_ = eager; }
    void setActivationKeys(bool keys) { keys_ = keys; }
    // Runs after every state change.
    void setOnStateChanged(std::function<void(const InteractionState&)> callback) {
        onStateChanged_ = std::move(callback);
    }
    // Area (in host coordinates) that counts for hover and presses; empty: the whole widget.
    void setHitArea(const QRect& area) { hitArea_ = area; }

    const InteractionState& state() const { return state_; }

    // The state of the nearest enclosing button, or null outside every button.
    static const InteractionState* enclosing(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setState(InteractionState state);
    void activate();
    bool inside(const QPointF& position) const;

    QPointer<QWidget> host_;
    std::function<void()> onPressed_;
    std::function<void(const InteractionState&)> onStateChanged_;
    InteractionState state_;
    QRect hitArea_;
    bool eagerTap_ = false;
    bool keys_ = true;
};

}  // namespace kit
