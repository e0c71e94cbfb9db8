/*
 * Keeps one engine's IPC contexts and its ambient services. The client and server contexts are
 * built on first request and released after the per-engine objects. The setters only store values;
 * constructing a Scope makes them current.
 */
#include "ui/quillane/ipc/engine_context.h"

#include "kit/engine/engine_instance.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/server_method_channel.h"

namespace quillane {

void runReporting(const std::function<void()>& entry) noexcept {
    try {
        entry();
    } catch (...) {
        kit::reportError(std::current_exception());
    }
}

EngineContext::EngineContext(kit::BinaryMessenger& uiMessenger) : messenger_(&uiMessenger) {}

EngineContext::~EngineContext() {
    // Per-engine objects first: their channels reach into the IPC contexts.
    objects_.clear();
    client_.reset();
    server_.reset();
}

EngineContext& EngineContext::attach(kit::EngineInstance& engine) {
    auto context = std::make_shared<EngineContext>(engine.uiMessenger());
    engine.keepAlive(context);
    return *context;
}

void EngineContext::setIsolateInfo(const IsolateInfo& info) {
    // The flag marks the first call, not the value: a first info equal to the defaults still
    // blocks later ones.
    if (std::exchange(isolateInfoSet_, true)) return;
    isolateInfo_ = info;
}

ClientContext& EngineContext::clientContext() {
    if (!client_) client_ = std::make_unique<ClientContext>(*this);
    return *client_;
}

ServerContext& EngineContext::serverContext() {
    if (!server_) server_ = std::make_unique<ServerContext>(*this);
    return *server_;
}

void EngineContext::setClock(kit::Clock* clock, kit::TimerFactory* timers) {
    clock_ = clock;
    timers_ = timers;
}

EngineContext::Scope::Scope(const EngineContext& context) {
    // Clock and timers go in as a pair: with just one set, neither is installed and the thread's
    // current ones stay.
    if (context.clock_ && context.timers_) clock_.emplace(*context.clock_, *context.timers_);
    if (context.random_) random_.emplace(*context.random_);
    if (context.errorHook_) errorHook_.emplace(context.errorHook_);
}

}  // namespace quillane
