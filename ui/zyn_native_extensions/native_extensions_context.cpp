/*
 * Connects an engine to native code that is looked up by symbol in the running process. Creating a
 * channel first makes sure the library has accepted the engine, and the engine handle and the
 * stream-close function are each fetched on first need and kept in the per-engine object. A
 * missing library, a refused engine or an unusable reply surfaces as kit::StateError, while
 * handleError turns a failure of the call it wraps into a report and a fallback value.
 */
#include "ui/zyn_native_extensions/native_extensions_context.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/engine/engine_instance.h"

#include <dlfcn.h>

namespace zyn {

NativeExtensionsContext& NativeExtensionsContext::of(kit::EngineInstance& engine) {
    return engine.object<NativeExtensionsContext>([&] { return new NativeExtensionsContext(engine); });
}

void NativeExtensionsContext::ensureContext() {
    // A failed attempt throws before context_ is set, so the next channel call tries the init
    // symbol again.
    if (context_) return;
    using Init = std::int64_t (*)(void*);
    auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, kInitMessageChannelContextSymbol));
    if (!init) throw kit::StateError(QStringLiteral("The native extensions library is not loaded in this process"));
    const std::int64_t context = init(&engine_);
    if (context == 0) throw kit::StateError(QStringLiteral("The native extensions library refused this engine"));
    context_ = context;
}

NativeChannel NativeExtensionsContext::channel(const std::string& name) {
    ensureContext();
    return NativeChannel(engine_.uiMessenger(), name);
}

QCoro::Task<std::int64_t> NativeExtensionsContext::engineHandle() {
    if (engineHandle_) co_return std::int64_t(*engineHandle_);
    auto invoked = kit::MethodChannel(engine_.uiMessenger(), kEngineContextChannel).invokeMethod("getEngineHandle");
    const panecraft::Value reply = co_await std::move(invoked);
    const auto* handle = reply.as_i64();
    if (!handle) throw kit::StateError(QStringLiteral("The engine handle is not an integer"));
    // Stored only after an integer reply; calls that arrive before then each send their own
    // request.
    engineHandle_ = *handle;
    co_return *handle;
}

void NativeExtensionsContext::closeStream(std::int32_t streamHandle, bool discard) {
    if (!streamSymbolsResolved_) {
        // Set before the lookup, so a failed lookup is not repeated and later closes throw
        // straight away.
        streamSymbolsResolved_ = true;
        // This program writes no stream; the write symbol is resolved with the close only to
        // check that the library offers both.
        if (dlsym(RTLD_DEFAULT, kStreamWriteSymbol))
            streamClose_ = reinterpret_cast<void (*)(std::int32_t, bool)>(dlsym(RTLD_DEFAULT, kStreamCloseSymbol));
    }
    if (!streamClose_) throw kit::StateError(QStringLiteral("The native extensions library has no stream functions"));
    streamClose_(streamHandle, discard);
}

QCoro::Task<panecraft::Value> handleError(std::function<QCoro::Task<panecraft::Value>()> fn,
                                          std::function<panecraft::Value()> fallback) {
    std::exception_ptr failure;
    try {
        co_return co_await fn();
    } catch (...) {
        failure = std::current_exception();
    }
    kit::reportError(failure);
    co_return fallback();
}

}  // namespace zyn
