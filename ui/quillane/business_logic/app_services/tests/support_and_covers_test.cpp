// The support messenger's hash and the help centre's links, and the cover-image search and
// choice, against the stand-in backend (scripted answers through its rest-fault control) with the
// real preferences and database.
#include "ui/quillane/business_logic/app_services/cover_image_search.h"
#include "ui/quillane/business_logic/app_services/support_messenger.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/http/http_client.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"
#include "ui/quillane/business_logic/backend/tests/fixed_token_source.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/business_logic/users/users_service.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/di_container.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane {
namespace {

using kit::testing::awaitNetwork;
using json = nlohmann::ordered_json;

// Starts a backend process for each test and signs a client in as alice. Tests script the answers
// to come, run the code under test, then read the backend's request log and the recorded reports.
class AgainstTheStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        const auto alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
        aliceId = alice->userId;
        // The client can be made only now, because the base address and the token exist once the
        // server runs. Its reports go to the same recorder as those of the services, which is why
        // they are filtered below.
        backend = createZynBackend(registry, std::make_shared<kit::HttpClient>(), QUrl(server.baseUrl()),
                                   {std::make_shared<testing::FixedTokenSource>(alice->token), reports});
    }
    // The next `count` calls of the path answer `status` with exactly `body`.
    void script(const std::string& path, int status, const std::string& body, int count = 1) {
        // The control call must itself succeed, or the test would go on against the backend's
        // normal answers. With the default count of one, the second call to the path is no longer
        // scripted, and several tests depend on that.
        ASSERT_EQ(server.control(QStringLiteral("rest-fault"), {{"path", path}, {"status", status}, {"body", body}, {"count", count}}).status, 200);
    }
    // The reports of the code under test: the backend client's own logger also reports every
    // answer above 299 (fingerprint "http|<path>|<status>"), which is not counted here.
    std::vector<QString> ownReports() const {
        // The fingerprint follows a space in the report's text, so the search includes that space.
        // A report with " http|/account/hash|401" is left out, while one ending in " intercom|get
        // user hash|401" is kept.
        std::vector<QString> own;
        for (const QString& report : reports->reports)
            if (!report.contains(QStringLiteral(" http|"))) own.push_back(report);
        return own;
    }
    // Counts exact path matches in the log since the server started, scripted answers included.
    // Compare it with an earlier count when a test has already called the path.
    int calls(const QString& path) {
        int count = 0;
        // The parsed answer needs a name of its own, because the loop walks a reference into it.
        const json recorded = server.control(QStringLiteral("requests")).json();
        for (const auto& call : recorded["requests"])
            if (QString::fromStdString(call["path"].get<std::string>()) == path) ++count;
        return count;
    }

    devserver::testing::DevServerProcess server;
    QString aliceId;
    DIContainer registry;
    std::shared_ptr<testing::RecordingReports> reports = std::make_shared<testing::RecordingReports>();
    std::shared_ptr<ZynBackend> backend;
};

