// The server engine's tasks repository: its cache, the change events and the subtask counts,
// and how both follow the transactions they were made in.
#include "ui/quillane/business_logic/tasks/repositories/task_repository_with_events.h"
#include "ui/quillane/business_logic/tasks/repositories/tests/tasks_repository_test_support.h"
#include "kit/sql/testing/gate.h"

#include <coroutine>
#include <functional>

namespace quillane::testing {
namespace {

using kit::testing::Gate;

// Drives the repository that caches rows and announces changes directly over its database
// repository, with no channel between. Tests write through the outer repository, then compare its
// reads with the row that the inner one takes from the database, and compare the recorded events
// with expected JSON. The event list is shared by the whole test, and takeEvents empties it, so
// each check covers what happened since the one before. The transaction tests hold a transaction
// open with a gate and pump the loop to see what waits for the commit.
class WithEvents : public TasksDatabaseFixture {
protected:
    TaskRepositoryWithEvents repository{inner};
    std::vector<TaskRepositoryEvent> events;
    // Declared after the list it fills and the repository it listens to, so the subscription is
    // destroyed before either of them.
    kit::Subscription listening = repository.watchEvents().listen([this](const TaskRepositoryEvent& e) { events.push_back(e); });

    // The events so far, as their JSON, and forgets them.
    std::vector<std::string> takeEvents() {
        // Events are delivered through the event loop; without this pump the latest ones could
        // still be on their way and would land in the next check.
        pump();
        std::vector<std::string> out;
        // The exchange leaves the member empty at once, while the loop goes on over the old list.
        for (const auto& e : std::exchange(events, {})) {
            auto json = taskRepositoryEventToJson(e);
            // Replaces the whole row by its id, so the expected texts stay short and do not depend
            // on the row's other fields. Tests that care about the row read the event itself.
            if (json.contains("task")) json["task"] = json["task"]["id"];
            out.push_back(kit::dumpJson(json));
        }
        return out;
    }
    // Goes to the inner repository and so past the cache, which makes it the reference for what a
    // cached read should return.
    std::optional<Task> databaseRow(const QString& id) { return inner->readTask(id); }
};

using Events = std::vector<std::string>;

TEST_F(WithEvents, WritesBroadcastRowsAndTheCountsOfParents) {
    run(repository.upsertTask(taskRow("p")));
    EXPECT_EQ(takeEvents(), Events{R"({"type":"upsertTask","task":"p"})"});
    run(repository.upsertTask(taskRow("c")));
    run(repository.addSubtask("p", "c", 2, zyn::UtcDateTime(2025, 3, 2)));
    EXPECT_EQ(takeEvents(), (Events{R"({"type":"upsertTask","task":"c"})", R"({"type":"addSubtask","task":"p","subtaskId":"c"})",
                                    R"({"type":"subtaskCount","taskId":"p","subtaskCount":1,"completedSubtaskCount":0})"}));
    // The parent's row in the event and in the cache carries the touch.
    EXPECT_EQ(run(repository.getTaskById("p"))->sequenceId, 2);

    // A title-only change counts nothing; a completion counts the parents.
    run(repository.updateTask("c", TaskRowUpdate{.title = QStringLiteral("New")}));
    EXPECT_EQ(takeEvents(), Events{R"({"type":"upsertTask","task":"c"})"});
    run(repository.updateTask("c", TaskRowUpdate{.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 3))}));
    EXPECT_EQ(takeEvents(), (Events{R"({"type":"upsertTask","task":"c"})",
                                    R"({"type":"subtaskCount","taskId":"p","subtaskCount":1,"completedSubtaskCount":1})"}));
    EXPECT_EQ(run(repository.getTaskById("c")), databaseRow("c"));

    // There is no row called ghost. Updating it announces nothing, while linking c to it still
    // stores the link: no addSubtask event, since there is no parent row to send, but a count of 1
    // with 1 completed, because c was completed above.
    run(repository.updateTask("ghost", TaskRowUpdate{.title = QStringLiteral("x")}));
    run(repository.addSubtask("ghost", "c", std::nullopt, zyn::UtcDateTime(2025, 3, 2)));
    EXPECT_EQ(takeEvents(), Events{R"({"type":"subtaskCount","taskId":"ghost","subtaskCount":1,"completedSubtaskCount":1})"});

