#include "ui/quillane/business_logic/boxes/box_use_cases.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_item_models_by_ids_use_case.h"

#include <cmath>

namespace quillane {

namespace {

std::int64_t indexOfPosition(double position) { return std::int64_t(std::trunc(position)); }

QCoro::Task<std::int64_t> addTarget(BoxesRepository& boxes, const BoxIdentifier& box, const std::optional<QString>& afterTaskId) {
    if (!afterTaskId) co_return 0;
    const auto anchor = co_await boxes.getBoxTaskById(box, *afterTaskId);
    if (!anchor) throw kit::StateError(QStringLiteral("Cannot move task below non-existent task"));
    co_return indexOfPosition(anchor->position) + 1;
}

QCoro::Task<std::int64_t> rearrangeTarget(BoxesRepository& boxes, const BoxIdentifier& box, const QString& taskId,
                                          const std::optional<QString>& afterTaskId) {
    if (!afterTaskId) co_return 0;
    const auto task = co_await boxes.getBoxTaskById(box, taskId);
    if (!task) throw kit::StateError(QStringLiteral("Cannot move non-existent task"));
    const auto anchor = co_await boxes.getBoxTaskById(box, *afterTaskId);
    if (!anchor) throw kit::StateError(QStringLiteral("Cannot move task below non-existent task"));
    const std::int64_t current = indexOfPosition(task->position);
    const std::int64_t below = indexOfPosition(anchor->position);
    if (current == below) throw kit::StateError(QStringLiteral("Cannot move task to same position"));
    co_return below > current ? below : below + 1;
}

}  // namespace

QCoro::Task<> AddTaskToBoxUseCase::call(QString taskId, BoxIdentifier boxId, ReasonInBox reasonInBox, std::optional<QString> afterTaskId) const {
    std::int64_t target = 0;
    std::exception_ptr failure;
    try {
        target = co_await addTarget(*boxes_, boxId, afterTaskId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await errorReporting_->logException(failure, QString());
        co_return;
    }
    BoxEvent event(BoxEvent::TaskAdded{taskId, reasonInBox.name(), target}, boxId.name());
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> MaybeAddTaskToBoxUseCase::call(QString taskId, BoxIdentifier boxId, ReasonInBox reasonInBox) const {
    const auto link = co_await boxes_->getBoxTaskById(boxId, taskId);
    if (link) co_return;
    BoxEvent event(BoxEvent::TaskAdded{taskId, reasonInBox.name(), 0}, boxId.name());
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> RearrangeTaskInBoxUseCase::call(QString taskId, BoxIdentifier boxId, std::optional<QString> afterTaskId) const {
    std::int64_t target = 0;
    std::exception_ptr failure;
    try {
        target = co_await rearrangeTarget(*boxes_, boxId, taskId, afterTaskId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await errorReporting_->logException(failure, QString());
        co_return;
    }
    BoxEvent event(BoxEvent::TaskRearranged{taskId, target}, boxId.name());
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> RemoveTaskFromBoxUseCase::call(QString taskId, BoxIdentifier boxId) const {
    BoxEvent event(BoxEvent::TaskRemoved{taskId}, boxId.name());
    co_await engine_->sendEvent(std::move(event));
}

kit::Stream<std::vector<TaskItemModel>> WatchTasksInBoxUseCase::call(BoxIdentifier boxId) const {
    const auto models = models_;
    const auto ids = kit::distinct(boxes_->watchTaskIdsForBoxId(boxId));
    return kit::distinct(kit::switchMap(ids, [models](const QStringList& taskIds) { return models->call(taskIds); }));
}

}  // namespace quillane
