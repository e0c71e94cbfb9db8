// Applying account events to the account state and the users table, and the engine's small parts.
#include "ui/quillane/business_logic/account/account_event_handler.h"
#include "ui/quillane/business_logic/account/account_sync_parts.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"

#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"
#include "ui/quillane/database/zyn_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane {
namespace {

// Runs account events through a real handler and checks what they leave behind. The account state
// sits in a repository over an in-memory preferences store, the users row in a database in a
// temporary folder, and the logout and eviction callbacks just count or collect their calls.
// Members are built in declaration order, so the clock comes before its scope, the folder before
// the database, and the account and users repositories before the handler that takes them.
class AccountEventHandlerTest : public ::testing::Test {
protected:
    template <class T>
    T await(QCoro::Task<T> task) {
        return kit::runPostedUntilDone(std::move(task), 2000);
    }
    // Looks up the row of "acc", the id that SetUp stores, and is empty until an event has written
    // that row.
    std::optional<User> user() { return await(users->getUserById(QStringLiteral("acc"))); }

    void SetUp() override { account->setAccountId(QStringLiteral("acc")); }

    kit::FakeClock clock;
    kit::ClockScope clockScope{clock, clock};
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<testing::MemoryPreferencesStore>())));
    std::shared_ptr<ZynDatabaseUsersRepository> users = std::make_shared<ZynDatabaseUsersRepository>(database);
    int logouts = 0;
    QStringList evicted;
    AccountEventHandler handler{account, users,
                                []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("ada@example.com"); },
                                [this]() -> QCoro::Task<> {
                                    ++logouts;
                                    co_return;
                                },
                                [this](const QString& url) { evicted.push_back(url); }};
};

TEST_F(AccountEventHandlerTest, ASnapshotMergesSettingsAddsBannersAndWritesTheUsersRow) {
    // The seed fills the two optional settings, sound and language. The snapshot below leaves both
    // empty, so the merge takes dark and true from it and keeps true and "fr" from here.
    account->setAccountSettings({Appearance::light, false, true, QStringLiteral("fr")});
    await(account->addDismissedBannerIds({QStringLiteral("old")}));
    await(handler.call(AccountEvent(
        AccountEvent::Snapshot{"Ada", "Lovelace", "https://a/p.png", {Appearance::dark, true, std::nullopt, std::nullopt}, {"new"}},
        "acc", 8)));
    EXPECT_EQ(account->sequenceId(), 8);
    EXPECT_EQ(account->accountSettings(), (AccountSettings{Appearance::dark, true, true, QStringLiteral("fr")}));
    // The new banner id goes behind the stored one, as the snapshot adds to the list and does not
    // replace it.
    EXPECT_EQ(account->state().dismissedBannerIds, (QStringList{QStringLiteral("old"), QStringLiteral("new")}));
    const auto row = user();
    ASSERT_TRUE(row.has_value());
    // The snapshot carries no email; the address comes from the callback given to the handler.
    EXPECT_EQ(row->email, "ada@example.com");
    EXPECT_EQ(row->firstName, "Ada");
    EXPECT_EQ(row->photoUrl, "https://a/p.png");
    EXPECT_EQ(row->status, UserStatus::active);
}

