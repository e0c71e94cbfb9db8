/*
 * Turns box events into changes of a box's ordered task list and of the sequence id stored with
 * it. For an add, a removal or a move, the handler reads the current positions from a repository,
 * works out which ones change and hands them back together with the id. The batched repository
 * answers the same calls from memory, so later events see what earlier ones did, and nothing
 * reaches the database until commit() runs at the end. Its link slots, per-box indexes and set of
 * held boxes describe the same links and have to change together.
 */
#include "ui/quillane/business_logic/boxes/box_event_handler.h"

#include "kit/async/operation_errors.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/schema.h"
#include "ui/quillane/database/zyn_database.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quillane {

namespace {

std::optional<std::size_t> indexOf(const std::vector<TaskPosition>& list, const QString& taskId) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].taskId == taskId) return i;
    }
    return std::nullopt;
}

// A box's stored positions rise along its list (equal ones newest link first), each at most its
// index: a task put at the top takes a position below the first one's (so none of the others is
// written), and a task put lower takes its index, which stays above the positions before it.
//
// The positions a change of a box's list updates: from `from` on, every entry whose position
// is not its index takes its index (and `always`, the entry moved, is written whatever it held).
// One pass, so no entry is written twice.
std::vector<TaskPosition> renumberFrom(std::vector<TaskPosition>& list, std::size_t from, std::optional<std::size_t> always = std::nullopt) {
    std::vector<TaskPosition> updated;
    for (std::size_t i = from; i < list.size(); ++i) {
        const double index = double(i);
        // An empty `always` equals no index, so without it the position alone decides. Positions
        // -1, 0, 2 from index 0 become 0, 1, 2: the first two are returned and the third is
        // skipped.
        if (list[i].position == index && always != i) continue;
        list[i].position = index;
        updated.push_back(list[i]);
    }
    return updated;
}

// Marked noreturn so that a function ending in this call needs no return value.
[[noreturn]] void refusedInBatch(const char* operation) {
    throw kit::UnsupportedError(QString::fromLatin1(operation) + QStringLiteral(" is not supported for batched repository"));
}

}  // namespace

