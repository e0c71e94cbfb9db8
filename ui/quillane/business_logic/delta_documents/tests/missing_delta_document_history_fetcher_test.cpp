// The start-up sync stream's rules on a channel whose server messages and reply the test
// scripts, on the fake clock.
#include "ui/quillane/business_logic/delta_documents/missing_delta_document_history_fetcher.h"

#include "kit/async/detached.h"
#include "kit/async/fake_clock.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/realtime/testing/scripted_quillane_channel.h"

#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

// Builds one batch with an update per entry in `versions`, so `{4, 5}` is two updates but still a
// single batch. The ref goes under `refId` on the batch and again under `ref` on each update,
// whereas end markers carry it under `ref` only.
kit::Json updateBatch(const char* ref, std::vector<int> versions) {
    kit::Json updates = kit::Json::array();
    for (int v : versions) {
        updates.push_back({{"uuid", "list-1"}, {"type", "LIST"}, {"version", v}, {"operations", kit::Json::array({{{"insert", {{"text", "x"}}}}})},
                           {"timestamp", "2026-01-02T03:04:05.000006Z"}, {"ref", ref}});
    }
    return {{"refId", ref}, {"syncUpdates", updates}};
}
kit::Json readModelBatch(const char* ref, const char* uuid) {
    return {{"refId", ref},
            {"readModels", kit::Json::array({{{"uuid", uuid}, {"type", "TASK"}, {"version", 3},
                                               {"operations", kit::Json::array({{{"text", "notes\n"}}})},
                                               {"timestamp", "2026-01-02T03:04:05Z"}, {"ref", ref}}})}};
}
// `count` is the number of batches announced for that `type`, not the number of documents inside
// them.
kit::Json endOf(const char* ref, const char* type, int count) { return {{"ref", ref}, {"count", count}, {"type", type}}; }

// Fixture that runs one fetch at a time against the scripted channel. `start()` launches it,
// `answer()` supplies the ref, `channel->send` feeds the stream, and the outcome lands in either
// `result` or `failure`.
struct FetcherTest : ::testing::Test {
    kit::FakeClock clock;
    // Declared after `clock` so that it is destroyed first, while the clock it refers to still
    // exists.
    kit::ClockScope scope{clock, clock};
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<ScriptedQuillaneChannel> channel = std::make_shared<ScriptedQuillaneChannel>(QStringLiteral("delta-documents:u"));
    std::optional<MissingDeltaDocumentHistory> result;
    QString failure;

    // Runs the fetch up to its first suspension before returning, which is why a test can inspect
    // `channel->pushes` straight afterwards. The fixture is passed as an argument because a
    // capture would live in the temporary lambda, which is gone by the time the coroutine resumes.
    void start() {
        kit::startDetached([](FetcherTest* t) -> QCoro::Task<> {
            MissingDeltaDocumentHistoryFetcher fetcher(t->channel, t->errors);
            try {
                const QStringList ids{QStringLiteral("list-1"), QStringLiteral("task-9")};
                t->result = co_await fetcher.perform(ids, zyn::UtcDateTime(2000));
            } catch (...) {
                // Turns the exception into text so that tests can compare the type name and
                // message as one string.
                t->failure = kit::describeException(std::current_exception());
            }
        }(this));
    }
    void answer(const char* ref) { channel->reply.complete(QuillaneChannelPushResponseSuccess{kit::Json{{"ref", ref}}}); }
    bool done() const { return result.has_value() || !failure.isEmpty(); }
};

