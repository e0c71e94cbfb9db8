#pragma once

#include "ui/quillane/business_logic/boxes/box_event.h"
#include "ui/quillane/business_logic/boxes/boxes_repository.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "kit/async/stream.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/business_logic/tasks/models/task_models_change.h"

#include <functional>
#include <memory>

namespace quillane {

class ErrorReportingService;
class WatchTaskItemModelsByIdsUseCase;

using BoxSyncEngine = SyncEngine<BoxEvent>;

// Puts a task at the top of a box or just below another task of it. A target that cannot be
// computed ("Cannot move task below non-existent task") is reported and nothing is sent; a
// failing send passes on. A task already in the box moves and keeps its reason.
class AddTaskToBoxUseCase {
public:
    AddTaskToBoxUseCase(std::shared_ptr<BoxesRepository> boxes, std::shared_ptr<BoxSyncEngine> engine,
                        std::shared_ptr<ErrorReportingService> errorReporting)
        : boxes_(std::move(boxes)), engine_(std::move(engine)), errorReporting_(std::move(errorReporting)) {}
    QCoro::Task<> call(QString taskId, BoxIdentifier boxId, ReasonInBox reasonInBox, std::optional<QString> afterTaskId = std::nullopt) const;

private:
    std::shared_ptr<BoxesRepository> boxes_;
    std::shared_ptr<BoxSyncEngine> engine_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

// Adds the task at the top of the box unless it is there already.
class MaybeAddTaskToBoxUseCase {
public:
    MaybeAddTaskToBoxUseCase(std::shared_ptr<BoxesRepository> boxes, std::shared_ptr<BoxSyncEngine> engine)
        : boxes_(std::move(boxes)), engine_(std::move(engine)) {}
    QCoro::Task<> call(QString taskId, BoxIdentifier boxId, ReasonInBox reasonInBox) const;

private:
    std::shared_ptr<BoxesRepository> boxes_;
    std::shared_ptr<BoxSyncEngine> engine_;
};

// Moves a task of a box to the top (no anchor) or directly below another task. A move that
// cannot be computed is reported and nothing is sent.
class RearrangeTaskInBoxUseCase {
public:
    RearrangeTaskInBoxUseCase(std::shared_ptr<BoxesRepository> boxes, std::shared_ptr<BoxSyncEngine> engine,
                              std::shared_ptr<ErrorReportingService> errorReporting)
        : boxes_(std::move(boxes)), engine_(std::move(engine)), errorReporting_(std::move(errorReporting)) {}
    QCoro::Task<> call(QString taskId, BoxIdentifier boxId, std::optional<QString> afterTaskId) const;

private:
    std::shared_ptr<BoxesRepository> boxes_;
    std::shared_ptr<BoxSyncEngine> engine_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

// Sends the task's removal from the box, whether or not it is there.
class RemoveTaskFromBoxUseCase {
public:
    explicit RemoveTaskFromBoxUseCase(std::shared_ptr<BoxSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString taskId, BoxIdentifier boxId) const;

private:
    std::shared_ptr<BoxSyncEngine> engine_;
};

// The models of a changing list of task ids, in its order. The ids that arrive in one change are
// watched together by one `watch`, which stays while any of them is listed: a change that adds a
// task watches that task alone, instead of every listed task again. Nothing is sent until every
// watch has delivered; a list that only drops or reorders ids is sent at once. A list equal to the
// one sent before (the same ids, no model added, changed or removed) is not sent again.
// The models are the watches' own, shared: each task's model is held once by the watches, this
// stream's state and its listener together.
kit::Stream<SharedTaskItemModels> watchModelsOfIds(const kit::Stream<QStringList>& ids,
                                                   std::function<kit::Stream<SharedTaskItemModels>(const QStringList&)> watch);
// The same, told change by change: while every listed id (each listed once) has its model, a
// change of the ids in one short stretch (a task added, removed or moved at the top of a box of
// thousands) is sent as that stretch with its models, and a model changed elsewhere alone, so
// that neither this stream nor its listener looks at the other ids; other changes send the
// whole list.
kit::Stream<TaskModelsChange> watchModelChangesOfIds(const kit::Stream<QStringList>& ids,
                                                     std::function<kit::Stream<SharedTaskItemModels>(const QStringList&)> watch);

// The box's open tasks as models, in box order; a repeated id list or model list is dropped.
// `firstRowsFirst`: a long box sends the models of its first tasks before all of them (for a page
// shown in box order; see callFirstRowsFirst, whose `startAllLater` is `allLater`).
class WatchTasksInBoxUseCase {
public:
    WatchTasksInBoxUseCase(std::shared_ptr<BoxesRepository> boxes, std::shared_ptr<WatchTaskItemModelsByIdsUseCase> models)
        : boxes_(std::move(boxes)), models_(std::move(models)) {}
    kit::Stream<SharedTaskItemModels> call(BoxIdentifier boxId, bool firstRowsFirst = false,
                                           std::function<void(std::function<void()>)> allLater = {}) const;
    // The same, change by change (see watchModelChangesOfIds).
    kit::Stream<TaskModelsChange> callChanges(BoxIdentifier boxId, bool firstRowsFirst = false,
                                              std::function<void(std::function<void()>)> allLater = {}) const;

private:
    // The watch of the models of a set of the box's ids (the first rows' models first when asked).
    std::function<kit::Stream<SharedTaskItemModels>(const QStringList&)> readModels(
        bool firstRowsFirst, std::function<void(std::function<void()>)> allLater) const;

    std::shared_ptr<BoxesRepository> boxes_;
    std::shared_ptr<WatchTaskItemModelsByIdsUseCase> models_;
};

}  // namespace quillane
