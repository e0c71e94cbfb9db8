#include "ui/quillane/business_logic/notifications/desktop_notifications.h"

#include "kit/async/completer.h"
#include "kit/async/exception.h"
#include "ui/quillane/utils/outside_text.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>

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

// Characters a notification never carries: controls, the marks and overrides that turn the text
// around (a title could otherwise show another title's words in reverse), lone surrogates and
// non-characters.
bool dropped(char32_t c, bool keepLineBreaks) {
    if (c == u'\n') return !keepLineBreaks;
    if (isHiddenOrTurningCharacter(c)) return true;
    if (c >= 0xd800 && c <= 0xdfff) return true;
    return c == 0xfeff || c == 0xfffe || c == 0xffff;
}

}  // namespace

QString plainNotificationText(const QString& text, int maxLength, bool keepLineBreaks) {
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), maxLength + 1));
    int length = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // A tab, or a line break where none is kept, reads as a blank.
        if (c == u'\t' || (c == u'\n' && !keepLineBreaks)) c = u' ';
        if (dropped(c, keepLineBreaks)) continue;
        if (length == maxLength) {
            while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
            out += QChar(0x2026);
            return out;
        }
        out += QString::fromUcs4(&c, 1);
        ++length;
    }
    return out;
}

QString escapedNotificationMarkup(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'&': out += QStringLiteral("&amp;"); break;
            case u'<': out += QStringLiteral("&lt;"); break;
            case u'>': out += QStringLiteral("&gt;"); break;
            case u'"': out += QStringLiteral("&quot;"); break;
            case u'\'': out += QStringLiteral("&apos;"); break;
            default: out += c;
        }
    }
    return out;
}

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
    const QPointer<DesktopNotifications> self(this);
    // Titles and bodies are other users' text too: plain, bounded, and escaped for a server that
    // would read markup (and fetch an image) in the body.
    const bool markup = co_await serverRendersBodyMarkup();
    if (!self) co_return;
    const QString summary = plainNotificationText(title, kMaxSummaryLength, false);
    QString text = plainNotificationText(body, kMaxBodyLength, true);
    if (markup) text = escapedNotificationMarkup(text);
    message << appName_ << uint(0) << QString() << summary << text << actions << QVariantMap() << int(-1);
    const QDBusMessage reply = co_await callAsync(bus_, message);
    if (!self) co_return;
    const QList<QVariant> arguments = reply.arguments();
    if (arguments.isEmpty()) throw kit::StateError(QStringLiteral("The notification server gave no id"));
    byServerId_[arguments.front().toUInt()] = Shown{id, std::move(payload)};
}

QCoro::Task<bool> DesktopNotifications::serverRendersBodyMarkup() {
    if (bodyMarkup_) co_return bool(*bodyMarkup_);
    const QPointer<DesktopNotifications> self(this);
    bool markup = true;
    try {
        const QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
        auto asking = callAsync(bus_, ask);
        const QDBusMessage reply = co_await std::move(asking);
        const QList<QVariant> arguments = reply.arguments();
        if (!arguments.isEmpty()) markup = arguments.front().toStringList().contains(QStringLiteral("body-markup"));
    } catch (const kit::StateError&) {
        // Unknown capabilities: escaped, which a plain server shows as entities at worst.
    }
    if (self) bodyMarkup_ = markup;
    co_return markup;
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
