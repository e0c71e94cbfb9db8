#pragma once

#include "host/common/host_error.h"

#include <string>
#include <string_view>

namespace quillane::host {

// URL-safe Base64 (RFC 4648, section 5) without "=" padding.
std::string base64_url(std::string_view bytes);
// URL-safe unpadded Base64 of the SHA-256 digest of the bytes: always 43 characters.
std::string sha256_base64_url(std::string_view bytes);

// The executable token of a path: the path's bytes read as UTF-8 (invalid sequences become
// U+FFFD), hashed with SHA-256 and written in URL-safe Base64 without padding. Each installed
// copy of the application thus gets its own helper, lock and socket.
std::string get_executable_token(std::string_view path);

// The absolute path of the running executable, as the kernel reports it (/proc/self/exe).
HostResult<std::string> current_executable_path();
HostResult<std::string> current_executable_token();

// The main application's executable seen from the helper's place: <prefix>/bin/quillane for a
// helper at <prefix>/libexec/quillane/zynhelper, else a quillane beside the running executable.
// The first candidate that exists (canonicalized) wins; the error is the last candidate's.
HostResult<std::string> get_client_executable();
HostResult<std::string> client_executable_token();

// A token names the helper's lock file, so it must never hold a path separator or a NUL:
// the error names the problem.
HostResult<> check_executable_token(std::string_view token);

// The helper's token from its arguments: exactly one argument after the program path is the
// token as given (checked with check_executable_token); otherwise the token of the main
// executable found from the helper's place.
HostResult<std::string> helper_executable_token(int argc, const char* const* argv);

}  // namespace quillane::host