QCoro::Task<> BoxEventHandler::call(BoxEvent event) const {
    const BoxIdentifier box = event.box();
    const auto sequenceId = event.sequenceId();
    if (const auto* snapshot = event.as<BoxEvent::Snapshot>()) {
        if (!sequenceId) throw kit::StateError(QStringLiteral("A snapshot of box %1 without a sequence id").arg(box.name()));
        co_await repository_->insertOrReplace(box, *sequenceId);
        co_await repository_->setTasksInBox(box, snapshot->tasks);
        if (!waiting_) co_return;
        for (const auto& local : waiting_(event.id())) {
            // Changes that already carry a sequence id are not applied again. Snapshots are
            // skipped too, which keeps the recursion below one level deep.
            if (local.sequenceId() || local.as<BoxEvent::Snapshot>()) continue;
            // At the snapshot's version, which it then leaves as it is.
            BoxEvent again = local.withSequenceId(sequenceId);
            // Each change is placed against the list as the snapshot and the changes before it
            // left it. The id is needed too: the batched repository throws on an update without
            // one.
            co_await call(std::move(again));
        }
        co_return;
    }
    if (event.as<BoxEvent::SequenceIdChanged>()) {
        if (sequenceId) co_await repository_->update(box.name(), sequenceId);
        co_return;
    }
    const auto* added = event.as<BoxEvent::TaskAdded>();
    if (added && added->position <= 0) {
        // A new task at the top (every task made in the Inbox) goes below the first position
        // without reading the box's other links.
        const BoxTop top = co_await repository_->getTopOfBox(box, added->taskId);
        // A task the box already holds must be moved, not linked again, so that case goes on to
        // the full list below.
        if (!top.holdsTask) {
            // With a first position of 0 the new task gets -1 and the next one -2; an empty box
            // starts at 0.
            const double position = top.firstPosition ? *top.firstPosition - 1 : 0.0;
            co_await repository_->addTaskToBox(box, ReasonInBox::fromName(added->reasonInBox), sequenceId, added->taskId,
                                               std::vector<TaskPosition>(), position);
            co_return;
        }
    }
    auto list = co_await repository_->getTaskPositionsForBoxId(box);
    if (added) {
        // A position past the end means append: 9 in a list of three becomes 3, the place after
        // the last entry.
        const std::int64_t target = std::clamp<std::int64_t>(added->position, 0, std::int64_t(list.size()));
        const auto current = indexOf(list, added->taskId);
        if (current && std::int64_t(*current) == target) {
            if (sequenceId) co_await repository_->update(box.name(), sequenceId);
        } else if (current) {
            // Adding a task the box already holds is a move: only positions are passed on, so the
            // event's reason is not stored.
            co_await rearrange(box, added->taskId, target, std::move(list), sequenceId);
        } else {
            const ReasonInBox reason = ReasonInBox::fromName(added->reasonInBox);
            if (target == 0 && !list.empty()) {
                // At the top, below the first position: no other link is written (a task put at
                // the top of a box of 10,000 would renumber all of them).
                const double top = list.front().position - 1;
                co_await repository_->addTaskToBox(box, reason, sequenceId, added->taskId, std::vector<TaskPosition>(), top);
                co_return;
            }
            list.insert(list.begin() + target, TaskPosition{added->taskId, double(target)});
            // Numbering starts behind the new entry, whose own position is passed separately.
            // Adding X at 1 to A 0, B 1, C 2 updates B to 2 and C to 3, and A is not written.
            auto updated = renumberFrom(list, std::size_t(target) + 1);
            co_await repository_->addTaskToBox(box, reason, sequenceId, added->taskId, std::move(updated), double(target));
        }
        co_return;
    }
    if (const auto* removed = event.as<BoxEvent::TaskRemoved>()) {
        const auto current = indexOf(list, removed->taskId);
        if (!current) {
            if (sequenceId) co_await repository_->update(box.name(), sequenceId);
            co_return;
        }
        list.erase(list.begin() + std::ptrdiff_t(*current));
        // The entries behind the gap close up: removing B from A 0, B 1, C 2 rewrites C to 1.
        // Removing the last entry updates nothing.
        auto updated = renumberFrom(list, *current);
        co_await repository_->removeTaskFromBox(box, sequenceId, removed->taskId, std::move(updated));
        co_return;
    }
    // The other cases have returned by now, so a move is what is left; std::get throws on anything
    // else.
    const auto& moved = std::get<BoxEvent::TaskRearranged>(event.event());
    co_await rearrange(box, moved.taskId, moved.position, std::move(list), sequenceId);
}

// `box` is a reference used across awaits, so the caller must keep its box alive until this task
// ends, as call does by awaiting it.
QCoro::Task<> BoxEventHandler::rearrange(const BoxIdentifier& box, const QString& taskId, std::int64_t target,
                                         std::vector<TaskPosition> list, std::optional<std::int64_t> sequenceId) const {
    // Must come before the clamp, whose upper bound would be -1 for an empty list, below its lower
    // bound.
    if (list.empty()) {
        if (sequenceId) co_await repository_->update(box.name(), sequenceId);
        co_return;
    }
    // The last target is size - 1, not size as for an add, because the moved task leaves its own
    // place first.
    const std::int64_t clamped = std::clamp<std::int64_t>(target, 0, std::int64_t(list.size()) - 1);
    const auto current = indexOf(list, taskId);
    if (current && std::int64_t(*current) == clamped) {
        if (sequenceId) co_await repository_->update(box.name(), sequenceId);
        co_return;
    }
    std::size_t from = std::size_t(clamped);
    if (current) {
        list.erase(list.begin() + std::ptrdiff_t(*current));
        // Everything between the old and the new place shifts, so numbering starts at the lower of
        // the two. Moving A to 2 in A 0, B 1, C 2, D 3 gives B, C, A, D: B takes 0, C takes 1, A
        // takes 2 and D is not written.
        from = std::min(from, *current);
    }
    if (clamped == 0 && !list.empty()) {
        // To the top, below the first position: the moved link alone is written.
        std::vector<TaskPosition> top;
        top.push_back(TaskPosition{taskId, list.front().position - 1});
        co_await repository_->updateMultipleBoxTaskPositions(box, std::move(top), sequenceId);
        co_return;
    }
    list.insert(list.begin() + clamped, TaskPosition{taskId, double(clamped)});
    // The inserted entry already carries its index, so the position test alone would skip it and
    // its stored position would stay the old one. Passing its index as `always` gets it written.
    auto updated = renumberFrom(list, from, std::size_t(clamped));
    co_await repository_->updateMultipleBoxTaskPositions(box, std::move(updated), sequenceId);
}

