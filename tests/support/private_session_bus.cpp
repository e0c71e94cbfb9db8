#include "tests/support/private_session_bus.h"

#include <QByteArray>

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

}  // namespace quillane::testing
