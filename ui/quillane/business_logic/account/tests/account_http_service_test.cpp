// The account's REST calls and the use cases over them, against the stand-in backend.
#include "ui/quillane/business_logic/account/account_http_service.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/backend/request_log.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/di/di_container.h"

#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using kit::testing::awaitNetwork;

// Hands out whatever token the test has put in the field. The backend reaches it through the
// registry as a shared object, so the token can be set after the object was made, as long as that
// happens before the first request.
class FixedToken final : public AuthTokenSource {
public:
    QString token;
    QCoro::Task<QString> getToken() override {
        QString copy = token;
        co_return copy;
    }
};

// Runs the account service and its use cases against a server process started for the test. The
// repository keeps its state in memory, and sign-outs are counted instead of carried out.
class AccountHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server must run before a token can be minted, and the token source and error
        // reporting are registered before the backend is built from the registry. A fatal failure
        // here keeps the test body from running.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        // The identity has a token but no account, which is why the first fetch finds no user.
        const auto alice = server.mintUnregisteredToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
        auth->token = alice->token;
        registry.registerSingleton<AuthTokenSource>(auth);
        registry.registerSingleton<ErrorReportingService>(errors);
        http = std::make_shared<AccountHttpService>(createZynBackend(registry, httpClientFactory(), QUrl(server.baseUrl())),
                                                    std::make_shared<RestRequestLogger>(errors), errors);
    }
    // Makes the server answer a request to /account with this status. One request uses the fault
    // up: in the creation test the POST after the faulted one gets a real answer.
    void restFault(const char* method, int status) {
        server.control(QStringLiteral("rest-fault"), {{"path", "/account"}, {"method", method}, {"status", status}});
    }
    QCoro::Task<> logout() {
        ++logouts;
        co_return;
    }
    // Builds a new use case per call over the shared repository, so what one call stored is seen
    // by the next.
    MaybeFetchAccountIdUseCase fetch() {
        return MaybeFetchAccountIdUseCase(http, repository, [this] { return logout(); });
    }
    // Gives the new account's id, or nothing when the server's answer did not create one.
    std::optional<QString> create() {
        return awaitNetwork(CreateAccountUseCase(http, repository)
                                .call(AccountDevice{std::nullopt, zyn::UtcDateTime(2026, 12, 17), QStringLiteral("macos")},
                                      QStringLiteral("Alice"), std::nullopt, {}, false));
    }

    devserver::testing::DevServerProcess server;
    DIContainer registry;
    std::shared_ptr<FixedToken> auth = std::make_shared<FixedToken>();
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<AccountHttpService> http;
    std::shared_ptr<ZynAccountRepository> repository = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    int logouts = 0;
};

TEST_F(AccountHttpTest, AMissingUserStaysSignedInAndOtherRefusalsSignOut) {
    // The identity has no account yet: user not found, nothing stored, still signed in.
    EXPECT_TRUE(std::holds_alternative<GetAccountResponseQuillaneUserNotFound>(awaitNetwork(fetch().call())));
    EXPECT_EQ(logouts, 0);
    // The index is the position of the expected alternative in the response variant: 500 gives 1,
    // 401 gives 3 and 403 gives 4. Reordering the variant's types changes these numbers.
    const struct {
        int status;
        std::size_t index;
    } cases[] = {{500, 1}, {401, 3}, {403, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        restFault("GET", c.status);
        // Compares with the count from before the call, so each status must cause exactly one
        // sign-out of its own.
        const int before = logouts;
        EXPECT_EQ(awaitNetwork(fetch().call()).index(), c.index);
        // Gives queued events a turn before the count is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(logouts, before + 1);
    }
    EXPECT_EQ(repository->accountIdOrNull(), std::nullopt);
}

TEST_F(AccountHttpTest, CreatingStoresTheIdOnlyOn201AndFetchingThenFindsIt) {
    // A 200 is a success in HTTP terms but not the 201 that creation requires, so the id is
    // neither returned nor stored.
    restFault("POST", 200);
    EXPECT_EQ(create(), std::nullopt);
    EXPECT_EQ(repository->accountIdOrNull(), std::nullopt);

    // The fault is used up, so this attempt reaches the server's own handling and creates the
    // account.
    create();
    const auto created = repository->accountIdOrNull();
    ASSERT_TRUE(created.has_value());
    const auto fetched = awaitNetwork(http->getAccountId());
    // Asks the server directly, past the use case and its stored id, to show that both sides hold
    // the same id.
    EXPECT_EQ(fetched, GetAccountResponse(GetAccountResponseSuccess{*created}));
    // Stored: no request is made.
    restFault("GET", 500);
    EXPECT_EQ(awaitNetwork(fetch().call()), GetAccountResponse(GetAccountResponseSuccess{*created}));
    EXPECT_EQ(logouts, 0);

    // A second sign-up of one identity is refused (409): nothing, no failure.
    EXPECT_EQ(create(), std::nullopt);
}

}  // namespace
}  // namespace quillane::testing
