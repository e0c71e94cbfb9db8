// The feed's channel of two users against the stand-in backend on 127.0.0.1: Alice's chat
// message on a task shared with Bob becomes Bob's feed entry; Bob's marks reach his other device.
#include "ui/quillane/business_logic/updates/updates_service.h"

#include "devserver/testing/dev_server_process.h"
#include "ui/quillane/business_logic/account/testing/channel_test_device.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/updates/update_sync_parts.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/utils/ulid.h"

#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

// One signed-in device with its own repository, deleter and service for the feed, built on the
// socket, database and account that ChannelTestDevice sets up.
struct UpdatesServiceDevice : ChannelTestDevice {
    UpdatesServiceDevice(const devserver::testing::DevServerProcess& server, const devserver::testing::DevServerToken& token,
                         std::shared_ptr<RecordingErrorReportingService> errors)
        : ChannelTestDevice(server, token, errors),
          updates(std::make_shared<ZynDatabaseUpdatesRepository>(*database)),
          deleter(std::make_shared<UpdateDeleter>(std::make_shared<EventConsistencyChecker>(), updates)),
          service(socket, deleter, account, errors, std::make_shared<WebsocketErrorLogger>(errors)) {}
    // C++ initializes members in declaration order, and each of these three is read by the
    // initializer of the next, so they must stay in this order.
    std::shared_ptr<ZynDatabaseUpdatesRepository> updates;
    std::shared_ptr<UpdateDeleter> deleter;
    UpdatesService service;
};

// Each test gets a fresh server with one device for Alice and two for Bob. Bob's devices share one
// token, so the server sees the same user twice.
class UpdatesServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs against
        // a server that did not start.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        alice = server.mintToken(QStringLiteral("alice@example.com"));
        bob = server.mintToken(QStringLiteral("bob@example.com"));
        // Both tokens are optionals dereferenced just below, so this has to stop SetUp when either
        // is empty.
        ASSERT_TRUE(alice && bob);
        aliceDevice = std::make_unique<UpdatesServiceDevice>(server, *alice, errors);
        bobDevice = std::make_unique<UpdatesServiceDevice>(server, *bob, errors);
        bobOther = std::make_unique<UpdatesServiceDevice>(server, *bob, errors);
        // Only the sockets are connected here. No updates channel is joined, which the second test
        // depends on.
        for (auto* device : {aliceDevice.get(), bobDevice.get(), bobOther.get()}) waitFor(device->socket->connect());
    }
    // Turns a coroutine into a plain call. An exception thrown inside the task reaches the caller,
    // which is what lets EXPECT_THROW wrap it.
    template <class T>
    T waitFor(QCoro::Task<T> task) {
        return kit::testing::awaitNetwork(std::move(task));
    }
    // Each send gets a new ULID, so sending the same event twice makes two distinct sends.
    EventResponse send(UpdatesServiceDevice& device, UpdateEvent event) { return waitFor(device.service.sendEvent(std::move(event), UlidGenerator::create())); }

    // Alice makes a task, shares it with Bob and writes in its chat, on her tasks channel.
    void aliceWritesToBob(const std::string& task, const std::string& message, const std::string& text) {
        auto tasks = aliceDevice->socket->channel(QStringLiteral("tasks:") + alice->userId);
        // The channel is joined before the pushes below, which go out on it.
        waitFor(tasks->join());
        // All three events name the same task uuid but carry their own ulid.
        const kit::Json created{{"uuid", task}, {"ulid", UlidGenerator::create().toStdString()},
                                {"taskCreated", {{"title", "Together"}, {"seen", "UNSEEN"}}}};
        const kit::Json granted{{"uuid", task}, {"ulid", UlidGenerator::create().toStdString()},
                                {"taskAccessGranted", {{"userUuid", bob->userId.toStdString()}}}};
        const kit::Json written{{"uuid", task}, {"ulid", UlidGenerator::create().toStdString()},
                                {"messageCreated", {{"uuid", message}, {"text", text}, {"authorUuid", alice->userId.toStdString()}}}};
        // The order matters: the task exists before it is shared, and Bob has access before the
        // message is written. Each push is acknowledged before the next goes out. ASSERT_TRUE
        // needs the function to return void.
        for (const auto& event : {created, granted, written})
            ASSERT_TRUE(std::holds_alternative<QuillaneChannelPushResponseSuccess>(waitFor(tasks->push("TaskEvent", event))));
    }

    // One recorder serves all three devices, so a single check covers whatever any of them
    // reports.
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    // Declared before the devices, so it is destroyed after them and they never outlive their
    // server.
    devserver::testing::DevServerProcess server;
    std::optional<devserver::testing::DevServerToken> alice;
    std::optional<devserver::testing::DevServerToken> bob;
    std::unique_ptr<UpdatesServiceDevice> aliceDevice;
    std::unique_ptr<UpdatesServiceDevice> bobDevice;
    std::unique_ptr<UpdatesServiceDevice> bobOther;
};

