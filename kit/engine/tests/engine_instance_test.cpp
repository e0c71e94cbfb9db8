/*
 * Exercises engines, their pair of messengers and the channels built on them inside one process. A
 * message sent on one messenger of an engine arrives at the handler set on the other, and answers
 * come back the same way. Delivery is posted to the event loop, so each step that expects traffic
 * is followed by pump() before the recorded state is checked. Later tests build on this with
 * method calls, event streams, the plug-in table, error reporting and objects held per engine.
 */
#include "kit/engine/basic_message_channel.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/event_channel.h"
#include "kit/engine/method_channel.h"

#include "kit/codec/standard_codec.h"

#include "kit/async/detached.h"
#include "kit/async/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <optional>
#include <string>

namespace kit {
namespace {

// Makes a fixed number of passes because one round trip can need several: delivery, answer and the
// resumed coroutine may each post further work. processEvents() does not wait for new events, so a
// pass with nothing pending returns at once.
void pump(int passes = 20) {
    for (int i = 0; i < passes; ++i) QCoreApplication::processEvents();
}

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string text(ByteView b) { return std::string(b.begin(), b.end()); }

// Covers three outcomes with three sends: a handler that answers, one that drops its reply and a
// name without a handler. The last two give the same empty answer, so the bytes alone don't tell a
// caller which of them happened.
TEST(EngineInstance, MessagesAndRepliesArePostedAndAnsweredExactlyOnce) {
    EngineInstance engine;
    std::vector<std::string> ui_got;
    engine.uiMessenger().setMessageHandler("echo", [&](ByteView message, BinaryReply reply) {
        ui_got.push_back(text(message));
        reply.send(bytes("re:" + text(message)));
        reply.send(bytes("twice"));  // ignored: a reply answers once
    });
    engine.uiMessenger().setMessageHandler("silent", [](ByteView, BinaryReply) {});

    std::vector<std::string> answers;
    const auto record = [&](ByteView answer) { answers.push_back(text(answer)); };
    engine.binaryMessenger().send("echo", bytes("a"), record);
    engine.binaryMessenger().send("silent", bytes("b"), record);
    engine.binaryMessenger().send("nobody", bytes("c"), record);
    EXPECT_TRUE(ui_got.empty()) << "delivery never happens inside send";
    pump();
    EXPECT_EQ(ui_got, std::vector<std::string>{"a"});
    // The unsent reply and the missing handler both answer with zero bytes, once each.
    EXPECT_EQ(answers, (std::vector<std::string>{"re:a", "", ""}));
}

TEST(EngineInstance, ShutDownDropsWorkInFlightAndTheEntrypointRunsOnALaterPass) {
    int entered = 0;
    EngineInstance engine([&](EngineInstance&) { ++entered; });
    // Launching only schedules the entry point: entered is still 0 after both calls and becomes 1
    // in pump(). The second launch is refused and must not add another run.
    ASSERT_TRUE(engine.launch());
    EXPECT_FALSE(engine.launch());
    EXPECT_EQ(entered, 0);
    pump();
    EXPECT_EQ(entered, 1);

    bool answered = false;
    // After owned.reset() the copy captured by the reply callback is the sole owner, so the weak
    // pointer expires exactly when that callback is destroyed. Shutting down before any pump()
    // means the message is still queued at that moment.
    auto owned = std::make_shared<int>(1);
    std::weak_ptr<int> watch = owned;
    engine.binaryMessenger().send("x", bytes("m"), [&, owned](ByteView) { answered = true; });
    owned.reset();
    engine.shutDown();
    pump();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(watch.expired()) << "the reply callback is destroyed uncalled";
    EXPECT_FALSE(engine.isRunning());
}

TEST(EngineInstance, BasicMessageChannelRoundTripsValues) {
    EngineInstance engine;
    BasicMessageChannel native(engine.binaryMessenger(), "values");
    BasicMessageChannel ui(engine.uiMessenger(), "values");
    ui.setMessageHandler([](panecraft::Value message) -> QCoro::Task<panecraft::Value> {
        co_return panecraft::Value(panecraft::Value::List{message, panecraft::Value(true)});
    });
    std::optional<panecraft::Value> answer;
    // The coroutine lambda takes the channel and the output pointer as parameters, not captures.
    // Parameters are copied into the coroutine frame, while captures would die with the temporary
    // lambda at the end of this statement, before the answer arrives.
    startDetached([](BasicMessageChannel channel, std::optional<panecraft::Value>* out) -> QCoro::Task<> {
        auto sent = channel.send(panecraft::Value(3));
        *out = co_await std::move(sent);
    }(native, &answer));
    pump();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, panecraft::Value(panecraft::Value::List{panecraft::Value(3), panecraft::Value(true)}));
}

TEST(PluginRegistry, KeepsTheFirstClassOfANameAndFindsNothingForUnknownNames) {
    auto& registry = PluginRegistry::global();
    std::string registered;
    // The table is shared by the whole process and offers no removal, so this entry stays after
    // the test. Another test in the same binary needs a different class name, or its first
    // registration would return false.
    EXPECT_TRUE(registry.registerClass("TestPluginClass", [&](PluginRegistrar& r) { registered = "first:" + r.pluginName(); }));
    EXPECT_FALSE(registry.registerClass("TestPluginClass", [&](PluginRegistrar&) { registered = "second"; }));
    EngineInstance engine;
    auto registrar = engine.registrarForPlugin("audio");
    // Lookup goes by class name, while the registrar carries the plug-in's own name. The first
    // function therefore runs with "audio" and records "first:audio".
    registry.find("TestPluginClass")(registrar);
    EXPECT_EQ(registered, "first:audio");
    EXPECT_FALSE(registry.find("NoSuchClass"));
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST(EventChannel, OneListenForAllListenersDataErrorsAndTheEnd) {
    using panecraft::StandardMethodCodec;
    using panecraft::Value;
    EngineInstance engine;
    std::vector<std::string> native_calls;
    // A plain MethodChannel can play the native side here because listen and cancel are ordinary
    // method calls on the event channel's name. Recording method and arguments together shows both
    // how often and with what each was called.
    MethodChannel(engine.binaryMessenger(), "events").setMethodCallHandler([&](panecraft::MethodCall call) -> QCoro::Task<Value> {
        native_calls.push_back(call.method + ":" + call.arguments.debug());
        co_return Value();
    });
    EventChannel channel(engine.uiMessenger(), "events");
    Stream<Value> stream = channel.receiveBroadcastStream(Value("args"));
    std::vector<std::string> first;
    std::vector<std::string> second;
    // Data, errors and the end go into one vector, so the expectations check their relative order
    // as well as their content.
    const auto listener = [](std::vector<std::string>* out) {
        return StreamListener<Value>{[out](const Value& v) { out->push_back(v.debug()); },
                                     [out](std::exception_ptr e) {
                                         try {
                                             std::rethrow_exception(e);
                                         } catch (const PlatformException& error) {
                                             out->push_back("error " + error.code());
                                         }
                                     },
                                     [out] { out->push_back("done"); }};
    };
    Subscription a = stream.listen(listener(&first));
    Subscription b = stream.listen(listener(&second));
    pump();
    EXPECT_EQ(native_calls, std::vector<std::string>{"listen:String(\"args\")"});

    engine.binaryMessenger().send("events", StandardMethodCodec::encode_success_envelope(Value(1)));
    // An error envelope is an event like the others and does not end the stream: the value 2 sent
    // afterwards still reaches the first listener.
    engine.binaryMessenger().send("events", StandardMethodCodec::encode_error_envelope("overflow", std::nullopt, Value()));
    pump();
    // One listener remains after this, so no cancel goes to the native side yet. The second list
    // stops at the error, while the first goes on to receive 2 and the end.
    b.cancel();
    engine.binaryMessenger().send("events", StandardMethodCodec::encode_success_envelope(Value(2)));
    engine.binaryMessenger().send("events", Bytes{});
    pump();
    EXPECT_EQ(first, (std::vector<std::string>{"I64(1)", "error overflow", "I64(2)", "done"}));
    EXPECT_EQ(second, (std::vector<std::string>{"I64(1)", "error overflow"}));
    // The end of the stream released the last listener: the channel was cancelled.
    EXPECT_EQ(native_calls, (std::vector<std::string>{"listen:String(\"args\")", "cancel:Null"}));
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

// Checks two places where nobody could catch an exception: the entry point, which runs on a later
// pass, and a detached task started by a message handler. Both must arrive at the hook, in the
// order launch and send were made.
TEST(EngineInstance, CallbacksRunWithTheEnginesErrorHook) {
    EngineInstance engine([](EngineInstance&) { throw StateError(QStringLiteral("entry failed")); });
    std::vector<QString> reported;
    engine.setErrorHook([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const Exception& e) {
            reported.push_back(e.message());
        }
    });
    engine.uiMessenger().setMessageHandler("boom", [](ByteView, BinaryReply) {
        startDetached([]() -> QCoro::Task<> {
            throw StateError(QStringLiteral("task failed"));
            // Not reached, but its presence makes the lambda a coroutine. Without it the exception
            // would leave the call itself, inside the handler, and the test would no longer cover
            // a failing task.
            co_return;
        }());
    });
    ASSERT_TRUE(engine.launch());
    engine.binaryMessenger().send("boom", Bytes{1});
    pump();
    EXPECT_EQ(reported, (std::vector<QString>{QStringLiteral("entry failed"), QStringLiteral("task failed")}));
}

}  // namespace
}  // namespace kit

