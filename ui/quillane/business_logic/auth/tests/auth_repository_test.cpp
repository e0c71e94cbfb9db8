// The sign-in repository over the IPC: the address in the preferences, the link only in the
// secret store.
#include "ui/quillane/business_logic/auth/auth_repository.h"
#include "ui/quillane/business_logic/auth/secret_store.h"

#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

namespace quillane {
namespace {

// Runs the repository on the server side of the fixture's IPC, over an in-memory preferences store
// and a secret file in a temporary folder. Tests talk to it through a client, while the members
// here let them look behind it.
class AuthRepositoryTest : public testing::IpcFixture {
protected:
    // Members are built top to bottom: the secret file's path comes from this folder, the
    // repository takes both stores, and the handler takes the repository, so this order has to
    // stay.
    QTemporaryDir dir;
    std::shared_ptr<testing::MemoryPreferencesStore> store = std::make_shared<testing::MemoryPreferencesStore>();
    std::shared_ptr<SecretStore> secrets = std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("secrets.json")));
    // Counts the runs of the callback given to the repository, which is how a test sees that a
    // reset was asked for.
    int resets = 0;
    std::shared_ptr<AuthRepository> repository = std::make_shared<ZynAuthRepository>(
        [this] { ++resets; }, std::make_shared<StreamingPreferences>(store), secrets);
    IpcAuthRepositoryHandler handler{*server_, repository};
};

TEST_F(AuthRepositoryTest, TheLinkLivesInTheSecretStoreAndSignOutForgetsEverything) {
    IpcAuthRepository client(startClient());
    await(client.setLoginEmail(QStringLiteral("a@example.com")));
    await(client.setLoginLink(QStringLiteral("http://127.0.0.1/sign-in/email-link?code=secret")));
    // Put straight into the store, not through the repository, to show below that emptying clears
    // foreign keys too and not just the login address.
    store->values.insert(QStringLiteral("other"), QStringLiteral("x"));
    EXPECT_EQ(await(client.getLoginEmail()), QStringLiteral("a@example.com"));
    EXPECT_EQ(await(client.getLoginLink()), QStringLiteral("http://127.0.0.1/sign-in/email-link?code=secret"));
    // The preferences never hold the link.
    for (const QString& value : store->values) EXPECT_FALSE(value.contains(QStringLiteral("code=secret")));

    await(client.removeLoginLink());
    EXPECT_EQ(await(client.getLoginLink()), std::nullopt);
    // A link is stored again because the one before was just removed; without it the check after
    // emptying would pass with nothing to remove.
    await(client.setLoginLink(QStringLiteral("http://127.0.0.1/sign-in/email-link?code=again")));

    await(client.emptyDatabase());
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(store->values.isEmpty());
    EXPECT_EQ(await(client.getLoginLink()), std::nullopt);
    EXPECT_EQ(await(client.getLoginEmail()), std::nullopt);

    // Bypasses the typed client to see the raw answers: an unknown method answers null instead of
    // failing, and a setter answers true.
    ClientMethodChannel raw(startClient(), kAuthRepositoryChannel);
    EXPECT_TRUE(await(raw.invokeMethod(QStringLiteral("nope"))).is_null());
    EXPECT_EQ(*await(raw.invokeMethod(QStringLiteral("setLoginEmail"), IpcValue(std::string("b@example.com")))).as_bool(), true);
}

TEST_F(AuthRepositoryTest, AFailedStoreReachesTheCaller) {
    IpcAuthRepository client(startClient());
    store->failing = true;
    // The store fails on the server side, and the client sees that as a RemoteException, so a
    // failed save is not taken for a finished one.
    EXPECT_THROW(await(client.setLoginEmail(QStringLiteral("a@example.com"))), RemoteException);
}

}  // namespace
}  // namespace quillane
