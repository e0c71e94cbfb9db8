// The documents sync engine's IPC pair between a window engine and the helper's engine on the
// in-process relay.
#include "ui/quillane/business_logic/document/event_sourcing/sync_engine/ipc_documents_sync_engine.h"

#include "kit/async/behavior_subject.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

namespace quillane::testing {
namespace {

using E = DocumentEvent;

// The server engine's side: records what reaches it and fails synchronous sends as told.
class RecordingDocumentsEngine final : public SyncEngine<DocumentEvent> {
public:
    std::vector<E> sent;
    std::vector<std::optional<QString>> ulids;
    std::vector<E> handled;
    // Null by default, which lets synchronous sends through. Once a test sets it, later
    // synchronous sends rethrow it until it is replaced; sendEvent ignores it.
    std::exception_ptr synchronousFailure;
    kit::BehaviorSubject<SyncingStatus> status{SyncingStatus::initial};
    int joins = 0;
    kit::Stream<SyncingStatus> syncingStatus() override { return status.stream(); }
    QCoro::Task<> sendEvent(E event, std::optional<QString> ulid) override {
        sent.push_back(std::move(event));
        ulids.push_back(std::move(ulid));
        co_return;
    }
    QCoro::Task<> sendSynchronousEvent(E event, std::optional<QString> ulid) override {
        // The check comes before the recording, so a refused send leaves no trace in sent or
        // ulids. Thrown inside the coroutine, the exception reaches whoever awaits the task.
        if (synchronousFailure) std::rethrow_exception(synchronousFailure);
        sent.push_back(std::move(event));
        ulids.push_back(std::move(ulid));
        co_return;
    }
    QCoro::Task<> join() override {
        ++joins;
        co_return;
    }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<E>> requestSyncEvents() override {
        co_return std::vector<E>{E::created({.id = "d", .sequenceId = 1, .actorId = "u", .title = "L", .emoji = "x"}),
                                 E::taskAdded({.id = "d", .sequenceId = 2, .actorId = "u", .taskId = "t"})};
    }
    QCoro::Task<> handleSyncEvents(std::vector<E> events) override {
        handled = std::move(events);
        co_return;
    }
    void resetSyncingStatus() override {}
};

class DocumentsSyncEngineIpcTest : public IpcFixture {
protected:
    // Must be declared before handler: members are built in this order and destroyed in reverse,
    // so the engine that the handler's callback returns exists for the handler's whole life.
    std::shared_ptr<RecordingDocumentsEngine> engine = std::make_shared<RecordingDocumentsEngine>();
    IpcDocumentsSyncEngineHandler handler{*server_, [this] { return engine; }};
};

TEST_F(DocumentsSyncEngineIpcTest, CallsReachTheServersEngineAsTheyWereMade) {
    IpcDocumentsSyncEngine client(startClient());
    await(client.join());
    EXPECT_EQ(engine->joins, 1);
    // Compared with sent[0] below, which holds only if the origin and token survive the trip into
    // the IPC form and out of it.
    const auto shared = E::shareLinkEnabled({.id = "d", .origin = "menu", .token = "k"});
    await(client.sendEvent(shared));
    await(client.sendSynchronousEvent(E::seen({.id = "d"}), QStringLiteral("01ARZ3NDEKTSV4RRFFQ69G5FAV")));
    ASSERT_EQ(engine->sent.size(), 2u);
    EXPECT_EQ(engine->sent[0], shared);
    EXPECT_EQ(engine->ulids[0], std::nullopt) << "no ULID: the server engine makes one";
    EXPECT_EQ(engine->ulids[1], QStringLiteral("01ARZ3NDEKTSV4RRFFQ69G5FAV"));
    const auto events = await(client.requestSyncEvents());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], E::taskAdded({.id = "d", .sequenceId = 2, .actorId = "u", .taskId = "t"}));
    await(client.handleSyncEvents(events));
    EXPECT_EQ(engine->handled, events);
    // No await here: the client throws from the call itself, although the recording engine would
    // accept the reset.
    EXPECT_THROW(client.resetSyncingStatus(), kit::UnsupportedError);

