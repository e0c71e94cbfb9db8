#pragma once

#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/tasks/use_cases/create_task_use_case.h"
#include "ui/quillane/database/user.h"

#include <memory>
#include <optional>

namespace quillane {

class AccountRepository;
class UsersRepository;

// The inbox rule after a task is made: a task made on the Inbox page goes to the top of the
// inbox as the user's own doing, whoever it is for; one made elsewhere goes there by the
// system's rule when it is the signed-in user's own. The account id is read on every call.
class UpdateInboxPostTaskCreationUseCase {
public:
    UpdateInboxPostTaskCreationUseCase(std::shared_ptr<AccountRepository> account, std::shared_ptr<AddTaskToBoxUseCase> addToBox)
        : account_(std::move(account)), addToBox_(std::move(addToBox)) {}
    QCoro::Task<> call(QString taskId, std::optional<QString> assigneeId, TaskCreationScope scope) const;

private:
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<AddTaskToBoxUseCase> addToBox_;
};

// What the Inbox and Today pages make a task with: the task (without an inception time, an
// external source or a seen flag, which these pages never give), then the inbox rule. A failed
// creation skips the rule; a failed rule reaches the caller after the task exists.
class CreateTaskAndUpdateInboxUseCase {
public:
    CreateTaskAndUpdateInboxUseCase(std::shared_ptr<CreateTaskUseCase> create, std::shared_ptr<UpdateInboxPostTaskCreationUseCase> updateInbox)
        : create_(std::move(create)), updateInbox_(std::move(updateInbox)) {}
    QCoro::Task<QString> call(NewTask task) const;

private:
    std::shared_ptr<CreateTaskUseCase> create_;
    std::shared_ptr<UpdateInboxPostTaskCreationUseCase> updateInbox_;
};

// Hands a task to someone (or to no one): the change is sent, the assignee's record kept here,
// and a task handed to another user leaves the signed-in user's inbox when the system put it
// there, or also when the user did if the caller asks for that.
class ChangeTaskAssigneeUseCase {
public:
    ChangeTaskAssigneeUseCase(std::shared_ptr<SyncEngine<TaskEvent>> syncEngine, std::shared_ptr<UsersRepository> users,
                              std::shared_ptr<AccountRepository> account, std::shared_ptr<BoxesRepository> boxes,
                              std::shared_ptr<RemoveTaskFromBoxUseCase> removeFromBox)
        : syncEngine_(std::move(syncEngine)),
          users_(std::move(users)),
          account_(std::move(account)),
          boxes_(std::move(boxes)),
          removeFromBox_(std::move(removeFromBox)) {}
    QCoro::Task<> call(QString taskId, std::optional<User> newAssignee, bool removeFromInboxEvenIfThereExplicitly = false) const;

private:
    std::shared_ptr<SyncEngine<TaskEvent>> syncEngine_;
    std::shared_ptr<UsersRepository> users_;
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<BoxesRepository> boxes_;
    std::shared_ptr<RemoveTaskFromBoxUseCase> removeFromBox_;
};

}  // namespace quillane
