/*
 * Collects the effect of a list of task events in memory and writes only the final rows to the
 * database. The factory gives out a batch while the tasks table is empty; its handler then
 * reserves room, passes the events one by one to the task event handler, which works on the
 * in-memory repository, and commits at the end. Tasks, access entries and messages sit in vectors
 * in insertion order, with a hash from id to position beside each, and a change to one must keep
 * the other in step. Commit moves the held tasks and links out when there is an announcer, so a
 * batch serves a single run.
 */
#include "ui/quillane/business_logic/tasks/event_sourcing/batched_task_event_handler.h"

#include "kit/async/operation_errors.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/schema.h"
#include "ui/quillane/database/zyn_database.h"

#include <algorithm>

namespace quillane {

namespace {

namespace q = queries;

// Finds a label by title, because the label ids of a batch are its own numbering and mean nothing
// to the database.
constexpr q::NamedQuery labelIdByTitle{"labelIdByTitle", "SELECT id FROM labels WHERE title = ?1", nullptr, 0,
                                       q::QueryKind::select, "labels"};

// Being marked noreturn, it can be the whole body of a function that has to return a value.
[[noreturn]] void refuse(const char* operation) {
    throw kit::UnsupportedError(QLatin1String(operation) + QStringLiteral(" is not supported for batched repository"));
}

QString sequenceText(const std::optional<std::int64_t>& sequenceId) {
    return sequenceId ? QString::number(*sequenceId) : QStringLiteral("null");
}

// Lets the operations that get a plain optional share update() with those that already get a
// column value.
ColumnValue<std::int64_t> columnOf(const std::optional<std::int64_t>& sequenceId) {
    if (!sequenceId) return ColumnValue<std::int64_t>::absent();
    return ColumnValue<std::int64_t>(*sequenceId);
}

// Keeps the order of what remains, but moves later elements forward. Positions stored elsewhere
// for the same vector are stale afterwards and have to be rebuilt.
template <class V, class P>
void eraseIf(V& v, P p) {
    v.erase(std::remove_if(v.begin(), v.end(), p), v.end());
}

// The task deleter of a batch: a task deleted for good is dropped from the batch as well, so the
// commit does not write it back; then the database's deleter runs as it does outside a batch.
class BatchDroppingTaskDeleter final : public ResourceDeleter {
public:
    BatchDroppingTaskDeleter(BatchedTaskRepository* batch, std::shared_ptr<TaskDeleter> inner)
        : ResourceDeleter(nullptr), batch_(batch), inner_(std::move(inner)) {}
    QCoro::Task<> deletePermanently(QString uuid) override {
        // The batch lets go of the task before the first suspension. If the inner deleter then
        // throws, the task is already out of the batch.
        batch_->forgetTask(uuid);
        co_await inner_->deletePermanently(uuid);
    }

private:
    // Not owned. The BatchedTaskEventHandler made in create() holds the repository while its
    // events run.
    BatchedTaskRepository* batch_;
    std::shared_ptr<TaskDeleter> inner_;
};

}  // namespace

// The slot must be below tasks_.size(); forgotten_ has one flag for each element of tasks_, and
// the two grow together in upsertTask.
bool BatchedTaskRepository::live(std::size_t slot) const { return !forgotten_[slot]; }

// Only capacity is set aside, no slot is created. The count is a hint: too low a number costs a
// reallocation, too high a number some memory.
void BatchedTaskRepository::reserveTasks(std::size_t count) {
    tasks_.reserve(tasks_.size() + count);
    forgotten_.reserve(forgotten_.size() + count);
    // Laid out once instead of rehashed at every doubling up to a hundred thousand tasks.
    taskIndex_.reserve(qsizetype(tasks_.size() + count));
}

// The sequence id serves only the error text. The returned reference is good until tasks_ next
// grows, so callers use it at once and do not keep it across a suspension.
Task& BatchedTaskRepository::held(const QString& id, const ColumnValue<std::int64_t>& sequenceId) {
    const auto it = taskIndex_.constFind(id);
    if (it == taskIndex_.constEnd()) {
        throw kit::StateError(QStringLiteral("Task %1 not found (sequenceId: %2)").arg(id, sequenceText(sequenceId.value())));
    }
    return tasks_[*it];
}

void BatchedTaskRepository::update(const QString& id, const ColumnValue<std::int64_t>& sequenceId,
                                   const std::optional<DateTime>& updatedAt) {
    // The lookup comes first, so for a task that is not held the operations built on this method
    // throw before they touch a link.
    auto& task = held(id, sequenceId);
    sequenceId.applyTo(task.sequenceId);
    if (updatedAt) task.updatedAt = *updatedAt;
}

// Returns the batch's own id for a title and adds the title if it is new. The first title gets 1,
// the second 2, and the first one asked for again gets 1 once more. This numbering stays unique
// only because nothing is ever removed from labels_.
std::int64_t BatchedTaskRepository::labelId(const QString& title) {
    for (const auto& [id, t] : labels_) {
        if (t == title) return id;
    }
    const auto id = std::int64_t(labels_.size()) + 1;
    labels_.emplace_back(id, title);
    return id;
}

// A task already held is replaced in its slot and so keeps its place in the commit order. One that
// was forgotten is no longer in the index and gets a new slot: after adding A and B, forgetting A
// and adding A again, the live order is B, A.
QCoro::Task<> BatchedTaskRepository::upsertTask(Task task) {
    const auto it = taskIndex_.constFind(task.id);
    if (it != taskIndex_.constEnd()) {
        tasks_[*it] = std::move(task);
    } else {
        // Must come before the next line: the current size is the slot the task is about to take,
        // and its id is gone once the task has been moved.
        taskIndex_.insert(task.id, tasks_.size());
        tasks_.emplace_back(std::move(task));
        forgotten_.push_back(false);
    }
    // Nothing here suspends; the co_return is what makes the body a coroutine.
    co_return;
}

QCoro::Task<> BatchedTaskRepository::updateTask(QString id, TaskRowUpdate update) {
    auto& task = held(id, update.sequenceId);
    // The merged row goes back into the same slot. The index is not touched, so the row has to
    // keep its id.
    task = update.applyTo(task);
    co_return;
}

QCoro::Task<> BatchedTaskRepository::addSubtask(QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId,
                                                DateTime updatedAt) {
    update(taskId, columnOf(sequenceId), updatedAt);
    // Only the parent has to be held. The subtask may arrive later or not at all, and a repeated
    // pair is simply appended again.
    subtaskLinks_.emplace_back(taskId, subtaskId);
    co_return;
}

QCoro::Task<> BatchedTaskRepository::removeSubtask(QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId,
                                                   DateTime updatedAt, bool removeRelationLocally) {
    update(taskId, columnOf(sequenceId), updatedAt);
    // Without the flag only the parent's sequence id and time change, and the link stays.
    if (removeRelationLocally) {
        eraseIf(subtaskLinks_, [&](const auto& link) { return link.first == taskId && link.second == subtaskId; });
    }
    co_return;
}

QCoro::Task<> BatchedTaskRepository::addLabels(QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,
                                               ColumnValue<DateTime> updatedAt) {
    update(taskId, sequenceId, updatedAt.value());
    // The links carry batch ids; writeAll translates them into stored ids.
    for (const auto& title : labels) labelLinks_.emplace_back(taskId, labelId(title));
    co_return;
}

QCoro::Task<> BatchedTaskRepository::removeLabels(QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,
                                                  ColumnValue<DateTime> updatedAt) {
    update(taskId, sequenceId, updatedAt.value());
    for (const auto& title : labels) {
        const auto label = std::find_if(labels_.begin(), labels_.end(), [&](const auto& l) { return l.second == title; });
        // A title unknown to the batch cannot be linked to anything. Asking labelId() instead
        // would add the title, and commit would then store a label that was only ever removed.
        if (label == labels_.end()) continue;
        eraseIf(labelLinks_, [&](const auto& link) { return link.first == taskId && link.second == label->first; });
    }
    co_return;
}

QCoro::Task<> BatchedTaskRepository::clearLabels(QString taskId, ColumnValue<std::int64_t> sequenceId, ColumnValue<DateTime> updatedAt) {
    update(taskId, sequenceId, updatedAt.value());
    // Only the links go. The titles stay in labels_, since labelId() numbers new ones by its size
    // and would otherwise give out an id twice.
    eraseIf(labelLinks_, [&](const auto& link) { return link.first == taskId; });
    co_return;
}

QCoro::Task<> BatchedTaskRepository::addAttachmentToTask(QString attachmentId, QString taskId, DateTime updatedAt,
                                                         std::optional<std::int64_t> sequenceId) {
    update(taskId, columnOf(sequenceId), updatedAt);
    attachmentLinks_.emplace_back(taskId, attachmentId);
    co_return;
}

QCoro::Task<> BatchedTaskRepository::removeAttachmentFromTask(QString attachmentId, QString taskId, std::optional<std::int64_t> sequenceId,
                                                              DateTime updatedAt) {
    update(taskId, columnOf(sequenceId), updatedAt);
    // Drops every copy of the pair, including repeated ones; if there is none, only the task's
    // sequence id and time have changed.
    eraseIf(attachmentLinks_, [&](const auto& link) { return link.first == taskId && link.second == attachmentId; });
    co_return;
}

// A task without entries gives an empty list and not an error, whether or not the task itself is
// held.
QCoro::Task<std::vector<TaskAccess>> BatchedTaskRepository::getAccessList(QString taskId) {
    std::vector<TaskAccess> list;
    if (const auto it = accessIndex_.constFind(taskId); it != accessIndex_.constEnd()) {
        for (const auto& entry : access_[*it].second) {
            if (entry.refCount >= 1) list.push_back(entry);
        }
    }
    co_return list;
}

// The count is the new total, not a change to the old one: 2 followed by 1 leaves 1, and a
// following 0 removes the entry. An entry is identified by accessor id and type together. The task
// is not looked up, so access may be recorded before the task is held.
QCoro::Task<> BatchedTaskRepository::updateAccess(QString taskId, QString accessorId, TaskAccessorType accessorType,
                                                  std::int64_t refCount) {
    const auto found = accessIndex_.constFind(taskId);
    // The end iterator stands for a task that has no access entries yet.
    auto task = found == accessIndex_.constEnd() ? access_.end() : access_.begin() + std::ptrdiff_t(*found);
    const auto matches = [&](const TaskAccess& a) { return a.accessorId == accessorId && a.accessorType == accessorType; };
    if (refCount > 0) {
        if (task == access_.end()) {
            accessIndex_.insert(taskId, access_.size());
            // The iterator is taken anew from insert(), because growing the vector invalidates the
            // old one. The index line above must run first, while the size still equals the new
            // position.
            task = access_.insert(access_.end(), {taskId, {}});
        }
        auto entry = std::find_if(task->second.begin(), task->second.end(), matches);
        if (entry != task->second.end()) {
            entry->refCount = refCount;
        } else {
            task->second.push_back({taskId, accessorId, accessorType, refCount});
        }
    } else if (task != access_.end()) {
        // Only the inner list shrinks. The task's own element stays, even when empty, so the
        // positions in accessIndex_ remain right.
        eraseIf(task->second, matches);
    }
    co_return;
}

QCoro::Task<> BatchedTaskRepository::insertMessage(Message message) {
    if (messageIndex_.contains(message.uuid)) co_return;
    // Reads the uuid and the size before the next line moves the message and extends the vector.
    messageIndex_.insert(message.uuid, messages_.size());
    messages_.emplace_back(std::move(message));
}

// Only the dismiss choice and the read flag reach the held message; the task id and sequence id
// are used for the warning text alone.
QCoro::Task<> BatchedTaskRepository::updateMessage(QString messageId, ColumnValue<std::int64_t> sequenceId, QString taskId,
                                                   ColumnValue<QString> dismissChoice, ColumnValue<bool> read) {
    const auto it = messageIndex_.constFind(messageId);
    if (it == messageIndex_.constEnd()) {
        const auto warning = QStringLiteral("Message %1 not found (taskId: %2, sequenceId: %3)")
                                 .arg(messageId, taskId, sequenceText(sequenceId.value()));
        const QStringList fingerprint{QStringLiteral("BatchedTaskRepository"), QStringLiteral("message not found")};
        co_await errorReporting_->logWarning(warning, fingerprint);
        co_return;
    }
    // The optional is known to hold a message here: deleteMessage and forgetTask take the index
    // entry away whenever they empty a slot.
    auto& message = *messages_[*it];
    dismissChoice.applyTo(message.dismissChoice);
    read.applyTo(message.read);
}

QCoro::Task<> BatchedTaskRepository::deleteMessage(QString messageId) {
    const auto it = messageIndex_.constFind(messageId);
    if (it == messageIndex_.constEnd()) co_return;
    // The slot is emptied and not erased, because erasing would shift the messages behind it away
    // from their indexed positions.
    messages_[*it].reset();
    messageIndex_.erase(it);
}

// Each step finds nothing and does nothing for an unknown task. The argument must not refer to the
// id inside the held row: that row is cleared first, and the later steps still compare against the
// id.
void BatchedTaskRepository::forgetTask(const QString& taskId) {
    if (const auto it = taskIndex_.constFind(taskId); it != taskIndex_.constEnd()) {
        // Releases the row's contents but keeps the slot, so the positions of the other tasks stay
        // valid.
        tasks_[*it] = Task();
        forgotten_[*it] = true;
        taskIndex_.erase(it);
    }
    // The task may be either side of a link, parent or subtask.
    eraseIf(subtaskLinks_, [&](const auto& link) { return link.first == taskId || link.second == taskId; });
    eraseIf(labelLinks_, [&](const auto& link) { return link.first == taskId; });
    eraseIf(attachmentLinks_, [&](const auto& link) { return link.first == taskId; });
    if (accessIndex_.remove(taskId)) {
        eraseIf(access_, [&](const auto& entry) { return entry.first == taskId; });
        // Unlike tasks_, this vector closes up, so every position is written anew. With A, B, C at
        // 0, 1, 2, forgetting B moves C to 1.
        for (std::size_t i = 0; i < access_.size(); ++i) accessIndex_[access_[i].first] = i;
    }
    for (auto& message : messages_) {
        if (!message || message->taskId != taskId) continue;
        // The uuid has to be read before the reset on the next line destroys it.
        messageIndex_.remove(message->uuid);
        message.reset();
    }
}

// Returns copies and skips the forgotten slots, so a position in the result may differ from the
// slot in tasks_.
std::vector<Task> BatchedTaskRepository::heldTasks() const {
    std::vector<Task> list;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        if (live(i)) list.push_back(tasks_[i]);
    }
    return list;
}

