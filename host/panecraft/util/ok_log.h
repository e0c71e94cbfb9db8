#pragma once

#include <expected>
#include <optional>
#include <source_location>
#include <string>

namespace panecraft {

// Logs a failure that has no caller to report to, at warning level, as
// "Unexpected error <text> at <file>:<line>:<column>".
void log_unexpected_error(const std::string& text, const std::source_location& where);

// Returns the value of a successful result, or logs the error and returns none. Errors must offer
// a display text through `to_string()`.
template <typename T, typename E>
std::optional<T> ok_log(std::expected<T, E> result,
                        std::source_location where = std::source_location::current()) {
    if (result) return std::move(*result);
    log_unexpected_error(result.error().to_string(), where);
    return std::nullopt;
}

template <typename E>
bool ok_log(std::expected<void, E> result, std::source_location where = std::source_location::current()) {
    if (result) return true;
    log_unexpected_error(result.error().to_string(), where);
    return false;
}

}  // namespace panecraft
