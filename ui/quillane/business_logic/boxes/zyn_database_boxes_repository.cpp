#include "kit/sql/sql_database.h"
#include "kit/sql/sql_row_reader.h"
#include "ui/quillane/business_logic/boxes/boxes_repository.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

// Every write waits for the write lock (`locked`): a catch-up that waits for the server outside its
// transaction holds the lock meanwhile, and a plain write would fail.

namespace quillane {

namespace {

const QString kBoxes = QStringLiteral("boxes");
const QString kBoxesTasks = QStringLiteral("boxes_tasks");
const QString kTasks = QStringLiteral("tasks");

QStringList taskIdsOf(const std::vector<TaskPosition>& positions) {
    QStringList ids;
    ids.reserve(qsizetype(positions.size()));
    for (const auto& position : positions) ids.push_back(position.taskId);
    return ids;
}

// The open tasks of one box in its order, kept from one run of its watch to the next: a change
// that names the links or tasks it touched (a task added at the top of a box of thousands, one
// completed, its sequence id stored) is looked up for those rows alone; one that names none, or
// many, reads the box's links again.
class BoxIdsFollower {
public:
    BoxIdsFollower(kit::SqlDatabase& sql, QString box) : sql_(sql), box_(std::move(box)) {}

    QStringList follow(const kit::WatchChanges& changes) {
        constexpr qsizetype kMostRowsLookedUp = 256;
        // A run that failed half way (a read refused) left what it kept half changed: the next
        // one reads the box again.
        const bool whole = changes.anything || !complete_;
        complete_ = false;
        if (whole) {
            readAll();
        } else {
            placeAll();
            QSet<QString> rows = changes.rowsOf(kBoxesTasks);
            // A task without a link in this box changes nothing in it until a link comes, and a
            // link's notice names it then.
            for (const QString& task : changes.rowsOf(kTasks))
                if (at_.contains(task)) rows.insert(task);
            if (rows.size() > kMostRowsLookedUp) {
                readAll();
            } else {
                for (const QString& task : rows) readOne(task);
            }
        }
        complete_ = true;
        QStringList shown;
        shown.reserve(qsizetype(links_.size()));
        for (const Link& link : links_)
            if (link.shown) shown.push_back(link.taskId);
        return shown;
    }

private:
    // A link's place in the box: by position, then newest first.
    struct Place {
        double position = 0;
        std::int64_t id = 0;
        bool operator<(const Place& other) const { return position < other.position || (position == other.position && id > other.id); }
    };
    struct Link {
        Place place;
        QString taskId;
        bool shown = false;
    };

    static constexpr const char* kShown =
        "t.id IS NOT NULL AND t.deleted_at IS NULL AND t.archived_at IS NULL AND t.completed_at IS NULL AS shown";

    static Link linkOf(const kit::SqlRow& row, QString taskId) {
        return Link{Place{row.real(QStringLiteral("position")), row.integer(QStringLiteral("id"))}, std::move(taskId),
                    row.integer(QStringLiteral("shown")) != 0};
    }

    // The links come in their order from the box's index of positions, and each task's three
    // dates from the index that holds them beside its id (SQLite would otherwise take the id's
    // own unique index and then read each task's whole row for them). A box of thousands is read
    // at every start: each row is read where SQLite holds it, by column, into its link alone,
    // and the links' places by task are found again only when a change needs them.
    void readAll() {
        static const QString statement =
            QStringLiteral("SELECT bt.task_id, bt.position, bt.id, %1 FROM boxes_tasks AS bt LEFT JOIN tasks AS t INDEXED BY "
                           "tasks_id_completed_archived_deleted_index ON t.id = bt.task_id WHERE bt.box_id = ?1 ORDER BY "
                           "bt.position ASC, bt.id DESC")
                .arg(QLatin1String(kShown));
        const std::size_t before = links_.size();
        links_.clear();
        at_.clear();
        placed_ = false;
        links_.reserve(before);
        kit::readRows(sql_, statement, {box_}, [this](const kit::SqlRowView& row) {
            const std::string_view id = row.utf8(0);
            links_.push_back(Link{Place{row.real(1), row.integer(2)}, QString::fromUtf8(id.data(), qsizetype(id.size())), row.integer(3) != 0});
            return true;
        });
    }