class SupportMessenger : public AgainstTheStandIn {
protected:
    // The base set-up must come first: the service takes the backend pointer, which is null until
    // then. That is also why these two are not made where they are declared.
    void SetUp() override {
        AgainstTheStandIn::SetUp();
        service = std::make_shared<AnonymousIntercomService>(backend, reports);
        hashes = std::make_shared<GetIntercomUserHashUseCase>(intercom, service);
    }
    // Every call gets an empty users cache, so a user written to the table in the meantime is not
    // hidden by one looked up earlier.
    GetHelpCenterUrlUseCase helpCenter() {
        auto users = std::make_shared<GetUserByIdUseCase>(std::make_shared<UsersCache>(), usersTable, std::make_shared<UsersService>(backend, reports),
                                                          reports);
        return GetHelpCenterUrlUseCase(hashes, users, account, reports,
                                       HelpCenterAddresses{QStringLiteral("https://help.example"), QStringLiteral("https://help.example/redirect")});
    }
    // Writes the row under alice's id, the same id the tests give to the account, so the help
    // centre's lookup finds it.
    void storeUser(const char* first, const char* last, const char* email) {
        User user;
        user.id = aliceId;
        user.firstName = QString::fromUtf8(first);
        user.lastName = QString::fromUtf8(last);
        user.email = QString::fromUtf8(email);
        awaitNetwork(usersTable->upsert(user));
    }

    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(QStringLiteral("db.sqlite"))};
    std::shared_ptr<ZynDatabaseUsersRepository> usersTable = std::make_shared<ZynDatabaseUsersRepository>(database);
    std::shared_ptr<PreferencesStore> preferences = std::make_shared<JsonFilePreferencesStore>(dir.filePath("preferences.json"));
    std::shared_ptr<IntercomRepository> intercom = std::make_shared<SharedPreferencesIntercomRepository>(preferences);
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<testing::MemoryPreferencesStore>())));
    std::shared_ptr<AnonymousIntercomService> service;
    std::shared_ptr<GetIntercomUserHashUseCase> hashes;
};

TEST_F(SupportMessenger, TheHashIsFetchedOnceStoredAndAFailedFetchIsReportedAndNotStored) {
    // Scripted for one call, so the first fetch fails and the second one below reaches the
    // backend's own answer.
    script("/account/hash", 401, R"({"error":"expired"})");
    EXPECT_EQ(awaitNetwork(hashes->call(IntercomPlatform::web)), std::nullopt);
    ASSERT_EQ(ownReports().size(), 1u);
    EXPECT_TRUE(ownReports()[0].endsWith(QStringLiteral(" intercom|get user hash|401"))) << ownReports()[0].toStdString();
    // A failure leaves the key absent. Anything stored here would be taken for a hash by the next
    // call, which would then not ask again.
    EXPECT_EQ(preferences->getString(IntercomRepository::kUserHashKey), std::nullopt);

    const auto fetched = awaitNetwork(hashes->call(IntercomPlatform::web));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->source, IntercomHashSource::remote);
    EXPECT_FALSE(fetched->hash.isEmpty());
    // Stored under its key (the store keeps each value as its JSON text).
    EXPECT_TRUE(preferences->getString(IntercomRepository::kUserHashKey).has_value());
    EXPECT_EQ(awaitNetwork(intercom->getUserHash()), fetched->hash);
    // The log already holds the failed and the successful fetch, so later checks compare with this
    // count. The same number after another call shows that the hash came from the preferences, as
    // its local source says.
    const int asked = calls(QStringLiteral("/account/hash"));
    EXPECT_EQ(awaitNetwork(hashes->call(IntercomPlatform::web)), (IntercomUserHash{fetched->hash, IntercomHashSource::local}));
    EXPECT_EQ(calls(QStringLiteral("/account/hash")), asked);
    EXPECT_FALSE(GetIntercomMessengerEnabledUseCase(service).call());
    // The set-up step reads the account and the (stored) hash, and asks nothing more.
    account->setAccountId(aliceId);
    awaitNetwork(EnableIntercomIdentityVerificationUseCase(account, hashes, service).call());
    EXPECT_EQ(calls(QStringLiteral("/account/hash")), asked);
}

