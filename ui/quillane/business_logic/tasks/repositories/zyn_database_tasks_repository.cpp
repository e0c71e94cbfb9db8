/*
 * Stores tasks and what hangs on them (subtask links, labels, attachments, access entries) in an
 * SQL database, and reads them back once or as streams that follow changes. Plain synchronous
 * methods hold the SQL work and do not call locked() themselves; the coroutine writers run them
 * through it, and a caller that uses them directly has to see to the lock itself. Changes to
 * links, labels and attachments first touch the task's row and return that row change in a form
 * that applyTo can repeat on a Task in memory. Reads go straight to the database without the lock.
 */
#include "ui/quillane/business_logic/tasks/repositories/zyn_database_tasks_repository.h"

#include "kit/async/operation_errors.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/business_logic/tasks/models/task_repetition.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/row_queries.h"
#include "ui/quillane/database/row_values.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/zyn_utils/date_converters.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

namespace q = queries;

namespace {

using q::QueryKind;

// Statements of this repository that are not among the database's named queries.
constexpr q::NamedQuery tasksByIds{"tasksByIds", "SELECT * FROM tasks WHERE id IN (", ")", 0, QueryKind::select, "tasks"};
// Statements that end in an open IN ( keep the text after the list apart, so that the ids can be
// put in between. A nullptr in that place means the statement is already whole.
constexpr q::NamedQuery taskById{"taskById", "SELECT * FROM tasks WHERE id = ?1", nullptr, 0, QueryKind::select, "tasks"};
constexpr q::NamedQuery parentIdsOfSubtask{"parentIdsOfSubtask", "SELECT task_id FROM tasks_subtasks WHERE subtask_id = ?1",
                                           nullptr, 0, QueryKind::select, "tasks_subtasks"};
// A subtask with several parents gives one row for each of them.
constexpr q::NamedQuery subtaskLinksIn{"subtaskLinksIn", "SELECT task_id, subtask_id FROM tasks_subtasks WHERE subtask_id IN (", ")", 0,
                                       QueryKind::select, "tasks_subtasks"};
// Both counts of getTotalSubtaskCountsByParentTaskIds and getCompletedSubtaskCountsByParentTaskIds
// in one pass.
constexpr q::NamedQuery subtaskCountsIn{"subtaskCountsIn",
                                        "SELECT ts.task_id AS task_id, count(ts.task_id) AS total, count(t.completed_at) AS completed "
                                        "FROM tasks_subtasks AS ts INNER JOIN tasks AS t ON ts.subtask_id = t.id WHERE ts.task_id IN (",
                                        ") AND t.deleted_at IS NULL AND t.archived_at IS NULL GROUP BY ts.task_id", 0, QueryKind::select,
                                        "tasks_subtasks,tasks"};
// The new time takes ?1 and the ids follow it, which is the order writeDeletedAt passes them in.
constexpr q::NamedQuery changeDeletedAt{"changeTaskDeletedAt", "UPDATE tasks SET deleted_at = ?1 WHERE id IN (", ")", 1,
                                        QueryKind::update, "tasks"};
constexpr q::NamedQuery deleteMessagesOfTask{"deleteMessagesOfTask", "DELETE FROM messages WHERE task_id = ?1", nullptr, 0,
                                             QueryKind::remove, "messages"};
// The one bound id is used twice, so the task's links go both where it is the parent and where it
// is the subtask.
constexpr q::NamedQuery deleteSubtaskLinksOfTask{"deleteSubtaskLinksOfTask",
                                                 "DELETE FROM tasks_subtasks WHERE task_id = ?1 OR subtask_id = ?1", nullptr, 0,
                                                 QueryKind::remove, "tasks_subtasks"};
constexpr q::NamedQuery deleteAccessOfTask{"deleteAccessOfTask", "DELETE FROM tasks_access WHERE task_id = ?1", nullptr, 0,
                                           QueryKind::remove, "tasks_access"};
constexpr q::NamedQuery deleteDocumentLinksOfTask{"deleteDocumentLinksOfTask", "DELETE FROM documents_tasks WHERE task_id = ?1",
                                                  nullptr, 0, QueryKind::remove, "documents_tasks"};
constexpr q::NamedQuery deleteTaskRow{"deleteTaskRow", "DELETE FROM tasks WHERE id = ?1", nullptr, 0, QueryKind::remove, "tasks"};

// Turns ids or titles into the parameters of an IN list, in the same order and with duplicates
// kept.
kit::SqlParams listOf(const QStringList& ids) {
    kit::SqlParams params;
    params.reserve(std::size_t(ids.size()));
    for (const auto& id : ids) params.emplace_back(id);
    return params;
}

// Keeps the three states of a column value apart: absent leaves the column out of the statement,
// present but empty writes NULL, and present with a value writes toSql of it. A due date that is
// absent therefore stays as stored, while one that is present and empty is cleared.
template <class T, class F>
void setColumn(Companion& companion, const QString& column, const ColumnValue<T>& value, F toSql) {
    if (!value.isPresent()) return;
    companion.set(column, value.value() ? kit::SqlValue(toSql(*value.value())) : kit::sqlNull());
}

// Reads one text column of the rows, keeping the order the query gave them.
QStringList column(const std::vector<kit::SqlRow>& rows, const QString& name) {
    QStringList values;
    for (const auto& row : rows) values << row.text(name);
    return values;
}

// Groups link rows by parent. Rows (A, x), (B, y), (A, z) give A with x and z, and B with y; the
// subtasks of a parent stay in row order. The parent is looked for from the start on each row, so
// the cost grows with rows times parents.
SubtaskMap subtaskMapOf(const std::vector<kit::SqlRow>& rows) {
    SubtaskMap map;
    for (const auto& row : rows) {
        const QString parent = row.text(QStringLiteral("task_id"));
        auto it = std::find_if(map.begin(), map.end(), [&](const auto& entry) { return entry.first == parent; });
        // The iterator is taken anew from insert, because the one from the search points at the
        // end and cannot be written through.
        if (it == map.end()) it = map.insert(map.end(), {parent, {}});
        it->second << row.text(QStringLiteral("subtask_id"));
    }
    return map;
}

// Gives a count for each id asked for, even when the query has no row for it. With parents A and B
// and a single row saying A has 3, the result is A = 3 and B = 0.
BulkTaskData<std::int64_t> countsOf(const std::vector<kit::SqlRow>& rows, const QStringList& parentIds, const QString& countColumn) {
    BulkTaskData<std::int64_t> counts;
    // The zeros go in before the rows are read, since the other order would wipe out the real
    // counts.
    for (const auto& id : parentIds) counts.dataByTaskId[id] = 0;
    for (const auto& row : rows) counts.dataByTaskId[row.text(QStringLiteral("task_id"))] = row.integer(countColumn);
    return counts;
}

// Rows whose title is NULL are skipped, and equal titles fall together in the set.
TitleSet titlesOf(const std::vector<kit::SqlRow>& rows) {
    TitleSet titles;
    for (const auto& row : rows) {
        if (auto title = row.textOrNull(QStringLiteral("title"))) titles.insert(*title);
    }
    return titles;
}

// Shared by getAccessList and watchAccessList, so that a single read and the stream build their
// entries alike.
std::vector<TaskAccess> accessFromRows(const std::vector<kit::SqlRow>& rows) {
    std::vector<TaskAccess> list;
    for (const auto& row : rows) {
        list.push_back({row.text(QStringLiteral("task_id")), row.text(QStringLiteral("accessor_id")),
                        TaskAccessorTypeConverter::fromSql(row.text(QStringLiteral("accessor_type"))),
                        row.integer(QStringLiteral("ref_count"))});
    }
    return list;
}

}  // namespace

