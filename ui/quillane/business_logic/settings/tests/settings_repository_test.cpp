// The installation's settings in the server engine and in two windows.
#include "ui/quillane/business_logic/settings/settings_repository.h"

#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quillane {
namespace {

// Runs the real repository in the server engine and gives each test window proxies that talk to it
// over IPC. The store is the test's choice: memory where the entries themselves are inspected, a
// JSON file where persistence or a failing write matters.
class SettingsRepositoryTest : public testing::IpcFixture {
protected:
    // Stacks the layers from the store upwards and serves the top one on server_. The returned
    // repository is the same object the handler uses, so a test can compare the server's own value
    // with what the windows see.
    std::shared_ptr<LocalSettingsRepository> serve(std::shared_ptr<PreferencesStore> store) {
        auto repository = std::make_shared<LocalSettingsRepository>(std::make_shared<LocalSettings>(std::make_shared<StreamingPreferences>(store)));
        handler_ = std::make_shared<IpcSettingsRepositoryHandler>(*server_, repository);
        return repository;
    }
    // Needs serve() to have run, since initialize() is awaited against the handler. Once it
    // returns, a test can read the proxy's plain getters without pumping first.
    std::shared_ptr<IpcSettingsRepository> window() {
        auto proxy = std::make_shared<IpcSettingsRepository>(startClient());
        await(proxy->initialize());
        return proxy;
    }

    // Kept in the fixture so that the serving side outlives serve() and goes on answering for the
    // rest of the test.
    std::shared_ptr<IpcSettingsRepositoryHandler> handler_;
};

TEST_F(SettingsRepositoryTest, AFreshInstallationReadsTheDefaults) {
    auto store = std::make_shared<testing::MemoryPreferencesStore>();
    const auto server = serve(store);
    const auto proxy = window();
    EXPECT_EQ(proxy->platform(), "macos");
    EXPECT_EQ(proxy->inboxOrderingOption(), OrderingOption::none);
    EXPECT_EQ(proxy->todayOrderingOption(), OrderingOption::groupByDueDate);
    EXPECT_EQ(proxy->allTasksOrderingOption(), OrderingOption::none);
    EXPECT_TRUE(proxy->showCoverImage());
    EXPECT_TRUE(await(proxy->getDoNotShowAgainDialogs()).empty());
    // The default device id is never written back, so each load makes a new one.
    EXPECT_NE(LocalSettings(std::make_shared<StreamingPreferences>(store)).deviceUuid.getValue(),
              LocalSettings(std::make_shared<StreamingPreferences>(store)).deviceUuid.getValue());
    EXPECT_TRUE(store->values.isEmpty());
}

TEST_F(SettingsRepositoryTest, AnOrderingChangeInOneWindowReachesTheOtherAndTheFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.json"));
    const auto server = serve(std::make_shared<JsonFilePreferencesStore>(file));
    const auto first = window();
    const auto second = window();
    await(first->updateTodayOrderingOption(OrderingOption::groupByLabel));
    EXPECT_EQ(first->todayOrderingOption(), OrderingOption::groupByLabel);
    // The await above covers only the first window's own call. The second window learns of the
    // change by broadcast, which needs the event loop to run.
    pump();
    EXPECT_EQ(second->todayOrderingOption(), OrderingOption::groupByLabel);
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The value is encoded twice: the option becomes the JSON text "groupByLabel" with its quotes,
    // and that text is then stored as a string in the file's object, which escapes them.
    EXPECT_TRUE(stored.readAll().contains(R"("today_ordering_option":"\"groupByLabel\"")"));
    // A restarted helper reads it back.
    EXPECT_EQ(LocalSettings(std::make_shared<StreamingPreferences>(std::make_shared<JsonFilePreferencesStore>(file)))
                  .todayOrderingOption.getValue(),
              OrderingOption::groupByLabel);

    // talkTutorial is added twice, yet the set read through the other window holds two entries.
    await(second->addDoNotShowAgainDialog(DoNotShowAgainDialogType::talkTutorial));
    await(second->addDoNotShowAgainDialog(DoNotShowAgainDialogType::deleteTaskConfirmation));
    await(second->addDoNotShowAgainDialog(DoNotShowAgainDialogType::talkTutorial));
    EXPECT_EQ(await(first->getDoNotShowAgainDialogs()),
              (DialogSet{DoNotShowAgainDialogType::talkTutorial, DoNotShowAgainDialogType::deleteTaskConfirmation}));

    await(first->updateShowCoverImage(false));
    // clear() resets only part of the settings. The platform becomes empty and today's ordering
    // falls back from groupByLabel to groupByDueDate, while the cover image choice and the two
    // dismissed dialogs survive.
    await(first->clear());
    pump();
    EXPECT_EQ(second->platform(), "");
    EXPECT_EQ(second->todayOrderingOption(), OrderingOption::groupByDueDate);
    EXPECT_FALSE(second->showCoverImage());
    EXPECT_EQ(await(second->getDoNotShowAgainDialogs()).size(), 2u);
}

TEST_F(SettingsRepositoryTest, AFailedWriteReachesTheWindowWhichKeepsTheOldValue) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.json"));
    const auto server = serve(std::make_shared<JsonFilePreferencesStore>(file));
    const auto first = window();
    const auto second = window();
    // The file can no longer be replaced (a directory stands in its place; root ignores modes).
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_THROW(await(first->updateInboxOrderingOption(OrderingOption::groupByList)), RemoteException);
    // Gives a mistaken broadcast of groupByList time to arrive, so that the checks below would
    // catch it.
    pump();
    EXPECT_EQ(first->inboxOrderingOption(), OrderingOption::none);
    EXPECT_EQ(second->inboxOrderingOption(), OrderingOption::none);
    EXPECT_EQ(server->inboxOrderingOption(), OrderingOption::none);
}

TEST_F(SettingsRepositoryTest, UnknownMethodsAndStreamsAreRefused) {
    const auto server = serve(std::make_shared<testing::MemoryPreferencesStore>());
    EngineContext& client = startClient();
    // A bare channel bypasses the proxy, which offers no way to send a made-up name.
    ClientMethodChannel raw(client, kSettingsRepositoryChannel);
    try {
        await(raw.invokeMethod(QStringLiteral("nope")));
        ADD_FAILURE() << "answered";
    } catch (const RemoteException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Cannot handle method call!"))) << e.message().toStdString();
    }
    std::vector<QString> errors;
    auto watching = raw.receiveBroadcastStream(QStringLiteral("watchNothing")).listen([](const IpcValue&) {}, [&](std::exception_ptr error) {
        errors.push_back(errorMessage(error));
    });
    pump();
    // Must be an ASSERT: with no error delivered, errors[0] below would read past the end of an
    // empty vector.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Cannot register event sink handler!")));
}

}  // namespace
}  // namespace quillane
