/*
 * Answers the native drop service: method calls arrive on a channel, are turned into events for
 * the delegate, and its answer goes back as text or null. State is kept per native session id,
 * namely a data reader shared by that session's events and a mutex that runs their handling one at
 * a time. handle picks a fallback reply and leaves the work to handleGuarded, which throws on
 * malformed arguments. initialize has to run first, since it connects the channel to handle.
 */
#include "ui/zyn_native_extensions/drop_context.h"

#include "ui/zyn_native_extensions/channel_values.h"
#include "ui/zyn_native_extensions/initialized_instance.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/engine/engine_instance.h"

namespace zyn {

using panecraft::Value;
using panecraft::ValueMap;

QCoro::Task<DropContext*> DropContext::instance(kit::EngineInstance& engine) { return initializedInstance<DropContext>(engine); }

DropContext::DropContext(kit::EngineInstance& engine)
    : engine_(engine), channel_(NativeExtensionsContext::of(engine).channel(kDropManagerChannel)) {}

QCoro::Task<> DropContext::initialize() {
    // Installed before newContext is sent, so calls the native side makes as soon as the context
    // exists already find a handler. It captures this, so the context must outlive the channel's
    // use of it.
    channel_.setMethodCallHandler([this](panecraft::MethodCall call) { return handle(std::move(call)); });
    const std::int64_t engineHandle = co_await NativeExtensionsContext::of(engine_).engineHandle();
    auto made = channel_.invokeMethod("newContext", ValueMap{{"engineHandle", engineHandle}});
    co_await std::move(made);
}

void DropContext::registerDropFormats(const std::vector<QString>& formats) {
    Value::List list;
    for (const auto& f : formats) list.push_back(text(f));
    // Not awaited: the caller goes on before the native side has answered.
    kit::startDetached(channel_.invokeMethod("registerDropFormats", ValueMap{{"formats", Value(std::move(list))}}));
}

namespace {
DropOperation operationOf(const Value& value) {
    const auto* name = value.as_string();
    if (!name) throw kit::FormatException(QStringLiteral("A drop operation is not text"));
    return dropOperationFromName(*name);
}
}  // namespace

QCoro::Task<DropEvent> DropContext::readEvent(const Value& value, Session& session) {
    const ValueMap& map = requireMap(value, "drop event");
    DropEvent event;
    // The key must be present, but its value may be null, which leaves acceptedOperation untouched
    // further down. This reference points into value, so the caller has to keep the arguments
    // alive across the co_await below.
    const Value& accepted = requireKey(map, "acceptedOperation");
    event.sessionId = requireIntKey(map, "sessionId");
    // The first event that carries a reader creates it, and later events of the session reuse it.
    // Until then event.reader is null and the items get no reader items.
    if (!session.reader) {
        const Value* reader = map.find_key("reader");
        if (reader && !reader->is_null()) {
            const ValueMap& handleMap = requireMap(*reader, "reader");
            auto& manager = ReaderManager::of(engine_);
            session.reader = std::make_shared<DataReader>(
                manager, std::make_shared<DataReaderHandle>(manager, requireIntKey(handleMap, "handle"), requireIntKey(handleMap, "finalizableHandle")));
        }
    }
    event.reader = session.reader;
    std::vector<DataReaderItem> readerItems;
    if (event.reader) readerItems = co_await event.reader->getItems();
    event.locationInView = positionFromValue(requireKey(map, "locationInView"));
    const auto* items = requireKey(map, "items").as_list();
    if (!items) throw kit::FormatException(QStringLiteral("items is not a list"));
    for (std::size_t i = 0; i < items->size(); ++i) {
        const ValueMap& item = requireMap((*items)[i], "item");
        DropItem drop{requireIntKey(item, "itemId"), requireStringListKey(item, "formats"), requireKey(item, "localData"), std::nullopt};
        // Paired by index: with three items and two reader items, the third keeps an empty
        // readerItem.
        if (i < readerItems.size()) drop.readerItem = readerItems[i];
        event.items.push_back(std::move(drop));
    }
    const auto* allowed = requireKey(map, "allowedOperations").as_list();
    if (!allowed) throw kit::FormatException(QStringLiteral("allowedOperations is not a list"));
    for (const Value& op : *allowed) event.allowedOperations.push_back(operationOf(op));
    if (!accepted.is_null()) event.acceptedOperation = operationOf(accepted);
    co_return event;
}

QCoro::Task<Value> DropContext::handle(panecraft::MethodCall call) {
    // Chosen from the method name alone, so it is ready even when the arguments cannot be parsed.
    // Methods not named below fall back to null.
    Value fallback;
    if (call.method == "onDropUpdate") fallback = Value("none");
    else if (call.method == "getPreviewForItem") fallback = ValueMap{{"preview", Value()}};
    auto guarded = handleError([this, call]() { return handleGuarded(call); }, [fallback] { return fallback; });
    co_return co_await std::move(guarded);
}

QCoro::Task<Value> DropContext::handleGuarded(panecraft::MethodCall call) {
    const std::string method = call.method;
    if (method == "onDropUpdate" || method == "onPerformDrop" || method == "onDropLeave") {
        const std::int64_t id = requireIntKey(requireMap(call.arguments, method), "sessionId");
        auto session = sessions_[id];
        // Each of the three calls can open a session, even onDropLeave for an unknown id. The
        // lookup by [] has already inserted an empty slot, which is filled here before anything
        // awaits.
        if (!session) session = sessions_[id] = std::make_shared<Session>();
        // The session's events one at a time: each waits for the one before to be handled.
        std::function<QCoro::Task<Value>()> work = [this, session, call, method, id]() -> QCoro::Task<Value> {
            if (method == "onDropLeave") {
                if (delegate_) {
                    auto leaving = delegate_->onDropLeave(BaseDropEvent{id});
                    co_await std::move(leaving);
                }
                co_return Value();
            }
            DropEvent event = co_await readEvent(call.arguments, *session);
            if (method == "onPerformDrop") {
                if (delegate_) co_await delegate_->onPerformDrop(std::move(event));
                co_return Value();
            }
            if (!delegate_) co_return Value("none");
            const DropOperation answer = co_await delegate_->onDropUpdate(std::move(event));
            co_return Value(dropOperationName(answer));
        };
        auto locked = session->mutex.protect(std::move(work));
        co_return co_await std::move(locked);
    }
    if (method == "onDropEnded") {
        const std::int64_t id = requireIntKey(requireMap(call.arguments, method), "sessionId");
        auto it = sessions_.find(id);
        // find() does not insert, so an unknown or already ended id answers null without creating
        // a session.
        if (it == sessions_.end()) co_return Value();
        auto session = it->second;
        // Erased before the lock is awaited: a later call with the same id gets a new session,
        // while work already queued keeps this one through its own pointer. Taking the same mutex
        // keeps the reader from being disposed while an event is still being handled.
        sessions_.erase(it);
        std::function<QCoro::Task<Value>()> work = [this, session, id]() -> QCoro::Task<Value> {
            if (session->reader) session->reader->dispose();
            if (delegate_) {
                auto ending = delegate_->onDropEnded(BaseDropEvent{id});
                co_await std::move(ending);
            }
            co_return Value();
        };
        auto locked = session->mutex.protect(std::move(work));
        co_return co_await std::move(locked);
    }
    if (method == "getPreviewForItem") {
        const ValueMap& args = requireMap(call.arguments, method);
        // These three calls are made for their checks and the values are dropped: the arguments
        // have to be well formed even though the reply does not depend on them.
        requireIntKey(args, "sessionId");
        requireIntKey(args, "itemId");
        sizeFromValue(requireKey(args, "size"));
        // No drop region of this program makes item previews.
        co_return ValueMap{{"preview", Value()}};
    }
    // A method name not handled above is answered with null rather than an error.
    co_return Value();
}

}  // namespace zyn
