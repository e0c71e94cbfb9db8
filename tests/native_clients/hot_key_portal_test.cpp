// Global hot keys where no X server takes key grabs (a Wayland session; here the offscreen
// platform): the native-extension plug-in binds them through the desktop portal's global
// shortcuts, played on a private session bus by a stand-in that answers as the portal does (a
// method reply with a request handle, then the request's Response signal).
#include "plugins/engine_context/engine_context_plugin.h"
#include "plugins/zyn_native_extensions/portal_shortcuts.h"
#include "plugins/zyn_native_extensions/zyn_native_extensions_plugin.h"
#include "ui/quillane/business_logic/notifications/testing/notification_server_stand_in.h"
#include "ui/zyn_hot_key/hot_key.h"

#include "kit/async/wait.h"
#include "kit/engine/engine_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>

#include <chrono>
#include <memory>
#include <thread>

namespace native_clients {
namespace {

// The low part, 0x2C, is the usage that the trigger table at the end lists as "space".
constexpr std::int64_t kSpace = 0x7002C;

// Tests the condition before the clock, so one that already holds succeeds even with a limit of 0.
// Each round handles Qt's events, through which the D-Bus traffic moves on. The steady clock keeps
// the limit right when the system time is changed.
bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending, so this pause keeps the loop from
        // using a whole processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Drives a task from plain test code: events run until it is ready, then its result is taken. A
// task that is not ready after waitUntil's default of 10 seconds throws, so a lost reply fails the
// test instead of hanging it.
template <class T>
T run(QCoro::Task<T> task) {
    waitUntil([&] { return task.isReady(); });
    if (!task.isReady()) throw kit::StateError(QStringLiteral("The task did not end"));
    return kit::runPostedUntilDone(std::move(task));
}

// The portal's GlobalShortcuts: CreateSession, BindShortcuts (each answered with a request
// handle, then its Response), the sessions' Close, the "version" property; Activated on demand.
class GlobalShortcutsStandIn final : public QDBusVirtualObject {
public:
    // One shortcut from a BindShortcuts call together with its session's path, so that a test can
    // send an activation for exactly that pair.
    struct Bound {
        QString session;
        QString id;
        QVariantMap properties;
    };

    explicit GlobalShortcutsStandIn(QDBusConnection bus) : bus_(std::move(bus)) {
        // SubPath brings calls on the session objects below this path to the same handleMessage.
        // The object is registered before the name, so a client that sees the name appear can call
        // at once; if the object fails, the name is not claimed.
        registered_ = bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), this, QDBusConnection::SubPath) &&
                      bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~GlobalShortcutsStandIn() override {
        // Giving up the name is what makes the portal absent for an engine created later, which
        // the last portal case relies on.
        bus_.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"), QDBusConnection::UnregisterTree);
    }
    bool registered() const { return registered_; }

    // The answer every BindShortcuts gets: 0 bound, 1 cancelled by the user, 2 failed.
    uint bindResponse = 0;
    // Filled before the answer is sent and whatever bindResponse says, so a test of a refusal can
    // still see that the request was made.
    std::vector<Bound> bound;
    // Session paths in the order of their Close calls; a session closed twice would appear twice.
    std::vector<QString> closed;

    // Sends what the portal emits when a bound key is pressed. The session and id are not checked
    // against bound, which lets a test send activations that belong to no key here.
    void activate(const QString& session, const QString& id) {
        QDBusMessage activated = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
        // The argument types form the signal's signature: an object path, a string, a 64-bit
        // unsigned time and a map. A plain string for the session would be another signature, and
        // a receiver that expects the path would not match it.
        activated << QVariant::fromValue(QDBusObjectPath(session)) << id << QVariant::fromValue(qulonglong(1234)) << QVariantMap();
        bus_.send(activated);
    }

    QString introspect(const QString&) const override { return {}; }

