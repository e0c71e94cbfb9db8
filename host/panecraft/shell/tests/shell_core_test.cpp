/*
 * Exercises the core of the shell: contexts, engines, method and event channels, asynchronous
 * handlers, the run loop and error texts. In the engine tests a small UI program calls a native
 * greeter and then listens to a native ticker, and messages travel through the engine's messenger
 * while the event loop runs. Shared handlers sit in cells with checked borrows, so a borrow must
 * end before a callback needs another one. The run loop tests poll by hand under a fake clock to
 * make the order of work exact, and the last tests cover error answers and the lifetime of
 * contexts.
 */
#include "host/panecraft/shell/async_handlers.h"
#include "host/panecraft/shell/context.h"
#include "host/panecraft/shell/event_channel.h"
#include "host/panecraft/shell/tests/shell_test_support.h"

#include "kit/async/detached.h"
#include "kit/async/fake_clock.h"
#include "kit/engine/event_channel.h"
#include "kit/engine/method_channel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <map>
#include <thread>

namespace panecraft {
namespace {

using namespace std::chrono_literals;
using testing::pump_until;

// The native handlers and the UI program find each other by these names alone, so both sides use
// the same constants.
const char* const kGreeterChannel = "test/greeter";
const char* const kTickerChannel = "test/ticker";

// A native method channel: answers "greet" with the caller's engine, drops everything else.
class Greeter : public MethodCallHandler {
public:
    // Kept in the order of the notifications, so a test can compare it with the order in which
    // engines were removed.
    std::vector<EngineHandle> destroyed;
    // Returning without sending the reply is how an unknown method is turned down: the caller then
    // gets a missing-plugin error. "greet" needs a text argument, since the string is dereferenced
    // without a check.
    void on_method_call(MethodCall call, MethodCallReply reply, EngineHandle engine) override {
        if (call.method != "greet") return;
        std::move(reply).send(MethodCallResult(Value("hello " + *call.arguments.as_string() + " from native to engine " +
                                                     std::to_string(engine))));
    }
    void on_engine_destroyed(EngineHandle engine) override { destroyed.push_back(engine); }
};

// A native event channel that remembers its live sinks.
class Ticker : public EventChannelHandler {
public:
    // Keyed by sink id, which is also what the unregister call passes. Being ordered, the map has
    // the lowest id first.
    std::map<std::int64_t, EventSink> sinks;
    std::vector<std::int64_t> unregistered;
    std::vector<Value> listen_arguments;
    // Called with the handler itself: it is borrowed exclusively while it is told of a change.
    std::function<void(const Ticker&)> on_change;

    // The sink is stored before the callback runs, so the callback already sees the new count.
    void register_event_sink(EventSink sink, const Value& arguments) override {
        listen_arguments.push_back(arguments);
        sinks.emplace(sink.id(), sink);
        if (on_change) on_change(*this);
    }
    // The same order as above: the sink is gone from the map by the time the callback looks.
    void unregister_event_sink(std::int64_t id) override {
        sinks.erase(id);
        unregistered.push_back(id);
        if (on_change) on_change(*this);
    }
};

// What runs inside each engine: calls the greeter, tries a method nobody implements, and
// listens to the ticker.
struct UiProgram {
    kit::MethodChannel greeter;
    kit::EventChannel ticker;
    std::optional<std::string> greeting;
    std::optional<std::string> missing_error;
    std::vector<Value> ticks;
    // Held by the program so that the stream stays subscribed and a test can cancel it later.
    kit::Subscription subscription;

    explicit UiProgram(kit::BinaryMessenger& messenger) : greeter(messenger, kGreeterChannel), ticker(messenger, kTickerChannel) {}

