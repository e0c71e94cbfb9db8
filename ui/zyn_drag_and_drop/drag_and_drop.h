#pragma once

// Views of the UI program as sources and targets of native drags: `DragItemWidget` (one item
// that can be dragged) with `DraggableWidget` (the area a mouse drag starts on), `DropRegion`
// (an area that accepts drops) and `DropMonitor` (an area that watches drags go by), over the
// engine's drag and drop contexts.

#include "ui/zyn_clipboard/clipboard_reader.h"
#include "ui/zyn_clipboard/clipboard_writer.h"
#include "ui/zyn_native_extensions/drag_context.h"
#include "ui/zyn_native_extensions/drop_context.h"
#include "ui/zyn_native_extensions/long_press_handler.h"
#include "ui/zyn_native_extensions/widget_snapshot.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kit {
class EngineInstance;
}
namespace kit::sliver {
class Sliver;
class SliverScrollView;
}

namespace zyn::dnd {

struct DragItemRequest {
    std::shared_ptr<DragSession> session;
};

// An item of a drag as the program offers it: its data, and local data that travels only inside
// the application.
struct DragItem {
    std::shared_ptr<DataWriterItem> item;
    panecraft::Value localData;
};

struct DragConfigurationItem {
    DragItem item;
    TargetedWidgetSnapshot image;
};

struct DragConfiguration {
    std::vector<DragConfigurationItem> items;
    std::vector<DropOperation> allowedOperations;
    void disposeImages() const;
};

// The snapshot keys of drag images and of lift images (nothing here registers lift images).
const SnapshotKey& dragSnapshotKey();
const SnapshotKey& liftSnapshotKey();

// One item that can be dragged: its data, the operations it allows, and its picture: the view
// its drag builder makes (laid out out of sight beside the child), or the child itself.
class DragItemWidget final : public QWidget {
public:
    using Provider = std::function<QCoro::Task<std::optional<DragItem>>(DragItemRequest)>;
    using AllowedOperations = std::function<std::vector<DropOperation>()>;
    // The view pictured while dragging, given the child; null pictures the child.
    using Builder = std::function<QWidget*(QWidget* child)>;