    run(repository.removeSubtask("p", "c", std::nullopt, zyn::UtcDateTime(2025, 3, 4), false));
    // With false as the last argument the removal is announced but the link still counts, so p
    // stays at 1 and 1. The deletion of c further down therefore still recounts p.
    EXPECT_EQ(takeEvents(), (Events{R"({"type":"removeSubtask","taskId":"p","subtaskId":"c"})",
                                    R"({"type":"subtaskCount","taskId":"p","subtaskCount":1,"completedSubtaskCount":1})"}));
    run(repository.addLabels({"a"}, "c", {}, {}));
    run(repository.clearLabels("c", {}, {}));
    EXPECT_EQ(takeEvents(), (Events{R"({"type":"addLabels","taskId":"c","labels":["a"]})", R"({"type":"clearLabels","taskId":"c"})"}));

    run(repository.changeTaskDeletedAt({"p"}, DateTime(zyn::UtcDateTime(2025, 3, 5))));
    EXPECT_EQ(takeEvents(), Events{});  // p has no parents
    run(repository.deleteTask("c"));
    // The deleted task was linked to both p and ghost, so both get a new count, and both drop to
    // 0.
    EXPECT_EQ(takeEvents(), (Events{R"({"type":"deleteTask","taskId":"c"})",
                                    R"({"type":"subtaskCount","taskId":"p","subtaskCount":0,"completedSubtaskCount":0})",
                                    R"({"type":"subtaskCount","taskId":"ghost","subtaskCount":0,"completedSubtaskCount":0})"}));
    EXPECT_EQ(run(repository.getTaskById("c")), std::nullopt);
    EXPECT_EQ(run(repository.getTaskById("p")), databaseRow("p"));
}

TEST_F(WithEvents, EventJsonReadsBackAndRefusesUnknownTypes) {
    const TaskRepositoryEvent count = TaskRepositoryEventUpdateSubtaskCount{"p", 3, 1};
    const auto read = taskRepositoryEventFromJson(taskRepositoryEventToJson(count));
    ASSERT_TRUE(std::holds_alternative<TaskRepositoryEventUpdateSubtaskCount>(read));
    EXPECT_EQ(std::get<TaskRepositoryEventUpdateSubtaskCount>(read).completedSubtaskCount, 1);
    const auto upsert = taskRepositoryEventFromJson(taskRepositoryEventToJson(TaskRepositoryEventUpsertTask{taskRow("t")}));
    EXPECT_EQ(std::get<TaskRepositoryEventUpsertTask>(upsert).task, taskRow("t"));
    try {
        // The tag in the JSON is subtaskCount, so this similar name must be refused by name and
        // not taken for the count event.
        taskRepositoryEventFromJson(kit::Json{{"type", "updateSubtaskCount"}, {"taskId", "p"}});
        ADD_FAILURE();
    } catch (const kit::FormatException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unknown type: updateSubtaskCount"));
    }
    // For a subtask event the task in question is the parent, not the child.
    EXPECT_EQ(taskIdOf(TaskRepositoryEventAddSubtask{taskRow("parent"), "child"}), QStringLiteral("parent"));
}