// Does in memory what writeUpdate does to the stored row: fields the update does not carry keep
// their value. The row is taken by value, so the caller's task stays as it was. A column added to
// one of the two methods belongs in the other as well, or the copy in memory and the database
// drift apart.
Task TaskRowUpdate::applyTo(Task row) const {
    sequenceId.applyTo(row.sequenceId);
    if (title) row.title = *title;
    if (updatedAt) row.updatedAt = *updatedAt;
    completedAt.applyTo(row.completedAt);
    dueDate.applyTo(row.dueDate);
    dueDateWithTime.applyTo(row.dueDateWithTime);
    reminderOffsetInMinutes.applyTo(row.reminderOffsetInMinutes);
    repetition.applyTo(row.repetition);
    deletedAt.applyTo(row.deletedAt);
    archivedAt.applyTo(row.archivedAt);
    assigneeUuid.applyTo(row.assigneeId);
    // The source lives in two fields, the source itself and its app id. They are set together, and
    // a present but empty source clears both.
    if (source.isPresent()) {
        row.externalSource = source.value();
        row.externalSourceSourceAppId = source.value() ? std::optional(source.value()->sourceAppId) : std::nullopt;
    }
    // Id and type of the owner are one unit: an id paired with the old type would point at a
    // different owner.
    if (owner) {
        row.ownerId = owner->id;
        row.ownerType = owner->type;
    }
    isSeen.applyTo(row.isSeen);
    subscribed.applyTo(row.subscribed);
    return row;
}

ZynDatabaseTasksRepository::ZynDatabaseTasksRepository(ZynDatabase* database) : database_(database) {}

// Runs body under the database's write lock. The lambdas passed in capture the calling coroutine's
// parameters by reference; this works because those parameters are copies kept in that coroutine's
// frame, which stays suspended here until the body has run. A lambda that outlived the co_await
// would be left with dangling references.
template <class F>
QCoro::Task<> ZynDatabaseTasksRepository::locked(F body) {
    co_await database_->sql().locked(std::move(body));
}

// An id without a row gives nullopt rather than an error.
std::optional<Task> ZynDatabaseTasksRepository::readTask(const QString& id) const {
    const auto row = database_->selectOneOrNone(taskById, {id});
    if (!row) return std::nullopt;
    return Task::fromRow(*row);
}

void ZynDatabaseTasksRepository::writeTask(const Task& task) {
    // Names the row this write concerns, for as long as the scope lasts, so it has to be created
    // before the write. Watches that follow single rows, such as the one for notifiable tasks, can
    // then read that task alone.
    const ZynDatabase::ChangedRows changed(*database_, QStringLiteral("tasks"), {task.id});
    // The namespace is spelled out because the class has a method of the same name, which would
    // otherwise be found first.
    quillane::upsertTask(*database_, task);
}

