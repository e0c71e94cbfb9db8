// The catalogue's refresh into a real database and its watch, and the settings pages' requests,
// against a loopback HTTP server: the details with the active flags, the accounts' actions by
// method, and setting changes. The stand-in backend's own catalogue goes through the same refresh.
#include "ui/quillane/business_logic/integrations/models/integration_use_cases.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/feature_flags/feature_flag_definitions.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_repository.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_use_cases.h"
#include "ui/quillane/business_logic/integrations/integration_repository.h"
#include "ui/quillane/business_logic/integrations/integrations_http_service.h"
#include "ui/quillane/business_logic/url_clients/testing/loopback_http_server.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"
#include "ui/quillane/business_logic/url_clients/url_client_factory.h"
#include "ui/quillane/business_logic/url_clients/url_request_logger.h"
#include "ui/quillane/database/zyn_database.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace quillane {
namespace {

using kit::testing::awaitNetwork;
using testing::LoopbackHttpServer;
using testing::RecordedRequest;
using testing::ScriptedReply;

// Runs the real HTTP client code against the loopback server and keeps the flags in a database in
// a temporary directory. Members are built in declaration order, and later ones use earlier ones:
// `http` takes the server's address and `headers`, `database` opens a path in `dir`, `flags`
// points at `database`. Destruction runs the other way, so the database goes before its directory.
class IntegrationPages : public ::testing::Test {
protected:
    IntegrationPages() {
        // Two flags on: the details ask with both, in the definitions' order.
        for (const auto& definition : feature_flags::allDefinitions()) {
            // Every other flag is stored as off, so only these two can be active. The query the
            // tests expect names taskListWidget first, although it stands second here, because the
            // definitions set the order.
            const bool on = definition.key == QStringLiteral("meetingSummaries") || definition.key == QStringLiteral("taskListWidget");
            awaitNetwork(flags->upsertFeatureFlag(FeatureFlag{definition.key, definition.name, definition.description, on, false}));
        }
    }

    std::function<ScriptedReply(const RecordedRequest&)> reply = [](const RecordedRequest&) { return ScriptedReply{200, "{}"}; };
    // Looks `reply` up through the fixture at each request, so a test changes the answers by
    // assigning `reply` while the server keeps running.
    LoopbackHttpServer server{[this](const RecordedRequest& r) { return reply(r); }};
    std::shared_ptr<testing::RecordingErrorReporting> errors = std::make_shared<testing::RecordingErrorReporting>();
    std::shared_ptr<HttpRequestHeadersGenerator> headers = std::make_shared<HttpRequestHeadersGenerator>(
        []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok"); }, QStringLiteral("3.1.0+77"), errors);
    // The integrations API at `base`, its requests signed by `signer`.
    std::shared_ptr<integrations::IntegrationsHttpService> httpAt(const QUrl& base, std::shared_ptr<HttpRequestHeadersGenerator> signer) {
        return std::make_shared<integrations::IntegrationsHttpService>(
            integrations::IntegrationsApi::create(createGeneratedRestClient(base, signer, errors, std::make_shared<GeneratedMapping>())),
            std::make_shared<integrations::IntegrationActionApiClient>(std::make_shared<UrlClientFactory>(signer, QSet<QString>{}),
                                                                       std::make_shared<UrlRequestLogger>(errors)));
    }
    std::shared_ptr<integrations::IntegrationsHttpService> http = httpAt(server.url(QStringLiteral("/api")), headers);
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<FeatureFlagsRepository> flags = std::make_shared<ZynDatabaseFeatureFlagsRepository>(&database);
    std::shared_ptr<GetActiveFeatureFlagKeysUseCase> activeFlags = std::make_shared<GetActiveFeatureFlagKeysUseCase>(
        std::make_shared<GetFeatureFlagValueUseCase>(flags), feature_flags::allDefinitions());

    QString url(const char* path) const { return server.url(QString::fromLatin1(path)).toString(); }
    // Needs at least one request to have reached the server, since back() on an empty list is
    // undefined.
    const RecordedRequest& last() const { return server.requests().back(); }
};

// Adds the stored catalogue and its refresh to the pages' fixture. The base class is built first,
// so `database`, `http` and `activeFlags` are ready when the members here are initialised.
class IntegrationsCatalogue : public IntegrationPages {
protected:
    std::shared_ptr<IntegrationRepository> repository = std::make_shared<ZynDatabaseIntegrationRepository>(&database);
    // Varies only the service; the repository, flags and database stay the fixture's. The
    // transaction has to run on the database the repository writes to, or a rollback would not
    // undo its writes. The lambda captures the fixture, so the use case must not outlive it.
    UpdateIntegrationsUseCase updateOver(std::shared_ptr<integrations::IntegrationsHttpService> over) {
        return UpdateIntegrationsUseCase{repository, std::move(over), activeFlags, [this](std::function<QCoro::Task<>()> steps) {
                                             return database.sql().awaitingTransaction(std::move(steps));
                                         }};
    }
    UpdateIntegrationsUseCase update = updateOver(http);

