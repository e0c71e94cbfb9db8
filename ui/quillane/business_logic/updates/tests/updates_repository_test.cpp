// The feed's rows on a real database file: the repository, the event handler and the deleter,
#include "ui/quillane/business_logic/updates/tests/updates_test_support.h"
// and the repository's IPC pair on the in-process relay.
#include "ui/quillane/business_logic/updates/update_sync_parts.h"
#include "ui/quillane/business_logic/updates/updates_repository.h"

#include "kit/async/operation_errors.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

#include <algorithm>
#include <string_view>

namespace quillane::testing {
namespace {

// The tests write rows through the event handler, the repository or plain SQL, and then mostly
// read the table back with SQL of their own, so an expectation rarely rests on the repository's
// reading of what it wrote. Repository, deleter and handler work on one database in a temporary
// directory, new for each test. Watched lists are looked at only after a pump(), which lets the
// pending deliveries run. The last test puts an IPC client in front of the same repository and
// checks both what passes through and what is refused.
zyn::UtcDateTime at(int hour) { return zyn::UtcDateTime(2026, 12, 17, hour, 0); }

class UpdatesRepositoryTest : public IpcFixture {
protected:
    UpdatesRepositoryTest() { database->sql(); }

    // Goes through the handler, so the row is what a real creation event leaves behind, and it is
    // stored by the time this returns. The hour becomes the timestamp and so decides the place in
    // the feed: a later hour comes first. Without a sequence id the event carries 1.
    void create(const QString& id, std::string_view kind, int hour, std::optional<std::int64_t> sequenceId = std::nullopt) {
        UpdateEvent event(UpdateEvent::Created{updateTypeOf(kind)}, id, sequenceId.value_or(1), at(hour));
        await(handler.call(std::move(event)));
    }
    // Sorted by id, not by time, and without a filter on deleted_at, so a hidden row is still
    // listed. An id missing here means the row is really gone.
    QStringList ids() {
        QStringList found;
        for (const auto& row : database->sql().select(QStringLiteral("SELECT id FROM updates ORDER BY id"))) found << row.text("id");
        return found;
    }
    // The id must be stored, since the first result is taken without a check for none. Every call
    // queries again, so a call after a write sees the new values.
    kit::SqlRow row(const QString& id) { return database->sql().select(QStringLiteral("SELECT * FROM updates WHERE id = ?1"), {id}).at(0); }

    // The order of these members matters: the database path is built from the directory, and each
    // later member is built from earlier ones.
    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    std::shared_ptr<ZynDatabaseUpdatesRepository> updates = std::make_shared<ZynDatabaseUpdatesRepository>(*database);
    std::shared_ptr<EventConsistencyChecker> checker = std::make_shared<EventConsistencyChecker>();
    std::shared_ptr<UpdateDeleter> deleter = std::make_shared<UpdateDeleter>(checker, updates);
    UpdateEventHandler handler{updates, deleter};
};

// This message, the mention and the reminder share task t1, but only the message carries a message
// id. That lets a deletion by message id and one by task be told apart.
constexpr std::string_view kMessage = R"({"runtimeType":"UpdateNewMessage","taskId":"t1","actorId":"a","text":"hi","messageId":"m1"})";
constexpr std::string_view kMention = R"({"runtimeType":"UpdateNewMention","taskId":"t1","text":"@b","actorId":"a"})";
constexpr std::string_view kReminder = R"({"runtimeType":"UpdateTaskReminderChanged","taskId":"t1","reminderOffset":{"type":"minute","value":-30}})";
constexpr std::string_view kOtherTask = R"({"runtimeType":"UpdateTaskCompleted","taskId":"t2","actorId":"a"})";
constexpr std::string_view kList = R"({"runtimeType":"UpdateNewListInvite","listId":"l1","actorId":"a"})";
constexpr std::string_view kTeam = R"({"runtimeType":"UpdateInvitedToTeam","teamId":"t1","actorId":"a"})";

TEST_F(UpdatesRepositoryTest, TheHandlerWritesEveryCase) {
    create("u1", kMessage, 9);
    await(handler.call(UpdateEvent(UpdateEvent::Read{}, "u1", 2)));
    EXPECT_EQ(row("u1").integer("read"), 1);
    EXPECT_EQ(row("u1").integer("sequence_id"), 2);
    // A sequence note changes the number only.
    await(handler.call(UpdateEvent(UpdateEvent::SequenceIdChanged{}, "u1", 7)));
    EXPECT_EQ(row("u1").integer("sequence_id"), 7);
    EXPECT_EQ(row("u1").integer("read"), 1);
    // A mark without a number keeps the stored one.
    await(handler.call(UpdateEvent(UpdateEvent::Unread{}, "u1")));
    EXPECT_EQ(row("u1").integer("read"), 0);
    EXPECT_EQ(row("u1").integer("sequence_id"), 7);
    // Both flags are set first, so the zeros expected after the next creation show a reset and not
    // values left from before.
    await(updates->markQuickActionDone("u1"));
    await(handler.call(UpdateEvent(UpdateEvent::Read{}, "u1")));
    // A repeated creation replaces the row whole: unread, no quick action.
    create("u1", kMessage, 10, 8);
    EXPECT_EQ(row("u1").integer("read"), 0);
    EXPECT_EQ(row("u1").integer("quick_action_done"), 0);
    EXPECT_EQ(row("u1").text("timestamp"), at(10).toIso8601String());
    EXPECT_EQ(Update::fromRow(row("u1")).type.messageId(), "m1");

    const auto references = await(updates->getAllUpdatesReferences());
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0].uuid, "u1");
    // The number of the second creation, 8, and not the 7 stored before it.
    EXPECT_EQ(references[0].sequenceId, 8);

