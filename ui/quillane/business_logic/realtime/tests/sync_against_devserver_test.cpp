// The sync core end to end against the stand-in backend on 127.0.0.1, with a small event union
// carried as task events on the "tasks:<user id>" topic.
#include "ui/quillane/business_logic/event_sourcing/tests/sync_fixture.h"
#include "ui/quillane/business_logic/realtime/testing/socket_params_sources.h"
#include "ui/quillane/business_logic/realtime/testing/tasks_channel_service.h"

#include "devserver/testing/dev_server_process.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/error_reporting/tests/recording_error_reporting_service.h"
#include "kit/async/random.h"
#include "kit/async/stream_operators.h"
#include "kit/phoenix/tests/wait_until.h"
#include "kit/http/testing/await_network.h"

#include <QDeadlineTimer>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

struct DevServerSync : SyncFixture {
    devserver::testing::DevServerProcess server;
    std::optional<devserver::testing::DevServerToken> alice;
    SocketParamsSources sources;
    // Every attempt gathers its parameters through the use case, which asks for a token first.
    const int& paramBuilds = sources.auth->requests;
    std::unique_ptr<PhoenixQuillaneUserSocket> socket;
    std::shared_ptr<TasksTestService> tasks;

    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
        prepareTable();
        const QUrl endpoint = realtimeEndpointOf(server);
        sources.auth->afterwards = alice->token;
        socket = std::make_unique<PhoenixQuillaneUserSocket>(endpoint, sources.useCase(errors), errors);
        tasks = std::make_shared<TasksTestService>(*socket, alice->userId, errors);
        buildWith(tasks);
        waitFor(socket->connect());
        waitFor(engine->join());
        engine->resetSyncingStatus();
    }

    // Runs real network traffic and moves the fake clock 100 ms for every 25 ms of real time
    // until `done`, bounded: the backend on loopback answers long before a virtual timeout.
    template <class Pred>
    bool until(Pred done) {
        QDeadlineTimer deadline(60s);
        while (!done() && !deadline.hasExpired()) {
            QDeadlineTimer slice(25ms);
            while (!done() && !slice.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            clock.advance(100ms);
        }
        return done();
    }
    template <class T>
    T waitFor(QCoro::Task<T> task) {
        return kit::testing::awaitNetwork(std::move(task));
    }
    std::optional<std::int64_t> seqOf(const QString& id) {
        auto rows = database.sql().select(QStringLiteral("SELECT seq FROM test_items WHERE id = ?1"), {id});
        return rows.empty() ? std::nullopt : rows[0].integerOrNull(QStringLiteral("seq"));
    }
    void fault(int status) {
        server.control(QStringLiteral("fault"), {{"action", "error"}, {"status", status}, {"kind", "tasks"},
                                                  {"event", "TaskEvent"}, {"count", 1}});
    }
};

TEST_F(DevServerSync, ASentEventComesBackWithItsSequenceId) {
    queue->wakeUp();
    waitFor(engine->sendEvent(titled("11111111-1111-4111-8111-111111111111", std::nullopt, "hello")));
    ASSERT_TRUE(until([&] { return seqOf("11111111-1111-4111-8111-111111111111") == 1; }));
    waitFor(engine->sendEvent(titled("11111111-1111-4111-8111-111111111111", std::nullopt, "again")));
    ASSERT_TRUE(until([&] { return seqOf("11111111-1111-4111-8111-111111111111") == 2 && storedJobs() == 0; }));
    EXPECT_EQ(checker->lastSequenceId("11111111-1111-4111-8111-111111111111"), 2);
}

