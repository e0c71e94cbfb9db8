// A window's notifications through the IPC, against the server's service on the rig's bus, served
// as the helper serves it.
#include "ui/quillane/business_logic/notifications/ipc_local_notifications_service.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/business_logic/notifications/desktop_notifications.h"
#include "ui/quillane/business_logic/notifications/testing/notification_server_stand_in.h"
#include "ui/quillane/business_logic/notifications/zyn_local_notifications_service.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>

namespace quillane {
namespace {

// A call without a result, as one that answers true once it has finished.
QCoro::Task<bool> finished(QCoro::Task<> call) {
    // overBus hands back a value, which a task without a result does not have. An exception from
    // the call passes through the co_await and so still reaches the caller.
    co_await std::move(call);
    co_return true;
}

using testing::busUntil;

// Joins two transports: the IPC between a window and the service, and the bus between the service
// and the notification server. A call from the window may need both before it finishes.
class IpcLocalNotificationsTest : public testing::IpcFixture {
protected:
    template <class T>
    T overBus(QCoro::Task<T> task) {
        auto outcome = testing::start(std::move(task));
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(busUntil([&] { return outcome.done(); }));
        // The error comes first, since a task that failed has left no value to return. Rethrowing
        // it lets a test catch the remote exception as if it had awaited the call itself.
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
    // The handler asks the lambda for the service, and the test keeps the same object, so it can
    // compare what the window asked for with what the service holds.
    const IpcLocalNotificationsServiceHandler handler(*server_, [service] { return service; });
    IpcLocalNotificationsService window(startClient());
    overBus(finished(window.initialize()));

    std::vector<QString> links;
    auto watching = window.onNotificationLink().listen([&](const QString& path) { links.push_back(path); });
    // Gives the subscription the chance to reach the service's side before a notification is
    // opened.
    pump();
    EXPECT_EQ(overBus(window.showNotification({QStringLiteral("Hello"), QStringLiteral("World"), NotificationPayload{QStringLiteral("/tasks/7")}})),
              0);
    ASSERT_EQ(notificationServer.notified.size(), 1u);
    notificationServer.invokeAction(notificationServer.notified[0].id, QStringLiteral("default"));
    // An opened path takes two hops: the bus signal arrives while busUntil runs events, and pump()
    // then moves the link on to the window. Waiting for either alone would not be enough.
    ASSERT_TRUE(busUntil([&] {
        pump();
        return !links.empty();
    }));
    EXPECT_EQ(links.front(), "/tasks/7");

    // One second (1'000'000 microseconds) before the fixture's clock.
    const auto past = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(clock_.nowMicros() - 1'000'000);
    try {
        overBus(window.scheduleNotification({QStringLiteral("Late"), QStringLiteral("b"), past, std::nullopt}));
        ADD_FAILURE() << "scheduled in the past";
    } catch (const RemoteException& e) {
        // The failure is raised on the service's side and reaches the window as a RemoteException,
        // so its text is looked for inside the message and not compared as a whole.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Cannot schedule a notification in the past."))) << e.message().toStdString();
    }
    // The notification opened above reached a running application and did not launch it, so there
    // is still no launch link.
    EXPECT_EQ(await(window.getAppLaunchNotificationLink()), std::nullopt);

    // Scheduled and cancelled from the window: one by its id, then the rest of the pending ones.
    const auto later = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(clock_.nowMicros() + 3'600'000'000LL);
    // All three are due an hour ahead (3'600'000'000 microseconds), so they stay pending until
    // they are cancelled.
    const int first = overBus(window.scheduleNotification({QStringLiteral("Call Anna"), QStringLiteral("b"), later, std::nullopt}));
    const int second = overBus(window.scheduleNotification({QStringLiteral("Pay rent"), QStringLiteral("b"), later, std::nullopt}));
    const int third = overBus(window.scheduleNotification({QStringLiteral("Water plants"), QStringLiteral("b"), later, std::nullopt}));
    EXPECT_EQ(service->pendingIds(), (std::vector<int>{first, second, third}));
    overBus(finished(window.cancelNotification(second)));
    EXPECT_EQ(service->pendingIds(), (std::vector<int>{first, third}));
    overBus(finished(window.cancelPendingNotifications()));
    EXPECT_TRUE(service->pendingIds().empty());
    // The shown one is closed on the notification server by the window's cancel of active ones.
    overBus(finished(window.cancelActiveNotifications()));
    // The close request travels over the bus and may arrive after the window's call has finished.
    ASSERT_TRUE(busUntil([&] { return !notificationServer.closeRequests.empty(); }));
    EXPECT_EQ(notificationServer.closeRequests.front(), notificationServer.notified[0].id);
    // No result to compare: these pass when the calls finish in time and overBus rethrows nothing.
    overBus(finished(window.requestPermissions()));
    overBus(finished(window.cancelAllNotifications()));
}

TEST_F(IpcLocalNotificationsTest, RefusesWhatItDoesNotServeAndKeepsEachSubscriptionApart) {
    ASSERT_TRUE(bus.ok()) << "dbus-daemon must be installed";
    auto service = std::make_shared<ZynLocalNotificationsService>(
        std::make_shared<DesktopNotifications>(bus.connect(QStringLiteral("helper"))),
        std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("notifications.json"))));
    const IpcLocalNotificationsServiceHandler handler(*server_, [service] { return service; });
    // A bare channel can send method names and arguments that the window's typed class has no way
    // to express.
    ClientMethodChannel raw(startClient(), kLocalNotificationsServiceChannel);

