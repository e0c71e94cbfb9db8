#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/boxes/boxes_repository.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"

// Every write waits for the write lock (`locked`): a catch-up that waits for the server outside its
// transaction holds the lock meanwhile, and a plain write would fail.

namespace quillane {

namespace {

const QString kBoxes = QStringLiteral("boxes");
const QString kBoxesTasks = QStringLiteral("boxes_tasks");

}  // namespace

void ZynDatabaseBoxesRepository::updateSequenceId(const QString& id, std::optional<std::int64_t> sequenceId) {
    if (!sequenceId) return;
    Companion row = Companion::of(kBoxes);
    row.set(QStringLiteral("sequence_id"), *sequenceId);
    database_.update(row, {{QStringLiteral("id"), id}});
}

// A change of a box's list renumbers every task from the first changed place on (10,000 rows
// for a task put at the top of a large box): one statement text prepared once by the
// connection and bound again per row, and the table's change notice once for the run, as the
// enclosing transaction delivers it once anyway.
void ZynDatabaseBoxesRepository::writePositions(const BoxIdentifier& box, const std::vector<TaskPosition>& positions) {
    if (positions.empty()) return;
    static const QString statement = QStringLiteral("UPDATE boxes_tasks SET position = ?1 WHERE box_id = ?2 AND task_id = ?3");
    auto& sql = database_.sql();
    kit::SqlParams params{0.0, box.name(), QString()};
    std::int64_t changed = 0;
    for (const auto& position : positions) {
        params[0] = position.position;
        params[2] = position.taskId;
        changed += sql.execute(statement, params);
    }
    if (changed > 0) sql.notify({{kBoxesTasks, kit::TableChangeKind::update}});
}

QCoro::Task<> ZynDatabaseBoxesRepository::insertOrIgnore(BoxIdentifier box, std::int64_t sequenceId) {
    auto body = [&] { database_.write(queries::insertOrIgnoreBox, {box.name(), sequenceId}); };
    auto writing = database_.sql().locked(std::move(body));
    co_await std::move(writing);
}

QCoro::Task<> ZynDatabaseBoxesRepository::insertOrReplace(BoxIdentifier box, std::int64_t sequenceId) {
    auto body = [&] { database_.write(queries::insertOrReplaceBox, {box.name(), sequenceId}); };
    auto writing = database_.sql().locked(std::move(body));
    co_await std::move(writing);
}

QCoro::Task<> ZynDatabaseBoxesRepository::update(QString id, std::optional<std::int64_t> sequenceId) {
    auto body = [&] { updateSequenceId(id, sequenceId); };
    auto writing = database_.sql().locked(std::move(body));
    co_await std::move(writing);
}

QCoro::Task<std::vector<EventReference>> ZynDatabaseBoxesRepository::getBoxEventReferences() {
    std::vector<EventReference> references;
    for (const auto& row : database_.sql().select(QStringLiteral("SELECT id, sequence_id FROM boxes ORDER BY rowid"))) {
        references.push_back(EventReference{row.text(QStringLiteral("id")), row.integer(QStringLiteral("sequence_id"))});
    }
    co_return references;
}

QCoro::Task<> ZynDatabaseBoxesRepository::addTaskToBox(BoxIdentifier box, ReasonInBox reasonInBox, std::optional<std::int64_t> sequenceId,
                                                       QString taskId, std::vector<TaskPosition> updatedPositions, double position) {
    auto body = [&] {
        updateSequenceId(box.name(), sequenceId);
        database_.write(queries::addTaskToBox, {taskId, box.name(), reasonInBox.name(), position});
        writePositions(box, updatedPositions);
    };
    auto writing = database_.sql().locked(std::move(body));
    co_await std::move(writing);
}

QCoro::Task<> ZynDatabaseBoxesRepository::setTasksInBox(BoxIdentifier box, std::vector<TaskInBox> tasks) {
    auto body = [&] {
        database_.write(queries::removeAllTasksFromBox, {box.name()});
        for (const auto& task : tasks) database_.write(queries::addTaskToBox, {task.taskId, box.name(), task.reasonInBox, task.position});
    };
    auto writing = database_.sql().locked(std::move(body));
    co_await std::move(writing);
}

QCoro::Task<> ZynDatabaseBoxesRepository::removeTaskFromBox(BoxIdentifier box, std::optional<std::int64_t> sequenceId, QString taskId,
                                                            std::vector<TaskPosition> updatedPositions) {
    auto body = [&] {
        updateSequenceId(box.name(), sequenceId);
        database_.write(queries::removeTaskFromBox, {taskId, box.name()});
        writePositions(box, updatedPositions);
    };
    auto writing = database_.sql().locked(std::move(body));
    co_await std::move(writing);
}

QCoro::Task<> ZynDatabaseBoxesRepository::removeAllTasksFromBox(BoxIdentifier box) {
    auto body = [&] { database_.write(queries::removeAllTasksFromBox, {box.name()}); };
    auto writing = database_.sql().locked(std::move(body));
    co_await std::move(writing);
}

QCoro::Task<std::optional<BoxTask>> ZynDatabaseBoxesRepository::getBoxTaskById(BoxIdentifier box, QString taskId) {
    const auto row = database_.selectOneOrNone(queries::boxTaskById, {box.name(), taskId});
    if (!row) co_return std::nullopt;
    BoxTask task = BoxTask::fromRow(*row);
    // The stored positions keep the box's order but may skip numbers or go below zero: the link's
    // place is the count of the links before it (by position, then newest first).
    static const QString placeOf =
        QStringLiteral("SELECT count(*) FROM boxes_tasks WHERE box_id = ?1 AND (position < ?2 OR (position = ?2 AND id > ?3))");
    const auto counted = database_.sql().select(placeOf, {box.name(), task.position, task.id});
    task.position = double(std::get<std::int64_t>(counted.front().values().front()));
    co_return task;
}

QCoro::Task<std::optional<ReasonInBox>> ZynDatabaseBoxesRepository::getReasonTaskInBox(BoxIdentifier box, QString taskId) {
    const auto row = database_.selectOneOrNone(queries::reasonTaskInBox, {taskId, box.name()});
    co_return row ? std::optional<ReasonInBox>(ReasonInBox::fromName(row->text(QStringLiteral("reason_in_box")))) : std::nullopt;
}

QCoro::Task<std::vector<TaskPosition>> ZynDatabaseBoxesRepository::getTaskPositionsForBoxId(BoxIdentifier box) {
    std::vector<TaskPosition> positions;
    for (const auto& row : database_.select(queries::taskPositionsForBoxId, {box.name()})) {
        positions.push_back(TaskPosition{row.text(QStringLiteral("task_id")), row.real(QStringLiteral("position"))});
    }
    co_return positions;
}

QCoro::Task<> ZynDatabaseBoxesRepository::updateMultipleBoxTaskPositions(BoxIdentifier box, std::vector<TaskPosition> positions,
                                                                         std::optional<std::int64_t> sequenceId) {
    auto body = [&] {
        updateSequenceId(box.name(), sequenceId);
        writePositions(box, positions);
    };
    auto writing = database_.sql().locked(std::move(body));
    co_await std::move(writing);
}

kit::Stream<QStringList> ZynDatabaseBoxesRepository::watchTaskIdsForBoxId(BoxIdentifier box) {
    return database_
        .watch<QStringList>(queries::filteredTaskIdsForBoxId, {box.name()}, {},
                            [](const std::vector<kit::SqlRow>& rows) {
                                QStringList ids;
                                ids.reserve(qsizetype(rows.size()));
                                for (const auto& row : rows) ids.push_back(row.text(QStringLiteral("task_id")));
                                return ids;
                            })
        .stream();
}

}  // namespace quillane
