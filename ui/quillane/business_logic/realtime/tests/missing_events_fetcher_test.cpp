// The missing-events stream's rules on a channel whose server messages and reply the test
// scripts, on the fake clock.
#include "ui/quillane/business_logic/realtime/missing_events_fetcher.h"

#include "kit/async/detached.h"
#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/realtime/testing/scripted_quillane_channel.h"

#include <gtest/gtest.h>

#include <map>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

// The scripted channel, answering the request with its stream's reference id.
class ScriptedChannel final : public ScriptedQuillaneChannel {
public:
    // Both scripted channels in these tests use this topic; the fetcher tells streams apart by
    // refId, not by topic.
    ScriptedChannel() : ScriptedQuillaneChannel(QStringLiteral("tasks:u")) {}
    // Completes the pending push. From then on the fetcher knows its own stream, so the id given
    // here must equal the refId of the messages a test wants counted.
    void answer(const char* refId) { reply.complete(QuillaneChannelPushResponseSuccess{kit::Json{{"refId", refId}}}); }
};

// An already decoded Batch payload. Each id becomes an object that the mapper in start() reads
// back with at("id"): batch("r1", {"a", "b"}) gives refId "r1" and the events
// [{"id":"a"},{"id":"b"}].
kit::Json batch(const char* refId, std::vector<const char*> ids) {
    kit::Json events = kit::Json::array();
    for (const char* id : ids) events.push_back({{"id", id}});
    return {{"refId", refId}, {"events", events}};
}
// Announces how many batches and snapshots the stream has; it need not be the last message, and
// the fetch goes on until both counts are reached. totalEvents stays 0 even where events do
// arrive, so no expectation here rests on it.
kit::Json endOfStream(const char* refId, int batches, int snapshots = 0) {
    return {{"totalEvents", 0}, {"totalSnapshots", snapshots}, {"refId", refId}, {"totalBatches", batches}};
}

struct FetcherFixture : ::testing::Test {
    // Declared before the scope and the fetcher, since members are built in this order and
    // destroyed in reverse: the scope is built from this clock and must go before it.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    ScriptedChannel channel;
    MissingEventsFetcher<QString> fetcher{QStringLiteral("TestEvent"), errors};
    // Set only when perform() returns. An empty list inside it is a success without events, which
    // differs from no value at all.
    std::optional<std::vector<QString>> result;
    QString failure;

    // Starts a fetch that runs at once up to its first wait, so the push is already recorded when
    // this returns. The callbacks travel as coroutine parameters, not captures: the lambda object
    // is gone after this statement, while parameters live in the coroutine's frame. The frame
    // holds a bare pointer to the fixture, which therefore has to outlive the fetch.
    void start(MissingEventsFetcher<QString>::Mapper snapshots = {}, std::function<void(QStringList)> denied = {}) {
        kit::startDetached([](FetcherFixture* f, MissingEventsFetcher<QString>::Mapper s, std::function<void(QStringList)> d) -> QCoro::Task<> {
            kit::Json request = kit::Json::object();
            request["tasks"] = kit::Json::array();
            try {
                f->result = co_await f->fetcher.perform(
                    f->channel, [](const kit::Json& e) { return e.at("id").get<QString>(); }, std::move(request),
                    QStringLiteral("RequestTasksEvents"), std::move(s), std::move(d));
            } catch (...) {
                // Keeps the exception as text, so that tests can compare its type and its fields
                // in a single string.
                f->failure = kit::describeException(std::current_exception());
            }
        }(this, std::move(snapshots), std::move(denied)));
    }
    // True for either outcome. A test that expects the fetch to be still waiting checks this and
    // not just the result, or an early failure would go unnoticed.
    bool done() const { return result.has_value() || !failure.isEmpty(); }
};

