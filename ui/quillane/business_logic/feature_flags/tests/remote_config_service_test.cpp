// The remote configuration against the stand-in backend, its retries on a fake clock.
#include "ui/quillane/business_logic/feature_flags/cloud_remote_config_client.h"
#include "ui/quillane/business_logic/feature_flags/remote_config_service.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/fake_clock.h"
#include "kit/async/random.h"
#include "kit/async/detached.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using devserver::testing::DevServerProcess;
using json = nlohmann::ordered_json;

// Each default here is false, so a true read in the tests below has to come from a fetched value.
const std::vector<FeatureFlagDefinition> kDefinitions{
    {QStringLiteral("ai_writer"), QStringLiteral("AI writer"), QStringLiteral("Writes for you"), false},
    {QStringLiteral("talk"), QStringLiteral("Talk"), QStringLiteral("Voice notes"), false},
    {QStringLiteral("spaces"), QStringLiteral("Spaces"), QStringLiteral("Backgrounds"), false},
};

class RemoteConfigServiceTest : public ::testing::Test {
protected:
    // The service is built only once the start has succeeded, from the address the server then
    // reports. A fatal failure here keeps the test body from running at all.
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        service = serviceAt(QUrl(server.baseUrl()));
    }

    // Each call makes a new client and service, but all of them share one recorder, so a test
    // using several services has to clear the warnings between them.
    std::unique_ptr<FirebaseRemoteConfigService> serviceAt(const QUrl& backend) {
        return std::make_unique<FirebaseRemoteConfigService>(std::make_shared<CloudRemoteConfigClient>(backend, QStringLiteral("1.0.0+1")),
                                                             reports);
    }

    // Runs initialize while the fake clock moves, so the retry waits pass without real waiting.
    void initialize(FirebaseRemoteConfigService& subject) {
        bool done = false;
        // The lambda captures nothing and takes its references as parameters: the closure is a
        // temporary that is gone after this statement, while the parameters live in the
        // coroutine's frame until it ends.
        kit::startDetached([](FirebaseRemoteConfigService& s, bool& d) -> QCoro::Task<> {
            co_await s.initialize(kDefinitions);
            d = true;
        }(subject, done));
        // The limit turns an initialize that never finishes into a failure instead of a hang.
        ASSERT_TRUE(kit::testing::networkUntil(clock, [&] { return done; }, std::chrono::seconds(20)));
    }

    // Counts the requests since the previous call, because reading the log also clears it. Calling
    // it just to drop the result therefore sets the count back to zero.
    int remoteConfigRequests() {
        int count = 0;
        const json answer = server.control(QStringLiteral("requests"), {{"clear", true}}).json();
        for (const auto& call : answer["requests"])
            if (call["path"] == "/remote-config") ++count;
        return count;
    }

    // The order matters, as members are destroyed in reverse: the clock and the random source
    // outlive the scopes built on them, and the service goes first, while both scopes still stand.
    // The fixed seed makes random draws the same in each run.
    DevServerProcess server;
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    kit::SeededRandom seeded{3};
    kit::RandomScope randomScope{seeded};
    std::shared_ptr<testing::RecordingReports> reports = std::make_shared<testing::RecordingReports>();
    std::unique_ptr<FirebaseRemoteConfigService> service;
};

