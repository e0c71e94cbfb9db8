// The installation's anonymous id in the server engine's preferences and across the IPC.
#include "ui/quillane/business_logic/analytics/analytics_repository.h"

#include "ui/quillane/ipc/tests/ipc_test_support.h"
#include "ui/quillane/ipc/ipc_exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

namespace quillane::testing {
namespace {

class AnonymousIdTest : public IpcFixture {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("prefs/preferences.json"));
    std::shared_ptr<JsonFilePreferencesStore> preferences = std::make_shared<JsonFilePreferencesStore>(path);
    std::shared_ptr<SharedPreferencesAnalyticsRepository> repository =
        std::make_shared<SharedPreferencesAnalyticsRepository>(preferences);
};

// The file removed with its folder under the running helper: the values held are written back;
// a file that is there is left alone.
TEST_F(AnonymousIdTest, TheFileRemovedWithItsFolderIsWrittenBackFromTheValuesHeld) {
    const QString first = await(repository->anonymousId());
    ASSERT_TRUE(QDir(QFileInfo(path).absolutePath()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    preferences->writeBack();
    EXPECT_EQ(JsonFilePreferencesStore(path).getString(kAnalyticsAnonymousIdKey), first);
    JsonFilePreferencesStore other(path);
    other.setString(kAnalyticsAnonymousIdKey, QStringLiteral("another"));
    preferences->writeBack();
    EXPECT_EQ(JsonFilePreferencesStore(path).getString(kAnalyticsAnonymousIdKey), QStringLiteral("another"));
}

TEST_F(AnonymousIdTest, MadeOnFirstRequestKeptUntilClearedThenMadeAnew) {
    EXPECT_FALSE(preferences->getString(kAnalyticsAnonymousIdKey));
    const QString first = await(repository->anonymousId());
    const QUuid uuid(first);
    EXPECT_FALSE(uuid.isNull());
    EXPECT_EQ(uuid.version(), QUuid::Random);
    EXPECT_EQ(preferences->getString(QStringLiteral("analyticsAnonymousId")), first);
    EXPECT_EQ(await(repository->anonymousId()), first);

    // A restart reads the same id from the private file.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    EXPECT_EQ(QFile(path).permissions() & ~ownerOnly, QFileDevice::Permissions());
    SharedPreferencesAnalyticsRepository restarted(std::make_shared<JsonFilePreferencesStore>(path));
    EXPECT_EQ(await(restarted.anonymousId()), first);

    await(repository->clear());
    EXPECT_FALSE(preferences->getString(kAnalyticsAnonymousIdKey));
    const QString second = await(repository->anonymousId());
    EXPECT_NE(second, first);
    EXPECT_EQ(await(SharedPreferencesAnalyticsRepository(std::make_shared<JsonFilePreferencesStore>(path)).anonymousId()), second);
}

TEST_F(AnonymousIdTest, AnUnreadableFileStartsOverAndIsReplacedSoundly) {
    {
        QFile file(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"analyticsAnonymousId\": ");
    }
    JsonFilePreferencesStore broken(path);
    EXPECT_FALSE(broken.getString(kAnalyticsAnonymousIdKey));
    broken.setString(kAnalyticsAnonymousIdKey, QStringLiteral("id-1"));
    EXPECT_EQ(JsonFilePreferencesStore(path).getString(kAnalyticsAnonymousIdKey), QStringLiteral("id-1"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("preferences.json")});
}

TEST_F(AnonymousIdTest, ClientEnginesShareTheIdTheServerEngineMakes) {
    IpcAnalyticsRepositoryHandler handler(*server_, repository);
    IpcAnalyticsRepository window(startClient());
    IpcAnalyticsRepository quickCommand(startClient());

    // Asked first by a client engine: the server engine makes the id for that request.
    const QString id = await(window.anonymousId());
    EXPECT_EQ(preferences->getString(kAnalyticsAnonymousIdKey), id);
    EXPECT_EQ(await(repository->anonymousId()), id);
    EXPECT_EQ(await(quickCommand.anonymousId()), id);

    await(quickCommand.clear());
    EXPECT_FALSE(preferences->getString(kAnalyticsAnonymousIdKey));
    const QString next = await(window.anonymousId());
    EXPECT_NE(next, id);
    EXPECT_EQ(await(repository->anonymousId()), next);

    // A method the handler does not know is answered with null, and changes nothing.
    ClientMethodChannel raw(startClient(), kAnalyticsRepositoryChannel);
    EXPECT_TRUE(await(raw.invokeMethod(QStringLiteral("forget"))).is_null());
    EXPECT_EQ(await(repository->anonymousId()), next);
}

}  // namespace
}  // namespace quillane::testing
