#pragma once

#include "host/panecraft/shell/application_delegate.h"
#include "host/panecraft/shell/context_ref.h"
#include "host/panecraft/shell/engine_manager.h"
#include "host/panecraft/shell/hot_key_manager.h"
#include "host/panecraft/shell/keyboard_map_manager.h"
#include "host/panecraft/shell/error.h"
#include "host/panecraft/shell/menu_manager.h"
#include "host/panecraft/shell/message_manager.h"
#include "host/panecraft/shell/run_loop.h"
#include "host/panecraft/shell/screen_manager.h"
#include "host/panecraft/shell/status_item_manager.h"
#include "host/panecraft/shell/window_manager.h"
#include "host/panecraft/shell/window_method_channel.h"
#include "host/panecraft/util/late.h"

#include <functional>
#include <string>
#include <vector>

namespace panecraft {

struct ContextOptions {
    // "com.quillane" in the host.
    std::string application_namespace;
    // Registered with every new engine, in this order.
    std::vector<PlatformPlugin> plugins;
    // Called each time the last engine has been removed; by default it stops the run loop.
    std::function<void(const ContextRef&)> last_engine_removed_action;
    // How an engine runs the UI program once it is launched (the toolkit's project).
    kit::EngineInstance::Entrypoint engine_entrypoint;
    // Drag-data adapters of the host, consulted before the built-in ones.
    std::vector<std::shared_ptr<DragDataAdapter>> drag_data_adapters;

    // Empty namespace, no plug-ins, a last-engine action that stops the run loop, no entry point.
    static ContextOptions default_options();
};

// The one object that ties the shell together. Parts hold a weak Context back to it.
class ContextImpl {
public:
    explicit ContextImpl(ContextOptions options) : options(std::move(options)) {}
    // Shuts every engine down (the last-engine action is not called: the context is going), then
    // destroys the parts in their declaration order.
    ~ContextImpl();

    static Result<ContextRef> new_(ContextOptions options);

    ContextOptions options;
    LateRefCell<RunLoop> run_loop;
    LateRefCell<EngineManager> engine_manager;
    LateRefCell<MessageManager> message_manager;
    LateRefCell<ApplicationDelegateManager> application_delegate_manager;
    LateRefCell<WindowMethodChannel> window_method_channel;
    LateRefCell<WindowManager> window_manager;
    // The channel managers, each kept registered for the context's whole life.
    Late<RegisteredMethodCallHandler<ScreenManager>> screen_manager;
    Late<RegisteredMethodCallHandler<HotKeyManager>> hot_key_manager;
    Late<RegisteredMethodCallHandler<MenuManager>> menu_manager;
    Late<RegisteredMethodCallHandler<KeyboardMapManager>> keyboard_map_manager;
    Late<RegisteredMethodCallHandler<StatusItemManager>> status_item_manager;
};

// Start-up hook for a debugging listener; nothing to do on this platform.
void register_observatory_listener(std::string application_name);

}  // namespace panecraft
