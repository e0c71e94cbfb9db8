// The conversation's use cases over the real task sync engines of devices against the stand-in
// backend on 127.0.0.1: a message one user sends on a shared task reaches the other, reading it
// on one device marks it read on the reader's other device, and a deletion reaches everyone.
// The messages' headers first: they bring the IPC's before the message row's (see
// messages_repository.h).
#include "ui/quillane/business_logic/messages/messages_repository.h"
#include "ui/quillane/business_logic/messages/use_cases/message_use_cases.h"

#include "kit/async/fake_clock.h"
#include "kit/async/stream_operators.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/tasks/testing/stand_in_task_device.h"
#include "ui/quillane/business_logic/updates/testing/feed_channel_listener.h"

#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

class MessageUseCasesRoad : public StandInTaskRoad {
protected:
    MessageUseCasesRoad() : StandInTaskRoad(zyn::UtcDateTime(2026, 12, 17, 9, 0).microsecondsSinceEpoch()) {}

    static std::shared_ptr<MessagesRepository> messagesOf(StandInTaskDevice& d) {
        return std::make_shared<ZynDatabaseMessagesRepository>(&d.database);
    }
    static std::optional<rows::Message> message(StandInTaskDevice& d, const QString& id) {
        const auto rows = d.database.sql().select(QStringLiteral("SELECT * FROM messages WHERE uuid = ?1"), {id});
        return rows.empty() ? std::nullopt : std::optional<rows::Message>(rows::Message::fromRow(rows.front()));
    }
    static std::int64_t pendingJobs(StandInTaskDevice& d) { return d.count("SELECT count(*) FROM jobs"); }
};

TEST_F(MessageUseCasesRoad, AMessageOnASharedTaskIsReadOnEveryDeviceOfItsReaderAndDeletedEverywhere) {
    auto a = online("alice@example.com");
    auto a2 = online("alice@example.com");
    auto b = online("bob@example.com");
    const QString t = QStringLiteral("5a1f3c2e-0d4b-4e8a-9c6f-1b2d3e4f5a6b");
    waitFor(a->engine->sendEvent(TaskEvent::created({.id = t, .title = "Talk it over"})));
    waitFor(a->engine->sendEvent(TaskEvent::individualAccessGranted({.id = t, .userUuid = b->user.userId})));
    ASSERT_TRUE(until([&] { return b->task(t).has_value() && a2->task(t).has_value(); }));

    waitFor(SendMessageUseCase(engineOf(*b), [] { return QStringLiteral("0c9d8e7f-6a5b-4c3d-8e1f-2a3b4c5d6e7f"); }).call(t, "Shall we?"));
    const QString m = QStringLiteral("0c9d8e7f-6a5b-4c3d-8e1f-2a3b4c5d6e7f");
    // The sender's own row is stored at once, read.
    ASSERT_TRUE(message(*b, m));
    EXPECT_TRUE(message(*b, m)->isAuthorCurrentUser);
    EXPECT_EQ(message(*b, m)->read, true);

    ASSERT_TRUE(until([&] { return message(*a, m) && message(*a2, m); }));
    for (StandInTaskDevice* d : {a.get(), a2.get()}) {
        EXPECT_FALSE(message(*d, m)->isAuthorCurrentUser);
        EXPECT_EQ(message(*d, m)->read, false);
        EXPECT_EQ(message(*d, m)->authorId, b->user.userId);
        EXPECT_EQ(message(*d, m)->content, "Shall we?");
    }
    std::optional<BulkMessageData<std::int64_t>> counts;
    auto watching = messagesOf(*a2)->watchUnreadMessageCountsForTaskIds({t}).listen([&](const auto& c) { counts = c; });
    ASSERT_TRUE(until([&] { return counts.has_value(); }));
    EXPECT_EQ(counts->dataByTaskId.at(t), 1);

    // A reads the conversation on her first device; her second follows, Bob's row stays his.
    waitFor(MarkAllMessagesForTaskAsReadUseCase(engineOf(*a), messagesOf(*a)).call(t));
    EXPECT_EQ(message(*a, m)->read, true);
    ASSERT_TRUE(until([&] { return message(*a2, m)->read == true && pendingJobs(*a) == 0 && counts->dataByTaskId.at(t) == 0; }));
    EXPECT_EQ(message(*b, m)->read, true);
    // Nothing left unread: a second mark sends nothing.
    waitFor(MarkAllMessagesForTaskAsReadUseCase(engineOf(*a), messagesOf(*a)).call(t));
    EXPECT_EQ(pendingJobs(*a), 0);

    // Bob deletes his text message; it sends nothing to the attachments.
    waitFor(DeleteMessageUseCase(nullptr, engineOf(*b), messagesOf(*b)).call(t, m));
    EXPECT_FALSE(message(*b, m));
    ASSERT_TRUE(until([&] { return !message(*a, m) && !message(*a2, m); }));
    EXPECT_TRUE(b->errors->reports.empty());
    EXPECT_TRUE(a->errors->reports.empty());
}

// The feed's channel of the reader's device: the message sent by the use case becomes her
// "newMessage" entry, naming the task, the message, its author and its text.
TEST_F(MessageUseCasesRoad, AMessageSentOnASharedTaskBecomesTheReadersFeedEntry) {
    auto a = online("alice@example.com");
    auto b = online("bob@example.com");
    FeedChannelListener feed(a->socket, a->account, a->errors, a->database);
    waitFor(feed.join());
    const auto& entries = feed.entries;

    const QString t = QStringLiteral("7b2e4d6f-8a1c-4e3b-9d5f-6a7b8c9d0e1f");
    const QString m = QStringLiteral("1d2c3b4a-5f6e-4d7c-8b9a-0f1e2d3c4b5a");
    waitFor(a->engine->sendEvent(TaskEvent::created({.id = t, .title = "Talk it over"})));
    waitFor(a->engine->sendEvent(TaskEvent::individualAccessGranted({.id = t, .userUuid = b->user.userId})));
    ASSERT_TRUE(until([&] { return b->task(t).has_value(); }));
    waitFor(SendMessageUseCase(engineOf(*b), [m] { return m; }).call(t, "Shall we?"));

    ASSERT_TRUE(until([&] { return !entries.empty(); }));
    const auto* created = entries.front().as<UpdateEvent::Created>();
    ASSERT_NE(created, nullptr) << entries.front().toString().toStdString();
    EXPECT_EQ(created->type.kind(), UpdateType::Kind::newMessage);
    EXPECT_EQ(created->type.taskId(), t);
    EXPECT_EQ(created->type.messageId(), m);
    EXPECT_EQ(created->type.actorId(), b->user.userId);
    EXPECT_EQ(created->type.text(), "Shall we?");
    // Stored as the feed's engine stores it: one unread entry of Alice's.
    waitFor(feed.store(entries.front()));
    EXPECT_EQ(a->count("SELECT count(*) FROM updates"), 1);
    EXPECT_TRUE(a->errors->reports.empty());
    EXPECT_TRUE(b->errors->reports.empty());
}

}  // namespace
}  // namespace quillane::testing