// Writes only the columns the update carries and returns what the database reports for the
// statement, which touch compares with zero to learn whether the row exists. Title and update time
// are plain optionals, so this method can set them or leave them but cannot make them NULL.
std::int64_t ZynDatabaseTasksRepository::writeUpdate(const QString& id, const TaskRowUpdate& update) {
    const ZynDatabase::ChangedRows changed(*database_, QStringLiteral("tasks"), {id});
    auto changes = Companion::of(QStringLiteral("tasks"));
    setColumn(changes, QStringLiteral("sequence_id"), update.sequenceId, [](std::int64_t v) { return v; });
    if (update.title) changes.set(QStringLiteral("title"), *update.title);
    if (update.updatedAt) changes.set(QStringLiteral("updated_at"), converters::dateTimeToSql(*update.updatedAt));
    setColumn(changes, QStringLiteral("completed_at"), update.completedAt, converters::dateTimeToSql);
    // The day is stored in the same text form that dueTodayParams uses for today. Changing the
    // form here means changing it there too, and dealing with the rows already stored.
    setColumn(changes, QStringLiteral("due_date"), update.dueDate, [](const zyn::LocalDate& d) { return d.toString(); });
    setColumn(changes, QStringLiteral("due_date_with_time"), update.dueDateWithTime,
              [](const zyn::UtcDateTime& t) { return t.toIso8601String(); });
    setColumn(changes, QStringLiteral("reminder_offset_in_minutes"), update.reminderOffsetInMinutes, [](std::int64_t v) { return v; });
    setColumn(changes, QStringLiteral("repetition"), update.repetition,
              [](const TaskRepetition& r) { return kit::dumpJsonText(taskRepetitionJson(r)); });
    setColumn(changes, QStringLiteral("deleted_at"), update.deletedAt, converters::dateTimeToSql);
    setColumn(changes, QStringLiteral("archived_at"), update.archivedAt, converters::dateTimeToSql);
    setColumn(changes, QStringLiteral("assignee_id"), update.assigneeUuid, [](const QString& v) { return v; });
    // Both source columns are written in the same statement. For an empty source the app id
    // becomes NULL, so no app id is left over from an earlier source.
    if (update.source.isPresent()) {
        const auto& source = update.source.value();
        changes.set(QStringLiteral("external_source"), ExternalSourceConverter::toSql(source));
        changes.set(QStringLiteral("external_source_source_app_id"), source ? kit::SqlValue(source->sourceAppId) : kit::sqlNull());
    }
    if (update.owner) {
        changes.set(QStringLiteral("owner_id"), update.owner->id);
        changes.set(QStringLiteral("owner_type"), converters::ownerTypeName(update.owner->type));
    }
    setColumn(changes, QStringLiteral("is_seen"), update.isSeen, [](bool v) { return v; });
    setColumn(changes, QStringLiteral("subscribed"), update.subscribed, [](bool v) { return v; });
    return database_->update(changes, {{QStringLiteral("id"), id}});
}

// Deletes the rows that refer to the task first and the task's own row last. If a statement throws
// on the way, the task row has not been deleted yet and the removal can be run again. Each
// statement takes the task id as its single parameter, which a statement added to the list must do
// as well.
void ZynDatabaseTasksRepository::removeTask(const QString& id) {
    const ZynDatabase::ChangedRows changed(*database_, QStringLiteral("tasks"), {id});
    for (const auto* query : {&deleteMessagesOfTask, &deleteSubtaskLinksOfTask, &q::clearLabelsForTaskId, &deleteAccessOfTask,
                              &q::removeTaskFromAllBoxes, &deleteDocumentLinksOfTask, &deleteTaskRow}) {
        database_->write(*query, {id});
    }
}

// Sets the same deletion time on all the given tasks in one statement; nullopt writes NULL and so
// brings them back. Subtasks are not followed here, so the caller has to list them.
void ZynDatabaseTasksRepository::writeDeletedAt(const QStringList& taskIds, const std::optional<DateTime>& deletedAt) {
    database_->write(changeDeletedAt, {deletedAt ? kit::SqlValue(converters::dateTimeToSql(*deletedAt)) : kit::sqlNull()}, listOf(taskIds));
}

// Writes sequence id and update time to the task's row and returns the change made. With neither
// given, the result is an empty change and the database is left alone. nullopt means that there is
// no such row, or that the update time was set to NULL. Sequence id 7 with an absent time returns
// a change holding just 7; the same id with a present but empty time writes both columns and
// returns nullopt.
ZynDatabaseTasksRepository::Touch ZynDatabaseTasksRepository::touch(const QString& taskId, const ColumnValue<std::int64_t>& sequenceId,
                                                                    const ColumnValue<DateTime>& updatedAt) {
    TaskRowUpdate change;
    change.sequenceId = sequenceId;
    // The change can hold a time but not a NULL, so an empty time is left out here and dealt with
    // after the write.
    if (updatedAt.isPresent() && updatedAt.value()) change.updatedAt = *updatedAt.value();
    // Leaves before the row is named as changed, since nothing is going to be written.
    if (!sequenceId.isPresent() && !updatedAt.isPresent()) return change;
    const ZynDatabase::ChangedRows changed(*database_, QStringLiteral("tasks"), {taskId});
    auto changes = Companion::of(QStringLiteral("tasks"));
    setColumn(changes, QStringLiteral("sequence_id"), sequenceId, [](std::int64_t v) { return v; });
    setColumn(changes, QStringLiteral("updated_at"), updatedAt, converters::dateTimeToSql);
    const bool taken = database_->update(changes, {{QStringLiteral("id"), taskId}}) > 0;
    // An update time of NULL cannot be expressed in the change, and handing it back without the
    // time would look as if the old one had stayed.
    if (!taken || (updatedAt.isPresent() && !updatedAt.value())) return std::nullopt;
    return change;
}

namespace {
// A link operation's touch: the sequence id only when one is given, the update time always.
ColumnValue<std::int64_t> givenSequenceId(std::optional<std::int64_t> sequenceId) {
    // Absent rather than present and empty: without an id the stored sequence id stays, where a
    // present empty value would overwrite it with NULL.
    return sequenceId ? ColumnValue<std::int64_t>(*sequenceId) : ColumnValue<std::int64_t>::absent();
}
}  // namespace

// The update time is always given here, so nullopt comes back only when the parent has no row. The
// link is written in that case too, as the result of touch does not decide about it.
ZynDatabaseTasksRepository::Touch ZynDatabaseTasksRepository::linkSubtask(const QString& taskId, const QString& subtaskId,
                                                                          std::optional<std::int64_t> sequenceId, const DateTime& updatedAt) {
    auto touched = touch(taskId, givenSequenceId(sequenceId), updatedAt);
    database_->write(q::addSubtask, {taskId, subtaskId});
    return touched;
}

// With removeRelationLocally false the parent is still touched but the link row stays.
ZynDatabaseTasksRepository::Touch ZynDatabaseTasksRepository::unlinkSubtask(const QString& taskId, const QString& subtaskId,
                                                                            std::optional<std::int64_t> sequenceId, const DateTime& updatedAt,
                                                                            bool removeRelationLocally) {
    auto touched = touch(taskId, givenSequenceId(sequenceId), updatedAt);
    if (removeRelationLocally) database_->write(q::removeSubtask, {taskId, subtaskId});
    return touched;
}

