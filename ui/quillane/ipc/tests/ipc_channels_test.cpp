/*
 * Checks the channels between the helper and its windows: calls in both directions, results read
 * from their bytes, event streams, reconnection and malformed messages. In a typical test an
 * EchoServer on the server engine records what arrives there, a client channel of the same name
 * sends to it, and a Recorder keeps what a stream delivers. start() leaves a call running so its
 * state can be checked between pumps, while await() waits for the result and throws its failure.
 * Time moves through elapse(), and a helper restart is killServer() followed by startServer() and
 * new server channels. Failures that no caller receives are collected in reported_.
 */
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/clients_pause.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/remote_exception_translator.h"
#include "ui/quillane/ipc/server_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/shared_text_lists.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include "kit/codec/standard_codec.h"

#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include <map>
#include <mutex>
#include <set>

#include <random>

namespace quillane::testing {
namespace {

using panecraft::Value;
using panecraft::ValueMap;

// A server channel "Echo": "echo" answers its argument, "fail" throws, "slow" waits for the
// test; "watch" streams go to the test through the recorded sinks.
struct EchoServer {
    // The handlers hold this, so an EchoServer must stay at its address. WatchedEcho therefore
    // keeps it behind a pointer.
    explicit EchoServer(EngineContext& context) : channel(context, "Echo") {
        channel.setMethodCallHandler([this](const QString& clientId, IpcMethodCall call) -> QCoro::Task<IpcValue> {
            callers.push_back(clientId);
            if (call.method == "fail") throw kit::StateError("Broken on purpose");
            if (call.method == "slow") co_return co_await slow.future();
            co_return std::move(call.arguments);
        });
        channel.setClientDisconnectedCallback([this](const QString& clientId) { disconnected.push_back(clientId); });
        channel.setEventSinkHandlers([this](const ServerEventSinkPtr& sink) {
                                         listens.push_back(sink);
                                         listenArguments.push_back(sink->arguments());
                                     },
                                     [this](const ServerEventSinkPtr& sink) { cancels.push_back(sink->id()); });
    }
    ServerMethodChannel channel;
    // No test completes this, so a "slow" call stays open until its connection ends.
    kit::Completer<IpcValue> slow;
    std::vector<QString> callers;
    std::vector<QString> disconnected;
    std::vector<ServerEventSinkPtr> listens;
    // Each listen's arguments as its handler saw them.
    std::vector<IpcValue> listenArguments;
    // Ids of the sinks ended from the client's side. A stream the server closes itself is not
    // entered here.
    std::vector<QString> cancels;
};

// The callbacks hold this, so a Recorder must neither move nor die while its subscription is
// active. An error does not set done, because a stream may go on after one.
struct Recorder {
    std::vector<IpcValue> values;
    std::vector<std::exception_ptr> errors;
    bool done = false;
    kit::Subscription listen(const kit::Stream<IpcValue>& stream) {
        return stream.listen([this](const IpcValue& v) { values.push_back(v); },
                             [this](std::exception_ptr e) { errors.push_back(std::move(e)); }, [this] { done = true; });
    }
};

// The arguments of the watch below: a page's ids and a map, as the proxies send them.
Value watchArguments() {
    Value::List ids;
    for (int i = 0; i < 500; ++i) ids.emplace_back("task-" + std::to_string(i));
    return ValueMap{{"ids", std::move(ids)}, {"limit", 100}, {"order", ValueMap{{"by", "due"}, {"ascending", true}}}};
}

// The helper's "Echo" server and a window's channel to it with one listener on "watch".
struct WatchedEcho {
    // The members are built in the order of their declaration, so recorder and channel exist when
    // the subscription is made, and the subscription is the first to go. echo is a pointer so that
    // a test can drop it with the old helper and put a new one in its place.
    WatchedEcho(EngineContext& server, EngineContext& client)
        : echo(std::make_unique<EchoServer>(server)),
          channel(client, "Echo"),
          subscription(recorder.listen(channel.receiveBroadcastStream("watch", watchArguments()))) {}
    std::unique_ptr<EchoServer> echo;
    ClientMethodChannel channel;
    Recorder recorder;
    kit::Subscription subscription;
};

class IpcChannelsTest : public IpcFixture {};

// startClient() returns before the connection is up, so both calls have to be kept by the channel.
// The first pump connects and then delivers each of them once, and the waiting is not reported as
// a failure.
TEST_F(IpcChannelsTest, CallsMadeBeforeTheConnectionGoOutOnceItIsUpAndInOrder) {
    EchoServer echo(*server_);
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Echo");
    EXPECT_NE(channel.connectionState().value(), IpcConnectionState::connected);
    auto first = start(channel.invokeMethod("echo", Value(1)));
    auto second = start(channel.invokeMethod("echo", ValueMap{{"nested", Value::List{1, "two"}}}));
    EXPECT_FALSE(first.done());
    pump();
    EXPECT_EQ(channel.connectionState().value(), IpcConnectionState::connected);
    ASSERT_TRUE(first.done() && second.done());
    EXPECT_EQ(**first.value, Value(1));
    EXPECT_EQ(**second.value, Value(ValueMap{{"nested", Value::List{1, "two"}}}));
    EXPECT_EQ(echo.callers.size(), 2u);
    EXPECT_TRUE(reported_.empty());
}

TEST_F(IpcChannelsTest, ServerFailuresArriveAsRemoteExceptions) {
    EchoServer echo(*server_);
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Echo");
    ClientMethodChannel missing(client, "Nobody");
    ServerMethodChannel noHandler(*server_, "Silent");
    ClientMethodChannel silent(client, "Silent");
    // The exception object cannot cross between engines. What arrives is its message and the name
    // of its class as text, and both are compared here.
    const auto expectRemote = [&](QCoro::Task<IpcValue> task, const QString& message, const QString& type) {
        try {
            await(std::move(task));
            ADD_FAILURE() << "no failure";
        } catch (const RemoteException& e) {
            EXPECT_EQ(e.message(), message);
            EXPECT_EQ(e.originalExceptionClass(), type);
        }
    };
    // Three different failures: a handler that throws, a name no server channel has, and a channel
    // that exists but has no handler. Each has its own class name for the caller to tell them
    // apart.
    expectRemote(channel.invokeMethod("fail"), "Broken on purpose", "StateError");
    expectRemote(missing.invokeMethod("x"), "Channel \"Nobody\" not found", "ChannelNotFoundException");
    expectRemote(silent.invokeMethod("x"), "Handler not set for ServerMethodChannel Silent", "HandlerNotSetException");
    // A name may be taken once on each side. The server's "Echo" and the client's "Echo" do not
    // clash with each other, but a second one on either engine does.
    EXPECT_THROW(ServerMethodChannel(*server_, "Echo"), ChannelAreadyExistsException);
    try {
        ClientMethodChannel again(client, "Echo");
        ADD_FAILURE();
    } catch (const ChannelAreadyExistsException& e) {
        EXPECT_EQ(e.message(), "ClientMethodChannel Echo is already registered");
    }
}

// A large answer can be written straight to its bytes by the server and read straight from
// them by the window; a reader that declines, a failure and the other methods answer as always.
TEST_F(IpcChannelsTest, AResultSentEncodedReachesItsReaderAsItsBytes) {
    EchoServer echo(*server_);
    const Value big = Value::List{ValueMap{{"id", "ada"}, {"n", 1}}, ValueMap{{"id", "zoë"}, {"n", 2}}};
    // This handler is registered for one method name and returns finished bytes. Other methods
    // still go to the general handler set in EchoServer.
    echo.channel.setEncodedMethodCallHandler("encoded", [&big](const QString&, IpcMethodCall call) -> QCoro::Task<IpcBytes> {
        if (call.arguments == Value("fail")) throw kit::StateError("Broken on purpose");
        co_return panecraft::StandardMethodCodec::encode_message(big);
    });
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Echo");
    std::vector<IpcBytes> seen;
    // The reader's return value decides what the call gives back: true means it has used the bytes
    // and the caller gets an empty value, false leaves the channel to decode the value as usual.
    const auto reader = [&seen](bool take) {
        return [&seen, take](panecraft::ByteView bytes) {
            seen.emplace_back(bytes.begin(), bytes.end());
            return take;
        };
    };
    // Made before the connection is up: it waits, then reads like the others.
    auto early = start(channel.invokeMethodReadingResult("encoded", Value(), reader(true)));
    pump();
    ASSERT_TRUE(early.done());
    EXPECT_EQ(**early.value, Value());
    EXPECT_EQ(await(channel.invokeMethodReadingResult("encoded", Value(), reader(false))), big);
    EXPECT_EQ(await(channel.invokeMethod("encoded")), big);
    // The general handler answers the other methods, their readers declining or not.
    EXPECT_EQ(await(channel.invokeMethodReadingResult("echo", Value(5), reader(false))), Value(5));
    EXPECT_EQ(await(channel.invokeMethodReadingResult("echo", Value(6), reader(true))), Value());
    // The four reads are the early call, the declined one and the two "echo" calls. The plain
    // invokeMethod has no reader and adds nothing.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], panecraft::StandardMethodCodec::encode_message(big));
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], panecraft::StandardMethodCodec::encode_message(Value(5)));
    try {
        await(channel.invokeMethodReadingResult("encoded", Value("fail"), reader(true)));
        ADD_FAILURE() << "no failure";
    } catch (const RemoteException& e) {
        EXPECT_EQ(e.message(), "Broken on purpose");
        EXPECT_EQ(e.originalExceptionClass(), "StateError");
    }
    // Still four: a failure goes to the caller as an exception and is not shown to the reader.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_TRUE(reported_.empty());
}

