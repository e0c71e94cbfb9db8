// The account repository in the server engine and over the IPC.
#include "ui/quillane/business_logic/account/ipc_account_repository.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/database/testing/small_mount.h"

#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>


namespace quillane::testing {
namespace {

// Collects what a stream emits, in order, so a test can compare the whole history and not just the
// last value. The callback holds a pointer to this object, so a recorder must stay where it is
// once it listens. The values are declared first and therefore outlive the subscription on
// destruction.
template <class T>
struct Recorder {
    std::vector<T> values;
    kit::Subscription subscription;
    void listen(const kit::Stream<T>& stream) {
        subscription = stream.listen([this](const T& value) { values.push_back(value); });
    }
};

// Tests the repository over an in-memory store that the test can also read and write directly. A
// second repository over the same store shows what a restart would find. The store is declared
// before the repository because the repository's initializer uses it.
class AccountRepositoryTest : public IpcFixture {
protected:
    // A repository over the store, as a restarted server engine makes it.
    std::shared_ptr<ZynAccountRepository> repositoryOver(std::shared_ptr<MemoryPreferencesStore> preferences) {
        return std::make_shared<ZynAccountRepository>(AccountSharedPreferences(std::make_shared<StreamingPreferences>(preferences)));
    }

    // A repository whose every store fails.
    std::shared_ptr<ZynAccountRepository> unwritableRepository() {
        auto failing = std::make_shared<MemoryPreferencesStore>();
        // The flag sits on the store, so the repository itself is an ordinary one and the failures
        // arise where it writes.
        failing->failing = true;
        return repositoryOver(failing);
    }

    std::shared_ptr<MemoryPreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<ZynAccountRepository> repository = repositoryOver(store);
};

// All four settings are filled, so a field lost on the way to the store shows up as a difference.
const AccountSettings kDark{Appearance::dark, true, true, QStringLiteral("en")};

TEST_F(AccountRepositoryTest, NothingStoredReadsAsTheEmptyState) {
    EXPECT_EQ(repository->sequenceId(), 0);
    EXPECT_EQ(repository->accountIdOrNull(), std::nullopt);
    EXPECT_EQ(repository->accountSettings(), AccountSettings::defaults());
    EXPECT_EQ(repository->accountSettings().appearance, Appearance::systemPreference);
    EXPECT_FALSE(await(repository->getInitialSyncDone()));
    // The id has no default to fall back on: accountIdOrNull answers with nothing, while accountId
    // throws.
    try {
        (void)repository->accountId();
        ADD_FAILURE() << "an account id without one stored";
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), "Non-null account ID expected!");
    }
    Recorder<std::optional<AccountSettings>> settings;
    settings.listen(repository->watchAccountSettings());
    // The watch emits at once on listening, and it reports "nothing stored" as an empty value
    // where accountSettings() gives the defaults.
    EXPECT_EQ(settings.values, std::vector<std::optional<AccountSettings>>{std::nullopt});
}