// The cache keeps each row packed: every column's value, absent or set, comes back as stored.
TEST_F(WithEvents, ACachedRowReadsBackAsTheDatabaseHoldsIt) {
    std::vector<Task> rows;
    rows.push_back(taskRow("bare"));
    // Leaves the sequence id unset, so the first row checks how absent values are kept.
    rows.back().sequenceId.reset();
    Task full = taskRow("full", QStringLiteral("Ünïcödé title \"quoted\" 📋"));
    // Nine thousand million does not fit into 32 bits, so a cache that narrowed this column would
    // return another number.
    full.sequenceId = 9'000'000'000;
    full.ownerType = OwnerType::team;
    // Local and UTC times are mixed in this row on purpose of comparison: the kind of time has to
    // come back as well as its value.
    full.inceptionAt = DateTime(zyn::LocalDateTime(2025, 3, 1, 8, 30));
    full.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 2, 23, 59, 59, 999));
    full.dueDate = zyn::LocalDate(2025, 2, 28);
    full.dueDateWithTime = zyn::UtcDateTime(2025, 2, 28, 9);
    full.reminderOffsetInMinutes = -15;
    full.repetition = DaysOfWeekRepetition{{1, 3, 7}};
    full.deletedAt = DateTime(zyn::UtcDateTime(2025, 3, 5));
    full.archivedAt = DateTime(zyn::LocalDateTime(2025, 3, 6, 12));
    full.assigneeId = QStringLiteral("bob");
    full.externalSourceSourceAppId = QStringLiteral("app");
    full.externalSource = ExternalSource{QStringLiteral("app"), QStringLiteral("From mail"), std::nullopt, QStringLiteral("u1")};
    full.isSeen = true;
    full.subscribed = true;
    full.hasCompleteAccessInformation = true;
    rows.push_back(full);
    for (const TaskRepetition& repetition : std::vector<TaskRepetition>{DailyRepetition{3}, WeeklyRepetition{2, 5}, MonthlyRepetition{1, 31}}) {
        // The id takes the size of the list before the row is added, so the three rows become r2,
        // r3 and r4, one for each remaining kind of repetition.
        rows.push_back(taskRow(QStringLiteral("r%1").arg(rows.size())));
        rows.back().repetition = repetition;
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id.toStdString());
        run(repository.upsertTask(row));
        // Once from the write's cache entry, once after a read filled it again.
        EXPECT_EQ(run(repository.getTaskById(row.id)), databaseRow(row.id));
        // Writes the deletion time the row already has, so its content stays the same while the
        // cache has to deal with one more write. The two reads after it must agree with the
        // database and so with each other.
        run(repository.changeTaskDeletedAt({row.id}, row.deletedAt));
        EXPECT_EQ(run(repository.getTaskById(row.id)), databaseRow(row.id));
        EXPECT_EQ(run(repository.getTaskById(row.id)), databaseRow(row.id));
    }
}

TEST_F(WithEvents, LinkOperationsAndAccessListsRefreshTheCachedRow) {
    run(repository.upsertTask(taskRow("t")));
    // Makes sure the row has been read once before the attachment touches it, so the checks below
    // would notice a stale copy.
    ASSERT_TRUE(run(repository.getTaskById("t")));
    run(repository.addAttachmentToTask("att", "t", zyn::UtcDateTime(2025, 3, 9), 11));
    EXPECT_EQ(run(repository.getTaskById("t")), databaseRow("t"));
    EXPECT_EQ(run(repository.getTaskById("t"))->sequenceId, 11);
    // Drops the events so far, so the next check sees just what the access list causes.
    takeEvents();
    // The flag that access watches wait for reaches the cache and every window.
    run(repository.setAccessList({{"t", "bob", TaskAccessorType::individual, 1}}, "t"));
    EXPECT_EQ(run(repository.getTaskById("t"))->hasCompleteAccessInformation, true);
    EXPECT_EQ(takeEvents(), Events{R"({"type":"upsertTask","task":"t"})"});
    run(repository.addLabels({"x"}, "t", 12, DateTime(zyn::UtcDateTime(2025, 3, 10))));
    EXPECT_EQ(run(repository.getTaskById("t")), databaseRow("t"));
}

