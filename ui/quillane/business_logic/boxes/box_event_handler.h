#pragma once

#include "ui/quillane/business_logic/boxes/box_event.h"
#include "ui/quillane/business_logic/boxes/boxes_repository.h"
#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"
#include "ui/quillane/business_logic/event_sourcing/waiting_local_events.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace quillane {

class AccountRepository;
class ZynDatabase;

// Applies box events through a repository, keeping the positions whole list indexes: the tasks
// from the first changed place onwards take their new indexes. An event that changes no link
// (a removal of a task not in the box, a move to where the task stands, a move in an empty box)
// still stores the sequence id it carries, so the box's stored version follows the server.
// After a snapshot of a box, the changes made here to that box that still wait to go out
// (`waiting`, none by default) are applied again over the snapshot's links, at its version.
class BoxEventHandler {
public:
    explicit BoxEventHandler(std::shared_ptr<BoxesRepository> repository, WaitingLocalEvents<BoxEvent> waiting = {})
        : repository_(std::move(repository)), waiting_(std::move(waiting)) {}
    // By value: the coroutine keeps its own event. Repository failures pass on.
    QCoro::Task<> call(BoxEvent event) const;

private:
    QCoro::Task<> rearrange(const BoxIdentifier& box, const QString& taskId, std::int64_t target, std::vector<TaskPosition> list,
                            std::optional<std::int64_t> sequenceId) const;

    std::shared_ptr<BoxesRepository> repository_;
    WaitingLocalEvents<BoxEvent> waiting_;
};

// Stamps an outgoing box event with the account as actor and now (UTC) as time, where empty.
class BoxEventDefaultUpdater {
public:
    explicit BoxEventDefaultUpdater(std::shared_ptr<AccountRepository> accountRepository)
        : accountRepository_(std::move(accountRepository)) {}
    BoxEvent call(const BoxEvent& event) const;

private:
    std::shared_ptr<AccountRepository> accountRepository_;
};

// The stored boxes with their sequence ids.
class BoxEventReferencesProvider final : public EventReferencesProvider {
public:
    explicit BoxEventReferencesProvider(std::shared_ptr<BoxesRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<std::vector<EventReference>> getReferences() override { return repository_->getBoxEventReferences(); }

private:
    std::shared_ptr<BoxesRepository> repository_;
};

// Forgets a box locally: its row stays with sequence id 0 and no links.
class BoxDeleter final : public ResourceDeleter {
public:
    BoxDeleter(std::shared_ptr<EventConsistencyChecker> checker, std::shared_ptr<BoxesRepository> repository)
        : ResourceDeleter(std::move(checker)), repository_(std::move(repository)) {}
    QCoro::Task<> deletePermanently(QString uuid) override;

private:
    std::shared_ptr<BoxesRepository> repository_;
};

// The boxes of one list of events held in memory while every stored box is at 0 (a first sync,
// or a live window before any box has moved on), and commit() writes the rows in one
// transaction. A box the list changes without a snapshot starts from the links stored here (read
// once, when the box is first touched): links made on this device before its first sync are
// renumbered and removed as the one-by-one way would. Operations the handler never calls fail
// with kit::UnsupportedError ("<name> is not supported for batched repository").
class BatchedBoxesRepository final : public BoxesRepository {
public:
    explicit BatchedBoxesRepository(ZynDatabase* database) : database_(database) {}

