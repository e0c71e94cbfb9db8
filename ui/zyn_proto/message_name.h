#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <string>

namespace zyn {

// The monitor channel's updates arrive under this event name, not under their message name.
inline constexpr char kMonitorUpdateEventName[] = "update";

// The part of a message's full name after its last ".": "TaskEvent" for quillane.tasks.TaskEvent,
// "Success" for quillane.results.Result.Success. It is the realtime event name under which a
// message is pushed and watched.
inline const std::string& messageName(const google::protobuf::Descriptor* type) {
  return type->name();
}

inline const std::string& messageName(const google::protobuf::Message& message) {
  return messageName(message.GetDescriptor());
}

template <class T>
const std::string& messageName() {
  return messageName(T::descriptor());
}

}  // namespace zyn
