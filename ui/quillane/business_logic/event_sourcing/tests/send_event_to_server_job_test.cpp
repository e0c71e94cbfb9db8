/*
 * Checks the job that carries one event to the server: first that its serialized arguments revive
 * into an equal job, then that each server reply leads to its own result, closing debug log entry
 * and local rows. Both tests build the job through the fixture's engine. The second executes it
 * directly, so no queued copy takes part.
 */
#include "ui/quillane/business_logic/event_sourcing/tests/sync_fixture.h"

namespace quillane::testing {
namespace {

using SendEventJobTest = SyncFixture;

TEST_F(SendEventJobTest, RevivesAnEqualJobByNameAndKind) {
    auto job = engine->makeJob(titled("a", std::nullopt, "x"), QStringLiteral("log-1"), QStringLiteral("01ULID"));
    auto args = job->serializedArguments();
    EXPECT_EQ(args["kind"], "TestEvent");
    EXPECT_EQ(args["jobId"], "log-1");
    auto revived = std::dynamic_pointer_cast<SendEventToServerJob<TestEvent>>(
        sendReviver.revive(kSendEventToServerJobName, args));
    ASSERT_TRUE(revived);
    EXPECT_TRUE(*revived == *job);
    // A job name that is not the reviver's own gives null, while its own name with an unregistered
    // kind throws.
    EXPECT_EQ(sendReviver.revive(QStringLiteral("PushDeltaDocumentChangeToServerJob"), args), nullptr);
    args["kind"] = "PlanetEvent";
    try {
        sendReviver.revive(kSendEventToServerJobName, args);
        FAIL();
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot revive event. Kind: PlanetEvent."));
    }
    // Arguments without a ULID still revive; the job then has a new one, 26 characters long like
    // any ULID in text form.
    args.erase("eventUlid");
    args["kind"] = "TestEvent";
    auto fresh = std::dynamic_pointer_cast<SendEventToServerJob<TestEvent>>(sendReviver.revive(kSendEventToServerJobName, args));
    EXPECT_EQ(fresh->eventUlid().size(), 26);
}

TEST_F(SendEventJobTest, RepliesDecideTheJobsFate) {
    struct Case {
        EventResponse response;
        JobResult result;
        QString lastTitle;
        bool deletes;
    };
    const std::vector<Case> cases = {
        {EventResponse::success(), JobResult::success, "Success TestEvent", false},
        {EventResponse::ignore(), JobResult::success, "Ignoring TestEvent", false},
        {EventResponse::retry("timeout"), JobResult::retry, "Retrying TestEvent", false},
        {EventResponse::discard(404), JobResult::failure, "Discarding TestEvent", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response.toString().toStdString());
        // All cases share one fixture, so the recordings start empty each time; otherwise
        // requests.at(0) below could belong to an earlier case.
        deleter->deleted.clear();
        service->requests.clear();
        run(engine->handleEvents({titled("a", 1, "local")}));
        service->responses = {c.response};
        service->fetches = {{titled("a", 1, "server"), titled("a", 2, "server2")}};
        auto job = engine->makeJob(titled("a", std::nullopt, "local"), QStringLiteral("g"), QStringLiteral("u"));
        std::vector<DebugLogEntry> entries;
        auto sub = debugLogRepository->watchLogEntries().listen([&](const DebugLogEntry& e) { entries.push_back(e); });
        // Listening replays entries already in the repository, here those of earlier cases, so
        // only what the job logs is kept.
        entries.clear();
        EXPECT_EQ(run(job->execute(*queue, QStringLiteral("row"))), c.result);
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back().title, c.lastTitle);
        EXPECT_EQ(entries.back().groupId, QStringLiteral("g"));
        if (c.result == JobResult::retry) {
            EXPECT_EQ(entries.back().payload, std::optional<kit::Json>(kit::Json::object({{"error", "timeout"}})));
        }
        EXPECT_EQ(!deleter->deleted.empty(), c.deletes);
        if (c.deletes) {
            // The refetch after the deletion asks for "a" without a sequence id. Of the versions 1
            // and 2 it brings, the later one ends up in the row and in the checker.
            EXPECT_EQ(service->requests.at(0), (std::vector<EventReference>{{"a", std::nullopt}}));
            // The server's version replaces the deleted one at once.
            EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "server2"}}));
            EXPECT_EQ(checker->lastSequenceId("a"), 2);
        } else {
            EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "local"}}));
        }
    }
}

}  // namespace
}  // namespace quillane::testing
