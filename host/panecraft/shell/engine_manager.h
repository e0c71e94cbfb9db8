#pragma once

#include "host/panecraft/shell/binary_messenger.h"
#include "host/panecraft/shell/context_ref.h"
#include "host/panecraft/shell/error.h"
#include "host/panecraft/util/handle.h"
#include "kit/engine/engine_instance.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace panecraft {

// Engines are numbered 1, 2, 3, ... in creation order; numbers are never reused.
using EngineHandle = std::int64_t;

struct PlatformPlugin {
    std::string name;            // the name under which the engine hands out a registrar
    std::string platform_class;  // the class in kit::PluginRegistry that implements it
};

// The toolkit's engine object of one engine.
class PlatformEngine {
public:
    PlatformEngine(const std::vector<PlatformPlugin>& plugins, kit::EngineInstance::Entrypoint entrypoint);
    std::unique_ptr<PlatformBinaryMessenger> new_binary_messenger();
    bool launch();
    void shut_down();
    kit::EngineInstance& engine() const { return *engine_; }

private:
    std::unique_ptr<kit::EngineInstance> engine_;
};

class UiEngine {
public:
    UiEngine(std::optional<EngineHandle> parent, std::unique_ptr<PlatformEngine> engine,
             std::unique_ptr<PlatformBinaryMessenger> messenger);
    ~UiEngine();

    std::optional<EngineHandle> parent_engine() const { return parent_; }
    // Asking after shut-down is a programming error.
    PlatformBinaryMessenger& binary_messenger() const;
    kit::EngineInstance& platform_engine() const { return engine_->engine(); }
    Result<> shut_down();
    Result<> launch();

private:
    std::optional<EngineHandle> parent_;
    std::unique_ptr<PlatformEngine> engine_;
    std::unique_ptr<PlatformBinaryMessenger> messenger_;
};

// Creates, launches, hands out and removes the engines of the context.
class EngineManager {
public:
    using CreateNotification = std::function<void(EngineHandle, const UiEngine&)>;
    using DestroyNotification = std::function<void(EngineHandle)>;

    explicit EngineManager(Context context) : context_(std::move(context)) {}
    ~EngineManager();

    Result<EngineHandle> create_engine(std::optional<EngineHandle> parent_engine);
    Result<> launch_engine(EngineHandle handle);
    const UiEngine* get_engine(EngineHandle handle) const;
    std::optional<EngineHandle> get_parent_engine(EngineHandle handle) const;
    std::vector<EngineHandle> get_all_engines() const;
    // Runs the destroy notifications (also for an unknown handle), shuts the engine down, and
    // calls the context's last-engine action when none is left.
    Result<> remove_engine(EngineHandle handle);
    Result<> shut_down();

    Handle register_create_engine_notification(CreateNotification callback);
    Handle register_destroy_engine_notification(DestroyNotification callback);

    // Removes one create or destroy notification (what a notification's Handle does).
    void remove_notification(std::uint64_t id);

private:
    Context context_;
    std::map<EngineHandle, std::unique_ptr<UiEngine>> engines_;
    std::map<std::uint64_t, CreateNotification> create_notifications_;
    std::map<std::uint64_t, DestroyNotification> destroy_notifications_;
    EngineHandle next_handle_ = 1;
    std::uint64_t next_notification_ = 1;
};

}  // namespace panecraft
