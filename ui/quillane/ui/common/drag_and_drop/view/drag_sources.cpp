/*
 * Connects a view to the native drag machinery at both ends. When a drag asks for its item, the
 * provider starts watching the session, awaits the payload and packs it as JSON text; a listener
 * on the session then turns its dragging state into the child's opacity. The draggable area
 * remembers the height of the last press, refuses points over a focused text input and, in its
 * configuration hook, places the drag images and reports the start. Callbacks that touch a widget
 * hold a weak pointer to its alive_ and return early once that has expired.
 */
#include "ui/quillane/ui/common/drag_and_drop/view/drag_sources.h"

#include "kit/json/json.h"
#include "kit/widgets/transform_effect.h"

#include <QMouseEvent>
#include <QResizeEvent>

namespace quillane {

namespace {

// No layout manages these children, so each resize has to be passed on by hand, or the child keeps
// its old geometry.
void fill(QWidget* parent, QWidget* child) {
    if (child) child->setGeometry(parent->rect());
}

}  // namespace

zyn::dnd::DragItem DragItemFactory::make(const LocalDragData& localDragData) {
    // No representation for other applications: the drag means something only here.
    return zyn::dnd::DragItem{std::make_shared<zyn::DataWriterItem>(), panecraft::Value(kit::dumpJson(localDragData.toJson()))};
}

QCoro::Task<zyn::dnd::DragItem> DragItemFactory::call(const LocalDragData& localDragData) const { co_return make(localDragData); }

ZynDragItem::ZynDragItem(QWidget* child, LocalDragDataProvider localDragData, std::vector<DropOperation> allowedOperations, Builder dragBuilder,
                         Builder liftBuilder, QWidget* parent)
    : QWidget(parent), child_(child) {
    std::weak_ptr<bool> alive = alive_;
    auto provider = [this, alive, localDragData = std::move(localDragData)](zyn::dnd::DragItemRequest request)
        -> QCoro::Task<std::optional<zyn::dnd::DragItem>> {
        if (alive.expired()) co_return std::nullopt;
        // The session is followed before the payload is awaited, so a change of its dragging state
        // during the wait already reaches the child.
        follow(request.session);
        auto asked = localDragData();
        std::optional<LocalDragData> data = co_await std::move(asked);
        if (!data) co_return std::nullopt;
        DragItemFactory factory;
        co_return co_await factory.call(*data);
    };
    auto allowed = [allowedOperations = std::move(allowedOperations)] { return allowedOperations; };
    item_ = new zyn::dnd::DragItemWidget(child, std::move(provider), std::move(allowed), std::move(dragBuilder), std::move(liftBuilder), this);
}

// The session is shared and may outlive this widget, so its listener, which captures this, is
// taken off here.
ZynDragItem::~ZynDragItem() {
    *alive_ = false;
    if (session_ && listener_) session_->draggingChanged().removeListener(listener_);
}

// Watches one session at a time: the listener on the previous one goes first, otherwise two
// sessions could both set the opacity.
void ZynDragItem::follow(std::shared_ptr<zyn::DragSession> session) {
    if (session_ && listener_) session_->draggingChanged().removeListener(listener_);
    session_ = std::move(session);
    listener_ = 0;
    if (!session_) return;
    std::weak_ptr<bool> alive = alive_;
    // A plain pointer is enough, because session_ keeps the session while its listener is
    // registered. A shared_ptr in the listener would make the session hold itself.
    zyn::DragSession* watched = session_.get();
    listener_ = session_->draggingChanged().addListener([this, alive, watched] {
        if (!alive.expired()) setDragging(watched->dragging());
    });
    // The listener reports later changes only; a drag that is already running is picked up here.
    setDragging(session_->dragging());
}

void ZynDragItem::setDragging(bool dragging) {
    if (dragging_ == dragging) return;
    dragging_ = dragging;
    if (child_) kit::setFadeOpacity(child_, dragging ? kDraggingOpacity : 1.0);
}

void ZynDragItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fill(this, item_);
}

ZynDraggable::ZynDraggable(kit::EngineInstance& engine, QWidget* child, std::function<void()> onDragStarted, QWidget* parent)
    : QWidget(parent), child_(child), onDragStarted_(std::move(onDragStarted)) {
    std::weak_ptr<bool> alive = alive_;
    auto draggableAt = [this, alive](QPointF globalPosition) { return !alive.expired() && isLocationDraggable(globalPosition); };
    auto hook = [this, alive](zyn::dnd::DragConfiguration configuration, std::shared_ptr<zyn::DragSession> session) {
        if (alive.expired()) return configuration;
        // The images are moved vertically only. A press at y = 100 in the window puts their top at
        // 106; with no press recorded they stay where the configuration had them.
        if (pressedAtY_)
            for (auto& item : configuration.items) item.image.rect.moveTop(*pressedAtY_ + kBelowPointer);
        if (!onDragStarted_ || !session) return configuration;
        if (session->dragStarted()) {
            onDragStarted_();
            return configuration;
        }
        // Once the system drag is on its way, and only if this view is still shown then.
        auto listener = std::make_shared<zyn::ChangeNotifier::ListenerId>(0);
        std::weak_ptr<zyn::DragSession> weak = session;
        *listener = session->draggingChanged().addListener([this, alive, weak, listener] {
            auto held = weak.lock();
            if (!held || !held->dragging()) return;
            held->draggingChanged().removeListener(*listener);
            if (!alive.expired() && isVisible() && onDragStarted_) onDragStarted_();
        });
        return configuration;
    };
    draggable_ = new zyn::dnd::DraggableWidget(engine, child, std::move(draggableAt), std::move(hook), this);
    draggable_->installEventFilter(this);
    // The child keeps the presses it takes itself: they are seen there.
    if (child) child->installEventFilter(this);
}

ZynDraggable::~ZynDraggable() {
    // The watched views go with this view's children, after its own members.
    if (child_) child_->removeEventFilter(this);
    if (draggable_) draggable_->removeEventFilter(this);
}

// Only notes the press and passes the event on. When the child ignores a press and the draggable
// sees it too, both map it to the window, so the value comes out the same.
bool ZynDraggable::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == draggable_ || (child_ && watched == child_)) && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const auto* widget = static_cast<QWidget*>(watched);
        pressedAtY_ = widget->mapTo(widget->window(), press->position()).y();
    }
    return QWidget::eventFilter(watched, event);
}

bool ZynDraggable::isLocationDraggable(QPointF globalPosition) const {
    if (!child_) return true;
    // The child takes no mouse input (presses come to the draggable), so the widget there is
    // found by position.
    QWidget* at = child_->childAt(child_->mapFromGlobal(globalPosition.toPoint()));
    // Goes up from the deepest widget at the point to just below child_, so a focused editor is
    // found even when the point hits a part inside it. With no widget there the loop is skipped
    // and child_ alone decides.
    for (QWidget* w = at; w && w != child_; w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_InputMethodEnabled) && w->hasFocus()) return false;
    }
    return !(child_->testAttribute(Qt::WA_InputMethodEnabled) && child_->hasFocus());
}

void ZynDraggable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fill(this, draggable_);
}

}  // namespace quillane
