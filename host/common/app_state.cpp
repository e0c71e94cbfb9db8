#include "host/common/app_state.h"

#include "host/common/active_window_observer.h"
#include "host/common/ipc_records.h"
#include "host/panecraft/shell/context.h"

namespace quillane::host {
namespace {

using panecraft::EngineHandle;
using panecraft::Value;

constexpr const char* kGetIsolateInfo = "getIsolateInfo";
constexpr const char* kGetInitialUrl = "getInitialUrl";
constexpr const char* kLaunchClient = "launchClient";
constexpr const char* kTakeForwardedUrls = "takeForwardedUrls";
constexpr const char* kExitApplication = "exitApplication";
constexpr const char* kLaunchError = "launch_error";
constexpr const char* kModuleHelper = "zynhelper";
constexpr const char* kModuleMain = "quillane";
constexpr const char* kReopenRequest = "reopen-request";
constexpr const char* kUrlOpenRequest = "url-open-request";
constexpr const char* kApplicationChanged = "application-changed";
constexpr const char* kBrowsingWeb = "NSUserActivityTypeBrowsingWeb";
constexpr const char* kAppScheme = "quillane";

}  // namespace

bool is_app_url(const QUrl& url) { return url.scheme().startsWith(QLatin1String(kAppScheme)); }

AppState::AppState(panecraft::Context context, std::optional<StartAction> start_action,
                   std::optional<EngineHandle> server_engine, LaunchClient launch_client)
    : context_(std::move(context)),
      start_action_(std::move(start_action)),
      server_engine_(server_engine),
      launch_client_(std::move(launch_client)) {}

bool AppState::is_zyntool(EngineHandle engine) const {
    std::optional<EngineHandle> current = engine;
    // A parent chain ends; the guard only protects against a broken one.
    for (int depth = 0; current && depth < 1000; ++depth) {
        if (server_engine_ == *current) return true;
        auto context = context_.get();
        if (!context) return false;
        current = (*context)->engine_manager.borrow()->get_parent_engine(*current);
    }
    return false;
}

IsolateInfo AppState::isolate_info(EngineHandle engine) const {
    const bool asked_before = !asked_.insert(engine).second;
    return IsolateInfo{is_zyntool(engine) ? kModuleHelper : kModuleMain, asked_before, engine, server_engine_ == engine};
}

QCoro::Task<panecraft::MethodCallOutcome> AppState::on_method_call(panecraft::MethodCall call, EngineHandle engine) const {
    if (call.method == kGetIsolateInfo) co_return panecraft::MethodCallOutcome{panecraft::to_value(isolate_info(engine))};
    if (call.method == kGetInitialUrl) {
        initial_url_requested_ = true;
        auto url = std::exchange(initial_url_, std::nullopt);
        co_return panecraft::MethodCallOutcome{url ? Value(*url) : Value()};
    }
    if (call.method == kTakeForwardedUrls) {
        Value::List urls;
        for (const std::string& url : std::exchange(forwarded_urls_, {})) urls.push_back(Value(url));
        co_return panecraft::MethodCallOutcome{Value(std::move(urls))};
    }
    if (call.method == kExitApplication) {
        // Only a start that handed its links to the helper ends this way.
        if (!forwarding_) co_return null_answer();
        if (auto context = context_.get()) (*context)->run_loop.borrow()->stop();
        co_return null_answer();
    }
    if (call.method == kLaunchClient) {
        if (auto failure = launch_client_ ? launch_client_() : std::optional<std::string>("No client launcher"))
            co_return error_answer(kLaunchError, *failure);
        co_return null_answer();
    }
    co_return null_answer();
}

void AppState::on_engine_destroyed(EngineHandle engine) const { asked_.erase(engine); }

void AppState::register_event_sink(panecraft::EventSink sink, const Value&) {
    const std::int64_t id = sink.id();
    sinks_.insert_or_assign(id, std::move(sink));
}

void AppState::unregister_event_sink(std::int64_t sink_id) { sinks_.erase(sink_id); }

void AppState::open_url(const std::string& url) {
    if (!initial_url_requested_) {
        initial_url_ = url;
        return;
    }
    broadcast(AppNotification{kUrlOpenRequest, url, std::nullopt});
}

void AppState::broadcast(const AppNotification& notification) const {
    const Value event = panecraft::to_value(notification);
    for (const auto& [id, sink] : sinks_) (void)sink.send_message(event);
}

void AppStateDelegate::application_will_finish_launching() {
    auto state = state_.lock();
    auto context = context_.get();
    if (!state || !context) return;
    auto action = state->borrow_mut()->take_start_action();
    if (!action) return;
    // Right after this handler: the delegate manager is busy with the handler until it returns.
    (*context)->run_loop.borrow()->schedule(std::chrono::microseconds(0), [action = std::move(*action)] {
        if (action.on_app_start) action.on_app_start();
        if (action.is_main && action.create_main_window) action.create_main_window();
    }).detach();
}

bool AppStateDelegate::application_should_handle_reopen(bool) {
    if (auto state = state_.lock()) state->borrow()->broadcast(AppNotification{kReopenRequest, std::nullopt, std::nullopt});
    return true;
}

void AppStateDelegate::application_open_urls(const std::vector<QUrl>& urls) {
    auto state = state_.lock();
    if (!state) return;
    for (const QUrl& url : urls)
        if (is_app_url(url)) state->borrow_mut()->open_url(url.toString(QUrl::FullyEncoded).toStdString());
}

bool AppStateDelegate::application_continue_user_activity(const std::string& activity_type,
                                                          const std::string& web_page_url, std::function<void()>) {
    if (activity_type != kBrowsingWeb) return false;
    if (auto state = state_.lock()) state->borrow_mut()->open_url(web_page_url);
    return true;
}

AppStateRegistration AppStateRegistration::create(const panecraft::ContextRef& context,
                                                  std::optional<AppState::StartAction> start,
                                                  std::optional<EngineHandle> server_engine,
                                                  AppState::LaunchClient launch_client) {
    auto state = std::make_shared<panecraft::RefCell<AppState>>(context.weak(), std::move(start), server_engine,
                                                                std::move(launch_client));
    std::shared_ptr<void> observer;
    if (server_engine) {
        std::weak_ptr<panecraft::RefCell<AppState>> weak = state;
        observer = ActiveWindowObserver::start([weak](const AppInfo& info) {
            if (auto live = weak.lock()) live->borrow()->broadcast(AppNotification{kApplicationChanged, std::nullopt, info});
        });
    }
    auto notifications = panecraft::RegisteredEventChannel<AppState>::new_ref(context, kAppNotificationsChannel, state);
    context->application_delegate_manager.borrow_mut()->set_delegate_ref(
        std::make_shared<AppStateDelegate>(context.weak(), state));
    auto methods = panecraft::RegisteredAsyncMethodCallHandler<AppState>::new_ref(context, kAppStateChannel, state);
    return AppStateRegistration(std::move(state), std::move(observer), std::move(notifications), std::move(methods));
}

}  // namespace quillane::host
