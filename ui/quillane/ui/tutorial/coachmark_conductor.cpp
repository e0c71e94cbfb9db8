/*
 * Binds one overlay state to a window's root widget and lets a widget below it reach that state by
 * walking up its parents. The static operations only find the conductor and forward to the state,
 * which holds the tutorial's rules. Targets are kept on a live list, so when the element that owns
 * a key goes, a visible twin can claim the key before its removal cancels the tutorial. Enter
 * presses that arrive at the root run the state's current action.
 */
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"

#include "ui/quillane/ui/tutorial/coachmark_target.h"

#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/window_context.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace quillane {

// Being a QObject child of the root is what lets of() find the conductor, and it ties the
// conductor's lifetime to the root's.
CoachmarkConductor::CoachmarkConductor(QWidget* root, CoachmarkOverlayState::Params params)
    : QObject(root), root_(root), state_(std::make_unique<CoachmarkOverlayState>(root, std::move(params))) {
    setObjectName(QStringLiteral("coachmarkConductor"));
    root->installEventFilter(this);
}

CoachmarkConductor::~CoachmarkConductor() {
    // Disposing the state first stops the animation and turns later registrations into no-ops
    // before the notifiers shut down.
    state_->dispose();
    state_->keys().dispose();
    state_->barrier().dispose();
}

CoachmarkConductor* CoachmarkConductor::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        for (QObject* child : w->children())
            if (auto* conductor = qobject_cast<CoachmarkConductor*>(child)) return conductor;
        // The window's own children are searched before the walk stops, so a separate dialog
        // window does not reach its parent window's conductor.
        if (w->isWindow()) break;
    }
    return nullptr;
}

std::optional<CoachmarkKey> CoachmarkConductor::activeCoachmark(const QWidget* context) {
    CoachmarkConductor* c = of(context);
    return c ? c->state_->activeCoachmark() : std::nullopt;
}

std::optional<CoachmarkKey> CoachmarkConductor::activeOrPendingCoachmark(const QWidget* context) {
    CoachmarkConductor* c = of(context);
    return c ? c->state_->activeOrPendingCoachmark() : std::nullopt;
}

void CoachmarkConductor::show(const QWidget* context, const CoachmarkKey& key, const std::function<void()>& fn) {
    if (CoachmarkConductor* c = of(context)) c->state_->show(key, fn);
}

void CoachmarkConductor::goBackFrom(const QWidget* context, const CoachmarkKey& key, const std::function<void()>& fn) {
    if (CoachmarkConductor* c = of(context)) c->state_->goBackFrom(key, fn);
}

// The state ignores a key that is not current, so calling this during an earlier step changes
// nothing and skips `fn`.
void CoachmarkConductor::hide(const QWidget* context, const std::function<void()>& fn) {
    if (CoachmarkConductor* c = of(context)) c->state_->hide(CoachmarkKeys::youreAllDone, fn);
}

void CoachmarkConductor::complete(const QWidget* context) {
    if (CoachmarkConductor* c = of(context)) c->state_->complete(CoachmarkKeys::youreAllDone);
}

void CoachmarkConductor::addLiveTarget(CoachmarkTarget* target) { targets_.emplace_back(target); }

void CoachmarkConductor::removeLiveTarget(CoachmarkTarget* target) {
    std::erase_if(targets_, [target](const QPointer<CoachmarkTarget>& t) { return !t || t == target; });
}

void CoachmarkConductor::targetGone(const CoachmarkKey& key, const void* element, bool lastLook) {
    // Another element may own the key by now, also after the extra frame below; then the key
    // stays. The pointer is only compared, as the element may be gone.
    if (state_->ownerOf(key) != element) return;
    for (const QPointer<CoachmarkTarget>& other : targets_) {
        // Another element of the key, or this one shown again.
        if (other && other->coachmark() == key && other->element()->isVisible()) {
            other->takeOver();
            return;
        }
    }
    if (!lastLook) {
        // A view made again (a new theme's, a line's row built anew) may bring its element a
        // frame later: one more frame before the key goes.
        QPointer<CoachmarkConductor> self(this);
        kit::FrameScheduler& frames = kit::WindowContext::of(root_).scheduler();
        frames.addPostFrameCallback([self, key, element] {
            if (self) self->targetGone(key, element, true);
        });
        frames.scheduleFrame();
        return;
    }
    // This cancels the tutorial if the key is current and the overlay enabled.
    state_->removeTarget(key);
}

bool CoachmarkConductor::eventFilter(QObject* watched, QEvent* event) {
    if (watched != root_ || event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Qt marks the number pad's Enter with KeypadModifier, so that flag is masked out; Shift+Enter
    // is still left alone.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // Held by value, so the action outlives the hole it came from if running it moves the tutorial
    // on.
    const std::function<void()> action = state_->enterAction();
    if (!action) return false;
    action();
    return true;
}

ActiveCoachmarkBuilder::ActiveCoachmarkBuilder(const QWidget* context, std::function<void(const std::optional<CoachmarkKey>&)> onChange)
    : conductor_(CoachmarkConductor::of(context)) {
    if (!conductor_) return;
    QPointer<CoachmarkConductor> conductor = conductor_;
    // Pending changes notify too, so the same active key may be reported twice in a row. Nothing
    // is reported at construction; activeCoachmark() gives the starting value.
    listener_ = conductor_->state().keys().addListener([conductor, onChange = std::move(onChange)] {
        if (conductor && onChange) onChange(conductor->state().activeCoachmark());
    });
}

ActiveCoachmarkBuilder::~ActiveCoachmarkBuilder() {
    if (conductor_ && listener_) conductor_->state().keys().removeListener(listener_);
}

std::optional<CoachmarkKey> ActiveCoachmarkBuilder::activeCoachmark() const {
    return conductor_ ? conductor_->state().activeCoachmark() : std::nullopt;
}

}  // namespace quillane

#include "moc_coachmark_conductor.cpp"
