// The sync core against the stand-in backend: events sent, gaps fetched, replies mapped; the
// socket settings and push replies beside it.
#include "ui/quillane/business_logic/realtime/tests/dev_server_sync_fixture.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"

namespace quillane::testing {
namespace {

TEST_F(DevServerSync, ASentEventComesBackWithItsSequenceId) {
    // The queue has to be awake here, because an event sent while it sleeps stays behind as a
    // stored job.
    queue->wakeUp();
    waitFor(engine->sendEvent(titled("11111111-1111-4111-8111-111111111111", std::nullopt, "hello")));
    // sendEvent completes once the job is stored, not when the server has answered, so the
    // sequence id has to be polled for.
    ASSERT_TRUE(until([&] { return seqOf("11111111-1111-4111-8111-111111111111") == 1; }));
    waitFor(engine->sendEvent(titled("11111111-1111-4111-8111-111111111111", std::nullopt, "again")));
    // Waiting for both conditions leaves open which comes first, the new sequence id or the
    // removal of the finished job.
    ASSERT_TRUE(until([&] { return seqOf("11111111-1111-4111-8111-111111111111") == 2 && storedJobs() == 0; }));
    EXPECT_EQ(checker->lastSequenceId("11111111-1111-4111-8111-111111111111"), 2);
}

TEST_F(DevServerSync, AGapFetchesTheMissingEventsAndAppliesThem) {
    const QString g = "22222222-2222-4222-8222-222222222222";
    // Another device of the same user makes two events while this engine is away.
    waitFor(engine->leave());
    {
        // A second socket with the same user's token plays the other device; it has its own
        // connection, so the engine's channel can stay left.
        PhoenixQuillaneUserSocket otherDevice(socket->client()->currentUrl(), [this] {
            QuillaneUserSocketParams params;
            params.token = alice->token;
            return params;
        }, errors);
        TasksTestService otherTasks(otherDevice, alice->userId, errors);
        waitFor(otherDevice.connect());
        waitFor(otherTasks.join());
        for (const auto* title : {"one", "two"}) {
            // Sending through the service directly bypasses the engine and its queue, so nothing
            // about g lands in the local store.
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
    // The control call only pushes the event to the topic. The server's own history of g still
    // ends at 2, which is why the checks below expect "two" and not "three".
    ASSERT_EQ(broadcast.status, 200);
    ASSERT_TRUE(until([&] { return items().count(g) == 1; }));
    // One gap must lead to one request; asserting the size also guards the index on the next line.
    ASSERT_EQ(tasks->requests.size(), 1u);
    // The empty second part says that no event of g is known locally, so both 1 and 2 come back.
    EXPECT_EQ(tasks->requests[0], (std::vector<EventReference>{{g, std::nullopt}}));
    EXPECT_EQ(items()[g], QStringLiteral("two"));
    EXPECT_EQ(seqOf(g), 2);
}

TEST_F(DevServerSync, RepliesDiscardIgnoreOrRetry) {
    const QString id = "33333333-3333-4333-8333-333333333333";
    // The server's title differs from the local one, so the title alone shows later which version
    // the row holds.
    ASSERT_EQ(waitFor(tasks->sendEvent(titled(id, std::nullopt, "server"), UlidGenerator::create(), std::nullopt)),
              EventResponse::success());
    struct Case {
        int status;  // 0: the reply is withheld
        JobResult result;
        bool deletes;
    };
    // 409 counts as success and keeps the row, while the other 4xx codes fail the job and delete
    // it. A 500 and a missing reply both leave the row alone and ask for another try.
    for (const auto& c : std::vector<Case>{{403, JobResult::failure, true}, {404, JobResult::failure, true},
                                            {422, JobResult::failure, true}, {409, JobResult::success, false},
                                            {500, JobResult::retry, false}, {0, JobResult::retry, false}}) {
        SCOPED_TRACE(c.status);
        deleter->deleted.clear();
        // A discard in the previous round leaves the title "server", so each round puts the local
        // row back first.
        database.sql().execute(QStringLiteral("INSERT OR REPLACE INTO test_items (id, title, seq) VALUES (?1, 'local', 1)"), {id});
        if (c.status) {
            fault(c.status);
        } else {
            server.control(QStringLiteral("fault"), {{"action", "withhold"}, {"kind", "tasks"}, {"event", "TaskEvent"}, {"count", 1}});
        }
        // The job is run by hand and not handed to the queue, so a retry result is simply returned
        // and no back-off follows.
        auto job = engine->makeJob(titled(id, std::nullopt, "local"), QStringLiteral("g"), UlidGenerator::create());
        std::optional<JobResult> result;
        QString failure;
        // The closure needs a name: a coroutine lambda reads its captures through the closure
        // object, which must still exist when the coroutine resumes.
        auto runner = [&]() -> QCoro::Task<> {
            // Turning an exception into text lets the wait below end at once and show the cause.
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

}  // namespace
}  // namespace quillane::testing

namespace quillane {
namespace {

TEST(UserSocketSettings, TokenTravelsOnlyOverWssOrLoopbackInParamOrder) {
    EXPECT_EQ(realtimeEndpoint(QUrl(QStringLiteral("wss://rt.example.com"))).toString(),
              QStringLiteral("wss://rt.example.com/socket/websocket"));
    // The path and query given are replaced, not extended: "/x?y=1" leaves no trace.
    EXPECT_EQ(realtimeEndpoint(QUrl(QStringLiteral("ws://127.0.0.1:4000/x?y=1"))).toString(),
              QStringLiteral("ws://127.0.0.1:4000/socket/websocket"));
    EXPECT_THROW(realtimeEndpoint(QUrl(QStringLiteral("ws://rt.example.com"))), kit::ArgumentError);
    // Loopback alone is not enough; the scheme must be a websocket one too.
    EXPECT_THROW(realtimeEndpoint(QUrl(QStringLiteral("http://127.0.0.1"))), kit::ArgumentError);

    // The values are positional, so this line depends on the order in which the fields are
    // declared. The empty flag list still yields its key, with an empty value.
    QuillaneUserSocketParams params{"anon", "1.2.3", "Mac14,2", "14.1", "macOS", "tok", {}};
    EXPECT_EQ(params.toQuery().query(QUrl::FullyDecoded).toStdString(),
              "anonymous_id=anon&app_version=1.2.3&device_model=Mac14,2&os_version=14.1&platform=macOS&token=tok&"
              "active_feature_flags=");
    // A list of pairs compares order as well as content, which a sorted map would hide.
    const QList<std::pair<QString, QString>> map = {{"anonymous_id", "anon"}, {"app_version", "1.2.3"}, {"device_model", "Mac14,2"},
                                                    {"os_version", "14.1"},   {"platform", "macOS"},     {"token", "tok"},
                                                    {"active_feature_flags", ""}};
    EXPECT_EQ(params.toMap(), map);

    // Values reach the server as they are, whatever they hold: "+" is not a blank, "%41" not "A".
    const QString odd = QStringLiteral("6.1.0+deb12 %41&x=y#z");
    params.osVersion = odd;
    params.activeFeatureFlags = QStringList{"voice", "ai"};
    const QString wire = params.toQuery().query(QUrl::FullyEncoded);
    // QUrlQuery does not read "+" as a blank, so the round trip below would pass even with a bare
    // "+"; servers that decode form data would turn it into a space.
    EXPECT_FALSE(wire.contains(QLatin1Char('+'))) << wire.toStdString();
    const QUrlQuery parsed(wire);
    EXPECT_EQ(parsed.queryItemValue(QStringLiteral("os_version"), QUrl::FullyDecoded), odd);
    EXPECT_EQ(parsed.queryItemValue(QStringLiteral("active_feature_flags"), QUrl::FullyDecoded), QStringLiteral("voice,ai"));
    // An unescaped "&" in the version would split off "x=y" as an eighth item.
    EXPECT_EQ(parsed.queryItems().size(), 7);
}

TEST(QuillaneChannelPushResponse, JsonFormsAndEventMapping) {
    // The order matters: all[3], the unknown status, is used again at the end.
    const std::vector<QuillaneChannelPushResponse> all = {
        QuillaneChannelPushResponseSuccess{kit::Json{{"a", 1}}}, QuillaneChannelPushResponseError{kit::Json{{"b", 2}}},
        QuillaneChannelPushResponseTimeout{}, QuillaneChannelPushResponseStatusUnknown{QStringLiteral("weird"), kit::Json()},
        QuillaneChannelPushResponseSocketException{QStringLiteral("closed")},
        QuillaneChannelPushResponsePushFutureException{QStringLiteral("gone")}};
    for (const auto& r : all) EXPECT_EQ(pushResponseFromJson(pushResponseToJson(r)), r);
    // An unrecognised status in the JSON throws; it does not fall back to the status-unknown form.
    EXPECT_THROW(pushResponseFromJson(kit::Json{{"status", "nope"}}), kit::StateError);

    const auto error = [](int status) {
        return QuillaneChannelPushResponse(QuillaneChannelPushResponseError{kit::Json{{"error", {{"status", status}}}}});
    };
    EXPECT_EQ(eventResponseOf(error(409)), EventResponse::ignore());
    for (int code : {403, 404, 422, kPushTooLargeStatus}) EXPECT_EQ(eventResponseOf(error(code)), EventResponse::discard(code));
    // Only the kind is compared, which leaves the retry's message open.
    EXPECT_EQ(eventResponseOf(error(432)).toJson()["runtimeType"], "retry");
    // The second argument adds codes to discard: 432 is retried by default but dropped when the
    // caller lists it.
    EXPECT_EQ(eventResponseOf(error(432), {432}), EventResponse::discard(432));
    EXPECT_EQ(eventResponseOf(QuillaneChannelPushResponseTimeout{}), EventResponse::retry(QStringLiteral("timeout")));
    EXPECT_EQ(eventResponseOf(all[3]), EventResponse::retry(QStringLiteral("status unknown")));
}

}  // namespace
}  // namespace quillane
