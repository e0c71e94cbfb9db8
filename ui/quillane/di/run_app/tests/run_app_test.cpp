/*
 * Starts real engines, one as the helper's server and one as a window's client, joined by an
 * in-process relay, and checks what start-up leaves behind and where links, host events and
 * uncaught errors end up. A HostAppState answers for the native host and has to exist before its
 * engine starts, since start-up asks it for the role and the initial link. Tests with both engines
 * start the server first. Work that goes on after start-up, such as launching, tracking and
 * relaying, needs the posted events pumped before it can be checked.
 */
#include "ui/quillane/di/run_app/run_app.h"

#include "ui/quillane/di/run_app/tests/run_app_test_support.h"
#include "kit/codec/standard_codec.h"
#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/app_services/foreground_app_service.h"
#include "kit/async/detached.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/cloud_clients.h"
#include "ui/quillane/di/run_app/deep_link_route_info_provider.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/helper_interface_client.h"
#include "ui/quillane/ipc/helper_interface_server.h"
#include "ui/quillane/ipc/tests/in_process_relay.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane {
namespace {

using panecraft::Value;
using panecraft::ValueMap;

// The host side of one engine's app-state and app-notification channels.
struct HostAppState {
    // The handlers keep this object's address and the module pointer, so the object must stay in
    // place while the engine can call it, and the module name must outlive the constructor call,
    // as a string literal does.
    HostAppState(kit::EngineInstance& engine, const char* module, bool isServer, std::optional<std::string> initialUrl)
        : engine(engine), initialUrl(std::move(initialUrl)) {
        kit::MethodChannel(engine.binaryMessenger(), kAppStateChannel)
            .setMethodCallHandler([this, module, isServer](panecraft::MethodCall call) -> QCoro::Task<Value> {
                if (call.method == "getIsolateInfo") {
                    co_return ValueMap{{"module", module}, {"isHotRestart", false}, {"engineHandle", 3}, {"isServer", isServer}};
                }
                if (call.method == "getInitialUrl") {
                    // Inside the constructor the bare name would mean the parameter, which has
                    // been moved from and is gone by the time a call arrives; "this" selects the
                    // member. The exchange empties it, so a second request gets a null value.
                    auto url = std::exchange(this->initialUrl, std::nullopt);
                    co_return url ? Value(*url) : Value();
                }
                if (call.method == "launchClient") ++launches;
                // A launch request and every method not handled above get a null reply.
                co_return Value();
            });
        kit::MethodChannel(engine.binaryMessenger(), kAppNotificationsChannel)
            .setMethodCallHandler([this](panecraft::MethodCall call) -> QCoro::Task<Value> {
                // Any method other than "listen" turns this off again.
                listening = call.method == "listen";
                co_return Value();
            });
    }
    // Goes from host to engine without being asked for, encoded as a successful result and not as
    // a method call.
    void notify(Value event) {
        engine.binaryMessenger().send(kAppNotificationsChannel, panecraft::StandardMethodCodec::encode_success_envelope(event));
    }
    kit::EngineInstance& engine;
    // Handed out once, as the host does.
    std::optional<std::string> initialUrl;
    int launches = 0;
    bool listening = false;
};

class RunAppTest : public ::testing::Test {
protected:
    // The application-support folder goes to the test's own data folder.
    RunAppTest() { QStandardPaths::setTestModeEnabled(true); }

    // Joins the engine to the relay in its role, attaches its context, then runs posted events
    // until startEngine completes. Both roles get the same options and therefore the same folder,
    // so differences between the engines in these tests come from the role and the host's answers.
    EngineContext& start(kit::EngineInstance& engine, bool isServer) {
        if (isServer) {
            relay.attachServer(engine);
        } else {
            relay.attachClient(engine);
        }
        EngineContext& context = EngineContext::attach(engine);
        AppStartOptions options{"key", {dir.filePath("db.sqlite"), dir.filePath("reports.jsonl"), dir.path()}, {}};
        kit::runPostedUntilDone(startEngine(context, options), 5000);
        return context;
    }

