// The task sync engine's IPC pair between a window engine and the helper's engine on the
// in-process relay.
#include "ui/quillane/business_logic/tasks/event_sourcing/sync_engine/ipc_tasks_sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tests/task_event_samples.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

namespace quillane::testing {
namespace {

// The server engine's side of the channel: records what reaches it, answers as told.
class RecordingSyncEngine final : public SyncEngine<TaskEvent> {
public:
    std::vector<std::pair<QString, std::optional<QString>>> sent;  // case name, ulid
    std::vector<std::vector<TaskEvent>> handled;
    std::vector<TaskEvent> toReturn;
    // When set, a synchronous send throws it before anything is recorded, so a failed send leaves
    // no entry in `sent`.
    std::exception_ptr synchronousFailure;
    int joins = 0;
    // A behavior subject hands its current value to a new listener, so a status stream begins with
    // a value before the first change.
    kit::BehaviorSubject<SyncingStatus> status{SyncingStatus::initial};

    kit::Stream<SyncingStatus> syncingStatus() override { return status.stream(); }
    QCoro::Task<> sendEvent(TaskEvent event, std::optional<QString> ulid) override {
        sent.emplace_back(event.caseName(), ulid);
        co_return;
    }
    QCoro::Task<> sendSynchronousEvent(TaskEvent event, std::optional<QString> ulid) override {
        if (synchronousFailure) std::rethrow_exception(synchronousFailure);
        sent.emplace_back(event.caseName(), ulid);
        co_return;
    }
    QCoro::Task<> join() override {
        ++joins;
        co_return;
    }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<TaskEvent>> requestSyncEvents() override {
        // Answers with a copy, so `toReturn` stays as the test set it and can serve further
        // requests.
        std::vector<TaskEvent> events = toReturn;
        co_return events;
    }
    QCoro::Task<> handleSyncEvents(std::vector<TaskEvent> events) override {
        handled.push_back(std::move(events));
        co_return;
    }
    void resetSyncingStatus() override {}
};

class TasksSyncEngineIpcTest : public IpcFixture {
protected:
    std::shared_ptr<RecordingSyncEngine> engine = std::make_shared<RecordingSyncEngine>();
    // Declared after `engine`, so it is destroyed first and its callback cannot run on an engine
    // pointer that is already gone.
    IpcTasksSyncEngineHandler handler{*server_, [this] { return engine; }};
};

// Each call goes through the client, the relay and the handler before the recording engine sees
// it. A send without a ulid must arrive as nullopt and not as an empty text, and a given ulid must
// arrive unchanged.
TEST_F(TasksSyncEngineIpcTest, CallsReachTheServerEngineWithTheirEvents) {
    IpcTasksSyncEngine client(startClient());
    await(client.join());
    await(client.sendEvent(TaskEvent::completed({.id = "t"})));
    await(client.sendEvent(TaskEvent::titleChanged({.id = "t", .title = "x"}), QStringLiteral("01ARZ3NDEKTSV4RRFFQ69G5FAV")));
    await(client.sendSynchronousEvent(TaskEvent::seen({.id = "t"})));
    EXPECT_EQ(engine->joins, 1);
    using Sent = std::pair<QString, std::optional<QString>>;
    EXPECT_EQ(engine->sent, (std::vector<Sent>{{"completed", std::nullopt},
                                               {"titleChanged", QStringLiteral("01ARZ3NDEKTSV4RRFFQ69G5FAV")},
                                               {"seen", std::nullopt}}));

    // Sample events go through the channel in both directions, as a reply here and as an argument
    // below, and must compare equal afterwards.
    engine->toReturn = taskEventsOfEveryCase(true);
    EXPECT_EQ(await(client.requestSyncEvents()), taskEventsOfEveryCase(true));
    await(client.handleSyncEvents({}));
    await(client.handleSyncEvents(taskEventsOfEveryCase(false)));
    // The empty list counts as a call of its own: it reaches the engine first, and the samples
    // follow as the second entry.
    ASSERT_EQ(engine->handled.size(), 2u);
    EXPECT_TRUE(engine->handled[0].empty());
    EXPECT_EQ(engine->handled[1], taskEventsOfEveryCase(false));
    // Thrown by the plain call, with no task to await, and as an unsupported operation rather than
    // a remote failure.
    EXPECT_THROW(client.resetSyncingStatus(), kit::UnsupportedError);
}

// The type of a failure has to survive the channel, because callers tell a rejection from an
// unreachable server by catching different exceptions. The rejection also keeps its code, 422
// here.
TEST_F(TasksSyncEngineIpcTest, SynchronousSendFailuresComeBackAsTheirOwnExceptions) {
    IpcTasksSyncEngine client(startClient());
    engine->synchronousFailure = std::make_exception_ptr(ServerRejectedEventException(422));
    try {
        await(client.sendSynchronousEvent(TaskEvent::completed({.id = "t"})));
        ADD_FAILURE() << "sent";
    } catch (const ServerRejectedEventException& e) {
        EXPECT_EQ(e.errorCode(), 422);
    }
    engine->synchronousFailure = std::make_exception_ptr(CannotReachServerException());
    EXPECT_THROW(await(client.sendSynchronousEvent(TaskEvent::completed({.id = "t"}))), CannotReachServerException);
    // Other failures stay remote ones.
    engine->synchronousFailure = std::make_exception_ptr(kit::StateError(QStringLiteral("database closed")));
    EXPECT_THROW(await(client.sendSynchronousEvent(TaskEvent::completed({.id = "t"}))), RemoteException);
    // The three failing sends got as far as the engine but threw there before it recorded them.
    EXPECT_TRUE(engine->sent.empty());
}

// Talks to the channel by method name, past the typed client, to send what that client's interface
// does not allow.
TEST_F(TasksSyncEngineIpcTest, RefusesUnknownMethodsStreamsAndUnreadableEvents) {
    ClientMethodChannel raw(startClient(), kTasksSyncEngineChannel);
    const struct {
        const char* method;
        IpcValue arguments;
        // Null where only the type of the failure matters: the call must still end in a
        // `RemoteException`, but its text is not compared.
        const char* message;
    } bad[] = {
        {"resetSyncingStatus", IpcValue(), "Cannot handle method call!"},
        {"watch", IpcValue(), "Cannot handle method call!"},
        {"sendEvent", panecraft::ValueMap{{"event", panecraft::ValueMap{{"id", "t"}, {"runtimeType", "robot"}}}, {"ulid", IpcValue()}},
         "Invalid union type \"robot\"!"},
        {"sendEvent", panecraft::ValueMap{{"event", "completed"}}, nullptr},
        {"sendEvent", panecraft::ValueMap{{"event", panecraft::ValueMap{{"id", "t"}, {"runtimeType", "completed"}}}, {"ulid", 5}},
         nullptr},
        {"handleSyncEvents", panecraft::ValueMap{{"events", "none"}}, nullptr},
    };
    // Beyond the unknown methods and the unknown event type "robot", the cases send a text in
    // place of the event map, the number 5 as the ulid and a text in place of the event list.
    for (const auto& call : bad) {
        try {
            await(raw.invokeMethod(QString::fromLatin1(call.method), call.arguments));
            ADD_FAILURE() << call.method;
        } catch (const RemoteException& e) {
            if (call.message) {
                EXPECT_EQ(e.message(), QString::fromLatin1(call.message)) << call.method;
            }
        }
    }
    // A bad event must fail while it is being read, before the engine is asked to send anything.
    EXPECT_TRUE(engine->sent.empty());
    std::vector<QString> errors;
    bool done = false;
    // The subscription is kept in a variable so that it stays alive while the messages are pumped.
    // A refused stream delivers no value: it gives one error and then closes.
    auto refused = raw.receiveBroadcastStream(QStringLiteral("events"))
                       .listen([](const IpcValue&) { ADD_FAILURE() << "a value on a refused stream"; },
                               [&](std::exception_ptr e) { errors.push_back(messageOf<RemoteException>(e)); }, [&] { done = true; });
    pump();
    EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("Cannot handle event sink method!")});
    EXPECT_TRUE(done);
}

