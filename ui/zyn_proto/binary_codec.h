#pragma once

#include <string>
#include <string_view>

namespace google::protobuf {
class Message;
}

namespace zyn {

// The protobuf binary encoding of the talk and meeting streams: set fields in ascending field
// number, then the unknown fields the message kept; map entries in key order.
std::string encodeBinary(const google::protobuf::Message& message);

// Replaces the message's content with the decoded bytes (zero bytes give the empty message).
// Throws ProtoParseException when the bytes are not a valid encoding.
void decodeBinary(std::string_view bytes, google::protobuf::Message& message);

}  // namespace zyn
