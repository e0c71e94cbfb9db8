/*
 * Checks the binary codec against exact bytes, so a change of field number, wire type or map order
 * shows up as a different hex string. Each table row fills a message, which is encoded, compared,
 * decoded into a fresh message and encoded again. Separate tests cover decoding alone: empty
 * input, enum numbers the schema lacks, and input that must be refused. In the hex, a tag byte is
 * the field number times eight plus the wire type, so 2A is field 5 with wire type 2, a
 * length-delimited value.
 */
#include "ui/zyn_proto/binary_codec.h"

#include "ui/zyn_proto/proto/zynpowers/meeting/v1/meeting.pb.h"
#include "ui/zyn_proto/proto/zynpowers/talk/v1/talk.pb.h"
#include "ui/zyn_proto/proto_parse_exception.h"
#include "ui/zyn_proto/tests/wire_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace talk = quillane::zynpowers::talk::v1;
namespace meeting = quillane::zynpowers::meeting::v1;
using zyn::testing::fromHex;
using zyn::testing::kTalkClient;
using zyn::testing::toHex;

// One row of a table. The name becomes part of the test name, so it must be unique within its
// suite and hold only letters, digits or underscores. The hex is compared as text and must match
// the layout of toHex: upper-case pairs separated by single spaces.
struct EncodeCase {
  const char* name;
  std::function<void(google::protobuf::Message&)> fill;
  const char* type;
  const char* hex;
};

class BinaryEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(BinaryEncodeTest, EncodesToTheFixedBytesAndDecodesBack) {
  const EncodeCase& c = GetParam();
  auto message = zyn::testing::newMessage(c.type);
  c.fill(*message);
  const std::string bytes = zyn::encodeBinary(*message);
  EXPECT_EQ(toHex(bytes), c.hex);
  auto back = zyn::testing::newMessage(c.type);
  zyn::decodeBinary(bytes, *back);
  // Encoding the decoded copy again shows a field lost or altered on reading as different bytes,
  // without comparing the messages field by field.
  EXPECT_EQ(toHex(zyn::encodeBinary(*back)), c.hex);
}

// Adapts a filler for T to the signature the table stores. The cast is unchecked, so the row's
// type string must name the same message as T; a mismatch is undefined behaviour, not a failed
// expectation.
template <class T>
std::function<void(google::protobuf::Message&)> as(std::function<void(T&)> fill) {
  return [fill](google::protobuf::Message& m) { fill(static_cast<T&>(m)); };
}

constexpr char kTalkServer[] = "quillane.zynpowers.talk.v1.ServerMessage";
constexpr char kMeetingClient[] = "quillane.zynpowers.meeting.v1.ClientMessage";
constexpr char kMeetingServer[] = "quillane.zynpowers.meeting.v1.ServerMessage";