// Both clients listen to the same engine, but ending one subscription must not end the other. The
// first sees initial and syncing, then stops; the second goes on and also sees notSyncing.
TEST_F(TasksSyncEngineIpcTest, EachClientsStatusStreamIsItsOwn) {
    IpcTasksSyncEngine first(startClient());
    IpcTasksSyncEngine second(startClient());
    std::vector<SyncingStatus> a, b;
    // Held by pointer so that the test can end this subscription midway with `reset`.
    auto subA = std::make_unique<kit::Subscription>(first.syncingStatus().listen([&](SyncingStatus s) { a.push_back(s); }));
    auto subB = second.syncingStatus().listen([&](SyncingStatus s) { b.push_back(s); });
    // Lets both listeners receive the initial status before it changes; the subject keeps just its
    // latest value for those who come later.
    pump();
    engine->status.add(SyncingStatus::syncing);
    pump();
    subA.reset();
    // Gives the cancellation time to go through before the next status is sent.
    pump();
    engine->status.add(SyncingStatus::notSyncing);
    pump();
    EXPECT_EQ(a, (std::vector<SyncingStatus>{SyncingStatus::initial, SyncingStatus::syncing}));
    EXPECT_EQ(b, (std::vector<SyncingStatus>{SyncingStatus::initial, SyncingStatus::syncing, SyncingStatus::notSyncing}));
}

}  // namespace
}  // namespace quillane::testing
