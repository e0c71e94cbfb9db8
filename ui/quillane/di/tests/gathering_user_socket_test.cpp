// The server's user socket gathers its connect parameters before connecting, against the
// stand-in backend on 127.0.0.1.
#include "ui/quillane/di/gathering_user_socket.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/fake_clock.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/error_reporting/tests/recording_error_reporting_service.h"

#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// What a test and the socket's gathering share: the test sets token to choose how the next call
// ends and reads calls to see how many ran. It is held by shared pointer, so a change made after
// the socket was built still reaches the next gathering.
struct Gathering {
    int calls = 0;
    std::optional<QString> token;  // none: the gathering fails
};

// Takes the pointer by value so that the coroutine's frame owns a share of it for as long as it
// lives.
QCoro::Task<QuillaneUserSocketParams> gatherFrom(std::shared_ptr<Gathering> gathering) {
    // Counted before the token check, so a failed gathering counts too; the failure test relies on
    // this when it expects 1.
    ++gathering->calls;
    if (!gathering->token) throw kit::StateError(QStringLiteral("no ID token"));
    QuillaneUserSocketParams params;
    params.token = *gathering->token;
    params.anonymousId = QStringLiteral("anonymous-1");
    co_return params;
}

class GatheringUserSocketTest : public ::testing::Test {
protected:
    // The server has to be up before a token can be minted. A failed ASSERT leaves SetUp early and
    // the test body is then skipped, so no test meets an empty socket.
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        const auto alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
        token = alice->token;
        QUrl endpoint(server.baseUrl());
        endpoint.setScheme(QStringLiteral("ws"));
        socket = std::make_unique<ParamsGatheringUserSocket>(
            [gathering = gathering] { return gatherFrom(gathering); },
            [&](PhoenixQuillaneUserSocket::ParamsProvider params) {
                return std::make_shared<PhoenixQuillaneUserSocket>(endpoint, std::move(params), errors);
            });
    }

    template <class Pred>
    static bool until(Pred done) {
        // Real time, not the fake clock, limits the wait. Each pass spends at most 10 ms on
        // events, then the predicate is asked again.
        QDeadlineTimer deadline(15s);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asked once more, so a condition met during the last pass still counts as success.
        return done();
    }

    // The socket's heartbeat and reconnect timers stay on the fake clock, which never moves here.
    kit::FakeClock clock;
    // Members are destroyed in reverse order: the socket, declared last, goes first, while the
    // clock, the server and the error service still exist.
    kit::ClockScope clockScope{clock, clock};
    devserver::testing::DevServerProcess server;
    QString token;
    std::shared_ptr<testing::RecordingErrorReportingService> errors = std::make_shared<testing::RecordingErrorReportingService>();
    std::shared_ptr<Gathering> gathering = std::make_shared<Gathering>();
    std::unique_ptr<ParamsGatheringUserSocket> socket;
};

TEST_F(GatheringUserSocketTest, ConnectsWithTheParametersItGathered) {
    gathering->token = token;
    kit::testing::awaitNetwork(socket->connect());
    EXPECT_TRUE(kit::testing::awaitNetwork(socket->isConnected()));
    EXPECT_EQ(gathering->calls, 1);
    ASSERT_TRUE(socket->latestParams());
    EXPECT_EQ(socket->latestParams()->token, token);
}

// No token is set, so gatherFrom throws and its StateError comes out of connect() itself.
TEST_F(GatheringUserSocketTest, AFailedGatheringFailsTheConnectBeforeAnyAttempt) {
    EXPECT_THROW(kit::testing::awaitNetwork(socket->connect()), kit::StateError);
    EXPECT_EQ(gathering->calls, 1);
    EXPECT_FALSE(socket->latestParams());
    EXPECT_FALSE(kit::testing::awaitNetwork(socket->isConnected()));
}

// The inner socket reconnects on its own: the parameters it will read are gathered anew as soon
// as the connection drops.
TEST_F(GatheringUserSocketTest, ADroppedConnectionGathersTheParametersAgain) {
    gathering->token = token;
    kit::testing::awaitNetwork(socket->connect());
    ASSERT_EQ(gathering->calls, 1);
    // Changed before the server stops: the drop starts the second gathering, which must already
    // find the new value.
    gathering->token = QStringLiteral("a refreshed token");
    server.stop();
    ASSERT_TRUE(until([&] { return gathering->calls == 2; }));
    ASSERT_TRUE(socket->latestParams());
    EXPECT_EQ(socket->latestParams()->token, "a refreshed token");
}

// After disconnect() nobody wants the connection: nothing is gathered (no token asked for after
// a log-out) until the next connect().
TEST_F(GatheringUserSocketTest, ADisconnectGathersNothing) {
    gathering->token = token;
    kit::testing::awaitNetwork(socket->connect());
    std::vector<SocketConnectionStatus> statuses;
    const kit::Subscription watching =
        socket->connectionStateChanges().listen([&](SocketConnectionStatus status) { statuses.push_back(status); });
    kit::testing::awaitNetwork(socket->disconnect());
    // The count is checked only once the drop has been reported. The empty() test guards back()
    // until a first status arrives.
    ASSERT_TRUE(until([&] { return !statuses.empty() && statuses.back() == SocketConnectionStatus::disconnected; }));
    EXPECT_EQ(gathering->calls, 1);
    kit::testing::awaitNetwork(socket->connect());
    EXPECT_EQ(gathering->calls, 2);
}

}  // namespace
}  // namespace quillane