    // The shared pointer is a by-value parameter, so the coroutine itself keeps the program alive
    // across its suspensions. The steps run strictly in turn, with listening last; once the ticker
    // has this program's sink, both the greeting and the missing-method error have been recorded.
    static QCoro::Task<> run(std::shared_ptr<UiProgram> self) {
        const Value answer = co_await self->greeter.invokeMethod("greet", Value("ui"));
        self->greeting = *answer.as_string();
        try {
            co_await self->greeter.invokeMethod("shout", Value());
        } catch (const kit::MissingPluginException& e) {
            self->missing_error = e.what();
        }
        // The program owns the subscription and the subscription owns this callback. A strong
        // pointer here would close a cycle, and the program would outlive its engine.
        std::weak_ptr<UiProgram> weak = self;
        self->subscription = self->ticker.receiveBroadcastStream(Value("fast")).listen([weak](const Value& tick) {
            if (auto program = weak.lock()) program->ticks.push_back(tick);
        });
    }
};

// Shared set-up for tests that need a context with engines. Tests change the options before they
// call make_context, which is the point where the options are handed over.
class ShellCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        options_ = ContextOptions::default_options();
        // Runs for an engine that is launched and starts its UI program. The engine gets the
        // lasting reference, and the fixture keeps a weak one in launch order, so index 0 belongs
        // to the engine launched first.
        options_.engine_entrypoint = [this](kit::EngineInstance& engine) {
            auto program = std::make_shared<UiProgram>(engine.uiMessenger());
            programs_.push_back(program);
            engine.keepAlive(program);
            kit::startDetached(UiProgram::run(program));
        };
    }

    ContextRef make_context() {
        // The fatal assertion macros return from the function without a value, so a function that
        // returns a context has to use the non-fatal one.
        auto context = ContextImpl::new_(options_);
        EXPECT_TRUE(context.has_value());
        return *context;
    }

    ContextOptions options_;
    // Weak, so that looking at a program does not prolong its life and a test can tell when it is
    // gone.
    std::vector<std::weak_ptr<UiProgram>> programs_;
};

