#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace google::protobuf {
class Message;
}

namespace zyn {

// How keys and enum values the message does not know are treated when reading.
enum class JsonReadMode {
  // Unknown keys are skipped; an enum name or number the enum lacks leaves the field unset.
  Lenient,
  // Unknown keys and unknown enum values fail the read.
  Strict,
};

// The proto3 JSON form of every message, over the message descriptors.
//
// Writing: one object whose keys are the JSON names of the set fields, in ascending field
// number. A set field is written even when it holds its default; an unset field and an empty
// repeated field are absent. 64-bit integers are written as decimal strings, enums by name
// (a number the enum lacks as the number), bytes as padded standard Base64, maps as objects with
// their keys in ascending order.
//
// Reading merges a JSON object into a message: a key names a field by its JSON name or else by
// its proto name; null gives the field its default (unset); a nested object merges into the
// field's current value; arrays append; 32- and 64-bit integers are accepted as numbers or as
// strings holding a decimal integer, and must lie in the field's range. Any failure throws
// ProtoParseException; the message may then hold part of the payload.
class Proto3Json {
 public:
  static nlohmann::ordered_json write(const google::protobuf::Message& message);
  static std::string writeText(const google::protobuf::Message& message);

  static void merge(const nlohmann::ordered_json& json, google::protobuf::Message& message,
                    JsonReadMode mode);
  static void merge(const nlohmann::json& json, google::protobuf::Message& message,
                    JsonReadMode mode);
  // Parses the text first; text that is not JSON throws ProtoParseException too.
  static void mergeText(std::string_view text, google::protobuf::Message& message,
                        JsonReadMode mode);
  // Merges JSON text in one pass, without building its tree: the same rules as merge() over
  // the parsed text, for the large messages of a stream. Text that is not one JSON value
  // (malformed, cut short, trailing text, nesting deeper than 512) throws ProtoParseException.
  // A key given twice merges both of its values, in order.
  static void readText(std::string_view text, google::protobuf::Message& message,
                       JsonReadMode mode);
};

}  // namespace zyn