TEST_F(AccountRepositoryTest, SettersReplaceOneFieldAndSurviveARestartBesideOtherPreferences) {
    // A value of another owner in the same store; account writes must leave it as it is.
    store->setString(QStringLiteral("analyticsAnonymousId"), QStringLiteral("anon"));
    repository->setAccountId(QStringLiteral("acc"));
    repository->setSequenceId(41);
    repository->setAccountSettings(kDark);
    // The repeated "b" is dropped and the first occurrence keeps its place, giving [b, a].
    await(repository->addDismissedBannerIds({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}));
    await(repository->updateInitialSyncDone(true));

    // Reads from the store alone, so a value that lived just in the first repository's memory
    // would be missing here.
    const auto restarted = repositoryOver(store);
    EXPECT_EQ(restarted->accountId(), "acc");
    EXPECT_EQ(restarted->sequenceId(), 41);
    EXPECT_EQ(restarted->accountSettings(), kDark);
    EXPECT_TRUE(await(restarted->getInitialSyncDone()));
    EXPECT_EQ(restarted->state().dismissedBannerIds, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(store->getString(QStringLiteral("analyticsAnonymousId")), QStringLiteral("anon"));
    // The account's state is one JSON text under a single key. The text is compared whole, so a
    // renamed field or a changed order fails here before it makes stored accounts unreadable.
    EXPECT_EQ(store->getString(kAccountPreferenceKey),
              QStringLiteral(R"({"sequenceId":41,"accountId":"acc","accountSettings":{"appearance":"dark",)"
                             R"("lastViewedListsEnabled":true,"soundEnabled":true,"talkLanguageCode":"en"},)"
                             R"("dismissedBannerIds":["b","a"],"initialSyncDone":true})"));
}

TEST_F(AccountRepositoryTest, WatchesFollowTheStateAsDocumented) {
    repository->setAccountId(QStringLiteral("acc"));
    Recorder<std::optional<QString>> ids;
    Recorder<std::optional<AccountSettings>> settings;
    Recorder<bool> syncDone;
    Recorder<bool> bannerA;
    ids.listen(repository->watchAccountId());
    settings.listen(repository->watchAccountSettings());
    syncDone.listen(repository->watchInitialSyncDone());
    bannerA.listen(repository->watchBannerIsDismissed(QStringLiteral("A")));
    // The other three watches have a first value on listening; the banner watch stays silent until
    // a set of dismissed banners exists.
    EXPECT_TRUE(bannerA.values.empty());

    // Another field changes: the id and settings watches repeat their unchanged values.
    repository->setSequenceId(2);
    // The same state again: nothing emits.
    repository->setSequenceId(2);
    await(repository->addDismissedBannerIds({QStringLiteral("B")}));
    await(repository->addDismissedBannerIds({QStringLiteral("A")}));
    await(repository->addDismissedBannerIds({QStringLiteral("A")}));
    await(repository->updateInitialSyncDone(true));
    await(repository->clear());

    const std::optional<QString> acc = QStringLiteral("acc");
    // Six values: one on listening, then one each for the sequence id, banner B, banner A, the
    // finished sync and the clear. The second setSequenceId(2) and the second dismissal of A
    // change nothing and add none.
    EXPECT_EQ(ids.values, (std::vector<std::optional<QString>>{acc, acc, acc, acc, acc, std::nullopt}));
    EXPECT_EQ(settings.values, std::vector<std::optional<AccountSettings>>(6, std::nullopt));
    // Unlike the id and settings watches, this one emits just when its own value changes: false on
    // listening, true after the sync, false after the clear.
    EXPECT_EQ(syncDone.values, (std::vector<bool>{false, true, false}));
    // No value while no banner was dismissed; after clear no banner set is stored at all.
    EXPECT_EQ(bannerA.values, (std::vector<bool>{false, true}));
    EXPECT_EQ(repository->state(), AccountState());
    // Clearing removes the key itself and does not store an empty record.
    EXPECT_EQ(store->getString(kAccountPreferenceKey), std::nullopt);
}

TEST_F(AccountRepositoryTest, AFailedStoreFailsTheWrite) {
    const auto broken = unwritableRepository();
    try {
        // The failure comes through the awaited task, and its message lists the ids of the refused
        // call.
        await(broken->addDismissedBannerIds({QStringLiteral("x"), QStringLiteral("y")}));
        ADD_FAILURE() << "a dismissal that was not stored";
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), "Failed to store banner dismissal for [x, y]");
    }
    // This setter returns no task, so the error is thrown from the call itself.
    EXPECT_THROW(broken->setSequenceId(3), kit::StateError);
    EXPECT_THROW(await(broken->updateInitialSyncDone(true)), kit::StateError);
    // After three refused writes the state is still empty: a change that could not be stored does
    // not stay in memory.
    EXPECT_EQ(broken->state(), AccountState());
}