    // Returning true means that a reply was sent from here. Returning false leaves the message to
    // QtDBus, which answers the caller with an error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Get")) {
            if (message.arguments().value(0).toString() != QLatin1String("org.freedesktop.portal.GlobalShortcuts")) return false;
            // Get returns its value inside a variant, hence the QDBusVariant. The interface is
            // checked above but the property's name is not, so each property reads as 1.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            return true;
        }
        if (message.interface() == QLatin1String("org.freedesktop.portal.Session") && member == QLatin1String("Close")) {
            // Close is called on the session object itself, so the message's path names the
            // session.
            closed.push_back(message.path());
            connection.send(message.createReply());
            return true;
        }
        if (member == QLatin1String("CreateSession")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(0));
            // The path is made from the caller's name and its token: ":1.7" with the token "abc"
            // gives a path that ends in session/1_7/abc. Two callers with the same token still get
            // different sessions.
            const QString session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                                        .arg(sender(message), options.value(QStringLiteral("session_handle_token")).toString());
            answer(message, connection, options, 0, {{QStringLiteral("session_handle"), session}});
            return true;
        }
        if (member == QLatin1String("BindShortcuts")) {
            const QList<QVariant> arguments = message.arguments();
            const QString session = qdbus_cast<QDBusObjectPath>(arguments.value(0)).path();
            // The const matters: on a const QDBusArgument, beginArray and beginStructure read,
            // while the non-const overloads write.
            const QDBusArgument shortcuts = arguments.value(1).value<QDBusArgument>();
            shortcuts.beginArray();
            while (!shortcuts.atEnd()) {
                Bound entry;
                entry.session = session;
                shortcuts.beginStructure();
                // Each element is a structure of an id and a property map, and the fields have to
                // be read in that order.
                shortcuts >> entry.id >> entry.properties;
                shortcuts.endStructure();
                bound.push_back(entry);
            }
            shortcuts.endArray();
            // The options are the fourth argument, after the session, the shortcuts and the parent
            // window, which is not used here. CreateSession has its options as the first argument.
            answer(message, connection, qdbus_cast<QVariantMap>(arguments.value(3)), bindResponse, {});
            return true;
        }
        return false;
    }

private:
    // Turns the caller's unique name into a path element, ":1.42" into "1_42", since a D-Bus path
    // may hold neither a colon nor a dot. For a received message, service() is the sender.
    static QString sender(const QDBusMessage& message) {
        QString name = message.service();
        name.remove(0, 1);
        name.replace(QLatin1Char('.'), QLatin1Char('_'));
        return name;
    }
    // The request handle at once, the Response after it, as the portal does.
    void answer(const QDBusMessage& message, const QDBusConnection& connection, const QVariantMap& options, uint response, QVariantMap results) {
        // The caller picked the token, so it can work out this path and listen on it before it
        // calls. That way it does not miss a Response that comes right behind the reply.
        const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                    .arg(sender(message), options.value(QStringLiteral("handle_token")).toString());
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage signal = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << results;
        connection.send(signal);
    }

    QDBusConnection bus_;
    bool registered_ = false;
};

// One private session bus for the whole program: the process's session bus connection is made
// once, on it.
class HotKeyPortalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bus_ = new quillane::testing::PrivateSessionBus(quillane::testing::PrivateSessionBus::InEnvironment::yes);
    }
    static void TearDownTestSuite() {
        delete bus_;
        bus_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(bus_->ok()) << "dbus-daemon must be installed";
        ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb")) << "this test is about sessions without X11";
    }
    void TearDown() override {
        // The engine goes while portal_ still exists, so a session it closes on its way out still
        // has a receiver. portal_ is destroyed later, with the fixture.
        engine_.reset();
        QCoreApplication::processEvents();
    }
    void startPortal() {
        portal_ = std::make_unique<GlobalShortcutsStandIn>(bus_->connect(QStringLiteral("portal")));
        ASSERT_TRUE(portal_->registered());
    }
    // An engine with the two plug-ins the window shell registers.
    kit::EngineInstance& engine() {
        // On a second call the new engine is built first, then the assignment destroys the old
        // one, so a reference from the earlier call must not be used any more.
        engine_ = std::make_unique<kit::EngineInstance>();
        auto engineContext = engine_->registrarForPlugin("engine_context");
        quillane::plugins::EngineContextPlugin::registerWithRegistrar(engineContext);
        auto extensions = engine_->registrarForPlugin("zyn_native_extensions");
        quillane::plugins::ZynNativeExtensionsPlugin::registerWithRegistrar(extensions);
        engine_->launch();
        return *engine_;
    }

    static quillane::testing::PrivateSessionBus* bus_;
    std::unique_ptr<GlobalShortcutsStandIn> portal_;
    std::unique_ptr<kit::EngineInstance> engine_;
};
quillane::testing::PrivateSessionBus* HotKeyPortalTest::bus_ = nullptr;