TEST_F(SupportMessenger, TheHelpCentreKnowsTheSignedInUserAndFallsBackOtherwise) {
    // Signed out: the start page or the report form, nothing asked.
    EXPECT_EQ(awaitNetwork(helpCenter().call(IntercomPlatform::web)), "https://help.example");
    EXPECT_EQ(awaitNetwork(helpCenter().call(IntercomPlatform::web, true)), "https://help.example/?utm_source=macos&utm_medium=reportissue");
    // Being signed out is settled before the hash is looked up, so the backend sees no request for
    // either address.
    EXPECT_EQ(calls(QStringLiteral("/account/hash")), 0);

    account->setAccountId(aliceId);
    // With the hash in the preferences and the user in the table, the link can be put together
    // from local data.
    awaitNetwork(intercom->setUserHash(QStringLiteral("h4sh")));
    storeUser("Ann Marie", "", "ann+help@example.com");
    // Only the name is encoded; an empty last name leaves no trailing space.
    EXPECT_EQ(awaitNetwork(helpCenter().call(IntercomPlatform::web, true)),
              "https://help.example/redirect/?user_id=" + aliceId + "&user_hash=h4sh&user_email=ann+help@example.com&user_name=Ann%20Marie&report_issue=true");

    // Without a hash (the backend refuses) the fallback stays.
    awaitNetwork(intercom->clear());
    // The stored hash had to be cleared first, or it would be used and this answer never asked
    // for. The account is still signed in and the user still stored, so the missing hash alone
    // leads back to the start page.
    script("/account/hash", 500, R"({"error":"down"})");
    EXPECT_EQ(awaitNetwork(helpCenter().call(IntercomPlatform::web)), "https://help.example");
}

class CoverImages : public AgainstTheStandIn {
protected:
    std::shared_ptr<UnsplashImageSearchService> service() { return std::make_shared<UnsplashImageSearchService>(backend, reports); }
    // One photo in the shape the backend sends. The names differ from those of the result type:
    // links.download_location becomes downloadLocation, and urls becomes uris. The user is the
    // same for all ids.
    static json photo(const char* id) {
        return {{"id", id},
                {"width", 4000},
                {"height", 3000},
                {"links", {{"download_location", std::string("https://api.unsplash.invalid/photos/") + id + "/download"}}},
                {"urls", {{"raw", std::string("https://images.unsplash.invalid/") + id}, {"thumb", std::string("https://images.unsplash.invalid/t/") + id}}},
                {"user", {{"username", "ansel"}, {"links", {{"html", "https://unsplash.invalid/@ansel?lang=en"}}}}}};
    }
};

TEST_F(CoverImages, ASearchKeepsThePageAskedForAndEveryPhotoNeedsEachValue) {
    // The answer claims page 3 and leaves out the number of pages, to show what the result does
    // with each. Two objects in braces become a JSON array, not an object, since neither is a name
    // and value pair.
    script("/unsplash/search", 200, json{{"page", 3}, {"unsplashPhotosList", {photo("p1"), photo("p2")}}}.dump());
    const ImageSearchResult result = awaitNetwork(SearchImageUseCase(service()).call(QStringLiteral("sea"), 2, 30));
    EXPECT_EQ(result.term, "sea");
    // The page comes from the request, which asked for 2, and not from the answer's 3.
    EXPECT_EQ(result.page, 2);
    // Without a totalPages value in the answer, the result counts one page.
    EXPECT_EQ(result.totalPages, 1);
    ASSERT_EQ(result.images.size(), 2u);
    EXPECT_EQ(result.images[1].id, "p2");
    EXPECT_EQ(result.images[0].uris.thumb, "https://images.unsplash.invalid/t/p1");
    EXPECT_EQ(result.images[0].downloadLocation, "https://api.unsplash.invalid/photos/p1/download");
    // The referral goes on as text, after the query the link has already.
    EXPECT_EQ(result.images[0].user.links.html, "https://unsplash.invalid/@ansel?lang=en?utm_source=quillane&utm_medium=referral");
    EXPECT_TRUE(ownReports().empty());

    json thumbless = photo("p3");
    // One photo without its thumb fails the whole search. The complete photo beside it is not
    // returned by itself.
    thumbless["urls"].erase("thumb");
    script("/unsplash/search", 200, json{{"totalPages", 4}, {"unsplashPhotosList", {photo("p1"), thumbless}}}.dump());
    EXPECT_THROW(awaitNetwork(service()->search(1, 30, QStringLiteral("sea"))), kit::FormatException);
    // The recorder is never emptied, so these counts add up: one for the unreadable answer here,
    // then a second for the refused search below.
    EXPECT_EQ(ownReports().size(), 1u);

    // A refused request throws the search's own exception, unlike an answer with a missing value,
    // which throws the format one. It also leaves a breadcrumb.
    script("/unsplash/search", 500, R"({"error":"rate limited"})");
    EXPECT_THROW(awaitNetwork(service()->search(1, 30, QStringLiteral("sky"))), UnsplashSearchException);
    EXPECT_EQ(ownReports().size(), 2u);
    EXPECT_NE(std::find(reports->breadcrumbs.begin(), reports->breadcrumbs.end(), QStringLiteral("image_search: Unsplash search failed")),
              reports->breadcrumbs.end());
}

