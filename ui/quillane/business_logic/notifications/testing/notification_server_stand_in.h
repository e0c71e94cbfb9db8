#pragma once

#include "kit/async/event_wait.h"
#include "tests/support/private_session_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace quillane::testing {

// Runs the event loop (the session bus's replies among its events) until `done` holds or 5 s
// have passed; whether it holds.
template <class Pred>
bool busUntil(Pred done) {
    return kit::runEventsUntil(done, std::chrono::seconds(5));
}

// A notification server on a bus: records every Notify, answers with increasing ids (from 1)
// and sends ActionInvoked and NotificationClosed when told to.
class NotificationServerStandIn final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notified {
        uint id;
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
    };

    // Registers the service on the connection; registered() tells whether that worked.
    explicit NotificationServerStandIn(QDBusConnection bus);
    ~NotificationServerStandIn() override;
    bool registered() const { return registered_; }

    std::vector<Notified> notified;
    std::vector<uint> closeRequests;
    // What GetCapabilities answers.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};

    void invokeAction(uint id, const QString& action);
    // Closed by the user (reason 2).
    void dismiss(uint id);

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    bool registered_ = false;
    uint nextId_ = 1;
};

// A notification server stand-in on a private session bus that the processes this one starts
// take as theirs: the desktop a cross-process test's windows and helpers notify on.
struct NotificationDesktop {
    PrivateSessionBus bus{PrivateSessionBus::InEnvironment::yes};
    NotificationServerStandIn server{bus.connect(QStringLiteral("notification-server"))};
    bool ok() const { return bus.ok() && server.registered(); }
};

}  // namespace quillane::testing