// The cached parent follows each link operation's touch without being read again: a sequence
// id, none or NULL, an update time in UTC with microseconds or in local time, or nothing at all.
// A row gone from the file under the cache is not brought back by a link.
TEST_F(WithEvents, EveryLinkOperationLeavesTheCachedRowAsTheDatabaseHoldsIt) {
    run(repository.upsertTask(taskRow("t")));
    run(repository.upsertTask(taskRow("c")));
    // This is 1,740,000,000 seconds and 123,456 microseconds. A cache that kept milliseconds would
    // lose the last 456 and differ from the database.
    const DateTime utc(zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1'740'000'000'123'456));
    const DateTime local(zyn::LocalDateTime(2025, 3, 1, 8, 30));
    struct Case {
        const char* name;
        std::function<QCoro::Task<>()> operation;
    };
    // The cases run in this order on the same task and build on each other: the labels x and y are
    // added, x is removed, then the rest is cleared. Moving a case changes what the later ones
    // start from.
    const Case cases[] = {
        {"subtask added", [&] { return repository.addSubtask("t", "c", 3, utc); }},
        {"subtask removed without a sequence id", [&] { return repository.removeSubtask("t", "c", std::nullopt, local, true); }},
        {"labels added", [&] { return repository.addLabels({"x", "y"}, "t", 4, local); }},
        {"a label removed touching nothing", [&] { return repository.removeLabels({"x"}, "t", {}, {}); }},
        {"labels cleared with a NULL sequence id", [&] { return repository.clearLabels("t", ColumnValue<std::int64_t>::empty(), utc); }},
        {"attachment added", [&] { return repository.addAttachmentToTask("a", "t", local, 6); }},
        {"attachment removed", [&] { return repository.removeAttachmentFromTask("a", "t", std::nullopt, utc); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.operation());
        EXPECT_EQ(run(repository.getTaskById("t")), databaseRow("t"));
    }
    // The 6 came with the added attachment. The removal after it passed no sequence id, so the
    // number stays, while the update time becomes that of the removal.
    EXPECT_EQ(run(repository.getTaskById("t"))->sequenceId, 6);
    EXPECT_EQ(run(repository.getTaskById("t"))->updatedAt, utc);

    // Deletes the row by plain SQL, behind the repository's back, so the cache still holds a task
    // that the database no longer has.
    exec("DELETE FROM tasks WHERE id = 't'");
    run(repository.addLabels({"z"}, "t", 7, utc));
    EXPECT_EQ(run(repository.getTaskById("t")), std::nullopt);
    // Repeats the check for a task in the role of parent, since adding a subtask touches the
    // parent's cached row.
    exec("DELETE FROM tasks WHERE id = 'c'");
    run(repository.addSubtask("c", "t", 8, utc));
    EXPECT_EQ(run(repository.getTaskById("c")), std::nullopt);
}

TEST_F(WithEvents, ARolledBackSyncLeavesNeitherCacheChangesNorEvents) {
    run(repository.upsertTask(taskRow("t")));
    takeEvents();
    const auto before = run(repository.getTaskById("t"));
    Gate network;
    std::optional<Task> seenInside;
    // The transaction stays open while it waits for the gate, the way a sync waits for the
    // network, and then fails. What it wrote must leave no trace in the database, the cache or the
    // events.
    auto sync = database.sql().awaitingTransaction([&]() -> QCoro::Task<> {
        {
            // The temporary update is destroyed at the end of this statement, so none of it has to
            // last across the co_await that follows.
            auto updating = repository.updateTask("t", TaskRowUpdate{.sequenceId = 9, .title = QStringLiteral("inside")});
            co_await std::move(updating);
        }
        co_await repository.upsertTask(taskRow("new"));
        // Read inside the transaction, the task must already carry the new title, although that
        // change is later undone.
        seenInside = co_await repository.getTaskById("t");
        co_await database.sql().outside(network.wait());
        throw std::runtime_error("sequence id missing");
    });
    // A window's write meanwhile waits for the lock instead of joining the doomed transaction.
    kit::startDetached(repository.updateTask("t", TaskRowUpdate{.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 9))}));
    pump();
    // Nothing may be announced yet: the transaction's own writes are not committed, and the
    // window's write is still waiting for the lock.
    EXPECT_EQ(takeEvents(), Events{});
    // Opening the gate lets the transaction run into its exception; the rollback then frees the
    // lock for the waiting write.
    network.open();
    pump();
    ASSERT_TRUE(seenInside);
    EXPECT_EQ(seenInside->title, QStringLiteral("inside"));
    EXPECT_EQ(run(repository.getTaskById("new")), std::nullopt);
    const auto after = *run(repository.getTaskById("t"));
    EXPECT_EQ(after, databaseRow("t"));
    EXPECT_EQ(after.title, before->title);
    // The 9 was written inside the transaction and must be gone, while the completion from the
    // window's write stays.
    EXPECT_EQ(after.sequenceId, std::nullopt);
    EXPECT_TRUE(after.completedAt.has_value());
    // Only the window's write was broadcast, built on the row the database holds.
    EXPECT_EQ(takeEvents(), Events{R"({"type":"upsertTask","task":"t"})"});
}

