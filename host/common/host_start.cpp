#include "host/common/host_start.h"

#include "host/common/app_state.h"
#include "host/common/executable_token.h"
#include "host/common/host_channels.h"
#include "host/common/icon_animation.h"
#include "host/common/ipc_context.h"
#include "host/common/socket_wait.h"
#include "host/common/unix_socket.h"
#include "host/common/window_engines.h"
#include "host/panecraft/shell/context.h"
#include "host/panecraft/util/log.h"
#include "kit/async/detached.h"
#include "kit/http/transfers_in_flight.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillane::host {
namespace {

constexpr std::string_view kHostStartLogTarget = "quillane_common";
constexpr const char* kApplicationNamespace = "com.quillane";
// A helper whose socket failed keeps the lock this long before it ends, so that connecting
// windows do not relaunch it in a tight loop.
constexpr int kFailedHelperGraceMs = 2000;

kit::EngineInstance::Entrypoint& ui_program_slot() {
    static kit::EngineInstance::Entrypoint program;
    return program;
}

std::function<void(kit::PluginRegistry&)>& plugin_hook_slot() {
    static std::function<void(kit::PluginRegistry&)> hook;
    return hook;
}

void run_plugin_hook() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (plugin_hook_slot()) plugin_hook_slot()(kit::PluginRegistry::global());
    });
}

// Category rules of QT_LOGGING_RULES that name a category (not the bare "*" default).
struct CategoryRule {
    std::string pattern;
    bool debug;
};
std::vector<CategoryRule>& category_rules() {
    static std::vector<CategoryRule> rules;
    return rules;
}
QLoggingCategory::CategoryFilter previous_filter = nullptr;

bool matches(const std::string& pattern, std::string_view name) {
    const bool starts = !pattern.empty() && pattern.front() == '*';
    const bool ends = pattern.size() > 1 && pattern.back() == '*';
    const std::string core = pattern.substr(starts ? 1 : 0, pattern.size() - (starts ? 1 : 0) - (ends ? 1 : 0));
    if (starts && ends) return name.find(core) != std::string_view::npos;
    if (starts) return name.size() >= core.size() && name.substr(name.size() - core.size()) == core;
    if (ends) return name.substr(0, core.size()) == core;
    return name == core;
}

void host_filter(QLoggingCategory* category) {
    if (previous_filter) previous_filter(category);
    const std::string_view name(category->categoryName());
    std::optional<bool> debug;
    for (const auto& rule : category_rules())
        if (matches(rule.pattern, name)) debug = rule.debug;
    category->setEnabled(QtDebugMsg, debug.value_or(false));
}

// Runs the shell's run loop until it ends and returns the status the process should end with.
// QCoreApplication::exit(status) ends every running event loop with that status, but the shell's
// loop drops it; so the shell's loop runs inside an outer loop of ours, which keeps the status of
// an application exit. A loop that ended by its own stop() gives `stopped_status`.
int run_keeping_exit_status(const panecraft::RunLoop& run_loop, const int& stopped_status) {
    QEventLoop outer;
    QTimer::singleShot(0, &outer, [&] {
        run_loop.run();
        if (outer.isRunning()) outer.exit(stopped_status);
    });
    return outer.exec();
}

}  // namespace

void configure_host_logging() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QString rules = qEnvironmentVariable("QT_LOGGING_RULES");
        for (const QString& line : rules.split(QRegularExpression("[;\\n]"), Qt::SkipEmptyParts)) {
            const auto parts = line.trimmed().split('=');
            if (parts.size() != 2) continue;
            const QString key = parts[0].trimmed();
            const bool on = parts[1].trimmed() == QLatin1String("true");
            if (key == QLatin1String("*") || key == QLatin1String("*.debug")) continue;  // the default: Info
            if (key.endsWith(QLatin1String(".debug"))) category_rules().push_back({key.chopped(6).toStdString(), on});
            else if (!key.contains('.')) category_rules().push_back({key.toStdString(), on});
        }
        previous_filter = QLoggingCategory::installFilter(host_filter);
    });
}

void install_plugin_hook(std::function<void(kit::PluginRegistry&)> hook) { plugin_hook_slot() = std::move(hook); }

void install_ui_program(kit::EngineInstance::Entrypoint program) { ui_program_slot() = std::move(program); }
const kit::EngineInstance::Entrypoint& installed_ui_program() { return ui_program_slot(); }

std::optional<std::string> launch_client_executable() {
    auto path = get_client_executable();
    if (!path) return path.error().message();
    auto child = spawn_process(*path, {});
    if (!child) return child.error().message();
    // Not waited for by anybody but the reaper, which keeps it from lingering as a zombie.
    kit::startDetached([](Spawned spawned) -> QCoro::Task<> {
        auto waiting = wait_for_exit(spawned);
        co_await std::move(waiting);
    }(*child));
    return std::nullopt;
}

