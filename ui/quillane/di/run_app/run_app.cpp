#include "ui/quillane/di/run_app/run_app.h"

#include "ui/quillane/business_logic/boxes/ipc_boxes.h"

#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/event_channel.h"
#include "kit/engine/method_channel.h"
#include "ui/quillane/business_logic/analytics/analytics_event.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_cache.h"
#include "ui/quillane/di/cloud_clients.h"
#include "ui/quillane/di/di_container_initializer.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/di/run_app/deep_link_hand_off.h"
#include "ui/quillane/di/run_app/deep_link_route_info_provider.h"
#include "ui/quillane/di/run_app/e2e_ipc_probe.h"
#include "ui/quillane/di/run_app/e2e_sign_in_probe.h"
#include "ui/quillane/di/run_app/e2e_task_probe.h"
#include "ui/quillane/di/run_app/logger_setup.h"
#include "ui/quillane/di/run_app/main_window.h"
#include "ui/quillane/di/run_app/window_log.h"
#include "ui/panecraft/window_manager.h"
#include "ui/quillane/ipc/clients_pause.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/helper_interface_client.h"
#include "ui/quillane/ipc/helper_interface_server.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_logger/logger_registry.h"
#include "ui/zyn_utils/directory_utils.h"

#include <QDesktopServices>

#include <chrono>
#include <cstdio>
#include <utility>

namespace quillane {

namespace {

#ifndef QUILLANE_WEB_API_KEY
#define QUILLANE_WEB_API_KEY ""
#endif
#ifndef QUILLANE_FEEDBACK_BOARD_URL
#define QUILLANE_FEEDBACK_BOARD_URL "https://feedback.quillane.com"
#endif

// Keeps the notification subscription as long as the engine.
struct NotificationSubscription {
    kit::Subscription subscription;
};

zyn::LoggerRegistry& loggersOf(EngineContext& context) {
    return context.object<zyn::LoggerRegistry>([] { return std::make_shared<zyn::LoggerRegistry>(); });
}

const panecraft::Value* entry(const panecraft::Value& map, const char* key) {
    const panecraft::ValueMap* m = map.as_map();
    return m ? m->find_key(key) : nullptr;
}

QString textEntry(const panecraft::Value& map, const char* key) {
    const panecraft::Value* value = entry(map, key);
    if (!value || !value->as_string()) {
        throw kit::FormatException(QStringLiteral("Application notification without a \"%1\" text").arg(QString::fromLatin1(key)));
    }
    return ipcText(*value->as_string());
}

AppInfo readAppInfo(const panecraft::Value& map) {
    AppInfo info{textEntry(map, "name"), textEntry(map, "bundleId"), std::nullopt};
    if (const panecraft::Value* icon = entry(map, "icon"); icon && icon->as_u8_list()) {
        info.icon = QByteArray(reinterpret_cast<const char*>(icon->as_u8_list()->data()), qsizetype(icon->as_u8_list()->size()));
    }
    return info;
}

// Addresses from outside open in the platform's handler only for the web and e-mail.
void openOutsideUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")) return;
    QDesktopServices::openUrl(url);
}

DeepLinkRouteInfoProvider::FrillRedirect feedbackBoardOf(EngineContext& context) {
    EngineContext* engine = &context;
    return [engine](QString redirect) -> QCoro::Task<std::optional<QString>> {
        const auto backend = DIContainer::of(*engine).get<ZynBackend>();
        auto asked = backend->frillGet(std::move(redirect));
        const RestResponse<swagger::FrillRedirectURL> answer = co_await std::move(asked);
        if (!answer.body || !answer.body->url) co_return std::nullopt;
        co_return std::move(*answer.body->url);
    };
}

}  // namespace

EngineStartState& EngineStartState::of(EngineContext& context) {
    return context.object<EngineStartState>([] { return std::make_shared<EngineStartState>(); });
}

