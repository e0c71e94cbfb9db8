/*
 * Turns what a user does in a task's conversation into events and the stored rows into what the
 * conversation shows. The changes write nothing to the messages repository themselves: they send
 * events to a sync engine and wait for each send before the next step. Deleting and marking as
 * read first query the repository to learn what to send. Watching joins each stored list with its
 * authors, read from the users repository.
 */
#include "ui/quillane/business_logic/messages/use_cases/message_use_cases.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/business_logic/users/users_repository.h"

#include <QUuid>

#include <map>

namespace quillane {

namespace {

// The origin the task and the attachment events of a deleted recording carry.
const QString kMessageDeletedOrigin = QStringLiteral("message deleted");

// The default id source of SendMessageUseCase. Without the braces the id has 36 characters instead
// of 38.
QString newMessageId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// An unknown author does not drop the message: the name is then empty and the photo stays unset.
// Without a signed-in account no message counts as the user's own, and a row without a read flag
// shows as unread.
ChatMessage chatMessageOf(const rows::Message& row, const std::optional<User>& author, const std::optional<QString>& accountId) {
    ChatMessage m;
    m.id = row.uuid;
    m.message = row.content;
    m.displayName = author ? displayName(*author) : QString();
    m.createdAt = row.createdAt;
    m.authorId = row.authorId;
    m.isAuthorCurrentUser = accountId && row.authorId == *accountId;
    m.messageType = row.messageType;
    m.read = row.read.value_or(false);
    if (author) m.photoUrl = author->photoUrl;
    m.attachmentId = row.attachmentId;
    return m;
}

// One stored list as the conversation shows it, its authors read in row order. Everything by
// value: the watch may be cancelled while the users are read.
QCoro::Task<std::vector<ChatMessage>> chatMessagesOf(std::shared_ptr<UsersRepository> users, std::optional<QString> accountId,
                                                     std::vector<rows::Message> rows) {
    QStringList authorIds;
    for (const auto& row : rows) authorIds << row.authorId;
    const auto authors = co_await users->getUsersByIds(authorIds);
    // Users are matched by id and not by position, because the list of ids repeats an author who
    // wrote several messages and a user may be absent from the answer.
    std::map<QString, User> byId;
    for (const auto& user : authors) byId.emplace(user.id, user);
    std::vector<ChatMessage> chat;
    chat.reserve(rows.size());
    for (const auto& row : rows) {
        const auto author = byId.find(row.authorId);
        chat.push_back(chatMessageOf(row, author == byId.end() ? std::nullopt : std::optional<User>(author->second), accountId));
    }
    co_return chat;
}

}  // namespace

SendMessageUseCase::SendMessageUseCase(std::shared_ptr<SyncEngine<TaskEvent>> tasks, IdGenerator ids)
    : tasks_(std::move(tasks)), ids_(ids ? std::move(ids) : IdGenerator(newMessageId)) {}

// The parameters are taken by value, so the coroutine owns them while it is suspended. Each call
// draws one new id.
QCoro::Task<> SendMessageUseCase::call(QString taskId, QString message, std::optional<QStringList> mentionedUuids) const {
    auto event = TaskEvent::messageCreated(
        {.id = taskId, .messageId = ids_(), .text = message, .attachmentId = std::nullopt, .mentionedIds = std::move(mentionedUuids)});
    co_await tasks_->sendEvent(std::move(event));
}

QCoro::Task<> DeleteMessageUseCase::call(QString taskId, QString messageId) const {
    // The row has to be read before messageDeleted is sent, since its attachmentId is needed
    // afterwards, when the row may be gone.
    const auto watched = messages_->watchMessageById(messageId);
    const rows::Message message = co_await kit::first(watched);
    auto deleted = TaskEvent::messageDeleted({.id = taskId, .messageId = messageId});
    co_await tasks_->sendEvent(std::move(deleted));
    // An empty attachment id counts as no recording, just like an absent one.
    if (!message.attachmentId || message.attachmentId->isEmpty()) co_return;
    auto removed = TaskEvent::attachmentRemoved({.id = taskId, .origin = kMessageDeletedOrigin, .attachmentId = *message.attachmentId});
    // A send that throws ends the call here, so the attachment's own event goes out only after the
    // task has accepted the removal.
    co_await tasks_->sendEvent(std::move(removed));
    AttachmentEvent recording(AttachmentEvent::Deleted{}, *message.attachmentId, std::nullopt, std::nullopt, kMessageDeletedOrigin);
    co_await attachments_->sendEvent(std::move(recording));
}

QCoro::Task<> DismissInteractiveMessageUseCase::call(QString taskId, QString messageId, QString dismissReason) const {
    auto event = TaskEvent::interactiveMessageDismissed({.id = taskId, .messageId = messageId, .choice = dismissReason});
    co_await tasks_->sendEvent(std::move(event));
}

QCoro::Task<> MarkAllMessagesForTaskAsReadUseCase::call(QString taskId) const {
    // The list is read once. A message that arrives while the events are being sent is not marked
    // by this call.
    const auto unread = co_await messages_->getAllUnreadMessagesForTask(taskId);
    for (const auto& message : unread) {
        auto event = TaskEvent::messageRead({.id = message.taskId, .messageId = message.uuid});
        co_await tasks_->sendEvent(std::move(event));
    }
}

kit::Stream<std::vector<ChatMessage>> WatchMessagesForTaskIdUseCase::call(QString taskId) const {
    const std::optional<QString> accountId = account_->accountIdOrNull();
    // The lambda captures a copy of the pointer instead of this, so the returned stream does not
    // depend on the use case staying alive.
    auto users = users_;
    return kit::asyncMap(messages_->watchMessagesForTask(std::move(taskId)), [users, accountId](const std::vector<rows::Message>& rows) {
        return chatMessagesOf(users, accountId, rows);
    });
}

}  // namespace quillane
