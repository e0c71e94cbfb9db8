// The account's use cases over the repository and a recording sync engine.
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/account/watch_account_user_use_case.h"
#include "ui/quillane/business_logic/account/tests/recording_account_engine.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/database/zyn_database.h"

#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

// Every test gets its own instance, so stored account state and recorded events do not carry over
// from one test to the next.
class AccountUseCasesTest : public ::testing::Test {
protected:
    template <class T>
    T await(QCoro::Task<T> task) {
        // An exception thrown inside the task comes out of this call, which the refused deletion
        // below relies on.
        return kit::runPostedUntilDone(std::move(task), 2000);
    }
    // Drops the ulid each event was sent with and keeps the sending order. A test that cares about
    // the ulid has to read engine->sent itself.
    std::vector<AccountEvent> sentEvents() const {
        std::vector<AccountEvent> events;
        for (const auto& [event, ulid] : engine->sent) events.push_back(event);
        return events;
    }

    kit::FakeClock clock;
    // Built from clock, so it must stay declared after it: members are destroyed in reverse order,
    // and the scope then ends while the clock still exists.
    kit::ClockScope clockScope{clock, clock};
    std::shared_ptr<ZynAccountRepository> repository = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    std::shared_ptr<RecordingAccountEngine> engine = std::make_shared<RecordingAccountEngine>();
};

TEST_F(AccountUseCasesTest, SettingsAreSentUnlessEveryFieldAsPassedIsUnchanged) {
    const AccountSettings current{Appearance::dark, true, true, QStringLiteral("de")};
    repository->setAccountSettings(current);
    const ChangeAccountSettingsUseCase change(engine, repository);
    // All four fields are passed and all equal the stored ones, the one combination over stored
    // settings here that sends nothing.
    ChangeAccountSettingsUseCase::Arguments same{Appearance::dark, true, true, QStringLiteral("de")};
    await(change.call(std::move(same)));
    EXPECT_TRUE(engine->sent.empty());
    // Only the appearance passed: the absent fields differ from the stored ones, so it is sent.
    ChangeAccountSettingsUseCase::Arguments appearanceOnly{.appearance = Appearance::dark};
    // The fields left out are filled from the stored settings: dark, true and "de" stay, and only
    // the third field turns false.
    ChangeAccountSettingsUseCase::Arguments soundOnly{.soundEnabled = false};
    await(change.call(std::move(appearanceOnly)));
    await(change.call(std::move(soundOnly)));
    const AccountSettings soundOff{Appearance::dark, true, false, QStringLiteral("de")};
    // The first event equals what was already stored, because passing dark over dark still counts
    // as a change when the other fields are absent.
    EXPECT_EQ(sentEvents(), (std::vector<AccountEvent>{AccountEvent(AccountEvent::SettingsChanged{current}),
                                                       AccountEvent(AccountEvent::SettingsChanged{soundOff})}));
    // With nothing stored, absent fields equal the defaults' absent ones.
    const auto fresh = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    // The engine is shared with the first half of the test, so its record is emptied before the
    // fresh repository is tried.
    engine->sent.clear();
    ChangeAccountSettingsUseCase::Arguments defaults{Appearance::systemPreference, false};
    const ChangeAccountSettingsUseCase changeFresh(engine, fresh);
    await(changeFresh.call(std::move(defaults)));
    EXPECT_TRUE(engine->sent.empty());
    // A change over no settings keeps Recent on, as the sidebar showed it; a given value wins.
    ChangeAccountSettingsUseCase::Arguments dark{.appearance = Appearance::dark};
    await(changeFresh.call(std::move(dark)));
    ChangeAccountSettingsUseCase::Arguments recentOff{.appearance = Appearance::dark, .lastViewedListsEnabled = false};
    const auto otherFresh = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    // The temporary use case lives until the end of this statement, so awaiting in the same
    // statement keeps it alive for the whole call.
    await(ChangeAccountSettingsUseCase(engine, otherFresh).call(std::move(recentOff)));
    // With nothing stored, comparing and filling in use different values: false for the second
    // field counted as unchanged above, yet dark passed alone goes out with true there.
    const AccountSettings darkWithRecent{Appearance::dark, true}, darkWithoutRecent{Appearance::dark, false};
    EXPECT_EQ(sentEvents(), (std::vector<AccountEvent>{AccountEvent(AccountEvent::SettingsChanged{darkWithRecent}),
                                                       AccountEvent(AccountEvent::SettingsChanged{darkWithoutRecent})}));
}

