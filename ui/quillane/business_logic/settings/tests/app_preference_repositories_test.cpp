// The spaces, in-app review and support-messenger repositories in the server and in windows.
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"

#include "ui/quillane/business_logic/settings/document_personal_space_model.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

namespace quillane {
namespace {

// Serves the three repositories on one server, all over the same memory store, so a test can open
// several windows with startClient() and also look at the stored text directly.
class AppPreferenceRepositoriesTest : public testing::IpcFixture {
protected:
    AppPreferenceRepositoriesTest() {
        handlers_.push_back(serveSpacesRepository(*server_, spaces_));
        // This one and the next take the store itself, while the spaces repository goes through
        // StreamingPreferences, which is what lets its entry be watched.
        handlers_.push_back(std::make_shared<IpcInAppReviewRepositoryHandler>(*server_, std::make_shared<SharedPreferencesInAppReviewRepository>(store_)));
        handlers_.push_back(serveIntercomRepository(*server_, std::make_shared<SharedPreferencesIntercomRepository>(store_)));
    }

    // The failure a raw call to the channel gets, as text ("" when it was answered).
    QString refusalOf(const QString& channel, const char* method) {
        ClientMethodChannel raw(startClient(), channel);
        try {
            const IpcValue reply = await(raw.invokeMethod(QString::fromLatin1(method)));
            // A null reply gives empty text and any other reply gives "<answered>", so a test can
            // tell both from a refusal, which gives the message of the exception.
            return reply.is_null() ? QString() : QStringLiteral("<answered>");
        } catch (const RemoteException& e) {
            return e.message();
        }
    }

    std::shared_ptr<testing::MemoryPreferencesStore> store_ = std::make_shared<testing::MemoryPreferencesStore>();
    // Kept as a member so that a test can also change the entry on the server's side, without a
    // window. Its initializer reads store_, so it has to be declared after it.
    std::shared_ptr<SharedPreferencesSpacesRepository> spaces_ =
        std::make_shared<SharedPreferencesSpacesRepository>(std::make_shared<StreamingPreferences>(store_));
    std::vector<std::shared_ptr<void>> handlers_;
};

TEST_F(AppPreferenceRepositoriesTest, DisabledSpacesReachEveryWindowAndLoseOneOccurrencePerRemoval) {
    IpcSpacesRepository first(startClient());
    IpcSpacesRepository second(startClient());
    std::vector<QStringList> seen;
    auto watching = second.watchDisabledSpaces().listen([&](const QStringList& ids) { seen.push_back(ids); });
    // Lets the watcher get its first value, the empty default, before anything is stored; seen[0]
    // below relies on it.
    pump();
    const QStringList stored{QStringLiteral("team-1"), QStringLiteral("personal"), QStringLiteral("team-1")};
    await(first.setDisabledSpaces(stored));
    pump();
    EXPECT_EQ(await(second.getDisabledSpaces()), stored);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].isEmpty());
    EXPECT_EQ(seen[1], stored);

    // An id that is not there changes nothing and tells nobody.
    await(spaces_->removeTeamEntry(QStringLiteral("team-9")));
    pump();
    EXPECT_EQ(seen.size(), 2u);
    // Of team-1, personal, team-1 only the first item goes, which leaves personal, team-1 in their
    // old order.
    await(spaces_->removeTeamEntry(QStringLiteral("team-1")));
    pump();
    EXPECT_EQ(seen.back(), (QStringList{QStringLiteral("personal"), QStringLiteral("team-1")}));

    await(first.clear());
    pump();
    EXPECT_TRUE(seen.back().isEmpty());
    // Clearing takes the key out of the store; an empty list left under it would give the watcher
    // the same value but fail here.
    EXPECT_FALSE(store_->values.contains(SpacesRepository::kDisabledSpacesKey));
}

TEST_F(AppPreferenceRepositoriesTest, ReviewTimeAndUserHashStartEmptyAndClearAway) {
    IpcInAppReviewRepository review(startClient());
    IpcIntercomRepository intercom(startClient());
    EXPECT_EQ(await(review.getLastReviewRequestedTime()), std::nullopt);
    EXPECT_EQ(await(intercom.getUserHash()), std::nullopt);

    // A whole number of milliseconds: the store keeps 1700000000123, and the time reads back equal
    // because nothing lies below the millisecond.
    const auto asked = zyn::LocalDateTime::fromMicrosecondsSinceEpoch(1'700'000'000'123'000);
    await(review.setLastReviewRequestedTime(asked));
    await(intercom.setUserHash(QStringLiteral("hash-1")));
    EXPECT_EQ(store_->values.value(InAppReviewRepository::kLastReviewRequestedTimeKey), "1700000000123");
    EXPECT_EQ(await(review.getLastReviewRequestedTime()), asked);
    EXPECT_EQ(await(intercom.getUserHash()), QStringLiteral("hash-1"));

    // Put in past the repository, so that clear() has a second review entry to remove; the store
    // is empty afterwards only when both review keys and the user hash are gone.
    store_->values.insert(InAppReviewRepository::kNumberOfAppOpensKey, QStringLiteral("4"));
    await(review.clear());
    await(intercom.clear());
    EXPECT_TRUE(store_->values.isEmpty());
    EXPECT_EQ(await(review.getLastReviewRequestedTime()), std::nullopt);
}

TEST_F(AppPreferenceRepositoriesTest, EachChannelAnswersOtherCallsInItsOwnWords) {
    EXPECT_TRUE(refusalOf(kSpacesRepositoryChannel, "removeEverything").contains(QStringLiteral("Unsupported method")));
    EXPECT_TRUE(refusalOf(kInAppReviewRepositoryChannel, "removeEverything").contains(QStringLiteral("Cannot handle method call!")));
    EXPECT_EQ(refusalOf(kIntercomRepositoryChannel, "removeEverything"), QString()) << "answered with null";

    ClientMethodChannel raw(startClient(), kSpacesRepositoryChannel);
    std::vector<QString> errors;
    // The refusal of a stream comes through the error callback and not as an exception from
    // listen(), so it is collected here and looked at after pump().
    auto watching = raw.receiveBroadcastStream(QStringLiteral("watchEverything")).listen([](const IpcValue&) {}, [&](std::exception_ptr e) {
        errors.push_back(kit::describeException(e));
    });
    pump();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Unsupported sink method"))) << errors[0].toStdString();
}

TEST(DocumentPersonalSpaceModelTest, HasNoFieldsAndPrintsItsName) {
    EXPECT_EQ(DocumentPersonalSpaceModel{}, DocumentPersonalSpaceModel{});
    EXPECT_EQ(DocumentPersonalSpaceModel{}.toString(), QStringLiteral("DocumentPersonalSpaceModel"));
}

}  // namespace
}  // namespace quillane