    std::vector<SyncingStatus> statuses;
    auto subscription = client.syncingStatus().listen([&](SyncingStatus s) { statuses.push_back(s); });
    // Lets the subscription reach the engine's subject while it still holds initial. Without this
    // pump, syncing could replace that value before the listener gets it, and the first expected
    // entry would be missing.
    pump();
    engine->status.add(SyncingStatus::syncing);
    pump();
    EXPECT_EQ(statuses, (std::vector<SyncingStatus>{SyncingStatus::initial, SyncingStatus::syncing}));
}

TEST_F(DocumentsSyncEngineIpcTest, SynchronousRefusalsComeBackAsTheirOwnExceptions) {
    IpcDocumentsSyncEngine client(startClient());
    engine->synchronousFailure = std::make_exception_ptr(ServerRejectedEventException(432));
    try {
        await(client.sendSynchronousEvent(E::requestAccessWithToken({.id = "d", .token = "wrong"})));
        ADD_FAILURE() << "a refused send succeeded";
    } catch (const ServerRejectedEventException& e) {
        // The error code has to cross too, not just the type: the 432 set on the server engine is
        // read back from the client's exception.
        EXPECT_EQ(e.errorCode(), 432);
    }
    engine->synchronousFailure = std::make_exception_ptr(CannotReachServerException());
    EXPECT_THROW(await(client.sendSynchronousEvent(E::seen({.id = "d"}))), CannotReachServerException);
    // The two types above come back as themselves; StateError stands for other failures and
    // arrives as the general RemoteException.
    engine->synchronousFailure = std::make_exception_ptr(kit::StateError(QStringLiteral("other")));
    EXPECT_THROW(await(client.sendSynchronousEvent(E::seen({.id = "d"}))), RemoteException);
    EXPECT_TRUE(engine->sent.empty());
}

TEST_F(DocumentsSyncEngineIpcTest, BadCallsAreRefusedBeforeAnythingReachesTheEngine) {
    startClient();
    // The typed client takes ready-made events, so malformed arguments have to be sent straight
    // through the method channel.
    ClientMethodChannel raw(startClient(), kDocumentsSyncEngineChannel);
    // Passes only when the call fails with a RemoteException whose message contains expected. A
    // call that returns is reported as served, and another exception type escapes and fails the
    // test.
    const auto refused = [&](const QString& method, const kit::Json& arguments, const QString& expected) {
        try {
            await(raw.invokeMethod(method, jsonToIpcValue(arguments)));
            ADD_FAILURE() << method.toStdString() << " was served";
        } catch (const RemoteException& e) {
            EXPECT_TRUE(e.message().contains(expected)) << e.message().toStdString();
        }
    };
    kit::Json robot = E::seen({.id = "d"}).toJson();
    // Everything but the tag comes from a valid event, so the refusal can be put down to the
    // unknown type.
    robot["runtimeType"] = "robot";
    refused(QStringLiteral("sendEvent"), kit::Json{{"event", robot}, {"ulid", nullptr}}, QStringLiteral("Invalid union type \"robot\"!"));
    refused(QStringLiteral("handleSyncEvents"), kit::Json{{"events", kit::Json::array({robot})}}, QStringLiteral("Invalid union type \"robot\"!"));
    refused(QStringLiteral("sendEvent"), kit::Json{{"ulid", nullptr}}, QStringLiteral("event"));
    // The typed client refuses this method by itself; the raw call shows that the server side
    // refuses it as well.
    refused(QStringLiteral("resetSyncingStatus"), kit::Json::object(), QStringLiteral("Cannot handle method call!"));
    EXPECT_TRUE(engine->sent.empty());
    EXPECT_TRUE(engine->handled.empty());

    std::optional<QString> streamError;
    // A refused stream reports through the error callback and not by a throw from listen, so the
    // test pumps and then looks for the stored text.
    auto subscription = raw.receiveBroadcastStream(QStringLiteral("status")).listen([](const IpcValue&) {}, [&](std::exception_ptr e) {
        streamError = kit::describeException(e);
    });
    pump();
    ASSERT_TRUE(streamError);
    EXPECT_TRUE(streamError->contains(QStringLiteral("Cannot handle event sink method!"))) << streamError->toStdString();
}

}  // namespace
}  // namespace quillane::testing
