// The account's channel against the stand-in backend on 127.0.0.1.
#include "ui/quillane/business_logic/account/account_service.h"
#include "ui/quillane/business_logic/account/join_account_channel_forbidden_exception.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/utils/ulid.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

// One device of the signed-in user: its socket, account state and service.
struct AccountServiceDevice {
    // The service's initializer reads the socket and account members, so both must be declared,
    // and thus built, before it. The preferences live in memory, so two devices of the same user
    // share no state except through the server. The error recorder is passed in and may be shared
    // by several devices.
    AccountServiceDevice(const devserver::testing::DevServerProcess& server, const QString& token, const QString& userId,
                         std::shared_ptr<RecordingErrorReportingService> errors)
        : socket(devServerSocket(server, token, errors)),
          account(std::make_shared<ZynAccountRepository>(
              AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())))),
          service(socket, account, errors, std::make_shared<WebsocketErrorLogger>(errors)) {
        // Done in the constructor, so no test can join or send on a device that does not yet know
        // its account.
        account->setAccountId(userId);
    }
    std::shared_ptr<PhoenixQuillaneUserSocket> socket;
    std::shared_ptr<ZynAccountRepository> account;
    AccountService service;
};

// A fresh server runs for each test, with alice registered and one device connected to it. The
// device is declared after the server and so is destroyed before it.
class AccountServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed fatal assertion in SetUp keeps the test body from running, so the tests can use
        // alice and the device without checking them.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
        device = std::make_unique<AccountServiceDevice>(server, alice->token, alice->userId, errors);
        // Connected but not joined: joining is left to the tests, one of which needs a channel
        // that was never joined.
        waitFor(device->socket->connect());
    }
    // Runs the network until the task is done and hands on its result or its exception; the tests
    // that expect a throw depend on the latter.
    template <class T>
    T waitFor(QCoro::Task<T> task) {
        return kit::testing::awaitNetwork(std::move(task));
    }
    template <class Pred>
    bool until(Pred done) {
        return kit::testing::networkUntil(done);
    }
    // Carries neither account id nor sequence id. Events that come back from the service have
    // both.
    static AccountEvent profile(QString first) { return AccountEvent(AccountEvent::ProfileChanged{std::move(first), "L"}); }

    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    devserver::testing::DevServerProcess server;
    std::optional<devserver::testing::DevServerToken> alice;
    std::unique_ptr<AccountServiceDevice> device;
};

TEST_F(AccountServiceTest, APushIsAcknowledgedWithItsSequenceIdAndReachesTheOtherDevice) {
    waitFor(device->service.join());
    // Joining a channel that is already joined has to complete without an exception.
    waitFor(device->service.join());
    std::vector<AccountEvent> seen;
    auto watch = device->service.watchEvents().listen([&](const AccountEvent& e) { seen.push_back(e); });

    // Same token and user as the first device, but a socket of its own. It joins before the push
    // below, so the change can reach it live.
    AccountServiceDevice other(server, alice->token, alice->userId, errors);
    waitFor(other.socket->connect());
    waitFor(other.service.join());
    std::vector<AccountEvent> heard;
    auto otherWatch = other.service.watchEvents().listen([&](const AccountEvent& e) { heard.push_back(e); });

    EXPECT_EQ(waitFor(device->service.sendEvent(profile("Ada"), UlidGenerator::create())), EventResponse::success());
    // The sender does not get its own change back, just the sequence id it was given, while the
    // other device receives the whole change under the same id 1. The two arrive over separate
    // sockets, so both are waited for.
    ASSERT_TRUE(until([&] { return !seen.empty() && !heard.empty(); }));
    EXPECT_EQ(seen[0], AccountEvent(AccountEvent::SequenceIdChanged{}, alice->userId, 1));
    EXPECT_EQ(heard[0], AccountEvent(AccountEvent::ProfileChanged{"Ada", "L"}, alice->userId, 1));

    // Never pushed.
    EXPECT_EQ(waitFor(device->service.sendEvent(AccountEvent(AccountEvent::SequenceIdChanged{}, "", 3), UlidGenerator::create())),
              EventResponse::ignore());
    // The last two values do not survive the round trip: what is sent here with true and "de" is
    // fetched below with both absent. Appearance and the list setting do come back.
    const AccountSettings settings{Appearance::dark, true, true, QStringLiteral("de")};
    EXPECT_EQ(waitFor(other.service.sendEvent(AccountEvent(AccountEvent::SettingsChanged{settings}), UlidGenerator::create())),
              EventResponse::success());
    EXPECT_EQ(waitFor(other.service.sendEvent(AccountEvent(AccountEvent::BannerDismissed{"welcome"}), UlidGenerator::create())),
              EventResponse::success());

    // What the server holds after sequence id 1, mapped and carrying the account id.
    const auto fetched = waitFor(device->service.requestEvents({EventReference{alice->userId, 1}}));
    // The reference is exclusive: asking from sequence id 1 returns 2 and 3. That these are the
    // next numbers also shows that the ignored event above used none.
    ASSERT_EQ(fetched.size(), 2u);
    EXPECT_EQ(fetched[0], AccountEvent(AccountEvent::SettingsChanged{{Appearance::dark, true, std::nullopt, std::nullopt}},
                                       alice->userId, 2));
    EXPECT_EQ(fetched[1], AccountEvent(AccountEvent::BannerDismissed{"welcome"}, alice->userId, 3));
    // Asked for from the start, the account arrives as one snapshot of all that.
    const auto whole = waitFor(device->service.requestEvents({}));
    // The snapshot carries the id of the last event folded into it, so a device that applies it
    // can go on from 3.
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0], AccountEvent(AccountEvent::Snapshot{"Ada", "L", QString(), {Appearance::dark, true, std::nullopt, std::nullopt}, {"welcome"}},
                                     alice->userId, 3));
}

