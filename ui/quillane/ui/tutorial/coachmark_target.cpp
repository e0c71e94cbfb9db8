/*
 * Ties a widget, or the whole window, to a coachmark key for as long as the target object lives.
 * Changes are not reported at once: schedule queues a callback for after the next frame, where the
 * element is measured and its registration in the conductor's overlay state is added, updated or
 * removed. takeOver is the exception and updates the state directly. registered_ remembers the
 * outcome of the last report, and the element's address goes along as the owner.
 * FullscreenCoachmarkTarget follows the same path with the host's visibility in place of a box.
 */
#include "ui/quillane/ui/tutorial/coachmark_target.h"

#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/layout_chain_watcher.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"

#include <QEvent>
#include <QWidget>

namespace quillane {

namespace {

// Runs `callback` after the next frame of `widget`'s window has been laid out and painted.
void afterLayout(QWidget* widget, std::function<void()> callback) {
    kit::FrameScheduler& frames = kit::WindowContext::of(widget).scheduler();
    frames.addPostFrameCallback(std::move(callback));
    // Asks for a frame, as the callback would otherwise wait until something else caused one.
    frames.scheduleFrame();
}

// Removal happens after the frame too, from the conductor's side (the element is going).
void removeAfterLayout(QPointer<CoachmarkConductor> conductor, CoachmarkKey key, const void* element, bool fullscreen) {
    if (!conductor) return;
    // The conductor is tested a second time because it may be destroyed before the frame. By then
    // `element` is an address to compare and must not be dereferenced.
    afterLayout(conductor->root(), [conductor, key, element, fullscreen] {
        if (!conductor) return;
        if (fullscreen) conductor->state().removeFullscreenTarget(key, element);
        else conductor->targetGone(key, element);
    });
}

}  // namespace

CoachmarkTarget::CoachmarkTarget(QWidget* element, CoachmarkKey coachmark, CoachmarkTargetConfiguration configuration,
                                 CoachmarkCardBuilderPtr builder)
    : QObject(element), coachmark_(std::move(coachmark)), configuration_(std::move(configuration)), builder_(std::move(builder)),
      conductor_(CoachmarkConductor::of(element)) {
    setObjectName(QStringLiteral("coachmarkTarget"));
    // A widget built before it is placed finds its conductor once it is.
    if (conductor_) conductor_->addLiveTarget(this);
    new kit::LayoutChainWatcher(
        element, this, [this] { schedule(); },
        [this] {
            if (conductor_) return;
            conductor_ = CoachmarkConductor::of(this->element());
            if (conductor_) conductor_->addLiveTarget(this);
        });
    schedule();
}

CoachmarkTarget::~CoachmarkTarget() {
    if (!conductor_) return;
    conductor_->removeLiveTarget(this);
    if (registered_) removeAfterLayout(conductor_, coachmark_, parent(), false);
}

void CoachmarkTarget::takeOver() {
    if (!conductor_) return;
    conductor_->state().updateTarget(coachmark_, element(), configuration_, builder_, measure());
    registered_ = true;
    // The update above already handed over the builder, so the next sync need not repeat it.
    builderChanged_ = false;
}

QWidget* CoachmarkTarget::element() const { return static_cast<QWidget*>(parent()); }

void CoachmarkTarget::setConfiguration(CoachmarkTargetConfiguration configuration, CoachmarkCardBuilderPtr builder) {
    configuration_ = std::move(configuration);
    builder_ = std::move(builder);
    // Makes sync call updateTarget; its metrics path passes on no builder.
    builderChanged_ = true;
    schedule();
}

void CoachmarkTarget::schedule() {
    // Several moves within one frame end in one sync. Without a conductor the flag stays clear, so
    // a call made after one is found still works.
    if (scheduled_ || !conductor_) return;
    scheduled_ = true;
    QPointer<CoachmarkTarget> self(this);
    afterLayout(element(), [self] {
        if (self) self->sync();
    });
}

std::optional<QRectF> CoachmarkTarget::measure() const {
    QWidget* e = element();
    // mapTo needs the root to be an ancestor, so that is checked first. An element of 40 by 40 at
    // (100, 500) in the root gives exactly that box, without the padding.
    if (!conductor_ || !e->isVisible() || !conductor_->root()->isAncestorOf(e)) return std::nullopt;
    return QRectF(QRectF(e->mapTo(conductor_->root(), QPoint(0, 0)), QSizeF(e->size())));
}

void CoachmarkTarget::sync() {
    scheduled_ = false;
    if (!conductor_) return;
    CoachmarkOverlayState& state = conductor_->state();
    if (!element()->isVisible()) {
        const bool was = registered_;
        // Cleared before targetGone, so that a takeOver made during that call would not be
        // overwritten.
        registered_ = false;
        if (was) conductor_->targetGone(coachmark_, element());
        return;
    }
    if (!registered_) {
        // Refused while another target holds the key; this one may take over later.
        registered_ = state.addTarget(coachmark_, element(), configuration_, builder_, measure());
        builderChanged_ = false;
    } else if (builderChanged_) {
        state.updateTarget(coachmark_, element(), configuration_, builder_, measure());
        builderChanged_ = false;
    } else if (state.ownerOf(coachmark_) != element()) {
        // Another target holds the key now.
        registered_ = state.addTarget(coachmark_, element(), configuration_, builder_, measure());
    } else {
        state.targetMetricsChanged(coachmark_, element(), configuration_, measure());
    }
}

FullscreenCoachmarkTarget::FullscreenCoachmarkTarget(QWidget* host, CoachmarkKey coachmark, std::function<void()> onEnter,
                                                     CoachmarkCardBuilderPtr builder)
    : QObject(host), host_(host), coachmark_(std::move(coachmark)), onEnter_(std::move(onEnter)), builder_(std::move(builder)),
      conductor_(CoachmarkConductor::of(host)) {
    setObjectName(QStringLiteral("fullscreenCoachmarkTarget"));
    // Unlike CoachmarkTarget, this one does not look for a conductor later: without one here the
    // object stays idle.
    if (!conductor_) return;
    host->installEventFilter(this);
    schedule();
}

FullscreenCoachmarkTarget::~FullscreenCoachmarkTarget() {
    if (registered_) removeAfterLayout(conductor_, coachmark_, host_, true);
}

bool FullscreenCoachmarkTarget::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) schedule();
    return false;
}

void FullscreenCoachmarkTarget::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    QPointer<FullscreenCoachmarkTarget> self(this);
    afterLayout(host_, [self] {
        if (!self) return;
        self->scheduled_ = false;
        if (!self->conductor_) return;
        // Visibility is read after the frame and not at the event, so a hide and a show within one
        // frame cancel out at the next test.
        const bool shown = self->host_->isVisible();
        if (shown == self->registered_) return;
        self->registered_ = shown;
        if (shown) self->conductor_->state().addFullscreenTarget(self->coachmark_, self->onEnter_, self->builder_, self->host_);
        else self->conductor_->state().removeFullscreenTarget(self->coachmark_, self->host_);
    });
}

}  // namespace quillane

#include "moc_coachmark_target.cpp"
