/*
 * Asks the desktop portal over D-Bus for the colour preference, follows its change signal, and
 * provides a window's theme again when the preference changes. Replies and signals both go through
 * fromColorScheme and PlatformBrightness::apply, which emits only when the value differs;
 * WindowTheme listens for that and combines the brightness with its own setting. The calls are
 * asynchronous, so brightness() reports light until an answer says otherwise.
 */
#include "ui/zyn_design/src/theme/platform_brightness.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace zyn {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// Read wraps the value in one more variant than ReadOne: unwrap every level.
QVariant unwrap(QVariant value) {
    // A variant inside a variant holding 1 takes two passes to reach 1 and a third to stop. The
    // cap of four bounds the work on deeper nesting.
    for (int i = 0; i < 4; ++i) {
        if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        } else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant inner;
            value.value<QDBusArgument>() >> inner;
            value = inner.variant();
        } else {
            break;
        }
    }
    return value;
}
}  // namespace

Brightness PlatformBrightness::fromColorScheme(const QVariant& value) {
    bool ok = false;
    // A value that does not convert leaves ok false and counts as light, as do 0 and 2.
    const uint scheme = unwrap(value).toUInt(&ok);
    return ok && scheme == 1 ? Brightness::dark : Brightness::light;
}

PlatformBrightness::PlatformBrightness(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) {
        // No signal goes out here, since nothing can be connected during construction: callers
        // check isResolved() before waiting for resolved().
        resolved_ = true;
        return;
    }
    // The slot's parameter types are looked up by name: QDBusVariant's must be registered
    // first, else the connection is refused without a word and no change is ever heard.
    qRegisterMetaType<QDBusVariant>();
    // Subscribing before the first read means a change made while that reply is pending is still
    // heard.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(QStringLiteral("ReadOne"));
}

void PlatformBrightness::read(const QString& method) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call << kGroup << kKey;
    // Each call times out after 2000 ms, so with the fallback resolved() can take about four
    // seconds.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            apply(fromColorScheme(reply.arguments().first()));
        } else if (method == QLatin1String("ReadOne")) {
            // Tries once more with the older method and leaves resolved_ false until that ends. A
            // failed Read does not match the test above, so no third call follows.
            read(QStringLiteral("Read"));
            return;
        }
        // Without a portal the preference stays light.
        if (!resolved_) {
            resolved_ = true;
            emit resolved();
        }
    });
}

void PlatformBrightness::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != kGroup || key != kKey) return;
    apply(fromColorScheme(value.variant()));
}

void PlatformBrightness::apply(Brightness brightness) {
    if (brightness == brightness_) return;
    // Stored before the emit, because WindowTheme's slot ignores the signal's argument and reads
    // brightness() back.
    brightness_ = brightness;
    emit brightnessChanged(brightness);
}

WindowTheme::WindowTheme(QWidget* root, PlatformBrightness* platform, std::optional<InterfaceTheme> setting)
    : QObject(root), root_(root), platform_(platform), setting_(setting) {
    if (platform) connect(platform, &PlatformBrightness::brightnessChanged, this, [this] { apply(); });
    apply();
}

void WindowTheme::setSetting(std::optional<InterfaceTheme> setting) {
    setting_ = setting;
    apply();
}

void WindowTheme::apply() {
    if (!root_) return;
    // platform_ is a QPointer, so a null or destroyed platform counts as light.
    QuillaneTheme::provide(root_, themeFor(setting_, platform_ ? platform_->brightness() : Brightness::light));
}

}  // namespace zyn

#include "moc_platform_brightness.cpp"