TEST_F(AccountServiceTest, ErrorRepliesDiscardIgnoreOrRetry) {
    waitFor(device->service.join());
    // 404 and 422 give the event up, 409 ignores the reply, and 408 and 500 ask for another
    // attempt.
    const struct {
        int status;
        EventResponse response;
    } cases[] = {{404, EventResponse::discard(404)}, {422, EventResponse::discard(422)}, {409, EventResponse::ignore()},
                 {408, EventResponse::retry(QString())}, {500, EventResponse::retry(QString())}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        server.control(QStringLiteral("fault"), {{"action", "error"}, {"status", c.status}, {"kind", "account"}, {"event", "Event"}});
        const auto response = waitFor(device->service.sendEvent(profile("x"), UlidGenerator::create()));
        // The index tells which kind of response came back and leaves its content out, so a retry
        // with any text matches the empty one in the table.
        EXPECT_EQ(response.value().index(), c.response.value().index());
    }
    // Every error reply was reported before it was mapped.
    EXPECT_GE(errors->breadcrumbs.size() + errors->reports.size(), std::size(cases));
}

TEST_F(AccountServiceTest, AForbiddenJoinRaisesItsOwnExceptionAndOtherRefusalsPassThrough) {
    server.control(QStringLiteral("join-fault"), {{"kind", "account"}, {"payload", {{"status", 403}, {"detail", "account removed"}}}});
    try {
        waitFor(device->service.join());
        // Reached when the join returns normally. An exception of another type is not caught below
        // and fails the test as well.
        ADD_FAILURE() << "a refused join succeeded";
    } catch (const JoinAccountChannelForbiddenException& e) {
        EXPECT_EQ(e.detail(), "account removed");
        EXPECT_EQ(e.toString(), "JoinAccountChannelForbiddenException{detail: account removed}");
    }
    ASSERT_FALSE(errors->reports.empty());
    EXPECT_TRUE(errors->reports.back().exception.startsWith("JoinAccountChannelForbiddenException"));

    // Leaving must also work after a join that was refused; it clears the way for a new attempt.
    waitFor(device->service.leave());
    server.control(QStringLiteral("join-fault"), {{"kind", "account"}, {"payload", {{"status", 500}, {"detail", "busy"}}}});
    EXPECT_THROW(waitFor(device->service.join()), FailedToJoinChannelException);
    waitFor(device->service.leave());
    // No call lifts the fault, yet this join succeeds: an armed refusal is used up by the join it
    // hits. The send after it proves that the channel really works again.
    waitFor(device->service.join());
    EXPECT_EQ(waitFor(device->service.sendEvent(profile("again"), UlidGenerator::create())), EventResponse::success());
}

TEST_F(AccountServiceTest, AfterLeaveNothingIsFetchedAndSendsRetry) {
    EXPECT_THROW(waitFor(device->service.requestEvents({})), RequestEventsFailedChannelNotJoined);
    waitFor(device->service.join());
    waitFor(device->service.leave());
    // Leaving twice must be as harmless as joining twice.
    waitFor(device->service.leave());
    EXPECT_THROW(waitFor(device->service.requestEvents({})), RequestEventsFailedChannelNotJoined);
    // Unlike a request, a send without a channel does not throw. It answers with a retry, so the
    // event is not lost to the caller.
    const auto response = waitFor(device->service.sendEvent(profile("late"), UlidGenerator::create()));
    ASSERT_TRUE(std::holds_alternative<EventResponse::Retry>(response.value()));
}

}  // namespace
}  // namespace quillane::testing
