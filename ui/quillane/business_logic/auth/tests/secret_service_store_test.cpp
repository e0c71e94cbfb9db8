// The secrets in a real Secret Service: gnome-keyring's daemon on a private session bus, its
// keyrings in a folder of the test's own, unlocked at its start.
#include "ui/quillane/business_logic/auth/secret_service_store.h"
#include "ui/quillane/business_logic/notifications/testing/keyring_daemon.h"
#include "ui/quillane/business_logic/notifications/testing/notification_server_stand_in.h"

#include "kit/async/completer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace quillane {
namespace {

// The text "secret-part" is what the first test looks for in the keyring's bytes on disk, so the
// two must change together.
constexpr const char* kToken = R"({"token":"eyJhbGciOi.secret-part","userId":"u-1"})";

// Polls until the condition holds, or gives false after ten seconds. The condition is tested
// before the clock, so one that already holds returns true without running any events.
bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Bus replies are delivered by the event loop; without this call a condition that waits
        // for one could not come true. The sleep after it keeps the loop from spinning while
        // nothing is pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Runs the event loop, bus replies included, until the task is done (at most ten seconds).
template <class T>
T onBus(QCoro::Task<T> task) {
    kit::Completer<T> result;
    // The lambda is called on the spot, so forwarding is the running task and the lambda object is
    // gone after this statement. That is why it captures nothing: captures would dangle once the
    // coroutine is suspended, while parameters are kept in its own frame.
    auto forwarding = [](QCoro::Task<T> inner, kit::Completer<T> out) -> QCoro::Task<> {
        try {
            // A task without a result has no value to pass on, so it needs a branch of its own
            // that is settled at compile time.
            if constexpr (std::is_void_v<T>) {
                co_await std::move(inner);
                out.complete();
            } else {
                out.complete(co_await std::move(inner));
            }
        } catch (...) {
            // Without this a failing task would leave the completer open, and the wait would run
            // its full ten seconds and report a missing answer instead of the real error.
            out.completeError(std::current_exception());
        }
    }(std::move(task), result);
    if (!waitFor([&] { return result.isCompleted(); })) throw kit::StateError(QStringLiteral("no answer on the bus"));
    return result.takeResult();
}

class SecretServiceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.ok()) << "dbus-daemon must be installed";
        ASSERT_TRUE(keyring.started()) << "gnome-keyring-daemon must be installed (scripts/install-deps)";
        // The second question is asked once the first has been answered with yes. Each poll opens
        // new connections, so the numbers in their names run up before a test begins.
        ASSERT_TRUE(waitFor([&] { return SecretServiceStore::answersOn(connect()) && testing::KeyringDaemon::ready(connect()); }))
            << "the keyring never got ready";
    }
    // A store as a helper start makes it: a new connection, the same fallback file.
    std::shared_ptr<SecretServiceStore> store() { return std::make_shared<SecretServiceStore>(connect(), file()); }
    // A new object on the same path at each call, so what a test reads comes from the disk and not
    // from what another store holds in memory.
    std::shared_ptr<FileSecretStore> file() { return std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("secrets.json"))); }
    // Qt knows a connection by its name and hands back the existing one when a name is used again.
    // The counter gives store1, store2 and so on, which keeps the connections apart.
    QDBusConnection connect() { return bus.connect(QStringLiteral("store%1").arg(++connections)); }
    // The items the keyring holds for `key`.
    int itemsFor(const QString& key) { return testing::KeyringDaemon::itemsFor(connect(), key); }

    // The bus comes before the keyring, which needs its address. Members are destroyed in reverse,
    // so the keyring goes while its bus still runs.
    testing::PrivateSessionBus bus;
    testing::KeyringDaemon keyring{bus.address()};
    QTemporaryDir dir;
    int connections = 0;
};

TEST_F(SecretServiceStoreTest, SecretsLiveInTheKeyringOneItemPerKeyAndNeverInClearOnDisk) {
    auto first = store();
    onBus(first->write(QStringLiteral("auth"), QString::fromUtf8(kToken)));
    EXPECT_TRUE(first->usesService());
    onBus(first->write(QStringLiteral("link"), QStringLiteral("https://example.com/sign-in?oobCode=é1")));
    // The added "2" makes this value differ from the first one, so the read below shows which of
    // the two writes survived.
    onBus(first->write(QStringLiteral("auth"), QString::fromUtf8(kToken) + QStringLiteral("2")));
    EXPECT_EQ(itemsFor(QStringLiteral("auth")), 1) << "a write replaces the key's item";

    // A new store on a new connection, so the values have to come from the keyring and not from
    // the first store's memory.
    auto restarted = store();
    EXPECT_EQ(onBus(restarted->read(QStringLiteral("auth"))), QString::fromUtf8(kToken) + QStringLiteral("2"));
    // The é and the query characters must come back unchanged, which a lossy text conversion would
    // break.
    EXPECT_EQ(onBus(restarted->read(QStringLiteral("link"))), QStringLiteral("https://example.com/sign-in?oobCode=é1"));
    EXPECT_EQ(onBus(restarted->read(QStringLiteral("other"))), std::nullopt);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("secrets.json")))) << "nothing went to the fallback file";
    EXPECT_FALSE(keyring.storedBytes().contains("secret-part")) << "the keyring on disk holds the token in clear";

    onBus(restarted->remove(QStringLiteral("auth")));
    // The second removal finds nothing and must still succeed; a failure would leave onBus as an
    // exception and fail the test.
    onBus(restarted->remove(QStringLiteral("auth")));
    EXPECT_EQ(onBus(store()->read(QStringLiteral("auth"))), std::nullopt);
    EXPECT_EQ(itemsFor(QStringLiteral("auth")), 0);
    EXPECT_EQ(itemsFor(QStringLiteral("link")), 1);
}