    // One catalogue entry as JSON: entry("linear") has the title "T linear" and an integration_url
    // ending in linear. An empty id leaves "id" out, and `leaveOut` names one more key to drop.
    // Both pointers are dereferenced, so neither may be null.
    static QByteArray entry(const char* id, const char* leaveOut = "") {
        kit::Json e = {{"type", "issues"}, {"title", std::string("T ") + id}, {"description", "D"}, {"icon", "https://i/icon.png"},
                       {"connected_accounts", 1}, {"integration_url", std::string("https://i/") + id}};
        if (*id) e["id"] = id;
        if (*leaveOut) e.erase(leaveOut);
        return QByteArray::fromStdString(e.dump());
    }
    void answer(int status, QByteArray body) {
        reply = [status, body](const RecordedRequest&) { return ScriptedReply{status, body}; };
    }
    std::vector<QString> storedIds() {
        std::vector<QString> ids;
        auto watch = repository->watchIntegrations().listen([&](const std::vector<Integration>& rows) {
            // Each event carries the full list of rows, so the old ids go first; otherwise a
            // second event would list them twice.
            ids.clear();
            for (const auto& row : rows) ids.push_back(row.id);
        });
        QCoreApplication::processEvents();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

// Runs the cases in turn over one database, each starting from what the last one left. Those that
// keep `all` come first; the final one leaves github alone, so a case added after it would start
// from one row, not three.
TEST_F(IntegrationsCatalogue, TheRefreshKeepsTheStoredRowsUnlessACompleteCatalogueReplacesThem) {
    answer(200, "[" + entry("linear") + "," + entry("github") + "," + entry("slack") + "]");
    awaitNetwork(update.call());
    EXPECT_EQ(last().path, QStringLiteral("/api/internal/integrations"));
    EXPECT_EQ(last().query, QStringLiteral("active_flags=taskListWidget,meetingSummaries"));
    const std::vector<QString> all{"github", "linear", "slack"};
    ASSERT_EQ(storedIds(), all);

    struct Case {
        const char* what;
        int status;
        QByteArray body;
        std::vector<QString> stored;
        bool fails = false;
    };
    // The first two cases return normally and change nothing. In the third, linear is complete but
    // the next entry is not, and github and slack survive although the body does not list them. In
    // the last, the entry without an id is skipped without an error, and the valid github entry is
    // enough for linear and slack to be deleted.
    const std::vector<Case> cases{
        {"a refused request", 500, R"({"error":"down"})", all},
        {"an empty catalogue", 200, "[]", all},
        {"an entry without integration_url, after a good one", 200, "[" + entry("linear") + "," + entry("new", "integration_url") + "]", all,
         true},
        {"an entry without icon", 200, "[" + entry("icon", "icon") + "]", all, true},
        {"an entry without connected_accounts", 200, "[" + entry("ca", "connected_accounts") + "]", all, true},
        {"two entries, one without id", 200, "[" + entry("") + "," + entry("github") + "]", {"github"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer(c.status, c.body);
        if (c.fails) {
            EXPECT_THROW(awaitNetwork(update.call()), kit::ArgumentError);
        } else {
            awaitNetwork(update.call());
        }
        // Checked after a throw as well, which shows that the failed refresh left the rows as they
        // were.
        EXPECT_EQ(storedIds(), c.stored);
    }
}

TEST_F(IntegrationsCatalogue, WithNoActiveFlagTheRefreshSendsAnEmptyListAndTheWatchShowsTheRowsAsModels) {
    for (const auto& definition : feature_flags::allDefinitions())
        awaitNetwork(flags->upsertFeatureFlag(FeatureFlag{definition.key, definition.name, definition.description, false, false}));
    std::vector<std::vector<IntegrationModel>> seen;
    auto watch = WatchIntegrationsUseCase(repository).call().listen([&](const std::vector<IntegrationModel>& m) { seen.push_back(m); });
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].empty());

    answer(200, "[" + entry("linear") + "]");
    awaitNetwork(update.call());
    // The parameter stays in the query with nothing after the equals sign rather than being
    // dropped.
    EXPECT_EQ(last().query, QStringLiteral("active_flags="));
    QCoreApplication::processEvents();
    // One refresh adds exactly one event, so the listener sees no state between its writes.
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_EQ(seen[1].size(), 1u);
    // The strings all differ, so two fields swapped on the way from entry to row to model would
    // fail here.
    EXPECT_EQ(seen[1][0], (IntegrationModel{"linear", "issues", "T linear", "https://i/icon.png", "D", 1, "https://i/linear"}));
}

// What the stand-in backend offers a user below its integrations root, asked for as the helper
// asks for it, is a complete catalogue: its one entry is stored with every field.
TEST_F(IntegrationsCatalogue, TheStandInBackendsCatalogueIsStoredWhole) {
    devserver::testing::DevServerProcess standIn;
    ASSERT_TRUE(standIn.start()) << standIn.errorString().toStdString();
    const auto alice = standIn.mintToken(QStringLiteral("alice@example.com"));
    ASSERT_TRUE(alice);
    const QString token = alice->token;
    auto signer = std::make_shared<HttpRequestHeadersGenerator>(
        [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, QStringLiteral("3.1.0+77"), errors);
    UpdateIntegrationsUseCase fromStandIn = updateOver(httpAt(QUrl(standIn.baseUrl() + QStringLiteral("/integrations")), signer));
    awaitNetwork(fromStandIn.call());
    ASSERT_EQ(storedIds(), std::vector<QString>{"standin-notes"});
    const auto stored = awaitNetwork(kit::first(repository->watchIntegration(QStringLiteral("standin-notes"))));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title, QStringLiteral("Stand-in notes"));
    EXPECT_FALSE(stored->icon.isEmpty());
    EXPECT_EQ(stored->connectedAccounts, 1);
    // Compares the path alone, because the address in front of it belongs to the process just
    // started.
    EXPECT_EQ(QUrl(stored->integrationUrl).path(), QStringLiteral("/integrations/internal/integrations/standin-notes"));
}

TEST_F(IntegrationPages, DetailsComeWithTheActiveFlagsAndAFailedRequestShowsNone) {
    reply = [](const RecordedRequest& r) {
        // One path for each outcome: /gone fails as a request, /no-id gives none by the id check
        // in remoteToCache, /no-settings-url gets past that check and throws, and any other path
        // gives complete details.
        if (r.path == QStringLiteral("/gone")) return ScriptedReply{500, R"({"error":"down"})"};
        if (r.path == QStringLiteral("/no-id")) return ScriptedReply{200, R"({"title":"T","description":"D","settings_url":"https://s"})"};
        if (r.path == QStringLiteral("/no-settings-url")) return ScriptedReply{200, R"({"id":"x","title":"T","description":"D"})"};
        return ScriptedReply{200, R"({"id":"linear","title":"Linear","description":"Issues","settings_url":"https://i.example/linear/settings",
                                      "connect":{"type":"url","url":"https://i.example/linear/connect"}})"};
    };
    const GetIntegrationDetailsUseCase details(http, activeFlags);
    const auto linear = awaitNetwork(details.call(url("/details/linear")));
    ASSERT_TRUE(linear);
    EXPECT_EQ(linear->title, "Linear");
    EXPECT_TRUE(linear->connect->displayButton());
    EXPECT_EQ(last().query, QStringLiteral("active_flags=taskListWidget,meetingSummaries"));

    EXPECT_EQ(awaitNetwork(details.call(url("/gone"))), std::nullopt);
    EXPECT_EQ(awaitNetwork(details.call(url("/no-id"))), std::nullopt);
    // An answer without a field the page needs fails rather than show half a page.
    EXPECT_THROW(awaitNetwork(details.call(url("/no-settings-url"))), kit::ArgumentError);
}

TEST_F(IntegrationPages, ActionsGoByTheirExactMethodAndSettingChangesPostKeyAndValue) {
    reply = [](const RecordedRequest& r) {
        // Comes first so that a DELETE gets a body at any path; the test then expects none of it
        // back.
        if (r.method == "DELETE") return ScriptedReply{200, R"({"ignored":true})"};
        if (r.path == QStringLiteral("/accepted")) return ScriptedReply{202, R"({"queued":true})"};
        // The body is a JSON string that itself holds JSON, and the test expects the object inside
        // it.
        if (r.path == QStringLiteral("/as-text")) return ScriptedReply{201, R"("{\"connected\":true}")"};
        return ScriptedReply{200, R"({"done":true})"};
    };
    const IntegrationActionUseCase action(http);
    EXPECT_EQ(awaitNetwork(action.call(QStringLiteral("GET"), url("/open"))), kit::Json({{"done", true}}));
    EXPECT_EQ(last().method, "GET");
    // This query carries the bare name, without even the equals sign a catalogue refresh sends
    // when no flag is active.
    EXPECT_EQ(last().query, QStringLiteral("active_flags"));
    // A 202 gives none even though the server sends an object with it.
    EXPECT_EQ(awaitNetwork(action.call(QStringLiteral("POST"), url("/accepted"))), std::nullopt);
    EXPECT_TRUE(last().body.isEmpty());
    EXPECT_EQ(awaitNetwork(action.call(QStringLiteral("POST"), url("/as-text"))), kit::Json({{"connected", true}}));
    EXPECT_EQ(awaitNetwork(action.call(QStringLiteral("DELETE"), url("/accounts/1"))), std::nullopt);
    EXPECT_EQ(last().method, "DELETE");
    // Counted before the refused methods, so that the equal count afterwards proves none of them
    // reached the server.
    const auto sent = server.requests().size();
    for (const char* method : {"delete", "Get", "PUT", ""}) {
        try {
            awaitNetwork(action.call(QString::fromLatin1(method), url("/never")));
            ADD_FAILURE() << method << " was sent";
        } catch (const kit::ArgumentError& e) {
            EXPECT_EQ(e.name(), QStringLiteral("method"));
            EXPECT_EQ(e.message(), QStringLiteral("Only 'GET', 'POST', 'DELETE' supported!"));
        }
    }
    EXPECT_EQ(server.requests().size(), sent);

    const auto changed = awaitNetwork(UpdateIntegrationSettingUseCase(http).call(url("/settings"), QStringLiteral("two_way"), QStringLiteral("on")));
    EXPECT_EQ(changed, kit::Json({{"done", true}}));
    EXPECT_EQ(last().method, "POST");
    // Compares the exact bytes, so the key order and the absence of spaces count too.
    EXPECT_EQ(last().body, QByteArray(R"({"key":"two_way","value":"on"})"));
}

}  // namespace
}  // namespace quillane
