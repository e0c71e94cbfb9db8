// Users beyond the local table, against the stand-in backend and a real database file: looking
// up by id through cache, table and backend, searching, inviting and checking addresses.
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/business_logic/users/users_service.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/http/http_client.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"
#include "ui/quillane/business_logic/backend/tests/fixed_token_source.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/di_container.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane {
namespace {

using kit::testing::awaitNetwork;

User local(const QString& id, const char* first, const char* last) {
    User u;
    u.id = id;
    u.firstName = QString::fromUtf8(first);
    u.lastName = QString::fromUtf8(last);
    u.email = u.firstName.toLower() + QStringLiteral("@local.example");
    return u;
}

QStringList idsOf(const std::vector<User>& users) {
    QStringList ids;
    for (const auto& u : users) ids << u.id;
    return ids;
}

// Each test gets its own server process, database file and signed-in Alice, since the test
// framework builds a new fixture object per test. Bob is an account at the backend only: nothing
// here writes him to the local table.
class UsersServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server must run before tokens are minted and its base URL is read. A fatal failure
        // here makes the framework skip the test body, so the tests can use these members without
        // checking them.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        const auto alice = server.mintToken(QStringLiteral("alice@example.com"));
        const auto bob = server.mintToken(QStringLiteral("bob@example.com"));
        ASSERT_TRUE(alice && bob);
        aliceId = alice->userId;
        bobId = bob->userId;
        backend = createZynBackend(registry, std::make_shared<kit::HttpClient>(), QUrl(server.baseUrl()),
                                   {std::make_shared<testing::FixedTokenSource>(alice->token), reports});
        service = std::make_shared<UsersService>(backend, reports);
        accounts->setAccountId(aliceId);
    }

    // Asks the server for the requests it recorded and counts those whose path starts with the
    // prefix, so "/accounts/" also covers "/accounts/invite". Callers compare two counts rather
    // than expect a fixed number.
    int calls(const QString& pathPrefix) {
        int count = 0;
        const auto recorded = server.control(QStringLiteral("requests")).json();
        for (const auto& call : recorded["requests"])
            if (QString::fromStdString(call["path"].get<std::string>()).startsWith(pathPrefix)) ++count;
        return count;
    }

    devserver::testing::DevServerProcess server;
    QString aliceId;
    QString bobId;
    // Members are built in this order and destroyed in reverse: the directory must exist before
    // the database path is taken from it, and the database goes away before the directory is
    // removed.
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(QStringLiteral("db.sqlite"))};
    std::shared_ptr<ZynDatabaseUsersRepository> users = std::make_shared<ZynDatabaseUsersRepository>(database);
    std::shared_ptr<ZynAccountRepository> accounts = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<testing::MemoryPreferencesStore>())));
    DIContainer registry;
    std::shared_ptr<testing::RecordingReports> reports = std::make_shared<testing::RecordingReports>();
    std::shared_ptr<ZynBackend> backend;
    std::shared_ptr<UsersService> service;
};

TEST_F(UsersServiceTest, AUserFoundOnlyAtTheBackendIsStoredAndCachedAndAnUnknownOneIsAWarning) {
    GetUserByIdUseCase get(std::make_shared<UsersCache>(), users, service, reports);
    const auto bob = awaitNetwork(get.call(bobId));
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->email, QStringLiteral("bob@example.com"));
    // Read past the use case, straight from the table: the stored row must equal the mapped
    // account.
    EXPECT_EQ(awaitNetwork(users->getUserById(bobId)), bob);
    // An unchanged count shows that the second lookup was answered locally. It doesn't tell the
    // cache from the table, as both hold Bob by now.
    const int asked = calls(QStringLiteral("/accounts/"));
    EXPECT_EQ(awaitNetwork(get.call(bobId)), bob);
    EXPECT_EQ(calls(QStringLiteral("/accounts/")), asked);

    EXPECT_EQ(awaitNetwork(get.call(QStringLiteral("8a4f0c55-0000-4000-8000-000000000000"))), std::nullopt);
    ASSERT_EQ(reports->warnings.size(), 1u);
    // The recorded text is the message, a space, and the fingerprint parts joined by "|": the
    // message ends at "service", and "user|get by ID" is the fingerprint.
    EXPECT_EQ(reports->warnings[0],
              QStringLiteral("Failed to get user 8a4f0c55-0000-4000-8000-000000000000 from cache, db or service user|get by ID"));
}