    DragItemWidget(QWidget* child, Provider provider, AllowedOperations allowedOperations, Builder dragBuilder = {},
                   Builder liftBuilder = {}, QWidget* parent = nullptr);
    QCoro::Task<std::optional<DragConfigurationItem>> createItem(QPointF position, std::shared_ptr<DragSession> session);
    std::vector<DropOperation> getAllowedOperations() const { return allowedOperations_(); }
    WidgetSnapshotter* snapshotter() const { return snapshotter_; }
    QSize sizeHint() const override { return snapshotter_ ? snapshotter_->sizeHint() : QSize(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<WidgetSnapshotter> snapshotter_;
    Provider provider_;
    AllowedOperations allowedOperations_;
    Builder dragBuilder_, liftBuilder_;
};

// The area a drag of its enclosing `DragItemWidget`'s item starts on. A mouse: a press with the
// primary button alone, at a draggable place, that then moves beyond Qt's drag distance. A
// finger: held there the item lifts, and pulled away (20 px once the long press is recognised)
// it drags; a touch menu inside the area hands its lifted item over to the same drag when pulled
// 80 px. Stylus presses, and the mouse events Qt makes of a finger, start nothing. The child
// keeps its own mouse input: its taps, buttons and menus work, and a press it takes itself still
// starts the drag once it moves far enough.
class DraggableWidget final : public QWidget, public TouchDragSource {
public:
    using IsLocationDraggable = std::function<bool(QPointF globalPosition)>;
    using ConfigurationHook = std::function<DragConfiguration(DragConfiguration, std::shared_ptr<DragSession>)>;

    DraggableWidget(kit::EngineInstance& engine, QWidget* child, IsLocationDraggable isLocationDraggable = {},
                    ConfigurationHook hook = {}, QWidget* parent = nullptr);
    ~DraggableWidget() override;

    // The items a drag from here carries: the enclosing DragItemWidget's, then its companions';
    // fails without an enclosing one.
    std::vector<DragItemWidget*> items() const;
    // The other items that travel with the enclosing one (asked at each drag, none by default;
    // the enclosing item and items gone meanwhile are passed over). A finger's lift shows them
    // flying in under the finger, fanned out behind the lifted item.
    using CompanionItems = std::function<std::vector<DragItemWidget*>()>;
    void setCompanionItems(CompanionItems companions) { companions_ = std::move(companions); }
    // Allowed operations common to every item, the items that gave one, then the hook.
    QCoro::Task<std::optional<DragConfiguration>> dragConfigurationForItems(std::vector<DragItemWidget*> items, QPointF position,
                                                                          std::shared_ptr<DragSession> session);
    // The session of the last drag this view started, if any.
    std::shared_ptr<DragSession> lastSession() const { return lastSession_; }
    bool isLocationDraggable(QPointF globalPosition) const { return !isLocationDraggable_ || isLocationDraggable_(globalPosition); }
    // What a drag joining one that runs may add: nothing, as no item may join a running drag.
    std::optional<std::vector<DragConfigurationItem>> additionalItems(const std::vector<DragItemWidget*>&) const { return std::nullopt; }
    QSize sizeHint() const override { return child_ ? child_->sizeHint() : QSize(); }
    // Hands a finger's lifted item over to the drag: the items' configuration, then the native
    // drag from the finger's place with the lifted picture.
    drag_interaction::Configuration::BeginDrag touchDragStarter() override;
    std::vector<TargetedWidgetSnapshot> touchDragCompanions() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void maybeStartDrag(QPointF globalPosition);
    bool startTouchDrag(QPointF globalPosition, const std::optional<TargetedWidgetSnapshot>& picture, std::function<void()> done);

    kit::EngineInstance& engine_;
    QPointer<QWidget> child_;
    IsLocationDraggable isLocationDraggable_;
    ConfigurationHook hook_;
    CompanionItems companions_;
    std::optional<QPointF> pressedAt_;
    std::shared_ptr<bool> dragEnded_;
    std::shared_ptr<DragSession> lastSession_;
    TouchMenuDetector* touch_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A dropped item as the application reads it.
struct DropItem {
    zyn::DropItem native;
    std::shared_ptr<ItemDataReader> dataReader;
};

// One drag over the window, from its first update to its end.
class DropSession {
public:
    const std::vector<DropItem>& items() const { return items_; }
    const std::set<DropOperation>& allowedOperations() const { return allowed_; }
    bool inside() const { return inside_; }
    SimpleNotifier& onDisposed() { return disposed_; }

private:
    friend class DropRegistry;
    std::vector<DropItem> items_;
    std::set<DropOperation> allowed_;
    bool inside_ = false;
    QPointer<QObject> current_;
    SimpleNotifier disposed_;
};

struct DropPosition {
    QPointF local;
    QPointF global;
};

struct DropOverEvent {
    DropSession& session;
    DropPosition position;
};

struct MonitorDropOverEvent {
    DropSession& session;
    DropPosition position;
    // Whether the pointer is over the monitor (it lies on the path from the widget under it).
    bool isInside;
};

struct PerformDropEvent {
    DropSession& session;
    DropOperation acceptedOperation;
};

// What a drop target answers whatever it covers (a widget, or a segment of a scrolling view):
// whether it is in the window now and where a window position lies in its own coordinates.
class DropTargetPlace {
public:
    virtual ~DropTargetPlace() = default;
    virtual bool attached() const = 0;
    virtual QPointF localPosition(QWidget* root, QPointF windowPosition) const = 0;
};

// The callbacks of an area that can accept a drop.
class AcceptingDropTarget {
public:
    using OnDropOver = std::function<QCoro::Task<DropOperation>(const DropOverEvent&)>;
    using OnPerformDrop = std::function<QCoro::Task<>(const PerformDropEvent&)>;

    AcceptingDropTarget(OnDropOver onDropOver, OnPerformDrop onPerformDrop, std::function<void()> onDropEnter,
                        std::function<void()> onDropLeave)
        : onDropOver_(std::move(onDropOver)),
          onPerformDrop_(std::move(onPerformDrop)),
          onDropEnter_(std::move(onDropEnter)),
          onDropLeave_(std::move(onDropLeave)) {}
    virtual ~AcceptingDropTarget() = default;

    QCoro::Task<DropOperation> dropOver(const DropOverEvent& event) { return onDropOver_(event); }
    QCoro::Task<> performDrop(const PerformDropEvent& event) { return onPerformDrop_(event); }
    void entered() const {
        if (onDropEnter_) onDropEnter_();
    }
    void left() const {
        if (onDropLeave_) onDropLeave_();
    }

private:
    OnDropOver onDropOver_;
    OnPerformDrop onPerformDrop_;
    std::function<void()> onDropEnter_, onDropLeave_;
};

// The callbacks of an area that only watches drags go by.
class WatchingDropTarget {
public:
    using OnDropOver = std::function<void(const MonitorDropOverEvent&)>;

    WatchingDropTarget(OnDropOver onDropOver, std::function<void()> onDropLeave)
        : onDropOver_(std::move(onDropOver)), onDropLeave_(std::move(onDropLeave)) {}
    virtual ~WatchingDropTarget() = default;

    void dropOver(const MonitorDropOverEvent& event) const {
        if (onDropOver_) onDropOver_(event);
    }
    void left() const {
        if (onDropLeave_) onDropLeave_();
    }

private:
    OnDropOver onDropOver_;
    std::function<void()> onDropLeave_;
};

// An area that drops concern: it fills itself with its child and keeps the formats it takes
// registered with the window's drop registry while it exists.
class DropTargetWidget : public QWidget, public DropTargetPlace {
public:
    QSize sizeHint() const override { return child_ ? child_->sizeHint() : QSize(); }
    bool attached() const override { return isVisible(); }
    QPointF localPosition(QWidget* root, QPointF windowPosition) const override { return mapFrom(root, windowPosition); }

protected:
    DropTargetWidget(kit::EngineInstance& engine, QWidget* child, const std::vector<const DataFormat*>& formats, QWidget* parent);
    ~DropTargetWidget() override;
    void resizeEvent(QResizeEvent* event) override;

    kit::EngineInstance& engine_;

private:
    QPointer<QWidget> child_;
    std::int64_t registration_ = 0;
};

// An area that can accept a drop: asked for the operation it would perform while a drag moves
// over it; the innermost region answering other than none is the current one.
class DropRegion final : public DropTargetWidget, public AcceptingDropTarget {
public:
    DropRegion(kit::EngineInstance& engine, QWidget* child, std::vector<const DataFormat*> formats, OnDropOver onDropOver,
               OnPerformDrop onPerformDrop, std::function<void()> onDropEnter = {}, std::function<void()> onDropLeave = {},
               QWidget* parent = nullptr);
};

// An area that only watches drags: it hears every update of every drag over the window, with
// whether the pointer is over it, and the drag leaving; it never accepts.
class DropMonitor final : public DropTargetWidget, public WatchingDropTarget {
public:
    DropMonitor(kit::EngineInstance& engine, QWidget* child, std::vector<const DataFormat*> formats, OnDropOver onDropOver,
                std::function<void()> onDropLeave = {}, QWidget* parent = nullptr);
    ~DropMonitor() override;
};

// One segment of a scrolling view of segments (a large list, a run of rows) as a drop target:
// the pointer is over it wherever the segment is hit, whichever of its rows lies there. It lives
// as a child of the view; positions are relative to the segment's painted start.
class SliverDropTarget : public QObject, public DropTargetPlace {
public:
    kit::sliver::Sliver* segment() const { return segment_; }
    bool attached() const override;
    QPointF localPosition(QWidget* root, QPointF windowPosition) const override;

protected:
    SliverDropTarget(kit::EngineInstance& engine, kit::sliver::SliverScrollView& view, kit::sliver::Sliver& segment,
                     const std::vector<const DataFormat*>& formats);
    ~SliverDropTarget() override;

    kit::EngineInstance& engine_;

private:
    QPointer<kit::sliver::SliverScrollView> view_;
    kit::sliver::Sliver* segment_;
    std::int64_t registration_ = 0;
};

class SliverDropRegion final : public SliverDropTarget, public AcceptingDropTarget {
public:
    SliverDropRegion(kit::EngineInstance& engine, kit::sliver::SliverScrollView& view, kit::sliver::Sliver& segment,
                     std::vector<const DataFormat*> formats, OnDropOver onDropOver, OnPerformDrop onPerformDrop,
                     std::function<void()> onDropEnter = {}, std::function<void()> onDropLeave = {});
};

class SliverDropMonitor final : public SliverDropTarget, public WatchingDropTarget {
public:
    SliverDropMonitor(kit::EngineInstance& engine, kit::sliver::SliverScrollView& view, kit::sliver::Sliver& segment,
                      std::vector<const DataFormat*> formats, OnDropOver onDropOver, std::function<void()> onDropLeave = {});
    ~SliverDropMonitor() override;
};

// The platform formats of every format list given (value formats: their decoding formats; file
// formats: their receiver formats), without duplicates in first-seen order.
std::vector<QString> platformFormatsOf(const std::vector<const DataFormat*>& formats);

// The engine's drop regions' formats (kept on the native side, sent only when the union
// changes) and the drop sessions of the window.
class DropRegistry final : public DropContextDelegate {
public:
    static DropRegistry& of(kit::EngineInstance& engine);
    explicit DropRegistry(kit::EngineInstance& engine) : engine_(engine) {}

    std::int64_t registerFormats(std::vector<QString> formats);
    void unregisterFormats(std::int64_t registration);
    // Monitors (widgets or segments), in the order they were made.
    void addMonitor(QObject* monitor) { monitors_.push_back(monitor); }
    void removeMonitor(QObject* monitor) { std::erase(monitors_, monitor); }
    // Targets over segments, found through the segment under the pointer.
    void addSliverTarget(SliverDropTarget* target) { sliverTargets_.push_back(target); }
    void removeSliverTarget(SliverDropTarget* target) { std::erase(sliverTargets_, target); }

    QCoro::Task<DropOperation> onDropUpdate(DropEvent event) override;
    QCoro::Task<> onPerformDrop(DropEvent event) override;
    QCoro::Task<> onDropLeave(BaseDropEvent event) override;
    QCoro::Task<> onDropEnded(BaseDropEvent event) override;

private:
    void bringUpToDate();
    QCoro::Task<> updateItems(DropSession& session, const std::vector<zyn::DropItem>& items, bool performing);
    void leave(DropSession& session);

    kit::EngineInstance& engine_;
    std::map<std::int64_t, std::vector<QString>> registrations_;
    std::int64_t nextRegistration_ = 0;
    std::optional<std::vector<QString>> sent_;
    std::map<std::int64_t, std::unique_ptr<DropSession>> sessions_;
    // The targets under a window position, innermost first, held weakly.
    std::vector<QPointer<QObject>> hitPath(QPointF location) const;

    std::vector<QObject*> monitors_;
    std::vector<SliverDropTarget*> sliverTargets_;
};

}  // namespace zyn::dnd
