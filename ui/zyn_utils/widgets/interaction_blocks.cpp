/*
 * Turns enter, leave, focus and tap events into small pieces of state and reports their changes
 * through callbacks. The widgets here wrap one child and stretch it over themselves on resize.
 * Enter and leave arrive in event(), presses through a kit::TapListener; in the hover, pressed and
 * interaction-state wrappers they end in one setter that compares, stores the new value and only
 * then calls out, so a callback can read the new state from the widget. CustomButton leaves this
 * work to kit::ButtonInteraction.
 */
#include "ui/zyn_utils/widgets/interaction_blocks.h"

#include "ui/zyn_utils/widgets/wrapping.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/scope.h"
#include "kit/widgets/window_context.h"

#include <QEvent>

namespace zyn {

using detail::adopt;
using detail::fill;

namespace {
// Runs the callback inside the window context of the widget; an empty one is skipped before the
// context is looked up. The lambda holds the callback and its arguments by reference, so it is
// valid only while this function runs.
template <class F, class... Args>
void callThrough(QWidget* widget, const F& callback, Args&&... args) {
    if (callback) kit::WindowContext::of(widget).call([&] { callback(std::forward<Args>(args)...); });
}
}  // namespace

// ---- hover ----

HoverBuilder::HoverBuilder(QWidget* child, std::function<void(bool)> onHover, std::optional<Qt::CursorShape> cursor,
                           QWidget* parent)
    : QWidget(parent), child_(child), onHover_(std::move(onHover)) {
    // Starts at false so that the subtree finds a value before the first Enter. The pointer is not
    // kept: setHovered() finds the scope again with on(this).
    static_cast<void>(new kit::Scope<HoverScope>(this, HoverScope{false}));
    if (cursor) setCursor(*cursor);
    adopt(this, child);
}

// None means that no HoverBuilder encloses the widget, which differs from false, where one does
// but is not hovered.
std::optional<bool> HoverScope::of(const QWidget* widget) {
    const HoverScope* scope = kit::Scope<HoverScope>::maybeOf(widget);
    if (!scope) return std::nullopt;
    return scope->hovered;
}

bool HoverBuilder::event(QEvent* event) {
    if (event->type() == QEvent::Enter) setHovered(true);
    if (event->type() == QEvent::Leave) setHovered(false);
    return QWidget::event(event);
}

// The scope is updated before onHover_ runs, so a callback that reads HoverScope::of gets the same
// value as its argument.
void HoverBuilder::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    if (auto* scope = kit::Scope<HoverScope>::on(this)) scope->setData(HoverScope{hovered_});
    callThrough(this, onHover_, hovered_);
}

void HoverBuilder::resizeEvent(QResizeEvent*) { fill(this, child_); }

// ---- pressed ----

TactileBuilder::TactileBuilder(QWidget* child, std::function<void()> onTap, std::function<void(bool)> onPressed,
                               bool enabled, QWidget* parent)
    : QWidget(parent), child_(child), onTap_(std::move(onTap)), onPressed_(std::move(onPressed)) {
    adopt(this, child);
    listener_ = new kit::TapListener(this, {
        .onTapDown = [this](const kit::PointerEvent&) { setPressed(true); },
        .onTapUp = [this](const kit::PointerEvent&) { setPressed(false); },
        .onTap = [this] { callThrough(this, onTap_); },
        .onTapCancel = [this] { setPressed(false); },
    });
    listener_->setEnabled(enabled);
}

// pressed_ is not touched here; it falls when the listener reports an up or a cancel.
void TactileBuilder::setEnabled(bool enabled) { listener_->setEnabled(enabled); }

// The comparison makes a second clearing harmless: an up followed by a cancel reports
// onPressed(false) once.
void TactileBuilder::setPressed(bool pressed) {
    if (pressed == pressed_) return;
    pressed_ = pressed;
    callThrough(this, onPressed_, pressed_);
}

void TactileBuilder::resizeEvent(QResizeEvent*) { fill(this, child_); }

PointerDownOrHovered::PointerDownOrHovered(QWidget* child, std::function<void(bool)> onActive,
                                           std::optional<Qt::CursorShape> cursor, QWidget* parent)
    : QWidget(parent), child_(child), onActive_(std::move(onActive)) {
    if (cursor) setCursor(*cursor);
    adopt(this, child);
    // Press events change one half of the state and hand the current hovered_ back unchanged. A
    // completed tap adds nothing to the up before it, so onTap stays empty.
    new kit::TapListener(this, {
        .onTapDown = [this](const kit::PointerEvent&) { set(true, hovered_); },
        .onTapUp = [this](const kit::PointerEvent&) { set(false, hovered_); },
        .onTap = {},
        .onTapCancel = [this] { set(false, hovered_); },
    });
}

bool PointerDownOrHovered::event(QEvent* event) {
    if (event->type() == QEvent::Enter) set(pressed_, true);
    if (event->type() == QEvent::Leave) set(pressed_, false);
    return QWidget::event(event);
}

// Reports changes of the combined value, not of its halves, so isActive() must be read before the
// fields are assigned. Hovering calls onActive(true); pressing, then leaving with the button held,
// keeps it active without a call; the release makes both halves false and calls onActive(false).
void PointerDownOrHovered::set(bool pressed, bool hovered) {
    const bool before = isActive();
    pressed_ = pressed;
    hovered_ = hovered;
    if (isActive() != before) callThrough(this, onActive_, isActive());
}