TEST_F(DevServerSync, AGapFetchesTheMissingEventsAndAppliesThem) {
    const QString g = "22222222-2222-4222-8222-222222222222";
    // Another device of the same user makes two events while this engine is away.
    waitFor(engine->leave());
    {
        PhoenixQuillaneUserSocket otherDevice(socket->client()->currentUrl(), [this] {
            QuillaneUserSocketParams params;
            params.token = alice->token;
            return params;
        }, errors);
        TasksTestService otherTasks(otherDevice, alice->userId, errors);
        waitFor(otherDevice.connect());
        waitFor(otherTasks.join());
        for (const auto* title : {"one", "two"}) {
            ASSERT_EQ(waitFor(otherTasks.sendEvent(titled(g, std::nullopt, title), UlidGenerator::create(), std::nullopt)),
                      EventResponse::success());
        }
    }
    waitFor(engine->join());
    engine->resetSyncingStatus();
    // The local store knows nothing of g; an event with sequence id 3 arrives.
    auto broadcast = server.control(QStringLiteral("broadcast"),
                                    {{"topic", ("tasks:" + alice->userId).toStdString()}, {"event", "TaskEvent"},
                                     {"payload", {{"uuid", g.toStdString()}, {"sequenceId", 3}, {"taskTitleChanged", {{"title", "three"}}}}}});
    ASSERT_EQ(broadcast.status, 200);
    ASSERT_TRUE(until([&] { return items().count(g) == 1; }));
    ASSERT_EQ(tasks->requests.size(), 1u);
    EXPECT_EQ(tasks->requests[0], (std::vector<EventReference>{{g, std::nullopt}}));
    EXPECT_EQ(items()[g], QStringLiteral("two"));
    EXPECT_EQ(seqOf(g), 2);
}

TEST_F(DevServerSync, RepliesDiscardIgnoreOrRetry) {
    const QString id = "33333333-3333-4333-8333-333333333333";
    ASSERT_EQ(waitFor(tasks->sendEvent(titled(id, std::nullopt, "server"), UlidGenerator::create(), std::nullopt)),
              EventResponse::success());
    struct Case {
        int status;  // 0: the reply is withheld
        JobResult result;
        bool deletes;
    };
    for (const auto& c : std::vector<Case>{{403, JobResult::failure, true}, {404, JobResult::failure, true},
                                            {422, JobResult::failure, true}, {409, JobResult::success, false},
                                            {500, JobResult::retry, false}, {0, JobResult::retry, false}}) {
        SCOPED_TRACE(c.status);
        deleter->deleted.clear();
        database.sql().execute(QStringLiteral("INSERT OR REPLACE INTO test_items (id, title, seq) VALUES (?1, 'local', 1)"), {id});
        if (c.status) {
            fault(c.status);
        } else {
            server.control(QStringLiteral("fault"), {{"action", "withhold"}, {"kind", "tasks"}, {"event", "TaskEvent"}, {"count", 1}});
        }
        auto job = engine->makeJob(titled(id, std::nullopt, "local"), QStringLiteral("g"), UlidGenerator::create());
        std::optional<JobResult> result;
        QString failure;
        auto runner = [&]() -> QCoro::Task<> {
            try {
                result = co_await job->execute(*queue, QString::fromLatin1("row"));
            } catch (...) {
                failure = kit::describeException(std::current_exception());
            }
        };
        auto running = runner();
        ASSERT_TRUE(until([&] { return result.has_value() || !failure.isEmpty(); }));
        ASSERT_TRUE(result.has_value()) << failure.toStdString();
        EXPECT_EQ(*result, c.result);
        EXPECT_EQ(!deleter->deleted.empty(), c.deletes);
        // After a discard the server's version is back at once.
        EXPECT_EQ(items()[id], c.deletes ? QStringLiteral("server") : QStringLiteral("local"));
    }
}

// Draws exactly 0.5, so every jitter factor is 1 and the back-off waits are the nominal ones.
class MiddleRandom final : public kit::Random {
public:
    std::uint64_t nextUint64() override { return std::uint64_t{1} << 63; }
};

