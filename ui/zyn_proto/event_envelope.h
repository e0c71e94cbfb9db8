#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace google::protobuf {
class FieldDescriptor;
class Message;
}  // namespace google::protobuf

namespace zyn {

// The common fields of a domain event message (a TaskEvent or the Event of lists, attachments,
// teams, sidebars, boxes, updates or the account), read by name so that generic sync code can
// handle any of them. A field the type lacks or that is unset is absent.
struct EventEnvelope {
  std::optional<std::string> resourceId;  // uuid; boxId for boxes; none for the account
  std::optional<std::string> ulid;
  std::optional<std::uint32_t> sequenceId;
  std::optional<std::string> processedAt;
  std::optional<std::string> actorUuid;
  std::optional<std::string> proxyUuid;
  std::optional<std::string> scope;
  std::optional<std::string> followedBy;

  bool operator==(const EventEnvelope&) const = default;

  static EventEnvelope of(const google::protobuf::Message& event);
};

// The payload member set in the event's one-of group, or nullptr for an event that carries only
// its envelope (a change of the resource's sequence id).
const google::protobuf::FieldDescriptor* eventPayload(const google::protobuf::Message& event);

// Sets the event's id just before it is pushed. Throws kit::ArgumentError for a type without a
// ulid field.
void setEventUlid(google::protobuf::Message& event, std::string_view ulid);

}  // namespace zyn
