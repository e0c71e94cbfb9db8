#pragma once

#include "kit/codec/record.h"
#include "host/panecraft/shell/application_delegate.h"
#include "host/panecraft/shell/async_handlers.h"
#include "host/panecraft/shell/event_channel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace quillane::host {

inline constexpr const char* kAppStateChannel = "zynshell/app-state";
inline constexpr const char* kAppNotificationsChannel = "zynshell/app-notifications";

// An engine's role, the answer of "getIsolateInfo".
struct IsolateInfo {
    std::string module;
    bool isHotRestart = false;
    std::int64_t engineHandle = 0;
    bool isServer = false;
    bool operator==(const IsolateInfo&) const = default;
};

struct AppInfo {
    std::string name;
    std::string bundleId;
    panecraft::Bytes icon;
    bool operator==(const AppInfo&) const = default;
};

// The one event of "zynshell/app-notifications".
struct AppNotification {
    std::string event;
    std::optional<std::string> detail;
    std::optional<AppInfo> appInfo;
    bool operator==(const AppNotification&) const = default;
};

// The host's application state: answers each engine's role on "zynshell/app-state", sends
// application events on "zynshell/app-notifications", keeps the URL the application was opened
// with until the UI program asks for it, and (through AppStateDelegate) opens the main window
// once the application is about to finish launching.
class AppState : public panecraft::AsyncMethodCallHandler, public panecraft::EventChannelHandler {
public:
    // What runs right after will-finish-launching: the move-to-Applications step, then in the
    // main process the main window.
    struct StartAction {
        void (*on_app_start)() = nullptr;
        bool is_main = false;
        std::function<void()> create_main_window;
    };
    // Starts the main application's executable (launchClient); the error's text goes to the caller.
    using LaunchClient = std::function<std::optional<std::string>()>;

    AppState(panecraft::Context context, std::optional<StartAction> start_action,
             std::optional<panecraft::EngineHandle> server_engine, LaunchClient launch_client);

    QCoro::Task<panecraft::MethodCallOutcome> on_method_call(panecraft::MethodCall call,
                                                             panecraft::EngineHandle engine) const override;
    void on_engine_destroyed(panecraft::EngineHandle engine) const override;
    void register_event_sink(panecraft::EventSink sink, const panecraft::Value& arguments) override;
    void unregister_event_sink(std::int64_t sink_id) override;

    std::optional<StartAction> take_start_action() { return std::exchange(start_action_, std::nullopt); }
    // Before the UI program asked for the initial URL it is kept (the last one wins); afterwards
    // each URL goes out as "url-open-request".
    void open_url(const std::string& url);
    // The URLs this start hands to the running helper: the window-less engine takes them once
    // ("takeForwardedUrls") and then ends the process ("exitApplication").
    void set_forwarded_urls(std::vector<std::string> urls) {
        forwarded_urls_ = std::move(urls);
        forwarding_ = true;
    }
    void broadcast(const AppNotification& notification) const;
    bool is_zyntool(panecraft::EngineHandle engine) const;
    IsolateInfo isolate_info(panecraft::EngineHandle engine) const;

private:
    panecraft::Context context_;
    std::optional<StartAction> start_action_;
    std::optional<panecraft::EngineHandle> server_engine_;
    LaunchClient launch_client_;
    std::map<std::int64_t, panecraft::EventSink> sinks_;
    mutable std::set<panecraft::EngineHandle> asked_;
    mutable std::optional<std::string> initial_url_;
    mutable bool initial_url_requested_ = false;
    mutable std::vector<std::string> forwarded_urls_;
    bool forwarding_ = false;
};

// The application delegate of the process: forwards to the state it refers to weakly.
class AppStateDelegate : public panecraft::ApplicationDelegate {
public:
    AppStateDelegate(panecraft::Context context, std::weak_ptr<panecraft::RefCell<AppState>> state)
        : context_(std::move(context)), state_(std::move(state)) {}
    void application_will_finish_launching() override;
    bool application_should_handle_reopen(bool has_visible_windows) override;
    void application_open_urls(const std::vector<QUrl>& urls) override;
    bool application_continue_user_activity(const std::string& activity_type, const std::string& web_page_url,
                                            std::function<void()> restoration_handler) override;
    bool application_should_terminate_after_last_window_closed() override { return false; }

private:
    panecraft::Context context_;
    std::weak_ptr<panecraft::RefCell<AppState>> state_;
};

// Both channels of the application state; releasing it unregisters them.
class AppStateRegistration {
public:
    static AppStateRegistration create(const panecraft::ContextRef& context, std::optional<AppState::StartAction> start,
                                       std::optional<panecraft::EngineHandle> server_engine,
                                       AppState::LaunchClient launch_client);
    const panecraft::SharedHandler<AppState>& state() const { return state_; }

private:
    AppStateRegistration(panecraft::SharedHandler<AppState> state, std::shared_ptr<void> observer,
                         panecraft::RegisteredEventChannel<AppState> notifications,
                         panecraft::RegisteredAsyncMethodCallHandler<AppState> methods)
        : state_(std::move(state)), observer_(std::move(observer)), notifications_(std::move(notifications)),
          methods_(std::move(methods)) {}
    panecraft::SharedHandler<AppState> state_;
    // The helper's observer of the active application (none in the main process or without X11).
    std::shared_ptr<void> observer_;
    panecraft::RegisteredEventChannel<AppState> notifications_;
    panecraft::RegisteredAsyncMethodCallHandler<AppState> methods_;
};

// Whether a URL's scheme begins with "quillane" (the schemes the application owns).
bool is_app_url(const QUrl& url);

}  // namespace quillane::host

template <>
struct panecraft::Record<quillane::host::IsolateInfo> {
    using T = quillane::host::IsolateInfo;
    static constexpr const char* name = "IsolateInfo";
    static constexpr auto fields = std::make_tuple(field("module", &T::module), field("isHotRestart", &T::isHotRestart),
                                                   field("engineHandle", &T::engineHandle), field("isServer", &T::isServer));
};

template <>
struct panecraft::Record<quillane::host::AppInfo> {
    using T = quillane::host::AppInfo;
    static constexpr const char* name = "AppInfo";
    static constexpr auto fields = std::make_tuple(field("name", &T::name), field("bundleId", &T::bundleId), field("icon", &T::icon));
};

template <>
struct panecraft::Record<quillane::host::AppNotification> {
    using T = quillane::host::AppNotification;
    static constexpr const char* name = "AppNotification";
    static constexpr auto fields = std::make_tuple(field("event", &T::event), field("detail", &T::detail), field("appInfo", &T::appInfo));
};