TEST_F(DevServerSync, ARefusedAndAnUnansweredSendRetryOnTheQueuesBackOff) {
    using kit::testing::waitUntil;
    MiddleRandom random;
    kit::RandomScope randomScope{random};
    const QString id = "77777777-7777-4777-8777-777777777777";
    std::vector<DebugLogEntry> entries;
    auto log = debugLogRepository->watchLogEntries().listen([&](const DebugLogEntry& e) { entries.push_back(e); });
    const auto entriesTitled = [&](const QString& title) {
        return int(std::count_if(entries.begin(), entries.end(), [&](const DebugLogEntry& e) { return e.title == title; }));
    };
    const auto sends = [&] { return entriesTitled(QStringLiteral("Sending TestEvent")); };
    const auto retries = [&] { return entriesTitled(QStringLiteral("Retrying TestEvent")); };
    // Settles the loopback traffic without moving virtual time.
    const auto settleNetwork = [] {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };

    fault(500);
    server.control(QStringLiteral("fault"), {{"action", "withhold"}, {"kind", "tasks"}, {"event", "TaskEvent"}, {"count", 1}});
    queue->wakeUp();
    waitFor(engine->sendEvent(titled(id, std::nullopt, "backed off")));
    // Attempt 1 is refused with 500: retried 400 ms later.
    ASSERT_TRUE(waitUntil([&] { return retries() == 1; }));
    EXPECT_EQ(sends(), 1);
    clock.advance(399ms);
    settleNetwork();
    EXPECT_EQ(sends(), 1);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return sends() == 2; }));
    // Attempt 2 gets no reply: the push times out after 10 s and is retried 800 ms later.
    clock.advance(9999ms);
    settleNetwork();
    EXPECT_EQ(retries(), 1);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return retries() == 2; }));
    EXPECT_EQ(entries.back().payload, (kit::Json{{"error", "timeout"}}));
    clock.advance(799ms);
    settleNetwork();
    EXPECT_EQ(sends(), 2);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return sends() == 3; }));
    // Attempt 3 goes through: the job is done and the server's sequence id comes back.
    ASSERT_TRUE(until([&] { return storedJobs() == 0 && seqOf(id) == 1; }));
    EXPECT_EQ(retries(), 2);
    EXPECT_TRUE(queueErrors.empty());
}

TEST_F(DevServerSync, ARefusedMissingEventsRequestIsReportedWithItsStatus) {
    auto recording = std::make_shared<RecordingErrorReportingService>();
    server.control(QStringLiteral("fault"), {{"action", "error"}, {"status", 403}, {"title", "Forbidden"}, {"detail", "not yours"},
                                              {"kind", "tasks"}, {"event", "RequestTasksEvents"}, {"count", 1}});
    MissingEventsFetcher<TestEvent> fetcher(TestEvent::baseName(), recording);
    auto channel = socket->channel(QStringLiteral("tasks:") + alice->userId);
    kit::Json request = {{"tasks", kit::Json::array({{{"taskUuid", "88888888-8888-4888-8888-888888888888"}}})}, {"extend", false}};
    EXPECT_THROW(waitFor(fetcher.perform(*channel, [](const kit::Json& e) { return fromTaskJson(e.at("taskEvent")); }, request,
                                         QStringLiteral("RequestTasksEvents"))),
                 RequestEventsFailedException);
    ASSERT_EQ(recording->reports.size(), 1u);
    EXPECT_EQ(recording->reports[0].fingerprint, (QStringList{"websocket", "push", "403"}));
    EXPECT_EQ(recording->reports[0].exception,
              QStringLiteral("SendEventFailedForbiddenException: SendEventFailedForbiddenException(code: 403, message: Forbidden: not yours)"));
    ASSERT_EQ(recording->breadcrumbs.size(), 1u);
    const auto& data = *recording->breadcrumbs[0].data;
    EXPECT_EQ(data["event"]["type"], "requestEvents");
    EXPECT_EQ(data["event"]["name"], "RequestTasksEvents");
    EXPECT_EQ(data["error"], (kit::Json{{"code", 403}, {"title", "Forbidden"}, {"detail", "not yours"}}));
}

TEST_F(DevServerSync, AFailingSendIsRetriedWithBackOffAndAJobSurvivesARestart) {
    const QString id = "44444444-4444-4444-8444-444444444444";
    fault(500);
    queue->wakeUp();
    waitFor(engine->sendEvent(titled(id, std::nullopt, "persistent")));
    ASSERT_TRUE(until([&] { return seqOf(id) == 1; }));

    // Stored while asleep, then the process "restarts": a new queue and engine on the same file.
    queue->putToSleep();
    waitFor(engine->sendEvent(titled(id, std::nullopt, "after restart")));
    EXPECT_EQ(storedJobs(), 1u);
    engine.reset();
    queue.reset();
    buildWith(tasks);
    waitFor(engine->join());
    engine->resetSyncingStatus();
    queue->wakeUp();
    ASSERT_TRUE(until([&] { return storedJobs() == 0 && seqOf(id) == 2; }));
    EXPECT_TRUE(queueErrors.empty());
}

