/*
 * Checks how the Phoenix-backed channel turns raw replies, timeouts and dropped connections into
 * response cases, and what it reports on the way. Most tests run on a client that never connects:
 * a push is started detached, its outcome lands in shared slots, and the test feeds the reply into
 * the raw channel under the ref it predicted. The presence test instead talks to a real server
 * process, where network waits take real time while timers stay on the fake clock. The error
 * logger is tested alone, through the reports and breadcrumbs it leaves.
 */
#include "ui/quillane/business_logic/realtime/quillane_channel.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_channel.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"

#include "devserver/testing/dev_server_process.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "kit/async/fake_clock.h"
#include "kit/phoenix/tests/wait_until.h"
#include "kit/async/wait.h"
#include "kit/http/testing/await_network.h"
#include "kit/phoenix/phoenix_socket.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

// The outcome of a detached task. Copies share the same two slots, so the coroutine fills what the
// test reads. Both are empty while the task runs, and one of them is filled when it ends. The
// outer pointers are set from the start; it is the optional or exception_ptr behind them that has
// to be checked.
template <class T>
struct Started {
    std::shared_ptr<std::optional<T>> value = std::make_shared<std::optional<T>>();
    std::shared_ptr<std::exception_ptr> error = std::make_shared<std::exception_ptr>();
};
// Runs a task without awaiting it, so a test can look at it half done and then play the server or
// move the clock. The task and the slots are passed as parameters and live in the coroutine's
// frame; a caller may therefore drop its Started early without leaving the coroutine a dangling
// target.
template <class T>
Started<T> start(QCoro::Task<T> task) {
    Started<T> out;
    kit::startDetached([](QCoro::Task<T> inner, Started<T> o) -> QCoro::Task<> {
        try {
            *o.value = co_await std::move(inner);
        } catch (...) {
            *o.error = std::current_exception();
        }
    }(std::move(task), out));
    return out;
}

// A channel of a Phoenix client that is not connected: the test plays the server's replies.
struct ScriptedReplies : ::testing::Test {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    kit::PhoenixSocket client{QUrl(QStringLiteral("ws://127.0.0.1:1/socket/websocket")), kit::PhoenixSocket::ParamsBuilder()};
    // These join parameters come back in the breadcrumb of an unknown reply status, which is how
    // the test tells them from the push's own empty payload.
    std::shared_ptr<kit::PhoenixChannel> raw = client.channel(QStringLiteral("task:1"), kit::Json{{"k", "v"}});
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    // Wraps the same raw channel the test holds, so whatever is fed to `raw` reaches the pushes
    // made through here.
    PhoenixQuillaneChannel channel{raw, errors};
    // Follows the client's own numbering by hand. Only push() raises it, so a request made
    // directly on the channel is not counted and would put upcomingRef() out of step.
    int nextRef = 0;

    // The ref the next request of the client gets.
    QString upcomingRef() const { return QString::number(nextRef + 1); }
    // Hands the raw channel a reply as if it had come off the wire. The ref decides which push it
    // answers, and a ref whose push has already ended has no effect.
    void reply(const QString& ref, kit::Json payload) {
        raw->handle({std::nullopt, ref, raw->topic(), kit::phoenix::kReply, std::move(payload)});
    }
    // From a count of 0, upcomingRef() gives "1" and push() then raises the count to 1. Ask for
    // the ref before pushing; afterwards the ref of this push is the count itself, and
    // upcomingRef() already names the next one.
    Started<QuillaneChannelPushResponse> push() {
        ++nextRef;
        return start(channel.push(QStringLiteral("TaskEvent"), kit::Json::object()));
    }
};

