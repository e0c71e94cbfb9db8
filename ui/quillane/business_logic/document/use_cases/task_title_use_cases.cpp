/*
 * Carries a changed title to the task's own row and to the bodies that show the task.
 * ChangeTaskTitleUseCase sends the event and starts UpdateTaskTitleInDocumentsUseCase beside it;
 * that one gathers the lists and parent tasks holding the task and patches their bodies in one
 * call.
 */
#include "ui/quillane/business_logic/document/use_cases/task_title_use_cases.h"

#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"

#include <algorithm>

namespace quillane {

namespace {

QCoro::Task<kit::Delta> withTitle(kit::Delta current, QString taskId, QString title) {
    DeltaDocument::validateDeltaDocument(current);
    DeltaDocument document(std::move(current));
    document.updateTaskTitle(title, taskId);
    co_return document.contents();
}

}  // namespace

QCoro::Task<> UpdateTaskTitleInDocumentsUseCase::call(QString taskId, QString newTitle,
                                                      std::optional<DocumentIdentifier> ignoredDocumentIdentifier) {
    const QStringList lists = co_await documents_->getDocumentIdsThatContainTask(taskId);
    const QStringList parents = co_await tasks_->getTaskIdsThatContainSubtask(taskId);
    std::vector<DocumentIdentifier> identifiers;
    for (const auto& id : lists) identifiers.push_back(DocumentIdentifier::document(id));
    for (const auto& id : parents) identifiers.push_back(DocumentIdentifier::task(id));
    // If the title was typed in the only holder, nothing is left and no patch is made.
    if (ignoredDocumentIdentifier) std::erase(identifiers, *ignoredDocumentIdentifier);
    if (identifiers.empty()) co_return;
    QSet<QString> origins;
    origins.insert(QStringLiteral("UpdateTaskTitleInDocumentsUseCase"));
    RealtimeDocumentSyncEngine::PatchFunction patch = [taskId, newTitle](kit::Delta current) {
        return withTitle(std::move(current), taskId, newTitle);
    };
    co_await realtime_->patchDocuments(std::move(identifiers), std::move(origins), std::move(patch));
}

QCoro::Task<> ChangeTaskTitleUseCase::call(QString taskId, QString title, std::optional<DocumentIdentifier> sourceDocumentIdentifier) {
    const auto row = co_await tasks_->getTaskById(taskId);
    if (!row || row->deletedAt) co_return;
    auto event = TaskEvent::titleChanged({.id = taskId, .title = title});
    // Both tasks start running here, before either is awaited, so the line updates do not wait for
    // the event.
    auto send = engine_->sendEvent(std::move(event));
    auto lines = updateInDocuments_->call(taskId, title, std::move(sourceDocumentIdentifier));
    // Held back rather than thrown at once, so that `lines` is still awaited when `send` fails. If
    // both fail, the error from `send` wins and the one from `lines` is dropped.
    std::exception_ptr failure;
    try {
        co_await std::move(send);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await std::move(lines);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace quillane
