// The account sync engine of a window, forwarded to the server engine's.
#include "ui/quillane/business_logic/account/ipc_account_sync_engine.h"

#include "ui/quillane/business_logic/account/tests/recording_account_engine.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

namespace quillane::testing {
namespace {

// Puts the recording engine behind a handler on the fixture's server, so a call on the window's
// engine crosses the channel before it is recorded.
class IpcAccountSyncEngineTest : public IpcFixture {
protected:
    std::shared_ptr<RecordingAccountEngine> engine = std::make_shared<RecordingAccountEngine>();
    // The handler gets a function that reads engine through this, so engine is declared first and
    // is destroyed after the handler.
    IpcAccountSyncEngineHandler handler{*server_, [this] { return engine; }};
};

const AccountEvent kProfile(AccountEvent::ProfileChanged{"Ada", "L"}, "acc");

TEST_F(IpcAccountSyncEngineTest, EveryOperationReachesTheServersEngine) {
    IpcAccountSyncEngine window(startClient());
    await(window.join());
    // Sent without a ulid, which must arrive as an absent value and not as an empty string.
    await(window.sendEvent(kProfile));
    await(window.sendSynchronousEvent(kProfile, QStringLiteral("01J0000000000000000000000U")));
    EXPECT_EQ(engine->joins, 1);
    ASSERT_EQ(engine->sent.size(), 2u);
    EXPECT_EQ(engine->sent[0], std::make_pair(kProfile, std::optional<QString>()));
    EXPECT_EQ(engine->sent[1].second, QStringLiteral("01J0000000000000000000000U"));

    engine->pending = {AccountEvent(AccountEvent::SequenceIdChanged{}, "acc", 4), kProfile};
    // The recording engine answers with a copy and leaves pending filled, so the same list can be
    // compared here and sent back below.
    EXPECT_EQ(await(window.requestSyncEvents()), engine->pending);
    await(window.handleSyncEvents(engine->pending));
    EXPECT_EQ(engine->handled, engine->pending);

    std::vector<SyncingStatus> statuses;
    auto watch = window.syncingStatus().listen([&](const SyncingStatus& s) { statuses.push_back(s); });
    // Lets the subscription reach the engine while its subject still holds initial. A later
    // subscription would start from a newer status and miss that value.
    pump();
    engine->status.add(SyncingStatus::syncing);
    engine->status.add(SyncingStatus::notSyncing);
    pump();
    EXPECT_EQ(statuses, (std::vector<SyncingStatus>{SyncingStatus::initial, SyncingStatus::syncing, SyncingStatus::notSyncing}));

    engine->refuseSynchronous = true;
    try {
        await(window.sendSynchronousEvent(kProfile));
        ADD_FAILURE() << "a refused synchronous send succeeded";
    } catch (const RemoteException& e) {
        // The exception's own type does not survive the channel: the window catches a
        // RemoteException that carries the name of the class thrown on the server side.
        EXPECT_EQ(e.originalExceptionClass(), "ServerRejectedEventException");
    }
}

TEST_F(IpcAccountSyncEngineTest, UnknownCallsStreamsAndUnreadableEventsFailWithNothingSent) {
    // Talks to the channel directly, because the typed window engine could not produce these
    // method names and payloads.
    ClientMethodChannel raw(startClient(), kAccountSyncEngineChannel);
    // The first case is a method the engine interface has but the channel does not answer. The
    // other two name known methods whose events carry an unknown runtimeType.
    const struct {
        const char* method;
        kit::Json arguments;
        const char* message;
    } bad[] = {{"resetSyncingStatus", nullptr, "Cannot handle method call!"},
               {"sendEvent", {{"event", {{"runtimeType", "created"}}}, {"ulid", nullptr}}, "Invalid union type \"created\"!"},
               {"handleSyncEvents", {{"events", {{{"runtimeType", "x"}}}}}, "Invalid union type \"x\"!"}};
    for (const auto& call : bad) {
        SCOPED_TRACE(call.method);
        try {
            await(raw.invokeMethod(QString::fromLatin1(call.method), jsonToIpcValue(call.arguments)));
            ADD_FAILURE() << "answered";
        } catch (const RemoteException& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(call.message));
        }
    }
    // Decoding fails before the engine is called, so a bad event leaves no trace in it.
    EXPECT_TRUE(engine->sent.empty());
    EXPECT_TRUE(engine->handled.empty());

    std::vector<QString> errors;
    bool done = false;
    // A refused stream reports one error and then closes, without delivering a value.
    auto refused = raw.receiveBroadcastStream(QStringLiteral("status"))
                       .listen([](const IpcValue&) { ADD_FAILURE() << "a value on a refused stream"; },
                               [&](std::exception_ptr e) { errors.push_back(messageOf<RemoteException>(e)); }, [&] { done = true; });
    pump();
    EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("Cannot handle event sink method!")});
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace quillane::testing