    await(handler.call(UpdateEvent(UpdateEvent::DeletedPermanently{}, "u1")));
    EXPECT_TRUE(ids().isEmpty());
}

// The deletions run in turn on one table, so each expectation depends on the ones before:
// "message" also belongs to t1, but is already gone when the task's entries are deleted.
TEST_F(UpdatesRepositoryTest, DeletingByWhatEntriesPointAtTakesOnlyThoseAndSkipsHiddenRows) {
    create("message", kMessage, 9);
    create("mention", kMention, 10);
    create("reminder", kReminder, 11);
    create("other", kOtherTask, 12);
    create("list", kList, 13);
    create("team", kTeam, 14);  // a team whose id equals the task's must not match
    create("hidden", kMessage, 15);
    // This row has the same type as "message", so m1 and t1 would both match it if deleted_at were
    // not looked at.
    database->sql().execute(QStringLiteral("UPDATE updates SET deleted_at = '2026-12-17T00:00:00.000Z' WHERE id = 'hidden'"));

    // Only the entries with that message id; a mention without one never matches.
    EXPECT_EQ(await(updates->deleteUpdatesByMessageId("m1")), QStringList{"message"});
    EXPECT_EQ(await(updates->deleteUpdatesByMessageId("")), QStringList());
    // The task's entries, newest first, its reminder included.
    EXPECT_EQ(await(updates->deleteUpdatesByTaskId("t1")), (QStringList{"reminder", "mention"}));
    // The document id is matched here against the entry's listId.
    EXPECT_EQ(await(updates->deleteUpdatesByDocumentId("l1")), QStringList{"list"});
    EXPECT_EQ(ids(), (QStringList{"hidden", "other", "team"}));
    // The deleter goes the same way.
    await(deleter->deletePermanentlyByTaskId("t2"));
    EXPECT_EQ(ids(), (QStringList{"hidden", "team"}));
    // The feed leaves hidden rows out.
    std::vector<Update> shown;
    auto sub = updates->watchUpdates().listen([&](const std::vector<Update>& rows) { shown = rows; });
    pump();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, "team");
}

