#pragma once

#include "kit/async/stream.h"
#include "kit/async/publish_subject.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <map>
#include <optional>
#include <vector>

namespace quillane {

// The desktop's notification server (org.freedesktop.Notifications on the session bus). Our
// identifiers are mapped to the server's; a notification counts as shown from its Notify reply
// until the server reports it closed. Opening it ("default" action) is reported with our id
// and the payload it was shown with.
class DesktopNotifications final : public QObject {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kDefaultAction = QStringLiteral("default");

    struct Opened {
        int id = 0;
        QString actionId;
        std::optional<QString> payload;
    };

    explicit DesktopNotifications(QDBusConnection bus, QString appName = QStringLiteral("Quillane"));
    ~DesktopNotifications() override;

    // Hands the notification to the server; fails with StateError when no server answers.
    QCoro::Task<> show(int id, QString title, QString body, std::optional<QString> payload);
    // Asks the server to close our notification; nothing when it is not shown.
    QCoro::Task<> close(int id);
    // Our identifiers of the notifications the server still shows.
    std::vector<int> shownIds() const;
    kit::Stream<Opened> opened() { return opened_.stream(); }

private slots:
    void onActionInvoked(uint serverId, const QString& actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    struct Shown {
        int id;
        std::optional<QString> payload;
    };
    QDBusConnection bus_;
    QString appName_;
    std::map<uint, Shown> byServerId_;
    kit::PublishSubject<Opened> opened_;
};

}  // namespace quillane