    // Members are destroyed in reverse order, so the engines go first, while the relay, the folder
    // and the fake clock they were started with still exist.
    kit::FakeClock clock;
    kit::ClockScope clockScope{clock, clock};
    QTemporaryDir dir;
    testing::InProcessRelay relay;
    kit::EngineInstance serverEngine, windowEngine;
};

TEST_F(RunAppTest, TheHelperKeepsItsLaunchUrlForTheFirstWindow) {
    HostAppState serverHost(serverEngine, "zynhelper", true, "quillane://tasks/1");
    EngineContext& server = start(serverEngine, true);
    EXPECT_TRUE(server.isolateInfo().isServer);
    pumpPostedEvents(50);
    // No window yet: the helper asks the host to launch the application.
    EXPECT_EQ(serverHost.launches, 1);
    EXPECT_NE(DIContainer::of(server).get<ZynDatabase>(), nullptr);

    // This host has no link of its own, so the route found below can only have come from the
    // helper.
    HostAppState windowHost(windowEngine, "quillane", false, std::nullopt);
    EngineContext& window = start(windowEngine, false);
    pumpPostedEvents(50);
    EXPECT_EQ(HelperInterfaceServer::instance(server).clientIds().size(), 1u);
    // The window's start-up took the link as its initial route; the helper hands it out once.
    ASSERT_TRUE(EngineStartState::of(window).launched);
    EXPECT_EQ(EngineStartState::of(window).routeInfo->routeInformation(), QUrl("/1"));
    // Start-up has already taken the link, so asking again yields nothing.
    EXPECT_EQ(kit::runPostedUntilDone(HelperInterfaceClient::instance(window).getPendingDeepLink()), std::nullopt);
    EXPECT_EQ(DIContainer::of(window).maybeGet<ZynDatabase>(), nullptr);
    // Keeping the link for a window does not change the helper's own route.
    EXPECT_EQ(EngineStartState::of(server).routeInfo->routeInformation(), QUrl("/"));
}

// Only the server engine has the cloud back-end; both register the desktop Google sign-in.
TEST_F(RunAppTest, OnlyTheServerEngineInitialisesTheCloudBackEnd) {
    HostAppState serverHost(serverEngine, "zynhelper", true, std::nullopt);
    EngineContext& server = start(serverEngine, true);
    HostAppState windowHost(windowEngine, "quillane", false, std::nullopt);
    EngineContext& window = start(windowEngine, false);
    // The lines below dereference the result, so the test has to stop here if it is null.
    ASSERT_NE(server.findObject<CloudBackend>(), nullptr);
    EXPECT_TRUE(server.findObject<CloudBackend>()->isInitialized());
    EXPECT_TRUE(server.findObject<CloudBackend>()->analyticsCollectionEnabled());
    EXPECT_EQ(server.findObject<CloudBackend>()->webApiKey(), "key");
    // The window was started with the same key, yet it has no back-end: the role decides, not the
    // options.
    EXPECT_EQ(window.findObject<CloudBackend>(), nullptr);
    EXPECT_NE(GoogleSignInDesktop::registered(server), nullptr);
    EXPECT_NE(GoogleSignInDesktop::registered(window), nullptr);
    // Without init data the role chooses the kind of window: hidden for the server, main for a
    // client.
    EXPECT_EQ(EngineStartState::of(server).windowKind(panecraft::Value()), WindowKind::hidden);
    EXPECT_EQ(EngineStartState::of(window).windowKind(panecraft::Value()), WindowKind::main);
}

// The server engine tracks "App Opened" once started: the event takes the installation's
// anonymous id, made and stored in the server's preferences on that first request. Nobody is
// signed in, which is no fault: the request goes without a token and nothing is reported.
TEST_F(RunAppTest, TheServerEngineTracksThatTheAppOpened) {
    HostAppState serverHost(serverEngine, "zynhelper", true, std::nullopt);
    start(serverEngine, true);
    pumpPostedEvents(50);
    // A separate store reads the file from disk, which shows that the id was written and not
    // merely held in the engine's memory.
    const auto anonymousId = JsonFilePreferencesStore(dir.filePath("preferences.json")).getString(kAnalyticsAnonymousIdKey);
    ASSERT_TRUE(anonymousId);
    EXPECT_FALSE(anonymousId->isEmpty());
    QFile reports(dir.filePath("reports.jsonl"));
    // A report file that does not exist reads as empty, which also counts as nothing reported.
    const QByteArray written = reports.open(QIODevice::ReadOnly) ? reports.readAll() : QByteArray();
    EXPECT_FALSE(written.contains("HttpRequestHeadersGenerator")) << written.toStdString();
}

// Until error reporting is initialised an uncaught error is printed; afterwards it is reported.
TEST_F(RunAppTest, UncaughtErrorsArePrintedUntilErrorReportingIsUpThenReported) {
    HostAppState serverHost(serverEngine, "zynhelper", true, std::nullopt);
    relay.attachServer(serverEngine);
    // The context is attached but not yet started, which gives the test a moment before error
    // reporting is up.
    EngineContext& server = EngineContext::attach(serverEngine);
    ::testing::internal::CaptureStderr();
    reportUncaught(server, std::make_exception_ptr(kit::StateError("early failure")));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("early failure"), std::string::npos);

