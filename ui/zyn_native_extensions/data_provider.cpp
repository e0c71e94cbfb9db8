/*
 * Offers data to the native side over one channel and keeps each registration until it is
 * withdrawn. Registering sends the provider as a channel value, takes the integer id from the
 * reply and stores a shared handle under it; disposing that handle sends the unregister call,
 * whose reply drops the entry. Native calls arrive in one handler, which answers lazy data as
 * cancelled and fails virtual file requests. The unregister and virtual file error replies test a
 * weak token before they touch the maps, because the manager may be gone by then.
 */
#include "ui/zyn_native_extensions/data_provider.h"

#include "ui/zyn_native_extensions/channel_values.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/engine/engine_instance.h"

namespace zyn {

using panecraft::Value;
using panecraft::ValueMap;

Value DataProvider::toValue() const {
    // Built by inserting: an initializer list would copy each representation's data (megabytes
    // for a large clipboard item) once more for every level of the map.
    Value::List list;
    list.reserve(representations.size());
    for (const auto& r : representations) {
        ValueMap entry;
        entry.insert(Value("type"), Value("simple"));
        entry.insert(Value("format"), text(r.format));
        entry.insert(Value("data"), r.data);
        list.push_back(Value(std::move(entry)));
    }
    ValueMap map;
    map.insert(Value("representations"), Value(std::move(list)));
    // The key is sent even when there is no name, with null as its value.
    map.insert(Value("suggestedName"), suggestedName ? text(*suggestedName) : Value());
    return map;
}

QCoro::Task<> DataProviderHandle::dispose() {
    if (disposed_) co_return;
    // Set before the listeners run and before the await, so a listener that disposes again, or a
    // call made while the reply is pending, returns at once.
    disposed_ = true;
    onDispose_.notify();
    onDispose_.dispose();
    // The manager's map may hold the last reference to this handle and drops it during this call,
    // so no member may be used after the await.
    co_await manager_.unregisterDataProvider(id_);
}

DataProviderManager& DataProviderManager::of(kit::EngineInstance& engine) {
    return engine.object<DataProviderManager>([&] { return new DataProviderManager(engine); });
}

DataProviderManager::DataProviderManager(kit::EngineInstance& engine)
    : context_(NativeExtensionsContext::of(engine)), channel_(context_.channel(kDataProviderManagerChannel)) {
    // The manager lives as long as the engine, whose shut-down removes the handler.
    channel_.setMethodCallHandler([this](panecraft::MethodCall call) { return handle(std::move(call)); });
}

QCoro::Task<std::shared_ptr<DataProviderHandle>> DataProviderManager::registerProvider(DataProvider provider) {
    auto invoked = channel_.invokeMethod("registerDataProvider", provider.toValue());
    const Value reply = co_await std::move(invoked);
    const auto* id = reply.as_i64();
    if (!id) throw kit::FormatException(QStringLiteral("The provider id is not an integer"));
    auto handle = std::make_shared<DataProviderHandle>(*this, *id, std::move(provider));
    // The map shares ownership, so the offered data stays even if the caller drops its pointer; a
    // reply without an integer id has thrown before this and stores nothing.
    handles_[*id] = handle;
    co_return handle;
}

QCoro::Task<> DataProviderManager::unregisterDataProvider(std::int64_t id) {
    auto alive = std::weak_ptr<bool>(alive_);
    auto invoked = channel_.invokeMethod("unregisterDataProvider", Value(id));
    co_await std::move(invoked);
    // Reached only when the call succeeded: if it throws, the entry stays and holds() still
    // reports the id.
    if (!alive.expired()) handles_.erase(id);
}

QCoro::Task<Value> DataProviderManager::handle(panecraft::MethodCall call) {
    if (call.method == "getLazyData") co_return ValueMap{{"type", "cancelled"}};
    if (call.method == "getVirtualFile") {
        const ValueMap& args = requireMap(call.arguments, "getVirtualFile");
        // The native call is answered with null straight away; the failure travels separately as
        // "virtualFileError".
        getVirtualFile(requireIntKey(args, "sessionId"), requireIntKey(args, "virtualFileId"),
                       std::int32_t(requireIntKey(args, "streamHandle")));
        co_return Value();
    }
    if (call.method == "cancelVirtualFile") {
        cancelVirtualFile(requireInt(call.arguments, "cancelVirtualFile"));
        co_return Value();
    }
    co_return Value();
}

// No virtual file is ever registered, so a request fails at once; the session lives until that
// report has been answered, and a cancel in between closes the stream and reports the cancel.
void DataProviderManager::getVirtualFile(std::int64_t sessionId, std::int64_t virtualFileId, std::int32_t streamHandle) {
    VirtualFileSession& session = sessions_[sessionId];
    // A session left under the same id is replaced, together with its cancel notifier and that
    // notifier's listeners.
    session = VirtualFileSession{};
    auto alive = std::weak_ptr<bool>(alive_);
    const QString message = QStringLiteral("Virtual file (%1)not found").arg(virtualFileId);
    // The lambda captures nothing and takes parameters instead: those are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    kit::startDetached([](DataProviderManager* self, std::weak_ptr<bool> alive, std::int64_t id, QString message) -> QCoro::Task<> {
        auto invoked = self->channel_.invokeMethod("virtualFileError",
                                                   ValueMap{{"sessionId", Value(id)}, {"errorMessage", text(message)}});
        co_await std::move(invoked);
        if (!alive.expired()) self->sessions_.erase(id);
    }(this, alive, sessionId, message));
    session.cancel->addListener([this, alive, sessionId, streamHandle] {
        if (alive.expired()) return;
        context_.closeStream(streamHandle, true);
        kit::startDetached(channel_.invokeMethod("virtualFileCancel", ValueMap{{"sessionId", Value(sessionId)}}));
    });
}

void DataProviderManager::cancelVirtualFile(std::int64_t sessionId) {
    auto it = sessions_.find(sessionId);
    if (it == sessions_.end()) return;
    // A session with a known size that is fully written, say 10 of 10, can no longer be cancelled;
    // a new session has no size and passes this test.
    if (it->second.size && it->second.written == *it->second.size) return;
    // The copy keeps the notifier alive once its session is erased, and erasing first means a
    // repeated cancel finds nothing.
    auto cancel = it->second.cancel;
    sessions_.erase(it);
    cancel->notify();
}

}  // namespace zyn
