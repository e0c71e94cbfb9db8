#pragma once

#include "kit/async/exception.h"

#include "kit/codec/value.h"

#include <optional>
#include <string>

namespace kit {

// A channel call answered with an error envelope: its code, message and details.
class PlatformException : public Exception {
public:
    PlatformException(std::string code, std::optional<std::string> message, panecraft::Value details = {});
    QString typeName() const override;
    const std::string& code() const { return code_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    const panecraft::Value& details() const { return details_; }

private:
    std::string code_;
    std::optional<std::string> errorMessage_;
    panecraft::Value details_;
};

// A channel call answered with zero bytes: nobody on the other side implements the method.
class MissingPluginException : public Exception {
public:
    MissingPluginException(const std::string& method, const std::string& channel);
    QString typeName() const override;
};

}  // namespace kit
