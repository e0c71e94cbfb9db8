// The task chats' messages on a real database file, and the repository's IPC pair on the
// in-process relay.
#include "ui/quillane/business_logic/messages/messages_repository.h"

#include "kit/async/operation_errors.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"
#include "ui/quillane/ipc/ipc_exceptions.h"

#include <QTemporaryDir>

namespace quillane::testing {
namespace {

// Builds a row with a fixed author and fixed times, so two calls with the same arguments compare
// equal and a test can check a stored row as a whole. The fields not set here keep the defaults of
// rows::Message.
rows::Message message(const QString& id, const QString& taskId, std::optional<bool> read, const QString& content = QStringLiteral("hi")) {
    rows::Message m;
    m.uuid = id;
    m.taskId = taskId;
    m.authorId = QStringLiteral("bob");
    m.createdAt = zyn::UtcDateTime(2026, 12, 17, 9, 30);
    m.updatedAt = m.createdAt;
    m.content = content;
    m.read = read;
    return m;
}

// Sorted, so the expectations say which messages are there and do not depend on the order a query
// returns them in.
QStringList idsOf(const std::vector<rows::Message>& messages) {
    QStringList ids;
    for (const auto& m : messages) ids << m.uuid;
    ids.sort();
    return ids;
}

class MessagesRepositoryTest : public IpcFixture {
protected:
    MessagesRepositoryTest() { database->sql(); }

    // Reads the row with plain SQL instead of through the repository, so a test of a write does
    // not rely on the repository's own reads. Gives nullopt when no row has that id.
    std::optional<rows::Message> stored(const QString& id) {
        const auto rows = database->sql().select(QStringLiteral("SELECT * FROM messages WHERE uuid = ?1"), {id});
        return rows.empty() ? std::nullopt : std::optional<rows::Message>(rows::Message::fromRow(rows.front()));
    }

    // The order of these members matters. The database's path comes from dir, and the repository
    // holds a raw pointer to the database. Destruction runs in reverse, so the repository's owner
    // goes first and the directory is removed last.
    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    std::shared_ptr<ZynDatabaseMessagesRepository> messages = std::make_shared<ZynDatabaseMessagesRepository>(database.get());
};

TEST_F(MessagesRepositoryTest, WritesKeepAStoredMessageAndChangeOnlyTheGivenFields) {
    // Both inserts use the id m1. The second one neither fails nor replaces anything: the row
    // still has read false and the content "first".
    await(messages->insertMessage(message("m1", "t1", false, "first")));
    await(messages->insertMessage(message("m1", "t1", true, "second")));
    EXPECT_EQ(stored("m1"), message("m1", "t1", false, "first"));

    // A nullopt argument means "leave this field alone". The first update sets only the choice, so
    // read stays false; the second sets only read, so "close" has to survive it.
    await(messages->updateMessage("m1", std::nullopt, QStringLiteral("close")));
    EXPECT_EQ(stored("m1")->dismissChoice, "close");
    EXPECT_EQ(stored("m1")->read, false);
    await(messages->updateMessage("m1", true, std::nullopt));
    EXPECT_EQ(stored("m1")->read, true);
    EXPECT_EQ(stored("m1")->dismissChoice, "close");

    await(messages->deleteMessage("m1"));
    EXPECT_FALSE(stored("m1"));
}

// A message stored without a read flag takes the column's default: unread.
TEST_F(MessagesRepositoryTest, UnreadMessagesAndCountsAreThoseWhoseReadIsFalse) {
    struct Row {
        const char* id;
        const char* task;
        std::optional<bool> read;
    };
    for (const Row& r : {Row{"m1", "B", false}, Row{"m2", "B", false}, Row{"m3", "B", true}, Row{"m4", "C", std::nullopt},
                         Row{"m5", "C", false}}) {
        await(messages->insertMessage(message(r.id, r.task, r.read)));
    }
    // m3 is the only row stored as read, so B gives m1 and m2. A has no rows at all, which gives
    // an empty list and no error.
    EXPECT_EQ(idsOf(await(messages->getAllUnreadMessagesForTask("B"))), (QStringList{"m1", "m2"}));
    EXPECT_EQ(idsOf(await(messages->getAllUnreadMessagesForTask("C"))), (QStringList{"m4", "m5"}));
    EXPECT_TRUE(await(messages->getAllUnreadMessagesForTask("A")).empty());

    std::vector<BulkMessageData<std::int64_t>> counts;
    // Every requested task gets an entry, also one without messages: A is reported as 0. C has
    // unread messages but was not asked for, so it does not appear.
    auto sub = messages->watchUnreadMessageCountsForTaskIds({"A", "B"}).listen([&](const auto& c) { counts.push_back(c); });
    pump();
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(toString(counts.back()), "BulkMessageData{dataByTaskId: {A: 0, B: 2}}");
    // Marking m1 as read takes B from 2 to 1 and must cause exactly one further event.
    await(messages->updateMessage("m1", true, std::nullopt));
    pump();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts.back().dataByTaskId, (std::map<QString, std::int64_t>{{"A", 0}, {"B", 1}}));
}

TEST_F(MessagesRepositoryTest, WatchingOneMessageCarriesAnErrorWhileItIsNotStored) {
    // Contents and error texts go into the same list, so the order in which rows and errors arrive
    // can be checked.
    std::vector<QString> seen;
    auto sub = messages->watchMessageById("m1").listen([&](const rows::Message& m) { seen.push_back(m.content); },
                                                       [&](std::exception_ptr e) { seen.push_back(kit::describeException(e)); });
    pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].contains("No element")) << seen[0].toStdString();
    // The same subscription goes on after its first error: once m1 is stored, its row arrives as
    // the second event.
    await(messages->insertMessage(message("m1", "t1", false, "here")));
    pump();
    await(messages->insertMessage(message("m2", "t1", false, "other")));
    pump();
    await(messages->deleteMessage("m1"));
    pump();
    // Only the second and the last event are pinned down. The insert of m2 changes the same table
    // and may or may not repeat m1's row, so the number of events is left open.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[1], "here");
    EXPECT_TRUE(seen.back().contains("No element"));

    std::vector<QStringList> lists;
    // m1 is deleted by now, so the first list holds m2 alone. m3 joins it, while m4 belongs to t2
    // and must not show up in the last list.
    auto all = messages->watchMessagesForTask("t1").listen([&](const auto& rows) { lists.push_back(idsOf(rows)); });
    pump();
    await(messages->insertMessage(message("m3", "t1", true)));
    pump();
    await(messages->insertMessage(message("m4", "t2", true)));
    pump();
    ASSERT_GE(lists.size(), 2u);
    EXPECT_EQ(lists.front(), QStringList{"m2"});
    EXPECT_EQ(lists.back(), (QStringList{"m2", "m3"}));
}

