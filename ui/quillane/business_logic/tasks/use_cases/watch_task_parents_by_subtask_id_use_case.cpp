/*
 * Keeps one task's parent list live by reading its parent tasks once and then patching the list.
 * Listening starts a detached coroutine that subscribes to task events, reads the parent tasks,
 * and then subscribes to the documents that hold the task. Both subscriptions edit the same list
 * and send it whole after each change they apply. The public use cases only create such a watch or
 * forward to the repository.
 */
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_parents_by_subtask_id_use_case.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_event_stream_combiner.h"

namespace quillane {

namespace {

using Parents = std::vector<TaskParentModel>;

// State of one watch. It must be owned by a shared_ptr, because stream() hands out pointers to it
// and these throw for an object without such an owner.
class ParentsWatch : public std::enable_shared_from_this<ParentsWatch> {
public:
    ParentsWatch(QString id, std::shared_ptr<TasksRepository> tasks, std::shared_ptr<DocumentsRepository> documents)
        : id_(std::move(id)), tasks_(std::move(tasks)), documents_(std::move(documents)) {}

    kit::Stream<Parents> stream() {
        std::weak_ptr<ParentsWatch> weak = weak_from_this();
        // The watch holds the combiner and the combiner is given this callback, so a strong
        // pointer here could close an ownership cycle.
        combiner_ = WatchEventStreamCombiner<Parents>::create([weak] {
            if (auto self = weak.lock()) kit::startDetached(self->start());
        });
        // call() drops its own pointer on return, so the watch lives on only through the pointer
        // passed here.
        return combiner_->stream(shared_from_this());
    }

private:
    QCoro::Task<> start() {
        // The coroutine runs detached and uses the members after its co_await, so it holds the
        // watch alive itself.
        auto self = shared_from_this();
        // Subscribing before the read leaves no gap between the two in which an event could go
        // unheard.
        combiner_->addEventSubscription<TaskRepositoryEvent>(tasks_->watchEvents(), [this](const TaskRepositoryEvent& e) { onEvent(e); });
        const QStringList ids{id_};
        const auto parents = co_await tasks_->getParentTasksBySubtaskIds(ids);
        // The listener may have gone during the read; stopping here avoids opening the document
        // subscription for nobody.
        if (combiner_->isCancelled()) co_return;
        // A task without parent tasks may have no entry in the result, which leaves the list as it
        // is.
        if (auto it = parents.dataByTaskId.find(id_); it != parents.dataByTaskId.end()) {
            parents_.insert(parents_.end(), it->second.begin(), it->second.end());
        }
        combiner_->addStreamSubscription<Parents>(documents_->watchParentDocumentsBySubtaskId(id_), [this](const Parents& lists) {
            // Each value is the full set of documents, so the old document entries go first and
            // the parent tasks stay. With task A and document X held, a value of X and Y gives A,
            // X, Y.
            std::erase_if(parents_, [](const TaskParentModel& p) { return p.identifier.isDocument(); });
            parents_.insert(parents_.end(), lists.begin(), lists.end());
            combiner_->sendData(parents_);
        });
        combiner_->sendData(parents_);
        combiner_->maybeStart();
    }

    void onEvent(const TaskRepositoryEvent& event) {
        if (const auto* added = std::get_if<TaskRepositoryEventAddSubtask>(&event); added && added->subtaskId == id_) {
            // Erasing first keeps one entry per parent: with A and B held, adding A again gives B,
            // A.
            std::erase_if(parents_, [&](const TaskParentModel& p) { return p.identifier.id() == added->task.id; });
            parents_.push_back({DocumentIdentifier::task(added->task.id), added->task.title, std::nullopt});
            combiner_->sendData(parents_);
        } else if (const auto* removed = std::get_if<TaskRepositoryEventRemoveSubtask>(&event); removed && removed->subtaskId == id_) {
            std::erase_if(parents_, [&](const TaskParentModel& p) { return p.identifier.id() == removed->taskId; });
            combiner_->sendData(parents_);
        }
    }

    QString id_;
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<DocumentsRepository> documents_;
    std::shared_ptr<WatchEventStreamCombiner<Parents>> combiner_;
    Parents parents_;
};

}  // namespace

WatchTaskParentsBySubtaskIdUseCase::WatchTaskParentsBySubtaskIdUseCase(std::shared_ptr<TasksRepository> tasks,
                                                                       std::shared_ptr<DocumentsRepository> documents)
    : tasks_(std::move(tasks)), documents_(std::move(documents)) {}

kit::Stream<std::vector<TaskParentModel>> WatchTaskParentsBySubtaskIdUseCase::call(QString subtaskId) const {
    return std::make_shared<ParentsWatch>(std::move(subtaskId), tasks_, documents_)->stream();
}

kit::Stream<std::vector<ZynAttachment>> WatchAttachmentsByTaskIdUseCase::call(QString taskId) const {
    return tasks_->watchAttachmentsByTaskId(std::move(taskId));
}

}  // namespace quillane