// A window can be announced while the helper's engine is still making its channels: what it
// sends to a channel not made yet waits for the end of the start instead of failing.
TEST_F(IpcChannelsTest, CallsOnChannelsTheStartingServerHasNotMadeYetWaitForItsStart) {
    // Has to be set before the window's messages arrive; otherwise the calls below would fail at
    // once with an unknown channel.
    server_->serverContext().holdUnknownChannels();
    ServerMethodChannel first(*server_, "First");
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Echo");
    ClientMethodChannel missing(client, "Nobody");
    auto call = start(channel.invokeMethod("echo", Value(7)));
    auto lost = start(missing.invokeMethod("x"));
    Recorder watched;
    auto subscription = watched.listen(channel.receiveBroadcastStream("watch"));
    pump();
    EXPECT_EQ(channel.connectionState().value(), IpcConnectionState::connected);
    EXPECT_FALSE(call.done());
    EXPECT_FALSE(lost.done());
    EXPECT_TRUE(watched.errors.empty());

    // Making the channel does not release what waits for it. Only stopHolding() does, so a handler
    // cannot be called while the rest of the start is still going on.
    EchoServer echo(*server_);
    pump();
    EXPECT_FALSE(call.done()) << "held until the start is over";
    server_->serverContext().stopHolding();
    pump();
    ASSERT_TRUE(call.done());
    EXPECT_EQ(**call.value, Value(7));
    ASSERT_EQ(echo.listens.size(), 1u);
    echo.listens[0]->add(Value("tick"));
    pump();
    EXPECT_EQ(watched.values, std::vector<IpcValue>{Value("tick")});
    // Ending the hold also settles calls whose channel was never made: they now fail as they would
    // have without it, instead of waiting for ever.
    ASSERT_TRUE(lost.done());
    EXPECT_EQ(messageOf<RemoteException>(*lost.error), "Channel \"Nobody\" not found");

    // After the start an unknown channel fails at once, as it always did.
    auto late = start(missing.invokeMethod("y"));
    pump();
    ASSERT_TRUE(late.done());
    EXPECT_TRUE(*late.error);
    EXPECT_TRUE(reported_.empty());
}