TEST_F(UpdatesRepositoryTest, EveryListOfTheWatchReadsAsTheRowsStoredThen) {
    create("a", kMessage, 9);
    create("b", kMessage, 10);  // the same type text as "a"
    create("c", kReminder, 11);
    std::vector<std::vector<Update>> lists;
    // Every list is kept, not just the latest, so the number of deliveries can be checked too.
    auto sub = updates->watchUpdates().listen([&](const std::vector<Update>& rows) { lists.push_back(rows); });
    pump();
    // What a fresh read of the table gives, newest first.
    const auto stored = [&] {
        std::vector<Update> rows;
        for (const auto& r : database->sql().select(QStringLiteral("SELECT * FROM updates WHERE deleted_at IS NULL ORDER BY timestamp DESC")))
            rows.push_back(Update::fromRow(r));
        return rows;
    };
    const auto sameAsStored = [&](const std::vector<Update>& shown) {
        const auto rows = stored();
        // Sizes are compared first, as the loop indexes both lists by the stored count.
        if (shown.size() != rows.size()) return false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Update's equality leaves the message id out: compare the stored JSON as well.
            if (!(shown[i] == rows[i]) || kit::dumpJson(shown[i].type.toJson()) != kit::dumpJson(rows[i].type.toJson())) return false;
        }
        return true;
    };
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_TRUE(sameAsStored(lists.back()));

    // Each change in turn: a read flag, a type rewritten in place (another message id, then
    // another kind), a new row, a hidden one.
    const QString changes[] = {
        QStringLiteral("UPDATE updates SET read = 1, sequence_id = 5 WHERE id = 'a'"),
        QStringLiteral("UPDATE updates SET type = replace(type, '\"m1\"', '\"m2\"') WHERE id = 'b'"),
        QStringLiteral("UPDATE updates SET type = '{\"runtimeType\":\"UpdateTaskCompleted\",\"taskId\":\"t9\",\"actorId\":\"z\"}' WHERE id = 'c'"),
        QStringLiteral("INSERT INTO updates (id, type, timestamp) SELECT 'd', type, '2026-12-17T12:00:00.000Z' FROM updates WHERE id = 'a'"),
        QStringLiteral("UPDATE updates SET deleted_at = '2026-12-17T13:00:00.000Z' WHERE id = 'b'"),
    };
    for (const auto& change : changes) {
        // The change names only the table, not the row, and is given as an update even for the
        // insert. The watch has to find out by itself what is different.
        database->sql().write(change, {}, {{QStringLiteral("updates"), kit::TableChangeKind::update}});
        // Pumping after each change gives each its own list; the count below relies on that.
        pump();
        EXPECT_TRUE(sameAsStored(lists.back())) << change.toStdString();
    }
    // The first list and one for each of the five changes.
    EXPECT_EQ(lists.size(), 6u);
    // Three rows at the start, plus "d", minus the hidden "b": "a", "c" and "d" remain.
    EXPECT_EQ(lists.back().size(), 3u);
    const auto c = std::find_if(lists.back().begin(), lists.back().end(), [](const Update& u) { return u.id == "c"; });
    ASSERT_NE(c, lists.back().end());
    EXPECT_EQ(c->type.kind(), UpdateType::Kind::taskCompleted);
}

// The client's reads and marks reach the served repository, while creating, updating and deleting
// are refused, on the client and, for a deletion, on the serving side too.
TEST_F(UpdatesRepositoryTest, AWindowWatchesTheFeedAndMarksEntriesButCannotWriteTheSyncsRows) {
    IpcUpdatesRepositoryHandler served(*server_, updates);
    IpcUpdatesRepository client(startClient());
    create("u1", kMessage, 9);
    create("u2", kReminder, 10);
    std::vector<Update> shown;
    auto sub = client.watchUpdates().listen([&](const std::vector<Update>& rows) { shown = rows; });
    pump();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id, "u2");
    EXPECT_EQ(shown[0].type, updateTypeOf(kReminder));
    EXPECT_EQ(shown[1].type.messageId(), "m1");

    await(client.markUpdatesReadByIds({"u1", "u2"}));
    await(client.markQuickActionDone("u2"));
    pump();
    // The subscription opened before the marks delivers them. Marking leaves the timestamps alone,
    // so u2 is still first.
    EXPECT_EQ(shown[0].read, true);
    EXPECT_EQ(shown[0].quickActionDone, true);
    EXPECT_EQ(shown[1].read, true);
    // An empty list has to pass without an error; an exception here would fail the test.
    await(client.markUpdatesReadByIds({}));

    try {
        await(client.deleteUpdatesByTaskId("t1"));
        // Reached only if nothing was thrown. FAIL() returns from the test, so the catch below
        // cannot hide it.
        FAIL();
    } catch (const kit::UnsupportedError& e) {
        EXPECT_EQ(e.message(), "deleteUpdatesByTaskId() is not supported over IPC");
    }
    EXPECT_THROW(await(client.createUpdate(shown[0])), kit::UnsupportedError);
    EXPECT_THROW(await(client.update("u1", 3, true)), kit::UnsupportedError);

    // A bare channel goes around the client's own refusal, so this call is answered by the serving
    // side and its error comes back as a RemoteException.
    ClientMethodChannel raw(startClient(), kUpdatesRepositoryChannel);
    try {
        await(raw.invokeMethod("deleteUpdate", IpcValue(std::string("u1"))));
        FAIL();
    } catch (const RemoteException& e) {
        EXPECT_TRUE(e.message().contains("Cannot handle method call!")) << e.message().toStdString();
    }
    std::optional<QString> error;
    // A refused stream reports through the error callback instead of throwing, so the error is
    // there only after the pump.
    auto other = raw.receiveBroadcastStream("watchTeams").listen([](const IpcValue&) {},
                                                                  [&](std::exception_ptr e) { error = kit::describeException(e); });
    pump();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains("Cannot register event sink handler!")) << error->toStdString();
    // None of the refused calls touched the table.
    EXPECT_EQ(ids(), (QStringList{"u1", "u2"}));
}

}  // namespace
}  // namespace quillane::testing