TEST_F(MessagesRepositoryTest, AWindowReadsAndWritesThroughTheHelperButNeverUpdates) {
    IpcMessagesRepositoryHandler served(*server_, [this]() -> std::shared_ptr<MessagesRepository> { return messages; });
    EngineContext& window = startClient();
    IpcMessagesRepository client(window);
    // Stored directly in the served repository before the window starts to watch, so the first
    // events on the window's side already have a row to carry.
    await(messages->insertMessage(message("m1", "t1", false)));

    std::vector<std::vector<rows::Message>> lists;
    std::vector<rows::Message> one;
    std::vector<BulkMessageData<std::int64_t>> counts;
    auto subs = std::vector<kit::Subscription>{};
    subs.push_back(client.watchMessagesForTask("t1").listen([&](const auto& rows) { lists.push_back(rows); }));
    std::vector<QString> oneErrors;
    subs.push_back(client.watchMessageById("m1").listen([&](const rows::Message& m) { one.push_back(m); },
                                                        [&](std::exception_ptr e) { oneErrors.push_back(kit::describeException(e)); }));
    // t9 has no messages, and its 0 has to cross the IPC as well.
    subs.push_back(client.watchUnreadMessageCountsForTaskIds({"t1", "t9"}).listen([&](const auto& c) { counts.push_back(c); }));
    pump();
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists.back(), std::vector<rows::Message>{message("m1", "t1", false)});
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one.back(), message("m1", "t1", false));
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(toString(counts.back()), "BulkMessageData{dataByTaskId: {t1: 1, t9: 0}}");

    // A message with every optional field set crosses whole.
    auto full = message("m2", "t1", true, "with a recording");
    full.messageType = MessageType::audio;
    full.attachmentId = QStringLiteral("a1");
    full.dismissChoice = QStringLiteral("close");
    // message() fills updatedAt in, so it is cleared here to have an absent optional make the same
    // trip as the set ones.
    full.updatedAt = std::nullopt;
    await(client.insertMessage(full));
    EXPECT_EQ(stored("m2"), full);
    pump();
    // The window's own insert comes back to it through its watch. m2 is stored as read, so the
    // unread query still names only m1.
    EXPECT_EQ(idsOf(lists.back()), (QStringList{"m1", "m2"}));
    EXPECT_EQ(idsOf(await(client.getAllUnreadMessagesForTask("t1"))), QStringList{"m1"});

    await(client.deleteMessage("m1"));
    EXPECT_FALSE(stored("m1"));
    pump();
    // Deleting the last unread message of t1 turns its count from 1 to 0; the key stays in the
    // map.
    EXPECT_EQ(toString(counts.back()), "BulkMessageData{dataByTaskId: {t1: 0, t9: 0}}");
    // The window's watch of the deleted message carries the helper's error.
    ASSERT_EQ(oneErrors.size(), 1u);
    EXPECT_TRUE(oneErrors[0].contains("No element")) << oneErrors[0].toStdString();

    try {
        // m2 is stored with read true and the refused call asks for false, so a write that got
        // through would show in the check of the stored row below.
        await(client.updateMessage("m2", false, std::nullopt));
        FAIL();
    } catch (const kit::UnsupportedError& e) {
        EXPECT_EQ(e.message(), "updateMessage() is not supported over IPC");
    }
    EXPECT_EQ(stored("m2")->read, true);

    // Another method is answered with null and changes nothing; another stream is not listened to.
    ClientMethodChannel raw(startClient(), kMessagesRepositoryChannel);
    // The raw channel goes around IpcMessagesRepository, whose own refusal was tested above, and
    // so reaches the handler's answer to a method it does not serve.
    EXPECT_TRUE(await(raw.invokeMethod("updateMessage", IpcValue(std::string("m2")))).is_null());
    int events = 0;
    // Values and errors both count, so the stream name the handler does not know must produce
    // neither.
    auto other = raw.receiveBroadcastStream("watchMessages").listen([&](const IpcValue&) { ++events; }, [&](std::exception_ptr) { ++events; });
    pump();
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(reported_.empty());
}

}  // namespace
}  // namespace quillane::testing
