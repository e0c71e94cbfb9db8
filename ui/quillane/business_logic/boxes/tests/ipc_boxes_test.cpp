// The boxes repository and sync engine between a window engine and the helper's engine on the
// in-process relay, the helper's side over a real database file.
#include "ui/quillane/business_logic/boxes/ipc_boxes.h"

#include "kit/async/behavior_subject.h"
#include "kit/sql/testing/gate.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

#include <functional>

namespace quillane::testing {
namespace {

class RecordingBoxEngine final : public SyncEngine<BoxEvent> {
public:
    std::vector<BoxEvent> sent;
    std::vector<BoxEvent> handled;
    kit::BehaviorSubject<SyncingStatus> status{SyncingStatus::initial};
    kit::Stream<SyncingStatus> syncingStatus() override { return status.stream(); }
    QCoro::Task<> sendEvent(BoxEvent event, std::optional<QString>) override {
        sent.push_back(std::move(event));
        co_return;
    }
    QCoro::Task<> sendSynchronousEvent(BoxEvent event, std::optional<QString>) override {
        sent.push_back(std::move(event));
        co_return;
    }
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<BoxEvent>> requestSyncEvents() override {
        co_return std::vector<BoxEvent>{BoxEvent(BoxEvent::Snapshot{{{"a", "r", 0.0}}}, "inbox", 2)};
    }
    QCoro::Task<> handleSyncEvents(std::vector<BoxEvent> events) override {
        handled = std::move(events);
        co_return;
    }
    void resetSyncingStatus() override {}
};

class BoxesIpcTest : public IpcFixture {
protected:
    BoxesIpcTest() { database.sql(); }
    template <class F>
    QString failure(F call) {
        try {
            call();
        } catch (const kit::Exception& e) {
            return e.message();
        }
        return {};
    }