TEST_F(AccountEventHandlerTest, EachCaseChangesWhatItNames) {
    // The steps share one account, and later expectations build on what earlier events left. This
    // snapshot creates the row that the next two events change.
    await(handler.call(AccountEvent(AccountEvent::Snapshot{"A", "B", "u0", {}, {}}, "acc", 1)));
    await(handler.call(AccountEvent(AccountEvent::ProfileChanged{"Grace", "Hopper"}, "acc", 2)));
    await(handler.call(AccountEvent(AccountEvent::AvatarChanged{"u1"}, "acc", 3)));
    EXPECT_EQ(user()->firstName, "Grace");
    EXPECT_EQ(user()->lastName, "Hopper");
    EXPECT_EQ(user()->photoUrl, "u1");
    // Just the avatar change reports a URL, the new one. The snapshot's "u0" is not in the list
    // although it set the photo too.
    EXPECT_EQ(evicted, QStringList{QStringLiteral("u1")});

    // A local change gives sound and language and replaces them; the server's keeps them.
    await(handler.call(AccountEvent(AccountEvent::SettingsChanged{{Appearance::dark, false, true, QStringLiteral("de")}}, "acc")));
    await(handler.call(AccountEvent(AccountEvent::SettingsChanged{{Appearance::blackout, true, std::nullopt, std::nullopt}}, "acc", 4)));
    EXPECT_EQ(account->accountSettings(), (AccountSettings{Appearance::blackout, true, true, QStringLiteral("de")}));
    // The local change above had no sequence id and was still applied; the stored id moves to 4
    // with the server's event.
    EXPECT_EQ(account->sequenceId(), 4);

    await(handler.call(AccountEvent(AccountEvent::BannerDismissed{"b"}, "acc", 5)));
    // A device event passes without a trace: its id of 99 is not stored, so the sequence id stays
    // at the banner event's 5.
    await(handler.call(AccountEvent(AccountEvent::DeviceAdded{"token", "macos"}, "acc", 99)));
    EXPECT_EQ(account->state().dismissedBannerIds, QStringList{QStringLiteral("b")});
    EXPECT_EQ(account->sequenceId(), 5);

    // Deletion runs the logout callback and leaves the sequence id at 5, not 6.
    await(handler.call(AccountEvent(AccountEvent::Deleted{}, "acc", 6)));
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(account->sequenceId(), 5);

    // The handler takes the jump from 5 to 9 as given, so looking for gaps is not its work. An
    // event of this case without an id has nothing to store and throws.
    await(handler.call(AccountEvent(AccountEvent::SequenceIdChanged{}, "acc", 9)));
    EXPECT_EQ(account->sequenceId(), 9);
    EXPECT_THROW(await(handler.call(AccountEvent(AccountEvent::SequenceIdChanged{}, "acc"))), kit::StateError);
}

TEST_F(AccountEventHandlerTest, TheEnginesPartsStampReferAndForget) {
    // The updater stamps events with the current time, so the clock must be set before the first
    // call for the expected timestamp to match exactly.
    clock.setNowMicros(zyn::UtcDateTime(2026, 12, 17, 5).microsecondsSinceEpoch());
    const AccountEventDefaultUpdater updater(account);
    // The event has neither id nor timestamp. The updater takes the id from the stored account and
    // the time from the clock.
    const auto profile = updater.call(AccountEvent(AccountEvent::ProfileChanged{"A", "B"}));
    EXPECT_EQ(profile.id(), "acc");
    EXPECT_EQ(profile.timestamp(), zyn::UtcDateTime(2026, 12, 17, 5));
    // A timestamp already on the event wins over the clock, but for a device event the updater
    // clears it even when it was given.
    const zyn::UtcDateTime own(2020);
    EXPECT_EQ(updater.call(AccountEvent(AccountEvent::Deleted{}, "", std::nullopt, own)).timestamp(), own);
    EXPECT_EQ(updater.call(AccountEvent(AccountEvent::DeviceAdded{"t", "macos"}, "", std::nullopt, own)).timestamp(), std::nullopt);

    account->setSequenceId(7);
    AccountEventReferencesProvider references(account);
    EXPECT_EQ(await(references.getReferences()), (std::vector<EventReference>{{QStringLiteral("acc"), 7}}));
    AccountDeleter deleter(std::make_shared<EventConsistencyChecker>(), account);
    // Deleting the account permanently resets its sequence id from 7 to 0; the account id is
    // dropped by the clear below.
    await(deleter.deletePermanently(QStringLiteral("acc")));
    EXPECT_EQ(account->sequenceId(), 0);
    await(account->clear());
    // Without an account id there is nothing to refer to, so the list is empty, while the updater,
    // which needs an id to stamp, throws.
    EXPECT_TRUE(await(references.getReferences()).empty());
    EXPECT_THROW(updater.call(AccountEvent(AccountEvent::Deleted{})), kit::StateError);
}

}  // namespace
}  // namespace quillane