#include "kit/engine/event_stream_handler.h"

namespace kit {
namespace {

// A native stream that records listen and cancel and can refuse a listen.
struct RecordingHandler : EventStreamHandler {
    std::optional<panecraft::MethodCallError> onListen(const panecraft::Value& arguments, EventSink given) override {
        calls.push_back("listen " + arguments.debug());
        // The call is recorded before the refusal and the sink stored after it, so a refused
        // listen shows up in calls but leaves the sink empty.
        if (refuse) return panecraft::MethodCallError{"busy", std::string("Already listening"), panecraft::Value()};
        sink = given;
        return std::nullopt;
    }
    std::optional<panecraft::MethodCallError> onCancel(const panecraft::Value&) override {
        calls.push_back("cancel");
        // An empty sink turns later success() calls into no-ops, so nothing more is sent once the
        // listener has gone.
        sink = EventSink();
        return std::nullopt;
    }
    std::vector<std::string> calls;
    EventSink sink;
    bool refuse = false;
};

TEST(EventStreamHandler, TheNativeSideHearsListenAndCancelAndItsSinkFeedsTheStream) {
    EngineInstance engine;
    auto handler = std::make_shared<RecordingHandler>();
    setEventStreamHandler(engine.binaryMessenger(), "events", handler);
    std::vector<panecraft::Value> got;
    // Both the EventChannel and the stream are temporaries here; the subscription is what the test
    // holds on to, and cancelling it later produces the cancel call.
    auto subscription = EventChannel(engine.uiMessenger(), "events").receiveBroadcastStream(panecraft::Value(7)).listen([&](const panecraft::Value& v) {
        got.push_back(v);
    });
    pump();
    // The sink exists only after the posted listen has reached the handler, hence the pump()
    // before it. Using it earlier would silently drop the events.
    ASSERT_TRUE(handler->sink);
    handler->sink.success(panecraft::Value("a"));
    handler->sink.success(panecraft::Value(2));
    pump();
    EXPECT_EQ(got, (std::vector<panecraft::Value>{panecraft::Value("a"), panecraft::Value(2)}));
    subscription.cancel();
    pump();
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"listen I64(7)", "cancel"}));
    // The name "pause" is neither listen nor cancel, so the handler is not asked and the caller
    // gets an empty answer, which invokeMethod() reports as this exception.
    EXPECT_THROW(runPostedUntilDone(MethodChannel(engine.uiMessenger(), "events").invokeMethod("pause")), MissingPluginException);
}

