#pragma once

#include "kit/engine/binary_messenger.h"
#include "kit/engine/platform_exception.h"

#include "kit/codec/method_call.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <string>

namespace kit {

// A named channel of method calls in the standard method codec, on either end of a messenger
// pair. The object is a light handle: calls in flight do not need it to stay alive.
class MethodChannel {
public:
    // Answers one call: the value is sent as a success envelope; a PlatformException as an
    // error envelope; a MissingPluginException as zero bytes (not implemented); any other
    // exception as the error code "error" with its text.
    using Handler = std::function<QCoro::Task<panecraft::Value>(panecraft::MethodCall)>;

    MethodChannel(BinaryMessenger& messenger, std::string name) : messenger_(&messenger), name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    // The call's result; throws PlatformException for an error envelope and
    // MissingPluginException for an empty answer.
    QCoro::Task<panecraft::Value> invokeMethod(std::string method, panecraft::Value arguments = {}) const;
    void setMethodCallHandler(Handler handler) const;

private:
    BinaryMessenger* messenger_;
    std::string name_;
};

}  // namespace kit