// Account settings changed while the preferences file's folder has no room, or can only be read
// (a small file system of the test's own, filled up or mounted read-only), are kept: the change
// is taken at once, shown by the repository and its watch, and written to the file once there is
// room, within a second. A file that cannot be replaced (a folder in its place) still fails the
// change and moves nothing.
TEST_F(AccountRepositoryTest, SettingsChangedWhileTheDiskIsFullOrReadOnlyAreKeptAndWrittenOnceThereIsRoom) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder must exist before the mount, and the store is opened after it, so that its file
    // lies on the small file system.
    SmallMount mount(folder);
    // A machine that cannot mount says nothing about the repository, so the test is skipped and
    // not failed.
    if (!mount.mounted()) GTEST_SKIP() << "this machine allows no mount of a small file system";
    const QString path = folder + QStringLiteral("/preferences.json");
    const auto file = std::make_shared<JsonFilePreferencesStore>(path);
    const auto account = std::make_shared<ZynAccountRepository>(AccountSharedPreferences(std::make_shared<StreamingPreferences>(file)));
    account->setAccountId(QStringLiteral("u1"));
    // Opens a new store on the path for each read. The first store also holds changes it could not
    // write, so asking it would not show what is on the disk.
    const auto onFile = [&] { return JsonFilePreferencesStore(path).getString(kAccountPreferenceKey).value_or(QString()); };
    Recorder<std::optional<AccountSettings>> watched;
    watched.listen(account->watchAccountSettings());

    const QString filler = folder + QStringLiteral("/filler");
    struct Case {
        const char* name;
        // Both functions return false when the disk could not be brought into the wanted state,
        // and the asserts in the loop then stop the test.
        std::function<bool()> refuse;
        std::function<bool()> makeRoom;
        Appearance appearance;
    };
    const std::vector<Case> cases{
        {"full",
         [&] {
             QFile fill(filler);
             if (!fill.open(QIODevice::WriteOnly)) return false;
             const QByteArray block(16 * 1024, 'f');
             // Writes blocks of 16 KiB until one fails. QFile buffers its writes, so the flush is
             // needed to make a full disk show in the loop condition.
             while (fill.write(block) == block.size() && fill.flush()) {
             }
             return true;
         },
         [&] { return QFile::remove(filler); }, Appearance::dark},
        {"read-only", [&] { return mount.readOnly(); }, [&] { return mount.writable(); }, Appearance::light},
    };
    // Both cases run on the same account and file, so the second starts from what the first
    // stored. They choose different appearances, dark and then light, so that each makes a real
    // change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the disk refuses writes, as the content that must still be there while the
        // change waits.
        const QString before = onFile();
        ASSERT_TRUE(c.refuse());
        AccountSettings changed;
        changed.appearance = c.appearance;
        changed.soundEnabled = true;
        EXPECT_NO_THROW(account->setAccountSettings(changed));
        // Delivers what the change has queued before the watch is checked.
        pump();
        EXPECT_EQ(account->accountSettings(), changed);
        ASSERT_FALSE(watched.values.empty());
        EXPECT_EQ(watched.values.back(), std::optional<AccountSettings>(changed));
        // Leaves time for retries while the disk still refuses them. The file must keep its old
        // content, and the store must go on reporting the change as unwritten.
        elapse(std::chrono::seconds(3));
        EXPECT_EQ(onFile(), before) << "written on a file system that takes no write?";
        EXPECT_TRUE(file->unwritten());

        ASSERT_TRUE(c.makeRoom());
        // One retry period after there is room is enough; no further change to the account is
        // needed to start the write.
        elapse(JsonFilePreferencesStore::kRetryPeriod);
        EXPECT_FALSE(file->unwritten());
        const auto stored = AccountState::fromJson(kit::parseJson(onFile().toStdString()));
        EXPECT_EQ(stored.accountSettings, std::optional<AccountSettings>(changed));
        // The whole record is written, so the account id set at the start is there beside the new
        // settings.
        EXPECT_EQ(stored.accountId, std::optional<QString>(QStringLiteral("u1")));
    }

    // A folder in the file's place: the change fails and nothing moves.
    ASSERT_TRUE(QFile::remove(path));
    // Creates a folder under the file's own name with another folder inside it. Being non-empty,
    // it cannot simply be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/in-the-way")));
    const AccountSettings kept = account->accountSettings();
    AccountSettings refused = kept;
    refused.appearance = Appearance::systemPreference;
    // This failure is thrown at once and not held for a retry: the settings stay as they were, and
    // the store has nothing left unwritten.
    EXPECT_THROW(account->setAccountSettings(refused), kit::StateError);
    EXPECT_EQ(account->accountSettings(), kept);
    EXPECT_FALSE(file->unwritten());
}

// The lists the account shared are counted once each, kept beside the account's record, and go
// with it at sign-out.
TEST_F(AccountRepositoryTest, EachSharedListCountsOnceUntilTheAccountIsCleared) {
    repository->setAccountId(QStringLiteral("acc"));
    const struct {
        const char* list;
        bool added;
        std::int64_t count;
    } shares[] = {{"a", true, 1}, {"b", true, 2}, {"a", false, 2}, {"c", true, 3}, {"b", false, 3}};
    // The sequence a, b, a, c, b gives the counts 1, 2, 2, 3, 3. A repeated list returns false and
    // leaves the count alone.
    for (const auto& share : shares) {
        EXPECT_EQ(await(repository->addSharedList(QString::fromLatin1(share.list))), share.added) << share.list;
        EXPECT_EQ(await(repository->getSharedListCount()), share.count) << share.list;
    }
    // The lists have a key of their own, apart from the account's record, and are stored in the
    // order of their first share.
    EXPECT_EQ(store->getString(kAccountSharedListsPreferenceKey), QStringLiteral(R"(["a","b","c"])"));
    EXPECT_EQ(repository->state().accountId, "acc") << "the account's record is left as it was";
    EXPECT_EQ(await(repositoryOver(store)->getSharedListCount()), 3) << "a restarted server reads the stored lists";

    await(repository->clear());
    EXPECT_EQ(await(repository->getSharedListCount()), 0);
    EXPECT_FALSE(store->getString(kAccountSharedListsPreferenceKey));
    // After the clear, "a" counts as new again, so nothing is remembered from the account before.
    EXPECT_TRUE(await(repository->addSharedList(QStringLiteral("a"))));

    // Valid JSON of the wrong shape, an object where a list is expected, is reported as a format
    // error and not counted as zero.
    store->setString(kAccountSharedListsPreferenceKey, QStringLiteral(R"({"a":1})"));
    EXPECT_THROW(await(repository->getSharedListCount()), kit::FormatException);
    const auto broken = unwritableRepository();
    EXPECT_THROW(await(broken->addSharedList(QStringLiteral("a"))), kit::StateError);
    // The refused share was not added in memory either.
    EXPECT_EQ(await(broken->getSharedListCount()), 0);
}

