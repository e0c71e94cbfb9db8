#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace google::protobuf {
class Message;
}

namespace zyn {

inline constexpr char kPushContextKey[] = "context";
inline constexpr char kPushOriginKey[] = "origin";

// The payload of a channel push: the message's JSON object, and, when the local event carries
// an origin, one more top-level key "context" holding {"origin": <origin>} after the message's
// own keys.
nlohmann::ordered_json pushPayload(const google::protobuf::Message& message,
                                   const std::optional<std::string>& origin = std::nullopt);

}  // namespace zyn
