#include "ui/quillane/business_logic/notifications/desktop_notifications.h"

#include "kit/async/completer.h"
#include "kit/async/exception.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace quillane {

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// The reply of an asynchronous call, or the bus's error as a StateError.
QCoro::Task<QDBusMessage> callAsync(QDBusConnection bus, QDBusMessage message) {
    kit::Completer<QDBusMessage> done;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [done](QDBusPendingCallWatcher* finished) mutable {
        done.complete(finished->reply());
        finished->deleteLater();
    });
    const QDBusMessage reply = co_await done.future();
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw kit::StateError(QStringLiteral("The notification server refused: %1 %2").arg(reply.errorName(), reply.errorMessage()));
    co_return reply;
}

}  // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QString appName) : bus_(std::move(bus)), appName_(std::move(appName)) {
    // Only the server's own signals count: another client on the bus could send lookalikes.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
}

DesktopNotifications::~DesktopNotifications() {
    bus_.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    bus_.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
}

QCoro::Task<> DesktopNotifications::show(int id, QString title, QString body, std::optional<QString> payload) {
    if (!bus_.isConnected()) throw kit::StateError(QStringLiteral("No session bus for notifications"));
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // A payload makes the notification openable; without one there is nothing to open.
    const QStringList actions = payload ? QStringList{kDefaultAction, QStringLiteral("Open")} : QStringList{};
    message << appName_ << uint(0) << QString() << title << body << actions << QVariantMap() << int(-1);
    const QPointer<DesktopNotifications> self(this);
    const QDBusMessage reply = co_await callAsync(bus_, message);
    if (!self) co_return;
    const QList<QVariant> arguments = reply.arguments();
    if (arguments.isEmpty()) throw kit::StateError(QStringLiteral("The notification server gave no id"));
    byServerId_[arguments.front().toUInt()] = Shown{id, std::move(payload)};
}

QCoro::Task<> DesktopNotifications::close(int id) {
    std::optional<uint> serverId;
    for (const auto& [server, shown] : byServerId_)
        if (shown.id == id) serverId = server;
    if (!serverId) co_return;
    byServerId_.erase(*serverId);
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    message << *serverId;
    co_await callAsync(bus_, message);
}

std::vector<int> DesktopNotifications::shownIds() const {
    std::vector<int> ids;
    for (const auto& [server, shown] : byServerId_) ids.push_back(shown.id);
    return ids;
}

void DesktopNotifications::onActionInvoked(uint serverId, const QString& actionKey) {
    const auto found = byServerId_.find(serverId);
    // Other applications' notifications share the server.
    if (found == byServerId_.end()) return;
    opened_.add(Opened{found->second.id, actionKey, found->second.payload});
}

void DesktopNotifications::onNotificationClosed(uint serverId, uint) { byServerId_.erase(serverId); }

}  // namespace quillane

#include "moc_desktop_notifications.cpp"
