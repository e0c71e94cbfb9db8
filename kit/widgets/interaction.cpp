/*
 * Turns the raw Qt events of a host widget into a button state and a press action. The event
 * filter copies the current state, changes the fields its event concerns and hands the copy to one
 * setter, which publishes it to the scope and then to the listener. A press marks the button as
 * tracked, and a release acts only while that mark stands, so whatever clears the mark cancels the
 * click. Whether a press action is set decides enabled, the cursor and the focus policy.
 */
#include "kit/widgets/interaction.h"

#include "kit/widgets/pointer.h"
#include "kit/widgets/scope.h"
#include "kit/widgets/window_context.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace kit {


ButtonInteraction::ButtonInteraction(QWidget* host)
    : QObject(host), host_(host) {
    host->installEventFilter(this);
    PointerArena::ensureDispatcher();
    host->setAttribute(Qt::WA_Hover, false);
    // Without tracking, moves arrive only while a button is held, and hover could not follow a hit
    // area smaller than the host.
    host->setMouseTracking(true);
    // No action is set yet, while the struct's default is enabled.
    state_.enabled = false;
    host->setFocusPolicy(Qt::NoFocus);
    static_cast<void>(new Scope<InteractionState>(host, state_));
}

const InteractionState* ButtonInteraction::enclosing(const QWidget* widget) {
    return Scope<InteractionState>::maybeOf(widget);
}

void ButtonInteraction::setOnPressed(std::function<void()> onPressed) {
    onPressed_ = std::move(onPressed);
    InteractionState next = state_;
    next.enabled = bool(onPressed_);
    if (!next.enabled) {
        next.pressed = false;
        next.tracked = false;
        next.focused = false;
        // Clearing focus delivers FocusOut at once, so the listener may run for the lost focus
        // first and again for the disabled state below.
        if (host_->hasFocus()) host_->clearFocus();
        host_->unsetCursor();
        host_->setFocusPolicy(Qt::NoFocus);
    } else {
        host_->setCursor(Qt::PointingHandCursor);
        // Reached by Tab; a click does not move the keyboard focus (a text field keeps it
        // while its popover's buttons are pressed).
        host_->setFocusPolicy(Qt::TabFocus);
    }
    setState(next);
}

// The position is rounded to a pixel first: in a host 100 wide, x 99.4 becomes 99 and is inside,
// 99.6 becomes 100 and is outside.
bool ButtonInteraction::inside(const QPointF& position) const {
    const QRect area = hitArea_.isEmpty() ? host_->rect() : hitArea_;
    return area.contains(position.toPoint());
}

void ButtonInteraction::setState(InteractionState state) {
    // Equal states stop here, so repeated mouse moves do not notify anyone.
    if (state == state_) return;
    state_ = state;
    // The scope is updated before the callback, so a listener that reads it finds the new state.
    if (auto* scope = Scope<InteractionState>::on(host_)) scope->setData(state_);
    if (onStateChanged_) WindowContext::of(host_).call([&] { onStateChanged_(state_); });
}

void ButtonInteraction::activate() {
    if (!onPressed_) return;
    // Runs a copy, since the action may call setOnPressed() and replace the stored function while
    // it is running.
    auto action = onPressed_;
    WindowContext::of(host_).call(action);
}

bool ButtonInteraction::eventFilter(QObject* watched, QEvent* event) {
    if (watched != host_) return QObject::eventFilter(watched, event);
    // A disabled host (or one under a disabled ancestor) takes no presses or keys: Qt hands
    // such events to the event filters before it drops them.
    if (!host_->isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress: return false;
        default: break;
        }
    }
    InteractionState next = state_;
    switch (event->type()) {
    case QEvent::Enter:
        next.hovered = inside(static_cast<QEnterEvent*>(event)->position());
        setState(next);
        break;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        next.hovered = inside(mouse->position());
        setState(next);
        break;
    }
    case QEvent::Leave:
        next.hovered = false;
        setState(next);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !inside(mouse->position())) return false;
        if (!state_.enabled) return false;
        // Qt stops passing a mouse press to parent widgets only when it is both filtered and
        // accepted.
        mouse->accept();
        // The second press of a double click: an eager tap already fired at the first release.
        if (event->type() == QEvent::MouseButtonDblClick && eagerTap_) return true;
        next.pressed = true;
        next.tracked = true;
        setState(next);
        // A drag around the button that claims the pointer ends the press without a click.
        WindowContext::of(host_).pointerArena().joinTap(this, [self = QPointer<ButtonInteraction>(this)] {
            if (!self) return;
            // Starts from the state at the time of the call, so hover changes since the press are
            // kept. With the mark cleared, the later release does not activate.
            InteractionState released = self->state_;
            released.pressed = false;
            released.tracked = false;
            self->setState(released);
        });
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !state_.tracked) return false;
        next.pressed = false;
        next.tracked = false;
        next.hovered = inside(mouse->position());
        // The press is cleared before the action runs, so the action sees a released button. A
        // release outside clears it too but runs nothing.
        setState(next);
        if (inside(mouse->position())) activate();
        return true;
    }
    case QEvent::FocusIn:
        next.focused = true;
        setState(next);
        break;
    case QEvent::FocusOut:
        next.focused = false;
        setState(next);
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool activation = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
                                key->key() == Qt::Key_Enter;
        // The keypad modifier is ignored because numpad Enter carries it; with Ctrl, Shift, Alt or
        // Meta held the key is passed on.
        if (!keys_ || !state_.enabled || !activation ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        key->accept();
        // Repeats of a held key are consumed without running the action again.
        if (!key->isAutoRepeat()) activate();
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kit

#include "moc_interaction.cpp"