    // A task row, as a sync writes it.
    void task(const char* id) {
        database.sql().write(QStringLiteral("INSERT INTO tasks (id, author_id, title, inception_at, updated_at) VALUES (?1, 'u', 'x', 'a', 'b')"),
                             {QString::fromLatin1(id)}, {{QStringLiteral("tasks"), kit::TableChangeKind::insert}});
    }

    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<ZynDatabaseBoxesRepository> boxes = std::make_shared<ZynDatabaseBoxesRepository>(database);
    IpcBoxesRepositoryHandler repositoryHandler{*server_, boxes};
    std::shared_ptr<RecordingBoxEngine> engine = std::make_shared<RecordingBoxEngine>();
    IpcBoxesSyncEngineHandler engineHandler{*server_, [this] { return engine; }};
};

TEST_F(BoxesIpcTest, AWindowReadsAndWritesTheHelpersBoxes) {
    IpcBoxesRepository client(startClient());
    await(client.insertOrReplace(BoxIdentifier::inbox, 3));
    await(client.insertOrIgnore(BoxIdentifier::inbox, 9));
    await(client.setTasksInBox(BoxIdentifier::inbox, {{"a", "r", 0.0}, {"b", "r", 1.0}}));
    // No updated positions: no other position changes.
    await(client.addTaskToBox(BoxIdentifier::inbox, ReasonInBox::explicitUserAction, 4, "x", {}, 1.0));
    await(client.addTaskToBox(BoxIdentifier::focus, ReasonInBox::implicitSystemRule, std::nullopt, "y", {{"x", 5.0}}, 0.0));
    const auto references = await(client.getBoxEventReferences());
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references.front(), (EventReference{"inbox", 4}));
    const std::vector<TaskPosition> expected{{"a", 0.0}, {"x", 1.0}, {"b", 1.0}};
    EXPECT_EQ(await(client.getTaskPositionsForBoxId(BoxIdentifier::inbox)), expected);
    EXPECT_EQ(await(client.getTaskPositionsForBoxId(BoxIdentifier::inbox)), await(boxes->getTaskPositionsForBoxId(BoxIdentifier::inbox)));
    const auto link = await(client.getBoxTaskById(BoxIdentifier::inbox, "x"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link, await(boxes->getBoxTaskById(BoxIdentifier::inbox, "x")));
    EXPECT_EQ(link->reasonInBox, "explicit_user_action");
    EXPECT_FALSE(await(client.getBoxTaskById(BoxIdentifier::inbox, "nobody")));
    EXPECT_EQ(await(client.getReasonTaskInBox(BoxIdentifier::focus, "y")), ReasonInBox::implicitSystemRule);
    EXPECT_FALSE(await(client.getReasonTaskInBox(BoxIdentifier::focus, "nobody")));
    await(client.removeTaskFromBox(BoxIdentifier::inbox, 5, "a", {{"x", 0.0}, {"b", 1.0}}));
    EXPECT_EQ(await(boxes->getTaskPositionsForBoxId(BoxIdentifier::inbox)), (std::vector<TaskPosition>{{"x", 0.0}, {"b", 1.0}}));
    await(client.removeAllTasksFromBox(BoxIdentifier::inbox));
    EXPECT_TRUE(await(boxes->getTaskPositionsForBoxId(BoxIdentifier::inbox)).empty());
    EXPECT_EQ(await(boxes->getBoxEventReferences()).front(), (EventReference{"inbox", 5}));
}

// The box's ids are read again at every change of its tables, a task's title too; the window
// hears of them only when they change.
TEST_F(BoxesIpcTest, TheWindowHearsOfTheBoxsIdsOnlyWhenTheyChange) {
    task("a");
    task("b");
    await(boxes->insertOrReplace(BoxIdentifier::inbox, 1));
    await(boxes->setTasksInBox(BoxIdentifier::inbox, {{"a", "r", 0.0}}));
    IpcBoxesRepository client(startClient());
    std::vector<QStringList> heard;
    auto listening = client.watchTaskIdsForBoxId(BoxIdentifier::inbox).listen([&](const QStringList& ids) { heard.push_back(ids); });
    pump();
    ASSERT_EQ(heard, (std::vector<QStringList>{{"a"}}));
    database.sql().write(QStringLiteral("UPDATE tasks SET title = 'y' WHERE id = 'a'"), {}, {{QStringLiteral("tasks"), kit::TableChangeKind::update}});
    pump();
    await(boxes->addTaskToBox(BoxIdentifier::inbox, ReasonInBox::explicitUserAction, 2, "b", {}, 1.0));
    pump();
    database.sql().write(QStringLiteral("UPDATE tasks SET title = 'z' WHERE id = 'b'"), {}, {{QStringLiteral("tasks"), kit::TableChangeKind::update}});
    pump();
    // A task that leaves the shown ones (completed) changes them again.
    database.sql().write(QStringLiteral("UPDATE tasks SET completed_at = 'c' WHERE id = 'a'"), {},
                         {{QStringLiteral("tasks"), kit::TableChangeKind::update}});
    pump();
    EXPECT_EQ(heard, (std::vector<QStringList>{{"a"}, {"a", "b"}, {"b"}}));
    listening.cancel();
}

// A window asks for a box's ids ahead, while it sets up: its first watch of the box takes the
// asked watch over with the list as it stands after the changes made meanwhile, at once, and goes
// on following it; a box watched already is not asked for again, and one not watched in time is
// let go (its later watch asks the helper anew).
TEST_F(BoxesIpcTest, ABoxAskedForAheadIsTakenOverByItsFirstWatchWithWhatChangedMeanwhile) {
    task("a");
    task("b");
    task("c");
    await(boxes->insertOrReplace(BoxIdentifier::inbox, 1));
    await(boxes->setTasksInBox(BoxIdentifier::inbox, {{"a", "r", 0.0}}));
    await(boxes->insertOrReplace(BoxIdentifier::focus, 1));
    await(boxes->setTasksInBox(BoxIdentifier::focus, {{"c", "r", 0.0}}));
    IpcBoxesRepository client(startClient());
    client.prefetchTaskIdsForBoxId(BoxIdentifier::inbox);
    pump();
    await(boxes->addTaskToBox(BoxIdentifier::inbox, ReasonInBox::explicitUserAction, 2, "b", {}, 1.0));
    pump();

    std::vector<QStringList> heard;
    const auto stream = client.watchTaskIdsForBoxId(BoxIdentifier::inbox);
    auto listening = stream.listen([&](const QStringList& ids) { heard.push_back(ids); });
    // At once, before the helper is asked anything.
    ASSERT_EQ(heard, (std::vector<QStringList>{{"a", "b"}}));
    database.sql().write(QStringLiteral("UPDATE tasks SET completed_at = 'c' WHERE id = 'a'"), {},
                         {{QStringLiteral("tasks"), kit::TableChangeKind::update}});
    pump();
    EXPECT_EQ(heard, (std::vector<QStringList>{{"a", "b"}, {"b"}}));

    // Watched already: asking ahead again changes nothing, and every further watch asks anew.
    client.prefetchTaskIdsForBoxId(BoxIdentifier::inbox);
    std::vector<QStringList> again, sameStream;
    auto second = client.watchTaskIdsForBoxId(BoxIdentifier::inbox).listen([&](const QStringList& ids) { again.push_back(ids); });
    auto third = stream.listen([&](const QStringList& ids) { sameStream.push_back(ids); });
    EXPECT_TRUE(again.empty());
    EXPECT_TRUE(sameStream.empty());
    pump();
    EXPECT_EQ(again, (std::vector<QStringList>{{"b"}}));
    EXPECT_EQ(sameStream, (std::vector<QStringList>{{"b"}}));
    listening.cancel();
    pump();
    // The taken watch ended with its listener; the others go on.
    await(boxes->addTaskToBox(BoxIdentifier::inbox, ReasonInBox::explicitUserAction, 3, "c", {}, 2.0));
    pump();
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(again.back(), (QStringList{"b", "c"}));
    EXPECT_EQ(sameStream.back(), (QStringList{"b", "c"}));

    // Not watched in time: let go, and the watch that comes later asks the helper.
    client.prefetchTaskIdsForBoxId(BoxIdentifier::focus);
    pump();
    elapse(IpcBoxesRepository::kPrefetchKeptFor + std::chrono::milliseconds(100));
    std::vector<QStringList> late;
    auto fourth = client.watchTaskIdsForBoxId(BoxIdentifier::focus).listen([&](const QStringList& ids) { late.push_back(ids); });
    EXPECT_TRUE(late.empty());
    pump();
    EXPECT_EQ(late, (std::vector<QStringList>{{"c"}}));
}

using kit::testing::Gate;

// The helper keeps each watched box's ids and looks up only the links and tasks a change names:
// through adds at the top, stored sequence ids, completions, a move, a removal and a deletion in
// one transaction, a link that comes before its task, changes that name no rows or many, a
// catch-up's transaction rolled back after a run had read its writes, and a watcher that starts
// between two changes, every watcher ends with what the box's full query reads.
TEST_F(BoxesIpcTest, EveryWatcherOfABoxFollowsItsChangesToWhatItsFullQueryReads) {
    auto& sql = database.sql();
    const auto named = [](const char* table, QStringList rows) {
        return kit::TableUpdates{{QString::fromLatin1(table), kit::TableChangeKind::update, std::move(rows)}};
    };
    const auto task = [&](const QString& id) {
        sql.write(QStringLiteral("INSERT INTO tasks (id, author_id, title, inception_at, updated_at) VALUES (?1, 'u', 'x', 'a', 'b')"), {id},
                  named("tasks", {id}));
    };
    const auto setColumn = [&](const QString& id, const char* column, kit::SqlValue value) {
        sql.write(QStringLiteral("UPDATE tasks SET %1 = ?2 WHERE id = ?1").arg(QLatin1String(column)), {id, value}, named("tasks", {id}));
    };
    const auto add = [&](const QString& id, double position) {
        await(boxes->addTaskToBox(BoxIdentifier::inbox, ReasonInBox::explicitUserAction, std::nullopt, id, {}, position));
    };
    const auto fullQuery = [&] {
        QStringList ids;
        for (const auto& row : database.select(queries::filteredTaskIdsForBoxId, {QStringLiteral("inbox")}))
            ids << row.text(QStringLiteral("task_id"));
        return ids;
    };
    for (const char* id : {"a", "b", "c", "d", "e"}) task(QString::fromLatin1(id));
    await(boxes->insertOrReplace(BoxIdentifier::inbox, 1));
    await(boxes->setTasksInBox(BoxIdentifier::inbox, {{"a", "r", 0.0}, {"b", "r", 1.0}, {"c", "r", 2.0}}));

    IpcBoxesRepository window(startClient());
    IpcBoxesRepository otherWindow(startClient());
    std::vector<QStringList> heard, heardLater;
    auto listening = window.watchTaskIdsForBoxId(BoxIdentifier::inbox).listen([&](const QStringList& ids) { heard.push_back(ids); });
    kit::Subscription listeningLater;
    pump();
    ASSERT_EQ(heard, (std::vector<QStringList>{{"a", "b", "c"}}));

    Gate server;
    Outcome<bool> catchUp;
    const struct {
        const char* what;
        std::function<void()> change;
        QStringList shown;
    } cases[] = {
        {"a task made and put at the top", [&] { task("f"); add("f", -1.0); }, {"f", "a", "b", "c"}},
        {"its sequence id stored", [&] { setColumn("f", "sequence_id", std::int64_t(7)); }, {"f", "a", "b", "c"}},
        {"a task in no box changed", [&] { setColumn("d", "completed_at", QStringLiteral("c")); }, {"f", "a", "b", "c"}},
        {"one completed", [&] { setColumn("b", "completed_at", QStringLiteral("c")); }, {"f", "a", "c"}},
        {"taken back", [&] { setColumn("b", "completed_at", kit::sqlNull()); }, {"f", "a", "b", "c"}},
        {"a move, a removal and a deletion in one transaction",
         [&] {
             sql.transaction([&] {
                 await(boxes->updateMultipleBoxTaskPositions(BoxIdentifier::inbox, {{"c", -2.0}}, 2));
                 await(boxes->removeTaskFromBox(BoxIdentifier::inbox, 3, "b", {}));
                 sql.write(QStringLiteral("DELETE FROM tasks WHERE id = 'a'"), {}, named("tasks", {"a"}));
             });
         },
         {"c", "f"}},
        {"a link that comes before its task", [&] { add("e", 0.5); add("g", 5.0); }, {"c", "f", "e"}},
        {"the task of that link", [&] { task("g"); }, {"c", "f", "e", "g"}},
        {"archived and deleted in a change that names no rows",
         [&] {
             sql.write(QStringLiteral("UPDATE tasks SET archived_at = 'x' WHERE id = 'e'"), {}, {{QStringLiteral("tasks"), kit::TableChangeKind::update}});
         },
         {"c", "f", "g"}},
        {"the box's links replaced", [&] { await(boxes->setTasksInBox(BoxIdentifier::inbox, {{"g", "r", 0.0}, {"f", "r", 1.0}})); }, {"g", "f"}},
        {"a catch-up rolled back after a run read its writes",
         [&] {
             // The removal's notice is posted, its run not yet made, when the catch-up's
             // transaction writes the link again and waits for the server.
             kit::startDetached(boxes->removeTaskFromBox(BoxIdentifier::inbox, 4, "f", {}));
             catchUp = start([&]() -> QCoro::Task<bool> {
                 co_await sql.awaitingTransaction([&]() -> QCoro::Task<> {
                     sql.write(QStringLiteral("INSERT INTO boxes_tasks (task_id, box_id, reason_in_box, position) VALUES ('f', 'inbox', 'r', 3)"),
                               {}, named("boxes_tasks", {"f"}));
                     co_await sql.outside(server.wait());
                     throw kit::StateError(QStringLiteral("The server refused the catch-up"));
                 });
                 co_return true;
             }());
             pump();
             ASSERT_FALSE(catchUp.done());
             server.open();
         },
         {"g"}},
        {"a watcher that starts between two changes",
         [&] {
             ASSERT_TRUE(catchUp.done());
             add("c", -1.0);
             listeningLater = otherWindow.watchTaskIdsForBoxId(BoxIdentifier::inbox).listen([&](const QStringList& ids) { heardLater.push_back(ids); });
             await(boxes->updateMultipleBoxTaskPositions(BoxIdentifier::inbox, {{"g", -3.0}}, 5));
         },
         {"g", "c"}},
        {"many links at once",
         [&] {
             sql.transaction([&] {
                 for (int i = 0; i < 300; ++i) {
                     const QString id = QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0'));
                     task(id);
                     add(id, 10.0 + i);
                 }
             });
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        pump();
        QStringList shown = c.shown;
        if (shown.isEmpty()) shown = fullQuery();
        EXPECT_EQ(fullQuery(), shown);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), shown);
        if (listeningLater.isActive()) {
            ASSERT_FALSE(heardLater.empty());
            EXPECT_EQ(heardLater.back(), shown);
        }
    }
    EXPECT_EQ(heard.back().size(), 302);
    // The window heard each list once: a change that left the ids as they were sent nothing.
    for (std::size_t i = 1; i < heard.size(); ++i) EXPECT_NE(heard[i], heard[i - 1]) << i;
    listening.cancel();
    listeningLater.cancel();
}

// After the whole list, a window is sent the stretch each change replaced: a table of changes
// (at the top, in the middle, a move, a reversal, to and from empty, an id twice) each arrives
// as the list after it; a stretch that does not fit what the window holds (nothing held, an
// answer missed in between, a list of another length) is refused and changes nothing.
TEST(BoxIdsChanges, AWindowHoldsTheListAndEachChangedStretchMakesTheNextOne) {
    const std::vector<QStringList> lists{
        {"a", "b", "c", "d"}, {"n", "a", "b", "c", "d"}, {"n", "a", "c", "d"}, {"n", "c", "a", "d"}, {"d", "a", "c", "n"},
        {},                   {"x"},                     {"x", "x", "y"},      {"x", "y"},           {"y", "x", "z", "w"},
    };
    BoxIdsAnswered sent, held;
    std::vector<IpcValue> answers;
    for (const QStringList& ids : lists) {
        answers.push_back(idsChange(sent, ids));
        applyIdsChange(held, answers.back());
        ASSERT_TRUE(held.ids);
        EXPECT_EQ(*held.ids, ids);
    }
    // Only the first answer carries the whole list, as one text of an id a line; a change at
    // the top carries its one id.
    EXPECT_TRUE(ipcArgument(answers[0], "at").is_null());
    EXPECT_EQ(ipcTextArgument(answers[0], "ids"), "a\nb\nc\nd");
    EXPECT_EQ(ipcTextArgument(answers[1], "ids"), "n");
    EXPECT_EQ(ipcTextArgument(answers[2], "ids"), "");

    // Ids that one text of lines could not tell apart (an empty one, one with a line break)
    // cross as a list.
    const std::vector<QStringList> unusual{{""}, {"a", ""}, {"a\nb"}, {"x", "y\n", "z"}};
    for (const QStringList& ids : unusual) {
        BoxIdsAnswered out, in;
        const IpcValue answer = idsChange(out, ids);
        EXPECT_TRUE(ipcArgument(answer, "ids").as_list());
        applyIdsChange(in, answer);
        ASSERT_TRUE(in.ids);
        EXPECT_EQ(*in.ids, ids);
    }

    const auto refused = [](BoxIdsAnswered& window, const IpcValue& answer) {
        const BoxIdsAnswered before = window;
        try {
            applyIdsChange(window, answer);
        } catch (const kit::FormatException&) {
            EXPECT_EQ(window.ids, before.ids);
            EXPECT_EQ(window.answer, before.answer);
            return true;
        }
        return false;
    };
    BoxIdsAnswered nothingHeld;
    EXPECT_TRUE(refused(nothingHeld, answers[1]));
    // The move (answer 3) lost: the reversal after it does not fit, though the length does.
    BoxIdsAnswered behind;
    applyIdsChange(behind, answers[0]);
    applyIdsChange(behind, answers[1]);
    applyIdsChange(behind, answers[2]);
    EXPECT_TRUE(refused(behind, answers[4]));
    BoxIdsAnswered otherLength{QStringList{"a"}, 0};
    EXPECT_TRUE(refused(otherLength, answers[1]));
    // A whole list is taken whatever was held.
    applyIdsChange(behind, answers[0]);
    EXPECT_EQ(behind.ids, lists[0]);
}

TEST_F(BoxesIpcTest, WritesOnlyTheHandlerMakesAreRefused) {
    IpcBoxesRepository client(startClient());
    EXPECT_EQ(failure([&] { await(client.updateMultipleBoxTaskPositions(BoxIdentifier::inbox, {}, 1)); }),
              "updateMultipleBoxTaskPositions() is not supported over IPC");
    ClientMethodChannel raw(startClient(), kBoxesRepositoryChannel);
    EXPECT_TRUE(failure([&] { await(raw.invokeMethod("update", jsonToIpcValue(kit::Json{{"id", "inbox"}, {"sequenceId", 1}}))); })
                    .contains("update() is not supported over IPC"));
    EXPECT_TRUE(failure([&] { await(raw.invokeMethod("dropBox")); }).contains("Cannot handle method call!"));
    // A name that is not a bare text, and a map without its task, write nothing.
    EXPECT_FALSE(failure([&] { await(raw.invokeMethod("removeAllTasksFromBox", jsonToIpcValue(kit::Json{{"id", "inbox"}}))); }).isEmpty());
    EXPECT_FALSE(failure([&] {
                     await(raw.invokeMethod("addTaskToBox", jsonToIpcValue(kit::Json{{"boxId", "inbox"}, {"reasonInBox", "r"}, {"position", 0.0}})));
                 }).isEmpty());
    EXPECT_TRUE(await(boxes->getBoxEventReferences()).empty());
    EXPECT_TRUE(await(boxes->getTaskPositionsForBoxId(BoxIdentifier::inbox)).empty());
}

TEST_F(BoxesIpcTest, EventsCrossTheSyncEngineChannel) {
    IpcBoxesSyncEngine client(startClient());
    const BoxEvent added(BoxEvent::TaskAdded{"t", "explicit_user_action", 1}, "inbox");
    await(client.sendEvent(added));
    EXPECT_EQ(engine->sent, std::vector<BoxEvent>{added});
    const auto fetched = await(client.requestSyncEvents());
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched.front(), BoxEvent(BoxEvent::Snapshot{{{"a", "r", 0.0}}}, "inbox", 2));
    await(client.handleSyncEvents(fetched));
    EXPECT_EQ(engine->handled, fetched);

    kit::Json unknown = added.toJson();
    unknown["runtimeType"] = "taskMoved";
    ClientMethodChannel raw(startClient(), kBoxesSyncEngineChannel);
    EXPECT_TRUE(failure([&] { await(raw.invokeMethod("sendEvent", jsonToIpcValue(kit::Json{{"event", unknown}, {"ulid", nullptr}}))); })
                    .contains("Invalid union type \"taskMoved\"!"));
    EXPECT_EQ(engine->sent.size(), 1u);
}

}  // namespace
}  // namespace quillane::testing
