// Box events applied to the boxes and their links in a real database file, one by one and as a
// first sync's batch.
#include "ui/quillane/business_logic/boxes/box_event_handler.h"

#include "kit/async/completer.h"
#include "kit/async/operation_errors.h"
#include "kit/async/wait.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/database/zyn_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace quillane::testing {
namespace {

using Tasks = std::vector<std::pair<QString, double>>;

class BoxHandlerTest : public ::testing::Test {
protected:
    BoxHandlerTest() { database->sql(); }

    template <class T>
    T await(QCoro::Task<T> task) {
        return kit::runPostedUntilDone(std::move(task), 2000);
    }
    void apply(BoxEvent event) { await(handler.call(std::move(event))); }
    void applyBatch(std::vector<BoxEvent> events) {
        auto batched = await(batchedBoxEventHandlerFactory(database.get())());
        ASSERT_TRUE(batched);
        await(batched->call(std::move(events)));
    }
    // As the sync engine applies a live list: batched while every box is at 0, else one by one.
    void live(BoxEvent event) {
        auto batched = await(batchedBoxEventHandlerFactory(database.get())());
        if (batched) {
            await(batched->call({std::move(event)}));
        } else {
            apply(std::move(event));
        }
    }
    // The box a0, b1, c2 at sequence id 5, a's reason "first".
    void seed(const QString& box = "inbox") {
        await(repository->insertOrReplace(BoxIdentifier::fromName(box), 5));
        await(repository->setTasksInBox(BoxIdentifier::fromName(box), {{"a", "first", 0}, {"b", "r", 1}, {"c", "r", 2}}));
    }
    Tasks tasks(const QString& box = "inbox") {
        Tasks found;
        for (const auto& p : await(repository->getTaskPositionsForBoxId(BoxIdentifier::fromName(box)))) found.emplace_back(p.taskId, p.position);
        return found;
    }
    std::optional<std::int64_t> sequenceId(const QString& box = "inbox") {
        const auto rows = database->sql().select(QStringLiteral("SELECT sequence_id FROM boxes WHERE id = ?1"), {box});
        if (rows.empty()) return std::nullopt;
        return rows.front().integer("sequence_id");
    }
    std::int64_t links() {
        return std::get<std::int64_t>(database->sql().select(QStringLiteral("SELECT count(*) FROM boxes_tasks")).front().values().front());
    }