void PointerDownOrHovered::resizeEvent(QResizeEvent*) { fill(this, child_); }

// ---- interaction states ----

UserInteractionBuilder::UserInteractionBuilder(QWidget* child,
                                               std::function<void(const QSet<UserInteractionState>&)> onStates,
                                               QWidget* parent)
    : QWidget(parent), child_(child), onStates_(std::move(onStates)) {
    setObjectName(QStringLiteral("UserInteractionBuilder"));
    // Its own focus, which Tab traversal skips.
    setFocusPolicy(Qt::ClickFocus);
    adopt(this, child);
    // Up and cancel defer the removal of pressed, while onTap inserts it again, which does nothing
    // if it is still in the set.
    listener_ = new kit::TapListener(this, {
        .onTapDown = [this](const kit::PointerEvent&) { change(UserInteractionState::pressed, true); },
        .onTapUp = [this](const kit::PointerEvent&) { releaseAfterFrame(); },
        .onTap = [this] { change(UserInteractionState::pressed, true); },
        .onTapCancel = [this] { releaseAfterFrame(); },
    });
}

// Inserts or removes one state and reports the whole set if that changed it. The initial idle is
// not removed by any caller, so a hovered control holds both idle and hovered; test for the state
// you need, not for the absence of idle.
void UserInteractionBuilder::change(UserInteractionState state, bool on) {
    if (states_.contains(state) == on) return;
    if (on) states_.insert(state);
    else states_.remove(state);
    callThrough(this, onStates_, states_);
}

void UserInteractionBuilder::releaseAfterFrame() {
    // After the next frame has been drawn (and only while the builder is still there).
    kit::FrameScheduler& scheduler = kit::WindowContext::of(this).scheduler();
    QPointer<UserInteractionBuilder> self(this);
    scheduler.addPostFrameCallback([self] {
        if (self) self->change(UserInteractionState::pressed, false);
    });
    // Asks for a frame so that the callback does not depend on something else causing one.
    scheduler.scheduleFrame();
}

// Both flags are read first because change() removes the state that wasDisabled tests. If disabled
// was not in the set, nothing happens and a held press is left alone.
void UserInteractionBuilder::reconfigure() {
    const bool wasPressed = states_.contains(UserInteractionState::pressed);
    const bool wasDisabled = states_.contains(UserInteractionState::disabled);
    change(UserInteractionState::disabled, false);
    if (wasDisabled && wasPressed) releaseAfterFrame();
}

bool UserInteractionBuilder::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter: change(UserInteractionState::hovered, true); break;
    case QEvent::Leave: change(UserInteractionState::hovered, false); break;
    case QEvent::FocusIn: change(UserInteractionState::focused, true); break;
    case QEvent::FocusOut: change(UserInteractionState::focused, false); break;
    default: break;
    }
    return QWidget::event(event);
}

void UserInteractionBuilder::resizeEvent(QResizeEvent*) { fill(this, child_); }

// ---- eager tap ----

EagerTapDetector::EagerTapDetector(QWidget* child, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), child_(child), onTap_(std::move(onTap)) {
    adopt(this, child);
    // The press decides and the tap acts. In a double click the first press has clickCount 1, so
    // its tap runs onTap_ and clears the flag; the second has clickCount 2, leaves the flag false,
    // and its tap does nothing.
    new kit::TapListener(this, {
        .onTapDown = [this](const kit::PointerEvent& event) { firstTap_ = event.clickCount == 1; },
        .onTapUp = {},
        .onTap = [this] {
            if (firstTap_) callThrough(this, onTap_);
            firstTap_ = false;
        },
        .onTapCancel = [this] { firstTap_ = false; },
    });
}

void EagerTapDetector::resizeEvent(QResizeEvent*) { fill(this, child_); }

// ---- headless button ----

CustomButton::CustomButton(QWidget* child, std::function<void()> onPressed,
                           std::function<void(const kit::InteractionState&)> onState, QWidget* parent)
    : QWidget(parent), child_(child), interaction_(new kit::ButtonInteraction(this)) {
    adopt(this, child);
    // Installed before setOnPressed(), so that a state change caused by setting the action can
    // already be heard.
    if (onState) {
        interaction_->setOnStateChanged(std::move(onState));
    }
    setOnPressed(std::move(onPressed));
}

// An empty function is passed on as nullptr rather than wrapped: the wrapping lambda would count
// as an action, and calling the empty function inside it would throw std::bad_function_call.
void CustomButton::setOnPressed(std::function<void()> onPressed) {
    if (!onPressed) {
        interaction_->setOnPressed(nullptr);
        return;
    }
    // The light haptic impact after the action has no device on the desktop.
    interaction_->setOnPressed([action = std::move(onPressed)] { action(); });
}

// Once the child is gone this is an invalid size, which Qt layouts read as no preference.
QSize CustomButton::sizeHint() const { return child_ ? child_->sizeHint() : QSize(); }

void CustomButton::resizeEvent(QResizeEvent*) { fill(this, child_); }

}  // namespace zyn

#include "moc_interaction_blocks.cpp"
