/*
 * Carries the local-notifications service over an IPC channel, with a client that turns calls into
 * named messages and a handler that answers them from a real service. Notification data crosses as
 * JSON converted to IpcValue, ids as integers and links as strings, with null for no launch link.
 * Both ends use the same channel name, and the method and stream names must match on both. Replies
 * of the wrong type become a FormatException that carries the offending value.
 */
#include "ui/quillane/business_logic/notifications/ipc_local_notifications_service.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

// Used in both directions: by the client on the ids it gets back, and by the handler on the id to
// cancel.
int idOf(const IpcValue& reply) {
    const std::int64_t* id = reply.as_i64();
    if (!id) throw kit::FormatException(QStringLiteral("Expected a notification id"), kit::dumpJsonText(ipcValueToJson(reply)));
    // Ids are int at both ends, so a value sent by the other end fits when narrowed from 64 bits.
    return static_cast<int>(*id);
}

}  // namespace

IpcLocalNotificationsService::IpcLocalNotificationsService(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kLocalNotificationsServiceChannel)) {}

QCoro::Task<> IpcLocalNotificationsService::call(QString method, IpcValue arguments) {
    // The frame's own share of the channel keeps it alive until the reply, even if this service is
    // destroyed meanwhile. The name and arguments are taken by value for the same reason.
    const auto channel = channel_;
    co_await channel->invokeMethod(std::move(method), std::move(arguments));
}

QCoro::Task<> IpcLocalNotificationsService::initialize() { return call(QStringLiteral("initialize")); }

QCoro::Task<> IpcLocalNotificationsService::requestPermissions() { return call(QStringLiteral("requestPermissions")); }

QCoro::Task<int> IpcLocalNotificationsService::showNotification(ShowNotificationData data) {
    const auto channel = channel_;
    // The data is encoded before the call suspends, so only the channel has to be held across the
    // wait.
    const IpcValue reply = co_await channel->invokeMethod(QStringLiteral("showNotification"), jsonToIpcValue(data.toJson()));
    co_return idOf(reply);
}

QCoro::Task<int> IpcLocalNotificationsService::scheduleNotification(ScheduleNotificationData data) {
    const auto channel = channel_;
    const IpcValue reply = co_await channel->invokeMethod(QStringLiteral("scheduleNotification"), jsonToIpcValue(data.toJson()));
    co_return idOf(reply);
}

QCoro::Task<> IpcLocalNotificationsService::cancelNotification(int id) { return call(QStringLiteral("cancelNotification"), IpcValue(id)); }

QCoro::Task<> IpcLocalNotificationsService::cancelActiveNotifications() { return call(QStringLiteral("cancelActiveNotifications")); }

QCoro::Task<> IpcLocalNotificationsService::cancelPendingNotifications() { return call(QStringLiteral("cancelPendingNotifications")); }

QCoro::Task<> IpcLocalNotificationsService::cancelAllNotifications() { return call(QStringLiteral("cancelAllNotifications")); }

QCoro::Task<std::optional<QString>> IpcLocalNotificationsService::getAppLaunchNotificationLink() {
    const auto channel = channel_;
    const IpcValue reply = co_await channel->invokeMethod(QStringLiteral("getAppLaunchNotificationLink"));
    // Null is a valid answer here, meaning no notification launched the application, so it is
    // tested before the string check that would throw on it.
    if (reply.is_null()) co_return std::nullopt;
    const std::string* path = reply.as_string();
    if (!path) throw kit::FormatException(QStringLiteral("Expected a path or null"), kit::dumpJsonText(ipcValueToJson(reply)));
    co_return QString::fromStdString(*path);
}

kit::Stream<QString> IpcLocalNotificationsService::onNotificationLink() {
    // Each event is checked on its own; null is not accepted here, unlike in the launch link's
    // reply.
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("onNotificationLink")), [](const IpcValue& value) {
        const std::string* path = value.as_string();
        if (!path) throw kit::FormatException(QStringLiteral("Expected a path"), kit::dumpJsonText(ipcValueToJson(value)));
        return QString::fromStdString(*path);
    });
}

