#pragma once

// The window dispatcher channel: envelopes naming a target window and an inner channel, routed
// to a native handler of that inner channel or forwarded to the target window's engine.

#include "kit/codec/method_call.h"
#include "host/panecraft/shell/message_manager.h"
#include "host/panecraft/shell/window_records.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace panecraft {

inline constexpr const char* kWindowDispatcherChannel = "panecraft/window-dispatcher";
inline constexpr const char* kWindowManagerInnerChannel = ".window.window-manager";
inline constexpr const char* kDragSourceInnerChannel = ".window.drag-source";
inline constexpr const char* kDropTargetInnerChannel = ".window.drop-target";
inline constexpr const char* kInvalidMethodCall = "Invalid method call";
inline constexpr const char* kInvalidValue = "Invalid value";

struct WindowMethodCall {
    WindowHandle target_window_handle{};
    std::string channel;
    std::string method;
    Value arguments;

    bool operator==(const WindowMethodCall&) const = default;
};

// The answer to one window method call; dropping it unsent answers with zero bytes.
class WindowMethodCallReply {
public:
    explicit WindowMethodCallReply(MessageReply reply) : reply_(std::make_shared<std::optional<MessageReply>>(std::move(reply))) {}
    // Success becomes {"result": value}; an error {"code", "message", "details"}. Only the first
    // send of a reply (or of one of its copies) is delivered.
    void send(const MethodCallResult& result) const;

private:
    std::shared_ptr<std::optional<MessageReply>> reply_;
};

namespace window_method_channel {
Value encode_method_call(const WindowMethodCall& call);
// Reads the four entries of a call envelope; none when it breaks the envelope rules.
std::optional<WindowMethodCall> decode_method_call(const Value& message);
// A result envelope back into success or error; a malformed envelope is the error "Invalid value".
MethodCallResult decode_result(const Value& value);
Value encode_result(const MethodCallResult& result);
}  // namespace window_method_channel

using WindowMethodHandler = std::function<void(const ContextRef&, WindowMethodCall, WindowMethodCallReply, EngineHandle)>;

// Registers "panecraft/window-dispatcher" with the message manager while it lives.
class WindowMethodChannel {
public:
    using Handlers = std::shared_ptr<std::map<std::string, WindowMethodHandler>>;

    explicit WindowMethodChannel(const ContextRef& context);
    ~WindowMethodChannel();
    WindowMethodChannel(const WindowMethodChannel&) = delete;
    WindowMethodChannel& operator=(const WindowMethodChannel&) = delete;

    void set_handler(const std::string& inner_channel, WindowMethodHandler handler) { (*handlers_)[inner_channel] = std::move(handler); }
    static void on_message(const ContextRef& context, const Handlers& handlers, Value message, MessageReply reply,
                           EngineHandle engine);

private:
    Context context_;
    Handlers handlers_ = std::make_shared<std::map<std::string, WindowMethodHandler>>();
};

// Calls methods of one window's UI program on one inner channel.
class WindowMethodInvoker {
public:
    WindowMethodInvoker(MessageSender sender, WindowHandle target, std::string channel)
        : sender_(std::move(sender)), target_(target), channel_(std::move(channel)) {}
    Result<> call_method(const std::string& method, Value arguments, std::function<void(Value)> reply) const;

private:
    MessageSender sender_;
    WindowHandle target_;
    std::string channel_;
};

}  // namespace panecraft
