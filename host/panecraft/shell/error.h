/*
 * Defines the failures the shell reports and the Result alias that carries them. A PlatformError
 * or ValueError travels inside an Error, whose kind says which payload counts. Both classes are
 * built through static factories that set kind and payload together, and both compare by value.
 */
#pragma once

#include "kit/codec/method_call.h"
#include "kit/codec/value_error.h"

#include <expected>
#include <string>

namespace panecraft {

// Errors of the platform layer.
class PlatformError {
public:
    enum class Kind { UnknownError, LaunchEngineFailure, SendMessageFailure, NotAvailable, NoEventFound };

    static PlatformError unknown_error() { return PlatformError(Kind::UnknownError); }
    static PlatformError launch_engine_failure() { return PlatformError(Kind::LaunchEngineFailure); }
    static PlatformError send_message_failure(std::string channel) {
        PlatformError e(Kind::SendMessageFailure);
        e.channel_ = std::move(channel);
        return e;
    }
    static PlatformError not_available() { return PlatformError(Kind::NotAvailable); }
    static PlatformError no_event_found() { return PlatformError(Kind::NoEventFound); }

    Kind kind() const { return kind_; }
    std::string to_string() const;
    std::string debug() const;
    bool operator==(const PlatformError&) const = default;

private:
    // Private, so outside code cannot pick SendMessageFailure without going through the factory
    // that fills in the channel.
    explicit PlatformError(Kind kind) : kind_(kind) {}
    Kind kind_;
    // Set only for SendMessageFailure and empty for the other kinds. It takes part in ==, so send
    // failures on two different channels are unequal.
    std::string channel_;
};

// The shell's error type.
class Error {
public:
    enum class Kind { InvalidContext, InvalidEngineHandle, Platform, Value, InvalidMenuHandle, InvalidStatusItemHandle };

    static Error invalid_context() { return Error(Kind::InvalidContext); }
    static Error invalid_engine_handle() { return Error(Kind::InvalidEngineHandle); }
    static Error platform(PlatformError error) {
        Error e(Kind::Platform);
        e.platform_ = std::move(error);
        return e;
    }
    static Error value(ValueError error) {
        Error e(Kind::Value);
        e.value_ = std::move(error);
        return e;
    }
    static Error invalid_menu_handle() { return Error(Kind::InvalidMenuHandle); }
    static Error invalid_status_item_handle() { return Error(Kind::InvalidStatusItemHandle); }

    Kind kind() const { return kind_; }
    // Display text, for people.
    std::string to_string() const;
    // Debug text: the variant's name, then what it carries in parentheses.
    std::string debug() const;
    bool operator==(const Error&) const = default;

private:
    explicit Error(Kind kind) : kind_(kind) {}
    Kind kind_;
    // Filler unless kind_ is Platform. PlatformError has no default constructor, so an initial
    // value is required. The filler is the same in each Error of another kind, so it does not
    // disturb the defaulted ==.
    PlatformError platform_ = PlatformError::unknown_error();
    ValueError value_ = ValueError::conversion_error();
};

// Result<> stands for std::expected<void, Error>: a failing function returns std::unexpected with
// an Error, and a successful one returns {}.
template <typename T = void>
using Result = std::expected<T, Error>;

// The answer of a failed channel call: code = the error's debug text, message = its display
// text, details Null.
MethodCallError method_call_error_from(const Error& error);

}  // namespace panecraft