QCoro::Task<> BatchedTaskRepository::commit() {
    // The lock is held for the whole of writeAll, so the rows go in without a suspension between
    // them.
    co_await database_->sql().locked([this] { writeAll(); });
}

void BatchedTaskRepository::writeAll() {
    using Mode = ZynDatabase::InsertMode;
    const schema::Table& tasks = schema::currentTable(QStringLiteral("tasks"));
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        // A plain insert lets a clash of ids fail instead of passing unnoticed. Within the batch
        // ids are unique, because the index allows one live slot for each.
        if (live(i)) database_->insertColumns(tasks, tasks_[i].toColumns(), Mode::insert);
    }
    const schema::Table& subtasks = schema::currentTable(QStringLiteral("tasks_subtasks"));
    for (const auto& [task, subtask] : subtaskLinks_) {
        database_->insertColumns(subtasks, {{QStringLiteral("task_id"), task}, {QStringLiteral("subtask_id"), subtask}}, Mode::insertOrIgnore);
    }
    // A title the database holds keeps its stored id; a new one gets the next free id.
    QHash<std::int64_t, std::int64_t> storedLabelIds;
    // Fills the whole map before the label links are written, as they depend on it. If the batch
    // has Work as 1 and Home as 2 and the database already holds Home as 7, then 2 maps to 7 and 1
    // to the id that the insert returns.
    for (const auto& [id, title] : labels_) {
        if (const auto row = database_->selectOneOrNone(labelIdByTitle, {title})) {
            storedLabelIds.insert(id, row->integer(QStringLiteral("id")));
        } else {
            storedLabelIds.insert(id, database_->insert(Companion::of(QStringLiteral("labels"), {{QStringLiteral("title"), title}})));
        }
    }
    const schema::Table& taskLabels = schema::currentTable(QStringLiteral("tasks_labels"));
    for (const auto& [task, label] : labelLinks_) {
        // The lookup always finds an id: a link's label number comes from labelId(), which puts
        // the title in labels_, and the loop above maps each title there.
        database_->insertColumns(taskLabels, {{QStringLiteral("task_id"), task}, {QStringLiteral("label_id"), storedLabelIds.value(label)}},
                                 Mode::insertOrIgnore);
    }
    for (const auto& [task, attachment] : attachmentLinks_) {
        database_->insert(Companion::of(QStringLiteral("tasks_attachments"),
                                        {{QStringLiteral("task_id"), task}, {QStringLiteral("attachment_id"), attachment}}),
                          Mode::insertOrIgnore);
    }
    // A task whose entries were all removed still has an element here, with an empty list, and
    // writes nothing.
    for (const auto& [task, entries] : access_) {
        for (const auto& entry : entries) {
            database_->insert(Companion::of(QStringLiteral("tasks_access"),
                                            {{QStringLiteral("task_id"), entry.taskId},
                                             {QStringLiteral("accessor_id"), entry.accessorId},
                                             {QStringLiteral("accessor_type"), TaskAccessorTypeConverter::toSql(entry.accessorType)},
                                             {QStringLiteral("ref_count"), entry.refCount}}),
                              Mode::insertOrIgnore);
        }
    }
    for (const auto& message : messages_) {
        // Empty slots are messages that were deleted or went with a forgotten task.
        if (message) database_->insert(Companion::of(QStringLiteral("messages"), message->toColumns()), Mode::insertOrIgnore);
    }
    // Has to be the last step, since written() moves the tasks and links out from under the loops
    // above. Without an announcer that work is skipped and the rows stay held.
    if (announcer_) announcer_->announceWritten(written());
}

