#pragma once

#include "kit/engine/binary_messenger.h"
#include "kit/engine/plugin_registry.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace kit {

// One engine: an instance of the UI program with its own context, and the messenger pair through
// which it and native code exchange encoded messages. Every engine of a process lives on the GUI
// thread. Native code uses binaryMessenger(); the UI program uses uiMessenger().
class EngineInstance {
public:
    // The UI program's entry point, run on a posted callback once the engine is launched.
    using Entrypoint = std::function<void(EngineInstance&)>;

    explicit EngineInstance(Entrypoint entrypoint = {});
    ~EngineInstance();
    EngineInstance(const EngineInstance&) = delete;
    EngineInstance& operator=(const EngineInstance&) = delete;

    BinaryMessenger& binaryMessenger();
    BinaryMessenger& uiMessenger();
    PluginRegistrar registrarForPlugin(const std::string& pluginName) { return PluginRegistrar(*this, pluginName); }

    // Starts the UI program. False when the engine was launched or shut down before.
    bool launch();
    // Ends the engine: its handlers are removed and messages in flight are dropped (their reply
    // callbacks are destroyed uncalled). Idempotent.
    void shutDown();
    bool isRunning() const;
    bool isShutDown() const;

    // The engine's own error hook and clock: every callback the engine delivers (messages,
    // replies, the entry point) runs with them as the current ones, so detached tasks and timers
    // started there report to this engine and read its time. Unset, the surrounding ones apply.
    void setErrorHook(ErrorHook hook);
    void setClock(Clock* clock, TimerFactory* timers);

    // Keeps an object alive for the engine's lifetime (the UI program's per-engine context). It
    // is destroyed at shut-down, before the messenger pair.
    void keepAlive(std::shared_ptr<void> object);

    // The engine's one object of type T (a per-engine instance that a package keeps for its
    // engine), made by `make` on first use. Objects go at shut-down with the kept ones.
    template <class T, class Make>
    T& object(Make&& make) {
        auto& slot = objectSlot(std::type_index(typeid(T)));
        if (!slot) slot = std::shared_ptr<T>(make());
        return *static_cast<T*>(slot.get());
    }
    // The engine's current implementation of a replaceable interface (empty until set).
    template <class Interface>
    std::shared_ptr<Interface>& currentImplementation() {
        return object<std::shared_ptr<Interface>>([] { return new std::shared_ptr<Interface>(); });
    }

private:
    std::shared_ptr<void>& objectSlot(std::type_index type);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Holds back, while it lives, the wake-up for engine callbacks queued on the calling thread, and
// runs them as it ends. For an event handler at the top of the event loop (a socket notifier)
// whose work sends engine messages: they are then delivered as the handler returns, still
// after the sends, instead of on a further pass of the event loop.
class DeliveryBatch {
public:
    DeliveryBatch();
    ~DeliveryBatch();
    DeliveryBatch(const DeliveryBatch&) = delete;
    DeliveryBatch& operator=(const DeliveryBatch&) = delete;

private:
    std::shared_ptr<void> queue_;
};

}  // namespace kit