    // The links' places by task, made from the links when first needed after a read of all.
    void placeAll() {
        if (placed_) return;
        at_.reserve(qsizetype(links_.size()));
        for (const Link& link : links_) at_.insert(link.taskId, link.place);
        placed_ = true;
    }

    void readOne(const QString& task) {
        static const QString statement = QStringLiteral(
                                             "SELECT bt.position, bt.id, %1 FROM boxes_tasks AS bt LEFT JOIN tasks AS t ON t.id = "
                                             "bt.task_id WHERE bt.box_id = ?1 AND bt.task_id = ?2")
                                             .arg(QLatin1String(kShown));
        if (const auto known = at_.constFind(task); known != at_.constEnd()) {
            const auto it = std::lower_bound(links_.begin(), links_.end(), *known,
                                             [](const Link& link, const Place& place) { return link.place < place; });
            if (it != links_.end() && it->taskId == task) links_.erase(it);
            at_.erase(known);
        }
        // One link at most: a box holds a task once.
        const auto rows = sql_.select(statement, {box_, task});
        if (rows.empty()) return;
        Link link = linkOf(rows.front(), task);
        at_.insert(task, link.place);
        const auto it = std::upper_bound(links_.begin(), links_.end(), link.place,
                                         [](const Place& place, const Link& other) { return place < other.place; });
        links_.insert(it, std::move(link));
    }

    kit::SqlDatabase& sql_;
    QString box_;
    std::vector<Link> links_;
    QHash<QString, Place> at_;
    // Whether at_ holds every link's place (after placeAll(), kept by readOne()).
    bool placed_ = false;
    bool complete_ = false;
};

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
    if (changed > 0) sql.notify({{kBoxesTasks, kit::TableChangeKind::update, taskIdsOf(positions)}});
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
        {
            const ZynDatabase::ChangedRows changed(database_, kBoxesTasks, {taskId});
            database_.write(queries::addTaskToBox, {taskId, box.name(), reasonInBox.name(), position});
        }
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
        {
            const ZynDatabase::ChangedRows changed(database_, kBoxesTasks, {taskId});
            database_.write(queries::removeTaskFromBox, {taskId, box.name()});
        }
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

QCoro::Task<BoxTop> ZynDatabaseBoxesRepository::getTopOfBox(BoxIdentifier box, QString taskId) {
    static const QString first =
        QStringLiteral("SELECT position FROM boxes_tasks WHERE box_id = ?1 ORDER BY position ASC, id DESC LIMIT 1");
    BoxTop top;
    top.holdsTask = database_.selectOneOrNone(queries::reasonTaskInBox, {taskId, box.name()}).has_value();
    const auto rows = database_.sql().select(first, {box.name()});
    if (!rows.empty()) top.firstPosition = rows.front().real(QStringLiteral("position"));
    co_return top;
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
    kit::SqlDatabase* sql = &database_.sql();
    return kit::Stream<QStringList>::create(false, [sql, name = box.name()](const std::shared_ptr<kit::StreamSink<QStringList>>& sink) {
        auto follower = std::make_shared<BoxIdsFollower>(*sql, name);
        std::weak_ptr<kit::StreamSink<QStringList>> weak = sink;
        sink->addResource(sql->registerChangeWatch({kBoxesTasks, kTasks}, [follower, weak](const kit::WatchChanges& changes) {
            const auto target = weak.lock();
            if (!target) return;
            std::exception_ptr failure;
            try {
                target->add(follower->follow(changes));
                return;
            } catch (...) {
                failure = std::current_exception();
            }
            target->addError(failure);
        }));
    });
}

}  // namespace quillane