TEST_F(IpcChannelsTest, ProxiesRaiseTheServersExceptionTypeAgain) {
    EchoServer echo(*server_);
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Echo");
    // The link between the server's exception and the local type is the class name as text. A
    // server class that is renamed would therefore no longer be translated.
    const auto translator = RemoteExceptionTranslator().on<kit::StateError>("StateError");
    try {
        await(translator.run(channel.invokeMethod("fail")));
        ADD_FAILURE();
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), "Broken on purpose");
    }
    // A type the proxy does not know stays remote; other failures pass unchanged.
    const auto unknown = RemoteExceptionTranslator().on<kit::StateError>("OtherError");
    // StateError is known to this translator, but under another name. The name decides, so the
    // failure stays a RemoteException.
    EXPECT_THROW(await(unknown.run(channel.invokeMethod("fail"))), RemoteException);
    EXPECT_EQ(await(translator.run(channel.invokeMethod("echo", Value(3)))), Value(3));
}

TEST_F(IpcChannelsTest, StreamsCarryValuesErrorsAndTheEnd) {
    EchoServer echo(*server_);
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Echo");
    Recorder recorder;
    auto subscription = recorder.listen(channel.receiveBroadcastStream("watch", ValueMap{{"id", "a"}}));
    pump();
    ASSERT_EQ(echo.listens.size(), 1u);
    const auto sink = echo.listens[0];
    EXPECT_EQ(sink->method(), "watch");
    EXPECT_EQ(echo.listenArguments[0], Value(ValueMap{{"id", "a"}}));
    // The sink does not keep them for the life of the stream.
    EXPECT_EQ(sink->arguments(), Value());
    sink->add(Value(1));
    // An error between two values does not end the stream: the listener gets 1, the error, then 2,
    // and done stays false until the server closes.
    sink->addError(std::make_exception_ptr(kit::StateError("transient")));
    sink->add(Value(2));
    pump();
    EXPECT_EQ(recorder.values, (std::vector<IpcValue>{Value(1), Value(2)}));
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(messageOf<RemoteException>(recorder.errors[0]), "transient");
    EXPECT_FALSE(recorder.done);
    sink->close();
    // A second close is allowed and does nothing.
    sink->close();
    pump();
    EXPECT_TRUE(recorder.done);
    // The cancel handler tells the server that a client stopped listening. It does not run for a
    // stream the server closed itself.
    EXPECT_TRUE(echo.cancels.empty());
}