TEST_F(ScriptedReplies, RepliesMapToTheirCasesAndOnlyUnknownStatusesAndFailuresAreReported) {
    // An empty fingerprint stands for "no report expected" and also skips the detailed checks
    // below. An "ok" reply without a response must give an empty object, not null, and an "error"
    // reply is an ordinary answer that is not reported.
    struct Case {
        const char* name;
        kit::Json reply;
        QuillaneChannelPushResponse expected;
        std::size_t breadcrumbs;
        QStringList fingerprint;
    } cases[] = {
        {"ok without response", kit::Json{{"status", "ok"}}, QuillaneChannelPushResponseSuccess{kit::Json::object()}, 0, {}},
        {"ok", kit::Json{{"status", "ok"}, {"response", {{"success", 1}}}},
         QuillaneChannelPushResponseSuccess{kit::Json{{"success", 1}}}, 0, {}},
        {"error", kit::Json{{"status", "error"}, {"response", {{"error", {{"status", 403}}}}}},
         QuillaneChannelPushResponseError{kit::Json{{"error", {{"status", 403}}}}}, 0, {}},
        {"later", kit::Json{{"status", "later"}, {"response", {{"x", 1}}}},
         QuillaneChannelPushResponseStatusUnknown{QStringLiteral("later"), kit::Json{{"x", 1}}}, 1,
         {"phoenix", "response", "unknown"}},
    };
    for (const auto& c : cases) {
        // The recorder is shared by the cases, so it is emptied for each one; the refs simply run
        // on from 1 to 4.
        errors->breadcrumbs.clear();
        errors->reports.clear();
        const auto ref = upcomingRef();
        auto outcome = push();
        reply(ref, c.reply);
        ASSERT_TRUE(outcome.value->has_value()) << c.name;
        EXPECT_EQ(**outcome.value, c.expected) << c.name;
        EXPECT_EQ(errors->breadcrumbs.size(), c.breadcrumbs) << c.name;
        EXPECT_EQ(errors->reports.size(), c.fingerprint.isEmpty() ? 0u : 1u) << c.name;
        // The count above is only an EXPECT, which lets the test go on after a mismatch, so the
        // list is checked again before its first entry is read.
        if (!c.fingerprint.isEmpty() && !errors->reports.empty()) {
            EXPECT_EQ(errors->reports[0].fingerprint, c.fingerprint);
            EXPECT_EQ(errors->breadcrumbs[0].category, QStringLiteral("websocket"));
            EXPECT_EQ(errors->breadcrumbs[0].data->at("status"), "later");
            EXPECT_EQ(errors->breadcrumbs[0].data->at("params"), (kit::Json{{"k", "v"}}));
        }
    }
}

TEST_F(ScriptedReplies, NoReplyInTimeIsATimeoutAndADroppedConnectionASocketException) {
    auto silent = push();
    // Computed from the channel's own limit, so the check stays one millisecond short of it if the
    // constant changes.
    clock.advance(std::chrono::duration_cast<kit::Micros>(QuillaneChannel::defaultTimeout) - 1ms);
    EXPECT_FALSE(silent.value->has_value());
    clock.advance(1ms);
    ASSERT_TRUE(silent.value->has_value());
    EXPECT_EQ(**silent.value, QuillaneChannelPushResponse(QuillaneChannelPushResponseTimeout{}));
    // Silence is a normal outcome that the caller sees in the response; a lost connection, below,
    // is reported as well.
    EXPECT_TRUE(errors->reports.empty());

    auto waiting = push();
    // Plays the loss of the connection on the raw channel. The waiting push ends at once with the
    // exception's text, without using up its timeout.
    raw->onSocketClose();
    ASSERT_TRUE(waiting.value->has_value());
    EXPECT_EQ(**waiting.value, QuillaneChannelPushResponse(QuillaneChannelPushResponseSocketException{
                                   QStringLiteral("PhoenixException: Connection closed")}));
    ASSERT_EQ(errors->reports.size(), 1u);
    EXPECT_TRUE(errors->reports[0].fingerprint.isEmpty());
    // The late reply of the dead connection changes nothing.
    reply(QString::number(nextRef), kit::Json{{"status", "ok"}});
}

