#pragma once

// Owns every window of the shell: its Window record, its engine and its platform window; serves
// the window-manager methods and passes window methods on to the target Window.

#include "host/panecraft/shell/platform/linux/platform_window.h"
#include "host/panecraft/shell/window_method_channel.h"

#include <map>
#include <memory>
#include <optional>

namespace panecraft {

class Window : public PlatformWindowDelegate {
public:
    std::optional<WindowHandle> parent;
    Value init_data;
    Context context;
    WindowHandle window_handle;
    EngineHandle engine_handle = 0;
    std::shared_ptr<PlatformWindow> platform_window;
    std::weak_ptr<Window> weak_self;
    bool initialized = false;

    void on_message(const std::string& method, Value arguments, WindowMethodCallReply reply);
    // Broadcasts an event from this window on ".window.window-manager".
    void broadcast_message(const std::string& message, Value arguments) const;

    void visibility_changed(bool visible) override;
    void did_request_close() override;
    void will_close() override;
    void state_flags_changed() override;
    void geometry_changed() override;
    void dragging_exited() override;
    void dragging_updated(const DraggingInfo& info) override;
    void perform_drop(const DraggingInfo& info) override;
    void drag_ended(DragEffect effect) override;
    std::int64_t get_engine_handle() const override { return engine_handle; }

    // Calls the window's own UI program on ".window.drop-target"; none when it is gone.
    std::optional<WindowMethodInvoker> drop_target_invoker() const;

private:
    std::optional<WindowMethodInvoker> invoker_on(const char* inner_channel) const;
};

// Posts a broadcast envelope to every initialized window.
class WindowMessageBroadcaster {
public:
    WindowMessageBroadcaster(Context context, WindowHandle source, std::string channel)
        : context_(std::move(context)), source_(source), channel_(std::move(channel)) {}
    void broadcast_message(const std::string& message, const Value& arguments) const;

private:
    Context context_;
    WindowHandle source_;
    std::string channel_;
};

class WindowManager {
public:
    explicit WindowManager(const ContextRef& context);

    Result<WindowHandle> create_window(Value init_data, std::optional<WindowHandle> parent);
    // The window's top-level widget, or none.
    QWidget* get_platform_window(WindowHandle handle) const;
    std::optional<EngineHandle> get_engine_for_window(WindowHandle handle) const;
    std::shared_ptr<Window> get_window(WindowHandle handle) const;
    void remove_window(const Window& window);
    std::optional<MessageSender> message_sender_for_window(WindowHandle handle) const;
    std::vector<std::shared_ptr<Window>> windows() const;

    static void on_method_call(const ContextRef& context, WindowMethodCall call, WindowMethodCallReply reply,
                               EngineHandle engine);

private:
    Context context_;
    std::map<std::int64_t, std::shared_ptr<Window>> windows_;
    std::map<EngineHandle, WindowHandle> engine_windows_;
    std::int64_t next_window_handle_ = 1;
};

}  // namespace panecraft