TEST_F(HotKeyPortalTest, ThePortalBindsTheKeyWithItsTriggerAndDescriptionAndItsActivationPresses) {
    startPortal();
    kit::EngineInstance& windowEngine = engine();
    EXPECT_EQ(run(zyn::HotKey::support(windowEngine)), QStringLiteral("portal"));
    int pressed = 0;
    // The two flags that are set come out as ALT and SHIFT in the trigger checked below. The last
    // argument is the text that the portal receives as the description.
    auto hotKey = run(zyn::HotKey::create(windowEngine, {kSpace, true, true, false, false}, [&] { ++pressed; }, QStringLiteral("Open the quick command")));
    ASSERT_NE(hotKey, nullptr);
    ASSERT_EQ(portal_->bound.size(), 1u);
    // A reference into the vector, valid as long as no further BindShortcuts call adds an entry.
    const auto& bound = portal_->bound[0];
    EXPECT_EQ(bound.properties.value(QStringLiteral("preferred_trigger")).toString(), QStringLiteral("ALT+SHIFT+space"));
    EXPECT_EQ(bound.properties.value(QStringLiteral("description")).toString(), QStringLiteral("Open the quick command"));

    portal_->activate(bound.session, bound.id);
    EXPECT_TRUE(waitUntil([&] { return pressed == 1; }));
    // Another session's shortcut, or another id in this session, is no press of this key.
    portal_->activate(QStringLiteral("/org/freedesktop/portal/desktop/session/other/x"), bound.id);
    portal_->activate(bound.session, QStringLiteral("hot-key-999"));
    // The genuine activation is sent last on purpose. D-Bus keeps the order of one sender's
    // messages, so when pressed reaches 2 the two foreign signals have already been delivered and
    // were not counted.
    portal_->activate(bound.session, bound.id);
    EXPECT_TRUE(waitUntil([&] { return pressed == 2; }));
    // Here the timeout is the good outcome: 300 ms pass without a third press.
    waitUntil([&] { return pressed > 2; }, 300);
    EXPECT_EQ(pressed, 2);

    // The engine's end closes the portal session.
    engine_.reset();
    EXPECT_TRUE(waitUntil([&] { return !portal_->closed.empty(); }));
    // Comparing the whole vector also shows that the session was closed once and that no other
    // session was.
    EXPECT_EQ(portal_->closed, std::vector<QString>{bound.session});
}

TEST_F(HotKeyPortalTest, AKeyThePortalRefusesOrNoPortalAtAllGivesNoHotKey) {
    startPortal();
    portal_->bindResponse = 1;  // the user cancelled the desktop's dialog
    kit::EngineInstance& refusing = engine();
    EXPECT_EQ(run(zyn::HotKey::create(refusing, {kSpace, true, true, false, false}, [] {})), nullptr);
    // The request did reach the portal, so the null above comes from its refusal and not from a
    // portal that was not found.
    ASSERT_EQ(portal_->bound.size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return portal_->closed.size() == 1; })) << "the refused key's session is closed";

    // The portal goes before the next engine is made, so that engine starts on a bus where nobody
    // owns the portal's name.
    portal_.reset();
    kit::EngineInstance& alone = engine();
    EXPECT_EQ(run(zyn::HotKey::support(alone)), QStringLiteral("none"));
    EXPECT_EQ(run(zyn::HotKey::create(alone, {kSpace, true, true, false, false}, [] {})), nullptr);
}

TEST(PortalShortcutsTest, TriggersAreNamedAsThePortalNamesThem) {
    using quillane::plugins::PortalShortcuts;
    // The flags are in the order in which triggerFor takes them. Note the names: meta yields CTRL
    // and control yields LOGO, so 0x04 with meta is "CTRL+a", and 0x1D with shift and control is
    // "SHIFT+LOGO+z".
    struct Case {
        std::uint32_t usage;
        bool alt, shift, meta, control;
        const char* expected;
    };
    // The rows cover the ends of the ranges: a and z, F1 and F12, and the digits, where "1" is
    // 0x1E but "0" comes last at 0x27. The last row is a key without a trigger name: the result is
    // empty even though alt is set, not a lone "ALT+".
    const Case cases[] = {
        {0x2C, true, true, false, false, "ALT+SHIFT+space"}, {0x04, false, false, true, false, "CTRL+a"},
        {0x1D, false, true, false, true, "SHIFT+LOGO+z"},    {0x1E, true, false, false, false, "ALT+1"},
        {0x27, false, false, true, false, "CTRL+0"},         {0x3A, false, false, false, false, "F1"},
        {0x45, true, false, false, false, "ALT+F12"},        {0x28, false, false, true, false, "CTRL+Return"},
        {0x64, true, false, false, false, ""},
    };
    // A failure prints the usage in decimal, so 0x64 appears as 100.
    for (const Case& c : cases)
        EXPECT_EQ(PortalShortcuts::triggerFor(c.usage, c.alt, c.shift, c.meta, c.control), QString::fromLatin1(c.expected)) << c.usage;
}

}  // namespace
}  // namespace native_clients
