/*
 * Checks the stream operators, the awaiting helpers first() and toList(), and heldUntilListened().
 * A test pushes events into a subject or controller by hand, and a StreamRecorder notes what comes
 * out as text: values as they print, errors with an "error:" prefix, and "done" for the end.
 * Events pass through a chain inside the add() call, so results are compared straight afterwards.
 * Operators that depend on time run on a FakeClock. Many tests also look at hasListener() or at
 * pending timers, because an operator has to let go of its source when it ends or is cancelled.
 */
#include "kit/async/stream_operators.h"

#include "kit/async/completer.h"
#include "kit/async/held_until_listened.h"
#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/async/behavior_subject.h"
#include "kit/async/stream_controller.h"
#include "kit/async/tests/stream_recorder.h"
#include "kit/async/wait.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using kit::testing::Events;
using kit::testing::failure;
using kit::testing::StreamRecorder;

// The subscriptions are declared last and so destroyed first, which cancels them while the
// recorder and the source they refer to still exist.
class OperatorTest : public ::testing::Test {
protected:
    // The subscription has to be stored: a dropped one cancels itself and the recorder would get
    // nothing more.
    template <class T>
    void listen(const kit::Stream<T>& stream) {
        subscriptions_.push_back(recorder_.listenTo(stream));
    }
    const Events& events() const { return recorder_.events; }

    kit::PublishSubject<int> source_;
    StreamRecorder recorder_;
    std::vector<kit::Subscription> subscriptions_;
};

TEST_F(OperatorTest, MapWhereAndDistinctTransformValuesAndPassErrorsAndDone) {
    // The values become 1, 1, 2, 3, 2, 2; where() drops the 3, so distinct() sees 1, 1, 2, 2, 2
    // and passes 1 and 2. The error does not reset its memory: 25 gives another 2 and is dropped,
    // and only the final 10 passes as 1.
    auto stream = kit::distinct(kit::where(kit::map(source_.stream(), [](int v) { return v / 10; }),
                                           [](int v) { return v != 3; }));
    EXPECT_TRUE(stream.isBroadcast());
    listen(stream);
    for (int v : {10, 11, 20, 30, 21, 22}) source_.add(v);
    source_.addError(failure("e"));
    source_.add(25);
    source_.add(10);
    source_.close();
    EXPECT_EQ(events(), (Events{"1", "2", "error:StateError: e", "1", "done"}));
}

TEST_F(OperatorTest, DistinctUsesTheGivenEqualityAndEachListenerHasItsOwnHistory) {
    // Values count as equal if their last two digits match, so 101 and 201 repeat 1 for the first
    // listener.
    auto caseless = kit::distinct(kit::map(source_.stream(), [](int v) { return v; }),
                                  [](int a, int b) { return a % 100 == b % 100; });
    listen(caseless);
    source_.add(1);
    source_.add(101);
    StreamRecorder second;
    auto sub = second.listenTo(caseless);
    source_.add(201);
    source_.add(2);
    EXPECT_EQ(events(), (Events{"1", "2"}));
    // The second listener joined after 1 and 101, so 201 is its first value and passes.
    EXPECT_EQ(second.events, (Events{"201", "2"}));
}

TEST_F(OperatorTest, UserFunctionErrorsBecomeErrorEvents) {
    listen(kit::map(source_.stream(), [](int v) {
        if (v == 2) throw kit::StateError(QStringLiteral("no two"));
        return v;
    }));
    source_.add(1);
    source_.add(2);
    source_.add(3);
    // The throw costs only the value 2; the subscription lives on and 3 still arrives.
    EXPECT_EQ(events(), (Events{"1", "error:StateError: no two", "3"}));
}

TEST_F(OperatorTest, TakeAndTakeWhileEndAndCancelTheSource) {
    bool cancelled = false;
    source_.setOnCancel([&] { cancelled = true; });
    listen(kit::take(source_.stream(), 2));
    source_.add(1);
    source_.add(2);
    // The cancel comes with the second value itself; take() does not wait for a third to find out
    // that it is finished.
    EXPECT_TRUE(cancelled);
    source_.add(3);
    EXPECT_EQ(events(), (Events{"1", "2", "done"}));

    StreamRecorder zero, whileSmall;
    auto s1 = zero.listenTo(kit::take(source_.stream(), 0));
    auto s2 = whileSmall.listenTo(kit::takeWhile(source_.stream(), [](int v) { return v < 3; }));
    // The 3 fails the test, so it ends the stream and is not passed on; the 1 after it comes too
    // late.
    for (int v : {1, 2, 3, 1}) source_.add(v);
    // A count of 0 ends the stream without waiting for a source event.
    EXPECT_EQ(zero.events, Events{"done"});
    EXPECT_EQ(whileSmall.events, (Events{"1", "2", "done"}));
    EXPECT_FALSE(source_.hasListener());
}