TEST_F(RemoteConfigServiceTest, YieldsTheServedValuesAndFalseForTheRest) {
    server.control(QStringLiteral("remote-config"), {{"entries", {{"ai_writer", "true"}, {"talk", "false"}, {"unknown", "true"}}}});
    initialize(*service);
    EXPECT_TRUE(service->getBool(QStringLiteral("ai_writer")));
    EXPECT_FALSE(service->getBool(QStringLiteral("talk")));
    EXPECT_FALSE(service->getBool(QStringLiteral("spaces")));
    // A served key without a definition is readable too: the definitions supply defaults and do
    // not filter the answer.
    EXPECT_TRUE(service->getBool(QStringLiteral("unknown")));
    EXPECT_TRUE(reports->warnings.empty());
    EXPECT_EQ(remoteConfigRequests(), 1);

    // Every initialize fetches again.
    server.control(QStringLiteral("remote-config"), {{"entries", {{"talk", true}}}});
    // The second answer replaces the first instead of merging with it: "ai_writer" was true, is
    // now absent and falls back to false. It also serves a JSON boolean where the first served
    // strings.
    initialize(*service);
    EXPECT_FALSE(service->getBool(QStringLiteral("ai_writer")));
    EXPECT_TRUE(service->getBool(QStringLiteral("talk")));
}

TEST_F(RemoteConfigServiceTest, RetriesServerFailuresThreeTimesThenWarnsOnce) {
    struct Case {
        int failures;
        int status;
        int expectedRequests;
        bool fetched;
        QString warningCode;
    };
    // Three tries are the limit: two failures leave the third to succeed, three use them all up.
    const std::vector<Case> cases{
        {2, 500, 3, true, {}},
        {3, 500, 3, false, QStringLiteral("internal-error")},
        {3, 503, 3, false, QStringLiteral("internal-error")},
        // Refusals that another try will not change end the retrying at once.
        {1, 404, 1, false, QStringLiteral("invalid-response")},
    };
    for (const auto& c : cases) {
        // Status and failure count in one number: 500 with 2 failures shows as 5002.
        SCOPED_TRACE(c.status * 10 + c.failures);
        server.control(QStringLiteral("reset"));
        server.control(QStringLiteral("remote-config"), {{"entries", {{"ai_writer", "true"}}}});
        server.control(QStringLiteral("rest-fault"), {{"path", "/remote-config"}, {"status", c.status}, {"count", c.failures}});
        // Empties the request log, so that only this case's requests are counted below.
        remoteConfigRequests();
        reports->warnings.clear();
        // A new service for each case, so a value fetched in an earlier one cannot pass for this
        // one's.
        const auto subject = serviceAt(QUrl(server.baseUrl()));
        initialize(*subject);
        EXPECT_EQ(remoteConfigRequests(), c.expectedRequests);
        EXPECT_EQ(subject->getBool(QStringLiteral("ai_writer")), c.fetched);
        if (c.warningCode.isEmpty()) {
            EXPECT_TRUE(reports->warnings.empty());
        } else {
            // Fatal, since the next check reads the first element.
            ASSERT_EQ(reports->warnings.size(), 1u);
            // The text names 3 attempts for the 404 as well, where a single request was made; only
            // the code at the end varies.
            EXPECT_EQ(reports->warnings[0], QStringLiteral("Failed to perform RemoteConfig.fetchAndActivate after 3 attempts "
                                                           "firebase|remote config|fetch and activate|") +
                                                c.warningCode);
        }
    }
}

TEST_F(RemoteConfigServiceTest, AnUnreachableServiceFailsRecoverablyAndReadsDefaults) {
    // Copied while the server still runs; after the stop nothing answers there.
    const QUrl address(server.baseUrl());
    server.stop();
    const auto subject = serviceAt(address);
    initialize(*subject);
    // One warning stands for the whole failed initialize, not one for each try.
    ASSERT_EQ(reports->warnings.size(), 1u);
    EXPECT_TRUE(reports->warnings[0].endsWith(QStringLiteral("|network-request-failed")));
    for (const auto& definition : kDefinitions) EXPECT_FALSE(subject->getBool(definition.key));
}

TEST(FeatureFlagDefinitionTest, PrintsItsFields) {
    const FeatureFlagDefinition definition{QStringLiteral("k"), QStringLiteral("N"), QStringLiteral("D"), true};
    EXPECT_EQ(definition.toString(), QStringLiteral("FeatureFlagDefinition{key: k, name: N, description: D, defaultValue: true}"));
}

}  // namespace
}  // namespace quillane
