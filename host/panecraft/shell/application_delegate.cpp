#include "host/panecraft/shell/application_delegate.h"

#include "host/panecraft/shell/context.h"
#include "host/panecraft/util/late.h"
#include "kit/async/detached.h"

#include <QGuiApplication>
#include <QScreen>

namespace panecraft {

ApplicationDelegateManager::ApplicationDelegateManager(Context context)
    : context_(std::move(context)), connections_(std::make_unique<QObject>()) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    // The process ends when its last engine goes, not when its last window closes.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(app, &QGuiApplication::applicationStateChanged, connections_.get(), [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            forward([](ApplicationDelegate& d) { d.application_will_become_active(); });
            forward([](ApplicationDelegate& d) { d.application_did_become_active(); });
        } else {
            forward([](ApplicationDelegate& d) { d.application_will_resign_active(); });
            forward([](ApplicationDelegate& d) { d.application_did_resign_active(); });
        }
    });
    const auto screens_changed = [this] {
        forward([](ApplicationDelegate& d) { d.application_did_change_screen_paramaters(); });
    };
    QObject::connect(app, &QGuiApplication::screenAdded, connections_.get(), screens_changed);
    QObject::connect(app, &QGuiApplication::screenRemoved, connections_.get(), screens_changed);
}

ApplicationDelegateManager::~ApplicationDelegateManager() = default;

void ApplicationDelegateManager::set_delegate_ref(std::shared_ptr<ApplicationDelegate> delegate) {
    if (in_handler_) fatal("set_delegate_ref called during a delegate callback");
    delegate_ = std::move(delegate);
}

void ApplicationDelegateManager::execute_after_handler(std::function<void()> action) {
    if (!in_handler_) fatal("execute_after_handler must be called during handler invocation.");
    if (after_handler_) fatal("execute_after_handler has already been called for this handler invocation.");
    after_handler_ = std::move(action);
}

template <typename R>
R ApplicationDelegateManager::forward(R fallback, const std::function<R(ApplicationDelegate&)>& call) {
    if (in_handler_) fatal("application delegate called re-entrantly");
    R result = std::move(fallback);
    if (auto delegate = delegate_) {
        in_handler_ = true;
        try {
            result = call(*delegate);
        } catch (...) {
            // The reports arrive from Qt's event loop: nothing may escape into it.
            kit::reportError(std::current_exception());
        }
        in_handler_ = false;
    }
    if (auto action = std::exchange(after_handler_, nullptr)) action();
    return result;
}

void ApplicationDelegateManager::forward(const std::function<void(ApplicationDelegate&)>& call) {
    forward<bool>(false, [&](ApplicationDelegate& d) {
        call(d);
        return true;
    });
}

void ApplicationDelegateManager::on_run_loop_started() {
    if (std::exchange(launched_, true)) return;
    forward([](ApplicationDelegate& d) { d.application_will_finish_launching(); });
    forward([](ApplicationDelegate& d) { d.application_did_finish_launching(); });
}

void ApplicationDelegateManager::open_urls(const std::vector<std::string>& texts) {
    std::vector<QUrl> urls;
    for (const auto& text : texts) {
        const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
        if (url.isValid() && !url.isRelative()) urls.push_back(url);
    }
    forward([&](ApplicationDelegate& d) { d.application_open_urls(urls); });
}

bool ApplicationDelegateManager::handle_reopen(bool has_visible_windows) {
    return forward<bool>(false, [&](ApplicationDelegate& d) { return d.application_should_handle_reopen(has_visible_windows); });
}

TerminateReply ApplicationDelegateManager::should_terminate() {
    const TerminateReply reply =
        forward<TerminateReply>(TerminateReply::Now, [](ApplicationDelegate& d) { return d.application_should_terminate(); });
    // Without a base class to ask, asking it means terminating now.
    return reply == TerminateReply::AskBaseClass ? TerminateReply::Now : reply;
}

void ApplicationDelegateManager::terminate() {
    forward([](ApplicationDelegate& d) { d.application_will_terminate(); });
    if (auto context = context_.get()) (void)(*context)->engine_manager.borrow_mut()->shut_down();
}

void exec_bundle() {}

}  // namespace panecraft