// Finds the label for each title, creates it when there is none, and ties it to the task. The
// lookup runs anew for each title, so a title created by an earlier turn of the loop can be found
// by a later one. Lookup and insert are separate statements; the write lock keeps another locked
// writer from adding the same title between them.
ZynDatabaseTasksRepository::Touch ZynDatabaseTasksRepository::linkLabels(const QStringList& labels, const QString& taskId,
                                                                         const ColumnValue<std::int64_t>& sequenceId,
                                                                         const ColumnValue<DateTime>& updatedAt) {
    auto touched = touch(taskId, sequenceId, updatedAt);
    for (const auto& title : labels) {
        std::int64_t labelId = 0;
        if (const auto row = database_->selectOneOrNone(q::getLabelIdForTitle, {title})) {
            labelId = row->integer(QStringLiteral("id"));
        } else {
            // For an insert the result of write is used as the new row's id, which the association
            // below needs.
            labelId = database_->write(q::insertLabel, {title});
        }
        database_->write(q::associateLabelIdWithTaskId, {taskId, labelId});
    }
    return touched;
}

// The task id is the fixed parameter and the titles form the list after it, so labels are picked
// by title and no ids have to be looked up.
ZynDatabaseTasksRepository::Touch ZynDatabaseTasksRepository::unlinkLabels(const QStringList& labels, const QString& taskId,
                                                                           const ColumnValue<std::int64_t>& sequenceId,
                                                                           const ColumnValue<DateTime>& updatedAt) {
    auto touched = touch(taskId, sequenceId, updatedAt);
    database_->write(q::removeLabelsForTaskIdMatchingTitles, {taskId}, listOf(labels));
    return touched;
}

ZynDatabaseTasksRepository::Touch ZynDatabaseTasksRepository::unlinkAllLabels(const QString& taskId, const ColumnValue<std::int64_t>& sequenceId,
                                                                              const ColumnValue<DateTime>& updatedAt) {
    auto touched = touch(taskId, sequenceId, updatedAt);
    // The same statement removeTask runs, so a change to it affects deletion of tasks as well.
    database_->write(q::clearLabelsForTaskId, {taskId});
    return touched;
}

ZynDatabaseTasksRepository::Touch ZynDatabaseTasksRepository::linkAttachment(const QString& attachmentId, const QString& taskId,
                                                                             std::optional<std::int64_t> sequenceId, const DateTime& updatedAt) {
    auto touched = touch(taskId, givenSequenceId(sequenceId), updatedAt);
    // The statement takes the task first and the attachment second, the reverse of this method's
    // own parameters. Both are strings, so the compiler would not notice a swap.
    database_->write(q::addAttachmentToTask, {taskId, attachmentId});
    return touched;
}

ZynDatabaseTasksRepository::Touch ZynDatabaseTasksRepository::unlinkAttachment(const QString& attachmentId, const QString& taskId,
                                                                               std::optional<std::int64_t> sequenceId, const DateTime& updatedAt) {
    auto touched = touch(taskId, givenSequenceId(sequenceId), updatedAt);
    // Task before attachment here too, against the order of the method's parameters.
    database_->write(q::removeAttachmentFromTask, {taskId, attachmentId});
    return touched;
}

// Replaces the whole access list of a task. Entries with a count of zero or less are not stored: a
// list of u1 with 2 and u2 with 0 leaves u1 alone in the table. An empty list removes all
// accessors and still marks the information as complete.
void ZynDatabaseTasksRepository::writeAccessList(const std::vector<TaskAccess>& accessList, const QString& taskId) {
    // The whole list is checked before the first write, so an entry of another task throws while
    // the stored list is still untouched.
    for (const auto& entry : accessList) {
        if (entry.taskId != taskId) {
            throw kit::ArgumentError(entry.taskId, QStringLiteral("accessList"),
                                     QStringLiteral("Access list contains element with mismatched task id: expected %1, got %2")
                                         .arg(taskId, entry.taskId));
        }
    }
    // Removing the old entries, adding the new ones and setting the flag belong together. Without
    // the transaction a failure in between would leave the task with a partial list.
    database_->sql().transaction([&] {
        database_->write(q::deleteAllTaskAccessors, {taskId});
        for (const auto& entry : accessList) {
            // Matches writeAccess, where a count that is not positive removes the accessor; the
            // old entry has already gone with the statement above.
            if (entry.refCount <= 0) continue;
            database_->write(q::updateTaskAccessor,
                             {taskId, entry.accessorId, TaskAccessorTypeConverter::toSql(entry.accessorType), entry.refCount});
        }
        auto changes = Companion::of(QStringLiteral("tasks"));
        changes.set(QStringLiteral("has_complete_access_information"), true);
        database_->update(changes, {{QStringLiteral("id"), taskId}});
    });
}

// Changes a single accessor: a positive count is written, zero or less deletes the entry. Unlike
// writeAccessList it leaves has_complete_access_information alone, since one entry says nothing
// about the rest of the list.
void ZynDatabaseTasksRepository::writeAccess(const QString& taskId, const QString& accessorId, TaskAccessorType accessorType,
                                             std::int64_t refCount) {
    const QString type = TaskAccessorTypeConverter::toSql(accessorType);
    if (refCount > 0) {
        database_->write(q::updateTaskAccessor, {taskId, accessorId, type, refCount});
    } else {
        database_->write(q::deleteTaskAccessor, {taskId, accessorId, type});
    }
}

QStringList ZynDatabaseTasksRepository::parentIdsOf(const QString& subtaskId) const {
    return column(database_->select(parentIdsOfSubtask, {subtaskId}), QStringLiteral("task_id"));
}