TEST_F(UsersServiceTest, SearchingMatchesNamesWithoutAccentsAndAsksTheBackendForAnAddressOnly) {
    // Bob is not among the rows, so only the backend can supply him. The name "bo" starts with a
    // small letter, which sorts after the capitals of the others (b is 0x62, J is 0x4A), so u-bo
    // comes last.
    awaitNetwork(users->upsertMultiple({local(aliceId, "Alice", "Adams"), local("u-jose", "José", "Pérez"), local("u-ana", "Ana", "Zed"),
                                        local("u-bo", "bo", "")}));
    SearchUsersUseCase search(users, service, std::make_shared<SortMeFirstUseCase>(accounts));
    struct Case {
        std::optional<QString> query;
        QStringList ids;
    };
    // An absent query and a blank one list everybody. "PÉREZ " finds José only if case, accent and
    // the trailing space are all ignored. "nobody" is no address and ends locally, while the two
    // addresses match no local name and go to the backend.
    const std::vector<Case> cases{
        {std::nullopt, {aliceId, "u-ana", "u-jose", "u-bo"}},
        {QStringLiteral("  "), {aliceId, "u-ana", "u-jose", "u-bo"}},
        {QStringLiteral("jose"), {"u-jose"}},
        {QStringLiteral("PÉREZ "), {"u-jose"}},
        {QStringLiteral("nobody"), {}},
        {QStringLiteral("bob@example.com"), {bobId}},
        {QStringLiteral("unknown@example.com"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.value_or("none").toStdString());
        EXPECT_EQ(idsOf(awaitNetwork(search.call(c.query))), c.ids);
    }
    // The backend's account is shown, not stored.
    EXPECT_EQ(awaitNetwork(users->getUserById(bobId)), std::nullopt);
    EXPECT_EQ(idsOf(awaitNetwork(GetAvailableAssigneesUseCase(users, accounts).call())), (QStringList{aliceId, "u-ana", "u-jose", "u-bo"}));
}

TEST_F(UsersServiceTest, InvitingStoresAPendingUserAndChecksReadTheBackendsCodes) {
    InviteUserUseCase invite(service, users);
    CheckEmailForInvitationUseCase check(service);
    // The order of the steps matters: Carol's address can be invited only until the invitation
    // below, after which the same check reports it as already invited.
    const auto ok = awaitNetwork(check.call(QStringLiteral("carol@example.com")));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->resultCode, UserInviteCheckResultCode::ok);
    EXPECT_EQ(ok->message, QStringLiteral("An invitation can be sent."));

    const auto id = awaitNetwork(invite.call(QStringLiteral("carol@example.com"), InviteUserScope::team));
    ASSERT_TRUE(id);
    const auto carol = awaitNetwork(users->getUserById(*id));
    ASSERT_TRUE(carol);
    EXPECT_EQ(carol->status, UserStatus::pending);
    // The invitation stores the address as first name and leaves the last name empty, so the
    // display name is the address with the joining space trimmed.
    EXPECT_EQ(displayName(*carol), QStringLiteral("carol@example.com"));
    EXPECT_EQ(awaitNetwork(check.call(QStringLiteral("carol@example.com")))->resultCode, UserInviteCheckResultCode::alreadyInvited);
    EXPECT_EQ(awaitNetwork(check.call(QStringLiteral("bob@example.com")))->resultCode, UserInviteCheckResultCode::alreadyRegistered);

    // A refused invitation stores nothing; an address that fails the syntax check asks nothing.
    server.control(QStringLiteral("rest-fault"), {{"path", "/accounts/invite"}, {"method", "POST"}, {"status", 200}, {"count", 1}});
    // The fault set above changes the answer to one POST, so this call gets no id and returns
    // before the table write.
    EXPECT_EQ(awaitNetwork(invite.call(QStringLiteral("dave@example.com"), InviteUserScope::list)), std::nullopt);
    const int before = calls(QStringLiteral("/accounts/invite"));
    EXPECT_EQ(awaitNetwork(check.call(QStringLiteral("not an address"))), std::nullopt);
    EXPECT_EQ(calls(QStringLiteral("/accounts/invite")), before);

    // Without the server: the lookups read it as no answer, the invitation fails.
    server.stop();
    EXPECT_EQ(awaitNetwork(check.call(QStringLiteral("erin@example.com"))), std::nullopt);
    EXPECT_THROW(awaitNetwork(invite.call(QStringLiteral("erin@example.com"), InviteUserScope::team)), CannotReachServerException);
}

TEST(UserMapperTest, ReadsTheBackendsAccounts) {
    using json = nlohmann::ordered_json;
    const auto map = [](json account) { return UserMapper::remoteToLocal(swagger::Account::fromJson(account)); };
    const User mapped = map(json{{"uuid", "u1"}, {"email", "a@b.c"}, {"first_name", "A"}, {"labels", json::array({"service_account"})}, {"status", "inactive"}});
    EXPECT_EQ(mapped.id, QStringLiteral("u1"));
    // QString's comparison treats null and empty as equal, so this accepts either for a missing
    // last name.
    EXPECT_EQ(mapped.lastName, QString());
    EXPECT_EQ(mapped.serviceAccount, true);
    EXPECT_EQ(mapped.status, UserStatus::deleted);
    EXPECT_EQ(map(json{{"uuid", "u2"}, {"status", "pending"}}).status, UserStatus::pending);
    // Without the label the flag is a definite false, not an unset value.
    EXPECT_EQ(map(json{{"uuid", "u2"}, {"status", "active"}}).serviceAccount, false);
    EXPECT_THROW(map(json{{"status", "active"}}), kit::FormatException);
    EXPECT_THROW(map(json{{"uuid", "u3"}, {"status", "banned"}}), kit::ArgumentError);
    // A missing status gets no default: it fails with the same error type as an unknown one, while
    // a missing uuid fails with a different type.
    EXPECT_THROW(map(json{{"uuid", "u3"}}), kit::ArgumentError);
}

}  // namespace
}  // namespace quillane
