/*
 * Renders both error types as display text and debug text, and packs the two texts into the error
 * a channel call answers with. Error passes its Platform and Value kinds on to the error it
 * carries, so the wording of a platform failure is built in PlatformError.
 */
#include "host/panecraft/shell/error.h"

#include "kit/codec/value.h"

namespace panecraft {
namespace {
// The embedding stand-in goes by "kit" in launch failures.
constexpr const char* kLaunchEngineFailure = "Failed to launch kit engine";
}  // namespace

std::string PlatformError::to_string() const {
    switch (kind_) {
    case Kind::UnknownError: return "Unknown Error";
    case Kind::LaunchEngineFailure: return kLaunchEngineFailure;
    case Kind::SendMessageFailure: return "Failed to send message on channel " + channel_;
    case Kind::NotAvailable: return "Feature is not available";
    case Kind::NoEventFound: return "Action requires prior mouse event and the event was not found";
    }
    // The switch names each enumerator and has no default, so this line is reached only by a value
    // outside the enum.
    return {};
}

std::string PlatformError::debug() const {
    switch (kind_) {
    case Kind::UnknownError: return "UnknownError";
    case Kind::LaunchEngineFailure: return "LaunchEngineFailure";
    case Kind::SendMessageFailure: return "SendMessageFailure { channel: " + debug_quoted(channel_) + " }";
    case Kind::NotAvailable: return "NotAvailable";
    case Kind::NoEventFound: return "NoEventFound";
    }
    return {};
}

std::string Error::to_string() const {
    switch (kind_) {
    case Kind::InvalidContext: return "Context was already destroyed";
    case Kind::InvalidEngineHandle: return "Provided handle does not match any engine";
    // The carried text passes through bare here, while debug() wraps it: a NotAvailable error
    // gives "Feature is not available" here and "Platform(NotAvailable)" there.
    case Kind::Platform: return platform_.to_string();
    case Kind::Value: return value_.to_string();
    case Kind::InvalidMenuHandle: return "Provided menu handle does not match any known menu";
    case Kind::InvalidStatusItemHandle: return "Provided status item handle does not match any known status item";
    }
    return {};
}

std::string Error::debug() const {
    switch (kind_) {
    case Kind::InvalidContext: return "InvalidContext";
    case Kind::InvalidEngineHandle: return "InvalidEngineHandle";
    case Kind::Platform: return "Platform(" + platform_.debug() + ")";
    case Kind::Value: return "Value(" + value_.debug() + ")";
    case Kind::InvalidMenuHandle: return "InvalidMenuHandle";
    case Kind::InvalidStatusItemHandle: return "InvalidStatusItemHandle";
    }
    return {};
}

// Debug text becomes the code the channel's caller receives, so rewording debug() changes that
// code. An unknown engine gives the code "InvalidEngineHandle".
MethodCallError method_call_error_from(const Error& error) {
    return MethodCallError{error.debug(), error.to_string(), Value()};
}

}  // namespace panecraft
