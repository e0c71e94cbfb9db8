/*
 * Builds host errors from errno values, keeping the number beside the system's text for it.
 */
#include "host/common/host_error.h"

#include <cstring>

namespace quillane::host {

HostError HostError::from_errno(const std::string& what, int error) {
    return HostError(what + ": " + std::strerror(error), error);
}

HostError HostError::system(int error) { return HostError(std::strerror(error), error); }

}  // namespace quillane::host