TEST_F(UpdatesServiceTest, AChatMessageBecomesAFeedEntryAndAMarkReachesTheOtherDevice) {
    waitFor(bobDevice->service.join());
    // Joining a channel that is already joined must complete without throwing.
    waitFor(bobDevice->service.join());
    waitFor(bobOther->service.join());
    // Both vectors are declared before the listeners that capture them by reference, so they are
    // destroyed after the subscriptions.
    std::vector<UpdateEvent> mine;
    std::vector<UpdateEvent> theirs;
    const auto a = bobDevice->service.watchEvents().listen([&](const UpdateEvent& e) { mine.push_back(e); });
    const auto b = bobOther->service.watchEvents().listen([&](const UpdateEvent& e) { theirs.push_back(e); });

    const std::string task = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const std::string message = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    aliceWritesToBob(task, message, "Shall we?");
    // Waits for both lists, because front() is called on each of them below and is undefined on an
    // empty vector.
    ASSERT_TRUE(kit::testing::networkUntil([&] { return !mine.empty() && !theirs.empty(); }));
    const auto* created = mine.front().as<UpdateEvent::Created>();
    ASSERT_NE(created, nullptr) << mine.front().toString().toStdString();
    EXPECT_EQ(created->type.kind(), UpdateType::Kind::newMessage);
    EXPECT_EQ(created->type.taskId(), QString::fromStdString(task));
    EXPECT_EQ(created->type.messageId(), QString::fromStdString(message));
    EXPECT_EQ(created->type.actorId(), alice->userId);
    EXPECT_EQ(created->type.text(), "Shall we?");
    // Numbering is per entry: creation takes 1 here, the read mark takes 2 and the deletion takes
    // 3 further down.
    EXPECT_EQ(mine.front().sequenceId(), 1);
    ASSERT_TRUE(mine.front().timestamp());
    // Copied out, because mine is cleared later while the id is still needed.
    const QString entry = mine.front().id();
    // Equality covers id, origin, sequence id, timestamp and type, so both devices must have
    // received the same event in full.
    EXPECT_EQ(theirs.front(), mine.front());

    // Stored by the handler as the engine would.
    const UpdateEventHandler handler(bobDevice->updates, bobDevice->deleter);
    waitFor(handler.call(mine.front()));

    // Never sent: new entries and sequence notes.
    EXPECT_EQ(send(*bobDevice, mine.front()), EventResponse::ignore());
    EXPECT_EQ(send(*bobDevice, UpdateEvent(UpdateEvent::SequenceIdChanged{}, entry, 1)), EventResponse::ignore());

    // Bob reads it on one device: acknowledged with the next sequence id, heard on the other.
    mine.clear();
    theirs.clear();
    // The mark leaves without a sequence id or timestamp; only its origin is set. The number 2
    // seen below is given by the server.
    EXPECT_EQ(send(*bobDevice, UpdateEvent(UpdateEvent::Read{}, entry, std::nullopt, std::nullopt, QStringLiteral("feed"))),
              EventResponse::success());
    ASSERT_TRUE(kit::testing::networkUntil([&] { return !mine.empty() && !theirs.empty(); }));
    // The sender does not hear its own Read back, only the new number for it. This comparison also
    // requires an empty origin and timestamp.
    EXPECT_EQ(mine.front(), UpdateEvent(UpdateEvent::SequenceIdChanged{}, entry, 2));
    ASSERT_NE(theirs.front().as<UpdateEvent::Read>(), nullptr) << theirs.front().toString().toStdString();
    EXPECT_EQ(theirs.front().sequenceId(), 2);
    // Applying the note moves the stored row from sequence id 1 to 2 and must not add a second
    // row.
    waitFor(handler.call(mine.front()));
    const auto stored = bobDevice->database->select(queries::selectUpdates);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].integer("sequence_id"), 2);

    // The missed history comes back by reference; an unknown reference only with extend.
    const auto references = waitFor(bobDevice->updates->getAllUpdatesReferences());
    // A reference with an id but no sequence id asks for the entry's whole history, which comes
    // back oldest first: the creation at the front, the read at the back.
    const std::vector<EventReference> none{{entry, std::nullopt}};
    const auto fetched = waitFor(bobOther->service.requestEvents(none));
    ASSERT_FALSE(fetched.empty());
    EXPECT_NE(fetched.front().as<UpdateEvent::Created>(), nullptr);
    EXPECT_NE(fetched.back().as<UpdateEvent::Read>(), nullptr);
    EXPECT_EQ(references.size(), 1u);

    // A deletion comes back to its sender as the deletion itself with its sequence id, so that an
    // entry its device fetched again before the server took the deletion is deleted once more.
    mine.clear();
    theirs.clear();
    EXPECT_EQ(send(*bobDevice, UpdateEvent(UpdateEvent::DeletedPermanently{}, entry)), EventResponse::success());
    ASSERT_TRUE(kit::testing::networkUntil([&] { return !mine.empty() && !theirs.empty(); }));
    // After creation (1) and read (2), the deletion is number 3.
    EXPECT_EQ(mine.front(), UpdateEvent(UpdateEvent::DeletedPermanently{}, entry, 3));
    EXPECT_NE(theirs.front().as<UpdateEvent::DeletedPermanently>(), nullptr) << theirs.front().toString().toStdString();
    waitFor(handler.call(mine.front()));
    EXPECT_TRUE(bobDevice->database->select(queries::selectUpdates).empty());
}