BoxEvent BoxEventDefaultUpdater::call(const BoxEvent& event) const {
    // What the event already carries wins; the account is asked only when the actor is missing.
    const auto actor = event.actorId() ? event.actorId() : std::optional<QString>(accountRepository_->accountId());
    const auto time = event.timestamp() ? event.timestamp() : std::optional<zyn::UtcDateTime>(zyn::UtcDateTime::now());
    return event.copyWith(actor, time);
}

QCoro::Task<> BoxDeleter::deletePermanently(QString uuid) {
    const BoxIdentifier box = BoxIdentifier::fromName(uuid);
    // A failure at any step ends the method, so the checker is set to 0 only after the row and the
    // links have been dealt with.
    co_await repository_->insertOrReplace(box, 0);
    co_await repository_->removeAllTasksFromBox(box);
    co_await ResourceDeleter::deletePermanently(uuid);
    // The box stays, at version 0: the snapshot refetched next is no gap.
    checker_->setLastSequenceId(uuid, 0);
}

// The batched repository.

QCoro::Task<> BatchedBoxesRepository::insertOrReplace(BoxIdentifier box, std::int64_t sequenceId) {
    const auto it = boxIndex_.constFind(box.name());
    if (it != boxIndex_.constEnd()) {
        boxes_[*it].second = sequenceId;
    } else {
        // The size before the append is the place the new row gets, so the index entry is made
        // first.
        boxIndex_.insert(box.name(), boxes_.size());
        boxes_.emplace_back(box.name(), sequenceId);
    }
    co_return;
}

// Stores the id as given, without comparing it with the pending one. For a box with no pending
// row, id 1 makes one while id 5 throws.
void BatchedBoxesRepository::updateNow(const QString& id, std::optional<std::int64_t> sequenceId) {
    if (!sequenceId) throw kit::StateError(QStringLiteral("Box %1 has no sequence id to store").arg(id));
    const auto it = boxIndex_.constFind(id);
    if (it != boxIndex_.constEnd()) {
        boxes_[*it].second = *sequenceId;
        return;
    }
    // The box's first event makes its pending row.
    if (*sequenceId != 1) throw kit::StateError(QStringLiteral("Box %1 not found (sequenceId: %2)").arg(id).arg(*sequenceId));
    boxIndex_.insert(id, boxes_.size());
    boxes_.emplace_back(id, 1);
}

QCoro::Task<> BatchedBoxesRepository::update(QString id, std::optional<std::int64_t> sequenceId) {
    updateNow(id, sequenceId);
    co_return;
}