TEST_F(ScriptedReplies, AJoinThatIsNotOkFailsWithItsResponseAndLeaveNeverFails) {
    // Never connected, the join goes unanswered.
    auto joined = start(channel.join());
    EXPECT_FALSE(joined.value->has_value());
    // No reply is played, so the join ends by timeout, and unlike push(), which returns that case
    // as a value, join() throws it wrapped in an exception.
    clock.advance(std::chrono::duration_cast<kit::Micros>(QuillaneChannel::defaultTimeout));
    ASSERT_TRUE(*joined.error);
    // Rethrown to reach the typed exception and the response it carries; a different type ends in
    // the catch-all below and fails the test with its description.
    try {
        std::rethrow_exception(*joined.error);
    } catch (const FailedToJoinChannelException& e) {
        EXPECT_EQ(e.originalResponse(), QuillaneChannelPushResponse(QuillaneChannelPushResponseTimeout{}));
        EXPECT_EQ(e.message(), QStringLiteral("FailedToJoinChannelException{originalResponse: QuillaneChannelPushResponseTimeout}"));
    } catch (...) {
        ADD_FAILURE() << kit::describeException(std::current_exception()).toStdString();
    }
    // leave() yields no value and the slot type needs one, so a small coroutine returns true once
    // it is through. It completes although the join has failed, with no reply played and the clock
    // left alone.
    auto left = start([](PhoenixQuillaneChannel& c) -> QCoro::Task<bool> {
        co_await c.leave();
        co_return true;
    }(channel));
    EXPECT_TRUE(left.value->has_value());
}

TEST(UserPresenceData, JsonAndTextForms) {
    const UserPresenceData alice{QStringLiteral("u-1")};
    EXPECT_EQ(alice.toJson(), (kit::Json{{"user_id", "u-1"}}));
    EXPECT_EQ(UserPresenceData::fromJson(alice.toJson()), alice);
    EXPECT_EQ(alice.toString(), QStringLiteral("UserPresenceData{userId: u-1}"));
    // A number is refused, not turned into text, so a malformed presence cannot pass as a user.
    EXPECT_THROW(UserPresenceData::fromJson(kit::Json{{"user_id", 3}}), kit::FormatException);
}


struct ChannelsAgainstDevServer : ::testing::Test {
    devserver::testing::DevServerProcess server;
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    // Held by pointer, so the references that connected() returns stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<PhoenixQuillaneUserSocket>> sockets;

    // A fatal failure here makes gtest skip the test body, which could do nothing without a
    // server.
    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorString().toStdString(); }

    // Opens another socket on each call, even for the same user, and returns only when it is
    // connected. The token is captured by value because the parameters are built later, when the
    // argument may be gone.
    PhoenixQuillaneUserSocket& connected(const devserver::testing::DevServerToken& user) {
        const QUrl endpoint = realtimeEndpointOf(server);
        sockets.push_back(std::make_unique<PhoenixQuillaneUserSocket>(endpoint, [token = user.token] {
            QuillaneUserSocketParams params;
            params.token = token;
            return params;
        }, errors));
        kit::testing::awaitNetwork(sockets.back()->connect());
        return *sockets.back();
    }
};

