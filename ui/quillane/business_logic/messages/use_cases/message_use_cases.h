#pragma once

// What the task conversation sends and reads: every change is a task event on the task sync
// engine (an audio message's recording also an attachment event), the reads come from the
// messages repository.
// First: it orders the IPC's headers before the message row's.
#include "ui/quillane/business_logic/messages/messages_repository.h"

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/messages/chat_message.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class AccountRepository;
class UsersRepository;

// Sends a text message: messageCreated with a new message id (UUID v4 unless `ids` says
// otherwise). The engine applies it at once, so the sender's row is stored read.
class SendMessageUseCase {
public:
    using IdGenerator = std::function<QString()>;
    explicit SendMessageUseCase(std::shared_ptr<SyncEngine<TaskEvent>> tasks, IdGenerator ids = {});
    QCoro::Task<> call(QString taskId, QString message, std::optional<QStringList> mentionedUuids = std::nullopt) const;

private:
    std::shared_ptr<SyncEngine<TaskEvent>> tasks_;
    IdGenerator ids_;
};

// Deletes a message: messageDeleted, then for a message with a recording attachmentRemoved
// (origin "message deleted") on the task and the attachment's deleted (same origin), each
// waited for. A message that is not stored fails with its watch's error, nothing sent.
class DeleteMessageUseCase {
public:
    DeleteMessageUseCase(std::shared_ptr<SyncEngine<AttachmentEvent>> attachments, std::shared_ptr<SyncEngine<TaskEvent>> tasks,
                         std::shared_ptr<MessagesRepository> messages)
        : attachments_(std::move(attachments)), tasks_(std::move(tasks)), messages_(std::move(messages)) {}
    QCoro::Task<> call(QString taskId, QString messageId) const;

private:
    std::shared_ptr<SyncEngine<AttachmentEvent>> attachments_;
    std::shared_ptr<SyncEngine<TaskEvent>> tasks_;
    std::shared_ptr<MessagesRepository> messages_;
};

// Dismisses an interactive message with the reason's name as its choice.
class DismissInteractiveMessageUseCase {
public:
    explicit DismissInteractiveMessageUseCase(std::shared_ptr<SyncEngine<TaskEvent>> tasks) : tasks_(std::move(tasks)) {}
    QCoro::Task<> call(QString taskId, QString messageId, QString dismissReason) const;

private:
    std::shared_ptr<SyncEngine<TaskEvent>> tasks_;
};

// One messageRead per unread message of the task, in the store's order, each waited for; a
// failed send ends the call (those before it are sent).
class MarkAllMessagesForTaskAsReadUseCase {
public:
    MarkAllMessagesForTaskAsReadUseCase(std::shared_ptr<SyncEngine<TaskEvent>> tasks, std::shared_ptr<MessagesRepository> messages)
        : tasks_(std::move(tasks)), messages_(std::move(messages)) {}
    QCoro::Task<> call(QString taskId) const;

private:
    std::shared_ptr<SyncEngine<TaskEvent>> tasks_;
    std::shared_ptr<MessagesRepository> messages_;
};

class WatchMessageByIdUseCase {
public:
    explicit WatchMessageByIdUseCase(std::shared_ptr<MessagesRepository> messages) : messages_(std::move(messages)) {}
    kit::Stream<rows::Message> call(QString messageId) const { return messages_->watchMessageById(std::move(messageId)); }

private:
    std::shared_ptr<MessagesRepository> messages_;
};

// The task's conversation: each stored list turned into ChatMessages with their authors' names
// and photos, one list at a time in arrival order. The signed-in account is read once, when
// the watch starts.
class WatchMessagesForTaskIdUseCase {
public:
    WatchMessagesForTaskIdUseCase(std::shared_ptr<MessagesRepository> messages, std::shared_ptr<UsersRepository> users,
                                  std::shared_ptr<AccountRepository> account)
        : messages_(std::move(messages)), users_(std::move(users)), account_(std::move(account)) {}
    kit::Stream<std::vector<ChatMessage>> call(QString taskId) const;

private:
    std::shared_ptr<MessagesRepository> messages_;
    std::shared_ptr<UsersRepository> users_;
    std::shared_ptr<AccountRepository> account_;
};

}  // namespace quillane
