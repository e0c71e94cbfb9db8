// The stored integrations through a window's proxy over a real database file, and the
// integrations channel on a real socket to the stand-in backend, whose integration changes send
// "Update" on the user's topic.
#include "ui/quillane/business_logic/integrations/integration_repository.h"
#include "ui/quillane/business_logic/integrations/integrations_service.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/event_wait.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/realtime/testing/scripted_quillane_channel.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace quillane {
namespace {

// Derives the texts from the id, so two calls with the same id and count give equal rows and a
// test can compare whole rows. For example, integration("b", 2) differs from integration("b") only
// in its accounts.
Integration integration(const char* id, std::int64_t accounts = 0) {
    const QString name = QString::fromLatin1(id);
    return {name, name.toUpper(), QStringLiteral("notes"), QStringLiteral("icon"), QStringLiteral("About ") + name, accounts,
            QStringLiteral("https://i.test/") + name};
}

// The ids in order (the table keeps no order of its own).
std::vector<QString> idsOf(const std::vector<Integration>& integrations) {
    std::vector<QString> ids;
    for (const auto& i : integrations) ids.push_back(i.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Puts the real repository behind a handler on the server side and gives the tests a window's
// proxy in front of it, so a call on window_ crosses the channel before it reaches the database.
class IntegrationRepositoryTest : public testing::IpcFixture {
protected:
    // The body runs once all the members below have been initialised, so repository_ is ready for
    // the handler although it is declared further down.
    IntegrationRepositoryTest() {
        handler_ = std::make_shared<IpcIntegrationRepositoryHandler>(*server_, [r = repository_] { return r; });
        window_ = std::make_shared<IpcIntegrationRepository>(startClient());
    }

    // The order matters: the directory has to exist before the database file in it, and the
    // repository points at the database. Destruction runs the other way round, so the directory is
    // removed last.
    QTemporaryDir dir_;
    ZynDatabase database_{dir_.filePath(QStringLiteral("db.sqlite"))};
    std::shared_ptr<ZynDatabaseIntegrationRepository> repository_ = std::make_shared<ZynDatabaseIntegrationRepository>(&database_);
    // Nothing calls the handler directly; the pointer only keeps it alive so that it can go on
    // answering.
    std::shared_ptr<void> handler_;
    std::shared_ptr<IpcIntegrationRepository> window_;
};

TEST_F(IntegrationRepositoryTest, AWindowFollowsTheTableAndTheFreshListRemovesExactlyWhatIsNoLongerOffered) {
    // Each list that arrives is appended, so back() is the newest state the window has seen.
    std::vector<std::vector<Integration>> lists;
    std::vector<std::optional<Integration>> ofB;
    auto all = window_->watchIntegrations().listen([&](const std::vector<Integration>& list) { lists.push_back(list); });
    auto one = window_->watchIntegration(QStringLiteral("b")).listen([&](const std::optional<Integration>& i) { ofB.push_back(i); });
    pump();
    ASSERT_FALSE(lists.empty());
    EXPECT_TRUE(lists.back().empty());
    // Watching an id that is not stored gives one nullopt straight away, so a listener does not
    // have to wait for the first write to learn that there is no such row.
    EXPECT_EQ(ofB, (std::vector<std::optional<Integration>>{std::nullopt}));

    for (const char* id : {"a", "b", "c", "d"}) await(window_->upsert(integration(id)));
    // The second write of "b" replaces the first: there are still four ids below, and the watcher
    // of "b" now sees 2 accounts.
    await(window_->upsert(integration("b", 2)));
    pump();
    EXPECT_EQ(idsOf(lists.back()), (std::vector<QString>{"a", "b", "c", "d"}));
    EXPECT_EQ(ofB.back(), integration("b", 2));

    // "new" is not in the table. Naming it keeps nothing and adds nothing, so "b" and "d" are what
    // remains.
    await(window_->deleteAllExcept({QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("new")}));
    pump();
    EXPECT_EQ(idsOf(lists.back()), (std::vector<QString>{"b", "d"}));
    // A list longer than one statement binds keeps every id it names.
    QStringList many;
    for (int i = 0; i < 40000; ++i) many << QStringLiteral("x%1").arg(i);
    // "d" comes last, after 40000 other ids. If the list were split and each part deleted whatever
    // it does not name, the first part would already remove "d".
    many << QStringLiteral("d");
    await(window_->deleteAllExcept(many));
    pump();
    EXPECT_EQ(idsOf(lists.back()), (std::vector<QString>{"d"}));
    // "b" was not among the ids to keep, and its own watcher is told so with a nullopt.
    EXPECT_EQ(ofB.back(), std::nullopt);

    // These two calls go straight to the repository and not through the window.
    await(repository_->upsert(integration("b")));
    // The count of 9 does not match the stored 0, which makes no difference to the deletion.
    await(repository_->deleteIntegration(integration("b", 9)));  // by id alone
    // An empty list keeps nothing, so "d", which was still stored, goes as well.
    await(window_->deleteAllExcept({}));
    pump();
    EXPECT_TRUE(lists.back().empty());
    await(window_->upsert(integration("e")));
    await(window_->clear());
    pump();
    EXPECT_TRUE(lists.back().empty());
}

TEST_F(IntegrationRepositoryTest, RefusesWhatItDoesNotServe) {
    // A bare channel can send method names and arguments that the typed proxy has no way to
    // express.
    ClientMethodChannel raw(startClient(), kIntegrationRepositoryChannel);
    struct Refusal {
        const char* method;
        IpcValue argument;
        const char* says;
    };
    // The first row is a method the handler does not know. The second is a known one with a number
    // where an integration belongs, and the refusal then names what was expected.
    const Refusal refusals[] = {
        {"getIntegrations", IpcValue(), "Cannot handle method call!"},
        {"upsert", IpcValue(std::int64_t{3}), "Expected an integration"},
    };
    for (const Refusal& r : refusals) {
        const QString refusal = refusalOf(raw, r.method, r.argument);
        EXPECT_TRUE(refusal.contains(QString::fromLatin1(r.says))) << r.method << ": " << refusal.toStdString();
    }
    // Streams are refused along a path of their own, with a different message from method calls.
    const QString streamRefusal = streamRefusalOf(raw, "watchEverything");
    EXPECT_TRUE(streamRefusal.contains(QStringLiteral("Cannot handle event sink method!"))) << streamRefusal.toStdString();
}

// Alice's socket to the stand-in, her account id stored, and the channel service over them;
// each refresh is counted.
class IntegrationsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        const auto token = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(token);
        alice = *token;
        // Stored before any join, because the service builds its topic from the account id.
        account->setAccountId(alice.userId);
        socket = testing::devServerSocket(server, alice.token, reports);
        // The refresh only counts, so the tests see how often the service asked for one without
        // fetching anything.
        service = std::make_shared<ZynIntegrationsService>(
            socket, account, [this]() -> QCoro::Task<> { ++refreshes; co_return; }, reports);
        kit::testing::awaitNetwork(socket->connect());
    }

    // Asks the server and not the client, so it counts the joins that really arrived. The log also
    // holds other kinds of entries and other topics, which are skipped.
    std::vector<QString> joinsOfIntegrations() {
        std::vector<QString> topics;
        const auto log = server.control(QStringLiteral("socket-log")).json();
        for (const auto& entry : log["entries"]) {
            const auto topic = QString::fromStdString(entry["topic"].get<std::string>());
            if (entry["kind"] == "join" && topic.startsWith(QStringLiteral("integrations:"))) topics.push_back(topic);
        }
        return topics;
    }

    // Changes Alice's one integration on the stand-in (a connection).
    void changeIntegration() {
        const auto headers = devserver::testing::DevServerProcess::clientHeaders(alice.token);
        const auto list = server.request("GET", QStringLiteral("/internal/integrations"), headers).json();
        // The server hands out full addresses, but request() is given a path, so only that part is
        // passed on.
        const auto details = server.request("GET", QUrl(QString::fromStdString(list[0]["integration_url"].get<std::string>())).path(), headers).json();
        ASSERT_EQ(server.request("POST", QUrl(QString::fromStdString(details["connect_url"].get<std::string>())).path(), headers).status, 201);
    }

    // Runs the event loop until the condition holds and returns false if that takes more than five
    // seconds, so a missing update fails the test instead of hanging it.
    bool until(const std::function<bool()>& done) {
        return kit::runEventsUntil(done, std::chrono::seconds(5));
    }

    // The condition is never true, so this runs events for the full 300 milliseconds. It gives an
    // unwanted refresh the time to show up before a test claims that none came.
    void settle() {
        kit::runEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    }

    devserver::testing::DevServerProcess server;
    devserver::testing::DevServerToken alice;
    std::shared_ptr<testing::RecordingReports> reports = std::make_shared<testing::RecordingReports>();
    std::shared_ptr<StreamingPreferences> preferences = std::make_shared<StreamingPreferences>(std::make_shared<testing::MemoryPreferencesStore>());
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(AccountSharedPreferences(preferences));
    std::shared_ptr<PhoenixQuillaneUserSocket> socket;
    std::shared_ptr<ZynIntegrationsService> service;
    int refreshes = 0;
};

TEST_F(IntegrationsServiceTest, JoinsOnceRefreshesAndRefreshesAgainOnEveryUpdateUntilLeft) {
    kit::testing::awaitNetwork(service->join());
    // The join itself asks for one refresh, before the server has announced any change.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(joinsOfIntegrations(), std::vector<QString>{QStringLiteral("integrations:") + alice.userId});
    std::vector<QString> ours;
    for (const auto& crumb : reports->breadcrumbs) {
        // The socket writes to the same recorder, so the service's own breadcrumbs have to be
        // picked out by their prefix.
        if (crumb.startsWith(QStringLiteral("IntegrationsService: "))) ours.push_back(crumb);
    }
    EXPECT_EQ(ours, std::vector<QString>{QStringLiteral("IntegrationsService: Joined the Integrations channel")});
    kit::testing::awaitNetwork(service->join());  // joined: nothing
    EXPECT_EQ(refreshes, 1);

    changeIntegration();
    ASSERT_TRUE(until([&] { return refreshes == 2; }));
    // Two changes in a row without waiting in between: each has its own refresh, taking the count
    // from 2 to 4.
    changeIntegration();
    changeIntegration();
    ASSERT_TRUE(until([&] { return refreshes == 4; }));

    kit::testing::awaitNetwork(service->leave());
    EXPECT_FALSE(service->joined());
    // The change still happens on the server, but after the leave it must not reach the service.
    changeIntegration();
    settle();
    EXPECT_EQ(refreshes, 4);
    kit::testing::awaitNetwork(service->leave());  // not joined: nothing
    EXPECT_TRUE(reports->reports.empty());

    // Joined again, the channel is joined anew and follows updates once.
    kit::testing::awaitNetwork(service->join());
    EXPECT_EQ(refreshes, 5);
    EXPECT_EQ(joinsOfIntegrations().size(), 2u);
    changeIntegration();
    ASSERT_TRUE(until([&] { return refreshes == 6; }));
    // Waits past the expected sixth refresh. A listener left over from the first join would add a
    // seventh during this time.
    settle();
    EXPECT_EQ(refreshes, 6);
}

TEST_F(IntegrationsServiceTest, ARefusedJoinFailsAndHoldsTheChannelUntilLeft) {
    // The count of 1 refuses only the next join, which lets the one after the leave succeed.
    server.control(QStringLiteral("fault"), {{"action", "refuse-join"}, {"topic", ("integrations:" + alice.userId).toStdString()}, {"count", 1}});
    EXPECT_ANY_THROW(kit::testing::awaitNetwork(service->join()));
    EXPECT_EQ(refreshes, 0);
    // joined() says that the service holds a channel, not that the server accepted it. The next
    // join therefore does nothing, and only a leave makes room for a new attempt.
    EXPECT_TRUE(service->joined());
    kit::testing::awaitNetwork(service->join());  // held: nothing
    EXPECT_EQ(refreshes, 0);
    kit::testing::awaitNetwork(service->leave());
    kit::testing::awaitNetwork(service->join());
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(service->joined());
}

// A channel whose leave fails; the socket hands it out for every topic.
class FailingLeaveChannel final : public testing::ScriptedQuillaneChannel {
public:
    using ScriptedQuillaneChannel::ScriptedQuillaneChannel;
    // The co_return is not reached, but it makes this function a coroutine. The exception is
    // therefore kept in the task and thrown at the place that awaits it.
    QCoro::Task<> leave() override {
        throw kit::StateError(QStringLiteral("leave failed"));
        co_return;
    }
};

// A socket without a network: its calls finish at once. It makes a new channel for each request
// and records the topic, so a test can tell a second join from a channel that was reused.
class OneChannelSocket final : public QuillaneUserSocket {
public:
    QCoro::Task<> connect() override { co_return; }
    QCoro::Task<> disconnect() override { co_return; }
    QCoro::Task<bool> isConnected() override { co_return true; }
    kit::Stream<SocketConnectionStatus> connectionStateChanges() override { return kit::Stream<SocketConnectionStatus>::never(); }
    std::shared_ptr<QuillaneChannel> channel(const QString& topic, kit::Json) override {
        topics.push_back(topic);
        last = std::make_shared<FailingLeaveChannel>(topic);
        return last;
    }
    std::vector<QString> topics;
    std::shared_ptr<FailingLeaveChannel> last;
};

TEST(IntegrationsServiceLeaveTest, AFailedLeaveIsReportedAndStillForgetsTheChannel) {
    auto reports = std::make_shared<testing::RecordingReports>();
    auto preferences = std::make_shared<StreamingPreferences>(std::make_shared<testing::MemoryPreferencesStore>());
    auto account = std::make_shared<ZynAccountRepository>(AccountSharedPreferences(preferences));
    account->setAccountId(QStringLiteral("acc-1"));
    auto socket = std::make_shared<OneChannelSocket>();
    int refreshes = 0;
    ZynIntegrationsService service(socket, account, [&]() -> QCoro::Task<> { ++refreshes; co_return; }, reports);

    kit::testing::awaitNetwork(service.join());
    // Kept here because the next join replaces the socket's last channel, and the test still has
    // to send on the old one.
    const auto first = socket->last;
    first->send("Update", kit::Json::object());
    // One refresh comes from the join and one from the update. The scripted channel delivers
    // during send, so no waiting is needed.
    EXPECT_EQ(refreshes, 2);
    kit::testing::awaitNetwork(service.leave());  // does not throw
    ASSERT_EQ(reports->reports.size(), 1u);
    EXPECT_TRUE(reports->reports[0].contains(QStringLiteral("leave failed"))) << reports->reports[0].toStdString();
    // The report ends with the class and the method, which tells a reader where the swallowed
    // error came from.
    EXPECT_TRUE(reports->reports[0].endsWith(QStringLiteral(" IntegrationsService|leave"))) << reports->reports[0].toStdString();
    // The old channel is still alive and able to send, so this shows that the service stopped
    // listening even though the leave itself failed.
    first->send("Update", kit::Json::object());  // no longer followed
    EXPECT_EQ(refreshes, 2);

    kit::testing::awaitNetwork(service.join());
    // The topic was asked for twice, so the second join took a new channel, and it brought the
    // third refresh.
    EXPECT_EQ(socket->topics, (std::vector<QString>{QStringLiteral("integrations:acc-1"), QStringLiteral("integrations:acc-1")}));
    EXPECT_EQ(refreshes, 3);
}

}  // namespace
}  // namespace quillane
