/*
 * Deletes tasks together with their live subtasks and brings them back. Deletion stamps one shared
 * instant on the local rows, then goes task by task: the event, the removal from parents, the
 * patches of the parents' bodies. Restoration uses that stored instant to pick out the subtasks
 * that went with a task, clears it on the rows and sends the events that undo the deletion.
 */
#include "ui/quillane/business_logic/document/use_cases/task_deletion_use_cases.h"

#include "kit/async/await_all.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/get_task_parents_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/get_tasks_dependencies_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_subtask_from_task_use_case.h"
#include "ui/zyn_utils/whole_milliseconds.h"

#include <algorithm>

namespace quillane {

namespace {

QCoro::Task<kit::Delta> withoutTask(kit::Delta current, QString taskId) {
    DeltaDocument::validateDeltaDocument(current);
    DeltaDocument document(std::move(current));
    document.deleteTaskById(taskId);
    co_return document.contents();
}

}  // namespace

QCoro::Task<> DeleteTasksUseCase::call(QStringList taskIds, QString origin, std::optional<DocumentIdentifier> sourceDocumentIdentifier,
                                       std::optional<DateTime> deletedAt, bool removeTaskFromParents) {
    if (taskIds.isEmpty()) co_return;
    QStringList work = co_await dependencies_->call(taskIds, std::nullopt);
    work += taskIds;
    // One instant for the whole call, written to the rows and to each event, because undeleteOne
    // finds the subtasks to restore by it: a subtask deleted earlier carries another instant and
    // stays deleted.
    const DateTime instant = deletedAt ? *deletedAt : DateTime(zyn::nowInWholeMilliseconds());
    co_await tasks_->changeTaskDeletedAt(work, instant);
    for (const auto& id : work) {
        const std::vector<DocumentIdentifier> parents = co_await parents_->call(id);
        std::optional<CascadeOptions> cascade;
        if (!parents.empty()) {
            cascade = CascadeOptions{};
            for (const auto& parent : parents) cascade->excludedUuids << parent.id();
        }
        auto event = TaskEvent::deleted({.id = id, .origin = origin, .timestamp = instant, .cascade = cascade});
        co_await engine_->sendEvent(std::move(event));
        if (!removeTaskFromParents) continue;

        // Deleting P and its subtask C, where C also sits in list L, leaves only L here when C's
        // turn comes.
        std::vector<DocumentIdentifier> remaining;
        for (const auto& parent : parents) {
            // A parent task deleted in this same call keeps its subtask.
            if (parent.isTask() && work.contains(parent.id())) continue;
            remaining.push_back(parent);
        }
        std::vector<QCoro::Task<>> removals;
        for (const auto& parent : remaining) {
            // The false keeps the local link to the parent, which the parent lookup in undeleteOne
            // relies on later.
            removals.push_back(parent.isDocument() ? removeFromDocument_->call(parent.id(), id, false)
                                                   : removeSubtask_->call(parent.id(), id, false));
        }
        co_await kit::awaitAll(std::move(removals));
        std::vector<DocumentIdentifier> bodies;
        for (const auto& parent : remaining) {
            // Without a source document this compares with an empty optional, which is always
            // unequal, so each remaining parent's body is patched.
            if (parent != sourceDocumentIdentifier) bodies.push_back(parent);
        }
        if (bodies.empty()) continue;
        QSet<QString> origins;
        origins.insert(origin);
        RealtimeDocumentSyncEngine::PatchFunction patch = [id](kit::Delta current) { return withoutTask(std::move(current), id); };
        co_await realtime_->patchDocuments(std::move(bodies), std::move(origins), std::move(patch));
    }
}

QCoro::Task<> UndeleteTasksUseCase::call(QStringList taskIds, bool reAddTasksToParents) {
    std::vector<QCoro::Task<>> running;
    // Each restoration starts when it is called, so they interleave, and one missing row does not
    // stop the others.
    for (const auto& id : taskIds) running.push_back(undeleteOne(id, reAddTasksToParents));
    co_await kit::awaitAll(std::move(running));
}

QCoro::Task<> UndeleteTasksUseCase::undeleteOne(QString taskId, bool reAddTasksToParents) {
    const auto row = co_await tasks_->getTaskById(taskId);
    if (!row) {
        throw kit::StateError(QStringLiteral("Attempted to undelete task with ") + taskId +
                              QStringLiteral(", but the task did not exist in the repository."));
    }
    const QStringList given{taskId};
    // A task that is not deleted has no instant, so the lookup gets the same empty value as in
    // deletion; the undeleted events are sent all the same.
    QStringList restored = co_await dependencies_->call(given, row->deletedAt);
    restored << taskId;
    co_await tasks_->changeTaskDeletedAt(restored, std::nullopt);
    for (const auto& id : restored) {
        auto event = TaskEvent::undeleted({.id = id});
        co_await engine_->sendEvent(std::move(event));
    }
    if (!reAddTasksToParents) co_return;
    const std::vector<DocumentIdentifier> parents = co_await parents_->call(taskId);
    // Membership events only: a list gets taskAdded, a parent task gets subtaskAdded, and no body
    // is patched here.
    for (const auto& parent : parents) {
        if (parent.isDocument()) {
            auto event = DocumentEvent::taskAdded({.id = parent.id(), .taskId = taskId});
            co_await documentsEngine_->sendEvent(std::move(event));
        } else {
            auto event = TaskEvent::subtaskAdded({.id = parent.id(), .subtaskId = taskId});
            co_await engine_->sendEvent(std::move(event));
        }
    }
}

}  // namespace quillane
