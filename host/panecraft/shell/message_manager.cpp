#include "host/panecraft/shell/message_manager.h"

#include "kit/codec/standard_codec.h"
#include "host/panecraft/shell/context.h"
#include "host/panecraft/util/log.h"

namespace panecraft {
namespace {
constexpr const char* kSenderLogTarget = "panecraft::codec::sender";
constexpr const char* kEmptyResponse = "Received empty response from isolate";

template <typename Callback>
std::vector<std::string> names_of(const MessageManager::HandlerMap<Callback>& handlers) {
    std::vector<std::string> out;
    for (const auto& [name, callback] : *handlers->borrow()) out.push_back(name);
    return out;
}

// Runs `send` with the target engine's messenger, or reports why it cannot.
Result<> with_messenger(const Context& context, EngineHandle engine,
                        const std::function<Result<>(PlatformBinaryMessenger&)>& send) {
    auto ctx = context.get();
    if (!ctx) return std::unexpected(Error::invalid_context());
    auto engines = (*ctx)->engine_manager.borrow();
    const UiEngine* target = engines->get_engine(engine);
    if (!target) return std::unexpected(Error::invalid_engine_handle());
    return send(target->binary_messenger());
}

}  // namespace

void MessageReply::send(const Value& value) && { reply_.send(StandardMethodCodec::encode_message(value)); }

void MethodCallReply::send(const MethodCallResult& result) && {
    reply_.send(StandardMethodCodec::encode_method_call_result(result));
}

void MethodCallReply::send_error(std::string code, std::optional<std::string> message, Value details) && {
    std::move(*this).send(MethodCallResult(std::unexpected(MethodCallError{std::move(code), std::move(message), std::move(details)})));
}

MessageManager::MessageManager(Context context)
    : context_(std::move(context)),
      message_handlers_(std::make_shared<RefCell<std::map<std::string, MessageHandlerCallback>>>()),
      method_handlers_(std::make_shared<RefCell<std::map<std::string, MethodHandlerCallback>>>()) {}

MessageManager::~MessageManager() = default;

MessageManager::ChannelRecord::~ChannelRecord() {
    auto context = context_.get();
    if (!context) return;
    auto engines = (*context)->engine_manager.borrow();
    if (const UiEngine* engine = engines->get_engine(engine_)) engine->binary_messenger().unregister_channel_handler(name_);
}

std::vector<std::string> MessageManager::message_handler_names() const { return names_of(message_handlers_); }
std::vector<std::string> MessageManager::method_handler_names() const { return names_of(method_handlers_); }

void MessageManager::register_message_handler(const std::string& name, MessageHandlerCallback callback) {
    auto context = context_.get();
    if (!context) return;
    if (message_handlers_->borrow()->contains(name)) {
        (*message_handlers_->borrow_mut())[name] = std::move(callback);
        return;
    }
    {
        auto engines = (*context)->engine_manager.borrow();
        for (EngineHandle engine : engines->get_all_engines()) install(*engines, engine, name, false);
    }
    (*message_handlers_->borrow_mut())[name] = std::move(callback);
}

void MessageManager::register_method_handler(const std::string& name, MethodHandlerCallback callback) {
    auto context = context_.get();
    if (!context) return;
    if (method_handlers_->borrow()->contains(name)) {
        (*method_handlers_->borrow_mut())[name] = std::move(callback);
        return;
    }
    {
        auto engines = (*context)->engine_manager.borrow();
        for (EngineHandle engine : engines->get_all_engines()) install(*engines, engine, name, true);
    }
    (*method_handlers_->borrow_mut())[name] = std::move(callback);
}

void MessageManager::unregister_message_handler(const std::string& name) {
    MessageHandlerCallback old;
    {
        auto handlers = message_handlers_->borrow_mut();
        if (auto found = handlers->find(name); found != handlers->end()) {
            old = std::move(found->second);
            handlers->erase(found);
        }
    }
    old = nullptr;
    for (auto& [engine, names] : message_channels_) names.erase(name);
}

void MessageManager::unregister_method_handler(const std::string& name) {
    MethodHandlerCallback old;
    {
        auto handlers = method_handlers_->borrow_mut();
        if (auto found = handlers->find(name); found != handlers->end()) {
            old = std::move(found->second);
            handlers->erase(found);
        }
    }
    old = nullptr;
    for (auto& [engine, names] : method_channels_) names.erase(name);
}

void MessageManager::register_message_channel_for_engine(const EngineManager& engines, EngineHandle engine,
                                                         const std::string& name) {
    install(engines, engine, name, false);
}

void MessageManager::register_method_channel_for_engine(const EngineManager& engines, EngineHandle engine,
                                                        const std::string& name) {
    install(engines, engine, name, true);
}

void MessageManager::install(const EngineManager& engines, EngineHandle engine, const std::string& name, bool method) {
    Records& records = method ? method_channels_ : message_channels_;
    if (records[engine].contains(name)) return;
    if (const UiEngine* target = engines.get_engine(engine)) {
        ChannelHandler handler;
        if (method) {
            handler = [handlers = method_handlers_, name, engine](kit::ByteView bytes, BinaryMessengerReply reply) {
                auto call = StandardMethodCodec::decode_method_call(bytes);
                if (!call) return;  // dropped with its reply: an empty answer
                on_method(handlers, std::move(*call), name, MethodCallReply(std::move(reply)), engine);
            };
        } else {
            handler = [handlers = message_handlers_, name, engine](kit::ByteView bytes, BinaryMessengerReply reply) {
                auto message = StandardMethodCodec::decode_message(bytes);
                if (!message) return;
                on_message(handlers, std::move(*message), name, MessageReply(std::move(reply)), engine);
            };
        }
        target->binary_messenger().register_channel_handler(name, std::move(handler));
    }
    records[engine].emplace(name, std::make_unique<ChannelRecord>(name, context_, engine));
}

void MessageManager::on_message(const HandlerMap<MessageHandlerCallback>& handlers, Value message, const std::string& name,
                                MessageReply reply, EngineHandle engine) {
    auto map = handlers->borrow();
    if (auto found = map->find(name); found != map->end()) found->second(std::move(message), std::move(reply), engine);
}

void MessageManager::on_method(const HandlerMap<MethodHandlerCallback>& handlers, MethodCall call, const std::string& name,
                               MethodCallReply reply, EngineHandle engine) {
    auto map = handlers->borrow();
    if (auto found = map->find(name); found != map->end()) found->second(std::move(call), std::move(reply), engine);
}

Result<> MethodInvoker::call_method(const std::string& method, Value arguments,
                                    std::function<void(MethodCallResult)> reply) const {
    if (!context_.get()) return std::unexpected(Error::invalid_context());
    Bytes bytes = StandardMethodCodec::encode_method_call(MethodCall{method, std::move(arguments)});
    return with_messenger(context_, engine_, [&](PlatformBinaryMessenger& messenger) {
        return messenger.send_owned_message(channel_, std::move(bytes), [reply = std::move(reply)](kit::ByteView answer) {
            if (answer.empty()) {
                log(LogLevel::Warning, kSenderLogTarget, kEmptyResponse);
                return;
            }
            // An answer that is not an envelope has nothing to report: it is dropped.
            if (auto result = StandardMethodCodec::decode_envelope(answer); result && reply) reply(std::move(*result));
        });
    });
}

Result<> MessageSender::send_message(Value message, std::function<void(Value)> reply) const {
    if (!context_.get()) return std::unexpected(Error::invalid_context());
    const Bytes bytes = StandardMethodCodec::encode_message(message);
    return with_messenger(context_, engine_, [&](PlatformBinaryMessenger& messenger) {
        return messenger.send_message(channel_, bytes, [reply = std::move(reply)](kit::ByteView answer) {
            if (reply) reply(StandardMethodCodec::decode_message(answer).value_or(Value()));
        });
    });
}

Result<> EventSender::send_event(const Value& event) const {
    if (!context_.get()) return std::unexpected(Error::invalid_context());
    const Bytes bytes = StandardMethodCodec::encode_success_envelope(event);
    return with_messenger(context_, engine_,
                          [&](PlatformBinaryMessenger& messenger) { return messenger.post_message(channel_, bytes); });
}

namespace detail {

Handle register_handler(const ContextRef& context, const std::string& name, std::function<void(EngineHandle)> on_destroyed,
                        MethodHandlerCallback on_call) {
    Handle notification = context->engine_manager.borrow_mut()->register_destroy_engine_notification(std::move(on_destroyed));
    context->message_manager.borrow_mut()->register_method_handler(name, std::move(on_call));
    return notification;
}

void unregister_handler(const Context& context, const std::string& name) {
    if (auto ctx = context.get()) (*ctx)->message_manager.borrow_mut()->unregister_method_handler(name);
}

}  // namespace detail

}  // namespace panecraft