TEST_F(OperatorTest, TakeOfAReplayingSourceEndsInsideListen) {
    kit::BehaviorSubject<int> latest(7);
    // The subject replays 7 while listen() is still running, so take() is finished before the
    // subscription has been handed back. The source must be let go even then.
    listen(kit::take(latest.stream(), 1));
    EXPECT_EQ(events(), (Events{"7", "done"}));
    EXPECT_FALSE(latest.hasListener());
}

TEST_F(OperatorTest, StartWithGivesEachListenerTheFirstValue) {
    auto stream = kit::startWith(source_.stream(), 0);
    listen(stream);
    source_.add(1);
    StreamRecorder second;
    auto sub = second.listenTo(stream);
    source_.add(2);
    EXPECT_EQ(events(), (Events{"0", "1", "2"}));
    // The 0 is made anew for each listener, while the 1 sent before the second one joined is not
    // repeated.
    EXPECT_EQ(second.events, (Events{"0", "2"}));
}

TEST_F(OperatorTest, MergeInterleavesAndEndsWhenAllSourcesEnd) {
    kit::PublishSubject<int> other;
    listen(kit::merge<int>({source_.stream(), other.stream()}));
    source_.add(1);
    other.add(2);
    source_.close();
    // The end of source_ leaves the merged stream open, and an error does not close it either.
    other.addError(failure("o"));
    other.add(3);
    EXPECT_EQ(events(), (Events{"1", "2", "error:StateError: o", "3"}));
    other.close();
    EXPECT_EQ(events().back(), "done");
    StreamRecorder none;
    // With no sources there is nothing to wait for, so done comes at once.
    auto sub = none.listenTo(kit::merge<int>({}));
    EXPECT_EQ(none.events, Events{"done"});
}

TEST_F(OperatorTest, SwitchMapFollowsOnlyTheLatestInnerStream) {
    // operator[] creates a subject when its key is first used, and map entries keep their address,
    // so the test and the mapper work on the same subject.
    std::map<int, kit::PublishSubject<std::string>> inners;
    listen(kit::switchMap(source_.stream(), [&](int key) { return inners[key].stream(); }));
    source_.add(1);
    inners[1].add("a");
    // Key 2 cancels the inner stream of key 1 before the new one takes over, so "stale" below has
    // no listener.
    source_.add(2);
    EXPECT_FALSE(inners[1].hasListener());
    inners[1].add("stale");
    inners[2].add("b");
    inners[2].addError(failure("inner"));
    source_.close();
    EXPECT_EQ(events(), (Events{"a", "b", "error:StateError: inner"}));  // not done while the inner goes on
    // The result ends only when both the outer stream and the current inner one have ended.
    inners[2].close();
    EXPECT_EQ(events().back(), "done");

    // Cancelling the result cancels the current inner stream too.
    kit::PublishSubject<int> keys;
    StreamRecorder other;
    auto sub = other.listenTo(kit::switchMap(keys.stream(), [&](int key) { return inners[key].stream(); }));
    keys.add(3);
    EXPECT_TRUE(inners[3].hasListener());
    sub.cancel();
    EXPECT_FALSE(inners[3].hasListener());
    EXPECT_FALSE(keys.hasListener());
}

TEST_F(OperatorTest, SwitchMapWithInnerStreamsThatEndAtOnce) {
    // Each inner stream delivers its values and ends as soon as it is listened to. Such an end
    // must not finish the result while the outer stream is open, or 2 and 20 would be lost.
    listen(kit::switchMap(source_.stream(), [](int v) { return kit::Stream<int>::fromValues({v, v * 10}); }));
    source_.add(1);
    source_.add(2);
    source_.close();
    EXPECT_EQ(events(), (Events{"1", "10", "2", "20", "done"}));
}

TEST_F(OperatorTest, CombineLatestWaitsForEverySourceThenCombinesTheLatest) {
    kit::PublishSubject<std::string> names;
    // The 1 is replaced by 2 before a name exists and never shows. Then "a" gives a2, 3 gives a3
    // and "b" gives b3. After source_ closes, its last value 3 stays in use, so "c" still gives
    // c3.
    listen(kit::combineLatest(source_.stream(), names.stream(),
                              [](int n, const std::string& s) { return s + std::to_string(n); }));
    source_.add(1);
    source_.add(2);
    names.add("a");
    source_.add(3);
    names.add("b");
    source_.close();
    names.add("c");
    names.close();
    EXPECT_EQ(events(), (Events{"a2", "a3", "b3", "c3", "done"}));
}

