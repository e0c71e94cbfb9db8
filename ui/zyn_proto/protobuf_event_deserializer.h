#pragma once

#include "ui/zyn_proto/proto3_json.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace zyn {

// A reusable lenient reader of one message type, for watched events, stream messages, push
// replies and monitor updates. It keeps one instance and refills it for every payload, so each
// result is only valid until the next call: the caller maps it to its own value at once.
// Belongs to one stream or reply handler; never shared.
template <class T>
class ProtobufEventDeserializer {
 public:
  explicit ProtobufEventDeserializer(T instance = T()) : instance_(std::move(instance)) {}

  // Clears the kept instance (nothing of an earlier payload survives), merges the JSON object
  // into it with unknown keys and enum values ignored, and returns it. Throws
  // ProtoParseException for a payload that is not an object, a value of the wrong kind or an
  // integer out of range.
  const T& call(const nlohmann::ordered_json& json) { return read(json); }
  const T& call(const nlohmann::json& json) { return read(json); }
  const T& operator()(const nlohmann::ordered_json& json) { return read(json); }
  const T& operator()(const nlohmann::json& json) { return read(json); }

 private:
  template <class J>
  const T& read(const J& json) {
    instance_.Clear();
    Proto3Json::merge(json, instance_, JsonReadMode::Lenient);
    return instance_;
  }

  T instance_;
};

}  // namespace zyn