void reportUncaught(EngineContext& context, std::exception_ptr error) {
    const EngineStartState* state = context.findObject<EngineStartState>();
    if (state && state->errorReporter) {
        // A report that fails (a window's, while the helper is away) is printed, never reported
        // again: the same reporter would fail the same way, over and over, and at once.
        kit::startDetached(state->errorReporter->logException(std::move(error), QString(), QStringList()), [](std::exception_ptr failure) {
            std::fprintf(stderr, "Could not report an error: %s\n", errorTextForm(failure).toUtf8().constData());
        });
        return;
    }
    std::fprintf(stderr, "%s\n", errorTextForm(error).toUtf8().constData());
}

void onAppNotification(EngineContext& context, const panecraft::Value& notification) {
    const QString event = textEntry(notification, "event");
    EngineStartState& state = EngineStartState::of(context);
    if (event == "reopen-request") {
        if (state.reopenAction) state.reopenAction();
    } else if (event == "url-open-request") {
        if (context.isolateInfo().isServer) HelperInterfaceServer::instance(context).openDeepLink(textEntry(notification, "detail"));
    } else if (event == "application-changed") {
        const panecraft::Value* info = entry(notification, "appInfo");
        if (!info) throw kit::FormatException(QStringLiteral("Application notification without \"appInfo\""));
        state.currentAppInfo.add(readAppInfo(*info));
    }
}