    QTemporaryDir dir;
    std::unique_ptr<ZynDatabase> database = std::make_unique<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    std::shared_ptr<ZynDatabaseBoxesRepository> repository = std::make_shared<ZynDatabaseBoxesRepository>(*database);
    BoxEventHandler handler{repository};
};

BoxEvent added(QString task, std::int64_t position, std::optional<std::int64_t> sequence = 6, QString reason = "r") {
    return BoxEvent(BoxEvent::TaskAdded{std::move(task), std::move(reason), position}, "inbox", sequence);
}
BoxEvent removed(QString task, std::optional<std::int64_t> sequence = 6) {
    return BoxEvent(BoxEvent::TaskRemoved{std::move(task)}, "inbox", sequence);
}
BoxEvent moved(QString task, std::int64_t position, std::optional<std::int64_t> sequence = 6) {
    return BoxEvent(BoxEvent::TaskRearranged{std::move(task), position}, "inbox", sequence);
}

TEST_F(BoxHandlerTest, AWriteDuringACatchUpWaitsForItsTransaction) {
    seed();
    // A catch-up holds the write lock while it waits for the server outside its transaction,
    // then fails and rolls back.
    kit::Completer<void> server;
    auto catchUp = database->sql().awaitingTransaction([&]() -> QCoro::Task<> {
        database->sql().execute(QStringLiteral("UPDATE boxes SET sequence_id = 99 WHERE id = 'inbox'"));
        auto waiting = database->sql().outside(server.future());
        co_await std::move(waiting);
        throw kit::Exception(QStringLiteral("the catch-up failed"));
    });
    ASSERT_FALSE(database->sql().writesAllowed());
    // Every kind of write a window makes meanwhile waits for the lock instead of failing or
    // landing in the catch-up's transaction.
    const auto today = BoxIdentifier::fromName("today");
    std::vector<QCoro::Task<>> writes;
    writes.push_back(repository->insertOrReplace(today, 7));
    writes.push_back(repository->addTaskToBox(today, ReasonInBox::fromName("r"), 8, "t", {}, 0));
    writes.push_back(repository->removeTaskFromBox(BoxIdentifier::fromName("inbox"), 9, "a", {{"b", 0}, {"c", 1}}));
    server.complete();
    EXPECT_ANY_THROW(await(std::move(catchUp)));
    for (auto& write : writes) await(std::move(write));
    EXPECT_EQ(sequenceId("today"), 8);
    EXPECT_EQ(tasks("today"), (Tasks{{"t", 0}}));
    // The catch-up's own change rolled back; the window's stayed.
    EXPECT_EQ(sequenceId("inbox"), 9);
    EXPECT_EQ(tasks("inbox"), (Tasks{{"b", 0}, {"c", 1}}));
}

// Each event keeps the box's order with rising positions; a task put at the top goes below the
// first position and writes no other link.
TEST_F(BoxHandlerTest, EventsKeepTheOrderAndATaskPutAtTheTopGoesBelowTheFirst) {
    struct Case {
        const char* name;
        BoxEvent event;
        Tasks expected;
    };
    const Case cases[] = {
        {"added at the top", added("x", 0), {{"x", -1}, {"a", 0}, {"b", 1}, {"c", 2}}},
        {"added in the middle", added("x", 1), {{"a", 0}, {"x", 1}, {"b", 2}, {"c", 3}}},
        {"added past the end", added("x", 9), {{"a", 0}, {"b", 1}, {"c", 2}, {"x", 3}}},
        {"added where it stands", added("b", 1), {{"a", 0}, {"b", 1}, {"c", 2}}},
        {"added above where it stands", added("b", 0), {{"b", -1}, {"a", 0}, {"c", 2}}},
        {"removed", removed("a"), {{"b", 0}, {"c", 1}}},
        {"removed, not in the box", removed("z"), {{"a", 0}, {"b", 1}, {"c", 2}}},
        {"moved to the top", moved("c", 0), {{"c", -1}, {"a", 0}, {"b", 1}}},
        {"moved past the end", moved("a", 7), {{"b", 0}, {"c", 1}, {"a", 2}}},
        {"moved where it stands", moved("b", 1), {{"a", 0}, {"b", 1}, {"c", 2}}},
        {"moved, not in the box", moved("z", 1), {{"a", 0}, {"b", 2}, {"c", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seed();
        apply(c.event);
        EXPECT_EQ(tasks(), c.expected);
        // Every event stores the sequence id it carries, also one that changes no link.
        EXPECT_EQ(sequenceId(), 6);
    }
    // A task that is re-added or moved keeps the reason it came with.
    seed();
    apply(added("a", 2, 7, "other"));
    EXPECT_EQ(await(repository->getReasonTaskInBox(BoxIdentifier::inbox, "a")), ReasonInBox::fromName("first"));
    EXPECT_EQ(tasks(), (Tasks{{"b", 0}, {"c", 1}, {"a", 2}}));
}

// Hundreds of random adds, moves and removes in a box of a few hundred tasks, each checked
// against a plain list doing the same: the stored order is the list's, the positions rise along
// it, each at most its place, and the place the window reads of a link is its place in the list.
TEST_F(BoxHandlerTest, ManyChangesKeepTheOrderOfAPlainList) {
    std::mt19937 random(20270101);
    std::vector<QString> plain;
    std::vector<TaskInBox> snapshot;
    for (int i = 0; i < 60; ++i) {
        plain.push_back(QStringLiteral("t%1").arg(i));
        snapshot.push_back({plain.back(), "r", double(i)});
    }
    await(repository->insertOrReplace(BoxIdentifier::inbox, 1));
    await(repository->setTasksInBox(BoxIdentifier::inbox, snapshot));
    const auto pick = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };
    std::int64_t sequence = 1;
    for (int step = 0; step < 600; ++step) {
        const QString task = QStringLiteral("t%1").arg(pick(300));
        const auto at = std::find(plain.begin(), plain.end(), task);
        const std::int64_t n = std::int64_t(plain.size());
        const std::int64_t target = pick(int(n) + 3) - 1;
        ++sequence;
        switch (pick(3)) {
        case 0: {
            apply(added(task, target, sequence));
            const std::int64_t place = std::clamp<std::int64_t>(target, 0, n);
            if (at == plain.end()) {
                plain.insert(plain.begin() + place, task);
            } else if (at - plain.begin() != place) {
                plain.erase(at);
                plain.insert(plain.begin() + std::min(place, n - 1), task);
            }
            break;
        }
        case 1:
            apply(removed(task, sequence));
            if (at != plain.end()) plain.erase(at);
            break;
        default: {
            // A move of a task the box does not hold leaves a gap (checked on its own above).
            if (at == plain.end()) {
                --sequence;
                continue;
            }
            const QString moving = *at;
            apply(moved(moving, target, sequence));
            plain.erase(at);
            plain.insert(plain.begin() + std::clamp<std::int64_t>(target, 0, n - 1), moving);
            break;
        }
        }
        const Tasks stored = tasks();
        std::vector<QString> order;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            order.push_back(stored[i].first);
            ASSERT_LE(stored[i].second, double(i)) << "after step " << step;
            if (i > 0) {
                ASSERT_LT(stored[i - 1].second, stored[i].second) << "after step " << step;
            }
        }
        ASSERT_EQ(order, plain) << "after step " << step;
        ASSERT_EQ(sequenceId(), sequence);
        if (!plain.empty()) {
            const std::size_t place = std::size_t(pick(int(plain.size())));
            const auto link = await(repository->getBoxTaskById(BoxIdentifier::inbox, plain[place]));
            ASSERT_TRUE(link.has_value());
            ASSERT_EQ(link->position, double(place)) << "after step " << step;
        }
    }
}

// A task put at the top of a box of a thousand, added or moved there, writes its own link alone
// (a new one reads no other link either); the links below keep their places, which the window
// reads by their order.
TEST_F(BoxHandlerTest, ATaskPutAtTheTopOfALargeBoxWritesOnlyItsOwnLink) {
    std::vector<TaskInBox> snapshot;
    for (int i = 0; i < 1000; ++i) snapshot.push_back({QStringLiteral("t%1").arg(i), "r", double(i)});
    await(repository->insertOrReplace(BoxIdentifier::inbox, 1));
    await(repository->setTasksInBox(BoxIdentifier::inbox, snapshot));
    int positionWrites = 0;
    int wholeBoxReads = 0;
    database->sql().setStatementLog([&](const QString& sql) {
        if (sql.startsWith(QStringLiteral("UPDATE boxes_tasks"))) ++positionWrites;
        if (sql.startsWith(QStringLiteral("SELECT task_id, position FROM boxes_tasks"))) ++wholeBoxReads;
    });
    const auto placeOf = [&](const QString& task) { return await(repository->getBoxTaskById(BoxIdentifier::inbox, task))->position; };
    // A new task at the top reads neither the box's positions nor writes any of them.
    apply(added("new", 0, 2));
    EXPECT_EQ(positionWrites, 0);
    EXPECT_EQ(wholeBoxReads, 0);
    EXPECT_EQ(placeOf("new"), 0);
    EXPECT_EQ(placeOf("t0"), 1);
    EXPECT_EQ(placeOf("t999"), 1000);
    apply(moved("t500", 0, 3));
    EXPECT_EQ(positionWrites, 1);
    EXPECT_EQ(placeOf("t500"), 0);
    EXPECT_EQ(placeOf("new"), 1);
    EXPECT_EQ(placeOf("t499"), 501);
    EXPECT_EQ(placeOf("t501"), 502);
    database->sql().setStatementLog({});
    const Tasks stored = tasks();
    ASSERT_EQ(stored.size(), 1001u);
    EXPECT_EQ(stored[0].first, "t500");
    EXPECT_EQ(stored[1].first, "new");
    EXPECT_EQ(stored[2].first, "t0");
    EXPECT_EQ(sequenceId(), 3);
}

// A write of positions sets each named link, a task named twice at its last position, and
// passes over tasks the box does not hold.
TEST_F(BoxHandlerTest, APositionWriteTakesEachTasksLastPositionAndSkipsTasksNotInTheBox) {
    seed();
    await(repository->updateMultipleBoxTaskPositions(BoxIdentifier::inbox, {{"a", 5}, {"zz", 1}, {"c", 0.5}, {"a", 7}}, 9));
    EXPECT_EQ(tasks(), (Tasks{{"c", 0.5}, {"b", 1}, {"a", 7}}));
    EXPECT_EQ(sequenceId(), 9);
    EXPECT_EQ(links(), 3);
    // Another box's link of the same task stays where it is.
    seed("focus");
    await(repository->updateMultipleBoxTaskPositions(BoxIdentifier::inbox, {{"b", 4}}, 10));
    EXPECT_EQ(tasks("focus"), (Tasks{{"a", 0}, {"b", 1}, {"c", 2}}));
    EXPECT_EQ(tasks(), (Tasks{{"c", 0.5}, {"b", 4}, {"a", 7}}));
}

TEST_F(BoxHandlerTest, EventsWithoutASequenceIdLeaveItAndEmptyBoxesStoreOnlyIt) {
    seed();
    apply(added("x", 0, std::nullopt));
    EXPECT_EQ(sequenceId(), 5);
    EXPECT_EQ(tasks().front(), (std::pair<QString, double>{"x", -1}));
    await(repository->insertOrReplace(BoxIdentifier::focus, 0));
    apply(BoxEvent(BoxEvent::TaskRearranged{"x", 3}, "focus", 1));
    EXPECT_EQ(sequenceId("focus"), 1);
    EXPECT_TRUE(tasks("focus").empty());
    apply(BoxEvent(BoxEvent::SequenceIdChanged{}, "focus", 4));
    EXPECT_EQ(sequenceId("focus"), 4);
    // A snapshot must carry its sequence id.
    EXPECT_ANY_THROW(apply(BoxEvent(BoxEvent::Snapshot{}, "focus")));
    EXPECT_EQ(sequenceId("focus"), 4);
}

TEST_F(BoxHandlerTest, EqualPositionsListNewestLinkFirst) {
    await(repository->insertOrReplace(BoxIdentifier::inbox, 1));
    await(repository->setTasksInBox(BoxIdentifier::inbox, {{"old", "r", 0}, {"new", "r", 0}}));
    EXPECT_EQ(tasks(), (Tasks{{"new", 0}, {"old", 0}}));
    apply(moved("old", 0));
    EXPECT_EQ(tasks(), (Tasks{{"old", -1}, {"new", 0}}));
}

TEST_F(BoxHandlerTest, ADeletedBoxStaysEmptyAtZero) {
    seed("focus");
    BoxDeleter deleter(std::make_shared<EventConsistencyChecker>(), repository);
    await(deleter.deletePermanently("focus"));
    EXPECT_EQ(sequenceId("focus"), 0);
    EXPECT_TRUE(tasks("focus").empty());
}

TEST_F(BoxHandlerTest, AFirstSyncIsBatchedOnlyWhileEveryBoxIsAtZero) {
    const auto factory = batchedBoxEventHandlerFactory(database.get());
    EXPECT_TRUE(await(factory()));
    await(repository->insertOrReplace(BoxIdentifier::inbox, 0));
    EXPECT_TRUE(await(factory()));
    await(repository->insertOrReplace(BoxIdentifier::focus, 2));
    EXPECT_FALSE(await(factory()));
}

TEST_F(BoxHandlerTest, ABatchWritesItsResultOnce) {
    applyBatch({BoxEvent(BoxEvent::Snapshot{{{"a", "r", 0}, {"b", "r", 1}, {"c", "r", 2}}}, "inbox", 3),
                BoxEvent(BoxEvent::Snapshot{{{"c", "r", 0}}}, "focus", 2), removed("a", 4),
                BoxEvent(BoxEvent::TaskAdded{"s", "r", 0}, "snooze", 1)});
    EXPECT_EQ(sequenceId("inbox"), 4);
    EXPECT_EQ(sequenceId("focus"), 2);
    EXPECT_EQ(sequenceId("snooze"), 1);
    EXPECT_EQ(tasks("inbox"), (Tasks{{"b", 0}, {"c", 1}}));
    EXPECT_EQ(tasks("focus"), (Tasks{{"c", 0}}));
    EXPECT_EQ(tasks("snooze"), (Tasks{{"s", 0}}));
}

// A batch reads its box's order back from memory: listed by position whatever the order the
// links came in, equal positions in the order they came.
TEST_F(BoxHandlerTest, ABatchListsItsBoxByPosition) {
    const struct {
        const char* name;
        std::vector<TaskInBox> snapshot;
        BoxEvent then;
        Tasks after;
    } cases[] = {
        {"whole indexes out of order", {{"b", "r", 1}, {"a", "r", 0}, {"c", "r", 2}}, moved("c", 0, 2), {{"c", -1}, {"a", 0}, {"b", 1}}},
        {"equal positions keep their order", {{"x", "r", 0}, {"y", "r", 0}}, moved("x", 1, 2), {{"y", 0}, {"x", 1}}},
        {"fractional positions", {{"p", "r", 0.5}, {"q", "r", 0.25}}, added("n", 1, 2), {{"q", 0.25}, {"n", 1}, {"p", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database->sql().execute(QStringLiteral("DELETE FROM boxes_tasks"));
        database->sql().execute(QStringLiteral("DELETE FROM boxes"));
        applyBatch({BoxEvent(BoxEvent::Snapshot{c.snapshot}, "inbox", 1), c.then});
        EXPECT_EQ(tasks(), c.after);
        EXPECT_EQ(sequenceId(), 2);
    }
}

TEST_F(BoxHandlerTest, ABatchThatFailsWritesNothing) {
    auto batched = await(batchedBoxEventHandlerFactory(database.get())());
    try {
        await(batched->call({BoxEvent(BoxEvent::Snapshot{{{"a", "r", 0}}}, "inbox", 3), BoxEvent(BoxEvent::TaskAdded{"s", "r", 0}, "snooze", 5)}));
        ADD_FAILURE() << "applied";
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), "Box snooze not found (sequenceId: 5)");
    }
    EXPECT_FALSE(sequenceId("inbox"));
    EXPECT_EQ(links(), 0);
    // What the handler never asks of a batch is refused by name.
    BatchedBoxesRepository memory(database.get());
    try {
        await(memory.getBoxTaskById(BoxIdentifier::inbox, "a"));
        ADD_FAILURE() << "served";
    } catch (const kit::UnsupportedError& e) {
        EXPECT_EQ(e.message(), "getBoxTaskById is not supported for batched repository");
    }
}

// Two devices of a new account put one task in the inbox: the link stored here comes back in
// the server's snapshot while the box is still at 0. The batch takes the snapshot's links, and
// links the snapshot dropped are gone.
TEST_F(BoxHandlerTest, ASnapshotReplacesTheLinksStoredHereInTheBatch) {
    await(repository->insertOrReplace(BoxIdentifier::inbox, 0));
    await(repository->addTaskToBox(BoxIdentifier::inbox, ReasonInBox::explicitUserAction, std::nullopt, "mine", {}, 0));
    await(repository->addTaskToBox(BoxIdentifier::inbox, ReasonInBox::explicitUserAction, std::nullopt, "gone", {}, 1));
    applyBatch({BoxEvent(BoxEvent::Snapshot{{{"theirs", "r", 0}, {"mine", "implicit_system_rule", 1}}}, "inbox", 2)});
    EXPECT_EQ(sequenceId(), 2);
    EXPECT_EQ(tasks(), (Tasks{{"theirs", 0}, {"mine", 1}}));
    EXPECT_EQ(await(repository->getReasonTaskInBox(BoxIdentifier::inbox, "mine")), ReasonInBox::implicitSystemRule);
}

// While every box is at 0 a live window goes through the batch, over links made here before
// the first sync: the batch starts from them and ends where the one-by-one way does, equal
// positions it does not touch keeping their newest-first order.
TEST_F(BoxHandlerTest, ABatchStartsFromTheLinksStoredHere) {
    const struct {
        const char* name;
        BoxEvent event;
        Tasks expected;
    } cases[] = {
        {"added on top", added("x", 0, 1), {{"x", -1}, {"mine", 0}, {"new", 0}, {"old", 0}}},
        {"added at the end", added("x", 9, 1), {{"mine", 0}, {"new", 0}, {"old", 0}, {"x", 3}}},
        {"removed", removed("mine", 1), {{"new", 0}, {"old", 1}}},
        {"moved", moved("old", 0, 1), {{"old", -1}, {"mine", 0}, {"new", 0}}},
        {"a snapshot first", BoxEvent(BoxEvent::Snapshot{{{"theirs", "r", 0}}}, "inbox", 1), {{"theirs", 0}}},
    };
    // The inbox at 0 with three links made here, two of them at one position ("new" the newer).
    const auto store = [&] {
        database->sql().execute(QStringLiteral("DELETE FROM boxes_tasks"));
        await(repository->insertOrReplace(BoxIdentifier::inbox, 0));
        for (const char* task : {"old", "new", "mine"}) {
            await(repository->addTaskToBox(BoxIdentifier::inbox, ReasonInBox::explicitUserAction, std::nullopt, task, {}, 0));
        }
        database->sql().execute(QStringLiteral("UPDATE boxes_tasks SET position = 0"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store();
        apply(c.event);
        const Tasks oneByOne = tasks();
        EXPECT_EQ(oneByOne, c.expected);
        store();
        applyBatch({c.event});
        EXPECT_EQ(tasks(), oneByOne);
        EXPECT_EQ(sequenceId(), 1);
    }
}

// A first sync's snapshot of a box is kept as it came, and the box's later events in the same
// batch (or a second snapshot, or a snapshot naming a task twice) end where the one-by-one way
// does.
TEST_F(BoxHandlerTest, ABatchAfterASnapshotEndsWhereTheOneByOneWayDoes) {
    const BoxEvent snapshot(BoxEvent::Snapshot{{{"a", "r", 0}, {"b", "r", 1}, {"c", "r", 2}, {"d", "r", 3}}}, "inbox", 1);
    const struct {
        const char* name;
        std::vector<BoxEvent> events;
        Tasks expected;
    } cases[] = {
        {"the snapshot alone", {snapshot}, {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}}},
        {"added on top", {snapshot, added("x", 0, 2)}, {{"x", -1}, {"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}}},
        {"added in the middle", {snapshot, added("x", 2, 2)}, {{"a", 0}, {"b", 1}, {"x", 2}, {"c", 3}, {"d", 4}}},
        {"one it holds added again", {snapshot, added("c", 0, 2)}, {{"c", -1}, {"a", 0}, {"b", 1}, {"d", 3}}},
        {"removed", {snapshot, removed("b", 2)}, {{"a", 0}, {"c", 1}, {"d", 2}}},
        {"moved", {snapshot, moved("d", 1, 2)}, {{"a", 0}, {"d", 1}, {"b", 2}, {"c", 3}}},
        {"moved to the top, then removed", {snapshot, moved("c", 0, 2), removed("a", 3)}, {{"c", -1}, {"b", 1}, {"d", 2}}},
        {"a second snapshot", {snapshot, BoxEvent(BoxEvent::Snapshot{{{"d", "r", 0}, {"z", "r", 1}}}, "inbox", 2)}, {{"d", 0}, {"z", 1}}},
        {"a second snapshot, then added", {snapshot, BoxEvent(BoxEvent::Snapshot{{{"z", "r", 0}}}, "inbox", 2), added("a", 1, 3)},
         {{"z", 0}, {"a", 1}}},
    };
    const auto clear = [&] {
        database->sql().execute(QStringLiteral("DELETE FROM boxes_tasks"));
        database->sql().execute(QStringLiteral("DELETE FROM boxes"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        for (const auto& event : c.events) apply(event);
        const Tasks oneByOne = tasks();
        EXPECT_EQ(oneByOne, c.expected);
        const auto lastSequenceId = sequenceId();
        clear();
        applyBatch(c.events);
        EXPECT_EQ(tasks(), oneByOne);
        EXPECT_EQ(sequenceId(), lastSequenceId);
    }
    // A snapshot naming a task twice (which the database refuses one by one) keeps its last link
    // in the batch, before and after a later event looks the box's links up.
    const BoxEvent twice(BoxEvent::Snapshot{{{"a", "explicit_user_action", 0}, {"b", "r", 1}, {"a", "implicit_system_rule", 2}}}, "inbox", 1);
    for (const auto& [events, expected] : {std::pair{std::vector<BoxEvent>{twice}, Tasks{{"b", 1}, {"a", 2}}},
                                           std::pair{std::vector<BoxEvent>{twice, moved("a", 0, 2)}, Tasks{{"a", 0}, {"b", 1}}}}) {
        clear();
        applyBatch(events);
        EXPECT_EQ(tasks(), expected);
        EXPECT_EQ(await(repository->getReasonTaskInBox(BoxIdentifier::inbox, "a")), ReasonInBox::implicitSystemRule);
    }
}

// After a snapshot of a box, the changes to it that still wait to go out are applied again over
// its links, at its version: in a first sync's batch and one by one alike.
TEST_F(BoxHandlerTest, ASnapshotGetsTheWaitingChangesOfItsBoxAppliedOverIt) {
    const std::vector<BoxEvent> waiting{added("mine", 0, std::nullopt), moved("theirs", 0, std::nullopt), removed("gone", std::nullopt)};
    std::vector<QString> asked;
    const WaitingLocalEvents<BoxEvent> source = [&](const QString& id) {
        asked.push_back(id);
        return waiting;
    };
    const auto snapshot = [](std::int64_t sequence) { return BoxEvent(BoxEvent::Snapshot{{{"gone", "r", 0}, {"theirs", "r", 1}}}, "inbox", sequence); };
    const Tasks expected{{"theirs", -2}, {"mine", -1}};

    await(repository->insertOrReplace(BoxIdentifier::inbox, 0));
    auto batched = await(batchedBoxEventHandlerFactory(database.get(), source)());
    ASSERT_TRUE(batched);
    await(batched->call({snapshot(7)}));
    EXPECT_EQ(tasks(), expected);
    EXPECT_EQ(sequenceId(), 7);

    BoxEventHandler rebasing(repository, source);
    await(rebasing.call(snapshot(8)));
    EXPECT_EQ(tasks(), expected);
    EXPECT_EQ(sequenceId(), 8);
    EXPECT_EQ(asked, (std::vector<QString>{"inbox", "inbox"}));
}

// While every box is at 0 a live window takes the batched way too: a first event that changes
// no link (the removal of a task not in the box) still makes the box's row, so the next live
// event of the box finds it.
TEST_F(BoxHandlerTest, ANoOpFirstLiveEventStillMovesTheSequenceId) {
    await(repository->insertOrReplace(BoxIdentifier::inbox, 0));
    live(removed("nowhere", 1));
    EXPECT_EQ(sequenceId(), 1);
    live(added("t", 0, 2));
    EXPECT_EQ(sequenceId(), 2);
    EXPECT_EQ(tasks(), (Tasks{{"t", 0}}));
}

}  // namespace
}  // namespace quillane::testing
