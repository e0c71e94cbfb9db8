// The teams channel of two devices of one user against the stand-in backend on 127.0.0.1.
#include "ui/quillane/business_logic/teams/teams_service.h"

#include "devserver/testing/dev_server_process.h"
#include "ui/quillane/business_logic/account/testing/channel_test_device.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/utils/ulid.h"

#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

// One device: its socket, database, teams rows and service.
struct TeamsServiceDevice : ChannelTestDevice {
    // The base is built first, because the initialisers here use its database, socket and account.
    // The deleter gets a callback that finishes at once without doing anything.
    TeamsServiceDevice(const devserver::testing::DevServerProcess& server, const devserver::testing::DevServerToken& token,
                       std::shared_ptr<RecordingErrorReportingService> errors)
        : ChannelTestDevice(server, token, errors),
          teams(std::make_shared<ZynTeamsRepository>(*database)),
          deleter(std::make_shared<TeamDeleter>(std::make_shared<EventConsistencyChecker>(), teams,
                                                [](QString) -> QCoro::Task<> { co_return; })),
          service(socket, deleter, account, errors, std::make_shared<WebsocketErrorLogger>(errors)) {}
    // Members are constructed in the order they are declared, whatever the initialiser list says.
    // The deleter takes teams and the service takes the deleter, so moving one up would read a
    // member not yet constructed.
    std::shared_ptr<ZynTeamsRepository> teams;
    std::shared_ptr<TeamDeleter> deleter;
    TeamsService service;
};

class TeamsServiceTest : public ::testing::Test {
protected:
    // Both devices use alice's token, so they are one user to the backend. Their sockets are
    // connected here, but joining the channel is left to each test.
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        alice = server.mintToken(QStringLiteral("alice@example.com"));
        bob = server.mintToken(QStringLiteral("bob@example.com"));
        // Must come before the tokens are dereferenced below; a fatal failure here also keeps the
        // test body from running.
        ASSERT_TRUE(alice && bob);
        first = std::make_unique<TeamsServiceDevice>(server, *alice, errors);
        second = std::make_unique<TeamsServiceDevice>(server, *alice, errors);
        waitFor(first->socket->connect());
        waitFor(second->socket->connect());
    }
    template <class T>
    T waitFor(QCoro::Task<T> task) {
        // Brings a coroutine to its result for test bodies that are not coroutines themselves. The
        // task has to be moved, as it cannot be copied.
        return kit::testing::awaitNetwork(std::move(task));
    }
    // Each call makes a new ULID, so sending an equal event twice still counts as two sends.
    EventResponse send(TeamsServiceDevice& device, TeamEvent event) { return waitFor(device.service.sendEvent(std::move(event), UlidGenerator::create())); }

    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    // Declared before the devices, so it is destroyed after them and their sockets never outlive
    // the server.
    devserver::testing::DevServerProcess server;
    std::optional<devserver::testing::DevServerToken> alice;
    std::optional<devserver::testing::DevServerToken> bob;
    std::unique_ptr<TeamsServiceDevice> first;
    std::unique_ptr<TeamsServiceDevice> second;
};

