/*
 * Writes the message first and adds the context key last, because ordered_json keeps insertion
 * order; an existing "context" value would be replaced.
 */
#include "ui/zyn_proto/push_payload.h"

#include "ui/zyn_proto/proto3_json.h"

namespace zyn {

nlohmann::ordered_json pushPayload(const google::protobuf::Message& message,
                                   const std::optional<std::string>& origin) {
  nlohmann::ordered_json payload = Proto3Json::write(message);
  if (origin) payload[kPushContextKey] = {{kPushOriginKey, *origin}};
  return payload;
}

}  // namespace zyn
