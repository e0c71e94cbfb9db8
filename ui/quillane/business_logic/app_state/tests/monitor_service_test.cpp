// The monitor channel against the stand-in backend.
#include "ui/quillane/business_logic/app_state/monitor_service.h"

#include "ui/quillane/business_logic/app_state/connection_use_cases.h"

#include "kit/async/event_wait.h"
#include "kit/async/wait.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace quillane {
namespace {

using kit::testing::awaitNetwork;

// Alice's socket to the stand-in and the monitor over it.
class MonitorServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test's body from running, so the tests can rely on the
        // socket and the monitor being set.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        const auto alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
        socket = testing::devServerSocket(server, alice->token, reports);
        monitor = std::make_unique<ZynMonitorService>(socket, reports);
    }

    // Members are destroyed in reverse order, so the monitor goes first, then the socket, and the
    // server outlives both.
    devserver::testing::DevServerProcess server;
    std::shared_ptr<testing::RecordingReports> reports = std::make_shared<testing::RecordingReports>();
    std::shared_ptr<PhoenixQuillaneUserSocket> socket;
    std::unique_ptr<ZynMonitorService> monitor;
};

TEST_F(MonitorServiceTest, FollowsTheMonitorAndReadsMissingFieldsAsDefaults) {

    std::vector<std::optional<bool>> maintenance;
    auto watching = monitor->watchMaintenanceMode().listen([&](const std::optional<bool>& value) { maintenance.push_back(value); });
    // A new listener is given the current value at once; before any join that is "not known",
    // which is kept apart from false.
    EXPECT_EQ(maintenance, std::vector<std::optional<bool>>{std::nullopt});
    EXPECT_EQ(awaitNetwork(monitor->getMaintenanceMode()), std::nullopt);

    awaitNetwork(socket->connect());
    awaitNetwork(monitor->join());
    // The backend has set no version at this point, and after the join that reads as "0.0.0" and
    // no longer as an absent value.
    EXPECT_EQ(awaitNetwork(monitor->getAppRequiredVersion()), QStringLiteral("0.0.0"));
    // Read again: a read leaves the version for the next reader.
    EXPECT_EQ(awaitNetwork(monitor->getAppRequiredVersion()), QStringLiteral("0.0.0"));
    EXPECT_EQ(awaitNetwork(monitor->getMaintenanceMode()), false);

    server.control(QStringLiteral("monitor"), {{"maintenance_mode", true}});
    // Three values are due: none on listening, false from the join and true from the update. If
    // the last does not come within five seconds the wait ends and the next check fails.
    kit::runEventsUntil([&] { return maintenance.size() >= 3; }, std::chrono::seconds(5));
    EXPECT_EQ(maintenance.back(), true);
    // The update named no version: it reads as the empty text, which needs no upgrade.
    EXPECT_EQ(awaitNetwork(monitor->getAppRequiredVersion()), QString());

    // Leaving must not use the monitor up: a second join succeeds, and the mode switched on above
    // still reads as true.
    awaitNetwork(monitor->leave());
    awaitNetwork(monitor->join());
    EXPECT_EQ(awaitNetwork(monitor->getMaintenanceMode()), true);
}

TEST_F(MonitorServiceTest, ARefusedJoinIsTriedAgainByTheNextJoin) {
    awaitNetwork(socket->connect());
    // The count of 1 refuses a single join, so the second attempt below meets a server that
    // accepts it.
    server.control(QStringLiteral("fault"), {{"action", "refuse-join"}, {"topic", "monitor"}, {"count", 1}});
    EXPECT_ANY_THROW(awaitNetwork(monitor->join()));
    // A refused join must not put the default in place: the mode stays unknown and does not turn
    // into false.
    EXPECT_EQ(awaitNetwork(monitor->getMaintenanceMode()), std::nullopt);
    // The next join joins, and its reply and later updates arrive.
    awaitNetwork(monitor->join());
    EXPECT_EQ(awaitNetwork(monitor->getMaintenanceMode()), false);
    std::optional<bool> latest;
    auto watching = monitor->watchMaintenanceMode().listen([&](const std::optional<bool>& value) { latest = value; });
    server.control(QStringLiteral("monitor"), {{"maintenance_mode", true}});
    // An empty optional does not equal true, and neither does the false delivered first, so the
    // wait goes on through both until the update arrives.
    kit::runEventsUntil([&] { return latest == true; }, std::chrono::seconds(5));
    EXPECT_EQ(latest, true);
}

