#pragma once

#include "host/common/host_error.h"

#include <string>
#include <string_view>

namespace quillane::host {

// The login name of the effective user, "Unknown" when the user database has no entry.
std::string current_user_name();

// The folder of the helper's socket and lock: $XDG_RUNTIME_DIR when it is an absolute path to a
// folder of ours with mode 0700, else a private folder /tmp/quillane-runtime-<uid> (created with
// mode 0700; an existing one must be ours, a real folder, and is narrowed to 0700).
HostResult<std::string> ipc_directory();

// The socket file name: URL-safe unpadded Base64 of SHA-256 over "zyn-helper", the user name
// and the token (43 characters).
std::string pipe_name(std::string_view user_name, std::string_view token);
// "quillane-tool-lock-" + URL-safe unpadded Base64 of the user name + "-" + the token.
std::string tool_lock_name(std::string_view user_name, std::string_view token);

}  // namespace quillane::host
