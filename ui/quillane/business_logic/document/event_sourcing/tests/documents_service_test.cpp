// The lists channel service against the stand-in backend on 127.0.0.1.
#include "ui/quillane/business_logic/document/event_sourcing/documents_service.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/fake_clock.h"
#include "kit/http/testing/await_network.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/quillane/utils/ulid.h"

#include <QCoreApplication>
#include <QUuid>

#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;
using E = DocumentEvent;

// Drives a DocumentsService over a real socket against a server process that each test starts for
// itself, and checks both ends: what the service returns or streams, and what the server recorded
// as pushed. SetUp connects the socket but does not join the lists channel, so a test decides when
// that happens, and several check what the service does without it. Deletions and error reports
// land in recording objects that the tests read afterwards. Server behaviour is steered through
// control calls, and a fault must be set before the push or join it is to hit.
class RecordingDeleter final : public ResourceDeleter {
public:
    RecordingDeleter() : ResourceDeleter(std::make_shared<EventConsistencyChecker>()) {}
    QStringList deleted;
    QCoro::Task<> deletePermanently(QString uuid) override {
        deleted.push_back(uuid);
        co_return;
    }
};

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

class DocumentsServiceTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope clockScope{clock, clock};
    devserver::testing::DevServerProcess server;
    std::optional<devserver::testing::DevServerToken> alice;
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<RecordingDeleter> deleter = std::make_shared<RecordingDeleter>();
    std::shared_ptr<PhoenixQuillaneUserSocket> socket;
    std::unique_ptr<DocumentsService> service;
    std::vector<E> watched;
    std::vector<QString> streamErrors;
    // Declared after the two vectors its callbacks append to, so it is destroyed before them.
    kit::Subscription watching;

    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        alice = server.mintToken(QStringLiteral("alice@example.com"));
        // Must stop SetUp here: both callbacks below dereference alice without a check.
        ASSERT_TRUE(alice);
        // The token is read through the callback when the socket asks for it, not copied in here.
        socket = std::make_shared<PhoenixQuillaneUserSocket>(realtimeEndpointOf(server), [this] {
            QuillaneUserSocketParams params;
            params.token = alice->token;
            return params;
        }, errors);
        service = std::make_unique<DocumentsService>(socket, deleter, [this] { return alice->userId; }, errors, nullptr);
        waitFor(socket->connect());
    }

    // Has to match the topic the service joins for this user id, since the control calls address
    // the channel by this string.
    QString topic() const { return QStringLiteral("lists:") + alice->userId; }

    // The join comes first because watchEvents throws a StateError on a channel that is not
    // joined.
    void joinAndWatch() {
        waitFor(service->join());
        watching = service->watchEvents().listen([this](const E& e) { watched.push_back(e); },
                                                 [this](std::exception_ptr error) { streamErrors.push_back(kit::describeException(error)); });
    }
    template <class Pred>
    bool until(Pred done) {
        return kit::testing::networkUntil(clock, done, 30s);
    }
    template <class T>
    T waitFor(QCoro::Task<T> task) {
        return kit::testing::awaitNetwork(std::move(task));
    }
    // Each call makes a new ULID, so sending an equal event twice still gives two distinct pushes.
    EventResponse send(const E& event) { return waitFor(service->sendEvent(event, UlidGenerator::create(), std::nullopt)); }
    // The count of 1 limits the fault to one lists push, so a test that wants several failures
    // calls this before each send.
    void fault(int status) {
        server.control(QStringLiteral("fault"), {{"action", "error"}, {"status", status}, {"kind", "lists"}, {"event", "Event"}, {"count", 1}});
    }
    // The request also asks for the record to be cleared, so keep the result in a variable rather
    // than calling twice for the same pushes.
    json pushes() { return server.control(QStringLiteral("pushes"), {{"topic", topic().toStdString()}, {"clear", true}}).json()["pushes"]; }
};

TEST_F(DocumentsServiceTest, AnAcceptedPushComesBackAsItsSequenceIdAndCarriesItsOrigin) {
    joinAndWatch();
    const QString list = newUuid();
    EXPECT_EQ(send(E::created({.id = list, .title = "Plans"})), EventResponse::success());
    EXPECT_EQ(send(E::titleChanged({.id = list, .origin = "undo", .title = "Trips"})), EventResponse::success());
    ASSERT_TRUE(until([&] { return watched.size() == 2; }));
    // The sender does not get its own created and titleChanged events back, only the number the
    // server gave each: 1 for the creation, 2 for the retitle.
    EXPECT_EQ(watched[0], E::sequenceIdChanged({.id = list, .sequenceId = 1}));
    EXPECT_EQ(watched[1], E::sequenceIdChanged({.id = list, .sequenceId = 2}));
    const auto pushed = pushes();
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed[0]["event"], "Event");
    // The recorded payload is itself JSON text inside the JSON reply, hence the second parse.
    const auto first = kit::parseJson(pushed[0]["payload"].get<std::string>());
    const auto second = kit::parseJson(pushed[1]["payload"].get<std::string>());
    // The first event had no origin, so the context key is left out altogether instead of being
    // sent empty.
    EXPECT_FALSE(first.contains("context"));
    EXPECT_TRUE(first.contains("ulid"));
    EXPECT_EQ(first["created"]["title"], "Plans");
    EXPECT_EQ(second["context"], (json{{"origin", "undo"}}));
}

