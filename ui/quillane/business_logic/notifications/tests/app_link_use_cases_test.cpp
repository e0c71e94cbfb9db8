// The links that open the application: an opened desktop notification and a widget's action
// (tracked with the stand-in's analytics), and the permissions asked at set-up.
#include "ui/quillane/business_logic/notifications/app_link_use_cases.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/event_wait.h"
#include "kit/async/publish_subject.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/analytics_service.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/business_logic/backend/tests/fixed_token_source.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/home_widgets/home_widget_service.h"
#include "ui/quillane/business_logic/notifications/desktop_notifications.h"
#include "ui/quillane/business_logic/notifications/push_notifications_service.h"
#include "ui/quillane/business_logic/notifications/testing/notification_server_stand_in.h"
#include "ui/quillane/business_logic/notifications/zyn_local_notifications_service.h"
#include "ui/quillane/di/di_container.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane {
namespace {

using kit::testing::awaitNetwork;

// Widgets that hand over the links a test gives them, as a platform with widgets would.
class LinkingWidgets final : public NoopHomeWidgetService {
public:
    kit::PublishSubject<QString> links;
    std::optional<QString> launchLink;

    kit::Stream<QString> widgetLinks() override { return links.stream(); }
    // Returns a copy and leaves the member set, so a repeated call gives the same link again until
    // a test changes it.
    QCoro::Task<std::optional<QString>> getLaunchLink() override { co_return std::optional<QString>(launchLink); }
};

class FixedDevice final : public DeviceInfoService {
public:
    QCoro::Task<DeviceInfo> deviceInfo() override { co_return DeviceInfo{QStringLiteral("Desktop"), QStringLiteral("6.1"), {}, {}, {}, {}}; }
};

// False after 5 s without success, so callers wrap it in ASSERT_TRUE. The predicate is evaluated
// again and again while events run; with tracked() in it, each check asks the dev server anew.
template <class Pred>
bool until(Pred done) {
    return kit::runEventsUntil(done, std::chrono::seconds(5));
}

// Members are built in the order of their declaration and destroyed in reverse. The bus therefore
// outlives the connections made on it, and the folder exists before the stores that keep their
// files in it and is removed after them.
class AppLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a test can rely on the
        // bus, the dev server and `track` being there.
        ASSERT_TRUE(bus.ok()) << "dbus-daemon must be installed";
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        auto token = server.mintToken(QStringLiteral("alice@example.com"));
        // The backend takes the dev server's address, so it is made after start() and not in a
        // member's initializer. If no token was minted, an empty one is passed on instead of
        // reading an empty optional.
        auto backend = createZynBackend(registry, std::make_shared<kit::HttpClient>(), QUrl(server.baseUrl()),
                                        {std::make_shared<testing::FixedTokenSource>(token ? token->token : QString()), errors});
        track = std::make_shared<TrackEventUseCase>(analytics, AnalyticsServiceFactory::create(backend, errors),
                                                    std::make_shared<FixedDevice>());
    }

    // "<event> <properties>" of each analytics call the stand-in received.
    std::vector<std::string> tracked() {
        // Reads the whole request log on each call, so the result grows over a test and holds the
        // events in the order they were received. Requests to other paths are skipped, which keeps
        // the counts free of unrelated traffic.
        std::vector<std::string> events;
        const auto recorded = server.control(QStringLiteral("requests")).json();
        for (const auto& call : recorded["requests"]) {
            if (call["path"] == "/analytics/track") {
                events.push_back(call["body"]["event"].get<std::string>() + " " + call["body"]["properties"].dump());
            }
        }
        return events;
    }

    testing::PrivateSessionBus bus;
    testing::NotificationServerStandIn notificationServer{bus.connect(QStringLiteral("server"))};
    devserver::testing::DevServerProcess server;
    QTemporaryDir dir;
    DIContainer registry;
    std::shared_ptr<testing::RecordingErrorReportingService> errors = std::make_shared<testing::RecordingErrorReportingService>();
    std::shared_ptr<SharedPreferencesAnalyticsRepository> analytics = std::make_shared<SharedPreferencesAnalyticsRepository>(
        std::make_shared<JsonFilePreferencesStore>(dir.filePath(QStringLiteral("preferences.json"))));
    // The service talks over a connection of its own, apart from the server's, so notifications
    // and opened actions really cross the bus.
    std::shared_ptr<ZynLocalNotificationsService> local = std::make_shared<ZynLocalNotificationsService>(
        std::make_shared<DesktopNotifications>(bus.connect(QStringLiteral("helper"))),
        std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("notifications.json"))));
    std::shared_ptr<NoopPushNotificationsService> push = std::make_shared<NoopPushNotificationsService>();
    std::shared_ptr<LinkingWidgets> widgets = std::make_shared<LinkingWidgets>();
    std::shared_ptr<TrackEventUseCase> track;
};