// The counts a transaction changes are read once it commits: one event per parent, after the
// transaction's other events; a savepoint rolled back at the end takes back what it owed.
TEST_F(WithEvents, CountsChangedInOneTransactionAreReadOncePerParentAtItsCommit) {
    const DateTime done = zyn::UtcDateTime(2025, 3, 3);
    const DateTime utc = zyn::UtcDateTime(2025, 3, 2);
    // After the links below, p has the subtasks c1 and c2, and q has c1, so completing c1 concerns
    // two parents at once.
    for (const char* id : {"p", "q", "c1", "c2", "c3"}) run(repository.upsertTask(taskRow(id)));
    run(repository.addSubtask("p", "c1", std::nullopt, utc));
    run(repository.addSubtask("p", "c2", std::nullopt, utc));
    run(repository.addSubtask("q", "c1", std::nullopt, utc));
    takeEvents();
    run(database.sql().awaitingTransaction([&]() -> QCoro::Task<> {
        {
            auto updating = repository.updateTask("c1", TaskRowUpdate{.completedAt = done});
            co_await std::move(updating);
        }
        {
            auto updating = repository.updateTask("c2", TaskRowUpdate{.completedAt = done});
            co_await std::move(updating);
        }
        co_await repository.addSubtask("q", "c2", std::nullopt, utc);
        try {
            // A transaction inside the open one acts as a savepoint: the exception undoes r and
            // its link and is caught here, so the outer transaction goes on to commit.
            database.sql().transaction([&] {
                run(repository.upsertTask(taskRow("r")));
                run(repository.addSubtask("r", "c3", std::nullopt, utc));
                throw std::runtime_error("undone");
            });
        } catch (const std::runtime_error&) {
        }
    }));
    // The two completions and the new link touch p and q several times, yet each gets one count
    // with the final numbers, 2 of 2. Neither r nor its count appears.
    EXPECT_EQ(takeEvents(), (Events{R"({"type":"upsertTask","task":"c1"})", R"({"type":"upsertTask","task":"c2"})",
                                    R"({"type":"addSubtask","task":"q","subtaskId":"c2"})",
                                    R"({"type":"subtaskCount","taskId":"p","subtaskCount":2,"completedSubtaskCount":2})",
                                    R"({"type":"subtaskCount","taskId":"q","subtaskCount":2,"completedSubtaskCount":2})"}));
    EXPECT_EQ(count("SELECT count(*) FROM tasks WHERE id = 'r'"), 0);

    // A transaction that owes nothing more after its rolled-back part still pays what it owed.
    run(database.sql().awaitingTransaction([&]() -> QCoro::Task<> {
        {
            // An empty value clears the completion, so c2 is open again and both its parents need
            // a new count.
            auto updating = repository.updateTask("c2", TaskRowUpdate{.completedAt = ColumnValue<DateTime>::empty()});
            co_await std::move(updating);
        }
        try {
            database.sql().transaction([&] {
                // This marks p once more inside the part that is undone. Undoing it must not also
                // drop the count p was owed from reopening c2, and the total stays 2, not 3.
                run(repository.addSubtask("p", "c3", std::nullopt, utc));
                throw std::runtime_error("undone");
            });
        } catch (const std::runtime_error&) {
        }
    }));
    EXPECT_EQ(takeEvents(), (Events{R"({"type":"upsertTask","task":"c2"})",
                                    R"({"type":"subtaskCount","taskId":"p","subtaskCount":2,"completedSubtaskCount":1})",
                                    R"({"type":"subtaskCount","taskId":"q","subtaskCount":2,"completedSubtaskCount":1})"}));
}

TEST_F(WithEvents, TwoWritesOfOneTaskBothLandInTheCacheAndTheirEvents) {
    run(repository.upsertTask(taskRow("t")));
    Gate network;
    auto sync = database.sql().awaitingTransaction([&]() -> QCoro::Task<> {
        {
            auto updating = repository.updateTask("t", TaskRowUpdate{.sequenceId = 5});
            co_await std::move(updating);
        }
        co_await database.sql().outside(network.wait());
    });
    // Two writes of the same task queue behind the sync's lock.
    kit::startDetached(repository.updateTask("t", TaskRowUpdate{.title = QStringLiteral("renamed")}));
    // Each write sets a different field. If the second were built on the row as it was before the
    // first, the new title would be lost.
    kit::startDetached(repository.updateTask("t", TaskRowUpdate{.isSeen = true}));
    // Clears the event of the first upsert. The transaction is still open, so its own event is not
    // lost here.
    takeEvents();
    network.open();
    pump();
    const auto row = *run(repository.getTaskById("t"));
    EXPECT_EQ(row, databaseRow("t"));
    EXPECT_EQ(row.sequenceId, 5);
    EXPECT_EQ(row.title, QStringLiteral("renamed"));
    EXPECT_EQ(row.isSeen, true);
    // One event comes from the sync and one from each waiting write; the last must carry all three
    // changes.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(std::get<TaskRepositoryEventUpsertTask>(events.back()).task, row);
}

}  // namespace
}  // namespace quillane::testing
