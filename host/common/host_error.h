#pragma once

#include <expected>
#include <string>

namespace quillane::host {

// A failure of the host's own code: what went wrong, in words, and the system error behind it
// (errno), if any. Log lines show only the message; the cause is there for whoever asks.
class HostError {
public:
    HostError() = default;
    explicit HostError(std::string message, int system_error = 0)
        : message_(std::move(message)), system_error_(system_error) {}

    // An error from errno with the system's description as its message: "<what>: <strerror>".
    static HostError from_errno(const std::string& what, int error);
    // The system's description only ("No such file or directory").
    static HostError system(int error);

    const std::string& message() const { return message_; }
    int system_error() const { return system_error_; }
    std::string to_string() const { return message_; }

private:
    std::string message_;
    int system_error_ = 0;
};

template <typename T = void>
using HostResult = std::expected<T, HostError>;

}  // namespace quillane::host