// Follows the whole life of two engines in one run: launch, greeting, one event each, removal in
// turn, and the stop of the loop after the last removal. The steps are chained through callbacks
// because run() blocks until the loop is stopped.
TEST_F(ShellCoreTest, TwoEnginesCallANativeChannelListenToEventsAndTheLoopStopsAfterTheLastEngine) {
    ContextRef context = make_context();
    auto greeter = RegisteredMethodCallHandler<Greeter>::new_(context, kGreeterChannel, Greeter());
    // The test keeps its own reference to the handler, to set the callback and inspect the sinks
    // after registration.
    auto ticker_handler = std::make_shared<RefCell<Ticker>>();
    auto ticker = RegisteredEventChannel<Ticker>::new_ref(context, kTickerChannel, ticker_handler);

    EngineHandle first = 0;
    EngineHandle second = 0;
    {
        // The block ends this exclusive borrow before the loop starts. The callbacks below borrow
        // the same manager again and would clash with one still held.
        auto engines = context->engine_manager.borrow_mut();
        first = engines->create_engine(std::nullopt).value();
        second = engines->create_engine(first).value();
        ASSERT_TRUE(engines->launch_engine(first));
        ASSERT_TRUE(engines->launch_engine(second));
        // No engine was created with handle 99, so launching it must fail with an error and leave
        // the others alone.
        EXPECT_EQ(engines->launch_engine(99).error().debug(), "InvalidEngineHandle");
        EXPECT_EQ(engines->get_parent_engine(second), first);
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    bool ticked = false;
    bool ran_after_stop = false;
    bool removal_started = false;
    // True once both programs exist and have at least one tick. A program that has died counts as
    // not ready.
    const auto all_ticked = [&] {
        for (const auto& weak : programs_) {
            auto program = weak.lock();
            if (!program || program->ticks.empty()) return false;
        }
        return programs_.size() == 2;
    };
    // Once both engines listen, native code sends one event to each sink; once both have it,
    // the engines are removed on later passes, one per pass.
    ticker_handler->borrow_mut()->on_change = [&](const Ticker& ticker) {
        // The first sink gives a count of 1 and is passed over; the second gives 2 and starts the
        // sending. The flag makes this happen once, even though later changes call back too.
        if (ticked || ticker.sinks.size() != 2) return;
        ticked = true;
        // The sending is put off to another pass because the handler is borrowed exclusively
        // during this callback, and the loop over the sinks needs a borrow of its own.
        context->run_loop.borrow()->schedule(0us, [&] {
            for (const auto& [id, sink] : ticker_handler->borrow()->sinks)
                ASSERT_TRUE(sink.send_message(Value(ValueMap{{Value("sink"), Value(id)}})));
        }).detach();
    };
    // Declared before it is assigned so that the lambda can refer to itself by name when it
    // schedules the next look.
    std::function<void()> watch;
    watch = [&] {
        if (!all_ticked()) {
            context->run_loop.borrow()->schedule(0us, watch).detach();
            return;
        }
        removal_started = true;
        // Each removal gets a pass of its own, so it runs outside the callback that asked for it
        // and the first engine is fully removed before the second.
        context->run_loop.borrow()->schedule(0us, [&] {
            ASSERT_TRUE(context->engine_manager.borrow_mut()->remove_engine(first));
            context->run_loop.borrow()->schedule(0us, [&] {
                ASSERT_TRUE(context->engine_manager.borrow_mut()->remove_engine(second));
                // The loop was stopped by the last engine's removal: this never runs.
                context->run_loop.borrow()->schedule(0us, [&] { ran_after_stop = true; }).detach();
            }).detach();
        }).detach();
    };
    context->run_loop.borrow()->schedule(0us, watch).detach();

    // A guard against a hang, not a wait: it stops the loop only if the flow above broke.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { context->run_loop.borrow()->stop(); });
    watchdog.start(10000);
    context->run_loop.borrow()->run();
    // A single-shot timer turns inactive once it fires. Still being active therefore proves that
    // the loop ended through the removals and not through the guard.
    ASSERT_TRUE(watchdog.isActive()) << "the run loop did not stop by itself";
    watchdog.stop();

    EXPECT_TRUE(removal_started);
    // This was scheduled after the loop had stopped and must have been dropped, not kept for
    // later.
    EXPECT_FALSE(ran_after_stop);
    EXPECT_TRUE(context->engine_manager.borrow()->get_all_engines().empty());
    for (const auto& weak : programs_) EXPECT_TRUE(weak.expired()) << "an engine's program outlived its engine";

    // The test cancelled no subscription, so both sinks were unregistered through the removal of
    // their engines.
    const auto& handler = *ticker_handler->borrow();
    EXPECT_TRUE(handler.sinks.empty());
    EXPECT_EQ(handler.unregistered.size(), 2u);
    EXPECT_EQ(handler.listen_arguments, (std::vector<Value>{Value("fast"), Value("fast")}));
    // The handler hears of each engine once, in the order of removal.
    EXPECT_EQ(greeter.handler()->borrow()->destroyed, (std::vector<EngineHandle>{1, 2}));
}

TEST_F(ShellCoreTest, ChannelTrafficReachesTheCallingEngineAndUnknownMethodsAreNotImplemented) {
    // Keep the loop running past removals: this test looks at the traffic only.
    int last_engine_actions = 0;
    // Replaces what the context does when no engine is left. Counting in its place makes visible
    // when the action is triggered.
    options_.last_engine_removed_action = [&](const ContextRef&) { ++last_engine_actions; };
    ContextRef context = make_context();
    auto greeter = RegisteredMethodCallHandler<Greeter>::new_(context, kGreeterChannel, Greeter());
    auto ticker_handler = std::make_shared<RefCell<Ticker>>();
    auto ticker = RegisteredEventChannel<Ticker>::new_ref(context, kTickerChannel, ticker_handler);
    for (int i = 0; i < 2; ++i) {
        // The borrow lasts for one turn of the loop and is released before the event loop is
        // pumped.
        auto engines = context->engine_manager.borrow_mut();
        const EngineHandle handle = engines->create_engine(std::nullopt).value();
        ASSERT_TRUE(engines->launch_engine(handle));
    }
    // Waiting for the two sinks is enough for the checks below, since a program listens after its
    // greeting and its failed call are done.
    ASSERT_TRUE(pump_until([&] { return ticker_handler->borrow()->sinks.size() == 2; }));
    std::vector<std::string> greetings;
    for (const auto& weak : programs_) {
        auto program = weak.lock();
        ASSERT_TRUE(program && program->greeting && program->missing_error);
        greetings.push_back(*program->greeting);
        EXPECT_EQ(*program->missing_error, "No implementation found for method shout on channel test/greeter");
    }
    // The number in each greeting is the handle given to the native handler, which shows that a
    // call carries the identity of the engine it came from.
    EXPECT_EQ(greetings, (std::vector<std::string>{"hello ui from native to engine 1", "hello ui from native to engine 2"}));

    // An event to one sink reaches only its engine.
    const EventSink& first_sink = ticker_handler->borrow()->sinks.begin()->second;
    ASSERT_TRUE(first_sink.send_message(Value(7)));
    ASSERT_TRUE(pump_until([&] { return !programs_[0].lock()->ticks.empty(); }));
    // The tick is the bare 7 that was sent, with nothing from the other test or the other sink
    // mixed in.
    EXPECT_EQ(programs_[0].lock()->ticks, std::vector<Value>{Value(7)});
    EXPECT_TRUE(programs_[1].lock()->ticks.empty());

    // Cancelling the stream's only subscription sends "cancel": the sink is unregistered.
    programs_[0].lock()->subscription.cancel();
    ASSERT_TRUE(pump_until([&] { return ticker_handler->borrow()->sinks.size() == 1; }));

    // Unregistering the greeter removes its channel from every engine: calls are then not
    // implemented.
    { auto gone = std::move(greeter); }
    std::optional<std::string> after;
    // The lambda captures nothing and takes parameters, because a coroutine copies its parameters
    // into its own frame. Captures would stay in the temporary lambda, which is gone by the time
    // the coroutine resumes. The result pointer stays valid because the test waits for it below.
    kit::startDetached([](std::shared_ptr<UiProgram> program, std::optional<std::string>* out) -> QCoro::Task<> {
        try {
            co_await program->greeter.invokeMethod("greet", Value("again"));
            *out = "answered";
        } catch (const kit::MissingPluginException&) {
            *out = "missing";
        }
    }(programs_[1].lock(), &after));
    ASSERT_TRUE(pump_until([&] { return after.has_value(); }));
    EXPECT_EQ(*after, "missing");

    // Ending the context shuts every engine down without the last-engine action.
    auto engines_left = context->engine_manager.borrow()->get_all_engines().size();
    // Both engines are still there, so the counts below start from two.
    EXPECT_EQ(engines_left, 2u);
    ASSERT_TRUE(context->engine_manager.borrow_mut()->remove_engine(1));
    ASSERT_TRUE(context->engine_manager.borrow_mut()->remove_engine(99));  // unknown: still succeeds
    // Engine 2 is still left after these two removals, so the action has not run. The unknown
    // handle changes nothing.
    EXPECT_EQ(last_engine_actions, 0);
    ASSERT_TRUE(context->engine_manager.borrow_mut()->remove_engine(2));
    EXPECT_EQ(last_engine_actions, 1);
    // The action depends on no engine being left after the call, not on one having been removed.
    // With the list already empty, an unknown handle triggers it again and the count goes from 1
    // to 2.
    ASSERT_TRUE(context->engine_manager.borrow_mut()->remove_engine(3));
    EXPECT_EQ(last_engine_actions, 2);
}

// An engine whose UI program listens twice on one event channel.
TEST_F(ShellCoreTest, ASecondListenFromOneEngineReplacesItsSink) {
    // No UI program is wanted here: the test sends the protocol messages itself and decides how
    // often it listens.
    options_.engine_entrypoint = {};
    ContextRef context = make_context();
    auto ticker_handler = std::make_shared<RefCell<Ticker>>();
    auto ticker = RegisteredEventChannel<Ticker>::new_ref(context, kTickerChannel, ticker_handler);
    const EngineHandle engine = context->engine_manager.borrow_mut()->create_engine(std::nullopt).value();
    kit::EngineInstance& instance = context->engine_manager.borrow()->get_engine(engine)->platform_engine();
    // An event channel is driven by "listen" and "cancel" method calls on its own name, so a
    // method channel with that name can play the UI side.
    kit::MethodChannel channel(instance.uiMessenger(), kTickerChannel);

    std::vector<Value> answers;
    // Channel, method and output pointer go in as parameters, so the coroutine owns what it needs
    // once this helper has returned.
    const auto call = [&](std::string method) {
        kit::startDetached([](kit::MethodChannel channel, std::string method, std::vector<Value>* out) -> QCoro::Task<> {
            out->push_back(co_await channel.invokeMethod(method, Value()));
        }(channel, method, &answers));
    };
    call("listen");
    call("listen");
    ASSERT_TRUE(pump_until([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<Value>{Value(), Value()}));
    // An engine has at most one sink on a channel. The second listen gets id 2 and unregisters
    // sink 1, so no old sink is left behind to receive events.
    ASSERT_EQ(ticker_handler->borrow()->sinks.size(), 1u);
    EXPECT_EQ(ticker_handler->borrow()->sinks.begin()->first, 2);
    EXPECT_EQ(ticker_handler->borrow()->unregistered, std::vector<std::int64_t>{1});

    call("cancel");
    // Nothing is left to cancel the second time. The call is still answered, and no further id
    // appears among the unregistered ones.
    call("cancel");
    ASSERT_TRUE(pump_until([&] { return answers.size() == 4; }));
    EXPECT_TRUE(ticker_handler->borrow()->sinks.empty());
    EXPECT_EQ(ticker_handler->borrow()->unregistered, (std::vector<std::int64_t>{1, 2}));
}

class EchoHandler : public AsyncMethodCallHandler {
public:
    // The answer is the coroutine's result, so there is no reply object to send. A failure travels
    // as the error side of the outcome and reaches the caller as a platform exception.
    QCoro::Task<MethodCallOutcome> on_method_call(MethodCall call, EngineHandle) const override {
        if (call.method == "fail") co_return MethodCallOutcome{std::unexpected(MethodCallError::from_code_message("bad", "no"))};
        co_return MethodCallOutcome{MethodCallResult(call.arguments)};
    }
};

// Covers both directions: UI calls answered by a native coroutine, then native calls answered by
// the UI side.
TEST_F(ShellCoreTest, AsyncHandlersAnswerThroughTasksAndTheInvokerReportsShellErrors) {
    options_.engine_entrypoint = {};
    ContextRef context = make_context();
    auto echo = RegisteredAsyncMethodCallHandler<EchoHandler>::new_(context, "test/echo", EchoHandler());
    const EngineHandle engine = context->engine_manager.borrow_mut()->create_engine(std::nullopt).value();
    kit::EngineInstance& instance = context->engine_manager.borrow()->get_engine(engine)->platform_engine();
    kit::MethodChannel channel(instance.uiMessenger(), "test/echo");

    std::vector<std::string> outcomes;
    for (const char* method : {"echo", "fail"}) {
        // Turns either ending into text, a value through its debug form and an exception as code
        // and message, so that one list can hold both.
        kit::startDetached([](kit::MethodChannel channel, std::string method, std::vector<std::string>* out) -> QCoro::Task<> {
            try {
                out->push_back((co_await channel.invokeMethod(method, Value(5))).debug());
            } catch (const kit::PlatformException& e) {
                out->push_back(e.code() + ":" + e.errorMessage().value_or(""));
            }
        }(channel, method, &outcomes));
    }
    ASSERT_TRUE(pump_until([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"I64(5)", "bad:no"}));

    // Native code calling into the UI program: a handler there, an engine that does not exist,
    // and a method the UI program does not answer.
    kit::MethodChannel ui_side(instance.uiMessenger(), "test/native-calls");
    ui_side.setMethodCallHandler([](MethodCall call) -> QCoro::Task<Value> {
        if (call.method == "double") co_return Value(*call.arguments.as_i64() * 2);
        // Throwing this is the UI side's way of saying that a method is not implemented. The
        // native caller sees it as a failure to send on the channel.
        throw kit::MissingPluginException(call.method, "test/native-calls");
    });
    // The invoker gets a weak reference, so holding one does not keep the context alive.
    AsyncMethodInvoker invoker("test/native-calls", context.weak());
    std::vector<std::string> results;
    // The target engine is chosen per call, so one invoker can serve several engines and can also
    // be given a handle that matches none.
    const auto call = [&](EngineHandle target, std::string method) {
        kit::startDetached([](AsyncMethodInvoker invoker, EngineHandle target, std::string method,
                              std::vector<std::string>* out) -> QCoro::Task<> {
            AsyncCallOutcome outcome = co_await invoker.call_method(target, method, Value(21));
            out->push_back(outcome.result ? outcome.result->debug() : outcome.result.error().to_string());
        }(invoker, target, method, &results));
    };
    call(engine, "double");
    call(42, "double");
    call(engine, "triple");
    ASSERT_TRUE(pump_until([&] { return results.size() == 3; }));
    // Results are listed in the order they finish, not the order of the calls. The call to the
    // missing engine fails first, as it has no message to wait for; then come 21 doubled to 42 and
    // the unanswered method.
    EXPECT_EQ(results, (std::vector<std::string>{
                           "Panecraft Error: Provided handle does not match any engine", "I64(42)",
                           "Panecraft Error: Failed to send message on channel test/native-calls"}));
}

// Fixes the order of work within one pass and between passes, then the hand-over from another
// thread, then the silence after a stop.
TEST(RunLoop, PassesTimersAndSendersFollowTheirOrder) {
    kit::FakeClock clock;
    // Time inside this scope moves when the test moves it, so the delays are exact and cost no
    // waiting.
    kit::ClockScope scope(clock, clock);
    PlatformRunLoop loop;
    std::vector<std::string> ran;
    // Schedules more work from inside a pass. With no delay it is due at once, yet it must wait
    // for the next pass, or a callback that reschedules itself could keep one pass going for ever.
    std::function<void()> nested = [&] {
        ran.push_back("first");
        loop.schedule(0us, [&] { ran.push_back("nested"); });
    };
    loop.schedule(0us, nested);
    const auto sender = loop.new_sender();
    sender.send([&] { ran.push_back("sent-a"); });
    sender.send([&] { ran.push_back("sent-b"); });
    const auto cancelled = loop.schedule(0us, [&] { ran.push_back("cancelled"); });
    // Cancelled before the first pass, so its text must not appear in the list.
    loop.unschedule(cancelled);
    loop.schedule(5ms, [&] { ran.push_back("later"); });
    EXPECT_TRUE(ran.empty()) << "nothing runs inside schedule or send";

    loop.poll();
    // Sent callbacks first, in order; then the timers due; work they add waits for the next pass.
    EXPECT_EQ(ran, (std::vector<std::string>{"sent-a", "sent-b", "first"}));
    // The second pass picks up what "first" added during the previous one.
    loop.poll();
    EXPECT_EQ(ran.back(), "nested");
    // After 4 of the 5 milliseconds the timer is not due, so this pass adds nothing and "nested"
    // stays last.
    clock.elapse(4ms);
    loop.poll();
    EXPECT_EQ(ran.back(), "nested");
    clock.elapse(1ms);  // the one armed timer fires and runs the due work
    EXPECT_EQ(ran.back(), "later");

    // A worker thread's callback reaches the main thread through a posted wake-up.
    bool from_worker = false;
    std::thread worker([&] { sender.send([&] { from_worker = true; }); });
    // The worker has ended before the event loop is pumped, so the callback cannot be running on
    // it.
    worker.join();
    ASSERT_TRUE(pump_until([&] { return from_worker; }));

    loop.stop();
    bool after_stop = false;
    sender.send([&] { after_stop = true; });
    loop.schedule(0us, [&] { after_stop = true; });
    // The condition is never met, so this pumps for as long as the helper allows and gives wrongly
    // kept work its chance to run. The result is false by design and is ignored.
    pump_until([] { return false; });
    EXPECT_FALSE(after_stop);
}

// Callbacks may hold objects that belong to the main thread, so ones that did not run must be
// destroyed there too, even when the last sender lives elsewhere.
TEST(RunLoop, PendingWorkIsDestroyedOnTheMainThreadWhenTheLoopEnds) {
    // A callback that notes the thread it is destroyed on.
    struct Witness {
        // Set after construction, through the shared pointer, so that one object reports its end
        // and no temporary copy does.
        std::thread::id* destroyed_on = nullptr;
        ~Witness() {
            if (destroyed_on) *destroyed_on = std::this_thread::get_id();
        }
    };
    // A default id stands for no thread, so the check at the end also fails if the callback is not
    // destroyed at all.
    std::thread::id destroyed_on;
    std::optional<PlatformRunLoopSender> sender;
    {
        PlatformRunLoop loop;
        sender = loop.new_sender();
        // Locals are destroyed in reverse order, so this pointer goes before the loop does. The
        // pending callback then holds the last reference, and the witness dies when the loop lets
        // go of that callback.
        auto witness = std::make_shared<Witness>();
        witness->destroyed_on = &destroyed_on;
        sender->send([witness] {});
    }
    // The last sender dies on a worker; the pending callback must not die with it there.
    std::thread worker([s = std::move(sender)]() mutable { s.reset(); });
    worker.join();
    // Had the callback been kept alive by the sender, the worker would have destroyed it and left
    // its own id here.
    EXPECT_EQ(destroyed_on, std::this_thread::get_id());
}

// Other code may compare these strings, so each error is checked with the code and message that it
// gives a channel caller.
TEST(ShellErrors, TextsOfErrorsAndTheirChannelAnswers) {
    struct Case {
        Error error;
        std::string code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {Error::invalid_context(), "InvalidContext", "Context was already destroyed"},
        {Error::invalid_engine_handle(), "InvalidEngineHandle", "Provided handle does not match any engine"},
        {Error::invalid_menu_handle(), "InvalidMenuHandle", "Provided menu handle does not match any known menu"},
        {Error::invalid_status_item_handle(), "InvalidStatusItemHandle",
         "Provided status item handle does not match any known status item"},
        {Error::platform(PlatformError::not_available()), "Platform(NotAvailable)", "Feature is not available"},
        {Error::platform(PlatformError::send_message_failure("a\"b")), "Platform(SendMessageFailure { channel: \"a\\\"b\" })",
         "Failed to send message on channel a\"b"},
        {Error::value(ValueError::message("missing field `x`")), "Value(Message(\"missing field `x`\"))", "missing field `x`"},
        {Error::value(ValueError::wrong_type()), "Value(WrongType)", "Value is of wrong type"},
    };
    for (const auto& c : cases) {
        // The code is the error's debug form, with nested errors written out and quotes escaped,
        // while the message is plain text. For the channel a"b the code therefore shows a
        // backslash that the message does not have.
        const MethodCallError answer = method_call_error_from(c.error);
        EXPECT_EQ(answer.code, c.code);
        EXPECT_EQ(answer.message, c.message);
        // These errors carry no extra data, which is expressed as a null value.
        EXPECT_EQ(answer.details, Value());
    }
    // The message comes first with the code in brackets after it. Without a message the code
    // stands alone, with no empty brackets.
    EXPECT_EQ(AsyncMethodCallError::method_call_error(MethodCallError{"c", "m", Value()}).to_string(), "MethodCallError: m (c)");
    EXPECT_EQ(AsyncMethodCallError::method_call_error(MethodCallError{"c", std::nullopt, Value()}).to_string(),
              "MethodCallError: c");
}

// The current context behaves like a stack, while a weak reference follows the life of the context
// whether it is current or not.
TEST(Context, CurrentContextNestsAndWeakReferencesExpire) {
    EXPECT_FALSE(Context::current().has_value());
    Context weak;
    {
        ContextRef outer = ContextImpl::new_(ContextOptions::default_options()).value();
        ContextRef inner = ContextImpl::new_(ContextOptions::default_options()).value();
        weak = outer.weak();
        {
            // The returned handle keeps the context current until it goes out of scope, and then
            // the previous one returns. Nested scopes make sure that the inner handle ends first.
            auto outer_handle = outer.set_as_current();
            {
                auto inner_handle = inner.set_as_current();
                EXPECT_TRUE(*Context::current() == inner);
            }
            EXPECT_TRUE(*Context::current() == outer);
        }
        EXPECT_FALSE(Context::current().has_value());
        // Being current no longer is not the end of a context: the strong reference still holds it
        // here, and the weak one gives nothing once that block is left.
        EXPECT_TRUE(weak.get().has_value());
    }
    EXPECT_FALSE(weak.get().has_value());
}

}  // namespace
}  // namespace panecraft
