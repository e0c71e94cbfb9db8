// A window's notifications through the IPC, against the server's service on the rig's bus. The
// channel's server side here is a small stand-in for the server's handler.
#include "ui/quillane/business_logic/notifications/ipc_local_notifications_service.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/business_logic/notifications/desktop_notifications.h"
#include "ui/quillane/business_logic/notifications/testing/notification_server_stand_in.h"
#include "ui/quillane/business_logic/notifications/zyn_local_notifications_service.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>

namespace quillane {
namespace {

std::shared_ptr<void> serveForTest(EngineContext& context, std::shared_ptr<ZynLocalNotificationsService> service) {
    using Answer = IpcStreamChannelHandler::MethodAnswer;
    std::map<QString, Answer> answers{
        {QStringLiteral("showNotification"), [service](IpcValue arguments) -> QCoro::Task<IpcValue> {
             return [](std::shared_ptr<ZynLocalNotificationsService> s, ShowNotificationData data) -> QCoro::Task<IpcValue> {
                 const int id = co_await s->showNotification(std::move(data));
                 co_return IpcValue(id);
             }(service, ShowNotificationData::fromJson(ipcValueToJson(arguments)));
         }},
        {QStringLiteral("scheduleNotification"), [service](IpcValue arguments) -> QCoro::Task<IpcValue> {
             return [](std::shared_ptr<ZynLocalNotificationsService> s, ScheduleNotificationData data) -> QCoro::Task<IpcValue> {
                 const int id = co_await s->scheduleNotification(std::move(data));
                 co_return IpcValue(id);
             }(service, ScheduleNotificationData::fromJson(ipcValueToJson(arguments)));
         }},
        {QStringLiteral("getAppLaunchNotificationLink"), [](IpcValue) -> QCoro::Task<IpcValue> { co_return IpcValue(); }},
    };
    std::map<QString, IpcStreamChannelHandler::StreamStarter> streams{
        {QStringLiteral("onNotificationLink"), [service](const IpcValue&) {
             return kit::map(service->onNotificationLink(), [](const QString& path) { return IpcValue(path.toStdString()); });
         }},
    };
    return std::make_shared<IpcStreamChannelHandler>(context, kLocalNotificationsServiceChannel, std::move(streams),
                                                     IpcStreamChannelHandler::MethodCalls::refuse, std::move(answers));
}

template <class Pred>
bool busUntil(Pred done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

class IpcLocalNotificationsTest : public testing::IpcFixture {
protected:
    template <class T>
    T overBus(QCoro::Task<T> task) {
        auto outcome = testing::start(std::move(task));
        EXPECT_TRUE(busUntil([&] { return outcome.done(); }));
        if (*outcome.error) std::rethrow_exception(*outcome.error);
        return **outcome.value;
    }

    testing::PrivateSessionBus bus;
    testing::NotificationServerStandIn notificationServer{bus.connect(QStringLiteral("server"))};
    QTemporaryDir dir;
};

TEST_F(IpcLocalNotificationsTest, AWindowShowsSchedulesAndHearsOpenedPaths) {
    ASSERT_TRUE(bus.ok()) << "dbus-daemon must be installed";
    auto service = std::make_shared<ZynLocalNotificationsService>(
        std::make_shared<DesktopNotifications>(bus.connect(QStringLiteral("helper"))),
        std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("notifications.json"))));
    await(service->initialize());
    const auto handler = serveForTest(*server_, service);
    IpcLocalNotificationsService window(startClient());

    std::vector<QString> links;
    auto watching = window.onNotificationLink().listen([&](const QString& path) { links.push_back(path); });
    pump();
    EXPECT_EQ(overBus(window.showNotification({QStringLiteral("Hello"), QStringLiteral("World"), NotificationPayload{QStringLiteral("/tasks/7")}})),
              0);
    ASSERT_EQ(notificationServer.notified.size(), 1u);
    notificationServer.invokeAction(notificationServer.notified[0].id, QStringLiteral("default"));
    ASSERT_TRUE(busUntil([&] {
        pump();
        return !links.empty();
    }));
    EXPECT_EQ(links.front(), "/tasks/7");

    const auto past = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(clock_.nowMicros() - 1'000'000);
    try {
        overBus(window.scheduleNotification({QStringLiteral("Late"), QStringLiteral("b"), past, std::nullopt}));
        ADD_FAILURE() << "scheduled in the past";
    } catch (const RemoteException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Cannot schedule a notification in the past."))) << e.message().toStdString();
    }
    EXPECT_EQ(await(window.getAppLaunchNotificationLink()), std::nullopt);
}

}  // namespace
}  // namespace quillane
