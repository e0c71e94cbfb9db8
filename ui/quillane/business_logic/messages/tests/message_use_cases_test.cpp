// The conversation's use cases over recording sync engines (what each sends, in which order, and
// where a failure stops it), and the conversation's watch over a real database file.
#include "ui/quillane/business_logic/messages/use_cases/message_use_cases.h"

#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/tasks/testing/recording_task_sync_engine.h"
#include "ui/quillane/business_logic/users/users_repository.h"

#include "kit/async/wait.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/zyn_database.h"

#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

// The attachment engine's sends, written to the same log as the task engine's.
class RecordingAttachmentSyncEngine final : public SyncEngine<AttachmentEvent> {
public:
    // Takes a share of the caller's log instead of keeping its own, so that sends through both
    // engines land in one list and their relative order can be compared.
    explicit RecordingAttachmentSyncEngine(std::shared_ptr<std::vector<QString>> log) : log_(std::move(log)) {}
    kit::Stream<SyncingStatus> syncingStatus() override { return kit::Stream<SyncingStatus>::never(); }
    QCoro::Task<> sendEvent(AttachmentEvent event, std::optional<QString>) override {
        log_->push_back(event.toString());
        co_return;
    }
    QCoro::Task<> sendSynchronousEvent(AttachmentEvent event, std::optional<QString>) override {
        // The prefix keeps the two ways of sending apart: an event sent synchronously by mistake
        // would not match the plain text a test expects.
        log_->push_back(QStringLiteral("synchronous ") + event.toString());
        co_return;
    }
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<AttachmentEvent>> requestSyncEvents() override { co_return std::vector<AttachmentEvent>{}; }
    QCoro::Task<> handleSyncEvents(std::vector<AttachmentEvent>) override { co_return; }
    void resetSyncingStatus() override {}

private:
    std::shared_ptr<std::vector<QString>> log_;
};

// Drives the task to its end on the test's thread and hands back its result. A failure inside the
// task comes out of this call as an exception, which the EXPECT_THROW checks rely on.
template <class T>
T run(QCoro::Task<T> task) {
    return kit::runPostedUntilDone(std::move(task));
}

