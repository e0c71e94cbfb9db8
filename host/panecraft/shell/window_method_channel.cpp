#include "host/panecraft/shell/window_method_channel.h"

#include "host/panecraft/shell/context.h"
#include "host/panecraft/shell/window_manager.h"
#include "host/panecraft/util/log.h"

namespace panecraft {
namespace {
const char* const kWindowMethodChannelLogTarget = "panecraft::shell::window_method_channel";
}  // namespace

void WindowMethodCallReply::send(const MethodCallResult& result) const {
    if (!reply_->has_value()) return;
    MessageReply reply = std::move(**reply_);
    reply_->reset();
    std::move(reply).send(window_method_channel::encode_result(result));
}

namespace window_method_channel {

Value encode_method_call(const WindowMethodCall& call) {
    return Value(ValueMap{{Value("targetWindowHandle"), Value(call.target_window_handle.value)},
                          {Value("channel"), Value(call.channel)},
                          {Value("method"), Value(call.method)},
                          {Value("arguments"), call.arguments}});
}

std::optional<WindowMethodCall> decode_method_call(const Value& message) {
    const ValueMap* map = message.as_map();
    if (!map) return std::nullopt;
    const Value* target = map->find_key("targetWindowHandle");
    const Value* channel = map->find_key("channel");
    const Value* method = map->find_key("method");
    if (!target || !target->as_i64() || !channel || !channel->as_string() || !method || !method->as_string())
        return std::nullopt;
    const Value* arguments = map->find_key("arguments");
    return WindowMethodCall{WindowHandle{*target->as_i64()}, *channel->as_string(), *method->as_string(),
                            arguments ? *arguments : Value()};
}

MethodCallResult decode_result(const Value& value) {
    const ValueMap* in = value.as_map();
    const auto invalid = [] { return std::unexpected(MethodCallError::from_code_message(kInvalidValue, kInvalidValue)); };
    if (!in) return invalid();
    ValueMap map = *in;
    const bool has_code = map.find_key("code") != nullptr;
    const bool has_message = map.find_key("message") != nullptr;
    const bool has_details = map.find_key("details") != nullptr;
    const bool has_result = map.find_key("result") != nullptr;
    Value code = map.take_key("code");
    Value message = map.take_key("message");
    Value details = map.take_key("details");
    Value result = map.take_key("result");
    if (!has_code) {
        if (has_message || has_details || !has_result) return invalid();
        return result;
    }
    if (!code.as_string() || has_result) return invalid();
    std::optional<std::string> text;
    if (has_message && !message.is_null()) {
        if (!message.as_string()) return invalid();
        text = *message.as_string();
    }
    return std::unexpected(MethodCallError{*code.as_string(), std::move(text), std::move(details)});
}

Value encode_result(const MethodCallResult& result) {
    if (result) return Value(ValueMap{{Value("result"), *result}});
    const MethodCallError& e = result.error();
    return Value(ValueMap{{Value("code"), Value(e.code)},
                          {Value("message"), e.message ? Value(*e.message) : Value()},
                          {Value("details"), e.details}});
}

}  // namespace window_method_channel

WindowMethodChannel::WindowMethodChannel(const ContextRef& context) : context_(context.weak()) {
    Context weak = context_;
    Handlers handlers = handlers_;
    context->message_manager.borrow_mut()->register_message_handler(
        kWindowDispatcherChannel, [weak, handlers](Value message, MessageReply reply, EngineHandle engine) {
            if (auto ctx = weak.get()) on_message(*ctx, handlers, std::move(message), std::move(reply), engine);
        });
}

WindowMethodChannel::~WindowMethodChannel() {
    if (auto ctx = context_.get()) (*ctx)->message_manager.borrow_mut()->unregister_message_handler(kWindowDispatcherChannel);
}

void WindowMethodChannel::on_message(const ContextRef& context, const Handlers& handlers, Value message, MessageReply reply,
                                     EngineHandle engine) {
    auto call = window_method_channel::decode_method_call(message);
    if (!call) {
        std::string text(kInvalidMethodCall);
        text.append(": ").append(message.debug());
        log(LogLevel::Warning, kWindowMethodChannelLogTarget, text);
        return;
    }
    if (auto handler = handlers->find(call->channel); handler != handlers->end()) {
        WindowMethodHandler callback = handler->second;
        callback(context, std::move(*call), WindowMethodCallReply(std::move(reply)), engine);
        return;
    }
    std::optional<MessageSender> sender = context->window_manager.borrow()->message_sender_for_window(call->target_window_handle);
    if (!sender) return;
    auto shared_reply = std::make_shared<std::optional<MessageReply>>(std::move(reply));
    (void)sender->send_message(window_method_channel::encode_method_call(*call), [shared_reply](Value answer) {
        if (!shared_reply->has_value()) return;
        MessageReply r = std::move(**shared_reply);
        shared_reply->reset();
        std::move(r).send(answer);
    });
}

Result<> WindowMethodInvoker::call_method(const std::string& method, Value arguments, std::function<void(Value)> reply) const {
    return sender_.send_message(window_method_channel::encode_method_call(WindowMethodCall{target_, channel_, method, std::move(arguments)}),
                                std::move(reply));
}

}  // namespace panecraft