// Gives (parent, subtask) pairs. A subtask under two parents appears in two pairs, and one without
// a parent in none.
std::vector<std::pair<QString, QString>> ZynDatabaseTasksRepository::linksOfSubtasks(const QStringList& subtaskIds) const {
    std::vector<std::pair<QString, QString>> links;
    // With no ids there is nothing to find, so the statement is not run.
    if (subtaskIds.isEmpty()) return links;
    for (const auto& row : database_->select(subtaskLinksIn, {}, listOf(subtaskIds))) {
        links.emplace_back(row.text(QStringLiteral("task_id")), row.text(QStringLiteral("subtask_id")));
    }
    return links;
}

// Reads both counts in one statement. count(t.completed_at) skips NULLs, so it counts finished
// subtasks only, and the join leaves out deleted and archived ones. A parent with three live
// subtasks, one of them finished, gets 3 and 1. A parent without live subtasks has no entry at
// all, unlike in totalSubtaskCounts, so a missing key has to be read as zero.
QHash<QString, ZynDatabaseTasksRepository::SubtaskCounts> ZynDatabaseTasksRepository::subtaskCounts(const QStringList& parentIds) const {
    QHash<QString, SubtaskCounts> counts;
    if (parentIds.isEmpty()) return counts;
    for (const auto& row : database_->select(subtaskCountsIn, {}, listOf(parentIds))) {
        counts.insert(row.text(QStringLiteral("task_id")), {row.integer(QStringLiteral("total")), row.integer(QStringLiteral("completed"))});
    }
    return counts;
}

// Each requested parent gets an entry, with 0 where the query returns no row.
BulkTaskData<std::int64_t> ZynDatabaseTasksRepository::totalSubtaskCounts(const QStringList& parentIds) const {
    return countsOf(database_->select(q::getTotalSubtaskCountsByParentTaskIds, {}, listOf(parentIds)), parentIds,
                    QStringLiteral("total_subtask_count"));
}

BulkTaskData<std::int64_t> ZynDatabaseTasksRepository::completedSubtaskCounts(const QStringList& parentIds) const {
    return countsOf(database_->select(q::getCompletedSubtaskCountsByParentTaskIds, {}, listOf(parentIds)), parentIds,
                    QStringLiteral("completed_subtask_count"));
}

// The asynchronous interface: reads at once, writes under the write lock.

QCoro::Task<BulkTaskData<Task>> ZynDatabaseTasksRepository::getTasksByIds(QStringList ids) {
    BulkTaskData<Task> tasks;
    for (const auto& row : database_->select(tasksByIds, {}, listOf(ids))) {
        auto task = Task::fromRow(row);
        tasks.dataByTaskId.emplace(task.id, std::move(task));
    }
    co_return tasks;
}

QCoro::Task<std::optional<Task>> ZynDatabaseTasksRepository::getTaskById(QString id) { co_return readTask(id); }

QCoro::Task<> ZynDatabaseTasksRepository::upsertTask(Task task) {
    co_await locked([&] { writeTask(task); });
}

QCoro::Task<> ZynDatabaseTasksRepository::updateTask(QString id, TaskRowUpdate update) {
    // The result of writeUpdate is dropped here, so an id without a row passes without notice.
    co_await locked([&] { writeUpdate(id, update); });
}

QCoro::Task<> ZynDatabaseTasksRepository::deleteTask(QString id) {
    // All the deletes run under a single hold of the lock, so no other locked writer can add a
    // link or label to the task halfway through.
    co_await locked([&] { removeTask(id); });
}

QCoro::Task<> ZynDatabaseTasksRepository::changeTaskDeletedAt(QStringList taskIds, std::optional<DateTime> deletedAt) {
    co_await locked([&] { writeDeletedAt(taskIds, deletedAt); });
}

QCoro::Task<std::vector<EventReference>> ZynDatabaseTasksRepository::getAllTasksReferences() {
    std::vector<EventReference> references;
    for (const auto& row : database_->select(q::taskIdsAndNonNullSequenceIds)) {
        // The sequence id is read without a NULL check, so the query has to leave out tasks that
        // have none.
        references.push_back({row.text(QStringLiteral("id")), row.integer(QStringLiteral("sequence_id"))});
    }
    co_return references;
}

QCoro::Task<std::int64_t> ZynDatabaseTasksRepository::countCompletedTasksByUserId(QString userId) {
    // The count is read by column name, so the statement must give its result the name _c0.
    co_return database_->selectOne(q::countCompletedTasksByUserId, {userId}).integer(QStringLiteral("_c0"));
}

kit::Stream<QStringList> ZynDatabaseTasksRepository::watchIdsOfAllTasks() {
    return database_
        ->watch<QStringList>(q::idsOfAllTasks, {}, {}, [](const std::vector<kit::SqlRow>& rows) { return column(rows, QStringLiteral("id")); })
        .stream();
}

namespace {

// The parameters of the due-today reads: the user, the day and the local midnight that begins the next day.
kit::SqlParams dueTodayParams(const QString& forUserId, const zyn::LocalDate& today) {
    // The next midnight is worked out in local time and only then converted, so a day of 23 or 25
    // hours still ends at the right instant, which adding 24 hours would miss. In a zone two hours
    // ahead of UTC, 10 May gives 10 May 22:00 UTC. On the last day of a month this relies on
    // LocalDateTime carrying the extra day into the next month.
    const auto endBound = zyn::LocalDateTime(today.year(), today.month(), today.day() + 1).toUtcDateTime();
    return {forUserId, today.toString(), endBound.toIso8601String()};
}

}  // namespace

// The day is fixed when the stream is made. After midnight it still answers for the old day, so a
// new stream has to be opened for the new one.
kit::Stream<QStringList> ZynDatabaseTasksRepository::watchIdsOfTasksDueTodayOrOverdue(QString forUserId, zyn::LocalDate today) {
    return database_
        ->watch<QStringList>(q::idsOfTasksDueTodayOrOverdue, dueTodayParams(forUserId, today), {},
                             [](const std::vector<kit::SqlRow>& rows) { return column(rows, QStringLiteral("id")); })
        .stream();
}