// Puts the repository behind a handler on the server side and talks to it through IPC clients. The
// handler is a member of this derived class, so it is destroyed before the repository and the
// server in the base classes.
class IpcAccountRepositoryTest : public AccountRepositoryTest {
protected:
    // The client answers reads from its cache, so it is handed out after initialize has finished;
    // tests can then read at once.
    std::shared_ptr<IpcAccountRepository> initializedClient() {
        auto client = std::make_shared<IpcAccountRepository>(startClient());
        await(client->initialize());
        return client;
    }
    virtual std::shared_ptr<AccountRepository> served() { return repository; }
    // served() is called here and not in a constructor, so the override of a derived fixture is
    // the one that runs.
    void SetUp() override { handler = std::make_unique<IpcAccountRepositoryHandler>(*server_, served()); }
    std::unique_ptr<IpcAccountRepositoryHandler> handler;
};

// Runs the same server and client setup over a repository whose store refuses writes.
class UnwritableIpcAccountRepositoryTest : public IpcAccountRepositoryTest {
protected:
    std::shared_ptr<AccountRepository> served() override { return unwritableRepository(); }
};

TEST_F(IpcAccountRepositoryTest, AClientReadsFromItsCacheAndWritesThroughTheServer) {
    // Set before the clients start, so the values they show first must have come over with
    // initialize.
    repository->setAccountId(QStringLiteral("acc"));
    repository->setAccountSettings(kDark);
    const auto client = initializedClient();
    const auto other = initializedClient();
    EXPECT_EQ(client->accountId(), "acc");
    EXPECT_EQ(client->accountSettings(), kDark);
    EXPECT_EQ(client->sequenceId(), 0);

    const AccountSettings light{Appearance::light, false, std::nullopt, std::nullopt};
    // The setters return without waiting for the server. The writing client sees its own changes
    // at once, and the server's repository has them after the pump below.
    client->setAccountSettings(light);
    client->setSequenceId(9);
    client->setAccountId(QStringLiteral("acc-2"));
    EXPECT_EQ(client->accountSettings(), light);
    EXPECT_EQ(client->sequenceId(), 9);
    pump();
    EXPECT_EQ(repository->accountSettings(), light);
    EXPECT_EQ(repository->sequenceId(), 9);
    EXPECT_EQ(repository->accountId(), "acc-2");
    // Every engine's cache follows the server's state.
    EXPECT_EQ(other->accountId(), "acc-2");
    EXPECT_EQ(other->accountSettings(), light);
    // The sequence id is the exception: the server holds 9, but the other client still shows the 0
    // it started with. Engines must not rely on their cache for a sequence id that another engine
    // wrote.
    EXPECT_EQ(other->sequenceId(), 0);

    await(client->addDismissedBannerIds({QStringLiteral("A")}));
    // Answered once stored: a read right after the answer sees the change.
    EXPECT_EQ(repository->state().dismissedBannerIds, QStringList{QStringLiteral("A")});
    await(client->updateInitialSyncDone(true));
    EXPECT_TRUE(await(repository->getInitialSyncDone()));
    EXPECT_TRUE(await(other->getInitialSyncDone()));

    // These watches start after the changes were made, so they must deliver the current value to a
    // late listener, and deliver it once.
    Recorder<bool> banner;
    Recorder<bool> syncDone;
    banner.listen(other->watchBannerIsDismissed(QStringLiteral("A")));
    syncDone.listen(other->watchInitialSyncDone());
    pump();
    EXPECT_EQ(banner.values, std::vector<bool>{true});
    EXPECT_EQ(syncDone.values, std::vector<bool>{true});

    EXPECT_TRUE(await(client->addSharedList(QStringLiteral("list-1"))));
    // Duplicates are decided on the server across clients: "list-1" was shared by the first
    // client, so the second gets false, and "list-2" brings the shared count to 2.
    EXPECT_FALSE(await(other->addSharedList(QStringLiteral("list-1"))));
    EXPECT_TRUE(await(other->addSharedList(QStringLiteral("list-2"))));
    EXPECT_EQ(await(client->getSharedListCount()), 2);
    EXPECT_EQ(await(repository->getSharedListCount()), 2);

    await(client->clear());
    EXPECT_EQ(await(client->getSharedListCount()), 0);
    EXPECT_EQ(repository->state(), AccountState());
    // The clearing client's cache is empty as soon as its call is answered. The other client
    // learns of it through a message, so it is checked after the pump.
    EXPECT_EQ(client->sequenceId(), 0);
    EXPECT_EQ(client->accountIdOrNull(), std::nullopt);
    pump();
    EXPECT_EQ(other->accountIdOrNull(), std::nullopt);
    EXPECT_EQ(other->accountSettings(), AccountSettings::defaults());
    EXPECT_EQ(syncDone.values, (std::vector<bool>{true, false}));
    try {
        (void)other->accountId();
        ADD_FAILURE() << "an account id after clear";
    } catch (const kit::StateError& e) {
        // The client has its own wording for a missing id, different from the server repository's,
        // though the exception type is the same.
        EXPECT_EQ(e.message(), "Account ID is not set yet.");
    }
    // None of the calls above, including the expected throw, may end up as a reported error.
    EXPECT_TRUE(reported_.empty());
}

