#include "plugins/zyn_native_extensions/portal_shortcuts.h"

#include <qcoro/qcorosignal.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <qcoro/qcorodbuspendingcall.h>

#include <array>
#include <chrono>
#include <utility>

namespace quillane::plugins {
namespace {

// One entry of BindShortcuts' a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

}  // namespace
}  // namespace quillane::plugins

Q_DECLARE_METATYPE(quillane::plugins::PortalShortcut)

namespace quillane::plugins {
namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// Long enough for a desktop that asks the user which key to bind.
constexpr std::chrono::seconds kAnswerTime{60};

// The Response signal of a portal request, as a Qt signal.
class RequestWaiter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void answered(uint response, QVariantMap results);
public Q_SLOTS:
    void Response(uint response, const QVariantMap& results) { Q_EMIT answered(response, results); }
};

// The portal's trigger names (xkb key names) by USB HID usage.
QString keyName(std::uint32_t usage) {
    if (usage >= 0x04 && usage <= 0x1D) return QString(QChar(char16_t(u'a' + (usage - 0x04))));
    if (usage >= 0x1E && usage <= 0x26) return QString(QChar(char16_t(u'1' + (usage - 0x1E))));
    if (usage >= 0x3A && usage <= 0x45) return QStringLiteral("F%1").arg(usage - 0x3A + 1);
    static constexpr std::array<std::pair<std::uint32_t, const char*>, 12> kNamed = {{
        {0x27, "0"}, {0x28, "Return"}, {0x29, "Escape"}, {0x2A, "BackSpace"}, {0x2B, "Tab"}, {0x2C, "space"},
        {0x4A, "Home"}, {0x4D, "End"}, {0x4F, "Right"}, {0x50, "Left"}, {0x51, "Down"}, {0x52, "Up"},
    }};
    for (const auto& [code, name] : kNamed)
        if (code == usage) return QString::fromLatin1(name);
    return {};
}

}  // namespace

PortalShortcuts::PortalShortcuts(QDBusConnection bus, std::function<void(std::int64_t)> pressed)
    : bus_(std::move(bus)), pressed_(std::move(pressed)) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
}

PortalShortcuts::~PortalShortcuts() {
    std::vector<std::int64_t> ids;
    for (const auto& [id, session] : sessions_) ids.push_back(id);
    for (std::int64_t id : ids) unbind(id);
}

QCoro::Task<bool> PortalShortcuts::offered(QDBusConnection bus) {
    if (!bus.isConnected() || !bus.interface()) co_return false;
    // Registered names only: a portal the bus could start on demand is not asked to start here.
    if (!bus.interface()->isServiceRegistered(kService).value()) co_return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kInterface << QStringLiteral("version");
    auto asking = qCoro(bus.asyncCall(get, 5000)).waitForFinished();
    const QDBusMessage reply = co_await std::move(asking);
    co_return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

QString PortalShortcuts::triggerFor(std::uint32_t hidUsage, bool alt, bool shift, bool meta, bool control) {
    const QString key = keyName(hidUsage);
    if (key.isEmpty()) return {};
    QString trigger;
    if (meta) trigger += QStringLiteral("CTRL+");
    if (alt) trigger += QStringLiteral("ALT+");
    if (shift) trigger += QStringLiteral("SHIFT+");
    if (control) trigger += QStringLiteral("LOGO+");
    return trigger + key;
}

QCoro::Task<std::optional<QVariantMap>> PortalShortcuts::request(QString method, QList<QVariant> arguments, QString token) {
    // The request's object path is known before the call; listening there first, no answer is
    // missed however fast the portal is.
    QString sender = bus_.baseService();
    sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    auto waiter = std::make_unique<RequestWaiter>();
    bus_.connect(kService, path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"), waiter.get(),
                 SLOT(Response(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    std::weak_ptr<bool> alive = alive_;
    auto answer = qCoro(waiter.get(), &RequestWaiter::answered, kAnswerTime);
    auto calling = qCoro(bus_.asyncCall(call)).waitForFinished();
    const QDBusMessage reply = co_await std::move(calling);
    if (alive.expired() || reply.type() != QDBusMessage::ReplyMessage) co_return std::nullopt;
    const auto response = co_await std::move(answer);
    if (alive.expired() || !response || std::get<0>(*response) != 0) co_return std::nullopt;
    QVariantMap results = std::get<1>(*response);
    co_return results;
}

QCoro::Task<bool> PortalShortcuts::bind(std::int64_t id, QString description, QString preferredTrigger) {
    std::weak_ptr<bool> alive = alive_;
    const QString sessionToken = QStringLiteral("quillane_%1").arg(nextToken_++);
    const QString createToken = QStringLiteral("quillane_%1").arg(nextToken_++);
    QVariantMap sessionOptions{{QStringLiteral("handle_token"), createToken}, {QStringLiteral("session_handle_token"), sessionToken}};
    auto creating = request(QStringLiteral("CreateSession"), {sessionOptions}, createToken);
    const std::optional<QVariantMap> created = co_await std::move(creating);
    if (alive.expired() || !created) co_return false;
    const QVariant handle = created->value(QStringLiteral("session_handle"));
    const QString session = handle.canConvert<QDBusObjectPath>() && handle.userType() == qMetaTypeId<QDBusObjectPath>()
                                ? handle.value<QDBusObjectPath>().path()
                                : handle.toString();
    if (session.isEmpty()) co_return false;
    sessions_[id] = session;

    QVariantMap properties{{QStringLiteral("description"), description}};
    if (!preferredTrigger.isEmpty()) properties.insert(QStringLiteral("preferred_trigger"), preferredTrigger);
    const QList<PortalShortcut> shortcuts{{QStringLiteral("hot-key-%1").arg(id), properties}};
    const QString bindToken = QStringLiteral("quillane_%1").arg(nextToken_++);
    QVariantMap bindOptions{{QStringLiteral("handle_token"), bindToken}};
    auto binding = request(QStringLiteral("BindShortcuts"),
                           {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(shortcuts), QString(), bindOptions}, bindToken);
    const std::optional<QVariantMap> bound = co_await std::move(binding);
    if (alive.expired()) co_return false;
    if (!bound) {
        unbind(id);
        co_return false;
    }
    co_return true;
}

void PortalShortcuts::unbind(std::int64_t id) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    bus_.asyncCall(QDBusMessage::createMethodCall(kService, it->second, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
    sessions_.erase(it);
}

void PortalShortcuts::onActivated(const QDBusMessage& message) {
    // (o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2) return;
    const QString session = qdbus_cast<QDBusObjectPath>(arguments[0]).path();
    const QString shortcut = arguments[1].toString();
    for (const auto& [id, path] : sessions_) {
        if (path != session || shortcut != QStringLiteral("hot-key-%1").arg(id)) continue;
        pressed_(id);
        return;
    }
}

}  // namespace quillane::plugins

#include "portal_shortcuts.moc"

#include "moc_portal_shortcuts.cpp"