TEST_F(AppLinksTest, OpenedNotificationsAndWidgetActionsArriveInOrderAndWidgetsAreTracked) {
    awaitNetwork(local->initialize());
    awaitNetwork(RequestNotificationPermissionsUseCase(push, local).call());
    WatchAppLinksUseCase watch(local, push, widgets, track);
    // Declared before the subscription whose callback writes to it, so that it is destroyed after
    // it.
    std::vector<QString> links;
    auto listening = watch.call().listen([&](const QString& link) { links.push_back(link); });

    const int id = awaitNetwork(local->showNotification({QStringLiteral("Call Anna"), QStringLiteral(""), NotificationPayload{QStringLiteral("/tasks/9")}}));
    (void)id;
    // The service's id is of no use here: the service counts its own ids, while an action signal
    // must carry the id the notification server gave out, which is 1 for this first one.
    ASSERT_EQ(notificationServer.notified.size(), 1u);
    notificationServer.invokeAction(notificationServer.notified[0].id, QStringLiteral("default"));
    // The action comes back as a bus signal, so events must run first. Waiting here also fixes the
    // order: the notification's path is in the list before a widget link is added.
    ASSERT_TRUE(until([&] { return links.size() == 1; }));
    // These go through a subject in the same process and are compared right after the last add,
    // without running events, so the test also requires that a link is passed on during add()
    // itself.
    widgets->links.add(QStringLiteral("quillane://widget/inbox?createNewTask=true&kind=taskList"));
    widgets->links.add(QStringLiteral("quillane://widget/lists/a"));
    widgets->links.add(QStringLiteral("not a link at all %%"));
    EXPECT_EQ(links, (std::vector<QString>{"/tasks/9", "quillane://widget/inbox?createNewTask=true&kind=taskList",
                                           "quillane://widget/lists/a", "not a link at all %%"}));
    // Three widget links make four events: the first has createNewTask=true and gives an "opened"
    // and a "create task" event, the other two give one each (2 + 1 + 1). The notification's path
    // gives none. Tracking goes over the network, hence the wait.
    ASSERT_TRUE(until([&] { return tracked().size() == 4; })) << ::testing::PrintToString(tracked());
    // The text that is no valid link still counts as an opening, just without a kind, like the
    // list link that names none.
    EXPECT_EQ(tracked(), (std::vector<std::string>{R"(Widget app opened {"widget_kind":"taskList"})",
                                                   R"(Widget create task intent {"widget_kind":"taskList"})", "Widget app opened {}",
                                                   "Widget app opened {}"}));
}

TEST_F(AppLinksTest, TheLaunchLinkIsTheFirstPresentOne) {
    GetAppLaunchLinkUseCase launch(local, push, widgets, track);
    // No notification launched this desktop application; without a widget's link there is none.
    EXPECT_EQ(awaitNetwork(launch.call()), std::nullopt);
    EXPECT_EQ(awaitNetwork(GetAppLaunchLinkUseCase(local, push, std::make_shared<NoopHomeWidgetService>(), track).call()), std::nullopt);
    // The use case shares this object, so the `launch` made above sees the new link on its next
    // call.
    widgets->launchLink = QStringLiteral("quillane://widget/today?kind=taskList");
    EXPECT_EQ(awaitNetwork(launch.call()), QStringLiteral("quillane://widget/today?kind=taskList"));
    // One event in all: the two earlier calls, which found no link, tracked nothing.
    ASSERT_TRUE(until([&] { return tracked().size() == 1; }));
    EXPECT_EQ(tracked(), std::vector<std::string>{R"(Widget app opened {"widget_kind":"taskList"})"});
}

}  // namespace
}  // namespace quillane