namespace {

using Service = std::shared_ptr<LocalNotificationsService>;
using Answer = IpcStreamChannelHandler::MethodAnswer;

// An answer that runs one of the service's calls without a result.
Answer noResult(std::function<std::shared_ptr<LocalNotificationsService>()> service,
                QCoro::Task<> (LocalNotificationsService::*method)()) {
    // The outer lambda is no coroutine: it reads its captures at once and passes them on as
    // arguments.
    return [service, method](IpcValue) -> QCoro::Task<IpcValue> {
        // This coroutine captures nothing, since captures live in the lambda object, which is a
        // temporary gone after the first suspension. Parameters are copied into the coroutine's
        // frame and last until it ends.
        return [](Service s, QCoro::Task<> (LocalNotificationsService::*m)()) -> QCoro::Task<IpcValue> {
            auto running = ((*s).*m)();
            co_await std::move(running);
            co_return IpcValue();
        }(service(), method);
    };
}

}  // namespace

// The service comes as a function that is called anew for each request, so an answer uses
// whichever service is current then, and the handler itself stores none.
IpcLocalNotificationsServiceHandler::IpcLocalNotificationsServiceHandler(EngineContext& context, std::function<Service()> service) {
    std::map<QString, Answer> answers{
        {QStringLiteral("initialize"), noResult(service, &LocalNotificationsService::initialize)},
        {QStringLiteral("requestPermissions"), noResult(service, &LocalNotificationsService::requestPermissions)},
        {QStringLiteral("cancelActiveNotifications"), noResult(service, &LocalNotificationsService::cancelActiveNotifications)},
        {QStringLiteral("cancelPendingNotifications"), noResult(service, &LocalNotificationsService::cancelPendingNotifications)},
        {QStringLiteral("cancelAllNotifications"), noResult(service, &LocalNotificationsService::cancelAllNotifications)},
        {QStringLiteral("showNotification"), [service](IpcValue arguments) -> QCoro::Task<IpcValue> {
             // The arguments are decoded before this coroutine is entered, so an exception from
             // decoding leaves the outer lambda directly and the service's method is not called.
             return [](Service s, ShowNotificationData data) -> QCoro::Task<IpcValue> {
                 const int id = co_await s->showNotification(std::move(data));
                 co_return IpcValue(id);
             }(service(), ShowNotificationData::fromJson(ipcValueToJson(arguments)));
         }},
        {QStringLiteral("scheduleNotification"), [service](IpcValue arguments) -> QCoro::Task<IpcValue> {
             // Built like showNotification: the service is a parameter, so it stays alive until
             // the id is returned.
             return [](Service s, ScheduleNotificationData data) -> QCoro::Task<IpcValue> {
                 const int id = co_await s->scheduleNotification(std::move(data));
                 co_return IpcValue(id);
             }(service(), ScheduleNotificationData::fromJson(ipcValueToJson(arguments)));
         }},
        {QStringLiteral("cancelNotification"), [service](IpcValue arguments) -> QCoro::Task<IpcValue> {
             return [](Service s, IpcValue arguments) -> QCoro::Task<IpcValue> {
                 // Here the id is read inside the coroutine, so a wrong type fails the returned
                 // task instead of throwing from the outer lambda.
                 co_await s->cancelNotification(idOf(arguments));
                 co_return IpcValue();
             }(service(), std::move(arguments));
         }},
        {QStringLiteral("getAppLaunchNotificationLink"), [service](IpcValue) -> QCoro::Task<IpcValue> {
             return [](Service s) -> QCoro::Task<IpcValue> {
                 const auto link = co_await s->getAppLaunchNotificationLink();
                 // An empty optional becomes the null that the client reads back as nullopt. A
                 // link crosses as UTF-8, which the client's fromStdString expects.
                 co_return link ? IpcValue(link->toStdString()) : IpcValue();
             }(service());
         }},
    };
    std::map<QString, IpcStreamChannelHandler::StreamStarter> streams{
        {QStringLiteral("onNotificationLink"), [service](const IpcValue&) {
             // The service is looked up when the stream is started, not when the handler is built.
             return kit::map(service()->onNotificationLink(), [](const QString& path) { return IpcValue(path.toStdString()); });
         }},
    };
    // Both maps are complete before they are moved into the channel handler; a new client method
    // needs its entry added above.
    channel_ = std::make_shared<IpcStreamChannelHandler>(context, kLocalNotificationsServiceChannel, std::move(streams),
                                                         IpcStreamChannelHandler::MethodCalls::refuse, std::move(answers),
                                                         IpcStreamChannelHandler::OtherStreams::cannotRegister);
}

}  // namespace quillane
