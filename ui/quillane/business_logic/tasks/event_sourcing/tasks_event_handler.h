#pragma once

#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/messages/messages_store.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_deleter.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/updates/update_deleter.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

// Applies one task event to the local stores: the task row, its labels, subtasks, attachments
// and access counts, its messages, and the permanent deleters. It decides nothing about order,
// gaps or sending, and reads no task before writing it (only the access list, for the access
// counts). Comparisons with the signed-in account are made on the event's fields, reading the
// account id afresh each time.
//
// The access count is a read followed by a write in two store calls: two access events of one
// task must not run at the same time. The sync engine applies every event inside one of its
// write-locked transactions, one after another.
class TasksEventHandler final : private TaskEventMap<QCoro::Task<>> {
public:
    TasksEventHandler(std::shared_ptr<ResourceDeleter> deleter, std::shared_ptr<AccountRepository> account,
                      std::shared_ptr<TasksRepository> tasks, std::shared_ptr<MessagesStore> messages,
                      std::shared_ptr<UpdateDeleter> updates);

    // Completes when every write of the event's case has completed; fails with the first failing
    // write (later writes are not made) or, before any write, with kit::StateError for a missing
    // required field.
    QCoro::Task<> call(TaskEvent event);
    QCoro::Task<> operator()(TaskEvent event) { return call(std::move(event)); }

private:
#define QUILLANE_TE_MEMBER(type, name)
#define QUILLANE_TE_HANDLER(name, Type, FIELDS) QCoro::Task<> name(const TaskEvent::Type& event) const override;
    QUILLANE_TASK_EVENT_CASES(QUILLANE_TE_HANDLER, QUILLANE_TE_MEMBER)
#undef QUILLANE_TE_HANDLER
#undef QUILLANE_TE_MEMBER

    QString userId() const;
    bool isMe(const std::optional<QString>& id) const;
    QCoro::Task<> updateTaskSequenceId(QString taskId, std::int64_t sequenceId) const;
    QCoro::Task<> adjustAccess(QString taskId, QString accessorId, TaskAccessorType type, std::optional<std::int64_t> sequenceId,
                               bool grant) const;
    QCoro::Task<> maybePersistTaskLabels(QString taskId, std::optional<QStringList> labels) const;

    std::shared_ptr<ResourceDeleter> deleter_;
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<MessagesStore> messages_;
    std::shared_ptr<UpdateDeleter> updates_;
};

}  // namespace quillane
