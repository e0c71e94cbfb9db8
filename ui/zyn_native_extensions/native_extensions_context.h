#pragma once

#include "kit/engine/method_channel.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace kit {
class EngineInstance;
}

namespace zyn {

// The native-extension library's symbols, looked up in the running process (the host links the
// library; nothing is opened from a file).
inline constexpr const char* kInitMessageChannelContextSymbol = "zyn_native_extensions_init_message_channel_context";
inline constexpr const char* kStreamWriteSymbol = "zyn_native_extensions_stream_write";
inline constexpr const char* kStreamCloseSymbol = "zyn_native_extensions_stream_close";
// The engine-context plug-in's channel and its one call.
inline constexpr const char* kEngineContextChannel = "engine_context";
// A named channel of the library travels on the engine's messenger under this prefix.
inline constexpr const char* kNativeChannelPrefix = "zyn_native_extensions/";

// One named channel of the native-extension library for one engine: method calls in both
// directions, one argument and one reply each.
class NativeChannel {
public:
    NativeChannel(kit::BinaryMessenger& messenger, const std::string& name)
        : channel_(messenger, kNativeChannelPrefix + name), name_(name) {}

    const std::string& name() const { return name_; }
    QCoro::Task<panecraft::Value> invokeMethod(std::string method, panecraft::Value argument = {}) const {
        return channel_.invokeMethod(std::move(method), std::move(argument));
    }
    // The one handler of calls from the native side; its result is the reply.
    void setMethodCallHandler(kit::MethodChannel::Handler handler) const { channel_.setMethodCallHandler(std::move(handler)); }

private:
    kit::MethodChannel channel_;
    std::string name_;
};

// An engine's message-channel context with the native-extension library: made at the first
// channel creation by handing the engine to the library's init symbol, then kept for the
// engine's life. Channels of one name are one channel per engine (clients keep theirs).
class NativeExtensionsContext {
public:
    static NativeExtensionsContext& of(kit::EngineInstance& engine);
    explicit NativeExtensionsContext(kit::EngineInstance& engine) : engine_(engine) {}

    kit::EngineInstance& engine() const { return engine_; }
    // Throws kit::StateError when the library is not in this process or refuses the engine.
    NativeChannel channel(const std::string& name);
    // The engine handle, asked of the engine-context plug-in once and then cached.
    QCoro::Task<std::int64_t> engineHandle();
    // Closes a virtual-file stream; `discard` drops what was written. The stream symbols are
    // resolved on the first close and kept.
    void closeStream(std::int32_t streamHandle, bool discard);

private:
    void ensureContext();

    kit::EngineInstance& engine_;
    std::optional<std::int64_t> context_;
    std::optional<std::int64_t> engineHandle_;
    void (*streamClose_)(std::int32_t, bool) = nullptr;
    bool streamSymbolsResolved_ = false;
};

// Runs `fn` and returns its result; when it fails, the error goes to the current error hook
// (the engine's uncaught-error handler) and `fallback()` is returned instead. Incoming calls of
// the native side are wrapped in it, so they never fail towards the library.
QCoro::Task<panecraft::Value> handleError(std::function<QCoro::Task<panecraft::Value>()> fn,
                                          std::function<panecraft::Value()> fallback);

}  // namespace zyn
