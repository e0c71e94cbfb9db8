/*
 * Plays the desktop's notification service on a test's bus. Clients' calls come in through the
 * exported slots and are kept in public vectors for the test to read. The test's own calls go out
 * as signals, which the bus carries to the clients.
 */
#include "ui/quillane/business_logic/notifications/testing/notification_server_stand_in.h"

namespace quillane::testing {

NotificationServerStandIn::NotificationServerStandIn(QDBusConnection bus) : bus_(std::move(bus)) {
    // The object goes up before the name is taken, so a client that sees the name can call it at
    // once.
    registered_ = bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                  bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

NotificationServerStandIn::~NotificationServerStandIn() {
    bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

void NotificationServerStandIn::invokeAction(uint id, const QString& action) { emit ActionInvoked(id, action); }

void NotificationServerStandIn::dismiss(uint id) { emit NotificationClosed(id, 2); }

uint NotificationServerStandIn::Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                                       const QStringList& actions, const QVariantMap&, int) {
    // The id to replace is ignored: a replacement is recorded as a new entry with the next id.
    notified.push_back({nextId_, appName, summary, body, actions});
    return nextId_++;
}

void NotificationServerStandIn::CloseNotification(uint id) {
    closeRequests.push_back(id);
    emit NotificationClosed(id, 3);
}

QStringList NotificationServerStandIn::GetCapabilities() { return capabilities; }

QString NotificationServerStandIn::GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
    vendor = QStringLiteral("Quillane tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("notification-server-stand-in");
}

}  // namespace quillane::testing

#include "moc_notification_server_stand_in.cpp"
