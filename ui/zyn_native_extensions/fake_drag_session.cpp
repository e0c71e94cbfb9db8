/*
 * Gives a drag area one DragSession whose values are written here, first by hand and later from a
 * real session. beginDragging and cancelDragging set them directly; startDrag then hangs two
 * listeners on the real session that copy its location and its end across. The long-press scope
 * holds the object until its clean-up, which disposes it. After that, these calls return without
 * touching the values.
 */
#include "ui/zyn_native_extensions/fake_drag_session.h"

#include "ui/zyn_native_extensions/long_press_session.h"

#include <utility>

namespace zyn {

std::shared_ptr<FakeDragSession> FakeDragSession::create(LongPressSession& scope) {
    auto fake = std::make_shared<FakeDragSession>();
    scope.setDragSession(fake);
    // The clean-up runs inside the scope's own clean-up: the scope is there.
    scope.addCleanup([fake, &scope] {
        fake->dispose();
        // A session set on the scope in the meantime is left in place.
        if (scope.dragSession() == fake) scope.setDragSession(nullptr);
    });
    return fake;
}

FakeDragSession::~FakeDragSession() { stopListening(); }

void FakeDragSession::beginDragging() {
    if (!disposed_) values_->setDragging(true);
}

void FakeDragSession::cancelDragging() {
    if (disposed_ || !values_->dragging()) return;
    values_->setDragging(false);
    values_->setDragCompleted(DropOperation::none);
}

void FakeDragSession::startDrag(std::shared_ptr<DragSession> realSession) {
    if (disposed_ || !realSession) return;
    stopListening();
    real_ = std::move(realSession);
    // Listeners hold a weak pointer, since this object owns the real session and a strong one
    // would close an ownership cycle.
    std::weak_ptr<FakeDragSession> weak = weak_from_this();
    completedListener_ = real_->dragCompletedChanged().addListener([weak] {
        auto self = weak.lock();
        if (!self || self->disposed_ || !self->real_) return;
        const std::optional<DropOperation> completed = self->real_->dragCompleted();
        self->values_->setDragging(false);
        if (completed) self->values_->setDragCompleted(*completed);
    });
    locationListener_ = real_->locationChanged().addListener([weak] {
        auto self = weak.lock();
        if (!self || self->disposed_ || !self->real_) return;
        if (const auto location = self->real_->lastScreenLocation()) self->values_->setLastScreenLocation(*location);
    });
}

void FakeDragSession::stopListening() {
    // Needs real_ as it was when the listeners were added, so it has to run before real_ is
    // replaced or reset.
    if (!real_) return;
    real_->dragCompletedChanged().removeListener(completedListener_);
    real_->locationChanged().removeListener(locationListener_);
    completedListener_ = locationListener_ = 0;
}

void FakeDragSession::dispose() {
    if (disposed_) return;
    disposed_ = true;
    stopListening();
    real_.reset();
    values_->dispose();
}

}  // namespace zyn