    AppStartOptions options{"key", {dir.filePath("db.sqlite"), dir.filePath("reports.jsonl"), dir.path()}, {}};
    // Starts the same context that printed the early failure, so the only change between the two
    // errors is the start-up.
    kit::runPostedUntilDone(startEngine(server, options), 5000);
    ::testing::internal::CaptureStderr();
    reportUncaught(server, std::make_exception_ptr(kit::StateError("late failure")));
    // The report is written by posted work, so the file is read only after pumping.
    pumpPostedEvents(50);
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("late failure"), std::string::npos);
    QFile reports(dir.filePath("reports.jsonl"));
    ASSERT_TRUE(reports.open(QIODevice::ReadOnly));
    const QByteArray written = reports.readAll();
    EXPECT_TRUE(written.contains("late failure")) << written.toStdString();
    // The early failure stays printed only; start-up does not add it to the file afterwards.
    EXPECT_FALSE(written.contains("early failure"));
}

// A window's reporter fails at once while the helper is away: the failure is printed once, not
// reported through the same reporter again (which failed the same way until the stack ran out).
TEST_F(RunAppTest, AReportThatFailsIsPrintedAndNotReportedAgain) {
    struct FailingReporter final : ErrorReportingService {
        int calls = 0;
        QCoro::Task<> init() override { co_return; }
        QCoro::Task<> setUserIdentifier(QString) override { co_return; }
        QCoro::Task<> clearUserIdentifier() override { co_return; }
        QCoro::Task<> setContext(QString, kit::Json) override { co_return; }
        QCoro::Task<> addBreadcrumb(Breadcrumb) override { co_return; }
        QCoro::Task<> logException(std::exception_ptr, QString, QStringList) override {
            ++calls;
            throw kit::StateError("Server disconnected");
            // Never reached, but it makes the function a coroutine. The exception is then stored
            // in the returned task and surfaces where that task is awaited, instead of leaving the
            // call directly.
            co_return;
        }
        QCoro::Task<> logWarning(QString, QStringList) override { co_return; }
    };
    EngineContext& context = EngineContext::attach(serverEngine);
    auto reporter = std::make_shared<FailingReporter>();
    // The reporter is put in place without running start-up, so the context reports from the first
    // error on.
    EngineStartState::of(context).errorReporter = reporter;
    EngineContext* contextPtr = &context;
    // Uncaught errors go back into reportUncaught, so a failed report left uncaught would come
    // round to the reporter again; a call count of one shows that it does not.
    kit::ErrorHookScope hook([contextPtr](std::exception_ptr error) { reportUncaught(*contextPtr, std::move(error)); });
    ::testing::internal::CaptureStderr();
    reportUncaught(context, std::make_exception_ptr(kit::StateError("while away")));
    pumpPostedEvents(20);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(reporter->calls, 1);
    EXPECT_NE(printed.find("Could not report an error"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Server disconnected"), std::string::npos) << printed;
}

TEST_F(RunAppTest, HostNotificationsReachTheirEngines) {
    HostAppState serverHost(serverEngine, "zynhelper", true, std::nullopt);
    start(serverEngine, true);
    HostAppState windowHost(windowEngine, "quillane", false, std::nullopt);
    EngineContext& window = start(windowEngine, false);
    pumpPostedEvents(50);
    // Both engines must be listening before the host sends events to them.
    ASSERT_TRUE(serverHost.listening && windowHost.listening);

    std::vector<QUrl> links;
    auto linkSubscription = HelperInterfaceClient::instance(window).onDeepLink().listen([&](const QUrl& url) { links.push_back(url); });
    std::vector<AppInfo> apps;
    auto appSubscription = EngineStartState::of(window).currentAppInfo.stream().listen([&](const AppInfo& app) { apps.push_back(app); });
    int reopened = 0;
    EngineStartState::of(window).reopenAction = [&] { ++reopened; };
    const auto foreground = DIContainer::of(window).get<ForegroundAppService>();
    ASSERT_FALSE(foreground->foregroundApp());

    // Only the server engine acts on URLs opened from outside.
    windowHost.notify(ValueMap{{"event", "url-open-request"}, {"detail", "quillane://ignored"}, {"appInfo", Value()}});
    serverHost.notify(ValueMap{{"event", "url-open-request"}, {"detail", "quillane://lists/2"}, {"appInfo", Value()}});
    windowHost.notify(ValueMap{{"event", "application-changed"},
                               {"detail", Value()},
                               {"appInfo", ValueMap{{"name", "Mail"}, {"bundleId", "com.example.mail"}, {"icon", Value()}}}});
    windowHost.notify(ValueMap{{"event", "reopen-request"}, {"detail", Value()}, {"appInfo", Value()}});
    pumpPostedEvents(50);
    EXPECT_EQ(links, std::vector<QUrl>{QUrl("quillane://lists/2")});
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].toString(), "Mail (com.example.mail)");
    EXPECT_EQ(reopened, 1);
    // A window is already connected, so the helper passes the link on without asking the host for
    // a launch, unlike at a start with no window.
    EXPECT_EQ(serverHost.launches, 0);
    // The window's foreground application follows the shell, and this application's own
    // windows, as the shell names them, are not where a task comes from.
    ASSERT_TRUE(foreground->foregroundApp());
    EXPECT_EQ(foreground->foregroundApp()->toString(), "ForegroundApp(name: Mail, bundleId: com.example.mail)");
    // The shell's notice still reaches the application stream, which now holds two entries, while
    // the foreground service drops Mail and has no application.
    windowHost.notify(
        ValueMap{{"event", "application-changed"},
                 {"detail", Value()},
                 {"appInfo", ValueMap{{"name", "Quillane"}, {"bundleId", ForegroundAppService::shellApplicationId().toStdString()}}}});
    pumpPostedEvents(50);
    EXPECT_EQ(apps.size(), 2u);
    EXPECT_FALSE(foreground->foregroundApp());
    // Mail again, then a window the shell cannot name (no class or icon, as a plain terminal's):
    // Mail has left the front, and nothing is linked.
    windowHost.notify(ValueMap{{"event", "application-changed"},
                               {"detail", Value()},
                               {"appInfo", ValueMap{{"name", "Mail"}, {"bundleId", "com.example.mail"}, {"icon", Value()}}}});
    pumpPostedEvents(50);
    // Confirms that Mail is in front again; without this the final check would also pass if the
    // service had simply stayed empty.
    ASSERT_TRUE(foreground->foregroundApp());
    windowHost.notify(ValueMap{{"event", "application-changed"}, {"detail", Value()}, {"appInfo", ValueMap{{"name", ""}, {"bundleId", ""}}}});
    pumpPostedEvents(50);
    // The stream carries every notice, including those the foreground service does not accept:
    // Mail, Quillane, Mail and the unnamed window make four.
    EXPECT_EQ(apps.size(), 4u);
    // The message is evaluated only when the expectation fails, and then there is an application
    // to dereference.
    EXPECT_FALSE(foreground->foregroundApp()) << foreground->foregroundApp()->toString().toStdString();
}

}  // namespace
}  // namespace quillane