// A window decodes a message of 256 KiB or more on a worker thread. What the stream and the calls
// carry still reaches the listeners whole and in the order it came: small values behind a large
// one wait for it, an answer of a call comes in its place, and a disconnect right behind a large
// value ends the stream only after it and everything before the disconnect was delivered.
TEST_F(IpcChannelsTest, LargeMessagesDecodedApartArriveWholeAndInOrderBeforeADisconnect) {
    EchoServer echo(*server_);
    EngineContext& client = startClient();
    // Set before anything is sent, so that every message of this test is received under it.
    client.setDecodesLargeMessagesApart(true);
    // The base channel is used because its stream ends when the server disconnects.
    // ClientMethodChannel would hide the disconnect and resume the stream, and the order at the
    // end could not be seen.
    BaseClientMethodChannel channel(client, "Echo");
    pump();
    ASSERT_EQ(channel.connectionState().value(), IpcConnectionState::connected);
    auto large = [](const std::string& tag) {
        Value::List titles;
        // Each title has at least 35 characters ("read task 0" without its tag's variation is 11,
        // plus 24 of padding), so 12,000 of them come to over 400,000 bytes, past the 256 KiB
        // limit.
        for (int i = 0; i < 12'000; ++i) titles.emplace_back(tag + " task " + std::to_string(i) + std::string(24, 'x'));
        return Value(std::move(titles));
    };
    std::vector<std::string> events;
    auto subscription = channel.receiveBroadcastStream("watch").listen(
        [&](const IpcValue& v) {
            if (const auto* list = v.as_list()) {
                // The count and the last title are enough to notice a list that was cut short.
                events.push_back("large " + std::to_string(list->size()) + " " + *list->back().as_string());
            } else {
                events.push_back("small " + std::to_string(*v.as_i64()));
            }
        },
        [&](std::exception_ptr e) { events.push_back("error " + messageOf<UnexpectedDisconnectException>(e).toStdString()); },
        [&] { events.push_back("end"); });
    pump();
    ASSERT_EQ(echo.listens.size(), 1u);
    const auto sink = echo.listens[0];

    sink->add(Value(1));
    sink->add(large("first"));
    sink->add(Value(2));
    auto echoed = start(channel.invokeMethod("echo", large("echoed")));
    const std::vector<std::string> delivered = {"small 1", "large 12000 first task 11999" + std::string(24, 'x'), "small 2"};
    QElapsedTimer clock;
    // Real time, not elapse(), because worker threads do not follow the test's clock. The 20
    // seconds are one budget for both waiting loops and keep a lost message from hanging the test.
    clock.start();
    while ((events.size() < delivered.size() || !echoed.done()) && clock.elapsed() < 20'000) pump();
    EXPECT_EQ(events, delivered);
    ASSERT_TRUE(echoed.done());
    ASSERT_TRUE(echoed.value);
    EXPECT_EQ(**echoed.value, large("echoed"));

    // A large result its call reads from the bytes is read on the worker thread as well, from the
    // value's bytes; a reader that declines leaves the value to be decoded as any other.
    std::mutex readMutex;
    // Filled from worker threads, hence the lock in the reader. It is read without the lock once
    // both calls are done.
    std::vector<std::pair<QThread*, IpcBytes>> reads;
    const auto reader = [&](bool take) {
        return [&, take](panecraft::ByteView bytes) {
            const std::lock_guard lock(readMutex);
            reads.emplace_back(QThread::currentThread(), IpcBytes(bytes.begin(), bytes.end()));
            return take;
        };
    };
    auto read = start(channel.invokeMethodReadingResult("echo", large("read"), reader(true)));
    auto declined = start(channel.invokeMethodReadingResult("echo", large("declined"), reader(false)));
    while ((!read.done() || !declined.done()) && clock.elapsed() < 20'000) pump();
    ASSERT_TRUE(read.done() && read.value);
    EXPECT_EQ(**read.value, Value());
    ASSERT_TRUE(declined.done() && declined.value);
    EXPECT_EQ(**declined.value, large("declined"));
    ASSERT_EQ(reads.size(), 2u);
    // A set, because the order in which the two reads finish is not promised.
    std::set<IpcBytes> readBytes;
    for (const auto& [thread, bytes] : reads) {
        EXPECT_NE(thread, QThread::currentThread());
        readBytes.insert(bytes);
    }
    EXPECT_EQ(readBytes, (std::set<IpcBytes>{panecraft::StandardMethodCodec::encode_message(large("read")),
                                             panecraft::StandardMethodCodec::encode_message(large("declined"))}));

    // Both values leave before the helper is killed, so "small 3" must still come ahead of the
    // error and the end although it queues behind a large value.
    sink->add(large("second"));
    sink->add(Value(3));
    pump();
    killServer();
    pump();
    std::vector<std::string> all = delivered;
    all.insert(all.end(), {"large 12000 second task 11999" + std::string(24, 'x'), "small 3", "error Server disconnected", "end"});
    EXPECT_EQ(events, all);
    EXPECT_TRUE(reported_.empty());
}

// The server engine's own work that waits for its windows to pause (100 ms without a message
// from any, 1 s at most) starts once they have paused, or at the bound while they go on.
TEST_F(IpcChannelsTest, WorkWaitingForTheClientsToPauseStartsOnceTheyHaveSentNothingForAWhileOrAtTheBound) {
    // Each case asks for a pause of 100 ms with a bound of 1000 ms. Calls up to 300 ms put the
    // start at 300 + 100 = 400. Calls every 50 ms never leave a gap of 100, so there the bound
    // starts the work at 1000. With no message at all the wait still lasts 100 ms from its
    // beginning.
    EchoServer echo(*server_);
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Echo");
    pump();
    struct Case {
        const char* name;
        int callsUntilMs;  // a call every 50 ms from 0 to this; -1: none
        int startsAtMs;
    };
    const std::vector<Case> cases{
        {"no message at all", -1, 100},
        {"calls until 300 ms", 300, 400},
        {"a call at once", 0, 100},
        {"calls past the bound", 3000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto started = std::make_shared<bool>(false);
        // The lambda captures nothing and takes what it needs as parameters. It is a temporary
        // that is gone while its coroutine is still suspended, so captures would dangle, whereas
        // parameters live in the coroutine.
        kit::startDetached([](ServerContext& server, std::shared_ptr<bool> flag) -> QCoro::Task<> {
            co_await untilClientsPause(server, std::chrono::milliseconds(100), std::chrono::milliseconds(1000));
            *flag = true;
        }(server_->serverContext(), started));
        int startedAt = -1;
        std::vector<Outcome<IpcValue>> calls;
        // Steps of 10 ms of test time. The flag is checked after the pump and before the clock
        // moves on, so a start due at 400 ms is seen at t = 400. Running to 1500 passes the bound
        // in every case.
        for (int t = 0; t <= 1500; t += 10) {
            if (c.callsUntilMs >= 0 && t % 50 == 0 && t <= c.callsUntilMs) calls.push_back(start(channel.invokeMethod("echo", Value(t))));
            pump();
            // Only the first sighting counts, since the flag stays set for the rest of the loop.
            if (*started && startedAt < 0) startedAt = t;
            elapse(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(startedAt, c.startsAtMs);
        for (const auto& call : calls) EXPECT_TRUE(call.done() && !*call.error);
    }
    EXPECT_TRUE(reported_.empty());
}

// A listen the server cannot serve gives one error and then the end, also on a channel that
// resumes its streams after a disconnect. The texts differ from those of method calls: here the
// channel name has no quotes and the sentence ends with a full stop.
TEST_F(IpcChannelsTest, StreamsWithoutHandlerEndWithAnError) {
    ServerMethodChannel silent(*server_, "Silent");
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Silent");
    ClientMethodChannel missing(client, "Nobody");
    Recorder onSilent, onMissing;
    auto a = onSilent.listen(channel.receiveBroadcastStream("watch"));
    auto b = onMissing.listen(missing.receiveBroadcastStream("watch"));
    pump();
    ASSERT_EQ(onSilent.errors.size(), 1u);
    EXPECT_EQ(messageOf<RemoteException>(onSilent.errors[0]), "EventSink handler for channel Silent not registered.");
    EXPECT_TRUE(onSilent.done);
    ASSERT_EQ(onMissing.errors.size(), 1u);
    EXPECT_EQ(messageOf<RemoteException>(onMissing.errors[0]), "Channel Nobody not found.");
    EXPECT_TRUE(onMissing.done);
}

TEST_F(IpcChannelsTest, CancellingTheLastListenerCancelsOnTheServerOnce) {
    EchoServer echo(*server_);
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Echo");
    Recorder first, second;
    const auto stream = channel.receiveBroadcastStream("watch");
    auto a = first.listen(stream);
    auto b = second.listen(stream);
    pump();
    // Two listeners on one stream object share one server stream, so the server sees a single
    // listen.
    ASSERT_EQ(echo.listens.size(), 1u);
    a.cancel();
    pump();
    // One listener is left, so the server must not hear of the first cancel.
    EXPECT_TRUE(echo.cancels.empty());
    b.cancel();
    pump();
    EXPECT_EQ(echo.cancels, std::vector<QString>{echo.listens[0]->id()});
    // The server's sink is closed by the client's cancel, which is why the add() below goes
    // nowhere.
    EXPECT_TRUE(echo.listens[0]->isClosed());
    // A late value and close for the cancelled stream change nothing.
    echo.listens[0]->add(Value(5));
    pump();
    EXPECT_TRUE(first.values.empty() && second.values.empty());
    // Listening again starts a fresh server stream.
    Recorder third;
    auto c = third.listen(stream);
    pump();
    ASSERT_EQ(echo.listens.size(), 2u);
    // The old stream id is not used again, so a late message for the cancelled stream cannot be
    // taken for one of the new stream.
    EXPECT_NE(echo.listens[1]->streamId(), echo.listens[0]->streamId());
    echo.listens[1]->add(Value(6));
    pump();
    EXPECT_EQ(third.values, std::vector<IpcValue>{Value(6)});
}

TEST_F(IpcChannelsTest, WatchesOverTheSameThousandsOfIdsShareThemOnTheServerUntilTheLastOneEnds) {
    // The server's watches read their ids from their arguments and keep them (as a set) until
    // they are cancelled.
    ServerMethodChannel server(*server_, "Watches");
    std::map<QString, QSet<QString>> kept;
    server.setEventSinkHandlers(
        [&kept](const ServerEventSinkPtr& sink) {
            // The arguments must be read while this handler runs, because the sink gives them up
            // afterwards.
            const QStringList ids = ipcTextsOf(sink->arguments());
            kept[sink->id()] = QSet<QString>(ids.begin(), ids.end());
        },
        [&kept](const ServerEventSinkPtr& sink) { kept.erase(sink->id()); });
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Watches");
    Value::List ids;
    for (int i = 0; i < 5000; ++i) ids.emplace_back("task-" + std::to_string(i) + "-7f3c9a2e41b8");
    // Drops lists nobody holds any more, so that the count taken next is a steady base for the
    // comparisons below.
    releaseUnheldTextLists();
    const int before = keptTextLists();
    // Sized up front: the subscriptions keep the addresses of these recorders, which a growing
    // vector would change.
    std::vector<Recorder> recorders(4);
    std::vector<kit::Subscription> watches;
    // Four method names make four separate server streams. The same stream listened to four times
    // would reach the server only once and would show nothing about sharing.
    for (int i = 0; i < 4; ++i)
        watches.push_back(recorders[i].listen(channel.receiveBroadcastStream("watch" + QString::number(i), Value(ids))));
    pump();
    ASSERT_EQ(kept.size(), 4u);
    // Four argument lists of 5000 ids each have added one kept list, not four.
    EXPECT_EQ(keptTextLists(), before + 1);
    // Each watch's copy of an id is the very string of the first's.
    const QString first = QString::fromStdString(*ids.front().as_string());
    const QString last = QString::fromStdString(*ids.back().as_string());
    for (const auto& [id, set] : kept) {
        ASSERT_EQ(set.size(), 5000);
        // Compares the addresses of the characters, not the text. Copies of a QString share their
        // buffer, so equal addresses mean that the id is stored once.
        EXPECT_EQ(set.constFind(first)->constData(), kept.begin()->second.constFind(first)->constData());
        EXPECT_EQ(set.constFind(last)->constData(), kept.begin()->second.constFind(last)->constData());
    }
    // Three end: the last still shares. When it ends too, the server lets the ids go.
    for (int i = 0; i < 3; ++i) watches[i].cancel();
    pump();
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_EQ(keptTextLists(), before + 1);
    watches[3].cancel();
    pump();
    EXPECT_TRUE(kept.empty());
    // The count falls back without another call to releaseUnheldTextLists(): the end of the last
    // watch is enough.
    EXPECT_EQ(keptTextLists(), before);
}

// The server addresses a window by its client id, which it learns from a call the window has made.
// That is why the window calls "echo" first. A failure in the window's handler comes back to the
// server as a RemoteException, just as in the other direction.
TEST_F(IpcChannelsTest, TheServerCallsAClientChannelAndSeesItsFailures) {
    EchoServer echo(*server_);
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Echo");
    channel.setMethodCallHandler([](IpcMethodCall call) -> QCoro::Task<IpcValue> {
        if (call.method == "fail") throw kit::StateError("client says no");
        co_return ValueMap{{"got", call.arguments}};
    });
    EXPECT_EQ(await(channel.invokeMethod("echo", Value(0))), Value(0));
    const QString clientId = echo.callers.at(0);
    EXPECT_EQ(await(echo.channel.invokeMethod(clientId, "show", Value("x"))), Value(ValueMap{{"got", "x"}}));
    try {
        await(echo.channel.invokeMethod(clientId, "fail"));
        ADD_FAILURE();
    } catch (const RemoteException& e) {
        EXPECT_EQ(e.message(), "client says no");
    }
    try {
        // The text matches the relay's own refusal for an id that is not connected.
        await(echo.channel.invokeMethod("no-such-client", "show"));
        ADD_FAILURE();
    } catch (const ClientNotFoundException& e) {
        EXPECT_EQ(e.message(), "Client not found");
    }
}

// One disconnect has three effects on the server: the callback runs once for the client, the
// cancel handler runs for each of its two open streams, and a call still waiting for the window
// fails instead of hanging.
TEST_F(IpcChannelsTest, AClientThatGoesAwayIsCleanedUpOnTheServer) {
    EchoServer echo(*server_);
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Echo");
    kit::Completer<IpcValue> never;
    // This handler never answers, which keeps the server's call open until the client is dropped.
    channel.setMethodCallHandler([never](IpcMethodCall) -> QCoro::Task<IpcValue> { co_return co_await never.future(); });
    Recorder one, two;
    auto a = one.listen(channel.receiveBroadcastStream("watch", Value(1)));
    auto b = two.listen(channel.receiveBroadcastStream("watch", Value(2)));
    pump();
    ASSERT_EQ(echo.listens.size(), 2u);
    const QString clientId = echo.listens[0]->clientId();
    auto pendingCall = start(echo.channel.invokeMethod(clientId, "neverAnswered"));
    pump();
    relay_.dropClient(clientId);
    pump();
    EXPECT_EQ(echo.disconnected, std::vector<QString>{clientId});
    EXPECT_EQ(echo.cancels.size(), 2u);
    ASSERT_TRUE(pendingCall.done());
    EXPECT_EQ(messageOf<UnexpectedDisconnectException>(*pendingCall.error), "Client disconnected");
}

TEST_F(IpcChannelsTest, AHelperRestartFailsPendingCallsAndResumesStreamsWithNewIds) {
    WatchedEcho window(*server_, startClient());
    // The names refer to the members of window, so resetting or replacing echo below changes the
    // object itself.
    auto& [echo, channel, recorder, subscription] = window;
    auto pending = start(channel.invokeMethod("slow"));
    pump();
    ASSERT_EQ(echo->listens.size(), 1u);
    const std::int64_t firstStreamId = echo->listens[0]->streamId();
    EXPECT_EQ(echo->listenArguments[0], watchArguments());
    echo->listens[0]->add(Value("before"));
    pump();

    const int attemptsBefore = relay_.connectAttempts();
    killServer();
    // The old server channel belongs to the engine that was just killed. A new EchoServer follows
    // on the new engine.
    echo.reset();
    pump();
    ASSERT_TRUE(pending.done());
    EXPECT_EQ(messageOf<UnexpectedDisconnectException>(*pending.error), "Server disconnected");
    EXPECT_NE(channel.connectionState().value(), IpcConnectionState::connected);
    // A call made while the helper is away waits for it.
    auto queued = start(channel.invokeMethod("echo", Value("after restart")));

    // Reconnection attempts after 100, 200, 400, 800 ms and then every second.
    const std::vector<int> waits = {100, 200, 400, 800, 1000, 1000};
    std::vector<int> attempts;
    for (int wait : waits) {
        elapse(std::chrono::milliseconds(wait));
        attempts.push_back(relay_.connectAttempts() - attemptsBefore);
    }
    // The first attempt comes right after the disconnect, so after the first 100 ms there have
    // been 2. The following waits add one each, up to 7 after 3500 ms in all.
    EXPECT_EQ(attempts, (std::vector<int>{2, 3, 4, 5, 6, 7}));

    startServer();
    echo = std::make_unique<EchoServer>(*server_);
    pump();
    // The delay has reached its longest, one second, so this wait is sure to contain the next
    // attempt.
    elapse(std::chrono::milliseconds(1000));
    EXPECT_EQ(channel.connectionState().value(), IpcConnectionState::connected);
    ASSERT_TRUE(queued.done());
    EXPECT_EQ(**queued.value, Value("after restart"));
    // The test did not listen again: the channel itself sent the listen to the new server, under a
    // new stream id.
    ASSERT_EQ(echo->listens.size(), 1u);
    EXPECT_NE(echo->listens[0]->streamId(), firstStreamId);
    // The new listen carries the same arguments, kept as their bytes meanwhile.
    EXPECT_EQ(echo->listenArguments[0], watchArguments());
    echo->listens[0]->add(Value("resumed"));
    pump();
    EXPECT_EQ(recorder.values, (std::vector<IpcValue>{Value("before"), Value("resumed")}));
    // The listener sees "before" and then "resumed" and learns nothing of the restart.
    EXPECT_TRUE(recorder.errors.empty());
    EXPECT_FALSE(recorder.done);
    EXPECT_TRUE(reported_.empty());
}

// A reconnect can reach the helper that is just going away: "connect" is answered, but the end of
// that connection has already been reported and has started a new connect loop. Only that loop
// may bring the channel up: the call made when the waiting one failed waits for it and is
// answered there, and the stream resumes there.
TEST_F(IpcChannelsTest, AConnectWhoseConnectionEndedBeforeItsAnswerDoesNotBringTheChannelUp) {
    WatchedEcho window(*server_, startClient());
    auto& [echo, channel, recorder, subscription] = window;
    // As the caller that asks again once its waiting call has failed.
    const auto callAgainAfterFailure = [&channel = channel]() -> QCoro::Task<IpcValue> {
        try {
            auto waiting = channel.invokeMethod("slow");
            co_await std::move(waiting);
        } catch (const UnexpectedDisconnectException&) {
        }
        auto again = channel.invokeMethod("echo", Value("after restart"));
        co_return co_await std::move(again);
    };
    auto retried = start(callAgainAfterFailure());
    pump();
    ASSERT_EQ(echo->listens.size(), 1u);

    // Must be set before killServer(), because the first reconnect attempt follows the disconnect
    // at once and is the one that should meet the dying helper.
    relay_.connectNextToADyingHelper();
    killServer();
    echo.reset();
    pump();
    EXPECT_NE(channel.connectionState().value(), IpcConnectionState::connected);
    // The repeated call is still waiting. Had the late answer brought the channel up, it would
    // have been sent under an id the relay does not count as connected, and refused.
    EXPECT_FALSE(retried.done());

    startServer();
    echo = std::make_unique<EchoServer>(*server_);
    pump();
    elapse(std::chrono::milliseconds(1000));
    EXPECT_EQ(channel.connectionState().value(), IpcConnectionState::connected);
    ASSERT_TRUE(retried.done());
    EXPECT_FALSE(*retried.error) << errorTextForm(*retried.error).toStdString();
    EXPECT_EQ(retried.value->value_or(Value()), Value("after restart"));
    // One listen on the new server: the two connect loops did not both resume the stream.
    ASSERT_EQ(echo->listens.size(), 1u);
    echo->listens[0]->add(Value("resumed"));
    pump();
    EXPECT_EQ(recorder.values, std::vector<IpcValue>{Value("resumed")});
    EXPECT_TRUE(recorder.errors.empty());
    EXPECT_TRUE(reported_.empty());
}

// Sets the two kinds of channel side by side when a send is refused although the channel counts as
// connected. The listen of the plain one fails for good, while the other keeps it for the next
// connection.
TEST_F(IpcChannelsTest, ARefusedListenWaitsForTheNextRealConnection) {
    EchoServer echo(*server_);
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Echo");
    BaseClientMethodChannel plain(client, "Plain");
    pump();
    ASSERT_EQ(channel.connectionState().value(), IpcConnectionState::connected);

    // Switched on only after both channels are connected, so that the listens are really sent and
    // refused instead of waiting for a connection.
    relay_.refuseClientSends(true);
    Recorder reconnecting, once;
    auto a = reconnecting.listen(channel.receiveBroadcastStream("watch"));
    auto b = once.listen(plain.receiveBroadcastStream("watch"));
    pump();
    // The plain channel's stream ends with the refusal; the reconnecting one neither fails nor
    // ends, and it does not retry against the refusing host.
    ASSERT_EQ(once.errors.size(), 1u);
    EXPECT_TRUE(messageOf<NotConnectedException>(once.errors[0]).contains("not_connected"));
    EXPECT_TRUE(once.done);
    EXPECT_TRUE(reconnecting.errors.empty());
    EXPECT_FALSE(reconnecting.done);
    const int refusedFrames = relay_.framesToServer();
    elapse(std::chrono::milliseconds(3000));
    EXPECT_EQ(relay_.framesToServer(), refusedFrames);

    relay_.refuseClientSends(false);
    // Only a disconnect and a new connection make the channel send its listen again; lifting the
    // refusal alone is not what the test relies on.
    killServer();
    startServer();
    EchoServer restarted(*server_);
    pump();
    // Enough for the retry that follows 100 ms after the first failed attempt.
    elapse(std::chrono::milliseconds(200));
    ASSERT_EQ(restarted.listens.size(), 1u);
    restarted.listens[0]->add(Value(7));
    pump();
    EXPECT_EQ(reconnecting.values, std::vector<IpcValue>{Value(7)});
}

TEST_F(IpcChannelsTest, AnUndecodablePayloadIsReportedAndDropped) {
    EchoServer echo(*server_);
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Echo");
    EXPECT_EQ(await(channel.invokeMethod("echo", Value(1))), Value(1));
    const QString clientId = echo.callers.at(0);
    relay_.injectToServer(clientId, {0xff, 0x01, 0x02});
    // This payload decodes as a value but is not an IPC message. Both kinds of bad payload are
    // reported, so two entries are expected.
    relay_.injectToServer(clientId, panecraft::StandardMethodCodec::encode_message(ValueMap{{"type", 9}}));
    pump();
    ASSERT_EQ(reported_.size(), 2u);
    EXPECT_TRUE(messageOf<kit::FormatException>(reported_[0]).startsWith("Invalid IPC message"));
    // The same client is still served: a bad payload costs only itself, not the connection.
    EXPECT_EQ(await(channel.invokeMethod("echo", Value(2))), Value(2));
}

// Without a connection the base channel fails a call at once, where ClientMethodChannel would keep
// it until the helper is back. The failure is the one a call gets when it is cut off by a
// disconnect, so callers need to handle only one case.
TEST_F(IpcChannelsTest, APlainChannelsCallWithoutAConnectionFailsAsDisconnectedWithoutGoingOut) {
    auto echo = std::make_unique<EchoServer>(*server_);
    EngineContext& client = startClient();
    BaseClientMethodChannel plain(client, "Echo");
    pump();
    ASSERT_EQ(plain.connectionState().value(), IpcConnectionState::connected);
    EXPECT_EQ(await(plain.invokeMethod("echo", Value(1))), Value(1));

    killServer();
    echo.reset();
    pump();
    ASSERT_NE(plain.connectionState().value(), IpcConnectionState::connected);
    const int sent = relay_.framesToServer();
    try {
        await(plain.invokeMethod("echo", Value(2)));
        ADD_FAILURE() << "no failure";
    } catch (const UnexpectedDisconnectException& e) {
        EXPECT_EQ(e.message(), "Server disconnected");
    }
    EXPECT_EQ(relay_.framesToServer(), sent);
}

// A value nested deeper than any decoder accepts.
IpcValue nestedTooDeeply() {
    IpcValue value(1);
    // Each pass wraps the value in one more list, which puts it 8 levels past the decoder's limit.
    // It can still be encoded and sent, so the failure arises where it is read.
    for (int i = 0; i < panecraft::StandardMethodCodec::kMaxDepth + 8; ++i) value = IpcValue(IpcValue::List{value});
    return value;
}

// The message as a whole cannot be decoded, but its call id can, and that is enough to fail the
// right caller instead of leaving it to wait. Who finds the problem decides the type: a peer that
// cannot read the call answers with a RemoteException naming FormatException, while a caller that
// cannot read the answer gets the FormatException itself.
TEST_F(IpcChannelsTest, AnUndecodableCallOrAnswerWithAReadableIdFailsItsCallerAtOnce) {
    EchoServer echo(*server_);
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Echo");
    channel.setMethodCallHandler([](IpcMethodCall call) -> QCoro::Task<IpcValue> {
        if (call.method == "deep") co_return nestedTooDeeply();
        co_return std::move(call.arguments);
    });
    EXPECT_EQ(await(channel.invokeMethod("echo", Value(0))), Value(0));
    const QString clientId = echo.callers.at(0);
    const QString decodingFailure = QStringLiteral("nested deeper than %1").arg(panecraft::StandardMethodCodec::kMaxDepth);

    struct Case {
        const char* name;
        // Held as a function so that each call is made inside its own try block, not while the
        // table is built.
        std::function<QCoro::Task<IpcValue>()> call;
        bool answeredByPeer;  // the peer could not read the call; else the caller could not read the answer
    };
    const Case cases[] = {
        {"a window's call", [&] { return channel.invokeMethod("echo", nestedTooDeeply()); }, true},
        {"the helper's call", [&] { return echo.channel.invokeMethod(clientId, "show", nestedTooDeeply()); }, true},
        {"the window's answer", [&] { return echo.channel.invokeMethod(clientId, "deep"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            await(c.call());
            ADD_FAILURE() << "no failure";
        } catch (const RemoteException& e) {
            EXPECT_TRUE(c.answeredByPeer);
            EXPECT_TRUE(e.message().contains(decodingFailure)) << e.message().toStdString();
            EXPECT_EQ(e.originalExceptionClass(), "FormatException");
        } catch (const kit::FormatException& e) {
            EXPECT_FALSE(c.answeredByPeer);
            EXPECT_TRUE(e.message().contains(decodingFailure)) << e.message().toStdString();
        }
        // The connection goes on serving.
        EXPECT_EQ(await(channel.invokeMethod("echo", Value(2))), Value(2));
    }
}

// Sends 3000 damaged copies of valid messages to the server and then asks for an ordinary answer.
// No single message has an expected outcome; what counts is that the server goes on.
TEST_F(IpcChannelsTest, MutatedMessagesFromASeededGeneratorLeaveTheServerServing) {
    EchoServer echo(*server_);
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Echo");
    EXPECT_EQ(await(channel.invokeMethod("echo", Value(0))), Value(0));
    const QString clientId = echo.callers.at(0);
    const std::vector<detail::IpcMessage> seeds = {
        {detail::MethodCall{7001, "Echo", "echo", ValueMap{{"list", Value::List{1, "two", 3.5}}, {"bytes", std::vector<std::uint8_t>(40, 9)}}}},
        {detail::StreamListen{7002, "Echo", "watch", Value("x")}},
        {detail::StreamCancel{7002}},
        {detail::MethodCallResult{7003, Value("r")}},
        {detail::MethodCallError{7004, "m", "T", "s"}},
    };
    // A fixed seed gives the same messages on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(18);
    // Gives a number from 0 to n - 1. n must not be 0, since n - 1 would wrap round; the loop
    // below stops once the bytes are empty for this reason.
    const auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (int i = 0; i < 3000; ++i) {
        IpcBytes bytes = detail::encodeMessage(seeds[below(seeds.size())]);
        // One to three edits on each message, fewer if a cut at position 0 leaves nothing to edit.
        for (std::size_t edits = 1 + below(3); edits > 0 && !bytes.empty(); --edits) {
            const std::size_t at = below(bytes.size());
            switch (below(4)) {
            case 0: bytes[at] = std::uint8_t(random()); break;
            case 1: bytes.resize(at); break;
            // Inserts up to 299 equal bytes, so that runs of nested lists reach the decoder as
            // well.
            case 2: bytes.insert(bytes.begin() + std::ptrdiff_t(at), below(300), std::uint8_t(12)); break;  // list tags
            default: bytes.erase(bytes.begin() + std::ptrdiff_t(at)); break;
            }
        }
        relay_.injectToServer(clientId, bytes);
        // Delivers the messages in batches, so that they do not all pile up in the queue until the
        // end.
        if (i % 100 == 0) pump();
    }
    pump();
    // Still serving the window, whatever the mutated messages did.
    EXPECT_EQ(await(channel.invokeMethod("echo", Value("after"))), Value("after"));
    // Shows that the mutations did their work: at least one message was bad enough to be reported.
    EXPECT_FALSE(reported_.empty());
}

}  // namespace
}  // namespace quillane::testing