INSTANTIATE_TEST_SUITE_P(
    Talk, BinaryEncodeTest,
    ::testing::Values(
        EncodeCase{"heartbeat", as<talk::ClientMessage>([](auto& m) { m.mutable_heartbeat(); }),
                   kTalkClient, "2A 00"},
        EncodeCase{"abort", as<talk::ClientMessage>([](auto& m) { m.mutable_abort(); }),
                   kTalkClient, "22 00"},
        EncodeCase{"end", as<talk::ClientMessage>([](auto& m) {
                     m.mutable_end()->set_context_location(
                         talk::ClientMessage::CONTEXT_LOCATION_INBOX);
                   }),
                   kTalkClient, "1A 02 08 01"},
        EncodeCase{"audio", as<talk::ClientMessage>([](auto& m) {
                     m.mutable_audio()->set_audio_fragment("\x01\x02\x03\x04");
                   }),
                   kTalkClient, "12 06 0A 04 01 02 03 04"},
        EncodeCase{"start", as<talk::ClientMessage>([](auto& m) {
                     // 16000 becomes the varint 80 7D: the low seven bits are 0 and carry the
                     // continuation bit, and 16000 / 128 = 125 is 7D.
                     auto* start = m.mutable_start();
                     start->set_encoding(talk::ClientMessage::ENCODING_LINEAR16);
                     start->set_sample_rate(16000);
                     start->set_time_offset_in_minutes(60);
                   }),
                   kTalkClient, "0A 07 18 01 20 80 7D 28 3C"},
        EncodeCase{"startWest", as<talk::ClientMessage>([](auto& m) {
                     // A negative int32 is sign-extended to 64 bits before it is written, so -300
                     // takes ten varint bytes; with its tag that makes the length 0B.
                     m.mutable_start()->set_time_offset_in_minutes(-300);
                   }),
                   kTalkClient, "0A 0B 28 D4 FD FF FF FF FF FF FF FF 01"},
        EncodeCase{"startDefaultsStillWritten", as<talk::ClientMessage>([](auto& m) {
                     // Both fields track presence, so setting them to zero still writes 18 00 and
                     // 20 00.
                     m.mutable_start()->set_encoding(talk::ClientMessage::ENCODING_UNSPECIFIED);
                     m.mutable_start()->set_sample_rate(0);
                   }),
                   kTalkClient, "0A 04 18 00 20 00"},
        EncodeCase{"deviceInfo", as<talk::ClientMessage>([](auto& m) {
                     // The keys are inserted in descending order, yet app_version is expected
                     // first: the encoder must write map entries sorted by key for the bytes to be
                     // repeatable.
                     auto& info = *m.mutable_start()->mutable_device_info();
                     info["os_version"] = "1";
                     info["app_version"] = "2";
                   }),
                   kTalkClient,
                   "0A 23 32 10 0A 0B 61 70 70 5F 76 65 72 73 69 6F 6E 12 01 32 "
                   "32 0F 0A 0A 6F 73 5F 76 65 72 73 69 6F 6E 12 01 31"},
        EncodeCase{"done", as<talk::ServerMessage>([](auto& m) { m.mutable_done(); }),
                   kTalkServer, "2A 00"},
        EncodeCase{"serverHeartbeat",
                   as<talk::ServerMessage>([](auto& m) { m.mutable_heartbeat(); }), kTalkServer,
                   "32 00"},
        EncodeCase{"updateTask", as<talk::ServerMessage>([](auto& m) {
                     // The length 0C covers three members: 3 bytes for the uuid, 5 for the nested
                     // due message and 4 for the one node.
                     auto* update = m.mutable_update_task();
                     update->set_task_uuid("t");
                     update->mutable_due()->set_date("d");
                     update->add_nodes()->set_node_type(talk::ServerMessage::NODE_TYPE_TASK);
                   }),
                   kTalkServer, "1A 0C 0A 01 74 1A 03 0A 01 64 22 02 08 02"},
        EncodeCase{"removeTasksAndTarget", as<talk::ServerMessage>([](auto& m) {
                     // Both calls reach the same submessage, and each string gets its own 0A tag
                     // inside it.
                     m.mutable_remove_tasks()->add_task_uuids("a");
                     m.mutable_remove_tasks()->add_task_uuids("b");
                   }),
                   kTalkServer, "3A 06 0A 01 61 0A 01 62"},
        EncodeCase{"setTarget", as<talk::ServerMessage>([](auto& m) {
                     m.mutable_set_target()->set_target_type(
                         talk::ServerMessage::TARGET_TYPE_LIST);
                     m.mutable_set_target()->set_target_uuid("l");
                   }),
                   kTalkServer, "42 05 08 03 12 01 6C"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Meeting, BinaryEncodeTest,
    ::testing::Values(
        EncodeCase{"oneChunk", as<meeting::ClientMessage>([](auto& m) {
                     // The offset 500000 splits into seven-bit groups 32, 66 and 30, lowest first,
                     // which gives A0 C2 1E.
                     auto* audio = m.mutable_audio_batch()->add_audio();
                     audio->set_channel_type(meeting::CHANNEL_TYPE_MICROPHONE);
                     audio->set_offset_micros(500000);
                     audio->set_audio_fragment("\xAA\xBB");
                   }),
                   kMeetingClient, "12 0C 0A 0A 08 01 10 A0 C2 1E 1A 02 AA BB"},
        EncodeCase{"twoChunksInOrder", as<meeting::ClientMessage>([](auto& m) {
                     // The system chunk has the higher channel number but is added first, so this
                     // row fails if chunks are sorted by channel instead of kept in insertion
                     // order. The offsets are never set and take no bytes.
                     auto* first = m.mutable_audio_batch()->add_audio();
                     first->set_channel_type(meeting::CHANNEL_TYPE_SYSTEM);
                     first->set_audio_fragment("\x01");
                     auto* second = m.mutable_audio_batch()->add_audio();
                     second->set_channel_type(meeting::CHANNEL_TYPE_MICROPHONE);
                     second->set_audio_fragment("\x02");
                   }),
                   kMeetingClient, "12 0E 0A 05 08 02 1A 01 01 0A 05 08 01 1A 01 02"},
        EncodeCase{"offsetBeyond32Bits", as<meeting::ClientMessage>([](auto& m) {
                     // 2^32 needs a 64-bit field: four groups of zero, then 10, which is 16 *
                     // 2^28. A 32-bit offset would wrap to 0.
                     m.mutable_audio_batch()->add_audio()->set_offset_micros(4294967296);
                   }),
                   kMeetingClient, "12 08 0A 06 10 80 80 80 80 10"},
        EncodeCase{"ack", as<meeting::ServerMessage>([](auto& m) {
                     m.mutable_ack()->set_channel_type(meeting::CHANNEL_TYPE_SYSTEM);
                     m.mutable_ack()->set_offset_micros(1);
                   }),
                   kMeetingServer, "0A 04 08 02 10 01"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BinaryDecodeTest, ZeroBytesGiveAMessageWithNoMember) {
  talk::ServerMessage server;
  // The member set here must be gone afterwards: decoding replaces the old content of the message
  // rather than merging into it, and zero bytes are a valid empty message.
  server.mutable_done();
  zyn::decodeBinary("", server);
  EXPECT_EQ(server.kind_case(), talk::ServerMessage::KIND_NOT_SET);
  meeting::ServerMessage ack;
  zyn::decodeBinary("", ack);
  EXPECT_FALSE(ack.has_ack());
}

TEST(BinaryDecodeTest, ClosedEnumsKeepAnUnknownNumberAsUnknownField) {
  talk::ServerMessage message;
  // Field 1 holds a two-byte message whose own field 1 is 9, a number the enum lacks. The node
  // itself is present, but its type reads as unset and falls back to the default.
  zyn::decodeBinary(fromHex("0A 02 08 09"), message);
  ASSERT_TRUE(message.has_create_node());
  EXPECT_FALSE(message.create_node().has_node_type());
  EXPECT_EQ(message.create_node().node_type(), talk::ServerMessage::NODE_TYPE_UNSPECIFIED);
  // The kept number travels on when the message is written again.
  EXPECT_EQ(toHex(zyn::encodeBinary(message)), "0A 02 08 09");

  meeting::ServerMessage ack;
  // The unknown channel number 7 must not stop the reader, so the offset after it is still
  // decoded.
  zyn::decodeBinary(fromHex("0A 04 08 07 10 05"), ack);
  EXPECT_EQ(ack.ack().channel_type(), meeting::CHANNEL_TYPE_UNSPECIFIED);
  EXPECT_EQ(ack.ack().offset_micros(), 5);
}

TEST(BinaryDecodeTest, RefusesBytesThatAreNoEncoding) {
  talk::ServerMessage message;
  // In order: a tag without its length, a length of 5 with one byte left, a varint longer than the
  // ten bytes allowed, and a start-group tag that is never closed.
  for (const char* hex : {"0A", "0A 05 08", "FF FF FF FF FF FF FF FF FF FF FF", "0B"}) {
    EXPECT_THROW(zyn::decodeBinary(fromHex(hex), message), zyn::ProtoParseException) << hex;
  }
}

}  // namespace
