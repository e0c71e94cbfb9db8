#pragma once

// The application's drag sources: `ZynDragItem` makes a view an item whose drags carry a
// `LocalDragData` (its JSON text as the drag item's local data, and nothing other applications
// read), shown at 60 % while its drag runs; `ZynDraggable` is the area such a drag starts on,
// never on a text field that has the keyboard.

#include "ui/quillane/business_logic/drag_and_drop/local_drag_data.h"
#include "ui/zyn_drag_and_drop/drag_and_drop.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

using zyn::DropOperation;

// The drag item of a payload: an item with no data of its own whose local data is the
// payload's JSON text.
class DragItemFactory {
public:
    QCoro::Task<zyn::dnd::DragItem> call(const LocalDragData& localDragData) const;
    static zyn::dnd::DragItem make(const LocalDragData& localDragData);
};

class ZynDragItem final : public QWidget {
public:
    static constexpr double kDraggingOpacity = 0.6;
    // The payload at the moment a drag starts; none starts no drag from this item.
    using LocalDragDataProvider = std::function<QCoro::Task<std::optional<LocalDragData>>()>;
    using Builder = zyn::dnd::DragItemWidget::Builder;

    ZynDragItem(QWidget* child, LocalDragDataProvider localDragData, std::vector<DropOperation> allowedOperations, Builder dragBuilder = {},
                Builder liftBuilder = {}, QWidget* parent = nullptr);
    ~ZynDragItem() override;

    bool dragging() const { return dragging_; }
    QSize sizeHint() const override { return item_->sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(std::shared_ptr<zyn::DragSession> session);
    void setDragging(bool dragging);

    QPointer<QWidget> child_;
    zyn::dnd::DragItemWidget* item_;
    bool dragging_ = false;
    std::shared_ptr<zyn::DragSession> session_;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Where a drag of the enclosing ZynDragItem starts: anywhere but on a text field that has the
// keyboard (a press there selects text). `onDragStarted` runs once the system drag is on its way.
// The drag's picture hangs just below the pointer, so the insertion line under it stays in sight.
class ZynDraggable final : public QWidget {
public:
    ZynDraggable(kit::EngineInstance& engine, QWidget* child, std::function<void()> onDragStarted = {}, QWidget* parent = nullptr);
    ~ZynDraggable() override;
    zyn::dnd::DraggableWidget* draggable() const { return draggable_; }
    QSize sizeHint() const override { return draggable_->sizeHint(); }
    // Whether a drag may start at a point of the screen (false over a focused text field).
    bool isLocationDraggable(QPointF globalPosition) const;

    static constexpr double kBelowPointer = 6;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> child_;
    zyn::dnd::DraggableWidget* draggable_;
    std::optional<double> pressedAtY_;  // in the window's coordinates
    std::function<void()> onDragStarted_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
