#pragma once

#include "kit/codec/value.h"

#include <expected>
#include <optional>
#include <string>

namespace panecraft {

// A decoded method call: the method's name and its one argument value.
struct MethodCall {
    std::string method;
    Value arguments;

    bool operator==(const MethodCall&) const = default;
};

// The error outcome of a method call.
struct MethodCallError {
    std::string code;
    std::optional<std::string> message;
    Value details;

    static MethodCallError from_code_message(std::string code, std::string message) {
        return MethodCallError{std::move(code), std::move(message), Value()};
    }
    bool operator==(const MethodCallError&) const = default;
    std::string debug() const;
};

// A success value or a MethodCallError.
using MethodCallResult = std::expected<Value, MethodCallError>;

}  // namespace panecraft