TEST(MonitorUpgradeTest, UpgradeDecisions) {
    // Each row gives the required version, the app's own and the answer, where no value means that
    // it cannot be told. An app at 0.0.0+1 is not asked to upgrade even for 9.0.0. Parts compare
    // as numbers: 2.9.9 is below 2.14.0 because 9 is less than 14, though as text it would sort
    // after. A pre-release comes before its release, so 2.14.0-rc.1 asks nothing of 2.14.0+1,
    // while 2.14.1-rc.1 does.
    const std::vector<std::tuple<std::optional<QString>, QString, std::optional<bool>>> table{
        {std::nullopt, QStringLiteral("2.14.0+1"), std::nullopt},
        {QStringLiteral("9.0.0"), QStringLiteral("0.0.0+1"), false},
        {QStringLiteral("2.15.0"), QStringLiteral("2.14.0+1"), true},
        {QStringLiteral("2.14.0"), QStringLiteral("2.14.0+1"), false},
        {QStringLiteral("2.9.9"), QStringLiteral("2.14.0+1"), false},
        {QStringLiteral("garbage"), QStringLiteral("2.14.0+1"), std::nullopt},
        // Build identifiers order: a later build of the same version is required.
        {QStringLiteral("2.14.0+2"), QStringLiteral("2.14.0+1"), true},
        {QStringLiteral("2.14.0-rc.1"), QStringLiteral("2.14.0+1"), false},
        {QStringLiteral("2.14.1-rc.1"), QStringLiteral("2.14.0+1"), true},
    };
    for (const auto& [required, app, expected] : table) EXPECT_EQ(checkUpgradeNeeded(required, app), expected) << required.value_or("none").toStdString();
}

// The use case's answers, and its refusals of texts that are no version (the required one named
// first); "" is no version announced, and a development build reads nothing.
TEST(MonitorUpgradeTest, TheCheckAnswersOrRefusesByTheUnreadableText) {
    struct Case {
        std::optional<QString> required;
        QString app;
        // Compared only when the call returns; a row with a refusal leaves it empty.
        std::optional<bool> needed;
        const char* refusal;  // the message it fails with, or none
    };
    const Case cases[] = {
        {std::nullopt, QStringLiteral("2.3.0+120"), std::nullopt, nullptr},
        {QStringLiteral(""), QStringLiteral("2.3.0+120"), std::nullopt, nullptr},
        {QStringLiteral("2.3.1"), QStringLiteral("2.3.0+120"), true, nullptr},
        {QStringLiteral("2.3.0"), QStringLiteral("2.3.0+120"), false, nullptr},
        {QStringLiteral("9.9.9"), QStringLiteral("0.0.0+1"), false, nullptr},
        {QStringLiteral("garbage"), QStringLiteral("0.0.0+1"), false, nullptr},
        {QStringLiteral("garbage"), QStringLiteral("2.3.0+120"), std::nullopt, "Could not parse \"garbage\"."},
        {QStringLiteral("2.3.1"), QStringLiteral("nightly"), std::nullopt, "Could not parse \"nightly\"."},
        {QStringLiteral("garbage"), QStringLiteral("nightly"), std::nullopt, "Could not parse \"garbage\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.required.value_or(QStringLiteral("none")).toStdString() + " / " + c.app.toStdString());
        // The app's version is fixed when the use case is built, and the required one comes with
        // each call.
        const CheckUpgradeNeededUseCase check(c.app);
        try {
            EXPECT_EQ(kit::runPostedUntilDone(check.call(c.required)), c.needed);
            // Needed next to the check above: a call that quietly returned no value where a
            // refusal is due would match `needed`, and only this line would fail.
            EXPECT_EQ(c.refusal, nullptr);
        } catch (const kit::FormatException& e) {
            // Stops the test with the message when a row that expected an answer is refused,
            // before the null text is used for comparison.
            ASSERT_NE(c.refusal, nullptr) << e.message().toStdString();
            EXPECT_EQ(e.message(), QString::fromLatin1(c.refusal));
        }
    }
}

// Where the use case throws, readUpgradeNeeded() answers with no value and sends the parse error
// to the reports.
TEST(MonitorUpgradeTest, AnUnreadableVersionIsReportedByItsOwnText) {
    struct Case {
        QString required;
        QString app;
        std::optional<bool> needed;
        const char* reported;  // the unreadable text, or nothing reported
    };
    const Case cases[] = {
        {QStringLiteral("garbage"), QStringLiteral("2.14.0+1"), std::nullopt, "\"garbage\""},
        {QStringLiteral("2.15.0"), QStringLiteral("nightly"), std::nullopt, "\"nightly\""},
        {QStringLiteral("2.15.0"), QStringLiteral("2.14.0+1"), true, nullptr},
    };
    for (const Case& c : cases) {
        // A new recorder for each row, so that the count below covers this row alone.
        auto reports = std::make_shared<testing::RecordingReports>();
        EXPECT_EQ(readUpgradeNeeded(c.required, c.app, reports), c.needed) << c.app.toStdString();
        // Gives posted work one round, so a report sent from it is there before the recorder is
        // read.
        QCoreApplication::processEvents();
        if (!c.reported) {
            EXPECT_TRUE(reports->reports.empty());
            continue;
        }
        ASSERT_EQ(reports->reports.size(), 1u) << c.app.toStdString();
        // Looks for the message within the report, as the report may hold more text around it. For
        // the first row the text sought is: Could not parse "garbage".
        EXPECT_TRUE(reports->reports.front().contains(QStringLiteral("Could not parse %1.").arg(QString::fromLatin1(c.reported))))
            << reports->reports.front().toStdString();
    }
}

}  // namespace
}  // namespace quillane