// Follows the due tasks and sorts them by the instant they are due. A task due on 10 May without a
// time counts as 09:00 that day, so it comes after one due at 08:30 and before one due at 10:00.
// As in the watch above, the day does not move on by itself.
kit::Stream<QStringList> ZynDatabaseTasksRepository::watchIdsOfTasksDueTodayOrOverdueByDueTime(QString forUserId, zyn::LocalDate today) {
    return database_
        ->watch<QStringList>(q::idsOfTasksDueTodayOrOverdueWithDues, dueTodayParams(forUserId, today), {},
                             [](const std::vector<kit::SqlRow>& rows) {
                                 // Each due's instant (a date alone stands for its 09:00), computed once;
                                 // the sort is stable, so equal dues keep the newest first.
                                 struct Keyed {
                                     std::int64_t due;
                                     QString id;
                                 };
                                 std::vector<Keyed> keyed;
                                 keyed.reserve(rows.size());
                                 // A day's 09:00 by its stored text: thousands of tasks share a few days,
                                 // and each 09:00 is a parse and a conversion through the time zone.
                                 QHash<QString, std::int64_t> nineOfDay;
                                 for (const auto& row : rows) {
                                     const RowReader reader(row, {});
                                     std::int64_t due = 0;
                                     // A due with a time takes precedence; the plain date is
                                     // looked at only when there is none.
                                     if (const auto instant = reader.utcDateTimeOrNull("due_date_with_time")) {
                                         due = TaskDue::dateWithTime(*instant).normalizedDueTime().microsecondsSinceEpoch();
                                     } else {
                                         // A row that gets here must have a due date, because the
                                         // optional is dereferenced below; the query has to return
                                         // only tasks with one kind of due or the other. The table
                                         // of known days lasts for one run, so a later run works
                                         // out its instants afresh.
                                         const QString day = row.text(QStringLiteral("due_date"));
                                         auto known = nineOfDay.constFind(day);
                                         if (known == nineOfDay.constEnd())
                                             known = nineOfDay.insert(
                                                 day, TaskDue::date(*reader.localDateOrNull("due_date")).normalizedDueTime().microsecondsSinceEpoch());
                                         due = *known;
                                     }
                                     keyed.push_back({due, row.text(QStringLiteral("id"))});
                                 }
                                 std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.due < b.due; });
                                 QStringList ids;
                                 ids.reserve(qsizetype(keyed.size()));
                                 // The ids are moved out, as the keyed entries are not needed
                                 // after this.
                                 for (auto& entry : keyed) ids.push_back(std::move(entry.id));
                                 return ids;
                             })
        .stream();
}

namespace {

// The tasks with a reminder to schedule, as last read, the newest incepted first (those incepted
// at once by id). A change whose notices name its tasks reads those tasks alone (a task added to
// an account of thousands reads one row, not the table), and tells nothing when none of them came
// into the list, left it or changed in it; a change that names none, or many, reads them all.
class NotifiableTasksFollower {
public:
    // Keeps a reference, so the database must outlive the follower. Nothing is read yet; the first
    // call of follow reads the whole list.
    explicit NotifiableTasksFollower(ZynDatabase& database) : database_(database) {}

    // The list after `changes`, or none when it is the one told last.
    std::optional<std::vector<Task>> follow(const kit::WatchChanges& changes) {
        // Up to this many named tasks are read one by one; with 257 names a single read of the
        // whole list takes the place of 257 statements.
        constexpr qsizetype kMostRowsLookedUp = 256;
        const QSet<QString>& named = changes.rowsOf(QStringLiteral("tasks"));
        // A run that failed half way (a read refused) left the list half changed: the next reads all.
        const bool whole = changes.anything || !complete_ || named.size() > kMostRowsLookedUp;
        complete_ = false;
        // A full read counts as a change even if it finds the same tasks, since the old list is
        // not kept for comparison.
        bool changed = whole;
        if (whole) {
            readAll();
        } else {
            // readOne has to stand on the left of ||. The other way round, the first change found
            // would stop the later calls, and the remaining named tasks would stay outdated in the
            // list.
            for (const QString& id : named) changed = readOne(id) || changed;
        }
        complete_ = true;
        if (!changed) return std::nullopt;
        // The tasks are copied out, because the entries stay behind as the state the next change
        // is compared with.
        std::vector<Task> tasks;
        tasks.reserve(entries_.size());
        for (const Entry& entry : entries_) tasks.push_back(entry.task);
        return tasks;
    }

private:
    struct Entry {
        // The stored text, ordered as the database orders it.
        QString inception;
        Task task;
    };
    // Later inception first, then the smaller id. Two different tasks never compare as equal, so
    // each has exactly one place; the full sort and the insertion in readOne both use this order
    // and so agree on it.
    static bool before(const Entry& a, const Entry& b) {
        return a.inception > b.inception || (a.inception == b.inception && a.task.id < b.task.id);
    }
    static Entry entryOf(const kit::SqlRow& row) { return Entry{row.text(QStringLiteral("inception_at")), Task::fromRow(row)}; }

    // Empties the list before reading, so an error in between leaves it short; complete_ is still
    // false then and makes the next call read everything again.
    void readAll() {
        entries_.clear();
        for (const kit::SqlRow& row : database_.select(q::notifiableTasks)) entries_.push_back(entryOf(row));
        // readOne searches by halves, which works only on a list sorted by this same order.
        std::stable_sort(entries_.begin(), entries_.end(), before);
    }