// Every method that looks up, replaces or drops a link goes through this first, since a snapshot's
// links are otherwise missing from the index.
void BatchedBoxesRepository::indexLinks(const QString& boxId) {
    const auto pending = unindexed_.constFind(boxId);
    if (pending == unindexed_.constEnd()) return;
    // Copied out before the erase, which invalidates the iterator.
    const auto [from, to] = *pending;
    unindexed_.erase(pending);
    auto& index = linkIndex_[boxId];
    index.reserve(index.size() + qsizetype(to - from));
    for (std::size_t slot = from; slot < to; ++slot) {
        if (!links_[slot]) continue;
        // A task the snapshot names twice keeps its first slot and its last link, as when each
        // was put in turn.
        const auto it = index.constFind(links_[slot]->taskId);
        if (it != index.constEnd()) {
            links_[*it] = std::move(links_[slot]);
            // Moving from an optional leaves it filled, so the slot is emptied by hand. For tasks
            // A, B, A in slots 4, 5, 6, the link of slot 6 ends up in slot 4.
            links_[slot].reset();
            continue;
        }
        index.insert(links_[slot]->taskId, slot);
    }
}

void BatchedBoxesRepository::putLink(Link link) {
    indexLinks(link.boxId);
    auto& index = linkIndex_[link.boxId];
    const auto it = index.constFind(link.taskId);
    if (it != index.constEnd()) {
        // The whole link is replaced, row id included: a link put over one read from the database
        // has no row id unless it brings its own.
        links_[*it] = std::move(link);
        return;
    }
    index.insert(link.taskId, links_.size());
    links_.emplace_back(std::move(link));
}

void BatchedBoxesRepository::dropLink(const QString& boxId, const QString& taskId) {
    indexLinks(boxId);
    const auto box = linkIndex_.find(boxId);
    if (box == linkIndex_.end()) return;
    const auto it = box->find(taskId);
    if (it == box->end()) return;
    // Emptied rather than erased, as erasing would shift the later slots the indexes refer to. The
    // index entry must go too: getTopOfBox dereferences indexed slots unchecked.
    links_[*it].reset();
    box->erase(it);
}

void BatchedBoxesRepository::holdStored(const BoxIdentifier& box) {
    // Reading a second time would put stored links over pending changes and bring back dropped
    // ones.
    if (heldBoxes_.contains(box.name())) return;
    heldBoxes_.insert(box.name());
    // In the order the database lists them, so equal positions stay newest first.
    static const QString stored =
        QStringLiteral("SELECT id, task_id, reason_in_box, position FROM boxes_tasks WHERE box_id = ?1 ORDER BY position ASC, id DESC");
    for (const auto& row : database_->sql().select(stored, {box.name()})) {
        putLink(Link{box.name(), row.text(QStringLiteral("task_id")), row.text(QStringLiteral("reason_in_box")), row.real(QStringLiteral("position")),
                     row.integer(QStringLiteral("id"))});
    }
}

void BatchedBoxesRepository::applyPositions(const BoxIdentifier& box, const std::vector<TaskPosition>& positions) {
    indexLinks(box.name());
    const auto index = linkIndex_.constFind(box.name());
    if (index == linkIndex_.constEnd()) return;
    for (const auto& position : positions) {
        const auto it = index->constFind(position.taskId);
        if (it != index->constEnd()) links_[*it]->position = position.position;
    }
}

QCoro::Task<> BatchedBoxesRepository::addTaskToBox(BoxIdentifier box, ReasonInBox reasonInBox, std::optional<std::int64_t> sequenceId,
                                                   QString taskId, std::vector<TaskPosition> updatedPositions, double position) {
    // The stored links come in before the new one, or reading them would overwrite it where the
    // task is already linked. commit() deletes a held box's rows, so its stored links have to be
    // pending by then.
    holdStored(box);
    putLink(Link{box.name(), taskId, reasonInBox.name(), position});
    updateNow(box.name(), sequenceId);
    applyPositions(box, updatedPositions);
    co_return;
}

