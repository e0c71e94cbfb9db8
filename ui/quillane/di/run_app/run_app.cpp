#include "ui/quillane/di/run_app/run_app.h"

#include "kit/async/detached.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/event_channel.h"
#include "kit/engine/method_channel.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/di/di_container_initializer.h"
#include "ui/quillane/di/run_app/e2e_ipc_probe.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/helper_interface_client.h"
#include "ui/quillane/ipc/helper_interface_server.h"
#include "ui/quillane/ipc/ipc_exceptions.h"

#include <cstdio>

namespace quillane {

namespace {

#ifndef QUILLANE_WEB_API_KEY
#define QUILLANE_WEB_API_KEY ""
#endif

// Keeps the notification subscription as long as the engine.
struct NotificationSubscription {
    kit::Subscription subscription;
};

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

// The engine's error hook: printed until the error-reporting service is there, then reported.
void handleUncaught(EngineContext* context, std::exception_ptr error) {
    DIContainer* container = context->findObject<DIContainer>();
    const auto service = container && container->isRegistered<ErrorReportingService>()
                             ? container->maybeGet<ErrorReportingService>()
                             : nullptr;
    if (service) {
        service->report(std::move(error));
        return;
    }
    std::fprintf(stderr, "%s\n", errorTextForm(error).toUtf8().constData());
}

}  // namespace

EngineStartState& EngineStartState::of(EngineContext& context) {
    return context.object<EngineStartState>([] { return std::make_shared<EngineStartState>(); });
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

QCoro::Task<> startEngine(EngineContext& context, AppStartOptions options) {
    auto asked = queryIsolateInfo(context.messenger());
    const IsolateInfo info = co_await std::move(asked);
    context.setIsolateInfo(info);

    const kit::MethodChannel appState(context.messenger(), kAppStateChannel);
    if (info.isServer) {
        // The test probe's channel is made in the same pass as the helper interface, which
        // registers the engine as the server: no client message can arrive before it exists.
        if (e2eIpcProbeEnabled()) startE2eIpcProbe(context);
        HelperInterfaceServer& helper = HelperInterfaceServer::instance(context);
        helper.setLaunchClientAction([appState] { kit::startDetached(appState.invokeMethod("launchClient")); });
        auto initial = appState.invokeMethod("getInitialUrl");
        const panecraft::Value url = co_await std::move(initial);
        if (const std::string* text = url.as_string()) helper.openDeepLink(ipcText(*text));
    } else {
        HelperInterfaceClient::instance(context);
    }

    auto configured = createIpcDIConfiguration(context, options.webApiKey, info.isServer, options.serverPaths);
    DIConfiguration configuration = co_await std::move(configured);

    EngineContext* contextPtr = &context;
    const auto notifications = kit::EventChannel(context.messenger(), kAppNotificationsChannel).receiveBroadcastStream();
    context.object<NotificationSubscription>([&] {
        return std::make_shared<NotificationSubscription>(NotificationSubscription{notifications.listen(
            [contextPtr](const panecraft::Value& notification) { onAppNotification(*contextPtr, notification); })});
    });

    // The cloud push messaging is not part of this system: nothing supports it.
    initializeDIContainer(DIContainer::of(context), std::move(configuration), false);

    if (e2eIpcProbeEnabled() && !info.isServer) startE2eIpcProbe(context);
}

void runApp(kit::EngineInstance& engine) {
    EngineContext& context = EngineContext::attach(engine);
    EngineContext* contextPtr = &context;
    kit::ErrorHook hook = [contextPtr](std::exception_ptr error) { handleUncaught(contextPtr, std::move(error)); };
    engine.setErrorHook(hook);
    context.setErrorHook(hook);
    kit::startDetached(startEngine(context, AppStartOptions{QStringLiteral(QUILLANE_WEB_API_KEY), {}}), hook);
}

}  // namespace quillane
