#pragma once

#include "kit/engine/binary_messenger.h"

#include "kit/codec/value.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <string>

namespace kit {

// A named channel of single values in the standard message codec (the window dispatcher is one).
class BasicMessageChannel {
public:
    using Handler = std::function<QCoro::Task<panecraft::Value>(panecraft::Value)>;

    BasicMessageChannel(BinaryMessenger& messenger, std::string name) : messenger_(&messenger), name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // The answer; Null when the other side answers with zero bytes or with bytes that do not read.
    QCoro::Task<panecraft::Value> send(panecraft::Value message) const;
    // Each message's answer is the handler's value; an exception answers with zero bytes.
    void setMessageHandler(Handler handler) const;

private:
    BinaryMessenger* messenger_;
    std::string name_;
};

}  // namespace kit