namespace {

// The server engine's own hidden window takes the shell's handshake, then asks for the quick
// command window.
QCoro::Task<> createQuickCommandWindow(kit::EngineInstance& engine) {
    panecraft::client::WindowManager& windows = panecraft::client::WindowManager::of(engine);
    if (!windows.isInitialized()) {
        auto initializing = windows.initialize();
        co_await std::move(initializing);
    }
    const panecraft::Value initData(panecraft::ValueMap{{panecraft::Value("class"), panecraft::Value("QuickCommandWindow")}});
    auto creating = windows.createWindow(initData);
    co_await std::move(creating);
}

// The quick command window's creation and its engine's start (its own reads of the account,
// the users and the labels in use) run on the helper's thread: made while a window starts, they
// held that window's answers. They wait until the windows have sent nothing for a moment, so
// that their starts are answered first, and at most a few seconds, unless its key is pressed
// meanwhile: the window is made once, at the first of the two.
struct QuickCommandWindowStart {
    kit::EngineInstance* engine = nullptr;
    std::function<void(std::exception_ptr)> report;
    bool startOver = false;  // the engine's own start has ended
    bool asked = false;      // a press came, or the pause
    bool made = false;
    void makeWhenAsked() {
        asked = true;
        if (!startOver || std::exchange(made, true)) return;
        kit::startDetached(createQuickCommandWindow(*engine), report);
    }
};

QCoro::Task<> makeQuickCommandWindowOnceWindowsPause(EngineContext& context, std::shared_ptr<QuickCommandWindowStart> start) {
    auto paused = untilClientsPause(context.serverContext(), kStartingWindowsQuiet, kStartingWindowsAtMost);
    co_await std::move(paused);
    start->makeWhenAsked();
}

QCoro::Task<> startEngineSteps(EngineContext& context, AppStartOptions options) {
    zyn::Logger& startup = startupLogger(loggersOf(context));
    zyn::ZynLogger::initStartupLogger(startup);
    startup.info(QStringLiteral("Running main_pc_prod"));
    zyn::DirectoryUtils::createFolder();

    startup.info(QStringLiteral("Initializing isolate info"));
    auto asked = queryIsolateInfo(context.messenger());
    const IsolateInfo info = co_await std::move(asked);
    context.setIsolateInfo(info);
    const kit::MethodChannel appState(context.messenger(), kAppStateChannel);
    EngineStartState* startState = &EngineStartState::of(context);
    EngineContext* contextPtr = &context;
    std::shared_ptr<QuickCommandWindowStart> quickCommandStart;
    if (info.isServer && startState->engine && startState->hooks.quickCommandWindow) {
        quickCommandStart = std::make_shared<QuickCommandWindowStart>();
        quickCommandStart->engine = startState->engine;
        quickCommandStart->report = [contextPtr](std::exception_ptr error) { reportUncaught(*contextPtr, std::move(error)); };
        // Until the window's engine holds the quick command's key, the server engine does, asked
        // for before it answers any window (the host grants it a few of its turns later, long
        // before a window's page shows): the first press after a window's start is not lost while
        // the windows starting beside it are answered. The start does not wait for the grant, so
        // the first window's answer is not held back by it; a press reaching this registration
        // after the window's own still opens the window, through the relay.
        if (const auto hold = startState->hooks.holdQuickCommandKey) {
            try {
                auto holding = hold(context, *startState->engine, [quickCommandStart] { quickCommandStart->makeWhenAsked(); });
                kit::ErrorHook report = quickCommandStart->report;
                kit::startDetached(std::move(holding), std::move(report));
            } catch (...) {
                quickCommandStart->report(std::current_exception());
            }
        }
    }
    if (info.isServer) {
        // The first server channel registers the engine with the host, which then announces the
        // windows already waiting; the services' channels are made over the rest of the start.
        // Until it is over, their calls wait for them instead of failing as unknown channels.
        context.serverContext().holdUnknownChannels();
        if (e2eIpcProbeEnabled()) startE2eIpcProbe(context);
        HelperInterfaceServer& helper = HelperInterfaceServer::instance(context);
        helper.setLaunchClientAction([appState] { kit::startDetached(appState.invokeMethod("launchClient")); });
        auto initial = appState.invokeMethod("getInitialUrl");
        const panecraft::Value url = co_await std::move(initial);
        if (const std::string* text = url.as_string()) helper.openDeepLink(ipcText(*text));
    } else {
        // A start that only hands links to the running helper ends here, without a window.
        auto handedOff = handOffLaunchLinks(context);
        if (co_await std::move(handedOff)) co_return;
        HelperInterfaceClient::instance(context);
    }

    startup.info(QStringLiteral("Creating IPC DI configuration (isServer: %1)").arg(info.isServer ? "true" : "false"));
    auto configured = createIpcDIConfiguration(context, options.webApiKey, info.isServer, options.serverPaths);
    DIConfiguration configuration = co_await std::move(configured);
    if (kit::EngineInstance* engine = EngineStartState::of(context).engine; engine && !info.isServer)
        configureWindowCaptures(configuration, *engine);
    // The shell's frontmost applications, as the engine's application notifications bring them.
    configuration.frontmostApplications = [startState] {
        return kit::map(startState->currentAppInfo.stream(),
                        [](const AppInfo& app) { return ForegroundApp{app.name, app.bundleId, app.icon}; });
    };

    startup.info(QStringLiteral("Initializing panecraft"));
    const auto notifications = kit::EventChannel(context.messenger(), kAppNotificationsChannel).receiveBroadcastStream();
    context.object<NotificationSubscription>([&] {
        return std::make_shared<NotificationSubscription>(NotificationSubscription{notifications.listen(
            [contextPtr](const panecraft::Value& notification) { onAppNotification(*contextPtr, notification); })});
    });
    const bool isServer = info.isServer;
    EngineStartState::of(context).windowKind = [isServer](const panecraft::Value& initData) {
        return windowKindFor(initData, isServer);
    };
    // A client engine's window view: the handshake with the shell, then the window of its kind.
    if (!isServer && EngineStartState::of(context).engine) {
        MainWindowContent content;
        if (auto build = EngineStartState::of(context).hooks.mainWindowContent) {
            content.build = [contextPtr, build](QWidget* parent) { return build(*contextPtr, parent); };
            content.movesWindowButtons = EngineStartState::of(context).hooks.contentMovesWindowButtons;
        }
        if (auto quickCommand = EngineStartState::of(context).hooks.quickCommandWindow) {
            content.quickCommandWindow = [contextPtr, quickCommand] { return quickCommand(*contextPtr); };
        }
        if (auto developer = EngineStartState::of(context).hooks.developerWindow)
            content.developerWindow = [contextPtr, developer](WindowKind kind) { return developer(*contextPtr, kind); };
        auto kindOf = [startState](const panecraft::Value& initData) {
            const WindowKind kind = startState->windowKind(initData);
            startState->windowKindKnown(kind);
            return kind;
        };
        openClientWindow(*EngineStartState::of(context).engine, std::move(kindOf), std::move(content));
    }

    startup.info(QStringLiteral("Registering GoogleSignIn"));
    GoogleSignInDesktop::registerWith(context);

    auto common = mainCommon(context, std::move(configuration), isServer, std::move(options));
    co_await std::move(common);

    // The helper's quick command window: the server engine creates it once the windows starting
    // beside it have been answered, and the window runs in an engine of its own. Nothing waits
    // for it.
    if (quickCommandStart) {
        quickCommandStart->startOver = true;
        if (quickCommandStart->asked) quickCommandStart->makeWhenAsked();
        else kit::startDetached(makeQuickCommandWindowOnceWindowsPause(context, quickCommandStart), quickCommandStart->report);
    }

    // The probes read the process's standard input: only the main window's engine runs them, not
    // a developer or quick-command window of the same process.
    if (!isServer) {
        startState->whenWindowKindKnown([contextPtr](WindowKind kind) {
            if (kind != WindowKind::main) return;
            if (e2eIpcProbeEnabled()) startE2eIpcProbe(*contextPtr);
            if (e2eTaskProbeEnabled()) startE2eTaskProbe(*contextPtr);
            if (e2eSignInProbeEnabled()) startE2eSignInProbe(*contextPtr);
        });
    }
}

}  // namespace

