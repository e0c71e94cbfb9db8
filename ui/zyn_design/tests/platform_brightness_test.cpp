/*
 * Checks light and dark detection against portal objects served on a private D-Bus session, so the
 * desktop's own setting plays no part. Portal and client share one process but use separate
 * connections, and their messages are handled while QSignalSpy::wait runs the event loop. Where a
 * portal exists, its object is registered first, then the service name, and only then is
 * PlatformBrightness built, because its first query starts without a further call. One test
 * follows a change on through WindowTheme to nested widgets; others cover value conversion, the
 * Read fallback and a missing portal or bus.
 */
#include "ui/zyn_design/src/theme/platform_brightness.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "tests/support/private_session_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace zyn {
namespace {

// A stand-in for the desktop portal's settings interface, with a settable "color-scheme".
class FakePortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Assigning this sends nothing to clients; a test must also emit SettingChanged.
    uint scheme = 0;

public slots:
    // A request for any other group or key gets 0, which reads as light, so a client asking for
    // the wrong setting would never turn dark.
    QDBusVariant ReadOne(const QString& group, const QString& key) {
        return group == "org.freedesktop.appearance" && key == "color-scheme" ? QDBusVariant(scheme) : QDBusVariant(0u);
    }
    QDBusVariant Read(const QString&, const QString&) { return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme))); }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

};

// An older portal: Read only, whose answer is wrapped in one more variant.
class OldPortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public slots:
    QDBusVariant Read(const QString&, const QString&) { return QDBusVariant(QVariant::fromValue(QDBusVariant(1u))); }
};

using quillane::testing::PrivateSessionBus;

TEST(PlatformBrightnessTest, ColorSchemeValues) {
    EXPECT_EQ(PlatformBrightness::fromColorScheme(1u), Brightness::dark);
    EXPECT_EQ(PlatformBrightness::fromColorScheme(2u), Brightness::light);
    // 0 falls back to light, and so does a value of the wrong type, like the string below.
    EXPECT_EQ(PlatformBrightness::fromColorScheme(0u), Brightness::light);
    EXPECT_EQ(PlatformBrightness::fromColorScheme(QVariant::fromValue(QDBusVariant(1u))), Brightness::dark);
    EXPECT_EQ(PlatformBrightness::fromColorScheme(QString("dark")), Brightness::light);
}

TEST(PlatformBrightnessTest, FakePortalTurnsAWindowDarkAndBack) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok()) << "dbus-daemon must be installed";
    QDBusConnection service = bus.connect("portal");
    FakePortal portal;
    portal.scheme = 2;
    // ExportAllSignals is what carries an emitted SettingChanged onto the bus; with the slots
    // alone the client could read the scheme but would not hear of changes.
    ASSERT_TRUE(service.registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(service.registerService("org.freedesktop.portal.Desktop"));

    PlatformBrightness platform(bus.connect("client"));
    // The spy can be attached after construction because the reply arrives only once the event
    // loop runs inside wait.
    QSignalSpy resolved(&platform, &PlatformBrightness::resolved);
    ASSERT_TRUE(resolved.wait(5000));
    EXPECT_EQ(platform.brightness(), Brightness::light);

    QWidget window;
    auto* a = new QWidget(&window);
    auto* b = new QWidget(a);
    WindowTheme theme(&window, &platform, InterfaceTheme::systemPreference);
    int repaintsA = 0, repaintsB = 0;
    QuillaneTheme::depend(a, [&] { ++repaintsA; });
    QuillaneTheme::depend(b, [&] { ++repaintsB; });
    // The theme is attached to the window, yet b, two levels down, resolves it too.
    EXPECT_FALSE(QuillaneTheme::of(b).isDark());

    QSignalSpy changed(&platform, &PlatformBrightness::brightnessChanged);
    // The stored value and the signal's payload agree, so a client that reads again and one that
    // trusts the payload both see dark.
    portal.scheme = 1;
    emit portal.SettingChanged("org.freedesktop.appearance", "color-scheme", QDBusVariant(1u));
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_TRUE(QuillaneTheme::of(b).isDark());
    // Exactly one call per change: registering with depend does not count as a repaint, and b
    // being nested in a does not add a second.
    EXPECT_EQ(repaintsA, 1);
    EXPECT_EQ(repaintsB, 1);
    // Another group's setting changes nothing.
    emit portal.SettingChanged("org.freedesktop.other", "color-scheme", QDBusVariant(0u));
    emit portal.SettingChanged("org.freedesktop.appearance", "color-scheme", QDBusVariant(0u));
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_FALSE(QuillaneTheme::of(b).isDark());
    EXPECT_EQ(repaintsA, 2);
    // A fixed setting ignores the platform.
    theme.setSetting(InterfaceTheme::blackout);
    // The platform is light at this point, so opaque black can only come from the fixed setting,
    // and it applies without waiting for the event loop.
    EXPECT_EQ(QuillaneTheme::of(b).colorScheme().background.rgba(), 0xFF000000u);
}

TEST(PlatformBrightnessTest, FallsBackToReadWhenReadOneIsMissing) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok()) << "dbus-daemon must be installed";
    QDBusConnection service = bus.connect("old-portal");
    OldPortal portal;
    ASSERT_TRUE(service.registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.portal.Desktop"));
    PlatformBrightness platform(bus.connect("old-client"));
    QSignalSpy resolved(&platform, &PlatformBrightness::resolved);
    ASSERT_TRUE(resolved.wait(5000));
    // Dark is the telling answer here: light is also the fallback, so it would not show that
    // Read's reply was used.
    EXPECT_EQ(platform.brightness(), Brightness::dark);
}

TEST(PlatformBrightnessTest, WithoutAPortalTheThemeIsLight) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok()) << "dbus-daemon must be installed";
    PlatformBrightness platform(bus.connect("lonely"));
    QSignalSpy resolved(&platform, &PlatformBrightness::resolved);
    // A failed query must still emit resolved, otherwise anything waiting for the first answer
    // would hang.
    ASSERT_TRUE(resolved.wait(5000));
    EXPECT_EQ(platform.brightness(), Brightness::light);
    // No bus at all: light at once.
    PlatformBrightness none(QDBusConnection(QStringLiteral("not-connected")));
    // Resolution happens during construction here, too early for a spy to catch, so the state is
    // queried instead.
    EXPECT_TRUE(none.isResolved());
    EXPECT_EQ(none.brightness(), Brightness::light);
}

}  // namespace
}  // namespace zyn

#include "platform_brightness_test.moc"