TEST_F(DocumentsServiceTest, ErrorRepliesMapToTheirResponsesAndReportsHoldNoToken) {
    waitFor(service->join());
    const QString list = newUuid();
    // Goes out before any fault is set, so the server accepts it and the failures below concern an
    // existing list.
    ASSERT_EQ(send(E::created({.id = list, .title = "x"})), EventResponse::success());
    // Three outcomes are told apart: 403, 404, 422 and 432 discard the event and keep the status,
    // 409 counts as ignorable, and the rest ask for a retry, even 401 and 410.
    const struct {
        int status;
        std::optional<EventResponse> expected;  // retries are checked by kind
    } cases[] = {{403, EventResponse::discard(403)}, {404, EventResponse::discard(404)}, {422, EventResponse::discard(422)},
                 {432, EventResponse::discard(432)}, {409, EventResponse::ignore()},     {400, std::nullopt},
                 {401, std::nullopt},                {408, std::nullopt},                {410, std::nullopt},
                 {421, std::nullopt},                {423, std::nullopt},                {431, std::nullopt},
                 {500, std::nullopt}};
    for (const auto& c : cases) {
        // The previous fault was used up by the previous push, so each status needs its own.
        fault(c.status);
        const auto response = send(E::shareLinkEnabled({.id = list, .token = "secret-token"}));
        if (c.expected) {
            EXPECT_EQ(response, *c.expected) << c.status;
        } else {
            // Only the kind is compared, because a Retry may carry details that differ from case
            // to case.
            EXPECT_TRUE(std::holds_alternative<EventResponse::Retry>(response.value())) << c.status << response.toString().toStdString();
        }
    }
    ASSERT_FALSE(errors->reports.empty());
    for (const auto& report : errors->reports) EXPECT_FALSE(report.exception.contains(QStringLiteral("secret-token")));
    // Guards against an empty success: if no breadcrumb held the event, the check for the token
    // would pass without having looked at anything.
    int withPayload = 0;
    for (const auto& crumb : errors->breadcrumbs) {
        if (!crumb.data) continue;
        const QString text = kit::dumpJsonText(*crumb.data);
        if (text.contains(QStringLiteral("shareLinkEnabled"))) ++withPayload;
        EXPECT_FALSE(text.contains(QStringLiteral("secret-token"))) << text.toStdString();
    }
    EXPECT_GT(withPayload, 0) << "the error reports carry the pushed map";
    // The server itself got the token.
    const auto pushed = pushes();
    ASSERT_FALSE(pushed.empty());
    // The token is hidden in the reports only. The last push is the one answered with 500, and its
    // payload still holds the real token, which the server needs.
    EXPECT_EQ(kit::parseJson(pushed.back()["payload"].get<std::string>())["shareLinkEnabled"]["token"], "secret-token");
}

TEST_F(DocumentsServiceTest, AnAccessRequestTravelsWithoutEventId) {
    waitFor(service->join());
    send(E::requestAccessWithToken({.id = newUuid(), .token = "t"}));
    // The contrast case: an ordinary event sent the same way does carry its ULID. The replies are
    // not checked, only the two payloads.
    send(E::seen({.id = newUuid()}));
    const auto pushed = pushes();
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_FALSE(kit::parseJson(pushed[0]["payload"].get<std::string>()).contains("ulid"));
    EXPECT_TRUE(kit::parseJson(pushed[1]["payload"].get<std::string>()).contains("ulid"));
}

TEST_F(DocumentsServiceTest, NothingIsSentOrRequestedBeforeAJoinAndALeaveWithoutJoinIsQuiet) {
    // Leaving a channel that was never joined must complete without throwing.
    waitFor(service->leave());
    // The socket is already connected here, so it is the missing join alone that turns the send
    // into a Retry.
    EXPECT_TRUE(std::holds_alternative<EventResponse::Retry>(send(E::seen({.id = newUuid()})).value()));
    // Even an empty request throws before a join, whereas after one it returns an empty result.
    EXPECT_THROW(waitFor(service->requestEvents({})), RequestEventsFailedChannelNotJoined);
    EXPECT_THROW(service->watchEvents(), kit::StateError);
    EXPECT_TRUE(pushes().empty());
}

