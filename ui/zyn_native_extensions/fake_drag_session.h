#pragma once

// The drag session a drag area's configuration provider is given for a finger's drag, before
// any native drag exists. It shows what a real session would: dragging as soon as the lifted
// item starts turning into a drag picture, dragging false and the drop operation none when that
// turn is abandoned; and once the native drag runs, its screen locations and, at its end,
// dragging false and its drop operation.

#include "ui/zyn_native_extensions/drag_context.h"
#include "ui/zyn_utils/change_notifier.h"

#include <memory>

namespace zyn {

class LongPressSession;

class FakeDragSession final : public std::enable_shared_from_this<FakeDragSession> {
public:
    // The one of the interaction `scope` runs now: until the scope's next clean-up, which
    // disposes it, `scope.dragSession()` gives it.
    static std::shared_ptr<FakeDragSession> create(LongPressSession& scope);

    FakeDragSession() = default;
    FakeDragSession(const FakeDragSession&) = delete;
    FakeDragSession& operator=(const FakeDragSession&) = delete;
    ~FakeDragSession();

    // What the provider watches: dragging, `dragCompleted` and the last screen location.
    const std::shared_ptr<DragSession>& session() const { return values_; }

    // The item starts turning into a drag picture.
    void beginDragging();
    // That turn was abandoned: when dragging, no more, and the drop operation none.
    void cancelDragging();
    // The native drag runs in `realSession`: its locations are copied, and its end (dragging
    // false, then its drop operation).
    void startDrag(std::shared_ptr<DragSession> realSession);
    // Stops following the real session and lets the provider's listeners go.
    void dispose();
    bool disposed() const { return disposed_; }

private:
    void stopListening();

    std::shared_ptr<DragSession> values_ = std::make_shared<DragSession>();
    std::shared_ptr<DragSession> real_;
    ChangeNotifier::ListenerId completedListener_ = 0, locationListener_ = 0;
    bool disposed_ = false;
};

}  // namespace zyn
