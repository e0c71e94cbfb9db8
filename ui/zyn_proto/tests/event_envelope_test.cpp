/*
 * Checks that one generic reader finds the envelope fields and the payload member in event
 * messages of different types. Each message is created by type name and filled from JSON, then
 * EventEnvelope::of and eventPayload are compared with the expected row. The second test covers
 * writing the ulid and a message that has none.
 */
#include "ui/zyn_proto/event_envelope.h"

#include "ui/zyn_proto/proto3_json.h"
#include "ui/zyn_proto/tests/wire_test_support.h"

#include "kit/async/exception.h"

#include <gtest/gtest.h>

namespace {

using zyn::EventEnvelope;

// Every domain's event message, with all its envelope fields set in JSON.
TEST(EventEnvelopeTest, ReadsTheEnvelopeOfEveryDomainsEvent) {
  // The expected values are positional: id, ulid, sequence id, processing time, actor, proxy,
  // scope, followed-by. An empty pair of braces means unset, which differs from a sequence id of
  // 0u. For boxes the first slot comes from boxId, and the account event leaves it empty.
  const struct {
    const char* type;
    const char* json;
    EventEnvelope expected;
    const char* payload;  // proto name of the payload member, or nullptr
  } cases[] = {
      {"quillane.tasks.TaskEvent",
       R"({"uuid":"t","ulid":"01J","sequenceId":0,"processedAt":"p","actorUuid":"a",)"
       R"("proxyUuid":"x","scope":"s","followedBy":"f","taskSeen":{}})",
       {"t", "01J", 0u, "p", "a", "x", "s", "f"}, "task_seen"},
      {"quillane.lists.Event",
       R"({"uuid":"l","ulid":"01J","sequenceId":3,"actorUuid":"a","followedBy":"f"})",
       {"l", "01J", 3u, {}, "a", {}, {}, "f"}, nullptr},
      {"quillane.attachments.Event", R"({"uuid":"a","proxyUuid":"x","deleted":{}})",
       {"a", {}, {}, {}, {}, "x", {}, {}}, "deleted"},
      {"quillane.teams.Event", R"({"uuid":"t","sequenceId":9,"labelAdded":{"label":"l"}})",
       {"t", {}, 9u, {}, {}, {}, {}, {}}, "label_added"},
      {"quillane.sidebars.Event", R"({"uuid":"s","actorUuid":"a"})",
       {"s", {}, {}, {}, "a", {}, {}, {}}, nullptr},
      {"quillane.boxes.Event", R"({"boxId":"inbox","sequenceId":2,"taskRemoved":{}})",
       {"inbox", {}, 2u, {}, {}, {}, {}, {}}, "task_removed"},
      {"quillane.updates.Event", R"({"uuid":"u","ulid":"01J","processedAt":"p","read":{}})",
       {"u", "01J", {}, "p", {}, {}, {}, {}}, "read"},
      {"quillane.account.Event", R"({"ulid":"01J","sequenceId":5,"deleted":{}})",
       {{}, "01J", 5u, {}, {}, {}, {}, {}}, "deleted"},
  };
  for (const auto& c : cases) {
    auto event = zyn::testing::newMessage(c.type);
    // Strict mode makes a misspelt key in a row throw here instead of quietly leaving a field
    // unset.
    zyn::Proto3Json::mergeText(c.json, *event, zyn::JsonReadMode::Strict);
    EXPECT_EQ(EventEnvelope::of(*event), c.expected) << c.type;
    const auto* payload = zyn::eventPayload(*event);
    if (c.payload == nullptr) {
      EXPECT_EQ(payload, nullptr) << c.type;
    } else {
      // Must stop the test on null, since the next line dereferences the pointer.
      ASSERT_NE(payload, nullptr) << c.type;
      EXPECT_EQ(payload->name(), c.payload) << c.type;
    }
  }
}

TEST(EventEnvelopeTest, SetsTheUlidOfAnEventAndRefusesATypeWithoutOne) {
  auto event = zyn::testing::newMessage("quillane.boxes.Event");
  zyn::setEventUlid(*event, "01JFA6Z9M4Q2R8T0V5X7Y3B1C0");
  EXPECT_EQ(zyn::Proto3Json::writeText(*event), R"({"ulid":"01JFA6Z9M4Q2R8T0V5X7Y3B1C0"})");

  // A request is no event: it has no ulid to set and no payload member, so one call throws while
  // the other returns null.
  auto request = zyn::testing::newMessage("quillane.tasks.RequestTasksEvents");
  EXPECT_THROW(zyn::setEventUlid(*request, "01J"), kit::ArgumentError);
  EXPECT_EQ(zyn::eventPayload(*request), nullptr);
}

}  // namespace