    // One bad call and the error expected for it. A null `type` leaves the exception's class
    // unchecked, for rows where only the message matters.
    struct Refused {
        const char* method;
        IpcValue arguments;
        const char* type;
        const char* message;  // contained in the remote message
    };
    // In turn: a method name that is not served, a payload with "route" where "path" is expected,
    // and a notification without a body. The last two must name the missing key.
    const std::vector<Refused> calls{
        {"scheduleNotifications", IpcValue(), "ArgumentError", "Cannot handle method call!"},
        {"showNotification", panecraft::ValueMap{{"title", "t"}, {"body", "b"}, {"payload", panecraft::ValueMap{{"route", "/x"}}}}, nullptr,
         "path"},
        {"showNotification", panecraft::ValueMap{{"title", "t"}}, nullptr, "body"},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.method);
        try {
            overBus(raw.invokeMethod(QString::fromLatin1(call.method), call.arguments));
            // Not fatal, so the remaining rows are still tried.
            ADD_FAILURE() << "answered";
        } catch (const RemoteException& e) {
            if (call.type) {
                EXPECT_EQ(e.originalExceptionClass(), QString::fromLatin1(call.type));
            }
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(call.message))) << e.message().toStdString();
        }
    }
    // Each call was refused before anything was shown, not after.
    EXPECT_TRUE(notificationServer.notified.empty());

    std::vector<QString> errors;
    // Listening itself does not throw: the refusal of an unknown stream name arrives at the error
    // callback, and exactly once.
    auto refused = raw.receiveBroadcastStream(QStringLiteral("onNotificationTapped"))
                       .listen([](const IpcValue&) { ADD_FAILURE() << "a value on a refused stream"; },
                               [&](std::exception_ptr e) { errors.push_back(testing::messageOf<RemoteException>(e)); });
    pump();
    EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("Cannot register event sink handler!")});

    // Without a payload a notification opens nothing; two subscriptions of one window are
    // independent, and cancelling one leaves the other.
    IpcLocalNotificationsService window(startClient());
    overBus(finished(window.initialize()));
    // Still id 0, so the refused calls above used up no id.
    EXPECT_EQ(overBus(window.showNotification({QStringLiteral("Plain"), QStringLiteral("b"), std::nullopt})), 0);
    std::vector<QString> first, second;
    auto one = window.onNotificationLink().listen([&](const QString& path) { first.push_back(path); });
    auto two = window.onNotificationLink().listen([&](const QString& path) { second.push_back(path); });
    pump();
    const int opened = overBus(window.showNotification({QStringLiteral("Call"), QStringLiteral("b"), NotificationPayload{QStringLiteral("/tasks/1")}}));
    ASSERT_EQ(notificationServer.notified.size(), 2u);
    // The one without a payload is opened first. The bus keeps the order of one sender's messages,
    // so once "/tasks/1" has arrived the earlier signal has been handled too, and the lists would
    // show it had it produced a link.
    notificationServer.invokeAction(notificationServer.notified[0].id, QStringLiteral("default"));
    notificationServer.invokeAction(notificationServer.notified[1].id, QStringLiteral("default"));
    ASSERT_TRUE(busUntil([&] {
        pump();
        return !first.empty() && !second.empty();
    }));
    EXPECT_EQ(first, std::vector<QString>{"/tasks/1"});
    EXPECT_EQ(second, std::vector<QString>{"/tasks/1"});
    one.cancel();
    // Lets the cancellation take effect before the next notification is opened.
    pump();
    const int again = overBus(window.showNotification({QStringLiteral("Again"), QStringLiteral("b"), NotificationPayload{QStringLiteral("/tasks/2")}}));
    EXPECT_GT(again, opened);
    ASSERT_EQ(notificationServer.notified.size(), 3u);
    notificationServer.invokeAction(notificationServer.notified[2].id, QStringLiteral("default"));
    // Waits on the subscription that is left; the cancelled one must still hold its single path by
    // then.
    ASSERT_TRUE(busUntil([&] {
        pump();
        return second.size() == 2;
    }));
    EXPECT_EQ(second.back(), "/tasks/2");
    EXPECT_EQ(first, std::vector<QString>{"/tasks/1"});
}

}  // namespace
}  // namespace quillane