    // Whether the list changed with the task's row as it is now.
    bool readOne(const QString& id) {
        // The list's own condition, on this task's row alone.
        static const QString statement = [] {
            // Cuts the condition out of the full query, so that both reads share one. In "SELECT *
            // FROM tasks WHERE a AND b ORDER BY c", " WHERE" is at 19 and "ORDER BY" at 34, so the
            // 9 characters from 25 on are taken: " a AND b ". This holds only while the query has
            // both words, works on plain task columns and has no parameters of its own.
            const QString all = QString::fromLatin1(q::notifiableTasks.sql);
            const qsizetype where = all.indexOf(QLatin1String(" WHERE"));
            const qsizetype order = all.lastIndexOf(QLatin1String("ORDER BY"));
            // The brackets keep an OR within the condition from reaching past the id test and
            // matching other tasks.
            return QStringLiteral("SELECT * FROM tasks WHERE id = ?1 AND (%1)").arg(all.mid(where + 6, order - where - 6));
        }();
        const auto rows = database_.sql().select(statement, {id});
        const auto known = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.task.id == id; });
        // No row means the task was deleted or no longer meets the condition; either way it must
        // not be in the list. If it was not there before, nothing has changed.
        if (rows.empty()) {
            if (known == entries_.end()) return false;
            entries_.erase(known);
            return true;
        }
        Entry entry = entryOf(rows.front());
        if (known != entries_.end()) {
            // The write did not alter anything this list shows, so no new list is sent out.
            // Inception is compared separately because the entry holds it as text beside the task.
            if (known->inception == entry.inception && known->task == entry.task) return false;
            // The old entry is taken out before the new place is searched, as a changed inception
            // may move the task. Leaving it in would list the task twice. The iterator is invalid
            // from here on.
            entries_.erase(known);
        }
        // std::move is only a cast, so the entry is still intact while upper_bound reads it,
        // whichever argument is evaluated first; the move itself happens inside insert.
        entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), entry, before), std::move(entry));
        return true;
    }

    ZynDatabase& database_;
    // Sorted by before, with one entry per task, whenever complete_ is true.
    std::vector<Entry> entries_;
    bool complete_ = false;
};

}  // namespace

kit::Stream<std::vector<Task>> ZynDatabaseTasksRepository::watchNotifiableTasks() {
    // The lambda captures the database pointer and not the repository, so the stream can go on
    // after the repository is gone, as long as the database lives.
    ZynDatabase* database = database_;
    return kit::Stream<std::vector<Task>>::create(false, [database](const std::shared_ptr<kit::StreamSink<std::vector<Task>>>& sink) {
        // Made inside the callback, so each run of it starts with its own list, and what one sink
        // was told last does not silence another.
        auto follower = std::make_shared<NotifiableTasksFollower>(*database);
        // The sink owns the registration added below and the registration owns the callback. A
        // strong pointer in the callback would close the circle and keep all of them alive for
        // good.
        std::weak_ptr<kit::StreamSink<std::vector<Task>>> weak = sink;
        sink->addResource(database->sql().registerChangeWatch({QStringLiteral("tasks")}, [follower, weak](const kit::WatchChanges& changes) {
            const auto target = weak.lock();
            if (!target) return;
            // The error is kept and passed on once the handler has ended, so addError runs outside
            // the catch block. The registration stays in place, and the next change reads the full
            // list.
            std::exception_ptr failure;
            try {
                if (std::optional<std::vector<Task>> tasks = follower->follow(changes)) target->add(std::move(*tasks));
                return;
            } catch (...) {
                failure = std::current_exception();
            }
            target->addError(failure);
        }));
    });
}

kit::Stream<TaskRepositoryEvent> ZynDatabaseTasksRepository::watchEvents() {
    // Calling the method does not throw; the error reaches whoever listens to the stream.
    return kit::Stream<TaskRepositoryEvent>::error(std::make_exception_ptr(kit::UnimplementedError()));
}

QCoro::Task<> ZynDatabaseTasksRepository::addSubtask(QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId,
                                                     DateTime updatedAt) {
    // The touch result is dropped in these coroutine versions, so a caller that has to know
    // whether the task's row exists needs the synchronous method.
    co_await locked([&] { linkSubtask(taskId, subtaskId, sequenceId, updatedAt); });
}

QCoro::Task<> ZynDatabaseTasksRepository::removeSubtask(QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId,
                                                        DateTime updatedAt, bool removeRelationLocally) {
    co_await locked([&] { unlinkSubtask(taskId, subtaskId, sequenceId, updatedAt, removeRelationLocally); });
}

QCoro::Task<QStringList> ZynDatabaseTasksRepository::getTaskSubtaskIds(QString taskId) {
    co_return column(database_->select(q::taskSubtaskIds, {taskId}), QStringLiteral("subtask_id"));
}

QCoro::Task<QStringList> ZynDatabaseTasksRepository::getTaskIdsThatContainSubtask(QString subtaskId) {
    co_return parentIdsOf(subtaskId);
}

QCoro::Task<BulkTaskData<std::vector<TaskParentModel>>> ZynDatabaseTasksRepository::getParentTasksBySubtaskIds(QStringList subtaskIds) {
    BulkTaskData<std::vector<TaskParentModel>> parents;
    // The bare index expression creates an empty list for each requested id, so a subtask without
    // parents is present with an empty list instead of missing.
    for (const auto& id : subtaskIds) parents.dataByTaskId[id];
    for (const auto& row : database_->select(q::listParentTasksBySubtaskIds, {}, listOf(subtaskIds))) {
        parents.dataByTaskId[row.text(QStringLiteral("subtask_id"))].push_back(
            {DocumentIdentifier::task(row.text(QStringLiteral("task_id"))), row.text(QStringLiteral("title")), std::nullopt});
    }
    co_return parents;
}

QCoro::Task<SubtaskMap> ZynDatabaseTasksRepository::getSubtaskIdsByDeletedAt(DateTime deletedAt) {
    // The time goes through the same converter that writeDeletedAt stores it with, so a time used
    // for deleting tasks can be matched against their rows.
    co_return subtaskMapOf(database_->select(q::getSubtaskIdsByDeletedAt, {converters::dateTimeToSql(deletedAt)}));
}