TEST_F(OperatorTest, CombineLatestOfAListAndSourcesThatEndEmpty) {
    kit::PublishSubject<int> b, c;
    listen(kit::combineLatest<int>({source_.stream(), b.stream(), c.stream()}));
    source_.add(1);
    b.add(2);
    c.add(3);
    b.add(4);
    // Nothing comes out for 1 and 2 alone; the third source completes the first list, and from
    // then on a single change emits a whole new list.
    EXPECT_EQ(events(), (Events{"[1,2,3]", "[1,4,3]"}));

    StreamRecorder never;
    kit::PublishSubject<int> silent;
    // source_ has already sent its 1, but this new listener starts empty on both sides.
    auto sub = never.listenTo(kit::combineLatest<int>({source_.stream(), silent.stream()}));
    silent.close();  // can never combine any more
    EXPECT_EQ(never.events, Events{"done"});
}

// Puts a fake clock in place before the test body runs, so the operators it listens to take their
// timers from clock_.
class TimedOperatorTest : public OperatorTest {
protected:
    kit::FakeClock clock_{0};
    kit::ClockScope scope_{clock_, clock_};
};

TEST_F(TimedOperatorTest, DebounceEmitsTheLastValueOfABurstAfterTheQuietPeriod) {
    listen(kit::debounce(source_.stream(), 400ms));
    source_.add(1);
    clock_.elapse(300ms);
    // Arrives 100 ms before the first value would have gone out, and starts the quiet period
    // again.
    source_.add(2);
    clock_.elapse(300ms);
    source_.add(3);
    clock_.elapse(399ms);
    EXPECT_TRUE(events().empty());
    clock_.elapse(1ms);  // 1000 ms: 400 ms after the last value
    EXPECT_EQ(events(), Events{"3"});
    source_.add(4);
    source_.close();  // a waiting value goes out before done
    EXPECT_EQ(events(), (Events{"3", "4", "done"}));
    EXPECT_EQ(clock_.pendingTimers(), 0u);
}

// The first value of each window passes; a window starts at the value that passed, not on a
// grid, and each listener has its own.
TEST_F(TimedOperatorTest, ThrottleFirstPassesTheFirstValueOfEachWindow) {
    // No listener exists yet, so no window is open; the windows belong to the listeners made from
    // this one stream.
    const auto throttled = kit::throttleFirst(source_.stream(), 100ms);
    listen(throttled);
    StreamRecorder second;
    source_.add(1);  // 0 ms
    clock_.elapse(50ms);
    auto sub = second.listenTo(throttled);
    source_.add(2);  // 50 ms: the second listener's first
    clock_.elapse(49ms);
    source_.add(3);  // 99 ms: still the first window of both
    clock_.elapse(1ms);
    source_.add(4);  // 100 ms: a new window of the first listener only
    clock_.elapse(150ms);
    source_.add(5);  // 250 ms
    clock_.elapse(60ms);
    source_.add(6);  // 310 ms: within 100 ms of 5
    source_.addError(failure("e"));
    source_.close();
    // The windows of this listener run 0-100, 100-200 and 250-350 ms, which drops 2, 3 and 6.
    // Errors and done are not throttled.
    EXPECT_EQ(events(), (Events{"1", "4", "5", "error:StateError: e", "done"}));
    // Its window opened at 50 ms and lasts until 150, so it drops both 3 and 4, though 4 passed
    // for the first listener.
    EXPECT_EQ(second.events, (Events{"2", "5", "error:StateError: e", "done"}));
    // Even though a window was still open at the close, no timer is left.
    EXPECT_EQ(clock_.pendingTimers(), 0u);
}

TEST_F(TimedOperatorTest, CancelledDebounceLeavesNoTimerAndEmitsNothing) {
    listen(kit::debounce(source_.stream(), 100ms));
    source_.add(1);
    // Destroying the subscription cancels it, and this has to take the waiting value and its timer
    // along.
    subscriptions_.clear();
    clock_.elapse(1s);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(clock_.pendingTimers(), 0u);
}

