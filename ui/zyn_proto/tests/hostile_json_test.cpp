// Every field of every message, given JSON values of every kind: the readers either take the
// value or refuse it with ProtoParseException, never another error.

#include "ui/zyn_proto/proto3_json.h"
#include "kit/json/json_parse.h"
#include "ui/zyn_proto/proto_parse_exception.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using google::protobuf::Descriptor;
using Json = nlohmann::ordered_json;

// Paths are given without the common directory and the .proto suffix, which the test adds. The
// list is kept by hand, so messages of a new proto file are not tested until its name is added
// here.
constexpr const char* kFiles[] = {
    "conversations/message_events", "tasks/events", "tasks/actions", "boxes/events",
    "boxes/actions", "boxes/snapshots", "results/results", "monitor/messages", "lists/events",
    "lists/actions", "delta_documents/changes", "delta_documents/rpc", "sidebars/events",
    "sidebars/actions", "sidebars/snapshots", "collaborators/actions", "updates/events",
    "updates/actions", "account/events", "account/actions", "account/snapshots", "teams/events",
    "teams/actions", "teams/snapshots", "attachments/events", "attachments/actions",
    "synchronizer/synchronizer", "zynpowers/talk/v1/talk", "zynpowers/meeting/v1/meeting"};

// Gathers a message type and its nested types, depth first. Map entry types are skipped because
// they are generated helpers for map fields; the map is tested through the field that holds it.
void collect(const Descriptor* type, std::vector<const Descriptor*>& out) {
  if (type->options().map_entry()) return;
  out.push_back(type);
  for (int i = 0; i < type->nested_type_count(); ++i) collect(type->nested_type(i), out);
}

TEST(HostileJsonTest, EveryFieldTakesOrRefusesEveryKindOfValue) {
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  std::vector<const Descriptor*> types;
  for (const char* name : kFiles) {
    // The generated pool knows just the files linked into the program, so a wrong or unlinked name
    // stops the test here.
    const auto* file = pool->FindFileByName(std::string("ui/zyn_proto/proto/") + name + ".proto");
    ASSERT_NE(file, nullptr) << name;
    for (int i = 0; i < file->message_type_count(); ++i) collect(file->message_type(i), types);
  }
  // Covers each JSON kind with edge cases: 4294967296 is one past the unsigned 32-bit range, 1.5
  // is no integer, and "AQ==" is valid Base64 for a single byte. The arrays and objects also carry
  // wrong kinds inside them.
  const Json values[] = {nullptr, true, 0, -1, 4294967296LL, 1.5, "x", "", "AQ==",
                         Json::array(), kit::parseJson("[null]"), kit::parseJson("[1,\"x\",{}]"),
                         Json::object(), kit::parseJson(R"({"a":1,"b":{"c":[]}})")};
  int taken = 0;
  int refused = 0;
  for (const Descriptor* type : types) {
    const auto* prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(type);
    for (int f = 0; f < type->field_count(); ++f) {
      for (const Json& value : values) {
        for (auto mode : {zyn::JsonReadMode::Lenient, zyn::JsonReadMode::Strict}) {
          // A fresh message for every try, since a failed read may leave part of its payload
          // behind.
          std::unique_ptr<google::protobuf::Message> message(prototype->New());
          const Json payload = {{type->field(f)->json_name(), value}};
          // The one-pass reader of the payload's text takes and refuses the same.
          std::unique_ptr<google::protobuf::Message> streamed(prototype->New());
          // Stays empty when the text reader refuses the payload, so it records both the outcome
          // and the result for the comparison with merge() below.
          std::optional<std::string> streamedText;
          try {
            zyn::Proto3Json::readText(payload.dump(), *streamed, mode);
            streamedText = zyn::Proto3Json::writeText(*streamed);
          } catch (const zyn::ProtoParseException&) {
          } catch (const std::exception& e) {
            ADD_FAILURE() << type->full_name() << " " << payload.dump() << " read as text: " << e.what();
          }
          try {
            zyn::Proto3Json::merge(payload, *message, mode);
            // Whatever was taken can be written again.
            const std::string written = zyn::Proto3Json::writeText(*message);
            // Fails if the text reader refused what merge() took, or if the two results differ
            // when written.
            EXPECT_EQ(streamedText, std::optional<std::string>(written)) << type->full_name() << " " << payload.dump();
            ++taken;
          } catch (const zyn::ProtoParseException&) {
            // The opposite case: after merge() refuses, the text reader must have refused as well.
            EXPECT_FALSE(streamedText.has_value()) << type->full_name() << " " << payload.dump();
            ++refused;
          } catch (const std::exception& e) {
            // An exception of another type means a bad value got past the reader's own checks, so
            // it counts as a failure and not as a refusal.
            ADD_FAILURE() << type->full_name() << " " << payload.dump() << ": " << e.what();
          }
        }
      }
    }
  }
  // Guards against a run that proves nothing, such as one where no types were collected or every
  // value was refused.
  EXPECT_GT(taken, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
