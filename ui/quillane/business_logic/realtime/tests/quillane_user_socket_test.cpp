// The user socket against the stand-in backend on 127.0.0.1, its connect parameters gathered by
// the real use case for every attempt.
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"

#include "devserver/testing/dev_server_process.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "kit/async/fake_clock.h"
#include "kit/http/testing/await_network.h"
#include "kit/phoenix/tests/wait_until.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/realtime/testing/socket_params_sources.h"

#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;
using kit::testing::waitUntil;

struct UserSocketAgainstDevServer : ::testing::Test {
    devserver::testing::DevServerProcess server;
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    SocketParamsSources sources;
    std::optional<devserver::testing::DevServerToken> alice;
    std::unique_ptr<PhoenixQuillaneUserSocket> socket;
    std::vector<SocketConnectionStatus> statuses;
    kit::Subscription statusWatch;

    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
        const QUrl endpoint = realtimeEndpointOf(server);
        socket = std::make_unique<PhoenixQuillaneUserSocket>(endpoint, sources.useCase(errors), errors);
        statusWatch = socket->connectionStateChanges().listen([this](SocketConnectionStatus s) { statuses.push_back(s); });
    }
    int failedAttempts() const {
        return int(std::count_if(errors->breadcrumbs.begin(), errors->breadcrumbs.end(), [](const Breadcrumb& crumb) {
            return crumb.message && crumb.message->startsWith(QStringLiteral("An error occurred with the connection to Veltra."));
        }));
    }
    // Drops the user's sockets on the stand-in; how many there were.
    int dropSocketsOf(const devserver::testing::DevServerToken& user) {
        return server.control(QStringLiteral("drop"), {{"userId", user.userId.toStdString()}}).json()["dropped"].get<int>();
    }
    QUrlQuery attemptQuery() const { return QUrlQuery(socket->client()->currentUrl()); }
    // Lets the loopback traffic settle without moving virtual time.
    static void settleNetwork() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

TEST_F(UserSocketAgainstDevServer, EveryAttemptGathersItsParametersAnewAndAFailedGatherWaitsForTheNextDelay) {
    // A token the stand-in refuses: connect() fails, and nothing is reported (the gathering went fine).
    sources.auth->tokens = {QStringLiteral("not-a-token")};
    EXPECT_THROW(kit::testing::awaitNetwork(socket->connect()), kit::PhoenixException);
    EXPECT_EQ(statuses.back(), SocketConnectionStatus::disconnected);
    EXPECT_EQ(failedAttempts(), 1);
    EXPECT_TRUE(errors->reports.empty());
    QStringList keys;
    for (const auto& [key, value] : attemptQuery().queryItems()) keys << key;
    EXPECT_EQ(keys, (QStringList{"anonymous_id", "app_version", "device_model", "os_version", "platform", "token",
                                 "active_feature_flags", "vsn"}));
    EXPECT_EQ(attemptQuery().queryItemValue(QStringLiteral("token")), QStringLiteral("not-a-token"));
    EXPECT_EQ(attemptQuery().queryItemValue(QStringLiteral("active_feature_flags")), QString());
    EXPECT_EQ(attemptQuery().queryItemValue(QStringLiteral("vsn")), QStringLiteral("2.0.0"));

    // Nobody signed in: each attempt fails while gathering, is reported once and leaves one error
    // breadcrumb, and the next one waits for its delay.
    for (const auto delay : {0s, 1s, 2s}) {
        SCOPED_TRACE(delay.count());
        const auto asked = sources.auth->requests;
        const auto reports = errors->reports.size();
        const auto failed = failedAttempts();
        if (delay > 0s) {
            clock.advance(std::chrono::duration_cast<kit::Micros>(delay) - 1ms);
            EXPECT_EQ(sources.auth->requests, asked);
            clock.advance(1ms);
        } else {
            // The refused attempt's close arrives on its own after connect() has failed; the
            // next attempt is scheduled only then.
            ASSERT_TRUE(waitUntil([&] { return clock.pendingTimers() == 1u; }));
            clock.flush();
        }
        EXPECT_EQ(sources.auth->requests, asked + 1);
        ASSERT_TRUE(waitUntil([&] { return errors->reports.size() > reports && failedAttempts() > failed; }));
        EXPECT_EQ(errors->reports.size(), reports + 1);
        EXPECT_EQ(errors->reports.back().exception, QStringLiteral("StateError: Nobody is signed in"));
        EXPECT_EQ(failedAttempts(), failed + 1);
        EXPECT_EQ(clock.pendingTimers(), 1u);
        EXPECT_EQ(statuses.back(), SocketConnectionStatus::disconnected);
    }

    // Signed in again, with a flag on: the attempt 4 s later carries both, and the stand-in
    // takes the token.
    sources.auth->afterwards = alice->token;
    sources.flags = {QStringLiteral("voice")};
    clock.elapse(4s);
    ASSERT_TRUE(waitUntil([&] { return statuses.back() == SocketConnectionStatus::connected; }));
    EXPECT_EQ(attemptQuery().queryItemValue(QStringLiteral("token")), alice->token);
    EXPECT_EQ(attemptQuery().queryItemValue(QStringLiteral("active_feature_flags")), QStringLiteral("voice"));
    EXPECT_NO_THROW(kit::testing::awaitNetwork(socket->channel(QStringLiteral("tasks:") + alice->userId)->join()));
    EXPECT_EQ(sources.authAsked, sources.auth->requests);
    EXPECT_EQ(sources.flagsAsked, 2);  // the gatherings that got past the token

    // Neither token shows in a breadcrumb or a report.
    for (const auto& crumb : errors->breadcrumbs) {
        const QString text = crumb.message.value_or(QString()) + QString::fromStdString(crumb.data ? crumb.data->dump() : "");
        EXPECT_FALSE(text.contains(alice->token) || text.contains(QStringLiteral("not-a-token"))) << text.toStdString();
    }
    for (const auto& report : errors->reports) EXPECT_FALSE(report.exception.contains(alice->token));
}

