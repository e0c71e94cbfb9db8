/*
 * Reads a task's row once, or watches it by joining that read with the repository's events. Each
 * watch is its own TaskWatch, whose combiner calls start() to subscribe and then load the row.
 */
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_by_id_use_case.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_event_stream_combiner.h"

namespace quillane {

namespace {

class TaskWatch : public std::enable_shared_from_this<TaskWatch> {
public:
    TaskWatch(QString id, std::shared_ptr<TasksRepository> tasks) : id_(std::move(id)), tasks_(std::move(tasks)) {}

    kit::Stream<std::optional<Task>> stream() {
        std::weak_ptr<TaskWatch> weak = weak_from_this();
        // The watch owns the combiner, so its callback holds only a weak pointer; a strong one
        // could keep both alive in a cycle.
        combiner_ = WatchEventStreamCombiner<std::optional<Task>>::create([weak] {
            if (auto self = weak.lock()) kit::startDetached(self->start());
        });
        return combiner_->stream(shared_from_this());
    }

private:
    QCoro::Task<> start() {
        // Keeps the watch alive while the coroutine is suspended in the read below.
        auto self = shared_from_this();
        // Subscribed before the read, so a change made while the read is pending is not missed.
        // Events for other ids are ignored.
        combiner_->addEventSubscription<TaskRepositoryEvent>(tasks_->watchEvents(), [this](const TaskRepositoryEvent& event) {
            if (const auto* upsert = std::get_if<TaskRepositoryEventUpsertTask>(&event); upsert && upsert->task.id == id_) {
                combiner_->sendData(upsert->task);
            } else if (const auto* removed = std::get_if<TaskRepositoryEventDeleteTask>(&event); removed && removed->taskId == id_) {
                combiner_->sendData(std::nullopt);
            }
        });
        const auto row = co_await tasks_->getTaskById(id_);
        // The watch may have been cancelled during the read; its row is then dropped.
        if (combiner_->isCancelled()) co_return;
        combiner_->sendData(row);
        combiner_->maybeStart();
    }

    QString id_;
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<WatchEventStreamCombiner<std::optional<Task>>> combiner_;
};

}  // namespace

QCoro::Task<std::optional<Task>> GetTaskByIdUseCase::call(QString taskId) const { return tasks_->getTaskById(std::move(taskId)); }

kit::Stream<std::optional<Task>> WatchTaskByIdUseCase::call(QString taskId) const {
    // The pointer made here is temporary, which is why stream() passes shared_from_this() on to
    // the combiner.
    return std::make_shared<TaskWatch>(std::move(taskId), tasks_)->stream();
}

}  // namespace quillane
