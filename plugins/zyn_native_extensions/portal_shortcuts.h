#pragma once

// Global shortcuts through the desktop portal (org.freedesktop.portal.GlobalShortcuts on the
// session bus), where a Wayland compositor lets no client grab keys: each shortcut gets a portal
// session of its own, bound with the combination asked for as its preferred trigger (the
// desktop may let the user choose another), and the portal's Activated signal for it is a press.

#include <qcoro/qcorotask.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quillane::plugins {

class PortalShortcuts : public QObject {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

    // `pressed` gets the id a shortcut was bound with.
    PortalShortcuts(QDBusConnection bus, std::function<void(std::int64_t id)> pressed);
    ~PortalShortcuts() override;

    // Whether the desktop's portal runs on the bus and offers global shortcuts (it has the
    // interface's "version" property). Asked without starting a portal that does not run.
    static QCoro::Task<bool> offered(QDBusConnection bus);

    // Binds the shortcut `id`: false when the portal refused it or did not answer.
    QCoro::Task<bool> bind(std::int64_t id, QString description, QString preferredTrigger);
    // Closes the shortcut's portal session.
    void unbind(std::int64_t id);

    // The trigger in the portal's trigger form ("ALT+SHIFT+space") of a key by its USB
    // HID usage (keyboard page) and modifiers (`meta` is Ctrl, `control` Super); empty for a key
    // without a name there.
    static QString triggerFor(std::uint32_t hidUsage, bool alt, bool shift, bool meta, bool control);

private Q_SLOTS:
    void onActivated(const QDBusMessage& message);

private:
    // Calls a portal method that answers through a request object; the Response's results, or
    // nothing when the call failed, the user cancelled or the portal did not answer in time.
    QCoro::Task<std::optional<QVariantMap>> request(QString method, QList<QVariant> arguments, QString token);

    QDBusConnection bus_;
    std::function<void(std::int64_t)> pressed_;
    std::map<std::int64_t, QString> sessions_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int nextToken_ = 1;
};

}  // namespace quillane::plugins