TEST_F(DevServerSync, TheSocketReconnectsOnTheGivenDelaysAndRejoinsItsChannels) {
    using kit::testing::waitUntil;
    const QString topic = QStringLiteral("tasks:") + alice->userId;
    std::vector<SocketConnectionStatus> statuses;
    auto statusWatch = socket->connectionStateChanges().listen([&](SocketConnectionStatus s) { statuses.push_back(s); });
    int joinReplies = 0;
    auto joinWatch = socket->client()->incoming().listen([&](const kit::PhoenixMessage& m) {
        if (m.topic == topic && m.event == kit::phoenix::kReply && m.ref && m.ref == m.joinRef &&
            m.payload.value("status", std::string()) == "ok") {
            ++joinReplies;
        }
    });
    const auto failedAttempts = [&] {
        return std::count_if(errors->breadcrumbs.begin(), errors->breadcrumbs.end(), [](const QString& crumb) {
            return crumb.startsWith(QStringLiteral("An error occurred with the connection to Veltra."));
        });
    };
    const auto dropAlice = [&] {
        ASSERT_EQ(server.control(QStringLiteral("drop"), {{"userId", alice->userId.toStdString()}}).status, 200);
        ASSERT_TRUE(waitUntil([&] { return statuses.back() == SocketConnectionStatus::disconnected; }));
    };
    // An event broadcast on the topic reaches the engine only through a joined channel.
    const auto receivesBroadcasts = [&](const char* uuid, const char* title) {
        server.control(QStringLiteral("broadcast"),
                       {{"topic", topic.toStdString()}, {"event", "TaskEvent"},
                        {"payload", {{"uuid", uuid}, {"sequenceId", 1}, {"taskTitleChanged", {{"title", title}}}}}});
        return until([&] { return items().count(QString::fromLatin1(uuid)) == 1; });
    };

    // Dropped: the first attempt comes at once, with parameters built anew, and the channel joins
    // again by itself.
    dropAlice();
    int builds = paramBuilds;
    clock.flush();
    EXPECT_EQ(paramBuilds, builds + 1);
    ASSERT_TRUE(waitUntil([&] { return statuses.back() == SocketConnectionStatus::connected && joinReplies == 1; }));
    ASSERT_TRUE(receivesBroadcasts("55555555-5555-4555-8555-555555555555", "after a drop"));

    // Refused attempts wait 0, 1, 2, 4, 8, 16 and 32 s, and 32 s again after that.
    ASSERT_EQ(server.control(QStringLiteral("refuse-connects"), {{"count", 8}}).status, 200);
    dropAlice();
    const std::vector<std::chrono::seconds> delays = {0s, 1s, 2s, 4s, 8s, 16s, 32s, 32s};
    for (std::size_t i = 0; i < delays.size(); ++i) {
        SCOPED_TRACE(i);
        builds = paramBuilds;
        const auto failed = failedAttempts();
        if (delays[i] > 0s) {
            clock.advance(std::chrono::duration_cast<kit::Micros>(delays[i]) - 1ms);
            EXPECT_EQ(paramBuilds, builds);
            clock.advance(1ms);
        } else {
            clock.flush();
        }
        EXPECT_EQ(paramBuilds, builds + 1);
        // The attempt has failed once its error is reported and the next attempt's timer is set
        // (no other timer comes or goes while the socket is down).
        const auto timers = clock.pendingTimers();
        ASSERT_TRUE(waitUntil([&] { return failedAttempts() > failed && clock.pendingTimers() > timers; }));
        EXPECT_EQ(statuses.back(), SocketConnectionStatus::disconnected);
    }
    // The ninth attempt, 32 s after the eighth, is let in; the channel joins again.
    builds = paramBuilds;
    clock.advance(31s);
    EXPECT_EQ(paramBuilds, builds);
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return statuses.back() == SocketConnectionStatus::connected && joinReplies == 2; }));
    EXPECT_EQ(paramBuilds, builds + 1);
    ASSERT_TRUE(receivesBroadcasts("66666666-6666-4666-8666-666666666666", "after refusals"));
    // Once open, the schedule starts over: the next drop is retried at once again.
    dropAlice();
    builds = paramBuilds;
    clock.flush();
    EXPECT_EQ(paramBuilds, builds + 1);
    ASSERT_TRUE(waitUntil([&] { return statuses.back() == SocketConnectionStatus::connected && joinReplies == 3; }));
    // The connection breadcrumbs never carry the token that travels in the socket's URL.
    EXPECT_GT(failedAttempts(), 7);
    for (const auto& crumb : errors->breadcrumbs) EXPECT_FALSE(crumb.contains(alice->token)) << crumb.toStdString();
}

}  // namespace
}  // namespace quillane::testing