TEST(EventStreamHandler, ARefusedListenReachesTheListenerAsAnError) {
    EngineInstance engine;
    auto handler = std::make_shared<RecordingHandler>();
    handler->refuse = true;
    setEventStreamHandler(engine.binaryMessenger(), "events", handler);
    std::optional<std::string> code;
    // The refusal travels as the error envelope answering the listen call, not as an event
    // message. The listener still gets it through its error callback, with the handler's code
    // intact.
    auto subscription = EventChannel(engine.uiMessenger(), "events").receiveBroadcastStream().listen(
        [](const panecraft::Value&) {},
        [&](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const PlatformException& e) {
                code = e.code();
            }
        });
    pump();
    EXPECT_EQ(code, std::optional<std::string>("busy"));
}

TEST(EngineInstance, PerEngineObjectsAreMadeOnceAndEndAtShutDown) {
    EngineInstance first, second;
    int made = 0;
    // The stored object is itself a shared_ptr, so a weak pointer can observe its end. The counter
    // tells factory calls apart: asking the first engine again still yields 1, and the second
    // engine's first request yields 2.
    const auto make = [&] { return new std::shared_ptr<int>(std::make_shared<int>(++made)); };
    std::weak_ptr<int> watch = first.object<std::shared_ptr<int>>(make);
    EXPECT_EQ(*first.object<std::shared_ptr<int>>(make), 1);
    EXPECT_EQ(*second.object<std::shared_ptr<int>>(make), 2);
    struct Interface {
        int value;
    };
    // The slot is found by interface type within one engine, so filling it in the first leaves the
    // second engine's slot empty.
    first.currentImplementation<Interface>() = std::make_shared<Interface>(Interface{9});
    EXPECT_EQ(first.currentImplementation<Interface>()->value, 9);
    EXPECT_FALSE(second.currentImplementation<Interface>());
    first.shutDown();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

// A large text crosses a method call and its answer as slices of the messages, equal to what was
// sent; bytes sent raw (as a relay hands them over) are not vouched for and are read leniently.
TEST(MethodChannel, LargeTextsCrossAsSlicesAndRawBytesAreStillChecked) {
    using panecraft::MethodCall;
    using panecraft::StandardMethodCodec;
    using panecraft::Value;
    EngineInstance engine;
    const std::string large(std::size_t(1) << 20, 'q');
    std::vector<Value> received;
    std::vector<bool> sliced;
    MethodChannel(engine.uiMessenger(), "big").setMethodCallHandler([&](MethodCall call) -> QCoro::Task<Value> {
        // A non-null shared_bytes() means the text still points into the received message instead
        // of being a copy of its own.
        sliced.push_back(call.arguments.shared_bytes() != nullptr);
        received.push_back(call.arguments);
        co_return Value(Value::List{call.arguments, Value(std::string(large))});
    });
    std::optional<Value> answer;
    startDetached([](MethodChannel channel, Value argument, std::optional<Value>* out) -> QCoro::Task<> {
        auto invoked = channel.invokeMethod("echo", std::move(argument));
        *out = co_await std::move(invoked);
    }(MethodChannel(engine.binaryMessenger(), "big"), Value(large), &answer));
    pump();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, Value(Value::List{Value(large), Value(large)}));
    for (const Value& item : *answer->as_list()) EXPECT_NE(item.shared_bytes(), nullptr);

    // The byte C3 opens a two-byte UTF-8 sequence that never completes. Decoding replaces it with
    // U+FFFD, the bytes EF BF BD, so the result differs from the message and can't be a slice of
    // it.
    const std::string invalid = large + "\xC3";
    engine.binaryMessenger().send("big", StandardMethodCodec::encode_method_call(MethodCall{"raw", Value(invalid)}));
    pump();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(sliced, (std::vector<bool>{true, false}));
    EXPECT_EQ(received[0], Value(large));
    EXPECT_EQ(received[1], Value(large + "\xEF\xBF\xBD"));
}

}  // namespace
}  // namespace kit
