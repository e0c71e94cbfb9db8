// The teams sync engine's IPC pair between a window engine and the helper's engine on the
// in-process relay.
#include "ui/quillane/business_logic/teams/ipc_teams_sync_engine.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

namespace quillane::testing {
namespace {

// The server engine's side: records what reaches it.
class RecordingTeamsEngine final : public SyncEngine<TeamEvent> {
public:
    // Both kinds of send append here, in order of arrival, so the tests can see what got across
    // and what was stopped.
    std::vector<TeamEvent> sent;
    kit::BehaviorSubject<SyncingStatus> status{SyncingStatus::initial};
    kit::Stream<SyncingStatus> syncingStatus() override { return status.stream(); }
    QCoro::Task<> sendEvent(TeamEvent event, std::optional<QString>) override {
        sent.push_back(std::move(event));
        co_return;
    }
    // While null, synchronous sends succeed. Once set, it is thrown by each one until a test
    // replaces it, and the event is not recorded.
    std::exception_ptr synchronousFailure;
    QCoro::Task<> sendSynchronousEvent(TeamEvent event, std::optional<QString>) override {
        if (synchronousFailure) std::rethrow_exception(synchronousFailure);
        sent.push_back(std::move(event));
        co_return;
    }
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<TeamEvent>> requestSyncEvents() override { co_return std::vector<TeamEvent>{}; }
    QCoro::Task<> handleSyncEvents(std::vector<TeamEvent>) override { co_return; }
    void resetSyncingStatus() override {}
};

// Puts the handler on the server end of the relay. Each test starts its own client for the other
// end.
class TeamsSyncEngineIpcTest : public IpcFixture {
protected:
    std::shared_ptr<RecordingTeamsEngine> engine = std::make_shared<RecordingTeamsEngine>();
    // Declared after engine, because members are built in that order and the handler's callback
    // returns engine.
    IpcTeamsSyncEngineHandler handler{*server_, [this] { return engine; }};
};

TEST_F(TeamsSyncEngineIpcTest, EventsCrossAndAnEventOfNoCaseIsRefusedBeforeAnythingIsSent) {
    IpcTeamsSyncEngine client(startClient());
    const TeamEvent invited(TeamEvent::MemberInvited{"bob"}, "t");
    await(client.sendSynchronousEvent(invited));
    EXPECT_EQ(engine->sent, std::vector<TeamEvent>{invited});
    // Resetting the status is not offered across the pair. The call throws at once, with nothing
    // to await.
    EXPECT_THROW(client.resetSyncingStatus(), kit::UnsupportedError);

    // A valid event with only its tag changed, so the tag alone can be the reason for the refusal.
    kit::Json unknown = invited.toJson();
    unknown["runtimeType"] = "memberPromoted";
    // A TeamEvent cannot hold an unknown case, so the typed client could not send this. The raw
    // channel takes any JSON.
    ClientMethodChannel raw(startClient(), kTeamsSyncEngineChannel);
    try {
        await(raw.invokeMethod("sendEvent", jsonToIpcValue(kit::Json{{"event", unknown}, {"ulid", nullptr}})));
        ADD_FAILURE() << "an event of no case was sent";
    } catch (const RemoteException& e) {
        // The reader's own message has to survive the crossing, not just the fact that something
        // failed.
        EXPECT_TRUE(e.message().contains("Invalid union type \"memberPromoted\"!")) << e.message().toStdString();
    }
    // The one event is the invitation sent at the start of the test.
    EXPECT_EQ(engine->sent.size(), 1u);
}

// An invitation, removal or deletion refused in the helper's engine comes back as the same
// exception, so the team pages can say that the user is offline or what the server refused.
TEST_F(TeamsSyncEngineIpcTest, SynchronousRefusalsComeBackAsTheirOwnExceptions) {
    IpcTeamsSyncEngine client(startClient());
    const TeamEvent invited(TeamEvent::MemberInvited{"bob"}, "t");
    engine->synchronousFailure = std::make_exception_ptr(CannotReachServerException());
    EXPECT_THROW(await(client.sendSynchronousEvent(invited)), CannotReachServerException);
    engine->synchronousFailure = std::make_exception_ptr(ServerRejectedEventException(403));
    try {
        await(client.sendSynchronousEvent(invited));
        ADD_FAILURE() << "a refused send succeeded";
    } catch (const ServerRejectedEventException& e) {
        // The error code must cross along with the type: 403 goes in and 403 comes out.
        EXPECT_EQ(e.errorCode(), 403);
    }
    // An exception without a form of its own on the wire arrives as the general RemoteException.
    engine->synchronousFailure = std::make_exception_ptr(kit::StateError(QStringLiteral("other")));
    EXPECT_THROW(await(client.sendSynchronousEvent(invited)), RemoteException);
    EXPECT_TRUE(engine->sent.empty());
}

}  // namespace
}  // namespace quillane::testing