namespace quillane {
namespace {

TEST(UserSocketSettings, TokenTravelsOnlyOverWssOrLoopbackInParamOrder) {
    EXPECT_EQ(realtimeEndpoint(QUrl(QStringLiteral("wss://rt.example.com"))).toString(),
              QStringLiteral("wss://rt.example.com/socket/websocket"));
    EXPECT_EQ(realtimeEndpoint(QUrl(QStringLiteral("ws://127.0.0.1:4000/x?y=1"))).toString(),
              QStringLiteral("ws://127.0.0.1:4000/socket/websocket"));
    EXPECT_THROW(realtimeEndpoint(QUrl(QStringLiteral("ws://rt.example.com"))), kit::ArgumentError);
    EXPECT_THROW(realtimeEndpoint(QUrl(QStringLiteral("http://127.0.0.1"))), kit::ArgumentError);

    QuillaneUserSocketParams params{"anon", "1.2.3", "Mac14,2", "14.1", "macOS", "tok", {}};
    EXPECT_EQ(params.toQuery().query(QUrl::FullyDecoded).toStdString(),
              "anonymous_id=anon&app_version=1.2.3&device_model=Mac14,2&os_version=14.1&platform=macOS&token=tok&"
              "active_feature_flags=");
    const QList<std::pair<QString, QString>> map = {{"anonymous_id", "anon"}, {"app_version", "1.2.3"}, {"device_model", "Mac14,2"},
                                                    {"os_version", "14.1"},   {"platform", "macOS"},     {"token", "tok"},
                                                    {"active_feature_flags", ""}};
    EXPECT_EQ(params.toMap(), map);

    // Values reach the server as they are, whatever they hold: "+" is not a blank, "%41" not "A".
    const QString odd = QStringLiteral("6.1.0+deb12 %41&x=y#z");
    params.osVersion = odd;
    params.activeFeatureFlags = QStringList{"voice", "ai"};
    const QString wire = params.toQuery().query(QUrl::FullyEncoded);
    EXPECT_FALSE(wire.contains(QLatin1Char('+'))) << wire.toStdString();
    const QUrlQuery parsed(wire);
    EXPECT_EQ(parsed.queryItemValue(QStringLiteral("os_version"), QUrl::FullyDecoded), odd);
    EXPECT_EQ(parsed.queryItemValue(QStringLiteral("active_feature_flags"), QUrl::FullyDecoded), QStringLiteral("voice,ai"));
    EXPECT_EQ(parsed.queryItems().size(), 7);
}

TEST(QuillaneChannelPushResponse, JsonFormsAndEventMapping) {
    const std::vector<QuillaneChannelPushResponse> all = {
        QuillaneChannelPushResponseSuccess{kit::Json{{"a", 1}}}, QuillaneChannelPushResponseError{kit::Json{{"b", 2}}},
        QuillaneChannelPushResponseTimeout{}, QuillaneChannelPushResponseStatusUnknown{QStringLiteral("weird"), kit::Json()},
        QuillaneChannelPushResponseSocketException{QStringLiteral("closed")},
        QuillaneChannelPushResponsePushFutureException{QStringLiteral("gone")}};
    for (const auto& r : all) EXPECT_EQ(pushResponseFromJson(pushResponseToJson(r)), r);
    EXPECT_THROW(pushResponseFromJson(kit::Json{{"status", "nope"}}), kit::StateError);

    const auto error = [](int status) {
        return QuillaneChannelPushResponse(QuillaneChannelPushResponseError{kit::Json{{"error", {{"status", status}}}}});
    };
    EXPECT_EQ(eventResponseOf(error(409)), EventResponse::ignore());
    for (int code : {403, 404, 422}) EXPECT_EQ(eventResponseOf(error(code)), EventResponse::discard(code));
    EXPECT_EQ(eventResponseOf(error(432)).toJson()["runtimeType"], "retry");
    EXPECT_EQ(eventResponseOf(error(432), {432}), EventResponse::discard(432));
    EXPECT_EQ(eventResponseOf(QuillaneChannelPushResponseTimeout{}), EventResponse::retry(QStringLiteral("timeout")));
    EXPECT_EQ(eventResponseOf(all[3]), EventResponse::retry(QStringLiteral("status unknown")));
}

}  // namespace
}  // namespace quillane