TEST_F(TeamsServiceTest, APushIsAcknowledgedAndHeardByTheOtherDeviceAndFetchedAgain) {
    waitFor(first->service.join());
    // Joining again on a joined channel must simply complete.
    waitFor(first->service.join());
    waitFor(second->service.join());
    std::vector<TeamEvent> acknowledged;
    std::vector<TeamEvent> heard;
    // The vectors are declared before the subscriptions that write to them, so they are destroyed
    // later.
    const auto mine = first->service.watchEvents().listen([&](const TeamEvent& e) { acknowledged.push_back(e); });
    const auto theirs = second->service.watchEvents().listen([&](const TeamEvent& e) { heard.push_back(e); });

    const QString team = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The third argument, the sequence id, is left empty; the 1 expected below is given by the
    // backend.
    const TeamEvent created(TeamEvent::Created{"Team", {bob->userId}, "", ""}, team, std::nullopt, zyn::UtcDateTime::now(), std::nullopt,
                            alice->userId);
    EXPECT_EQ(send(*first, created), EventResponse::success());
    // The push's answer and the events arrive separately, so both lists are awaited before front()
    // is called on them.
    ASSERT_TRUE(kit::testing::networkUntil([&] { return !acknowledged.empty() && !heard.empty(); }));
    // The sender gets only the number for its event, not its own Created back.
    EXPECT_EQ(acknowledged.front(), TeamEvent(TeamEvent::SequenceIdChanged{}, team, 1));
    ASSERT_NE(heard.front().as<TeamEvent::Created>(), nullptr);
    // Payloads are compared instead of whole events, because the sent one has no sequence id and
    // the heard one has 1.
    EXPECT_EQ(*heard.front().as<TeamEvent::Created>(), *created.as<TeamEvent::Created>());
    EXPECT_EQ(heard.front().sequenceId(), 1);
    EXPECT_EQ(heard.front().actorId(), alice->userId);
    // A listener that comes later in the same join still hears the acknowledgement.
    std::vector<TeamEvent> late;
    const auto later = first->service.watchEvents().listen([&](const TeamEvent& e) { late.push_back(e); });
    ASSERT_TRUE(kit::testing::networkUntil([&] { return !late.empty(); }));
    EXPECT_EQ(late.front(), acknowledged.front());

    // Never sent: snapshots and sequence notes.
    EXPECT_EQ(send(*first, TeamEvent(TeamEvent::SequenceIdChanged{}, team, 1)), EventResponse::ignore());
    // The missed history of the team comes back as its events.
    const std::vector<EventReference> references{{team, std::nullopt}};
    const auto fetched = waitFor(second->service.requestEvents(references));
    ASSERT_FALSE(fetched.empty());
    // Only the last event is checked, so others may precede it.
    EXPECT_NE(fetched.back().as<TeamEvent::Created>(), nullptr);

    // Someone outside a team may not rename it: the refusal is discarded.
    const QString solo = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Bob is a member of the first team, so the refusal needs a second one with an empty member
    // list.
    EXPECT_EQ(send(*first, TeamEvent(TeamEvent::Created{"Solo", {}, "", ""}, solo, std::nullopt, zyn::UtcDateTime::now(), std::nullopt,
                                     alice->userId)),
              EventResponse::success());
    TeamsServiceDevice other(server, *bob, errors);
    waitFor(other.socket->connect());
    waitFor(other.service.join());
    const EventResponse refused =
        send(other, TeamEvent(TeamEvent::NameChanged{"Taken"}, solo, std::nullopt, zyn::UtcDateTime::now(), std::nullopt, bob->userId));
    // A 403 must come back as a discard that keeps the status, not as a thrown error.
    EXPECT_EQ(refused, EventResponse::discard(403)) << refused.toString().toStdString();
}

TEST_F(TeamsServiceTest, ARefusedJoinFailsAndTheNextJoinTriesAgain) {
    // Even an empty list of references throws before a join: the channel's state decides, not the
    // work asked for.
    EXPECT_THROW(waitFor(first->service.requestEvents({})), RequestEventsFailedChannelNotJoined);
    // The fault has to be set before the join it spoils. It is used up by that join, as the later
    // one on the same service succeeds.
    server.control(QStringLiteral("join-fault"), {{"kind", "teams"}, {"payload", {{"status", 500}, {"detail", "busy"}}}});
    EXPECT_THROW(waitFor(first->service.join()), FailedToJoinChannelException);
    // The failed join must leave the service unjoined, so watching throws at the call itself.
    EXPECT_ANY_THROW(first->service.watchEvents());
    waitFor(first->service.join());
    EXPECT_NO_THROW(first->service.watchEvents());
    waitFor(first->service.leave());
    // Leaving a channel already left must complete too.
    waitFor(first->service.leave());
    // The refused join reached its caller as an exception, so it must not be reported a second
    // time.
    EXPECT_TRUE(errors->reports.empty());
}

}  // namespace
}  // namespace quillane::testing