// Each writer is given the engine alone, without a repository, and adds exactly one event, so the
// record also shows the order of the calls.
TEST_F(AccountUseCasesTest, WritersSendEventsWithTheAccountsOwnFieldsOnly) {
    await(DismissBannerUseCase(engine).call(QStringLiteral("welcome")));
    await(ChangeAccountProfileUseCase(engine).call(QStringLiteral("Ada"), QStringLiteral("L")));
    await(DeleteAccountUseCase(engine).call());
    EXPECT_EQ(sentEvents(), (std::vector<AccountEvent>{AccountEvent(AccountEvent::BannerDismissed{"welcome"}),
                                                       AccountEvent(AccountEvent::ProfileChanged{"Ada", "L"}),
                                                       AccountEvent(AccountEvent::Deleted{})}));
    // The flag acts on sendSynchronousEvent only, so the throw shows that a deletion takes the
    // synchronous route and that its refusal reaches the caller.
    engine->refuseSynchronous = true;
    EXPECT_THROW(await(DeleteAccountUseCase(engine).call()), ServerRejectedEventException);
}

TEST_F(AccountUseCasesTest, ADeviceIsRegisteredOnlyWithAPushToken) {
    std::optional<QString> token;
    // Reads token by reference at each call, so the same use case first finds no token and later
    // finds one.
    const auto device = std::make_shared<GetAccountDeviceUseCase>([&]() -> QCoro::Task<std::optional<QString>> { co_return token; });
    const AddDeviceToAccountUseCase add(engine, device);
    await(add.call());
    // A missing token is no error: the call completes and sends nothing.
    EXPECT_TRUE(engine->sent.empty());
    token = QStringLiteral("push-token");
    await(add.call());
    EXPECT_EQ(sentEvents(), std::vector<AccountEvent>{AccountEvent(AccountEvent::DeviceAdded{"push-token", "macos"})});
    const AccountDevice got = await(device->call());
    // The clock is a fake that the test does not advance, so the time can be compared exactly.
    EXPECT_EQ(got.lastUsed, zyn::UtcDateTime::fromMicrosecondsSinceEpoch(clock.nowMicros()));
}

TEST_F(AccountUseCasesTest, ReadersFollowTheRepository) {
    std::vector<bool> exists;
    std::vector<std::optional<QString>> ids;
    // The use case is a temporary that is gone after this statement, so the stream it returns must
    // work without it.
    auto existsWatch = WatchAccountExistsUseCase(repository).call().listen([&](const bool& e) { exists.push_back(e); });
    auto idWatch = WatchAccountIdUseCase(repository).call().listen([&](const std::optional<QString>& id) { ids.push_back(id); });
    repository->setAccountId(QStringLiteral("acc"));
    // Stores the whole state again with the same account id. Neither list below may grow from it,
    // although ZynAccountRepository::watchAccountId applies no distinct of its own.
    repository->setSequenceId(4);
    // Checked right after the setters without running an event loop, so these streams have to
    // deliver synchronously.
    EXPECT_EQ(exists, (std::vector<bool>{false, true}));
    EXPECT_EQ(ids, (std::vector<std::optional<QString>>{std::nullopt, QStringLiteral("acc")}));
    EXPECT_EQ(GetAccountIdUseCase(repository).call(), "acc");
    EXPECT_FALSE(await(GetInitialSyncDoneUseCase(repository).call()));
    await(MarkInitialSyncAsDoneUseCase(repository).call());
    EXPECT_TRUE(await(GetInitialSyncDoneUseCase(repository).call()));
}

TEST_F(AccountUseCasesTest, TheAccountUserFollowsTheRowOfTheAccountIdReadAtTheCall) {
    // Declared before the database so that the database is destroyed first and the directory
    // holding its file is removed afterwards.
    QTemporaryDir dir;
    ZynDatabase database(dir.filePath(ZynDatabase::fileName));
    const auto users = std::make_shared<ZynDatabaseUsersRepository>(database);
    const WatchAccountUserUseCase watch(users, repository);
    // No id is stored yet, so accountId() throws inside call, before there is a stream that could
    // carry an error.
    EXPECT_ANY_THROW(watch.call());

    repository->setAccountId(QStringLiteral("me"));
    std::vector<std::optional<User>> seen;
    auto subscription = watch.call().listen([&](const std::optional<User>& user) { seen.push_back(user); });
    // Row changes reach the listener through the event loop. A fixed number of rounds also serves
    // the steps where nothing is expected to arrive.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    };
    // Lets the watch report the missing row before the insert; otherwise the first value might
    // already be the inserted user.
    settle();
    User me;
    me.id = QStringLiteral("me");
    me.firstName = QStringLiteral("Ada");
    await(users->upsert(me));
    settle();
    // Another person's row and a later account id change nothing of this watch.
    User other = me;
    other.id = QStringLiteral("other");
    await(users->upsert(other));
    // The row "other" exists by now, so a watch that read the account id again would report it
    // here.
    repository->setAccountId(QStringLiteral("other"));
    settle();
    me.firstName = QStringLiteral("Augusta");
    await(users->upsert(me));
    settle();
    // The three values are the missing row, the insert and the rename. This is an assertion
    // because the lines below index and dereference the entries.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::nullopt);
    EXPECT_EQ(seen[1]->firstName, "Ada");
    EXPECT_EQ(seen[2]->firstName, "Augusta");
}

}  // namespace
}  // namespace quillane::testing