TEST_F(FetcherFixture, MessagesBeforeTheAnswerAreHeldAndOtherStreamsIgnored) {
    start();
    ASSERT_EQ(channel.pushes.size(), 1u);
    EXPECT_EQ(channel.pushes[0].first, QStringLiteral("RequestTasksEvents"));
    channel.send("Batch", batch("r1", {"a", "b"}));
    channel.send("Batch", batch("other", {"x"}));
    channel.send("EndOfStream", endOfStream("r1", 2));
    channel.answer("r1");
    // One of the two announced batches has come. Had the "other" batch been counted, the total
    // would be two and the fetch would have ended here with "x" in it.
    EXPECT_FALSE(done());
    // Well inside the ten seconds allowed between batches, so the wait survives it.
    clock.advance(3s);
    channel.send("Batch", batch("r1", {"c"}));
    ASSERT_TRUE(result.has_value()) << failure.toStdString();
    EXPECT_EQ(*result, (std::vector<QString>{"a", "b", "c"}));
    // Nothing is listened to afterwards, and no timer is left.
    channel.send("Batch", batch("r1", {"late"}));
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(FetcherFixture, AnEmptyStreamCompletesAtOnce) {
    start();
    channel.answer("r2");
    // Zero batches and zero snapshots are reached as soon as they are announced, so the result is
    // there without moving the clock.
    channel.send("EndOfStream", endOfStream("r2", 0));
    ASSERT_TRUE(result.has_value()) << failure.toStdString();
    EXPECT_TRUE(result->empty());
}

TEST_F(FetcherFixture, TheStreamTimesOutTenSecondsAfterItsLastBatch) {
    start();
    channel.answer("r3");
    channel.send("EndOfStream", endOfStream("r3", 2));
    // The batch at 3 s restarts the limit: the fetch still waits at 12.999 s and fails at 13 s.
    // Counted from the end-of-stream message, the limit would have struck at 10 s, within the next
    // long advance.
    clock.advance(3s);
    channel.send("Batch", batch("r3", {"a"}));
    clock.advance(9999ms);
    EXPECT_FALSE(done());
    clock.advance(1ms);
    // The text carries the counts at the moment of failure: one batch of two, and no snapshots
    // either received or expected.
    EXPECT_EQ(failure, QStringLiteral("EventSourcingSyncStreamTimeoutException: EventSourcingSyncStreamTimeoutException{origin: "
                                      "MissingEventsFetcher<TestEvent>, receivedSnapshotsCount: 0, expectedSnapshotsCount: 0, "
                                      "receivedBatchesCount: 1, expectedBatchesCount: 2}"));
}

TEST_F(FetcherFixture, NoAnswerOrATimedOutPushFailsTheStart) {
    // No answer in 10 s: the fetch fails at once, whatever the push still waits for.
    start();
    clock.advance(9999ms);
    EXPECT_FALSE(done());
    clock.advance(1ms);
    EXPECT_EQ(failure, QStringLiteral("EventSourcingStartSyncTimeoutException: EventSourcingStartSyncTimeoutException{}"));
    // The late reply changes nothing.
    channel.answer("late");
    channel.send("EndOfStream", endOfStream("late", 0));
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(clock.pendingTimers(), 0u);

    // The second half reuses the fixture. The old failure text would otherwise pass for a new one,
    // and the reply was already completed by the late answer, so a new one takes its place before
    // the next push.
    failure.clear();
    channel.reply = {};
    start();
    // A push that itself reports a timeout fails the fetch without any clock movement, and with a
    // different exception from the silent case above.
    channel.reply.complete(QuillaneChannelPushResponseTimeout{});
    EXPECT_EQ(failure,
              QStringLiteral("EventSourcingStartSyncServerTimedOutException: EventSourcingStartSyncServerTimedOutException{}"));
    // Neither kind of failed start is sent to error reporting by the fetcher; the caller learns of
    // it through the exception.
    EXPECT_TRUE(errors->reports.empty());
}

TEST_F(FetcherFixture, SnapshotsAreAwaitedAndComeFirstAccessDeniedIsPassedOn) {
    std::vector<QStringList> denied;
    // The snapshot mapper marks its output with a prefix, so the final list shows which entries
    // came from snapshots and which from batches.
    start([](const kit::Json& s) { return QStringLiteral("snapshot ") + s.at("box").get<QString>(); },
          [&](QStringList uuids) { denied.push_back(uuids); });
    channel.answer("r4");
    channel.send("Batch", batch("r4", {"a"}));
    // Handed to the callback with its uuids. It counts neither as a batch nor as a snapshot.
    channel.send("AccessDenied", {{"uuids", {"secret"}}, {"refId", "r4"}});
    // The one batch is in, but the one snapshot is not; both totals have to be met before the
    // fetch ends.
    channel.send("EndOfStream", endOfStream("r4", 1, 1));
    EXPECT_FALSE(done());
    channel.send("StreamSnapshot", {{"refId", "r4"}, {"box", "inbox"}});
    ASSERT_TRUE(result.has_value()) << failure.toStdString();
    // The snapshot arrived after the batch and still stands first: the order is by kind, then by
    // arrival.
    EXPECT_EQ(*result, (std::vector<QString>{"snapshot inbox", "a"}));
    EXPECT_EQ(denied, std::vector<QStringList>{QStringList{QStringLiteral("secret")}});
}

// A channel whose batches come as their frames' text, as the socket hands them over.
class TextChannel final : public ScriptedQuillaneChannel {
public:
    TextChannel() : ScriptedQuillaneChannel(QStringLiteral("tasks:u")) {}
    // One subject per event name, made on first use by whichever comes first, the listener or the
    // sender. A std::map leaves its entries in place when names are added, so a subject does not
    // move while others are created.
    std::map<QString, kit::PublishSubject<QByteArray>> texts;
    // Only Batch and StreamSnapshot are sent through here in these tests; EndOfStream still goes
    // decoded through send(), so one fetch takes in both forms.
    kit::Stream<QByteArray> watchText(const QString& eventName) override { return texts[eventName].stream(); }
    void sendText(const char* event, const QByteArray& text) { texts[QString::fromLatin1(event)].add(text); }
    void answer(const char* refId) { reply.complete(QuillaneChannelPushResponseSuccess{kit::Json{{"refId", refId}}}); }
};

// A fetch whose batches are read from their text into stream events, their tasks' ids kept; with
// `snapshots`, box snapshots are read from their text too, each kept as its box and tasks.
struct TextFetch {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    TextChannel channel;
    MissingEventsFetcher<QString> fetcher{QStringLiteral("TestEvent"), errors};
    std::optional<std::vector<QString>> result;
    QString failure;

    // Starts the fetch while constructing, after the members above are ready. The coroutine keeps
    // `this`, so the object must stay where it is until the fetch has ended.
    explicit TextFetch(bool snapshots = false) {
        kit::startDetached([](TextFetch* f, bool snapshots) -> QCoro::Task<> {
            MissingEventsFetcher<QString>::StreamEventMapper ids = [](const synchronizer::StreamEvent& e) {
                return QString::fromStdString(e.task_event().uuid());
            };
            // Left empty unless snapshots are asked for; the fetcher gets it either way.
            MissingEventsFetcher<QString>::StreamSnapshotMapper boxes;
            if (snapshots) {
                // Flattens a snapshot into one comparable line, the box id and a colon, then "
                // uuid/reason" for each task: "inbox: a/user". A box without tasks gives just
                // "later:", and a missing reason leaves nothing after the slash.
                boxes = [](const synchronizer::StreamSnapshot& s) {
                    QString box = QString::fromStdString(s.box_snapshot().box_id()) + QLatin1Char(':');
                    for (const auto& task : s.box_snapshot().tasks())
                        box += QLatin1Char(' ') + QString::fromStdString(task.task_uuid()) + QLatin1Char('/') +
                               QString::fromStdString(task.reason_in_box());
                    return box;
                };
            }
            try {
                f->result = co_await f->fetcher.perform(f->channel, ids, kit::Json::object(), QStringLiteral("RequestTasksEvents"), boxes);
            } catch (...) {
                f->failure = kit::describeException(std::current_exception());
            }
        }(this, snapshots));
    }
    bool done() const { return result.has_value() || !failure.isEmpty(); }
};

TEST(MissingEventsFromText, BatchesAreReadFromTheirTextAndOtherStreamsLeftAlone) {
    TextFetch f;
    // The second event carries a refId of its own and a field "x" that the mapper has no use for;
    // neither stops its uuid from being read.
    f.channel.sendText("Batch", R"({"refId":"r1","events":[{"taskEvent":{"uuid":"a"}},{"refId":"r1","taskEvent":{"uuid":"b","x":[1]}}]})");
    // Another stream's batch, whole or broken, is not this fetch's.
    f.channel.sendText("Batch", R"({"refId":"other","events":[{"taskEvent":{"uuid":"x"}}]})");
    // Cut short, but its refId comes before the break, so it is known to belong elsewhere and
    // neither fails this fetch nor counts towards the two batches.
    f.channel.sendText("Batch", R"({"refId":"other","events":[{"taskEvent":)");
    f.channel.send("EndOfStream", endOfStream("r1", 2));
    f.channel.answer("r1");
    EXPECT_FALSE(f.done());
    // The refId comes last and spaces surround the object: the stream is recognised wherever the
    // key stands.
    f.channel.sendText("Batch", R"( {"events":[{"taskEvent":{"uuid":"c"}}],"refId":"r1"} )");
    ASSERT_TRUE(f.result.has_value()) << f.failure.toStdString();
    EXPECT_EQ(*f.result, (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(f.clock.pendingTimers(), 0u);
}

TEST(MissingEventsFromText, ABrokenOrCutShortBatchOfTheStreamFailsTheFetchAtOnce) {
    // A text whose refId cannot be read fails the fetch as well, because it cannot be ruled out
    // that it belonged to this stream and a batch would be lost silently.
    const std::vector<QByteArray> broken = {
        R"({"refId":"r1","events":[{"taskEvent":{"uuid":"a"}})",    // cut short
        R"({"refId":"r1","events":[{"taskEvent":{"uuid":"a"}}]}x)",  // text after the batch
        R"({"refId":"r1","events":{"taskEvent":{}}})",               // events not a list
        R"({"refId":"r1","events":[{"taskEvent":{"sequenceId":-1}}]})",
        R"({"refId":"r1","events":[{"taskEvent":{"uuid":"\q"}}]})",
        R"({"events":[{"taskEvent":{"uuid":"a"}}],"refId":)",        // its stream cannot be told
        R"([])",
        "",
    };
    for (const QByteArray& text : broken) {
        TextFetch f;
        f.channel.answer("r1");
        // Two batches are announced and one good one follows, so the broken text is the second.
        // Accepting it would complete the fetch and ignoring it would leave the fetch waiting; the
        // checks below catch both.
        f.channel.send("EndOfStream", endOfStream("r1", 2));
        f.channel.sendText("Batch", R"({"refId":"r1","events":[{"taskEvent":{"uuid":"a"}}]})");
        EXPECT_FALSE(f.done());
        f.channel.sendText("Batch", text);
        EXPECT_FALSE(f.result.has_value()) << text.toStdString();
        // The clock has not moved, so this cannot be the stream timeout. Only the start is
        // compared, as the rest of the text may differ from row to row.
        EXPECT_TRUE(f.failure.startsWith(QStringLiteral("FormatException"))) << text.toStdString() << ": " << f.failure.toStdString();
        EXPECT_EQ(f.clock.pendingTimers(), 0u) << text.toStdString();
        // Nothing is listened to afterwards.
        f.channel.sendText("Batch", R"({"refId":"r1","events":[{"taskEvent":{"uuid":"late"}}]})");
        EXPECT_FALSE(f.result.has_value());
    }
}

TEST(MissingEventsFromText, SnapshotsAreReadFromTheirTextBeforeTheBatchesAndOtherStreamsLeftAlone) {
    TextFetch f(true);
    // Before the answer, held in order.
    f.channel.sendText("StreamSnapshot",
                       R"({"refId":"r1","boxSnapshot":{"boxId":"inbox","sequenceId":7,"tasks":[{"taskUuid":"a","reasonInBox":"user"},)"
                       R"({"taskUuid":"b\u00e9","unknown":[{}]}]}})");
    f.channel.sendText("Batch", R"({"refId":"r1","events":[{"taskEvent":{"uuid":"c"}}]})");
    // Another stream's snapshot, whole or broken, is not this fetch's.
    f.channel.sendText("StreamSnapshot", R"({"refId":"other","boxSnapshot":{"boxId":"x"}})");
    f.channel.sendText("StreamSnapshot", R"({"refId":"other","boxSnapshot":{"tasks":[)");
    f.channel.answer("r1");
    // One batch of one and one snapshot of two are in, so only a snapshot is still awaited.
    f.channel.send("EndOfStream", endOfStream("r1", 1, 2));
    EXPECT_FALSE(f.done());
    f.channel.sendText("StreamSnapshot", R"( {"boxSnapshot":{"tasks":[],"boxId":"later"},"refId":"r1"} )");
    ASSERT_TRUE(f.result.has_value()) << f.failure.toStdString();
    EXPECT_EQ(*f.result, (std::vector<QString>{QStringLiteral("inbox: a/user b\u00e9/"), QStringLiteral("later:"), QStringLiteral("c")}));
    EXPECT_EQ(f.clock.pendingTimers(), 0u);
    EXPECT_TRUE(f.errors->reports.empty());
}

TEST(MissingEventsFromText, ABrokenSnapshotOfTheStreamFailsTheFetchAtOnce) {
    const std::vector<QByteArray> broken = {
        R"({"refId":"r1","boxSnapshot":{"boxId":"inbox","tasks":[{"taskUuid":"a"})",  // cut short
        R"({"refId":"r1","boxSnapshot":{"tasks":{"taskUuid":"a"}}})",                // tasks not a list
        R"({"refId":"r1","boxSnapshot":{"sequenceId":-1}})",
        R"({"boxSnapshot":{"boxId":"inbox"},"refId":)",                              // its stream cannot be told
        "",
    };
    for (const QByteArray& text : broken) {
        TextFetch f(true);
        f.channel.answer("r1");
        // No batches are expected, so the snapshots alone keep the fetch open: one good one, then
        // the broken text in place of the second.
        f.channel.send("EndOfStream", endOfStream("r1", 0, 2));
        f.channel.sendText("StreamSnapshot", R"({"refId":"r1","boxSnapshot":{"boxId":"first"}})");
        EXPECT_FALSE(f.done());
        f.channel.sendText("StreamSnapshot", text);
        EXPECT_FALSE(f.result.has_value()) << text.toStdString();
        EXPECT_TRUE(f.failure.startsWith(QStringLiteral("FormatException"))) << text.toStdString() << ": " << f.failure.toStdString();
        EXPECT_EQ(f.clock.pendingTimers(), 0u) << text.toStdString();
        // Were the fetch still listening, this would be the second good snapshot and would produce
        // a result.
        f.channel.sendText("StreamSnapshot", R"({"refId":"r1","boxSnapshot":{"boxId":"late"}})");
        EXPECT_FALSE(f.result.has_value());
    }
}

}  // namespace
}  // namespace quillane::testing
