#pragma once

// A task's title where it shows: its own row (the titleChanged event) and the task lines of the
// lists and parent tasks' notes that hold it (body patches).
#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <memory>
#include <optional>

namespace quillane {

class TasksRepository;

// Writes the title, without line breaks, into every line of the task in the lists and parent
// tasks' notes that hold it, all patched at once, except the one the title was typed in.
class UpdateTaskTitleInDocumentsUseCase {
public:
    UpdateTaskTitleInDocumentsUseCase(std::shared_ptr<DocumentsRepository> documents, std::shared_ptr<TasksRepository> tasks,
                                      std::shared_ptr<RealtimeDocumentSyncEngine> realtime)
        : documents_(std::move(documents)), tasks_(std::move(tasks)), realtime_(std::move(realtime)) {}
    QCoro::Task<> call(QString taskId, QString newTitle, std::optional<DocumentIdentifier> ignoredDocumentIdentifier);

private:
    std::shared_ptr<DocumentsRepository> documents_;
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<RealtimeDocumentSyncEngine> realtime_;
};

// Retitles a live task: the event and the lines in other documents together, joined; a missing
// or deleted task is left alone. Both run to their end; the first failure then reaches the caller.
class ChangeTaskTitleUseCase {
public:
    ChangeTaskTitleUseCase(std::shared_ptr<TasksRepository> tasks, std::shared_ptr<SyncEngine<TaskEvent>> engine,
                           std::shared_ptr<UpdateTaskTitleInDocumentsUseCase> updateInDocuments)
        : tasks_(std::move(tasks)), engine_(std::move(engine)), updateInDocuments_(std::move(updateInDocuments)) {}
    QCoro::Task<> call(QString taskId, QString title, std::optional<DocumentIdentifier> sourceDocumentIdentifier = std::nullopt);

private:
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<SyncEngine<TaskEvent>> engine_;
    std::shared_ptr<UpdateTaskTitleInDocumentsUseCase> updateInDocuments_;
};

}  // namespace quillane