    QCoro::Task<> insertOrIgnore(BoxIdentifier box, std::int64_t sequenceId) override;
    QCoro::Task<> insertOrReplace(BoxIdentifier box, std::int64_t sequenceId) override;
    // Sequence id 1 makes the box's pending row; another one needs it: "Box <id> not found
    // (sequenceId: <n>)" otherwise (kit::StateError). An absent one fails.
    QCoro::Task<> update(QString id, std::optional<std::int64_t> sequenceId) override;
    QCoro::Task<std::vector<EventReference>> getBoxEventReferences() override;
    QCoro::Task<> addTaskToBox(BoxIdentifier box, ReasonInBox reasonInBox, std::optional<std::int64_t> sequenceId, QString taskId,
                               std::vector<TaskPosition> updatedPositions, double position) override;
    QCoro::Task<> setTasksInBox(BoxIdentifier box, std::vector<TaskInBox> tasks) override;
    QCoro::Task<> removeTaskFromBox(BoxIdentifier box, std::optional<std::int64_t> sequenceId, QString taskId,
                                    std::vector<TaskPosition> updatedPositions) override;
    QCoro::Task<> removeAllTasksFromBox(BoxIdentifier box) override;
    QCoro::Task<std::optional<BoxTask>> getBoxTaskById(BoxIdentifier box, QString taskId) override;
    QCoro::Task<std::optional<ReasonInBox>> getReasonTaskInBox(BoxIdentifier box, QString taskId) override;
    QCoro::Task<std::vector<TaskPosition>> getTaskPositionsForBoxId(BoxIdentifier box) override;
    QCoro::Task<BoxTop> getTopOfBox(BoxIdentifier box, QString taskId) override;
    QCoro::Task<> updateMultipleBoxTaskPositions(BoxIdentifier box, std::vector<TaskPosition> positions,
                                                 std::optional<std::int64_t> sequenceId) override;
    kit::Stream<QStringList> watchTaskIdsForBoxId(BoxIdentifier box) override;

    // One transaction: the pending boxes (insert or replace); the stored links of every box held
    // whole here (a snapshot replaced it, or its stored links were read) are deleted; then the
    // pending links, insert or replace on their (box, task) pair, so a link stored here that the
    // server also sends does not fail the batch. A link read from here keeps its row id, so
    // equal positions keep their newest-first order.
    void commit();

private:
    struct Link {
        QString boxId;
        QString taskId;
        QString reasonInBox;
        double position = 0.0;
        // The stored row's id, for a link read from the database.
        std::optional<std::int64_t> rowId;
    };
    // Reads the box's stored links into the pending ones, unless the box is held whole already.
    void holdStored(const BoxIdentifier& box);
    void updateNow(const QString& id, std::optional<std::int64_t> sequenceId);
    void applyPositions(const BoxIdentifier& box, const std::vector<TaskPosition>& positions);
    void putLink(Link link);
    void dropLink(const QString& boxId, const QString& taskId);
    // The box's index of its links, made first for the links a snapshot left unindexed.
    void indexLinks(const QString& boxId);

    ZynDatabase* database_;
    // Pending boxes and links in insertion order, each with an index (links by box, then task,
    // so a position update looks its link up without building a key); a dropped link leaves an
    // empty slot.
    std::vector<std::pair<QString, std::int64_t>> boxes_;
    QHash<QString, std::size_t> boxIndex_;
    std::vector<std::optional<Link>> links_;
    QHash<QString, QHash<QString, std::size_t>> linkIndex_;
    // The slots a box's snapshot filled, indexed only when a later event of the box looks a link
    // up: a first sync's snapshot of a whole Inbox is written as it came.
    QHash<QString, std::pair<std::size_t, std::size_t>> unindexed_;
    // Boxes whose every link is pending here: taken from a snapshot or read from the database.
    QSet<QString> heldBoxes_;
};

// A first sync's events applied in memory and written once.
class BatchedBoxEventHandler final : public BatchedEventHandler<BoxEvent> {
public:
    explicit BatchedBoxEventHandler(ZynDatabase* database, WaitingLocalEvents<BoxEvent> waiting = {})
        : repository_(std::make_shared<BatchedBoxesRepository>(database)), handler_(repository_, std::move(waiting)) {}
    QCoro::Task<> call(const std::vector<BoxEvent>& events) override;

private:
    std::shared_ptr<BatchedBoxesRepository> repository_;
    BoxEventHandler handler_;
};

// The batched way while every stored box has sequence id 0 (or none is stored), else none.
BatchedEventHandlerFactory<BoxEvent> batchedBoxEventHandlerFactory(ZynDatabase* database, WaitingLocalEvents<BoxEvent> waiting = {});

}  // namespace quillane