// Builds the label lists first, while the slots still match taskIndex_, and only then closes up
// and hands over the tasks. If t1 has Work and t2 has Work and Home, t1 shares the one-title list
// for Work, while t2 starts from that list and gets its own copy when Home is added.
WrittenTasks BatchedTaskRepository::written() {
    WrittenTasks written;
    // Each task's titles in the order they were linked, found by the task's slot. A task with
    // one label shares that title's list with every other such task (a second title copies it).
    QHash<std::int64_t, QStringList> single;
    for (const auto& [id, title] : labels_) single.insert(id, QStringList{title});
    // Maps a task's slot to its place in written.labels, with -1 for none yet. With no links it
    // stays empty, as the loop below then never reads it.
    std::vector<std::int32_t> entryOfSlot(labelLinks_.empty() ? 0 : tasks_.size(), -1);
    // At most one entry a link: the list is laid out once, not grown by doubling at the peak.
    written.labels.reserve(labelLinks_.size());
    for (const auto& [task, label] : labelLinks_) {
        // Every linked task is held (a link is made only to a held task, and a forgotten task's
        // links went with it).
        const auto slot = taskIndex_.constFind(task);
        if (slot == taskIndex_.constEnd()) continue;
        auto& entry = entryOfSlot[*slot];
        if (entry < 0) {
            entry = std::int32_t(written.labels.size());
            written.labels.emplace_back(task, single.value(label));
        } else {
            // front() is valid because each list in the map has exactly one title. Appending
            // detaches the shared QStringList, so the other tasks with the same first label do not
            // change.
            written.labels[std::size_t(entry)].second << single.value(label).front();
        }
    }
    // Swapping with an empty temporary frees the storage at once; clear() would keep the capacity.
    std::vector<std::int32_t>().swap(entryOfSlot);
    // The rest of what the labels were made from goes now, before the announcement's own.
    std::vector<std::pair<QString, std::int64_t>>().swap(labelLinks_);
    // The live rows close up and the list itself is handed on: a first sync's rows are never
    // held twice.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        if (!live(i)) continue;
        // With live, dead, live, live, slot 2 moves to 1 and 3 to 2, and the erase below cuts the
        // tail at 3. The check avoids moving a task onto itself while no gap has been met.
        if (kept != i) tasks_[kept] = std::move(tasks_[i]);
        ++kept;
    }
    tasks_.erase(tasks_.begin() + std::ptrdiff_t(kept), tasks_.end());
    written.tasks = std::exchange(tasks_, {});
    // The flags and positions describe the slots before the rows closed up, so they are dropped
    // with them.
    forgotten_ = {};
    taskIndex_ = {};
    written.subtaskLinks = std::exchange(subtaskLinks_, {});
    return written;
}

