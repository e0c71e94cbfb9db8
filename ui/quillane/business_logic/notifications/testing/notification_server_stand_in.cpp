#include "ui/quillane/business_logic/notifications/testing/notification_server_stand_in.h"

namespace quillane::testing {

PrivateSessionBus::PrivateSessionBus(InEnvironment inEnvironment) {
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) return;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    inEnvironment_ = inEnvironment == InEnvironment::yes && !address_.isEmpty();
    if (inEnvironment_) qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
}

PrivateSessionBus::~PrivateSessionBus() {
    // A bus made after this one may have taken the variable over: it stays that bus's.
    if (inEnvironment_ && qgetenv("DBUS_SESSION_BUS_ADDRESS") == address_.toUtf8()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    for (const auto& name : names_) QDBusConnection::disconnectFromBus(name);
    daemon_.kill();
    daemon_.waitForFinished(2000);
}

QDBusConnection PrivateSessionBus::connect(const QString& name) {
    // Connection names are process-wide: a name of an earlier bus would give that bus back.
    const QString unique = name + u'@' + address_;
    names_.push_back(unique);
    return QDBusConnection::connectToBus(address_, unique);
}

NotificationServerStandIn::NotificationServerStandIn(QDBusConnection bus) : bus_(std::move(bus)) {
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