// Walks one service through its states: not joined, refused, joined, left. The order is essential,
// as the first checks hold only before a join succeeds.
TEST_F(UpdatesServiceTest, ARefusedJoinFailsAndTheNextJoinTriesAgain) {
    // Throws even for an empty list of references, so the missing join is noticed before the
    // request is looked at.
    EXPECT_THROW(waitFor(bobDevice->service.requestEvents({})), RequestEventsFailedChannelNotJoined);
    // A mark before any join is retried, not lost.
    EXPECT_TRUE(std::holds_alternative<EventResponse::Retry>(send(*bobDevice, UpdateEvent(UpdateEvent::Read{}, "u")).value()));
    // The fault hits one join only: the next join succeeds without anything being reset.
    server.control(QStringLiteral("join-fault"), {{"kind", "updates"}, {"payload", {{"status", 500}, {"detail", "busy"}}}});
    EXPECT_THROW(waitFor(bobDevice->service.join()), FailedToJoinChannelException);
    // A refused join leaves no stream to watch, so this throws until a later join succeeds.
    EXPECT_ANY_THROW(bobDevice->service.watchEvents());
    waitFor(bobDevice->service.join());
    EXPECT_NO_THROW(bobDevice->service.watchEvents());
    waitFor(bobDevice->service.leave());
    // Leaving a second time must complete without throwing.
    waitFor(bobDevice->service.leave());
    // The refused join reaches the caller as an exception and is not also sent to error reporting.
    EXPECT_TRUE(errors->reports.empty());
}

}  // namespace
}  // namespace quillane::testing