// None of the refused operations contains a co_ keyword, so they are ordinary functions despite
// their return type. The error is thrown by the call itself, before there is a task to await or a
// stream to listen to.
QCoro::Task<BulkTaskData<Task>> BatchedTaskRepository::getTasksByIds(QStringList) { refuse("getTasksByIds"); }
QCoro::Task<std::optional<Task>> BatchedTaskRepository::getTaskById(QString) { refuse("getTaskById"); }
QCoro::Task<> BatchedTaskRepository::deleteTask(QString) { refuse("deleteTask"); }
QCoro::Task<> BatchedTaskRepository::changeTaskDeletedAt(QStringList, std::optional<DateTime>) { refuse("changeTaskDeletedAt"); }
QCoro::Task<std::vector<EventReference>> BatchedTaskRepository::getAllTasksReferences() { refuse("getAllTasksReferences"); }
QCoro::Task<std::int64_t> BatchedTaskRepository::countCompletedTasksByUserId(QString) { refuse("countCompletedTasksByUserId"); }
kit::Stream<QStringList> BatchedTaskRepository::watchIdsOfAllTasks() { refuse("watchIdsOfAllTasks"); }
kit::Stream<QStringList> BatchedTaskRepository::watchIdsOfTasksDueTodayOrOverdue(QString, zyn::LocalDate) {
    refuse("watchIdsOfTasksDueTodayOrOverdue");
}
kit::Stream<QStringList> BatchedTaskRepository::watchIdsOfTasksDueTodayOrOverdueByDueTime(QString, zyn::LocalDate) {
    refuse("watchIdsOfTasksDueTodayOrOverdueByDueTime");
}
kit::Stream<std::vector<Task>> BatchedTaskRepository::watchNotifiableTasks() { refuse("watchNotifiableTasks"); }
kit::Stream<TaskRepositoryEvent> BatchedTaskRepository::watchEvents() { refuse("watchEvents"); }
QCoro::Task<QStringList> BatchedTaskRepository::getTaskSubtaskIds(QString) { refuse("getTaskSubtaskIds"); }
QCoro::Task<QStringList> BatchedTaskRepository::getTaskIdsThatContainSubtask(QString) { refuse("getTaskIdsThatContainSubtask"); }
QCoro::Task<BulkTaskData<std::vector<TaskParentModel>>> BatchedTaskRepository::getParentTasksBySubtaskIds(QStringList) {
    refuse("getParentTasksBySubtaskIds");
}
QCoro::Task<SubtaskMap> BatchedTaskRepository::getSubtaskIdsByDeletedAt(DateTime) { refuse("getSubtaskIdsByDeletedAt"); }
QCoro::Task<SubtaskMap> BatchedTaskRepository::getSubtaskIdsThatHaveNotBeenDeleted() { refuse("getSubtaskIdsThatHaveNotBeenDeleted"); }
QCoro::Task<BulkTaskData<std::int64_t>> BatchedTaskRepository::getTotalSubtaskCountsByParentTaskIds(QStringList) {
    refuse("getTotalSubtaskCountsByParentTaskIds");
}
QCoro::Task<BulkTaskData<std::int64_t>> BatchedTaskRepository::getCompletedSubtaskCountsByParentTaskIds(QStringList) {
    refuse("getCompletedSubtaskCountsByParentTaskIds");
}
QCoro::Task<TitleSet> BatchedTaskRepository::getLabelsForTaskId(QString) { refuse("getLabelsForTaskId"); }
QCoro::Task<BulkTaskData<TitleSet>> BatchedTaskRepository::getLabelsForTaskIds(QStringList) { refuse("getLabelsForTaskIds"); }
QCoro::Task<TitleSet> BatchedTaskRepository::getAllUsedLabels() { refuse("getAllUsedLabels"); }
kit::Stream<TitleSet> BatchedTaskRepository::watchAllUsedLabels() { refuse("watchAllUsedLabels"); }
QCoro::Task<QStringList> BatchedTaskRepository::getTaskAttachmentIds(QString) { refuse("getTaskAttachmentIds"); }
kit::Stream<std::vector<ZynAttachment>> BatchedTaskRepository::watchAttachmentsByTaskId(QString) { refuse("watchAttachmentsByTaskId"); }
kit::Stream<std::vector<TaskAccess>> BatchedTaskRepository::watchAccessList(QString) { refuse("watchAccessList"); }
QCoro::Task<> BatchedTaskRepository::setAccessList(std::vector<TaskAccess>, QString) { refuse("setAccessList"); }

