#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zyn::testing {

// Full names of the messages that several tests look up.
inline constexpr char kTaskEvent[] = "quillane.tasks.TaskEvent";
inline constexpr char kAttachmentEvent[] = "quillane.attachments.Event";
inline constexpr char kTalkClient[] = "quillane.zynpowers.talk.v1.ClientMessage";

// A fresh instance of a generated message type, looked up by its full name. The test binary
// links the whole library, so every type is registered.
inline std::unique_ptr<google::protobuf::Message> newMessage(const std::string& fullName) {
  const auto* type =
      google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(fullName);
  if (type == nullptr) throw std::logic_error("no message type " + fullName);
  return std::unique_ptr<google::protobuf::Message>(
      google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
}

// Bytes as space-separated upper-case hex pairs ("2A 00"), and back.
inline std::string toHex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

inline std::string fromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out += char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    i += 2;
  }
  return out;
}

}  // namespace zyn::testing
