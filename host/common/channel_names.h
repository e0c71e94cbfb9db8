#pragma once

// Names that more than one of the host's channels uses.

namespace quillane::host {

// The method that carries one IpcMessage, on the client channel and on the server channel.
inline constexpr const char* kSendMessage = "sendMessage";
// The error code of a call whose arguments are not what the method takes.
inline constexpr const char* kInvalidArguments = "invalid_arguments";

}  // namespace quillane::host
