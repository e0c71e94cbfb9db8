// The boxes repository and sync engine between a window engine and the helper's engine on the
// in-process relay, the helper's side over a real database file.
#include "ui/quillane/business_logic/boxes/ipc_boxes.h"

#include "kit/async/behavior_subject.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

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
    const auto task = [&](const char* id) {
        database.sql().write(QStringLiteral("INSERT INTO tasks (id, author_id, title, inception_at, updated_at) VALUES (?1, 'u', 'x', 'a', 'b')"),
                             {QString::fromLatin1(id)}, {{QStringLiteral("tasks"), kit::TableChangeKind::insert}});
    };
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