// The list is taken by reference and read across suspensions, so the caller must keep it alive
// until the returned task has finished.
QCoro::Task<> BatchedTaskEventHandler::call(const std::vector<TaskEvent>& events) {
    std::size_t created = 0;
    for (const auto& event : events) {
        // An estimate of the rows to come, used only for reserving.
        if (event.kind() == TaskEvent::Case::created) ++created;
    }
    repository_->reserveTasks(created);
    // Each event is finished before the next starts, since an update throws unless the event that
    // created its task has already been applied.
    for (const auto& event : events) co_await handler_->call(event);
    co_await repository_->commit();
}

QCoro::Task<std::shared_ptr<BatchedEventHandler<TaskEvent>>> BatchedTaskEventHandlerFactory::create() {
    const bool anyTask = database_->selectOne(q::hasAnyTasks).integer(QStringLiteral("_c0")) != 0;
    // A null pointer tells the caller that there is no batch and the events have to take the
    // ordinary way.
    if (anyTask) co_return std::shared_ptr<BatchedEventHandler<TaskEvent>>();
    auto repository = std::make_shared<BatchedTaskRepository>(database_, errorReporting_, announcer_);
    auto deleter = std::make_shared<BatchDroppingTaskDeleter>(repository.get(), deleter_);
    // The one repository is passed twice because it serves both as the task repository and as the
    // messages store, so tasks and messages end up in the same batch.
    auto handler = std::make_shared<TasksEventHandler>(deleter, account_, repository, repository, updates_);
    // Moving the shared pointer leaves the repository where it is, so the plain pointer given to
    // the deleter above stays valid.
    std::shared_ptr<BatchedEventHandler<TaskEvent>> batched = std::make_shared<BatchedTaskEventHandler>(std::move(handler), std::move(repository));
    co_return batched;
}

BatchedEventHandlerFactory<TaskEvent> BatchedTaskEventHandlerFactory::asFactory(std::shared_ptr<BatchedTaskEventHandlerFactory> factory) {
    // The table is checked on each call, so the same function can return a batch for the first
    // sync and null once tasks are stored.
    return [factory]() { return factory->create(); };
}

}  // namespace quillane