TEST_F(UnwritableIpcAccountRepositoryTest, AFailedStoreReachesTheClient) {
    const auto client = initializedClient();
    // The writes are stored as functions so that each starts inside the loop, within the try. The
    // last one turns a task with a bool into one without a result; it is a coroutine that uses its
    // capture, and the vector keeps that closure alive while the task is awaited.
    for (const auto& write : std::vector<std::function<QCoro::Task<>()>>{
             [&] { return client->addDismissedBannerIds({QStringLiteral("x")}); },
             [&] { return client->updateInitialSyncDone(true); },
             [&]() -> QCoro::Task<> { co_await client->addSharedList(QStringLiteral("x")); }}) {
        try {
            await(write());
            ADD_FAILURE() << "a write reported as done that was not stored";
        } catch (const RemoteException& e) {
            // The error crosses the IPC as a RemoteException that names the class thrown on the
            // server, which is how a client can tell a failed store from other errors.
            EXPECT_EQ(e.originalExceptionClass(), "StateError");
        }
    }
}

TEST_F(IpcAccountRepositoryTest, UnknownMethodsAndStreamsAreRefused) {
    // Talks to the handler's channel directly, since the typed client offers no way to send an
    // unknown method or a wrong argument.
    ClientMethodChannel raw(startClient(), kAccountRepositoryChannel);
    try {
        await(raw.invokeMethod(QStringLiteral("setEverything")));
        ADD_FAILURE() << "an unknown method answered";
    } catch (const RemoteException& e) {
        EXPECT_EQ(e.originalExceptionClass(), "ArgumentError");
        EXPECT_EQ(e.message(), "Cannot handle method call!");
    }
    // A known method with a bad argument fails too: text in place of a number, then an appearance
    // that does not exist. Neither changes the state, as the check after them shows.
    EXPECT_THROW(await(raw.invokeMethod(QStringLiteral("setSequenceId"), IpcValue(std::string("1")))), RemoteException);
    EXPECT_THROW(await(raw.invokeMethod(QStringLiteral("setAccountSettings"), jsonToIpcValue(kit::Json{{"appearance", "x"}}))),
                 RemoteException);
    EXPECT_EQ(repository->state(), AccountState());

    std::vector<QString> errors;
    bool done = false;
    // A refused stream gives one error and then closes, so a listener gets its done callback and
    // is not left waiting.
    auto refused = raw.receiveBroadcastStream(QStringLiteral("watchEverything"))
                       .listen([](const IpcValue&) { ADD_FAILURE() << "a value on a refused stream"; },
                               [&](std::exception_ptr e) { errors.push_back(messageOf<RemoteException>(e)); }, [&] { done = true; });
    pump();
    EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("Cannot register event sink handler!")});
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace quillane::testing
