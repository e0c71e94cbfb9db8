#pragma once

#include "kit/codec/value.h"
#include "kit/engine/method_channel.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kit {
class EngineInstance;
}

namespace quillane::plugins {

// The message-channel prefix of the native-extension library on an engine's messenger.
inline constexpr const char* kNativeChannelPrefix = "zyn_native_extensions/";

class NativeClipboard;
class NativeContextMenus;
class NativeDragDrop;
class NativeHotKeys;

// The native-extension library's state for one engine: made when the plug-in is registered with
// the engine, serving its channels once the engine's message-channel context is initialised.
class NativeEngine {
public:
    NativeEngine(kit::EngineInstance& engine, std::int64_t handle);
    ~NativeEngine();

    kit::EngineInstance& engine() const { return engine_; }
    std::int64_t handle() const { return handle_; }
    kit::MethodChannel channel(const std::string& name) const;
    // Installs the channel handlers (once); answers the context id.
    std::int64_t initContext();

    // Registered providers: the "registerDataProvider" maps by id.
    std::int64_t registerProvider(panecraft::Value provider);
    void unregisterProvider(std::int64_t id) { providers_.erase(id); }
    const panecraft::Value* provider(std::int64_t id) const;
    std::weak_ptr<bool> aliveToken() const { return alive_; }

    // The engine registered for this engine instance, or null.
    static NativeEngine* forEngine(kit::EngineInstance* engine);
    NativeContextMenus* menus() const { return menus_.get(); }
    NativeClipboard* clipboard() const { return clipboard_.get(); }
    NativeDragDrop* dragDrop() const { return dragDrop_.get(); }

private:
    void serve(const std::string& name, std::function<QCoro::Task<panecraft::Value>(panecraft::MethodCall)> handler);

    kit::EngineInstance& engine_;
    std::int64_t handle_;
    bool initialized_ = false;
    std::map<std::int64_t, panecraft::Value> providers_;
    std::int64_t nextProviderId_ = 1;
    std::unique_ptr<NativeClipboard> clipboard_;
    std::unique_ptr<NativeContextMenus> menus_;
    std::unique_ptr<NativeHotKeys> hotKeys_;
    std::unique_ptr<NativeDragDrop> dragDrop_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane::plugins