TEST_F(TimedOperatorTest, BufferTimeCollectsPerPeriodAndFlushesOnDone) {
    // 1 and 2 go out together at 100 ms. 3 and 4 arrive at 200 and 250 ms, and the close at 250
    // sends them early instead of waiting for 300.
    listen(kit::bufferTime(source_.stream(), 100ms));
    source_.add(1);
    source_.add(2);
    clock_.elapse(100ms);
    clock_.elapse(100ms);  // an empty period emits nothing
    source_.add(3);
    clock_.elapse(50ms);
    source_.add(4);
    source_.close();
    EXPECT_EQ(events(), (Events{"[1,2]", "[3,4]", "done"}));
    EXPECT_EQ(clock_.pendingTimers(), 0u);
}

// Notes v before it waits, so a test can tell a started task from a queued one. Gate and v are
// copies, as the mapper is handed only a reference.
QCoro::Task<std::string> gatedText(kit::Completer<std::string> gate, Events* started, int v) {
    started->push_back(std::to_string(v));
    co_return co_await gate.future();
}

TEST_F(OperatorTest, AsyncMapRunsOneTaskAtATimeInInputOrder) {
    std::map<int, kit::Completer<std::string>> gates;
    Events started;
    // gates[v] makes the gate on first use, so a test can complete one before the task that awaits
    // it has started.
    listen(kit::asyncMap(source_.stream(), [&](const int& v) { return gatedText(gates[v], &started, v); }));
    source_.add(1);
    source_.add(2);
    source_.add(3);
    // The source ends with 2 and 3 still queued; done has to wait until both have been served.
    source_.close();
    EXPECT_EQ(started, Events{"1"});
    gates[2].complete("too early");  // finished before its turn: still waits for 1
    EXPECT_TRUE(events().empty());
    // Failing 1 frees the queue: 2 starts, finds its gate already open and finishes at once, and 3
    // starts, all within this call.
    gates[1].completeError(failure("one failed"));
    EXPECT_EQ(started, (Events{"1", "2", "3"}));
    EXPECT_EQ(events(), (Events{"error:StateError: one failed", "too early"}));
    gates[3].complete("three");
    EXPECT_EQ(events(), (Events{"error:StateError: one failed", "too early", "three", "done"}));
}

TEST_F(OperatorTest, CancelledAsyncMapDropsQueuedValuesAndLateResults) {
    std::map<int, kit::Completer<std::string>> gates;
    Events started;
    listen(kit::asyncMap(source_.stream(), [&](const int& v) { return gatedText(gates[v], &started, v); }));
    source_.add(1);
    source_.add(2);
    subscriptions_.clear();
    // Task 1 was already running and does finish, but its result has no listener to go to, and the
    // queued 2 is never started.
    gates[1].complete("late");
    EXPECT_EQ(started, Events{"1"});
    EXPECT_TRUE(events().empty());
}

TEST_F(OperatorTest, ListenerCancellingItselfInsideAChainStopsTheWholeChain) {
    std::vector<int> seen;
    // Declared ahead of the chain because the callback captures it by reference and assigns to it.
    kit::Subscription sub;
    StreamRecorder other;
    auto otherSub = other.listenTo(source_.stream());
    sub = kit::map(kit::where(source_.stream(), [](int) { return true; }), [](int v) { return v * 2; })
              .listen([&](int v) {
                  seen.push_back(v);
                  // The callback goes on to use its captures after this line, so the chain has to
                  // keep it alive until it returns.
                  sub = kit::Subscription();  // drops (cancels) itself mid-delivery
                  source_.add(9);             // queued behind the current event
              });
    source_.add(1);
    source_.add(2);
    EXPECT_EQ(seen, std::vector<int>{2});
    // The nested 9 is delivered after the 1 that caused it and before the 2. The cancelled
    // listener sees neither, while this one misses nothing.
    EXPECT_EQ(other.events, (Events{"1", "9", "2"}));
}

TEST(Operators, SingleListenerSourcesStaySingleListener) {
    kit::StreamController<int> controller;
    auto mapped = kit::map(controller.stream(), [](int v) { return v; });
    EXPECT_FALSE(mapped.isBroadcast());
    auto sub = mapped.listen([](int) {});
    // Mapping does not turn a single-listener source into a broadcast one, so the second listen is
    // refused.
    EXPECT_THROW(mapped.listen([](int) {}), kit::StateError);
}

}  // namespace