QCoro::Task<> BatchedBoxesRepository::setTasksInBox(BoxIdentifier box, std::vector<TaskInBox> tasks) {
    // An earlier snapshot in the same batch may still be unindexed. Indexing it first lets the
    // loop below empty its slots, so its links are not written along with the new ones.
    indexLinks(box.name());
    if (const auto index = linkIndex_.find(box.name()); index != linkIndex_.end()) {
        for (const std::size_t slot : std::as_const(*index)) links_[slot].reset();
        index->clear();
    }
    // The new links go in as they come; the box's index is made if a later event needs it.
    const std::size_t from = links_.size();
    links_.reserve(from + tasks.size());
    for (auto& task : tasks) links_.emplace_back(Link{box.name(), std::move(task.taskId), std::move(task.reasonInBox), task.position});
    // The range is half-open. An empty snapshot gets none, but the box still counts as held, so
    // commit() deletes its stored links.
    if (links_.size() > from) unindexed_.insert(box.name(), {from, links_.size()});
    heldBoxes_.insert(box.name());
    co_return;
}

QCoro::Task<> BatchedBoxesRepository::removeTaskFromBox(BoxIdentifier box, std::optional<std::int64_t> sequenceId, QString taskId,
                                                        std::vector<TaskPosition> updatedPositions) {
    holdStored(box);
    // No delete is noted for the database: commit() clears the box's rows and writes back only
    // filled slots.
    dropLink(box.name(), taskId);
    updateNow(box.name(), sequenceId);
    applyPositions(box, updatedPositions);
    co_return;
}

QCoro::Task<> BatchedBoxesRepository::updateMultipleBoxTaskPositions(BoxIdentifier box, std::vector<TaskPosition> positions,
                                                                     std::optional<std::int64_t> sequenceId) {
    holdStored(box);
    updateNow(box.name(), sequenceId);
    applyPositions(box, positions);
    co_return;
}

QCoro::Task<std::vector<TaskPosition>> BatchedBoxesRepository::getTaskPositionsForBoxId(BoxIdentifier box) {
    holdStored(box);
    indexLinks(box.name());
    const auto index = linkIndex_.constFind(box.name());
    const std::size_t count = index == linkIndex_.constEnd() ? 0 : std::size_t(index->size());
    // Positions that are whole list indexes (as a snapshot stores them) give each link's place,
    // so the list is filled in one pass without a sort; anything else (positions below zero from
    // tasks put at the top, equal or fractional ones) is sorted, ties in insertion order.
    std::vector<TaskPosition> ordered(count);
    std::vector<char> taken(count, 0);
    bool placed = true;
    for (const auto& slot : links_) {
        if (!slot || slot->boxId != box.name()) continue;
        const double p = slot->position;
        // Written as a negation so that NaN fails as well.
        if (!(p >= 0 && p < double(count))) {
            placed = false;
            break;
        }
        const auto at = static_cast<std::size_t>(p);
        // The cast drops any fraction, so 1.5 gives 1 and fails the comparison; a taken place
        // means equal positions. When `count` links pass, they fill `count` different places, so
        // `ordered` has no gaps.
        if (double(at) != p || taken[at]) {
            placed = false;
            break;
        }
        taken[at] = 1;
        ordered[at] = TaskPosition{slot->taskId, p};
    }
    if (placed) co_return ordered;
    std::vector<TaskPosition> positions;
    positions.reserve(count);
    for (const auto& slot : links_) {
        if (slot && slot->boxId == box.name()) positions.push_back(TaskPosition{slot->taskId, slot->position});
    }
    // The links were collected in slot order, and only a stable sort keeps that order among equal
    // positions.
    std::stable_sort(positions.begin(), positions.end(), [](const TaskPosition& a, const TaskPosition& b) { return a.position < b.position; });
    co_return positions;
}

QCoro::Task<BoxTop> BatchedBoxesRepository::getTopOfBox(BoxIdentifier box, QString taskId) {
    holdStored(box);
    indexLinks(box.name());
    BoxTop top;
    const auto index = linkIndex_.constFind(box.name());
    if (index == linkIndex_.constEnd()) co_return top;
    top.holdsTask = index->contains(taskId);
    // The hash has no useful order, so the lowest position is found by looking at every link of
    // the box.
    for (const std::size_t slot : *index) {
        const double position = links_[slot]->position;
        if (!top.firstPosition || position < *top.firstPosition) top.firstPosition = position;
    }
    co_return top;
}

