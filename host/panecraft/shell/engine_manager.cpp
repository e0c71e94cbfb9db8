#include "host/panecraft/shell/engine_manager.h"

#include "host/panecraft/shell/context.h"
#include "host/panecraft/util/log.h"

#include <exception>
#include <mutex>
#include <set>

namespace panecraft {
namespace {
constexpr const char* kEngineManagerLogTarget = "panecraft::shell::engine_manager";

// Whether the absence of this plug-in class has not been logged yet in this process.
bool first_absence(const std::string& platform_class) {
    static std::mutex mutex;
    static std::set<std::string> logged;
    std::lock_guard lock(mutex);
    return logged.insert(platform_class).second;
}
}  // namespace

PlatformEngine::PlatformEngine(const std::vector<PlatformPlugin>& plugins, kit::EngineInstance::Entrypoint entrypoint)
    : engine_(std::make_unique<kit::EngineInstance>(std::move(entrypoint))) {
    for (const auto& plugin : plugins) {
        const auto registerPlugin = kit::PluginRegistry::global().find(plugin.platform_class);
        const std::string named = "Plugin " + plugin.name + " for plugin " + plugin.platform_class;
        if (!registerPlugin) {
            // The table lists plug-ins of every platform; one without an implementation here is
            // expected, so it is noted once per process and quietly.
            if (first_absence(plugin.platform_class)) log(LogLevel::Debug, kEngineManagerLogTarget, named + " not found");
            continue;
        }
        auto registrar = engine_->registrarForPlugin(plugin.name);
        try {
            registerPlugin(registrar);
        } catch (const std::exception& error) {
            log(LogLevel::Warning, kEngineManagerLogTarget, named + " failed to load: " + error.what());
        }
    }
}

std::unique_ptr<PlatformBinaryMessenger> PlatformEngine::new_binary_messenger() {
    return std::make_unique<PlatformBinaryMessenger>(engine_->binaryMessenger());
}

bool PlatformEngine::launch() { return engine_->launch(); }

void PlatformEngine::shut_down() { engine_->shutDown(); }

UiEngine::UiEngine(std::optional<EngineHandle> parent, std::unique_ptr<PlatformEngine> engine,
                   std::unique_ptr<PlatformBinaryMessenger> messenger)
    : parent_(parent), engine_(std::move(engine)), messenger_(std::move(messenger)) {}

UiEngine::~UiEngine() {
    // The engine object first, then the messenger if it is still there.
    engine_.reset();
    messenger_.reset();
}

PlatformBinaryMessenger& UiEngine::binary_messenger() const {
    if (!messenger_) fatal("binary messenger requested after the engine was shut down");
    return *messenger_;
}

Result<> UiEngine::shut_down() {
    messenger_.reset();
    engine_->shut_down();
    return {};
}

Result<> UiEngine::launch() {
    if (!engine_->launch()) return std::unexpected(Error::platform(PlatformError::launch_engine_failure()));
    return {};
}

EngineManager::~EngineManager() = default;

Result<EngineHandle> EngineManager::create_engine(std::optional<EngineHandle> parent_engine) {
    auto context = context_.get();
    if (!context) return std::unexpected(Error::invalid_context());
    auto platform = std::make_unique<PlatformEngine>((*context)->options.plugins, (*context)->options.engine_entrypoint);
    auto messenger = platform->new_binary_messenger();
    const EngineHandle handle = next_handle_;
    auto engine = std::make_unique<UiEngine>(parent_engine, std::move(platform), std::move(messenger));
    // Notifications see the handle before get_engine can find the engine.
    const auto notifications = create_notifications_;
    for (const auto& [id, callback] : notifications) callback(handle, *engine);
    ++next_handle_;
    engines_[handle] = std::move(engine);

    auto messages = (*context)->message_manager.borrow_mut();
    for (const auto& name : messages->message_handler_names())
        messages->register_message_channel_for_engine(*this, handle, name);
    for (const auto& name : messages->method_handler_names())
        messages->register_method_channel_for_engine(*this, handle, name);
    return handle;
}

Result<> EngineManager::launch_engine(EngineHandle handle) {
    const auto found = engines_.find(handle);
    if (found == engines_.end()) return std::unexpected(Error::invalid_engine_handle());
    return found->second->launch();
}

const UiEngine* EngineManager::get_engine(EngineHandle handle) const {
    const auto found = engines_.find(handle);
    return found == engines_.end() ? nullptr : found->second.get();
}

std::optional<EngineHandle> EngineManager::get_parent_engine(EngineHandle handle) const {
    const UiEngine* engine = get_engine(handle);
    return engine ? engine->parent_engine() : std::nullopt;
}

std::vector<EngineHandle> EngineManager::get_all_engines() const {
    std::vector<EngineHandle> out;
    for (const auto& [handle, engine] : engines_) out.push_back(handle);
    return out;
}

Result<> EngineManager::remove_engine(EngineHandle handle) {
    const auto notifications = destroy_notifications_;
    for (const auto& [id, callback] : notifications) callback(handle);
    if (auto found = engines_.find(handle); found != engines_.end()) {
        auto engine = std::move(found->second);
        engines_.erase(found);
        auto result = engine->shut_down();
        engine.reset();
        if (!result) return result;
    }
    if (engines_.empty()) {
        if (auto context = context_.get(); context && (*context)->options.last_engine_removed_action)
            (*context)->options.last_engine_removed_action(*context);
    }
    return {};
}

Result<> EngineManager::shut_down() {
    for (EngineHandle handle : get_all_engines()) {
        if (auto result = remove_engine(handle); !result) return result;
    }
    return {};
}

Handle EngineManager::register_create_engine_notification(CreateNotification callback) {
    const std::uint64_t id = next_notification_++;
    create_notifications_.emplace(id, std::move(callback));
    return Handle([context = context_, id] {
        if (auto ctx = context.get()) (*ctx)->engine_manager.borrow_mut()->remove_notification(id);
    });
}

Handle EngineManager::register_destroy_engine_notification(DestroyNotification callback) {
    const std::uint64_t id = next_notification_++;
    destroy_notifications_.emplace(id, std::move(callback));
    return Handle([context = context_, id] {
        if (auto ctx = context.get()) (*ctx)->engine_manager.borrow_mut()->remove_notification(id);
    });
}

void EngineManager::remove_notification(std::uint64_t id) {
    create_notifications_.erase(id);
    destroy_notifications_.erase(id);
}

}  // namespace panecraft