TEST_F(FetcherTest, HeldBatchesCountOnceTheRefIsKnownAndOtherStreamsAreIgnored) {
    start();
    ASSERT_EQ(channel->pushes.size(), 1u);
    EXPECT_EQ(channel->pushes[0].first, QStringLiteral("StartSyncStream"));
    EXPECT_EQ(channel->pushes[0].second,
              (kit::Json{{"uuids", {"list-1", "task-9"}}, {"timestamp", "2000-01-01T00:00:00.000Z"}, {"useBatches", true}}));
    // Sent before the reply, so the fetcher can't yet tell which ref is its own and has to hold
    // both this batch and the foreign one.
    channel->send("SyncUpdateBatch", updateBatch("r1", {4, 5}));
    channel->send("SyncUpdateBatch", updateBatch("other", {9}));
    channel->send("EndOfStream", endOf("other", "UPDATES", 1));
    answer("r1");
    channel->send("SyncReadModelBatch", readModelBatch("r1", "task-9"));
    channel->send("EndOfStream", endOf("r1", "READ_MODELS", 1));
    // Read models are complete at 1 of 1, but no end marker for the updates has arrived, so the
    // fetch must keep waiting.
    EXPECT_FALSE(done());
    channel->send("SyncUpdateBatch", updateBatch("r1", {6}));
    // The two batches are the held `{4, 5}` and the later `{6}`, which together give three
    // updates. Version 9 from the other ref must not appear among them.
    channel->send("EndOfStream", endOf("r1", "UPDATES", 2));
    ASSERT_TRUE(result.has_value()) << failure.toStdString();
    ASSERT_EQ(result->updates.size(), 3u);
    EXPECT_EQ(result->updates[0].version, 4);
    EXPECT_EQ(result->updates[2].version, 6);
    EXPECT_EQ(result->updates[0].ref, QStringLiteral("r1"));
    ASSERT_EQ(result->readModels.size(), 1u);
    EXPECT_EQ(result->readModels[0].identifier, DocumentIdentifier::task("task-9"));
    // Finishing must also cancel the timeout, or it would still be pending here.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(FetcherTest, ZeroAnnouncedBatchesCompleteWithTheMarkers) {
    start();
    answer("r2");
    channel->send("EndOfStream", endOf("r2", "UPDATES", 0));
    EXPECT_FALSE(done());
    channel->send("EndOfStream", endOf("r2", "READ_MODELS", 0));
    ASSERT_TRUE(result.has_value()) << failure.toStdString();
    EXPECT_TRUE(result->updates.empty());
    EXPECT_TRUE(result->readModels.empty());
}

TEST_F(FetcherTest, AnEndMarkerDoesNotRestartTheTimer) {
    start();
    answer("r3");
    clock.advance(1s);
    // Arrives at 1 s and restarts the ten-second wait, moving the deadline from 10 s to 11 s.
    channel->send("SyncUpdateBatch", updateBatch("r3", {1}));
    clock.advance(9s);
    // At 10 s, neither this marker nor the foreign batch after it may move the deadline. The check
    // at 10.999 s is still pending and the one at 11 s fails.
    channel->send("EndOfStream", endOf("r3", "UPDATES", 2));
    channel->send("SyncUpdateBatch", updateBatch("other", {1}));
    clock.advance(999ms);
    EXPECT_FALSE(done());
    clock.advance(1ms);
    // The expected read model count is null because no `READ_MODELS` marker came, which differs
    // from an announced zero.
    EXPECT_EQ(failure, QStringLiteral("DeltaDocumentSyncStreamTimeoutException: DeltaDocumentSyncStreamTimeoutException{"
                                      "receivedUpdatesCount: 1, expectedUpdatesCount: 2, receivedReadModelsCount: 0, "
                                      "expectedReadModelsCount: null}"));
}

TEST_F(FetcherTest, FailedStartsAreNamed) {
    struct Case {
        std::optional<QuillaneChannelPushResponse> reply;  // none: no reply at all
        QString failure;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "DeltaDocumentStartSyncTimeoutException: DeltaDocumentStartSyncTimeoutException{}"},
        {QuillaneChannelPushResponseTimeout{}, "DeltaDocumentStartSyncServerTimedOutException: DeltaDocumentStartSyncServerTimedOutException{}"},
        {QuillaneChannelPushResponseStatusUnknown{}, "StateError: Failed to start sync stream because the response status is unknown."},
        {QuillaneChannelPushResponseError{kit::Json{{"reason", "forbidden"}}}, "StateError: Failed to start sync stream: {\"reason\":\"forbidden\"}"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.failure.toStdString());
        // Each row needs its own channel with an unanswered reply, and cleared outcomes so that an
        // earlier row's text can't satisfy the checks.
        channel = std::make_shared<ScriptedQuillaneChannel>(QStringLiteral("delta-documents:u"));
        failure.clear();
        result.reset();
        start();
        if (row.reply) channel->reply.complete(*row.reply);
        clock.advance(9999ms);
        // A row with a reply must have failed before the ten-second mark, so its failure comes
        // from the reply and not the timer. The row without one is checked only at 9999 + 1 ms =
        // 10 s.
        if (row.reply) {
            EXPECT_EQ(failure, row.failure);
        }
        clock.advance(1ms);
        // For answered rows this also shows that reaching the ten-second mark doesn't replace the
        // first failure.
        EXPECT_EQ(failure, row.failure);
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(clock.pendingTimers(), 0u);
    }
    // A late stream after the failure changes nothing.
    channel->send("EndOfStream", endOf("late", "UPDATES", 0));
    EXPECT_FALSE(result.has_value());
}

}  // namespace
}  // namespace quillane::testing
