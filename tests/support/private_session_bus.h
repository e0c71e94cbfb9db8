#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include <vector>

namespace quillane::testing {

// A private session bus for a test: its own dbus-daemon, stopped with the object. Made
// `InEnvironment::yes`, its address is this process's DBUS_SESSION_BUS_ADDRESS while it lives, so
// that the processes this one starts take it as their session bus (and so does this process's
// own session bus connection, when it is first made meanwhile).
class PrivateSessionBus {
public:
    enum class InEnvironment { no, yes };
    explicit PrivateSessionBus(InEnvironment inEnvironment = InEnvironment::no);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    bool ok() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }
    // A new connection to the bus under its own connection name, closed with the bus.
    QDBusConnection connect(const QString& name);
    // The name connect(name) gave the connection.
    QString connectionName(const QString& name) const { return name + u'@' + address_; }

private:
    QProcess daemon_;
    QString address_;
    std::vector<QString> names_;
    bool inEnvironment_ = false;
};

}  // namespace quillane::testing
