#include "ui/zyn_proto/event_envelope.h"

#include "kit/async/exception.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

namespace zyn {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

constexpr char kUlidField[] = "ulid";
constexpr char kPayloadOneOf[] = "payload";

const FieldDescriptor* fieldOf(const Message& event, const char* name,
                               FieldDescriptor::CppType type) {
  const FieldDescriptor* field = event.GetDescriptor()->FindFieldByName(name);
  return field != nullptr && !field->is_repeated() && field->cpp_type() == type ? field : nullptr;
}

std::optional<std::string> text(const Message& event, const char* name) {
  const FieldDescriptor* field = fieldOf(event, name, FieldDescriptor::CPPTYPE_STRING);
  if (field == nullptr || !event.GetReflection()->HasField(event, field)) return std::nullopt;
  return event.GetReflection()->GetString(event, field);
}

}  // namespace

EventEnvelope EventEnvelope::of(const Message& event) {
  EventEnvelope envelope;
  envelope.resourceId = text(event, "uuid");
  if (!envelope.resourceId) envelope.resourceId = text(event, "box_id");
  envelope.ulid = text(event, kUlidField);
  if (const FieldDescriptor* field =
          fieldOf(event, "sequence_id", FieldDescriptor::CPPTYPE_UINT32);
      field != nullptr && event.GetReflection()->HasField(event, field)) {
    envelope.sequenceId = event.GetReflection()->GetUInt32(event, field);
  }
  envelope.processedAt = text(event, "processed_at");
  envelope.actorUuid = text(event, "actor_uuid");
  envelope.proxyUuid = text(event, "proxy_uuid");
  envelope.scope = text(event, "scope");
  envelope.followedBy = text(event, "followed_by");
  return envelope;
}

const FieldDescriptor* eventPayload(const Message& event) {
  const auto* oneOf = event.GetDescriptor()->FindOneofByName(kPayloadOneOf);
  return oneOf == nullptr ? nullptr : event.GetReflection()->GetOneofFieldDescriptor(event, oneOf);
}

void setEventUlid(Message& event, std::string_view ulid) {
  const FieldDescriptor* field = fieldOf(event, kUlidField, FieldDescriptor::CPPTYPE_STRING);
  if (field == nullptr) {
    throw kit::ArgumentError(QString::fromStdString(event.GetDescriptor()->full_name()),
                             QStringLiteral("event"), QStringLiteral("Message has no ulid field"));
  }
  event.GetReflection()->SetString(&event, field, std::string(ulid));
}

}  // namespace zyn
