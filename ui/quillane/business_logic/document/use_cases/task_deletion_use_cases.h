#pragma once

// Soft deletion of tasks with their live subtasks at one instant, and their restoration: the
// local rows, one event per task, and the task's place in the lists and parent tasks that hold
// it (their links kept locally, so that a restore finds them again).
#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace quillane {

class GetTaskParentsUseCase;
class GetTasksDependenciesUseCase;
class RemoveSubtaskFromTaskUseCase;
class RemoveTaskFromDocumentUseCase;
class TasksRepository;

class DeleteTasksUseCase {
public:
    DeleteTasksUseCase(std::shared_ptr<SyncEngine<TaskEvent>> engine, std::shared_ptr<TasksRepository> tasks,
                       std::shared_ptr<GetTasksDependenciesUseCase> dependencies, std::shared_ptr<GetTaskParentsUseCase> parents,
                       std::shared_ptr<RealtimeDocumentSyncEngine> realtime, std::shared_ptr<RemoveTaskFromDocumentUseCase> removeFromDocument,
                       std::shared_ptr<RemoveSubtaskFromTaskUseCase> removeSubtask)
        : engine_(std::move(engine)), tasks_(std::move(tasks)), dependencies_(std::move(dependencies)), parents_(std::move(parents)),
          realtime_(std::move(realtime)), removeFromDocument_(std::move(removeFromDocument)), removeSubtask_(std::move(removeSubtask)) {}
    // The live descendants (deepest first), then the given ids, each deleted in turn; the source
    // document's own editor has removed the lines there, so its body is not patched.
    QCoro::Task<> call(QStringList taskIds, QString origin, std::optional<DocumentIdentifier> sourceDocumentIdentifier = std::nullopt,
                       std::optional<DateTime> deletedAt = std::nullopt, bool removeTaskFromParents = true);

private:
    std::shared_ptr<SyncEngine<TaskEvent>> engine_;
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<GetTasksDependenciesUseCase> dependencies_;
    std::shared_ptr<GetTaskParentsUseCase> parents_;
    std::shared_ptr<RealtimeDocumentSyncEngine> realtime_;
    std::shared_ptr<RemoveTaskFromDocumentUseCase> removeFromDocument_;
    std::shared_ptr<RemoveSubtaskFromTaskUseCase> removeSubtask_;
};

class UndeleteTasksUseCase {
public:
    UndeleteTasksUseCase(std::shared_ptr<TasksRepository> tasks, std::shared_ptr<SyncEngine<TaskEvent>> engine,
                         std::shared_ptr<SyncEngine<DocumentEvent>> documentsEngine, std::shared_ptr<GetTasksDependenciesUseCase> dependencies,
                         std::shared_ptr<GetTaskParentsUseCase> parents)
        : tasks_(std::move(tasks)), engine_(std::move(engine)), documentsEngine_(std::move(documentsEngine)),
          dependencies_(std::move(dependencies)), parents_(std::move(parents)) {}
    // Every id at once, each with the subtasks deleted at its own instant; only the given tasks
    // go back into their parents. All run to their end; the first failure then reaches the caller.
    QCoro::Task<> call(QStringList taskIds, bool reAddTasksToParents = true);

private:
    QCoro::Task<> undeleteOne(QString taskId, bool reAddTasksToParents);

    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<SyncEngine<TaskEvent>> engine_;
    std::shared_ptr<SyncEngine<DocumentEvent>> documentsEngine_;
    std::shared_ptr<GetTasksDependenciesUseCase> dependencies_;
    std::shared_ptr<GetTaskParentsUseCase> parents_;
};

}  // namespace quillane
