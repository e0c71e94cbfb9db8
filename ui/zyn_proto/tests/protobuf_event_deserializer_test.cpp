/*
 * Exercises the deserializer that turns decoded JSON into a typed message, together with the
 * helpers that name messages and build push payloads. A deserializer owns one message, empties and
 * refills it on each read, and returns a reference to it. A result is therefore good only until
 * the next read, and the tests check it before reading again. Reading is lenient: unknown keys and
 * enum values are skipped, while a wrong shape or number throws.
 */
#include "ui/zyn_proto/protobuf_event_deserializer.h"

#include "kit/json/json_parse.h"
#include "ui/zyn_proto/message_name.h"
#include "ui/zyn_proto/proto/monitor/messages.pb.h"
#include "ui/zyn_proto/proto/results/results.pb.h"
#include "ui/zyn_proto/proto/tasks/events.pb.h"
#include "ui/zyn_proto/proto_parse_exception.h"
#include "ui/zyn_proto/push_payload.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

TEST(ProtobufEventDeserializerTest, RefillsOneInstanceAndKeepsNothingOfTheLastPayload) {
  zyn::ProtobufEventDeserializer<quillane::tasks::TaskEvent> read;
  // The key "future" is unknown to the message and is skipped without an error.
  const auto& first = read(kit::parseJson(
      R"({"uuid":"a","sequenceId":3,"taskCreated":{"title":"x","seen":"SEEN"},"future":1})"));
  EXPECT_EQ(first.uuid(), "a");
  EXPECT_EQ(first.task_created().seen(), quillane::tasks::TaskCreated::SEEN);

  const auto& second = read.call(kit::parseJson(R"({"uuid":"b"})"));
  // Both references name the same object, so from here on "first" shows the second payload.
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.uuid(), "b");
  // The old number 3 must be gone as a set field and not merely read as zero, and the one-of must
  // be back to no member at all.
  EXPECT_FALSE(second.has_sequence_id());
  EXPECT_EQ(second.payload_case(), quillane::tasks::TaskEvent::PAYLOAD_NOT_SET);
}

// The parent message stays, and the enum reports itself as unset, which a caller can tell from an
// explicit UNSPECIFIED.
TEST(ProtobufEventDeserializerTest, LeavesAnUnknownEnumValueUnset) {
  zyn::ProtobufEventDeserializer<quillane::tasks::TaskEvent> read;
  const auto& event = read(kit::parseJson(R"({"taskCreated":{"seen":"SOMEWHAT"}})"));
  EXPECT_TRUE(event.has_task_created());
  EXPECT_FALSE(event.task_created().has_seen());
}

TEST(ProtobufEventDeserializerTest, ReadsPushReplies) {
  zyn::ProtobufEventDeserializer<quillane::results::Result> read;
  const auto& success = read(nlohmann::json(kit::parseJson(R"({"success":{"sequenceId":42}})")));
  ASSERT_TRUE(success.has_success());
  EXPECT_EQ(success.success().sequence_id(), 42u);
  // An absent text field reads as an empty string through its getter, so callers need no presence
  // check.
  EXPECT_EQ(success.success().processed_at(), "");

  const auto& error = read(nlohmann::json(kit::parseJson(R"({"error":{"status":409}})")));
  ASSERT_TRUE(error.has_error());
  // The same instance held a success just before, which must not linger beside the error.
  EXPECT_FALSE(error.has_success());
  EXPECT_EQ(error.error().status(), 409);
  EXPECT_EQ(error.error().title(), "");
  EXPECT_EQ(error.error().detail(), "");
}

TEST(ProtobufEventDeserializerTest, ReadsMonitorUpdatesByTheirSnakeCaseKeys) {
  zyn::ProtobufEventDeserializer<quillane::monitor::Update> read;
  const auto& update =
      read(kit::parseJson(R"({"app_required_version":"2.14.0","maintenance_mode":true})"));
  EXPECT_EQ(update.app_required_version(), "2.14.0");
  EXPECT_TRUE(update.maintenance_mode());
  // Overwrites what "update" refers to, so its checks had to come first. The camelCase keys are
  // unknown to this message and are skipped silently.
  const auto& camel = read(kit::parseJson(R"({"appRequiredVersion":"2.14.0","maintenanceMode":true})"));
  EXPECT_FALSE(camel.has_app_required_version());
  EXPECT_FALSE(camel.has_maintenance_mode());
}

TEST(ProtobufEventDeserializerTest, FailsOnAPayloadOfTheWrongShape) {
  zyn::ProtobufEventDeserializer<quillane::tasks::TaskEvent> read;
  // One payload fails for its kind, an array where an object is needed, the other for a negative
  // number in an unsigned field.
  EXPECT_THROW(read(Json::array()), zyn::ProtoParseException);
  EXPECT_THROW(read(kit::parseJson(R"({"sequenceId":-4})")), zyn::ProtoParseException);
  // The instance is usable again after a failure.
  EXPECT_EQ(read(kit::parseJson(R"({"uuid":"c"})")).uuid(), "c");
}

TEST(MessageNameTest, IsTheLastPartOfTheFullName) {
  // Result_Success is the C++ class of a message nested in Result, and its name is still just the
  // last part, without the outer message.
  EXPECT_EQ(zyn::messageName<quillane::results::Result_Success>(), "Success");
  EXPECT_EQ(zyn::messageName(quillane::tasks::TaskEvent()), "TaskEvent");
  EXPECT_EQ(zyn::messageName<quillane::monitor::Update>(), "Update");
  // The event name is lower case, so it does not equal the messageName result in the line above.
  EXPECT_STREQ(zyn::kMonitorUpdateEventName, "update");
}

// Without an origin the payload has no context key at all, not an empty one. With one, the context
// comes last. The completed task has no fields set but is still written as an empty object,
// because it is what tells the receiver which event this is.
TEST(PushPayloadTest, AddsTheContextAfterTheMessageKeysOnlyWithAnOrigin) {
  quillane::tasks::TaskEvent event;
  event.set_uuid("t");
  event.mutable_task_completed();
  EXPECT_EQ(zyn::pushPayload(event).dump(), R"({"uuid":"t","taskCompleted":{}})");
  EXPECT_EQ(zyn::pushPayload(event, "quick-add").dump(),
            R"({"uuid":"t","taskCompleted":{},"context":{"origin":"quick-add"}})");
}

}  // namespace