QCoro::Task<SubtaskMap> ZynDatabaseTasksRepository::getSubtaskIdsThatHaveNotBeenDeleted() {
    co_return subtaskMapOf(database_->select(q::getSubtaskIdsThatHaveNotBeenDeleted));
}

QCoro::Task<BulkTaskData<std::int64_t>> ZynDatabaseTasksRepository::getTotalSubtaskCountsByParentTaskIds(QStringList parentIds) {
    co_return totalSubtaskCounts(parentIds);
}

QCoro::Task<BulkTaskData<std::int64_t>> ZynDatabaseTasksRepository::getCompletedSubtaskCountsByParentTaskIds(QStringList parentIds) {
    co_return completedSubtaskCounts(parentIds);
}

// Here sequence id and update time are column values and not optionals: the caller can leave each
// as it is, clear it or set it. The subtask and attachment methods always set the time and cannot
// clear the sequence id.
QCoro::Task<> ZynDatabaseTasksRepository::addLabels(QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,
                                                    ColumnValue<DateTime> updatedAt) {
    co_await locked([&] { linkLabels(labels, taskId, sequenceId, updatedAt); });
}

QCoro::Task<> ZynDatabaseTasksRepository::removeLabels(QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,
                                                       ColumnValue<DateTime> updatedAt) {
    co_await locked([&] { unlinkLabels(labels, taskId, sequenceId, updatedAt); });
}

QCoro::Task<> ZynDatabaseTasksRepository::clearLabels(QString taskId, ColumnValue<std::int64_t> sequenceId,
                                                      ColumnValue<DateTime> updatedAt) {
    co_await locked([&] { unlinkAllLabels(taskId, sequenceId, updatedAt); });
}

QCoro::Task<TitleSet> ZynDatabaseTasksRepository::getLabelsForTaskId(QString taskId) {
    co_return titlesOf(database_->select(q::listLabelsForTaskId, {taskId}));
}

// Tasks without labels have no entry, unlike in getParentTasksBySubtaskIds, where each requested
// id has one.
QCoro::Task<BulkTaskData<TitleSet>> ZynDatabaseTasksRepository::getLabelsForTaskIds(QStringList taskIds) {
    BulkTaskData<TitleSet> labels;
    for (const auto& row : database_->select(q::listLabelsForTaskIds, {}, listOf(taskIds))) {
        // The entry is created only once a title is known, so a row with a NULL title does not
        // leave an empty set behind.
        if (auto title = row.textOrNull(QStringLiteral("title"))) labels.dataByTaskId[row.text(QStringLiteral("task_id"))].insert(*title);
    }
    co_return labels;
}

QCoro::Task<TitleSet> ZynDatabaseTasksRepository::getAllUsedLabels() { co_return titlesOf(database_->select(q::listAllUsedLabels)); }

kit::Stream<TitleSet> ZynDatabaseTasksRepository::watchAllUsedLabels() {
    return database_->watch<TitleSet>(q::listAllUsedLabels, {}, {}, titlesOf).stream();
}

QCoro::Task<> ZynDatabaseTasksRepository::addAttachmentToTask(QString attachmentId, QString taskId, DateTime updatedAt,
                                                              std::optional<std::int64_t> sequenceId) {
    // The time and the sequence id come in the opposite order in this method's own parameters,
    // while removeAttachmentFromTask has them as linkAttachment does.
    co_await locked([&] { linkAttachment(attachmentId, taskId, sequenceId, updatedAt); });
}

QCoro::Task<> ZynDatabaseTasksRepository::removeAttachmentFromTask(QString attachmentId, QString taskId,
                                                                   std::optional<std::int64_t> sequenceId, DateTime updatedAt) {
    co_await locked([&] { unlinkAttachment(attachmentId, taskId, sequenceId, updatedAt); });
}

QCoro::Task<QStringList> ZynDatabaseTasksRepository::getTaskAttachmentIds(QString taskId) {
    co_return column(database_->select(q::taskAttachmentIds, {taskId}), QStringLiteral("attachment_id"));
}

kit::Stream<std::vector<ZynAttachment>> ZynDatabaseTasksRepository::watchAttachmentsByTaskId(QString taskId) {
    // Unlike the other watches of this class, this one passes its lists through kit::distinct; the
    // attachments stay in the order of the rows.
    return kit::distinct(database_
                             ->watch<std::vector<ZynAttachment>>(q::attachmentsByTaskId, {taskId}, {},
                                                                 [](const std::vector<kit::SqlRow>& rows) {
                                                                     std::vector<ZynAttachment> list;
                                                                     for (const auto& row : rows) list.push_back(ZynAttachment::fromRow(row));
                                                                     return list;
                                                                 })
                             .stream());
}

QCoro::Task<std::vector<TaskAccess>> ZynDatabaseTasksRepository::getAccessList(QString taskId) {
    co_return accessFromRows(database_->select(q::taskAccessors, {taskId}));
}

kit::Stream<std::vector<TaskAccess>> ZynDatabaseTasksRepository::watchAccessList(QString taskId) {
    // Uses the same statement and the same conversion as getAccessList, so the two agree on what
    // an entry looks like.
    return database_->watch<std::vector<TaskAccess>>(q::taskAccessors, {taskId}, {}, accessFromRows).stream();
}

QCoro::Task<> ZynDatabaseTasksRepository::setAccessList(std::vector<TaskAccess> accessList, QString taskId) {
    // The lock is taken outside and the transaction is opened inside it; the check for entries of
    // another task also runs within the lock.
    co_await locked([&] { writeAccessList(accessList, taskId); });
}

QCoro::Task<> ZynDatabaseTasksRepository::updateAccess(QString taskId, QString accessorId, TaskAccessorType accessorType,
                                                       std::int64_t refCount) {
    co_await locked([&] { writeAccess(taskId, accessorId, accessorType, refCount); });
}

}  // namespace quillane