TEST_F(SecretServiceStoreTest, ASecretKeptInTheFileBeforeMovesIntoTheKeyringWhenRead) {
    onBus(file()->write(QStringLiteral("auth"), QString::fromUtf8(kToken)));
    onBus(file()->write(QStringLiteral("link"), QStringLiteral("old link")));
    auto secrets = store();
    EXPECT_EQ(onBus(secrets->read(QStringLiteral("auth"))), QString::fromUtf8(kToken));
    EXPECT_EQ(onBus(file()->read(QStringLiteral("auth"))), std::nullopt) << "the file's copy is gone";
    EXPECT_EQ(itemsFor(QStringLiteral("auth")), 1);
    // The file no longer has the secret, so a new store can find it in the keyring alone.
    EXPECT_EQ(onBus(store()->read(QStringLiteral("auth"))), QString::fromUtf8(kToken));
    // A removal clears the file's copy too, so an old link cannot come back.
    onBus(secrets->remove(QStringLiteral("link")));
    EXPECT_EQ(onBus(file()->read(QStringLiteral("link"))), std::nullopt);
    EXPECT_EQ(onBus(store()->read(QStringLiteral("link"))), std::nullopt);
}

TEST_F(SecretServiceStoreTest, WithTheDefaultCollectionLockedThePrivateFileKeepsTheSecrets) {
    // Lock takes object paths, so the alias "default" is first resolved to the path of the
    // collection behind it.
    QDBusMessage alias = QDBusMessage::createMethodCall(SecretServiceStore::kService, QStringLiteral("/org/freedesktop/secrets"),
                                                        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    alias.setArguments({QStringLiteral("default")});
    const QDBusObjectPath collection = connect().call(alias).arguments().value(0).value<QDBusObjectPath>();
    QDBusMessage lock = QDBusMessage::createMethodCall(SecretServiceStore::kService, QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    // The list is wrapped as one typed value so that it travels as an array of object paths, the
    // type Lock expects.
    lock.setArguments({QVariant::fromValue(QList<QDBusObjectPath>{collection})});
    // If the lock had failed, the write below could still reach the keyring and the test would say
    // nothing about the fallback.
    ASSERT_EQ(connect().call(lock).type(), QDBusMessage::ReplyMessage);

    auto secrets = store();
    onBus(secrets->write(QStringLiteral("auth"), QString::fromUtf8(kToken)));
    EXPECT_FALSE(secrets->usesService());
    EXPECT_EQ(onBus(file()->read(QStringLiteral("auth"))), QString::fromUtf8(kToken));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QStringLiteral("secrets.json"))).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries. What is left, 0600, is read and
    // write for the owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The store a helper start makes: the keyring's while its daemon answers on the bus, each start
// reading what the one before stored.
TEST_F(SecretServiceStoreTest, EachStartOfTheMachinesStoreReadsTheKeyringAndASignOutEmptiesIt) {
    const QString fallback = dir.filePath(QStringLiteral("secrets.json"));
    auto first = createSecretStore(fallback, connect());
    // The factory returns a common base, so the cast is how the test learns which kind of store
    // was chosen.
    ASSERT_NE(std::dynamic_pointer_cast<SecretServiceStore>(first), nullptr) << "the keyring runs, so its store is chosen";
    onBus(first->write(QStringLiteral("auth"), QString::fromUtf8(kToken)));
    auto second = createSecretStore(fallback, connect());
    EXPECT_EQ(onBus(second->read(QStringLiteral("auth"))), QString::fromUtf8(kToken));
    onBus(second->remove(QStringLiteral("auth")));
    EXPECT_EQ(onBus(createSecretStore(fallback, connect())->read(QStringLiteral("auth"))), std::nullopt);
    EXPECT_EQ(itemsFor(QStringLiteral("auth")), 0);
    EXPECT_FALSE(QFile::exists(fallback));
}

// With no Secret Service on the bus every start keeps the secrets in the private file (0600).
TEST(SecretServiceAbsentTest, WithoutTheServiceEachStartKeepsTheSecretsInThePrivateFile) {
    testing::PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    QTemporaryDir dir;
    const QString fallback = dir.filePath(QStringLiteral("secrets.json"));
    auto first = createSecretStore(fallback, bus.connect(QStringLiteral("first-start")));
    // The same factory call as with the keyring running; the one difference is that nothing
    // answers for the service on this bus.
    ASSERT_NE(std::dynamic_pointer_cast<FileSecretStore>(first), nullptr);
    onBus(first->write(QStringLiteral("auth"), QString::fromUtf8(kToken)));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fallback).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    auto second = createSecretStore(fallback, bus.connect(QStringLiteral("second-start")));
    EXPECT_EQ(onBus(second->read(QStringLiteral("auth"))), QString::fromUtf8(kToken));
    onBus(second->remove(QStringLiteral("auth")));
    // A third store reads after the removal, so the secret must be gone from the file and not just
    // from the second store.
    EXPECT_EQ(onBus(createSecretStore(fallback, bus.connect(QStringLiteral("third-start")))->read(QStringLiteral("auth"))), std::nullopt);
}

TEST(SecretServiceAbsentTest, ABusWithoutTheServiceIsNotAskedToStartOne) {
    testing::PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    // The bus could start gnome-keyring on demand from its service file; asking whether the
    // service runs must not.
    EXPECT_FALSE(SecretServiceStore::answersOn(bus.connect(QStringLiteral("probe"))));
    // Asked again because a first question that had started the daemon would show up here as a
    // yes.
    EXPECT_FALSE(SecretServiceStore::answersOn(bus.connect(QStringLiteral("probe-again"))));
}

}  // namespace
}  // namespace quillane
