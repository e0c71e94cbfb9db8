#include "ui/quillane/business_logic/notifications/ipc_local_notifications_service.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

int idOf(const IpcValue& reply) {
    const std::int64_t* id = reply.as_i64();
    if (!id) throw kit::FormatException(QStringLiteral("Expected a notification id"), kit::dumpJsonText(ipcValueToJson(reply)));
    return static_cast<int>(*id);
}

}  // namespace

IpcLocalNotificationsService::IpcLocalNotificationsService(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kLocalNotificationsServiceChannel)) {}

QCoro::Task<> IpcLocalNotificationsService::call(QString method, IpcValue arguments) {
    const auto channel = channel_;
    co_await channel->invokeMethod(std::move(method), std::move(arguments));
}

QCoro::Task<> IpcLocalNotificationsService::initialize() { return call(QStringLiteral("initialize")); }

QCoro::Task<> IpcLocalNotificationsService::requestPermissions() { return call(QStringLiteral("requestPermissions")); }

QCoro::Task<int> IpcLocalNotificationsService::showNotification(ShowNotificationData data) {
    const auto channel = channel_;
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
    if (reply.is_null()) co_return std::nullopt;
    const std::string* path = reply.as_string();
    if (!path) throw kit::FormatException(QStringLiteral("Expected a path or null"), kit::dumpJsonText(ipcValueToJson(reply)));
    co_return QString::fromStdString(*path);
}

kit::Stream<QString> IpcLocalNotificationsService::onNotificationLink() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("onNotificationLink")), [](const IpcValue& value) {
        const std::string* path = value.as_string();
        if (!path) throw kit::FormatException(QStringLiteral("Expected a path"), kit::dumpJsonText(ipcValueToJson(value)));
        return QString::fromStdString(*path);
    });
}

}  // namespace quillane
