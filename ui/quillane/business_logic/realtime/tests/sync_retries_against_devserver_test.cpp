// The sync core against the stand-in backend when sends fail: the queue's back-off, refused
// missing-events requests, jobs that survive a restart, and the socket's reconnects.
#include "ui/quillane/business_logic/realtime/tests/dev_server_sync_fixture.h"

namespace quillane::testing {
namespace {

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

// Each fetch state holds its batches until it goes; the state must go once the events are
// handed back, whether the stream ended or the request was refused. Run on the process's own Qt
// timers: a cancelled timer keeps its callback, which holds the state.
TEST_F(DevServerSync, AFetchKeepsNoBatchOnceItsEventsAreHandedBack) {
    const QString id = "99999999-9999-4999-8999-999999999999";
    for (const auto* title : {"one", "two", "three"}) {
        ASSERT_EQ(waitFor(tasks->sendEvent(titled(id, std::nullopt, title), UlidGenerator::create(), std::nullopt)),
                  EventResponse::success());
    }
    kit::SystemClock systemClock;
    kit::QtTimerFactory qtTimers;
    kit::ClockScope realTimers{systemClock, qtTimers};
    auto channel = socket->channel(QStringLiteral("tasks:") + alice->userId);
    const kit::Json request = {{"tasks", kit::Json::array({{{"taskUuid", id.toStdString()}}})}, {"extend", false}};
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "streamed");
        if (refused) {
            server.control(QStringLiteral("fault"), {{"action", "error"}, {"status", 403}, {"kind", "tasks"},
                                                      {"event", "RequestTasksEvents"}, {"count", 1}});
        }
        auto token = std::make_shared<int>(0);
        std::weak_ptr<int> state = token;
        MissingEventsFetcher<TestEvent> fetcher(TestEvent::baseName(), errors);
        auto fetch = fetcher.perform(*channel, [token](const kit::Json& e) { return fromTaskJson(e.at("taskEvent")); }, request,
                                     QStringLiteral("RequestTasksEvents"));
        token.reset();
        if (refused) {
            EXPECT_THROW(waitFor(std::move(fetch)), RequestEventsFailedException);
        } else {
            const auto events = waitFor(std::move(fetch));
            ASSERT_EQ(events.size(), 3u);
            EXPECT_EQ(events.back().title, QStringLiteral("three"));
        }
        // Timers dropped by the fetch are deleted on the next turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(state.expired());
    }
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
