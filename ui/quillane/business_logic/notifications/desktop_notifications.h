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

// A notification's text from another user's content: control characters (a line break kept where
// `keepLineBreaks`), direction marks and overrides and lone surrogates dropped, at most
// `maxLength` characters (a longer text is cut at a whole character and ends with "…").
QString plainNotificationText(const QString& text, int maxLength, bool keepLineBreaks);
// The text with "&", "<", ">", '"' and "'" as their entities: what a server that renders markup
// in bodies shows as it is, fetching nothing.
QString escapedNotificationMarkup(const QString& text);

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

    // The longest summary and body handed to the server, in characters.
    static constexpr int kMaxSummaryLength = 200;
    static constexpr int kMaxBodyLength = 1000;

    // Hands the notification to the server; fails with StateError when no server answers. The
    // title and body are plain text (plainNotificationText); the body is escaped for a server
    // that renders markup in it (its capabilities, asked once, name "body-markup", or cannot be
    // read).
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
    QCoro::Task<bool> serverRendersBodyMarkup();

    QDBusConnection bus_;
    QString appName_;
    std::optional<bool> bodyMarkup_;
    std::map<uint, Shown> byServerId_;
    kit::PublishSubject<Opened> opened_;
};

}  // namespace quillane
