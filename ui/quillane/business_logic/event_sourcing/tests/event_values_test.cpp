#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/business_logic/event_sourcing/event_response.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(EventValues, ReferenceResponseAndStatusForms) {
    auto ref = EventReference::fromJson(kit::parseJson(std::string_view(R"({"uuid":"a","sequenceId":7.0})")));
    EXPECT_EQ(ref, (EventReference{"a", 7}));
    auto none = EventReference::fromJson(kit::parseJson(std::string_view(R"({"uuid":"a","sequenceId":null})")));
    EXPECT_EQ(none.toString(), QStringLiteral("EventReference(uuid: a, sequenceId: null)"));
    EXPECT_ANY_THROW(EventReference::fromJson(kit::parseJson(std::string_view(R"({"sequenceId":1})"))));
    EXPECT_EQ(kit::dumpJson(EventResponse::discard(404).toJson()), R"({"errorCode":404,"runtimeType":"discard"})");
    EXPECT_EQ(EventResponse::discard(404).toString(), QStringLiteral("EventResponse.discard(errorCode: 404)"));
    EXPECT_EQ(kit::dumpJson(EventResponse::retry("timeout").toJson()), R"({"error":"timeout","runtimeType":"retry"})");
    EXPECT_EQ(EventResponse::ignore(), EventResponse::ignore());
    EXPECT_EQ(syncingStatusFromName(QStringLiteral("syncing")), SyncingStatus::syncing);
    EXPECT_THROW(syncingStatusFromName(QStringLiteral("idle")), kit::StateError);
    EXPECT_EQ(SendEventFailedException(404, "gone").message(),
              QStringLiteral("SendEventFailedNotFoundException(code: 404, message: gone)"));
    EXPECT_EQ(SendEventFailedException(418, "tea").typeName(), QStringLiteral("SendEventFailedException"));
    try {
        throw EventSourcingStartSyncTimeoutException(QStringLiteral("MissingEventsFetcher<TaskEvent>"));
    } catch (const SyncWithServerTimeoutException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("EventSourcingStartSyncTimeoutException{}"));
    }
}

TEST(EventConsistencyChecker, DetectsGapsAndRecordsTheRest) {
    struct Case {
        std::optional<std::int64_t> known;
        std::int64_t incoming;
        std::vector<EventReference> gaps;
        std::optional<std::int64_t> after;
    };
    const std::vector<Case> cases = {
        {5, 7, {{"a", 5}}, 5}, {5, 6, {}, 6}, {5, 3, {}, 3}, {std::nullopt, 4, {{"a", std::nullopt}}, std::nullopt},
        {std::nullopt, 1, {}, 1}, {0, 42, {}, 42},
    };
    for (const auto& c : cases) {
        EventConsistencyChecker checker;
        checker.setLastSequenceId("a", c.known);
        EXPECT_EQ(checker.detectInconsistencies({{"a", c.incoming}}), c.gaps) << c.incoming;
        EXPECT_EQ(checker.lastSequenceId("a"), c.after) << c.incoming;
    }
    EventConsistencyChecker checker;
    EXPECT_TRUE(checker.detectInconsistencies({{"a", 1}, {"a", 2}, {"a", 3}, {"b", std::nullopt}}).empty());
    EXPECT_EQ(checker.lastSequenceId("a"), 3);
    checker.update({{"x", 2}, {"y", std::nullopt}});
    EXPECT_EQ(checker.lastSequenceId("a"), std::nullopt);
    EXPECT_EQ(checker.lastSequenceId("x"), 2);
    EXPECT_EQ(checker.lastSequenceId("y"), std::nullopt);
}

}  // namespace
}  // namespace quillane