// The stand-in refuses a token it did not sign with 403 at the upgrade: the next attempt asks
// for a fresh token; refused with that too, the session is over (told once). A fresh token the
// stand-in takes opens the socket and ends nothing.
TEST_F(UserSocketAgainstDevServer, ARefusedTokenIsAskedAnewOnceAndARefusedFreshOneEndsTheSession) {
    int ended = 0;
    socket->setSessionRefusedHandler([&] { ++ended; });
    const auto nextAttempt = [&](std::chrono::seconds delay) {
        ASSERT_TRUE(waitUntil([&] { return clock.pendingTimers() == 1u; }));
        clock.advance(std::chrono::duration_cast<kit::Micros>(delay));
    };
    sources.auth->tokens = {QStringLiteral("stale-token")};
    sources.auth->freshTokens = {QStringLiteral("fresh-but-unknown")};
    EXPECT_THROW(kit::testing::awaitNetwork(socket->connect()), kit::PhoenixException);
    EXPECT_EQ(sources.auth->freshRequests, 0);
    nextAttempt(0s);
    ASSERT_TRUE(waitUntil([&] { return failedAttempts() == 2; }));
    EXPECT_EQ(sources.auth->freshRequests, 1);
    EXPECT_EQ(attemptQuery().queryItemValue(QStringLiteral("token")), QStringLiteral("fresh-but-unknown"));
    ASSERT_TRUE(waitUntil([&] { return ended == 1; }));

    // The attempts go on (until whoever ends the session disconnects): with an ordinary token
    // again, which the stand-in takes.
    sources.auth->afterwards = alice->token;
    nextAttempt(1s);
    ASSERT_TRUE(waitUntil([&] { return statuses.back() == SocketConnectionStatus::connected; }));
    EXPECT_EQ(sources.auth->freshRequests, 1);

    // Refused once more later, the fresh token is one the stand-in takes: open, nothing ended.
    kit::testing::awaitNetwork(socket->disconnect());
    sources.auth->tokens = {QStringLiteral("stale-again")};
    sources.auth->freshTokens = {alice->token};
    EXPECT_THROW(kit::testing::awaitNetwork(socket->connect()), kit::PhoenixException);
    nextAttempt(0s);
    ASSERT_TRUE(waitUntil([&] { return statuses.back() == SocketConnectionStatus::connected; }));
    EXPECT_EQ(sources.auth->freshRequests, 2);
    EXPECT_EQ(attemptQuery().queryItemValue(QStringLiteral("token")), alice->token);
    EXPECT_EQ(ended, 1);
}

TEST_F(UserSocketAgainstDevServer, ADisconnectWhileTheParametersAreGatheredOpensNothing) {
    sources.auth->hold = true;
    std::optional<QString> failure;
    auto connecting = [&]() -> QCoro::Task<> {
        try {
            co_await socket->connect();
            failure = QString();
        } catch (...) {
            failure = kit::describeException(std::current_exception());
        }
    };
    auto running = connecting();
    ASSERT_EQ(sources.auth->held.size(), 1u);
    ASSERT_TRUE(socket->client());
    EXPECT_TRUE(socket->client()->isBuildingParams());

    kit::testing::awaitNetwork(socket->disconnect());
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
    EXPECT_EQ(socket->client(), nullptr);
    // The token arrives after all: the gathering ends, and no socket is opened with it.
    sources.auth->held[0].complete(alice->token);
    settleNetwork();
    EXPECT_FALSE(socket->isConnectedNow());
    EXPECT_EQ(statuses.back(), SocketConnectionStatus::disconnected);
    EXPECT_EQ(dropSocketsOf(*alice), 0);
    EXPECT_EQ(clock.pendingTimers(), 0u);
    EXPECT_EQ(failedAttempts(), 0);
    EXPECT_TRUE(errors->reports.empty());

    // The next connect builds a new client, whose attempt gathers parameters of its own.
    sources.auth->hold = false;
    sources.auth->afterwards = alice->token;
    kit::testing::awaitNetwork(socket->connect());
    EXPECT_EQ(sources.auth->requests, 2);
    EXPECT_EQ(statuses.back(), SocketConnectionStatus::connected);
    EXPECT_EQ(dropSocketsOf(*alice), 1);
}

}  // namespace
}  // namespace quillane::testing
