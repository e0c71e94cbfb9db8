/*
 * Each use case awaits its steps one after another, and an exception from one skips the rest
 * without undoing what has finished. Creating a task has to come before the inbox step, which
 * needs the id it returns. A reassignment sends its event first, then stores the user, and only
 * then looks at the inbox.
 */
#include "ui/quillane/business_logic/boxes/task_inbox_use_cases.h"

#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/users/users_repository.h"

namespace quillane {

QCoro::Task<> UpdateInboxPostTaskCreationUseCase::call(QString taskId, std::optional<QString> assigneeId, TaskCreationScope scope) const {
    const QString accountId = account_->accountId();
    // False when there is no assignee, so an unassigned task made outside the inbox scope is added
    // to no box.
    const bool isOwn = assigneeId && *assigneeId == accountId;
    if (scope == TaskCreationScope::inbox) {
        ReasonInBox reason = ReasonInBox::explicitUserAction;
        co_await addToBox_->call(std::move(taskId), BoxIdentifier::inbox, std::move(reason));
    } else if (isOwn) {
        ReasonInBox reason = ReasonInBox::implicitSystemRule;
        co_await addToBox_->call(std::move(taskId), BoxIdentifier::inbox, std::move(reason));
    }
}

QCoro::Task<QString> CreateTaskAndUpdateInboxUseCase::call(NewTask task) const {
    NewTask forwarded;
    forwarded.id = task.id;
    forwarded.title = task.title;
    forwarded.assigneeId = task.assigneeId;
    forwarded.dueDate = task.dueDate;
    forwarded.reminderOffset = task.reminderOffset;
    forwarded.labels = task.labels;
    forwarded.scope = task.scope;
    // Only the copy is moved away; task keeps the assignee and scope the next call reads.
    const QString id = co_await create_->call(std::move(forwarded));
    co_await updateInbox_->call(id, task.assigneeId, task.scope);
    co_return id;
}

QCoro::Task<> ChangeTaskAssigneeUseCase::call(QString taskId, std::optional<User> newAssignee, bool removeFromInboxEvenIfThereExplicitly) const {
    std::optional<QString> assigneeId;
    if (newAssignee) assigneeId = newAssignee->id;
    auto event = TaskEvent::assigneeChanged({.id = taskId, .assigneeId = assigneeId});
    co_await syncEngine_->sendEvent(std::move(event));
    if (newAssignee) co_await users_->upsert(*newAssignee);

    const QString accountId = account_->accountId();
    if (!assigneeId || *assigneeId == accountId) co_return;
    const std::optional<ReasonInBox> reason = co_await boxes_->getReasonTaskInBox(BoxIdentifier::inbox, taskId);
    if (!reason) co_return;
    // With the flag at its default false, a link with reason explicitUserAction stays, while one
    // with implicitSystemRule goes on to the removal.
    if (*reason == ReasonInBox::explicitUserAction && !removeFromInboxEvenIfThereExplicitly) co_return;
    co_await removeFromBox_->call(std::move(taskId), BoxIdentifier::inbox);
}

}  // namespace quillane