int quillane_common(HostStartOptions options) {
    panecraft::exec_bundle();
    start_icon_animation();
    configure_host_logging();
    // A start-up that cannot go on ends the process with a failure status (the main process's
    // entry ignores it; the helper ends with it).
    const auto unhandled = [](const std::string& error) {
        panecraft::log(panecraft::LogLevel::Error, kHostStartLogTarget, "Unhandled error: " + error);
        return 1;
    };
    if (auto checked = check_executable_token(options.executable_token); !checked)
        return unhandled(checked.error().message());

    run_plugin_hook();
    auto shell_options = panecraft::ContextOptions::default_options();
    shell_options.application_namespace = kApplicationNamespace;
    shell_options.plugins = options.plugins;
    shell_options.engine_entrypoint = options.ui_program;
    auto created = panecraft::ContextImpl::new_(std::move(shell_options));
    if (!created) return unhandled(created.error().to_string());
    panecraft::ContextRef context = *created;
    context->engine_manager.borrow_mut()
        ->register_create_engine_notification([callback = options.on_create_engine](panecraft::EngineHandle, const panecraft::UiEngine& engine) {
            if (callback) callback(engine.platform_engine());
        })
        .detach();
    auto current = context.set_as_current();

    std::shared_ptr<IpcContext> ipc = std::move(options.ipc);
    if (!ipc) {
        auto created = IpcContext::create(options.executable_token, options.ipc_directory);
        if (!created) return unhandled(created.error().message());
        ipc = std::move(*created);
    }

    int exit_status = 0;
    std::optional<panecraft::EngineHandle> server_engine;
    if (options.is_tool) {
        auto started = ipc->start_server(context, [weak = context.weak(), &exit_status](const HostError&) {
            // The socket is gone for good: end in order, so that the next window relaunches us.
            exit_status = 1;
            kit::startDetached([](panecraft::Context weak) -> QCoro::Task<> {
                auto grace = pause_for(kFailedHelperGraceMs);
                co_await std::move(grace);
                if (auto context = weak.get()) (*context)->run_loop.borrow()->stop();
            }(weak));
        });
        if (!started) return unhandled(started.error().message());
        if (*started) {
            panecraft::log(panecraft::LogLevel::Warning, kHostStartLogTarget, kAnotherHelperRunning);
            if (!options.is_main) {
                std::fflush(stderr);
                std::_Exit(1);
            }
        } else {
            auto engine = create_window_engine(context, std::nullopt, /*hidden=*/true);
            if (!engine) return unhandled(engine.error().to_string());
            server_engine = *engine;
            ipc->set_server_engine(*engine);
        }
    }
    ipc->start_client(context, options.tool_path);

    std::unique_ptr<HostChannels> updater;
    if (options.is_main) updater = HostChannels::updater(context);
    // Links handed to a second start while a helper runs go to the helper through an engine
    // without a window, which ends the process once they are delivered. A helper this process
    // launched itself a moment ago may answer already: the links are then this start's own.
    const bool forward_urls = options.is_main && !options.open_urls.empty() && !ipc->launched_helper_early() &&
                              helper_answers(ipc->pipe_name(), ipc->directory());
    AppState::StartAction start{options.on_app_start, options.is_main, [weak = context.weak(), forward_urls] {
        if (auto context = weak.get()) (void)create_window_engine(*context, std::nullopt, /*hidden=*/forward_urls);
    }};
    auto app_state = AppStateRegistration::create(context, start, server_engine, launch_client_executable);
    if (forward_urls) {
        app_state.state()->borrow_mut()->set_forwarded_urls(options.open_urls);
    } else if (options.is_main) {
        for (const std::string& url : options.open_urls) app_state.state()->borrow_mut()->open_url(url);
    }
    auto channels = HostChannels::window_channels(context);

    exit_status = run_keeping_exit_status(*context->run_loop.borrow(), exit_status);

    // A request still on its way (an analytics event sent as the last window closed, say) keeps
    // its network manager, and the manager's thread, alive in the frame that awaits it, and that
    // thread would go on while the process destroys its statics: abort what is in flight first,
    // while everything the awaiting coroutines resume into still stands.
    kit::abortTransfersInFlight();

    // Teardown in the reverse order of the start-up; the context goes last.
    channels.reset();
    { auto released = std::move(app_state); }
    updater.reset();
    ipc.reset();
    return exit_status;
}

std::vector<std::string> app_urls_in(const std::vector<std::string>& arguments) {
    // The longest single argument Linux passes to a program (MAX_ARG_STRLEN, 32 pages): any
    // link the desktop can hand over fits, and reaches the running window.
    constexpr std::size_t kMaxUrlBytes = 128 * 1024;
    std::vector<std::string> urls;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.empty() || argument.size() > kMaxUrlBytes) continue;
        const QUrl url(QString::fromStdString(argument), QUrl::StrictMode);
        if (url.isValid() && is_app_url(url)) urls.push_back(argument);
    }
    return urls;
}

bool helper_answers(const std::string& name, const std::string& directory) {
    const std::string path = directory + "/" + name;
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A listening Unix socket accepts (or queues) at once; a stale file refuses.
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    const bool own_user = connected && is_peer_allowed(peer_uid(fd), ::getuid());
    ::close(fd);
    return own_user;
}

}  // namespace quillane::host
