#pragma once

#include "kit/async/clock.h"
#include "kit/async/detached.h"
#include "kit/async/random.h"
#include "kit/engine/binary_messenger.h"
#include "ui/quillane/ipc/isolate_info.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

namespace kit {
class EngineInstance;
}

namespace quillane {

class ClientContext;
class ServerContext;

// Runs an entry from the event loop (a timer or posted callback): what it throws is reported to
// the current error hook instead of escaping into Qt's event loop.
void runReporting(const std::function<void()>& entry) noexcept;

// Everything one engine keeps for its whole life: its role, the IPC contexts with their id
// counters, and the per-engine objects of other libraries (DI container, logger registry,
// localizations, helper-interface ends), looked up by type. One per EngineInstance, used on the
// GUI thread only. Event-loop entries of the engine (host calls, timers of the IPC) run inside a
// Scope, so the engine's clock, timers, random source and error hook are current there.
class EngineContext {
public:
    explicit EngineContext(kit::BinaryMessenger& uiMessenger);
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // Makes the context of `engine` and keeps it alive as long as the engine.
    static EngineContext& attach(kit::EngineInstance& engine);

    kit::BinaryMessenger& messenger() const { return *messenger_; }

    // {unknown, false, -1, false} until setIsolateInfo; the first answer stays for the
    // engine's life, later ones are ignored.
    const IsolateInfo& isolateInfo() const { return isolateInfo_; }
    void setIsolateInfo(const IsolateInfo& info);

    // The engine's one call-id counter (server-to-client and client-to-server calls share it)
    // and its stream-id counter.
    std::int64_t nextCallId() { return nextCallId_++; }
    std::int64_t nextStreamId() { return nextStreamId_++; }

    // Created on first use (with their host binding: "init" or "register" goes out then).
    ClientContext& clientContext();
    ServerContext& serverContext();
    bool hasClientContext() const { return client_ != nullptr; }
    bool hasServerContext() const { return server_ != nullptr; }

    // A per-engine object of type T, made by `make` on first use and destroyed with the engine.
    template <class T, class Make>
    T& object(Make&& make) {
        auto& slot = objects_[std::type_index(typeid(T))];
        if (!slot) slot = std::shared_ptr<void>(make());
        return *static_cast<T*>(slot.get());
    }
    template <class T>
    T* findObject() const {
        const auto found = objects_.find(std::type_index(typeid(T)));
        return found == objects_.end() ? nullptr : static_cast<T*>(found->second.get());
    }

    // What a Scope installs; each is optional (unset: the thread's current one stays).
    void setClock(kit::Clock* clock, kit::TimerFactory* timers);
    void setRandom(kit::Random* random) { random_ = random; }
    void setErrorHook(kit::ErrorHook hook) { errorHook_ = std::move(hook); }

    // Whether the client channels decode an incoming message of kLargeMessageBytes or more on a
    // worker thread (in arrival order with the rest), so that the GUI thread keeps drawing while
    // a long answer is read. Off unless the program turns it on: its value reaches the listeners
    // one event-loop turn later, which tests that pump a fixed number of turns do not wait for.
    void setDecodesLargeMessagesApart(bool apart) { decodesLargeMessagesApart_ = apart; }
    bool decodesLargeMessagesApart() const { return decodesLargeMessagesApart_; }

    class Scope {
    public:
        explicit Scope(const EngineContext& context);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::optional<kit::ClockScope> clock_;
        std::optional<kit::RandomScope> random_;
        std::optional<kit::ErrorHookScope> errorHook_;
    };

private:
    kit::BinaryMessenger* messenger_;
    IsolateInfo isolateInfo_;
    bool isolateInfoSet_ = false;
    std::int64_t nextCallId_ = 1;
    std::int64_t nextStreamId_ = 1;
    // The IPC contexts outlive the per-engine objects, whose channels unregister from them.
    std::unique_ptr<ClientContext> client_;
    std::unique_ptr<ServerContext> server_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
    kit::Clock* clock_ = nullptr;
    kit::TimerFactory* timers_ = nullptr;
    kit::Random* random_ = nullptr;
    kit::ErrorHook errorHook_;
    bool decodesLargeMessagesApart_ = false;
};

}  // namespace quillane