QCoro::Task<> startEngine(EngineContext& context, AppStartOptions options) {
    std::exception_ptr failure;
    try {
        auto steps = startEngineSteps(context, std::move(options));
        co_await std::move(steps);
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever the start made is served now; a call on a channel it did not make fails.
    if (context.isolateInfo().isServer) context.serverContext().stopHolding();
    if (failure) std::rethrow_exception(failure);
}

namespace {

QCoro::Task<> trackAppOpened(std::shared_ptr<TrackEventUseCase> track) {
    auto tracking = track->call(AppOpenedAnalyticsEvent::create());
    co_await std::move(tracking);
}

}  // namespace

QCoro::Task<> mainCommon(EngineContext& context, DIConfiguration configuration, bool initializeCloudServices,
                         AppStartOptions options) {
    zyn::LoggerRegistry& loggers = loggersOf(context);
    zyn::Logger& startup = startupLogger(loggers);
    initLoggers(loggers, LoggerSettings::fromBuild(), configuration.debugLogRepository);
    OverTheAirTranslations::of(context).start();

    // Only the server engine has the cloud back-end; a window's answer is false.
    bool pushMessagingSupported = false;
    if (initializeCloudServices) {
        startup.info(QStringLiteral("Initializing firebase"));
        CloudBackend& cloud = CloudBackend::of(context);
        auto initialized = cloud.initializeApp(configuration.webApiKey);
        co_await std::move(initialized);
        cloud.setAnalyticsCollectionEnabled(true);
        auto supported = cloud.pushMessaging().isSupported();
        pushMessagingSupported = co_await std::move(supported);
        startup.info(QStringLiteral("Firebase initialization done (fcm supported %1)").arg(pushMessagingSupported ? "true" : "false"));
    }

    DIContainer& container = DIContainer::of(context);
    initializeDIContainer(container, std::move(configuration), pushMessagingSupported);
    if (const RunAppHooks& hooks = EngineStartState::of(context).hooks; hooks.containerRows) hooks.containerRows(context, container);
    // The main window shows the Inbox on its home: it asks for the box's ids now, so that the
    // helper reads them while this engine sets up and builds its shell, instead of once the page
    // listens.
    if (!initializeCloudServices) {
        DIContainer* containerPtr = &container;
        EngineStartState::of(context).whenWindowKindKnown([containerPtr](WindowKind kind) {
            if (kind != WindowKind::main) return;
            if (auto boxes = std::dynamic_pointer_cast<IpcBoxesRepository>(containerPtr->maybeGet<BoxesRepository>()))
                boxes->prefetchTaskIdsForBoxId(BoxIdentifier::inbox);
        });
    }

    EngineStartState& state = EngineStartState::of(context);
    const std::shared_ptr<ErrorReportingService> errors = container.get<ErrorReportingService>();
    state.errorReporter = errors;
    startup.info(QStringLiteral("Initializing error reporting service"));
    auto initialized = errors->init();
    co_await std::move(initialized);

    // The server engine tells analytics that the app opened; nothing waits for it.
    if (initializeCloudServices) kit::startDetached(trackAppOpened(container.get<TrackEventUseCase>()));

    // Local notifications: the server engine re-arms its pending ones and starts following the
    // opened ones; a window's call reaches the server engine's service. A failure is reported and
    // the start goes on.
    std::exception_ptr notificationsFailure;
    try {
        auto notifications = container.get<LocalNotificationsService>()->initialize();
        co_await std::move(notifications);
    } catch (...) {
        notificationsFailure = std::current_exception();
    }
    if (notificationsFailure) errors->report(notificationsFailure);

    startup.info(QStringLiteral("Getting initial path"));
    auto pathAsked = container.get<GetInitialPathUseCase>()->call();
    const std::optional<QString> initialPath = co_await std::move(pathAsked);

    // Views read the flags synchronously from the cache, so it holds its first list first.
    auto flagsReady = container.get<FeatureFlagsCache>()->ready();
    co_await std::move(flagsReady);

    startup.info(QStringLiteral("Launching application"));
    const auto watchDeepLinks = container.get<WatchDeepLinksUseCase>();
    const QString board = options.defaultFeedbackBoard.isEmpty() ? QStringLiteral(QUILLANE_FEEDBACK_BOARD_URL)
                                                                 : options.defaultFeedbackBoard;
    state.routeInfo = std::make_shared<DeepLinkRouteInfoProvider>(initialPath, *watchDeepLinks, feedbackBoardOf(context),
                                                                  &openOutsideUrl, board, deepLinksLogger(loggers), state.hooks.namesRoute);
    EngineStartState* statePtr = &state;
    state.routeInfo->addListener([statePtr] {
        if (statePtr->showAndActivateWindow) statePtr->showAndActivateWindow();
    });
    state.launched = true;
    std::vector<std::function<void()>> listeners;
    listeners.swap(state.launchListeners);
    for (const auto& listener : listeners) listener();
}

void EngineStartState::whenWindowKindKnown(std::function<void(WindowKind)> listener) {
    if (shownKind) {
        listener(*shownKind);
        return;
    }
    windowKindListeners.push_back(std::move(listener));
}

void EngineStartState::windowKindKnown(WindowKind kind) {
    if (shownKind) return;
    shownKind = kind;
    for (auto& listener : std::exchange(windowKindListeners, {})) listener(kind);
}

void EngineStartState::whenLaunched(std::function<void()> listener) {
    if (launched) {
        listener();
        return;
    }
    launchListeners.push_back(std::move(listener));
}

void runApp(kit::EngineInstance& engine, RunAppHooks hooks) {
    EngineContext& context = EngineContext::attach(engine);
    EngineStartState::of(context).engine = &engine;
    EngineStartState::of(context).hooks = std::move(hooks);
    connectWindowLog(engine, loggersOf(context));
    EngineContext* contextPtr = &context;
    kit::ErrorHook hook = [contextPtr](std::exception_ptr error) { reportUncaught(*contextPtr, std::move(error)); };
    engine.setErrorHook(hook);
    context.setErrorHook(hook);
    // A window reads the helper's long answers (a page of thousands of tasks) off its GUI thread.
    context.setDecodesLargeMessagesApart(true);
    kit::startDetached(startEngine(context, AppStartOptions{QStringLiteral(QUILLANE_WEB_API_KEY), {}, {}}), hook);
}

}  // namespace quillane
