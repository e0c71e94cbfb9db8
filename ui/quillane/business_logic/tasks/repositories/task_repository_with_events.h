#pragma once

#include "kit/async/stream_controller.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/zyn_database_tasks_repository.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace quillane {

// What was written to the tasks tables around the repository, in one transaction: the rows, the
// label titles of each task that has some, and the subtask links (parent id, subtask id).
struct WrittenTasks {
    std::vector<Task> tasks;
    std::vector<std::pair<QString, QStringList>> labels;
    std::vector<std::pair<QString, QString>> subtaskLinks;
};

// The server engine's tasks repository: the database form with a cache of rows for single-row
// reads and the change events task views patch their models with.
//
// Each write reads the old row, writes, builds the new row and caches it in one step under the
// database's write lock, so two writes of one task never both start from the same old row. No
// mutex of its own: the sync engine's transaction calls in while it holds the lock, and such a
// call runs inside that transaction. Cache changes made inside a transaction are seen by reads
// within it and are undone when it (or the savepoint they were made in) rolls back; events are
// broadcast once the outermost transaction commits, and never for a rolled-back one. The subtask
// counts a transaction's writes change are read once it commits, for every parent at once, and
// follow its other events: one count event per parent, with its committed counts. Listeners get
// each event after the broadcasting step, in order; nothing is replayed.
class TaskRepositoryWithEvents final : public TasksRepository {
public:
    explicit TaskRepositoryWithEvents(std::shared_ptr<ZynDatabaseTasksRepository> inner);
    ~TaskRepositoryWithEvents() override;

    // Every operation of TasksRepository; setAccessList also refreshes the cached row (its access
    // flag) and broadcasts it.
    QUILLANE_TASKS_REPOSITORY_METHODS(QUILLANE_DECLARE_TASKS_METHOD_OVERRIDE)

    // Called inside the open transaction that wrote `written` straight to the database (the
    // batched first sync): drops their cached rows and, once that transaction commits, hands the
    // listeners the whole batch as one run of events (each row, its labels, each subtask link
    // with its parent's row, the parents' counts, read inside the transaction), delivered in
    // one step after the commit and made from the rows one by one as they go out.
    // Nothing is announced when the transaction rolls back.
    void announceWritten(WrittenTasks written);

private:
    template <class F>
    QCoro::Task<> step(F body);
    std::optional<Task> cachedRead(const QString& id);
    void cachePut(const Task& task);
    void cacheErase(const QString& id);
    // Keeps what the cache held for id, to put back if the open transaction rolls back.
    void rememberForRollback(const QString& id);
    // The cached row of a link operation's parent as its touch left it; read again when the
    // touch cannot tell.
    void touched(const QString& id, const ZynDatabaseTasksRepository::Touch& touch);
    void refresh(const QString& id);
    void broadcast(TaskRepositoryEvent event);
    // Broadcasts events in order, under one transaction hook.
    void broadcastAll(std::vector<TaskRepositoryEvent> events);
    // A committed list of events, or an announced batch whose events are made as they are
    // delivered.
    struct Announced {
        WrittenTasks written;
        QHash<QString, std::size_t> rowOf;
        QSet<QString> parents;
        std::vector<TaskRepositoryEvent> counts;
    };
    struct Posted {
        std::shared_ptr<std::vector<TaskRepositoryEvent>> events;
        std::shared_ptr<Announced> announced;
    };
    void post(Posted posted);
    void deliverAnnounced(Announced& announced);
    std::vector<TaskRepositoryEvent> subtaskCountEvents(const QStringList& parentIds);
    void deliverPosted();
    // The subtask counts of the parents of taskIds, or of parentIds, are owed: they are read and
    // broadcast once, after every other event, when the open transaction commits.
    void updateCountsOfParentsOf(const QStringList& taskIds);
    void updateSubtaskCounts(const QStringList& parentIds);
    void oweCounts(const QStringList& ids, bool ofParents);
    void payOwedCounts();

    std::shared_ptr<ZynDatabaseTasksRepository> inner_;
    // Each cached row in its packed form (see task_repository_with_events.cpp).
    QHash<QString, QByteArray> cache_;
    kit::StreamController<TaskRepositoryEvent> events_{kit::StreamKind::Broadcast};
    // The committed lists not yet delivered, in commit order.
    std::vector<Posted> outbox_;
    bool deliveryPosted_ = false;
    // Counts owed by the open transaction: a parent's own, or those of a task's parents.
    struct OwedCount {
        QString id;
        bool ofParents;
    };
    std::vector<OwedCount> owedCounts_;
    // Counts each owing; the hook of the newest one pays.
    std::uint64_t owedGeneration_ = 0;
    QObject context_;
    // Hooks left in the database's open transaction check it before touching this object.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