QCoro::Task<> BatchedBoxesRepository::insertOrIgnore(BoxIdentifier, std::int64_t) {
    // The co_return below is never reached but makes this a coroutine, so the error comes through
    // the task and not from the call itself.
    refusedInBatch("insertOrIgnore");
    co_return;
}
QCoro::Task<std::vector<EventReference>> BatchedBoxesRepository::getBoxEventReferences() {
    refusedInBatch("getBoxEventReferences");
    co_return {};
}
QCoro::Task<> BatchedBoxesRepository::removeAllTasksFromBox(BoxIdentifier) {
    refusedInBatch("removeAllTasksFromBox");
    co_return;
}
QCoro::Task<std::optional<BoxTask>> BatchedBoxesRepository::getBoxTaskById(BoxIdentifier, QString) {
    refusedInBatch("getBoxTaskById");
    co_return std::nullopt;
}
QCoro::Task<std::optional<ReasonInBox>> BatchedBoxesRepository::getReasonTaskInBox(BoxIdentifier, QString) {
    refusedInBatch("getReasonTaskInBox");
    co_return std::nullopt;
}
kit::Stream<QStringList> BatchedBoxesRepository::watchTaskIdsForBoxId(BoxIdentifier) { refusedInBatch("watchTaskIdsForBoxId"); }

void BatchedBoxesRepository::commit() {
    database_->sql().transaction([&] {
        for (const auto& [id, sequenceId] : boxes_) database_->write(queries::insertOrReplaceBox, {id, sequenceId});
        // Deleting comes before the inserts, or it would remove the rows just written. It is also
        // what makes dropped links disappear.
        for (const QString& box : heldBoxes_) database_->write(queries::removeAllTasksFromBox, {box});
        // The rows go in column by column as the links' companions would give them, without
        // building one per link.
        const schema::Table& boxesTasks = schema::currentTable(QStringLiteral("boxes_tasks"));
        for (const auto& slot : links_) {
            if (!slot) continue;
            ZynDatabase::ColumnValues row;
            row.reserve(5);
            if (slot->rowId) row.emplace_back(QStringLiteral("id"), *slot->rowId);
            row.emplace_back(QStringLiteral("box_id"), slot->boxId);
            row.emplace_back(QStringLiteral("task_id"), slot->taskId);
            row.emplace_back(QStringLiteral("reason_in_box"), slot->reasonInBox);
            row.emplace_back(QStringLiteral("position"), slot->position);
            database_->insertColumns(boxesTasks, std::move(row), ZynDatabase::InsertMode::insertOrReplace);
        }
    });
}

QCoro::Task<> BatchedBoxEventHandler::call(const std::vector<BoxEvent>& events) {
    for (const auto& event : events) co_await handler_.call(event);
    // An exception from any event skips this, and nothing of the list is written.
    repository_->commit();
}

BatchedEventHandlerFactory<BoxEvent> batchedBoxEventHandlerFactory(ZynDatabase* database, WaitingLocalEvents<BoxEvent> waiting) {
    return [database, waiting]() -> QCoro::Task<std::shared_ptr<BatchedEventHandler<BoxEvent>>> {
        // Asked each time the factory is called, not once when it is made. The lambda keeps a bare
        // database pointer, so the database has to outlive it.
        const auto rows = database->sql().select(QStringLiteral("SELECT sequence_id FROM boxes WHERE sequence_id != 0 LIMIT 1"));
        if (!rows.empty()) co_return std::shared_ptr<BatchedEventHandler<BoxEvent>>();
        co_return std::make_shared<BatchedBoxEventHandler>(database, waiting);
    };
}

}  // namespace quillane