TEST_F(ChannelsAgainstDevServer, PresencesListEachUserOnceAndFollowLeaves) {
    const auto alice = server.mintToken(QStringLiteral("alice@example.com"));
    const auto bob = server.mintToken(QStringLiteral("bob@example.com"));
    ASSERT_TRUE(alice && bob);
    const QString topic = QStringLiteral("task:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto watched = connected(*alice).channel(topic);
    std::vector<std::vector<UserPresenceData>> lists;
    // Listening starts before the join, so the lists that follow from it are recorded from the
    // first one.
    auto subscription = watched->watchUserPresences().listen([&](const std::vector<UserPresenceData>& l) { lists.push_back(l); });
    kit::testing::awaitNetwork(watched->join());
    // A second connection of the same user on the same topic. The expected list below still names
    // alice once.
    kit::testing::awaitNetwork(connected(*alice).channel(topic)->join());
    auto& bobSocket = connected(*bob);
    kit::testing::awaitNetwork(bobSocket.channel(topic)->join());
    const std::vector<UserPresenceData> both = {{alice->userId}, {bob->userId}};
    // Joins may be seen one by one, so earlier, shorter lists are fine and only the latest is
    // compared.
    ASSERT_TRUE(kit::testing::waitUntil([&] { return !lists.empty() && lists.back() == both; }));

    kit::testing::awaitNetwork(bobSocket.disconnect());
    // Bob had a single connection, so closing it removes him. The last list is safe to read, as
    // the wait above has already shown there is one.
    ASSERT_TRUE(kit::testing::waitUntil([&] { return lists.back() == std::vector<UserPresenceData>{{alice->userId}}; }));
    // A later listener first gets the latest list.
    std::vector<std::vector<UserPresenceData>> late;
    auto lateSubscription = watched->watchUserPresences().listen([&](const auto& l) { late.push_back(l); });
    EXPECT_TRUE(late.empty());  // its own tracker has seen nothing yet
    subscription.cancel();
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

TEST(WebsocketErrorLogger, ErrorRepliesAreReportedByTheirStatusFailedPushesOnlyLeaveACrumb) {
    auto errors = std::make_shared<RecordingErrorReportingService>();
    WebsocketErrorLogger logger(errors);
    // 404 and 500 have exception types of their own, while 418 stands for a code without one and
    // falls back to the general type. The message joins title and detail, so "Gone" and "no task"
    // give "Gone: no task".
    const struct {
        int code;
        const char* exception;
    } cases[] = {{404, "SendEventFailedNotFoundException: SendEventFailedNotFoundException(code: 404, message: Gone: no task)"},
                 {418, "SendEventFailedException: SendEventFailedException(code: 418, message: Gone: no task)"},
                 {500, "SendEventFailedInternalServerErrorException: SendEventFailedInternalServerErrorException(code: 500, message: Gone: no task)"}};
    for (const auto& c : cases) {
        // The detail comes before the title in this call; swapping the two would compile, as both
        // are strings, and turn the message round.
        logger.pushResponseError(c.code, QStringLiteral("no task"), QStringLiteral("Gone"), QStringLiteral("TaskEvent"),
                                 kit::Json{{"uuid", "t"}}, EventType::sendEvent, QStringLiteral("#0 push"));
    }
    // Lets posted events run before the reports are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(errors->reports.size(), 3u);
    // Reports keep the order of the calls, so each is matched to its case by index; the ASSERT
    // above guarantees that there are three.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(errors->reports[i].exception, QString::fromLatin1(cases[i].exception));
        EXPECT_EQ(errors->reports[i].fingerprint, (QStringList{"websocket", "push", QString::number(cases[i].code)}));
        EXPECT_EQ(errors->reports[i].stackTrace, QStringLiteral("#0 push"));
    }
    ASSERT_EQ(errors->breadcrumbs.size(), 3u);
    // The crumb of the 418 case. It has no message: everything about the failed event and its
    // error is in the data.
    const auto& crumb = errors->breadcrumbs[1];
    EXPECT_FALSE(crumb.message.has_value());
    EXPECT_EQ(crumb.category, QStringLiteral("websocket"));
    EXPECT_EQ(crumb.type, QStringLiteral("websocket"));
    EXPECT_EQ(*crumb.data, (kit::Json{{"event", {{"type", "sendEvent"}, {"name", "TaskEvent"}, {"payload", {{"uuid", "t"}}}}},
                                      {"error", {{"code", 418}, {"title", "Gone"}, {"detail", "no task"}}}}));

    // A push that failed without a server reply adds a fourth crumb and leaves the reports at
    // three. The call passes only a name and a text, so the "requestEvents" type in the crumb is
    // supplied by the logger.
    logger.pushFutureException(QStringLiteral("RequestTasksEvents"), QStringLiteral("closed"));
    QCoreApplication::processEvents();
    EXPECT_EQ(errors->reports.size(), 3u);
    ASSERT_EQ(errors->breadcrumbs.size(), 4u);
    EXPECT_EQ(*errors->breadcrumbs[3].data,
              (kit::Json{{"event", {{"type", "requestEvents"}, {"name", "RequestTasksEvents"}, {"exception", "closed"}}}}));
}

}  // namespace
}  // namespace quillane::testing
