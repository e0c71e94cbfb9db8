#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/boxes/box_values.h"
#include "ui/quillane/business_logic/event_sourcing/event_reference.h"
#include "ui/quillane/database/box_task.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace quillane {

class ZynDatabase;

struct BoxTop {
    bool holdsTask = false;
    std::optional<double> firstPosition;
};

// Everything asked of the boxes and their task links: the database form in the server engine,
// the in-memory form of a first sync and the IPC proxy of a window.
class BoxesRepository {
public:
    virtual ~BoxesRepository() = default;
    virtual QCoro::Task<> insertOrIgnore(BoxIdentifier box, std::int64_t sequenceId) = 0;
    virtual QCoro::Task<> insertOrReplace(BoxIdentifier box, std::int64_t sequenceId) = 0;
    virtual QCoro::Task<> update(QString id, std::optional<std::int64_t> sequenceId) = 0;
    virtual QCoro::Task<std::vector<EventReference>> getBoxEventReferences() = 0;
    virtual QCoro::Task<> addTaskToBox(BoxIdentifier box, ReasonInBox reasonInBox, std::optional<std::int64_t> sequenceId, QString taskId,
                                       std::vector<TaskPosition> updatedPositions, double position) = 0;
    virtual QCoro::Task<> setTasksInBox(BoxIdentifier box, std::vector<TaskInBox> tasks) = 0;
    virtual QCoro::Task<> removeTaskFromBox(BoxIdentifier box, std::optional<std::int64_t> sequenceId, QString taskId,
                                            std::vector<TaskPosition> updatedPositions) = 0;
    virtual QCoro::Task<> removeAllTasksFromBox(BoxIdentifier box) = 0;
    // The link with its place in the box's order as its position (0 at the top).
    virtual QCoro::Task<std::optional<BoxTask>> getBoxTaskById(BoxIdentifier box, QString taskId) = 0;
    virtual QCoro::Task<std::optional<ReasonInBox>> getReasonTaskInBox(BoxIdentifier box, QString taskId) = 0;
    // By position ascending, then newest link first.
    virtual QCoro::Task<std::vector<TaskPosition>> getTaskPositionsForBoxId(BoxIdentifier box) = 0;
    // What a task put at the top of the box needs, without reading the box's other links: whether
    // the box holds the task, and the first link's position (none for an empty box).
    virtual QCoro::Task<BoxTop> getTopOfBox(BoxIdentifier box, QString taskId) = 0;
    virtual QCoro::Task<> updateMultipleBoxTaskPositions(BoxIdentifier box, std::vector<TaskPosition> positions,
                                                         std::optional<std::int64_t> sequenceId) = 0;
    // The box's open tasks (neither deleted, archived nor completed) in box order, now and after
    // every change of the links or the tasks.
    virtual kit::Stream<QStringList> watchTaskIdsForBoxId(BoxIdentifier box) = 0;
};

// The boxes over the tables boxes and boxes_tasks; each multi-step write in one transaction.
class ZynDatabaseBoxesRepository final : public BoxesRepository {
public:
    explicit ZynDatabaseBoxesRepository(ZynDatabase& database) : database_(database) {}

    QCoro::Task<> insertOrIgnore(BoxIdentifier box, std::int64_t sequenceId) override;
    QCoro::Task<> insertOrReplace(BoxIdentifier box, std::int64_t sequenceId) override;
    QCoro::Task<> update(QString id, std::optional<std::int64_t> sequenceId) override;
    QCoro::Task<std::vector<EventReference>> getBoxEventReferences() override;
    QCoro::Task<> addTaskToBox(BoxIdentifier box, ReasonInBox reasonInBox, std::optional<std::int64_t> sequenceId, QString taskId,
                               std::vector<TaskPosition> updatedPositions, double position) override;
    QCoro::Task<> setTasksInBox(BoxIdentifier box, std::vector<TaskInBox> tasks) override;
    QCoro::Task<> removeTaskFromBox(BoxIdentifier box, std::optional<std::int64_t> sequenceId, QString taskId,
                                    std::vector<TaskPosition> updatedPositions) override;
    QCoro::Task<> removeAllTasksFromBox(BoxIdentifier box) override;
    QCoro::Task<std::optional<BoxTask>> getBoxTaskById(BoxIdentifier box, QString taskId) override;
    QCoro::Task<std::optional<ReasonInBox>> getReasonTaskInBox(BoxIdentifier box, QString taskId) override;
    QCoro::Task<std::vector<TaskPosition>> getTaskPositionsForBoxId(BoxIdentifier box) override;
    QCoro::Task<BoxTop> getTopOfBox(BoxIdentifier box, QString taskId) override;
    QCoro::Task<> updateMultipleBoxTaskPositions(BoxIdentifier box, std::vector<TaskPosition> positions,
                                                 std::optional<std::int64_t> sequenceId) override;
    kit::Stream<QStringList> watchTaskIdsForBoxId(BoxIdentifier box) override;

private:
    void updateSequenceId(const QString& id, std::optional<std::int64_t> sequenceId);
    void writePositions(const BoxIdentifier& box, const std::vector<TaskPosition>& positions);

    ZynDatabase& database_;
};

}  // namespace quillane
