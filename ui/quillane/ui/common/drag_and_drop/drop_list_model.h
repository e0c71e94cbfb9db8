#pragma once

// Where a dragged item would land in a list, without widgets: the list's sections, each with its
// anchors (one per item, and a boundary anchor at each end), measured in the list's and the
// sections' coordinates at every event. A drag-over event chooses the section (the deepest that
// holds the pointer first, then the nearest), the section the insertion point between two
// anchors, and its owner whether it accepts the drop there and how.
//
// The owners' callbacks are awaited, so an event's evaluation may end after the next one's has
// begun: events are numbered and only the newest one's result is written, so a late answer for
// an older pointer position never moves the line or the drop point.

#include "ui/quillane/business_logic/drag_and_drop/drop_data.h"
#include "ui/zyn_native_extensions/image_data.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quillane {

using zyn::DropOperation;

enum class DropMode { item, section };

// The identity of the item after which (or before which) a drop goes; none at a section's start
// (or end).
using DropIdentity = std::optional<QString>;

struct DropAnchorGeometry {
    QRectF bounds;  // in the section's coordinates
    bool boundary = false;  // a section's start or end
    QString data;  // the item's identity (none for a boundary)
};

// Where the pointer would insert, or a refusal (every field none).
struct DropPlace {
    DropIdentity dropAfter, dropBefore;
    std::optional<double> indicatorOffset;
    friend bool operator==(const DropPlace&, const DropPlace&) = default;
};

// The first rectangle holding the point (left and top inclusive), else the one vertically nearest
// (the smaller of its distances to the top and the bottom; on a tie the later one). -1 for none.
int nearestCandidate(const std::vector<QRectF>& candidates, QPointF point);

// The insertion point among a section's anchors for a pointer at `y`; none when it refuses (no
// anchors, or nearest to a first anchor that is not a boundary).
std::optional<DropPlace> dropPlaceFor(std::vector<DropAnchorGeometry> anchors, double y);

using CanDropOperation = std::function<QCoro::Task<bool>(const DropData&, DropOperation)>;
// Move, copy, then link, the first the drag allows and `canDrop` takes; else move when the drag
// does not allow it but `canDrop` takes it; else none. Data with neither local data nor items
// takes none.
QCoro::Task<DropOperation> selectDropOperation(const DropData& data, const std::set<DropOperation>& allowed,
                                               const CanDropOperation& canDrop);

class DropListModel;

class DropSectionModel {
public:
    struct Layout {
        QRectF bounds;  // in the list's coordinates
        int depth = 0;  // in the view tree: nested sections are deeper
        std::vector<DropAnchorGeometry> anchors;
    };
    struct Callbacks {
        std::function<QCoro::Task<bool>(const DropData&, DropOperation, DropIdentity dropAfter)> canDrop;
        std::function<void(const DropData&, DropOperation, DropIdentity dropAfter)> onDrop;
        std::function<QCoro::Task<DropMode>(const DropData&)> dropMode;  // optional: item
        std::function<QCoro::Task<std::optional<QString>>(const DropData&)> decodeIdentifier;  // optional
        // Told of every drag-over event (true), the drag leaving (false) and a drop.
        std::function<void(bool inside)> setInside;
        std::function<void()> dropped;
        std::function<void()> changed;  // the line or the outline to redraw
    };

    // Joins `list` (left again at the end, unless the list went first: a list that goes lets go
    // of its sections, which then belong to no list). An extender passes drops in its area on to
    // the nearest real section.
    DropSectionModel(DropListModel& list, std::function<Layout()> layout, Callbacks callbacks, double hitExtensionTop = 0,
                     double hitExtensionBottom = 0, bool extender = false);
    ~DropSectionModel();
    DropSectionModel(const DropSectionModel&) = delete;
    DropSectionModel& operator=(const DropSectionModel&) = delete;

    const DropPlace& place() const { return place_; }
    DropMode mode() const { return mode_; }
    bool isExtender() const { return extender_; }
    bool shown() const { return shown_; }
    void setShown(bool shown) { shown_ = shown; }

private:
    friend class DropListModel;
    struct Evaluation {
        DropOperation operation = DropOperation::none;
        DropMode mode = DropMode::item;
        DropPlace place;
    };
    QCoro::Task<Evaluation> evaluate(const DropData& data, const std::set<DropOperation>& allowed, QPointF position);
    void write(const Evaluation& evaluation);
    void leave();

    DropListModel* list_;  // null once the list is gone
    std::function<Layout()> layout_;
    Callbacks callbacks_;
    double hitExtensionTop_, hitExtensionBottom_;
    bool extender_;
    bool shown_ = true;
    DropPlace place_;
    DropMode mode_ = DropMode::item;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class DropListModel {
public:
    DropListModel() = default;
    ~DropListModel();
    DropListModel(const DropListModel&) = delete;
    DropListModel& operator=(const DropListModel&) = delete;

    // One drag-over event at `position` in the list's coordinates: the operation to tell the
    // drag. The answer of an event overtaken by a newer one (or by the drag leaving) is none and
    // writes nothing.
    QCoro::Task<DropOperation> dragOver(DropData data, std::set<DropOperation> allowed, QPointF position);
    void performDrop(const DropData& data, DropOperation accepted);
    void leave();

    DropSectionModel* currentSection() const { return current_; }
    DropOperation currentOperation() const { return operation_; }

private:
    friend class DropSectionModel;
    void add(DropSectionModel* section);
    void remove(DropSectionModel* section);

    std::vector<DropSectionModel*> sections_;
    DropSectionModel* current_ = nullptr;
    DropOperation operation_ = DropOperation::none;
    std::uint64_t event_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
