/*
 * Turns one task event into writes on the local stores. call() dispatches through the event's map
 * to the override for its case, which builds a partial row update and awaits the repository, the
 * message store or the deleters one after another. An update keeps the stored value of a column it
 * leaves unset, so the helpers separate absent (keep) from empty (clear). A case that needs an
 * actor or a timestamp fetches it ahead of its first write, so an event lacking one fails with
 * nothing stored. In updates, the seen flag, the subscription and the reminder are touched only
 * when a field of the event names the signed-in account.
 */
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_event_handler.h"

#include "kit/async/exception.h"

namespace quillane {

namespace {

// The event's sequence id as a column value: written when the event has one, else the stored
// one stays.
ColumnValue<std::int64_t> seqOf(const std::optional<std::int64_t>& sequenceId) {
    // Absent is not the same as empty: empty would clear the stored sequence id, absent leaves the
    // column out of the write. With 7 the column becomes 7, with nullopt it keeps what it had.
    if (!sequenceId) return ColumnValue<std::int64_t>::absent();
    return ColumnValue<std::int64_t>(*sequenceId);
}

// A column written with the value, an empty one clearing it.
template <class T>
ColumnValue<T> written(const std::optional<T>& value) {
    // The opposite choice to seqOf: a missing value is itself the news, so a due date of nullopt
    // wipes the stored one. It fits only where the event states the column's whole new value.
    if (!value) return ColumnValue<T>::empty();
    return ColumnValue<T>(*value);
}

// Works for any case type that has `id` and `timestamp`. Handlers call it ahead of their writes,
// since a throw between two writes would leave the first one stored.
template <class E>
DateTime requiredTimestamp(const E& event, const char* caseName) {
    if (!event.timestamp) {
        throw kit::StateError(QStringLiteral("Task event %1 of task %2 has no timestamp").arg(QLatin1String(caseName), event.id));
    }
    return *event.timestamp;
}

// Only a missing actor throws; an empty actor id passes and is returned as it is.
template <class E>
QString requiredActor(const E& event, const char* caseName) {
    if (!event.actorId) {
        throw kit::StateError(QStringLiteral("Task event %1 of task %2 has no actorId").arg(QLatin1String(caseName), event.id));
    }
    return *event.actorId;
}

// Carries the sequence id in the same updateTask call as the case's own columns, so the two are
// not split over separate store calls.
TaskRowUpdate withSeq(const std::optional<std::int64_t>& sequenceId) {
    TaskRowUpdate update;
    update.sequenceId = seqOf(sequenceId);
    return update;
}

}  // namespace

TasksEventHandler::TasksEventHandler(std::shared_ptr<ResourceDeleter> deleter, std::shared_ptr<AccountRepository> account,
                                     std::shared_ptr<TasksRepository> tasks, std::shared_ptr<MessagesStore> messages,
                                     std::shared_ptr<UpdateDeleter> updates)
    : deleter_(std::move(deleter)), account_(std::move(account)), tasks_(std::move(tasks)), messages_(std::move(messages)),
      updates_(std::move(updates)) {}

// Takes the event by value so that it lives in this coroutine's frame: the handlers take their
// case by reference and still read it after they have suspended.
QCoro::Task<> TasksEventHandler::call(TaskEvent event) {
    // The handler interface is inherited privately, so this conversion compiles only inside the
    // class. Through the reference, map() calls back into this object's overrides.
    const TaskEventMap<QCoro::Task<>>& handlers = *this;
    co_await event.map(handlers);
}

QString TasksEventHandler::userId() const { return account_->accountId(); }

// A missing or empty id never counts as the signed-in account, even while the account id itself is
// empty. The account is read only after that test.
bool TasksEventHandler::isMe(const std::optional<QString>& id) const {
    if (!id || id->isEmpty()) return false;
    return *id == userId();
}

// Moves nothing but the task row's sequence id, for cases whose main write goes through a call
// other than updateTask.
QCoro::Task<> TasksEventHandler::updateTaskSequenceId(QString taskId, std::int64_t sequenceId) const {
    TaskRowUpdate update;
    update.sequenceId = sequenceId;
    co_await tasks_->updateTask(taskId, update);
}

// Reads the access list, works out the new count for one accessor and writes it back. Ids are
// matched together with their type, so a user and a team with equal ids stay apart. With a stored
// count of 2, a grant writes 3 and a revoke writes 1.
QCoro::Task<> TasksEventHandler::adjustAccess(QString taskId, QString accessorId, TaskAccessorType type,
                                              std::optional<std::int64_t> sequenceId, bool grant) const {
    const auto list = co_await tasks_->getAccessList(taskId);
    std::optional<std::int64_t> count;
    int matches = 0;
    for (const auto& entry : list) {
        if (entry.accessorType != type || entry.accessorId != accessorId) continue;
        ++matches;
        count = entry.refCount;
    }
    // The count is trusted only when exactly one entry matched and it is positive. No match,
    // duplicates, or a count of 0 or less are handled as unknown.
    if (matches != 1 || (count && *count <= 0)) count.reset();
    std::int64_t next = 0;
    if (grant) {
        next = count.value_or(0) + 1;
    } else {
        // An unknown count defaults to 1 for a revoke, which gives 0 and never a negative number;
        // for a grant it defaults to 0, which gives 1. Revoking a stored 0 therefore writes 0
        // again.
        next = count.value_or(1) - 1;
    }
    co_await tasks_->updateAccess(taskId, accessorId, type, next);
    // Comes last, so a failed access write leaves the old sequence id in place.
    if (sequenceId) co_await updateTaskSequenceId(taskId, *sequenceId);
}

// Sequence id and timestamp are left absent because created() has just put both into the row it
// upserted. A missing or empty list makes no store call.
QCoro::Task<> TasksEventHandler::maybePersistTaskLabels(QString taskId, std::optional<QStringList> labels) const {
    if (!labels || labels->isEmpty()) co_return;
    co_await tasks_->addLabels(*labels, taskId, ColumnValue<std::int64_t>::absent(), ColumnValue<DateTime>::absent());
}

// The sequence id is the whole content of this event, so a missing one is an error, whereas the
// other cases then simply leave the stored id alone.
QCoro::Task<> TasksEventHandler::sequenceIdChanged(const TaskEvent::SequenceIdChanged& e) const {
    if (!e.sequenceId) throw kit::StateError(QStringLiteral("Task event sequenceIdChanged of task %1 has no sequenceId").arg(e.id));
    co_await updateTaskSequenceId(e.id, *e.sequenceId);
}

// Builds a full row for an upsert instead of a partial update, with the actor as both owner and
// author. The row goes in before the labels, which refer to it by task id.
QCoro::Task<> TasksEventHandler::created(const TaskEvent::Created& e) const {
    const auto actor = requiredActor(e, "created");
    const auto ts = requiredTimestamp(e, "created");
    const bool mine = isMe(e.actorId);
    std::optional<zyn::LocalDate> dueDate;
    // The date from `due` wins; the separate `dueDate` field fills in when `due` is missing or
    // yields no date.
    if (e.due) dueDate = e.due->getDueDate();
    if (!dueDate) dueDate = e.dueDate;
    std::optional<zyn::UtcDateTime> dueDateWithTime;
    if (e.due) dueDateWithTime = e.due->getDueDateWithTime();

    Task row;
    row.id = e.id;
    row.sequenceId = e.sequenceId;
    row.ownerId = actor;
    row.ownerType = OwnerType::account;
    row.authorId = actor;
    row.title = e.title;
    row.inceptionAt = ts;
    row.updatedAt = ts;
    row.dueDate = dueDate;
    row.dueDateWithTime = dueDateWithTime;
    // Another account's reminder offset is not taken over, the same rule as in reminderChanged.
    if (mine && e.reminderOffset) row.reminderOffsetInMinutes = e.reminderOffset->inMinutes();
    row.repetition = e.repetition;
    row.assigneeId = e.assigneeId;
    if (e.externalSource) row.externalSourceSourceAppId = e.externalSource->sourceAppId;
    row.externalSource = e.externalSource;
    // For my own task an unset `seen` counts as seen. For another account's task the result is
    // false, even if the event says true.
    row.isSeen = mine && e.seen.value_or(true);
    // A task made by another account but assigned to me starts out unseen and subscribed.
    row.subscribed = mine || isMe(e.assigneeId);
    row.hasCompleteAccessInformation = true;
    co_await tasks_->upsertTask(std::move(row));
    co_await maybePersistTaskLabels(e.id, e.labels);
}

// Needs no timestamp, and leaves updatedAt as it was.
QCoro::Task<> TasksEventHandler::ownershipChanged(const TaskEvent::OwnershipChanged& e) const {
    auto update = withSeq(e.sequenceId);
    update.owner = e.owner;
    co_await tasks_->updateTask(e.id, update);
}

QCoro::Task<> TasksEventHandler::archived(const TaskEvent::Archived& e) const {
    auto update = withSeq(e.sequenceId);
    update.archivedAt = written(e.timestamp);
    co_await tasks_->updateTask(e.id, update);
}

QCoro::Task<> TasksEventHandler::unarchived(const TaskEvent::Unarchived& e) const {
    auto update = withSeq(e.sequenceId);
    update.archivedAt = ColumnValue<DateTime>::empty();
    co_await tasks_->updateTask(e.id, update);
}

// Marks the row instead of removing it, so undeleted() can bring the task back by clearing the
// mark. The updates about the task are removed for good; undeleted() makes no call to restore
// them.
QCoro::Task<> TasksEventHandler::deleted(const TaskEvent::Deleted& e) const {
    auto update = withSeq(e.sequenceId);
    update.deletedAt = written(e.timestamp);
    co_await tasks_->updateTask(e.id, update);
    co_await updates_->deletePermanentlyByTaskId(e.id);
}

// Touches no row itself, not even for the sequence id: the whole event goes to the deleter.
QCoro::Task<> TasksEventHandler::permanentlyDeleted(const TaskEvent::PermanentlyDeleted& e) const {
    co_await deleter_->deletePermanently(e.id);
}

QCoro::Task<> TasksEventHandler::undeleted(const TaskEvent::Undeleted& e) const {
    auto update = withSeq(e.sequenceId);
    update.deletedAt = ColumnValue<DateTime>::empty();
    co_await tasks_->updateTask(e.id, update);
}

QCoro::Task<> TasksEventHandler::completed(const TaskEvent::Completed& e) const {
    const auto ts = requiredTimestamp(e, "completed");
    auto update = withSeq(e.sequenceId);
    update.completedAt = ts;
    update.updatedAt = ts;
    co_await tasks_->updateTask(e.id, update);
}

// Clears the completion time but still stamps updatedAt, because reopening a task is a change to
// it as well.
QCoro::Task<> TasksEventHandler::uncompleted(const TaskEvent::Uncompleted& e) const {
    const auto ts = requiredTimestamp(e, "uncompleted");
    auto update = withSeq(e.sequenceId);
    update.completedAt = ColumnValue<DateTime>::empty();
    update.updatedAt = ts;
    co_await tasks_->updateTask(e.id, update);
}

QCoro::Task<> TasksEventHandler::titleChanged(const TaskEvent::TitleChanged& e) const {
    const auto ts = requiredTimestamp(e, "titleChanged");
    auto update = withSeq(e.sequenceId);
    update.title = e.title;
    update.updatedAt = ts;
    co_await tasks_->updateTask(e.id, update);
}

// Being assigned subscribes me, while losing the assignment leaves the subscription as it is. A
// missing assignee clears the column.
QCoro::Task<> TasksEventHandler::assigneeChanged(const TaskEvent::AssigneeChanged& e) const {
    const auto ts = requiredTimestamp(e, "assigneeChanged");
    auto update = withSeq(e.sequenceId);
    update.assigneeUuid = written(e.assigneeId);
    if (isMe(e.assigneeId)) update.subscribed = true;
    update.updatedAt = ts;
    co_await tasks_->updateTask(e.id, update);
}

// The event states the full due information, so all three columns are written and whatever it
// lacks is cleared: a new date without a repetition removes a stored repetition.
QCoro::Task<> TasksEventHandler::dueDateChanged(const TaskEvent::DueDateChanged& e) const {
    const auto ts = requiredTimestamp(e, "dueDateChanged");
    std::optional<zyn::LocalDate> dueDate = e.dueDate;
    std::optional<zyn::UtcDateTime> dueDateWithTime;
    // Only a `due` that is a plain date replaces the event's own `dueDate`. For another kind of
    // `due` that field stays the source of the day, and the time goes into its own column.
    if (e.due && e.due->isDate()) dueDate = e.due->getDueDate();
    if (e.due) dueDateWithTime = e.due->getDueDateWithTime();
    auto update = withSeq(e.sequenceId);
    update.updatedAt = ts;
    update.dueDate = written(dueDate);
    update.dueDateWithTime = written(dueDateWithTime);
    update.repetition = written(e.repetition);
    co_await tasks_->updateTask(e.id, update);
}

// The sequence id and updatedAt move whoever the actor is, but the offset is written only when
// that is me. My event without an offset clears the stored reminder.
QCoro::Task<> TasksEventHandler::reminderChanged(const TaskEvent::ReminderChanged& e) const {
    const auto ts = requiredTimestamp(e, "reminderChanged");
    auto update = withSeq(e.sequenceId);
    update.updatedAt = ts;
    if (isMe(e.actorId)) {
        std::optional<std::int64_t> minutes;
        if (e.reminderOffset) minutes = e.reminderOffset->inMinutes();
        update.reminderOffsetInMinutes = written(minutes);
    }
    co_await tasks_->updateTask(e.id, update);
}

// The store call takes the sequence id and timestamp along with the labels, so no row update
// follows. The removing and clearing cases work the same way.
QCoro::Task<> TasksEventHandler::labelAdded(const TaskEvent::LabelAdded& e) const {
    const auto ts = requiredTimestamp(e, "labelAdded");
    const QStringList labels{e.label};
    co_await tasks_->addLabels(labels, e.id, seqOf(e.sequenceId), ColumnValue<DateTime>(ts));
}

QCoro::Task<> TasksEventHandler::labelRemoved(const TaskEvent::LabelRemoved& e) const {
    const auto ts = requiredTimestamp(e, "labelRemoved");
    const QStringList labels{e.label};
    co_await tasks_->removeLabels(labels, e.id, seqOf(e.sequenceId), ColumnValue<DateTime>(ts));
}

QCoro::Task<> TasksEventHandler::labelsCleared(const TaskEvent::LabelsCleared& e) const {
    const auto ts = requiredTimestamp(e, "labelsCleared");
    co_await tasks_->clearLabels(e.id, seqOf(e.sequenceId), ColumnValue<DateTime>(ts));
}

QCoro::Task<> TasksEventHandler::sourceChanged(const TaskEvent::SourceChanged& e) const {
    const auto ts = requiredTimestamp(e, "sourceChanged");
    auto update = withSeq(e.sequenceId);
    update.source = e.source;
    update.updatedAt = ts;
    co_await tasks_->updateTask(e.id, update);
}

QCoro::Task<> TasksEventHandler::sourceCleared(const TaskEvent::SourceCleared& e) const {
    const auto ts = requiredTimestamp(e, "sourceCleared");
    auto update = withSeq(e.sequenceId);
    update.source = ColumnValue<ExternalSource>::empty();
    update.updatedAt = ts;
    co_await tasks_->updateTask(e.id, update);
}

QCoro::Task<> TasksEventHandler::subtaskAdded(const TaskEvent::SubtaskAdded& e) const {
    const auto ts = requiredTimestamp(e, "subtaskAdded");
    co_await tasks_->addSubtask(e.id, e.subtaskId, e.sequenceId, ts);
}

QCoro::Task<> TasksEventHandler::subtaskRemoved(const TaskEvent::SubtaskRemoved& e) const {
    const auto ts = requiredTimestamp(e, "subtaskRemoved");
    co_await tasks_->removeSubtask(e.id, e.subtaskId, e.sequenceId, ts, e.removeRelationLocally);
}

// When another account has seen the task, only the sequence id is written; that account's view
// must not mark my copy as seen.
QCoro::Task<> TasksEventHandler::seen(const TaskEvent::Seen& e) const {
    auto update = withSeq(e.sequenceId);
    if (isMe(e.actorId)) update.isSeen = true;
    co_await tasks_->updateTask(e.id, update);
}

QCoro::Task<> TasksEventHandler::subscribed(const TaskEvent::Subscribed& e) const {
    auto update = withSeq(e.sequenceId);
    if (isMe(e.actorId)) update.subscribed = true;
    co_await tasks_->updateTask(e.id, update);
}

// Another account's unsubscribing leaves my flag untouched, because the column stays unset in the
// update.
QCoro::Task<> TasksEventHandler::unsubscribed(const TaskEvent::Unsubscribed& e) const {
    auto update = withSeq(e.sequenceId);
    if (isMe(e.actorId)) update.subscribed = false;
    co_await tasks_->updateTask(e.id, update);
}

// Mind the argument order: the timestamp precedes the sequence id here, while
// removeAttachmentFromTask takes them the other way round.
QCoro::Task<> TasksEventHandler::attachmentAdded(const TaskEvent::AttachmentAdded& e) const {
    const auto ts = requiredTimestamp(e, "attachmentAdded");
    co_await tasks_->addAttachmentToTask(e.attachmentId, e.id, ts, e.sequenceId);
}

QCoro::Task<> TasksEventHandler::attachmentRemoved(const TaskEvent::AttachmentRemoved& e) const {
    const auto ts = requiredTimestamp(e, "attachmentRemoved");
    co_await tasks_->removeAttachmentFromTask(e.attachmentId, e.id, e.sequenceId, ts);
}

// Stores the message, then the task row, then for audio the attachment. A failure at one step
// keeps the later ones from running.
QCoro::Task<> TasksEventHandler::messageCreated(const TaskEvent::MessageCreated& e) const {
    const auto actor = requiredActor(e, "messageCreated");
    const auto ts = requiredTimestamp(e, "messageCreated");
    const bool mine = isMe(e.actorId);
    // An empty attachment id counts as none, so such a message is stored as text and adds no
    // attachment to the task.
    const bool audio = e.attachmentId && !e.attachmentId->isEmpty();
    Message message;
    message.uuid = e.messageId;
    message.taskId = e.id;
    message.authorId = actor;
    message.isAuthorCurrentUser = mine;
    message.createdAt = ts;
    message.updatedAt = ts;
    message.content = e.text.value_or(QString());
    message.read = mine;
    message.messageType = audio ? MessageType::audio : MessageType::text;
    message.attachmentId = e.attachmentId;
    co_await messages_->insertMessage(message);

    auto update = withSeq(e.sequenceId);
    // The account is read once for the author (a read decodes the stored account state).
    const bool mentioned = !mine && e.mentionedIds && e.mentionedIds->contains(userId());
    // Writing a message or being mentioned in it subscribes me. Otherwise the column stays unset,
    // so an earlier subscription survives.
    if (mine || mentioned) update.subscribed = true;
    co_await tasks_->updateTask(e.id, update);
    // Passes no sequence id because the row update just above has already carried it.
    if (audio) co_await tasks_->addAttachmentToTask(*e.attachmentId, e.id, ts);
}

// Another account's reading changes no message here, yet its sequence id is still stored;
// otherwise the task would lag behind the events applied to it.
QCoro::Task<> TasksEventHandler::messageRead(const TaskEvent::MessageRead& e) const {
    if (isMe(e.actorId)) {
        co_await messages_->updateMessage(e.messageId, seqOf(e.sequenceId), e.id, ColumnValue<QString>::absent(), ColumnValue<bool>(true));
    }
    if (e.sequenceId) co_await updateTaskSequenceId(e.id, *e.sequenceId);
}

// The message goes before the sequence id, so if its deletion fails the task still carries the old
// id. The updates about the message are removed last.
QCoro::Task<> TasksEventHandler::messageDeleted(const TaskEvent::MessageDeleted& e) const {
    co_await messages_->deleteMessage(e.messageId);
    if (e.sequenceId) co_await updateTaskSequenceId(e.id, *e.sequenceId);
    co_await updates_->deletePermanentlyByMessageId(e.messageId);
}

// Only the recipient gets a message and a subscription; for other accounts just the sequence id
// moves. Actor and timestamp are therefore required only when the recipient is me.
QCoro::Task<> TasksEventHandler::interactiveDueDateMessageCreated(const TaskEvent::InteractiveDueDateMessageCreated& e) const {
    const bool forMe = isMe(e.recipientUserId);
    if (forMe) {
        Message message;
        message.uuid = e.messageId;
        message.taskId = e.id;
        message.authorId = requiredActor(e, "interactiveDueDateMessageCreated");
        message.isAuthorCurrentUser = true;
        message.createdAt = requiredTimestamp(e, "interactiveDueDateMessageCreated");
        message.updatedAt = message.createdAt;
        // The date travels as the decimal text of its seconds: 86400 is stored as the text 86400.
        message.content = QString::number(e.dueDateInSeconds);
        message.messageType = MessageType::dueDateChangeSuggested;
        co_await messages_->insertMessage(message);
    }
    auto update = withSeq(e.sequenceId);
    if (forMe) update.subscribed = true;
    co_await tasks_->updateTask(e.id, update);
}

QCoro::Task<> TasksEventHandler::interactiveMessageDismissed(const TaskEvent::InteractiveMessageDismissed& e) const {
    if (isMe(e.actorId)) {
        // Passes the choice and leaves the read flag absent, the reverse of messageRead, which
        // sets the flag and passes no text.
        co_await messages_->updateMessage(e.messageId, seqOf(e.sequenceId), e.id, ColumnValue<QString>(e.choice),
                                          ColumnValue<bool>::absent());
    }
    if (e.sequenceId) co_await updateTaskSequenceId(e.id, *e.sequenceId);
}

// Grants are counted, not kept as a flag: after two grants the count is 2, and it takes two
// revokes to reach 0.
QCoro::Task<> TasksEventHandler::individualAccessGranted(const TaskEvent::IndividualAccessGranted& e) const {
    co_await adjustAccess(e.id, e.userUuid, TaskAccessorType::individual, e.sequenceId, true);
}

QCoro::Task<> TasksEventHandler::individualAccessRevoked(const TaskEvent::IndividualAccessRevoked& e) const {
    co_await adjustAccess(e.id, e.userUuid, TaskAccessorType::individual, e.sequenceId, false);
}

QCoro::Task<> TasksEventHandler::teamAccessGranted(const TaskEvent::TeamAccessGranted& e) const {
    co_await adjustAccess(e.id, e.teamUuid, TaskAccessorType::team, e.sequenceId, true);
}

QCoro::Task<> TasksEventHandler::teamAccessRevoked(const TaskEvent::TeamAccessRevoked& e) const {
    co_await adjustAccess(e.id, e.teamUuid, TaskAccessorType::team, e.sequenceId, false);
}

}  // namespace quillane