TEST_F(DocumentsServiceTest, AJoinAfterARefusedOneJoinsAndOverlappingJoinsJoinOnce) {
    // Refuses one join only, so the next attempt goes through.
    server.control(QStringLiteral("fault"), {{"action", "refuse-join"}, {"topic", topic().toStdString()}, {"count", 1}});
    EXPECT_ANY_THROW(waitFor(service->join()));
    EXPECT_THROW(service->watchEvents(), kit::StateError);
    EXPECT_TRUE(std::holds_alternative<EventResponse::Retry>(send(E::seen({.id = newUuid()})).value()));
    // QCoro tasks start running when called, so the second join begins before anything has waited
    // for the first. Both must finish without an error.
    auto first = service->join();
    auto second = service->join();
    waitFor(std::move(first));
    waitFor(std::move(second));
    watching = service->watchEvents().listen([this](const E& e) { watched.push_back(e); });
    const QString list = newUuid();
    EXPECT_EQ(send(E::created({.id = list, .title = "x"})), EventResponse::success());
    ASSERT_TRUE(until([&] { return watched.size() == 1; }));
    // Leaving takes the service back to the state before a join: watching throws again until the
    // channel is joined anew.
    waitFor(service->leave());
    EXPECT_THROW(service->watchEvents(), kit::StateError);
    waitFor(service->join());
    EXPECT_NO_THROW(service->watchEvents());
}

TEST_F(DocumentsServiceTest, RequestsMissingEventsAndDeletesDeniedLists) {
    joinAndWatch();
    const QString list = newUuid();
    ASSERT_EQ(send(E::created({.id = list, .title = "L"})), EventResponse::success());
    ASSERT_EQ(send(E::taskAdded({.id = list, .taskId = "t1"})), EventResponse::success());
    // A reference without a sequence id asks for the whole history, here the creation and the
    // added task.
    const auto all = waitFor(service->requestEvents({EventReference{list, std::nullopt}}, true));
    ASSERT_EQ(all.size(), 2u);
    ASSERT_NE(all[0].as<E::Created>(), nullptr);
    // The sent event named no owner, so this one comes from the server's copy.
    EXPECT_EQ(all[0].as<E::Created>()->documentOwner, DocumentOwner::effective(Owner{alice->userId, OwnerType::account}));
    // The timestamp is set outside the test and cannot be predicted, so it is taken from the
    // result; the other fields are really compared.
    EXPECT_EQ(all[1], E::taskAdded({.id = list, .sequenceId = 2, .actorId = alice->userId, .timestamp = all[1].timestamp(), .taskId = "t1"}));
    // With sequence id 1 known, only what follows it is returned: event 2.
    EXPECT_EQ(waitFor(service->requestEvents({EventReference{list, 1}})).size(), 1u);
    EXPECT_TRUE(waitFor(service->requestEvents({})).empty());

    server.control(QStringLiteral("broadcast"),
                   {{"topic", topic().toStdString()}, {"event", "AccessDenied"}, {"payload", {{"uuids", {"gone-1", "gone-2"}}}}});
    // A denial that carries a refId must not delete anything, unlike the one before it.
    server.control(QStringLiteral("broadcast"),
                   {{"topic", topic().toStdString()}, {"event", "AccessDenied"}, {"payload", {{"uuids", {"kept"}}, {"refId", "r1"}}}});
    // Waits for two or more instead of exactly two, so that a wrong third deletion fails in the
    // comparison below and not as a timeout.
    ASSERT_TRUE(until([&] { return deleter->deleted.size() >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(deleter->deleted, (QStringList{"gone-1", "gone-2"}));
}

TEST_F(DocumentsServiceTest, AnUndecodablePushReachesTheListenerAsAStreamError) {
    joinAndWatch();
    const auto broadcast = [&](json payload) {
        server.control(QStringLiteral("broadcast"), {{"topic", topic().toStdString()}, {"event", "Event"}, {"payload", payload}});
    };
    // This ULID cannot be parsed, so the event must surface as an error.
    broadcast({{"uuid", "d1"}, {"ulid", "not-a-ulid"}, {"seen", json::object()}});
    // Sent second on purpose: once it arrives, the bad push has been dealt with and the stream has
    // outlived it.
    broadcast({{"uuid", "d2"}, {"ulid", UlidGenerator::create().toStdString()}, {"actorUuid", "bob"}, {"seen", json::object()}});
    ASSERT_TRUE(until([&] { return !watched.empty(); }));
    ASSERT_EQ(streamErrors.size(), 1u);
    EXPECT_EQ(watched[0].id(), QStringLiteral("d2"));
}

}  // namespace
}  // namespace quillane::testing