TEST_F(CoverImages, OnlyACreatedAnswerChoosesACover) {
    const QString team = QStringLiteral("0f2b4c6d-8e9f-4a1b-9c2d-3e4f5a6b7c8d");
    const QString list = QStringLiteral("1f2b4c6d-8e9f-4a1b-9c2d-3e4f5a6b7c8d");
    // The stand-in creates the cover for a team or list it holds; neither exists here, so it is
    // told to answer as it does for one.
    script("/teams/unsplash-cover-image/" + team.toStdString(), 201, "{}");
    script("/lists/unsplash-cover-image/" + list.toStdString(), 201, "{}");
    awaitNetwork(SelectTeamCoverImageUseCase(service()).call(team, QStringLiteral("p1")));
    awaitNetwork(SelectListCoverImageUseCase(service()).call(list, QStringLiteral("p2")));
    // Checked before the repeated call, which would raise the count for the team's path to 2.
    EXPECT_EQ(calls(QStringLiteral("/teams/unsplash-cover-image/") + team), 1);
    EXPECT_EQ(calls(QStringLiteral("/lists/unsplash-cover-image/") + list), 1);
    // Unscripted, the stand-in refuses the unknown team with 404.
    EXPECT_THROW(awaitNetwork(SelectTeamCoverImageUseCase(service()).call(team, QStringLiteral("p1"))), UnsplashSelectCoverImageException);

    // The body is the same as in the accepted answer, so the status alone makes the difference:
    // 201 chooses the cover, and 200 throws although it is a success in HTTP terms.
    script("/lists/unsplash-cover-image/" + list.toStdString(), 200, "{}");
    EXPECT_THROW(awaitNetwork(SelectListCoverImageUseCase(service()).call(list, QStringLiteral("p2"))), UnsplashSelectCoverImageException);
    EXPECT_NE(std::find(reports->breadcrumbs.begin(), reports->breadcrumbs.end(),
                        QStringLiteral("image_search: Unsplash select list cover image failed")),
              reports->breadcrumbs.end());
}

// An address with a scheme gives its host. One without is cut at the first slash, so
// "github.com/quillane/app" gives "github.com", and with no slash the whole text is used. The
// mailto address has a scheme but no host and gives no domain, as the empty text does.
TEST(FaviconDomain, TheHostWithASchemeElseTheFirstSegment) {
    const struct {
        const char* uri;
        std::optional<QString> domain;
    } cases[] = {{"https://docs.github.com/en/get-started", QStringLiteral("docs.github.com")},
                 {"github.com/quillane/app", QStringLiteral("github.com")},
                 {"github.com", QStringLiteral("github.com")},
                 {"", std::nullopt},
                 {"mailto:someone@example.com", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(GetFaviconFromUrlUseCase::domainOf(QString::fromUtf8(c.uri)), c.domain) << c.uri;
    EXPECT_TRUE(isNotNullOrEmpty(QStringLiteral("x")));
    EXPECT_FALSE(isNotNullOrEmpty(QString()));
    // An absent value counts the same as an empty one, so callers can pass an optional without
    // checking it first.
    EXPECT_FALSE(isNotNullOrEmpty(std::nullopt));
}

}  // namespace
}  // namespace quillane
