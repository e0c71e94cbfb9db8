#pragma once

// The status-item channel: tray icons made, driven and destroyed by the UI program, their clicks
// reported to the engine that made each one.

#include "host/panecraft/shell/api_model.h"
#include "host/panecraft/shell/message_manager.h"
#include "host/panecraft/shell/platform/linux/platform_status_item.h"

#include <memory>
#include <unordered_map>

namespace panecraft {

inline constexpr const char* kStatusItemManagerChannel = "panecraft/status-item-manager";

class StatusItemManager : public MethodCallHandler, public StatusItemDelegate {
public:
    static RegisteredMethodCallHandler<StatusItemManager> new_(const ContextRef& context);

    void on_method_call(MethodCall call, MethodCallReply reply, EngineHandle engine) override;
    void on_action(StatusItemHandle item, StatusItemActionType action, Point position) const override;

    // The item of a handle, or none.
    std::shared_ptr<PlatformStatusItem> item(StatusItemHandle handle) const;
    const PlatformStatusItemManager& platform() const { return *platform_; }

private:
    Result<std::shared_ptr<PlatformStatusItem>> get_item(StatusItemHandle handle) const;
    void remove(StatusItemHandle handle);
    void show_menu(const StatusItemShowMenuRequest& request, MethodCallReply reply) const;

    Context context_;
    std::weak_ptr<RefCell<StatusItemManager>> weak_self_;
    std::unordered_map<std::int64_t, std::shared_ptr<PlatformStatusItem>> items_;
    std::shared_ptr<PlatformStatusItemManager> platform_;
    std::int64_t next_handle_ = 1;
};

}  // namespace panecraft