namespace {

TEST(AwaitStream, FirstTakesOneValueAndCancels) {
    kit::PublishSubject<int> subject;
    // Listening starts with the call and not with the await, so a value sent before the task is
    // awaited is not lost.
    auto pending = kit::first(subject.stream());
    EXPECT_TRUE(subject.hasListener());
    subject.add(5);
    EXPECT_FALSE(subject.hasListener());
    subject.add(6);
    EXPECT_EQ(kit::runPostedUntilDone(std::move(pending)), 5);

    kit::BehaviorSubject<int> latest(9);
    // Here the replayed 9 arrives during the listen itself, and the listener is still removed.
    EXPECT_EQ(kit::runPostedUntilDone(kit::first(latest.stream())), 9);
    EXPECT_FALSE(latest.hasListener());
}

TEST(AwaitStream, FirstFailsOnAnErrorOrAnEmptyStream) {
    struct Case {
        kit::Stream<int> stream;
        QString message;
    };
    // A default Stream ends without a value, which first() has to report as an error because it
    // has nothing to return.
    const Case cases[] = {
        {kit::Stream<int>(), QStringLiteral("No element")},
        {kit::Stream<int>::error(failure("broken")), QStringLiteral("broken")},
    };
    for (const auto& c : cases) {
        try {
            kit::runPostedUntilDone(kit::first(c.stream));
            ADD_FAILURE() << "expected an error";
        } catch (const kit::StateError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(AwaitStream, ToListCollectsUntilDone) {
    EXPECT_EQ(kit::runPostedUntilDone(kit::toList(kit::Stream<int>::fromValues({1, 2, 3}))), (std::vector<int>{1, 2, 3}));
    kit::StreamController<int> controller;
    auto pending = kit::toList(controller.stream());
    controller.add(1);
    // The error fails the whole list, the collected 1 is discarded, and the controller is let go
    // without waiting for its end.
    controller.addError(failure("stop"));
    EXPECT_THROW(kit::runPostedUntilDone(std::move(pending)), kit::StateError);
    EXPECT_FALSE(controller.hasListener());
}

}  // namespace

// What a source sends before anyone listens reaches the first listener, in order; later
// listeners get the live events; the source is cancelled once every listener has left, and a
// listen after that listens to it anew.
TEST(HeldUntilListened, TheFirstListenerGetsWhatCameBeforeItThenEveryoneGetsTheLiveEvents) {
    // The two counters follow the subject's listen and cancel callbacks, which shows when the
    // source is really subscribed to.
    int listens = 0;
    int cancels = 0;
    kit::PublishSubject<int> source([&] { ++listens; }, [&] { ++cancels; });
    auto held = kit::heldUntilListened(source.stream(), 3);
    EXPECT_TRUE(held.isBroadcast());
    EXPECT_EQ(listens, 1) << "listening starts at once";
    for (int v : {1, 2}) source.add(v);
    source.addError(failure("e"));
    source.add(3);  // four events, three kept: the oldest goes

    StreamRecorder first;
    auto firstSubscription = first.listenTo(held);
    // Errors take up room like values: of 1, 2, e and 3 the limit of 3 keeps the last three.
    EXPECT_EQ(first.events, (Events{"2", "error:StateError: e", "3"}));
    StreamRecorder second;
    auto secondSubscription = second.listenTo(held);
    source.add(4);
    EXPECT_EQ(first.events, (Events{"2", "error:StateError: e", "3", "4"}));
    // The held events went to the first listener and are not kept for a second one.
    EXPECT_EQ(second.events, (Events{"4"}));

    firstSubscription.cancel();
    EXPECT_EQ(cancels, 0);
    secondSubscription.cancel();
    EXPECT_EQ(cancels, 1) << "the last listener's leave ends the subscription";
    // Sent while nobody listens and after the source was cancelled, so it is not held: the third
    // listener starts with 6.
    source.add(5);
    StreamRecorder third;
    auto thirdSubscription = third.listenTo(held);
    EXPECT_EQ(listens, 2);
    source.add(6);
    source.close();
    EXPECT_EQ(third.events, (Events{"6", "done"}));
}

TEST(HeldUntilListened, AnEndBeforeTheListenIsHeldTooAndAnUnlistenedResultLetsGoOfItsSource) {
    kit::PublishSubject<int> source;
    {
        auto held = kit::heldUntilListened(source.stream(), 8);
        source.add(1);
        // The source is finished before the listen, so both the value and the end have to come
        // from the held events.
        source.close();
        StreamRecorder late;
        auto subscription = late.listenTo(held);
        EXPECT_EQ(late.events, (Events{"1", "done"}));
    }
    int cancels = 0;
    kit::PublishSubject<int> other({}, [&] { ++cancels; });
    { auto dropped = kit::heldUntilListened(other.stream(), 8); }
    // Dropping the result without a listen cancels the subscription that was opened when it was
    // made.
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(other.hasListener());
}