// Runs the posted work until `done` holds (at most a thousand rounds, never waiting for time).
template <class Pred>
bool until(Pred done) {
    // The condition is tested before each round, so one that already holds runs no work, and once
    // more after the loop, so it must bear being called repeatedly.
    for (int round = 0; round < 1000 && !done(); ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return done();
}

// Each test gets a fresh fixture: a real database file for the rows, and recording engines that
// only note what they are sent. An event sent here therefore leaves the stored rows as they were.
class MessageUseCasesTest : public ::testing::Test {
protected:
    MessageUseCasesTest() {
        database.sql();
        account->setAccountId(QStringLiteral("me"));
        tasks->apply = [this](const TaskEvent& event) -> QCoro::Task<> {
            // Logged before the failure is thrown, so the event that fails is still in the log as
            // its last entry. Only a read event for the message named by failOn fails.
            log->push_back(event.toString());
            if (failOn && event.as<TaskEvent::MessageRead>() && event.as<TaskEvent::MessageRead>()->messageId == *failOn) {
                throw kit::StateError(QStringLiteral("offline"));
            }
            co_return;
        };
    }

    void store(const QString& id, const QString& author, std::optional<bool> read, std::optional<QString> attachmentId = std::nullopt,
               int minute = 0) {
        rows::Message m;
        m.uuid = id;
        m.taskId = QStringLiteral("t1");
        m.authorId = author;
        // "me" is the account id set in the constructor, so the flag agrees with the signed-in
        // user at the time of storing.
        m.isAuthorCurrentUser = author == QLatin1String("me");
        m.createdAt = zyn::UtcDateTime(2026, 12, 17, 9, minute);
        m.content = QStringLiteral("text of ") + id;
        m.read = read;
        // The presence of the optional decides, not its text: an attachment id that is present but
        // empty still makes an audio message.
        m.messageType = attachmentId ? MessageType::audio : MessageType::text;
        m.attachmentId = std::move(attachmentId);
        run(messages->insertMessage(m));
    }

    QTemporaryDir dir;
    // Declared after the directory, whose path it needs, and so destroyed before the directory is
    // removed. The repositories below are built on this object and have to stay below it.
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<MessagesRepository> messages = std::make_shared<ZynDatabaseMessagesRepository>(&database);
    std::shared_ptr<ZynDatabaseUsersRepository> users = std::make_shared<ZynDatabaseUsersRepository>(database);
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    std::shared_ptr<std::vector<QString>> log = std::make_shared<std::vector<QString>>();
    std::shared_ptr<RecordingTaskSyncEngine> tasks = std::make_shared<RecordingTaskSyncEngine>();
    // Handed the same log the task engine's hook writes to, so the log must be declared above.
    std::shared_ptr<RecordingAttachmentSyncEngine> attachments = std::make_shared<RecordingAttachmentSyncEngine>(log);
    std::optional<QString> failOn;
};

TEST_F(MessageUseCasesTest, DeletingAMessageTakesItsRecordingWithItInOrder) {
    const QString origin = QStringLiteral("message deleted");
    const auto deleted = TaskEvent::messageDeleted({.id = "t1", .messageId = "m1"}).toString();
    struct Case {
        const char* name;
        std::optional<QString> attachmentId;
        std::vector<QString> sent;
    };
    // The audio message sends three events: the message's deletion and the attachment's removal
    // from the task, then the attachment's own deletion through the other engine. The last two
    // carry the origin text. An empty attachment id counts as none, so only the first is sent.
    const Case cases[] = {
        {"a text message", std::nullopt, {deleted}},
        {"an empty attachment id", QString(), {deleted}},
        {"an audio message",
         QStringLiteral("a1"),
         {deleted, TaskEvent::attachmentRemoved({.id = "t1", .origin = origin, .attachmentId = "a1"}).toString(),
          AttachmentEvent(AttachmentEvent::Deleted{}, "a1", std::nullopt, std::nullopt, origin).toString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        store("m1", "me", true, c.attachmentId);
        run(DeleteMessageUseCase(attachments, tasks, messages).call("t1", "m1"));
        EXPECT_EQ(*log, c.sent);
        // The row goes with the engine's handler, which the recording engine does not run.
        run(messages->deleteMessage("m1"));
    }

    log->clear();
    // No row has this id: the use case throws before anything is sent to either engine.
    EXPECT_THROW(run(DeleteMessageUseCase(attachments, tasks, messages).call("t1", "gone")), kit::StateError);
    EXPECT_TRUE(log->empty());
}

TEST_F(MessageUseCasesTest, MarkingATaskReadSendsOneEventPerUnreadMessageUntilOneFails) {
    MarkAllMessagesForTaskAsReadUseCase mark(tasks, messages);
    run(mark.call("t1"));
    EXPECT_TRUE(log->empty());

    // Three unread messages, then one already read and one of the user's own, also read. Only the
    // first three should produce events.
    store("m1", "bob", false);
    store("m2", "bob", false);
    store("m3", "bob", false);
    store("m4", "bob", true);
    store("m5", "me", true);
    run(mark.call("t1"));
    const auto read = [](const char* id) { return TaskEvent::messageRead({.id = "t1", .messageId = id}).toString(); };
    EXPECT_EQ(*log, (std::vector<QString>{read("m1"), read("m2"), read("m3")}));

    log->clear();
    // The first run changed no rows, so m1 to m3 are unread again here. m1 goes through, m2 is
    // logged and fails, and m3 is never sent.
    failOn = QStringLiteral("m2");
    EXPECT_THROW(run(mark.call("t1")), kit::StateError);
    EXPECT_EQ(*log, (std::vector<QString>{read("m1"), read("m2")}));
}

TEST_F(MessageUseCasesTest, SendingAndDismissingMakeTheirTaskEvents) {
    run(SendMessageUseCase(tasks, [] { return QStringLiteral("m9"); }).call("t1", "Look @bob", QStringList{"bob"}));
    // Without an id generator the use case makes its own id, checked below to be a random UUID.
    run(SendMessageUseCase(tasks).call("t1", "Plain"));
    run(DismissInteractiveMessageUseCase(tasks).call("t1", "m3", "removeDueDate"));
    ASSERT_EQ(tasks->sent.size(), 3u);
    EXPECT_EQ(tasks->sent[0].event, TaskEvent::messageCreated({.id = "t1", .messageId = "m9", .text = "Look @bob", .mentionedIds = QStringList{"bob"}}));
    const auto* plain = tasks->sent[1].event.as<TaskEvent::MessageCreated>();
    ASSERT_TRUE(plain);
    EXPECT_EQ(QUuid::fromString(plain->messageId).version(), QUuid::Random);
    // The id differs on every run, so it is taken from the sent event itself; the comparison then
    // covers the remaining fields, including that no mentions were added.
    EXPECT_EQ(tasks->sent[1].event, TaskEvent::messageCreated({.id = "t1", .messageId = plain->messageId, .text = "Plain"}));
    EXPECT_EQ(tasks->sent[2].event, TaskEvent::interactiveMessageDismissed({.id = "t1", .messageId = "m3", .choice = "removeDueDate"}));
    for (const auto& s : tasks->sent) EXPECT_FALSE(s.synchronous);
}

TEST_F(MessageUseCasesTest, TheConversationNamesItsAuthorsAndShowsAnEmptyReadAsUnread) {
    User bob;
    bob.id = QStringLiteral("bob");
    // The stray spaces around the names must be gone from the display name, which is expected as
    // "Bob Stone".
    bob.firstName = QStringLiteral(" Bob");
    bob.lastName = QStringLiteral("Stone ");
    bob.photoUrl = QStringLiteral("https://example.com/bob.png");
    run(users->upsert(bob));
    store("m1", "bob", false, std::nullopt, 1);
    // No user is stored for this author, so the message is still shown, with an empty display name
    // and no photo.
    store("m2", "ghost", false, QStringLiteral("a7"), 2);
    // A row written before the read flag had its default.
    database.sql().execute(QStringLiteral("UPDATE messages SET read = NULL WHERE uuid = 'm2'"));

    std::vector<std::vector<ChatMessage>> shown;
    // The use case is a temporary, gone at the end of this statement, so the stream it returns
    // must go on working without it. Every list it delivers is kept, the newest last.
    auto sub = WatchMessagesForTaskIdUseCase(messages, users, account).call("t1").listen([&](const auto& list) { shown.push_back(list); });
    ASSERT_TRUE(until([&] { return !shown.empty(); }));
    ASSERT_EQ(shown.back().size(), 2u);
    // Looked up by id, so the order in which the conversation lists its messages is not checked
    // here.
    std::map<QString, QString> byId;
    for (const auto& m : shown.back()) byId[m.id] = m.toString();
    EXPECT_EQ(byId["m1"],
              "ChatMessage(id: m1, message: text of m1, displayName: Bob Stone, createdAt: " + rowvalue::text(DateTime(zyn::UtcDateTime(2026, 12, 17, 9, 1))) +
                  ", authorId: bob, isAuthorCurrentUser: false, messageType: MessageType.text, read: false, "
                  "photoUrl: https://example.com/bob.png, attachmentId: null, metadata: null, mediaUrl: null)");
    EXPECT_EQ(byId["m2"],
              "ChatMessage(id: m2, message: text of m2, displayName: , createdAt: " + rowvalue::text(DateTime(zyn::UtcDateTime(2026, 12, 17, 9, 2))) +
                  ", authorId: ghost, isAuthorCurrentUser: false, messageType: MessageType.audio, read: false, "
                  "photoUrl: null, attachmentId: a7, metadata: null, mediaUrl: null)");

    // The signed-in account is the one read when the watch started.
    store("m3", "me", true, std::nullopt, 3);
    account->setAccountId(QStringLiteral("bob"));
    ASSERT_TRUE(until([&] { return shown.back().size() == 3; }));
    // With the account id now "bob", m3 still counts as the user's own and Bob's m1 still does
    // not.
    for (const auto& m : shown.back()) EXPECT_EQ(m.isAuthorCurrentUser, m.authorId == QLatin1String("me")) << m.toString().toStdString();
}

}  // namespace
}  // namespace quillane::testing
