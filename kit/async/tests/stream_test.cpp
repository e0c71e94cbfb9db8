/*
 * Pins down what listeners of controllers, subjects and factory streams receive, and in what
 * order. Most tests attach StreamRecorders, push events by hand and compare the recorded strings;
 * delivery is expected to be finished when add(), close() or listen() returns, so no event loop is
 * run. Dropping a Subscription cancels it, which is why each one is kept in a named variable even
 * when it is not used again. Recorders are declared before their subscriptions, so they are
 * destroyed after them.
 */
#include "kit/async/behavior_subject.h"
#include "kit/async/publish_subject.h"
#include "kit/async/replay_subject.h"
#include "kit/async/stream_controller.h"

#include "kit/async/tests/stream_recorder.h"

#include <gtest/gtest.h>

namespace {

using kit::testing::Events;
using kit::testing::failure;
using kit::testing::StreamRecorder;

TEST(StreamController, DeliversDataErrorsAndDoneInOrderToEveryBroadcastListener) {
    kit::StreamController<int> controller(kit::StreamKind::Broadcast);
    StreamRecorder a, b;
    auto subA = a.listenTo(controller.stream());
    controller.add(1);
    auto subB = b.listenTo(controller.stream());
    controller.addError(failure("bad"));
    controller.add(2);
    controller.close();
    // The second close must have no effect: both recorders expect a single "done".
    controller.close();
    EXPECT_EQ(a.events, (Events{"1", "error:StateError: bad", "2", "done"}));
    EXPECT_EQ(b.events, (Events{"error:StateError: bad", "2", "done"}));
    EXPECT_THROW(controller.add(3), kit::StateError);

    // A listener that joins after close gets no earlier events, only "done", and gets it during
    // listen().
    StreamRecorder late;
    auto subLate = late.listenTo(controller.stream());
    EXPECT_EQ(late.events, Events{"done"});
}

TEST(StreamController, SingleListenerKeepsEarlyEventsAndRefusesASecondListener) {
    // Without a kind argument the controller serves a single listener and holds events, done
    // included, until that listener arrives.
    kit::StreamController<int> controller;
    controller.add(1);
    controller.add(2);
    controller.close();
    StreamRecorder first;
    auto sub = first.listenTo(controller.stream());
    EXPECT_EQ(first.events, (Events{"1", "2", "done"}));
    // A try block is used instead of EXPECT_THROW because the message is checked as well as the
    // type.
    try {
        controller.stream().listen([](int) {});
        FAIL() << "second listen must fail";
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Stream has already been listened to."));
    }
    EXPECT_FALSE(controller.stream().isBroadcast());
}

TEST(StreamController, EventsAddedDuringDeliveryWaitSoAllListenersSeeTheSameOrder) {
    kit::StreamController<int> controller(kit::StreamKind::Broadcast);
    StreamRecorder second;
    std::vector<int> first;
    auto subA = controller.stream().listen([&](int v) {
        first.push_back(v);
        // This add runs while 1 is still being delivered. If 2 went out at once, the second
        // listener would record "2" before "1"; it has to wait until 1 has reached both.
        if (v == 1) controller.add(2);
    });
    auto subB = second.listenTo(controller.stream());
    controller.add(1);
    EXPECT_EQ(first, (std::vector<int>{1, 2}));
    EXPECT_EQ(second.events, (Events{"1", "2"}));
}

TEST(StreamController, CancellingDuringDeliveryStopsThatListenerAtOnce) {
    kit::StreamController<int> controller(kit::StreamKind::Broadcast);
    StreamRecorder self, other, added;
    // Declared ahead of the listen calls because the callback captures these variables by
    // reference and uses all three while it runs.
    kit::Subscription selfSub, otherSub, addedSub;
    selfSub = controller.stream().listen([&](int v) {
        self.events.push_back(std::to_string(v));
        // The callback goes on using its captures after cancelling itself, so cancel() must not
        // destroy the running closure. It also means this body runs once: the later 2 does not
        // reach it, and addedSub is assigned a single time.
        selfSub.cancel();  // itself
        otherSub.cancel();  // a listener after it, not yet served this event
        addedSub = added.listenTo(controller.stream());
    });
    otherSub = other.listenTo(controller.stream());
    controller.add(1);
    controller.add(2);
    EXPECT_EQ(self.events, Events{"1"});
    EXPECT_TRUE(other.events.empty());
    EXPECT_EQ(added.events, Events{"2"});  // joined during 1: gets only 2
}

TEST(StreamController, HooksRunOnFirstListenerAndAfterTheLastLeaves) {
    Events hooks;
    kit::StreamController<int> controller(
        kit::StreamKind::Broadcast, [&] { hooks.push_back("listen"); }, [&] { hooks.push_back("cancel"); });
    {
        auto a = controller.stream().listen([](int) {});
        auto b = controller.stream().listen([](int) {});
        EXPECT_EQ(hooks, Events{"listen"});
        // The repeated cancel must not count as a second departure: b is still listening, so the
        // cancel hook has to stay silent until the block ends and b is destroyed.
        a.cancel();
        a.cancel();
        EXPECT_EQ(hooks, Events{"listen"});
    }
    EXPECT_EQ(hooks, (Events{"listen", "cancel"}));
    auto c = controller.stream().listen([](int) {});
    // Closing detaches c although its Subscription is still held, so the cancel hook runs a second
    // time and hasListener() turns false.
    controller.close();
    EXPECT_EQ(hooks, (Events{"listen", "cancel", "listen", "cancel"}));
    EXPECT_FALSE(controller.hasListener());
}

TEST(StreamController, ListenerExceptionsAndUnhandledErrorsGoToTheErrorHook) {
    std::vector<QString> reported;
    kit::ErrorHookScope scope([&](std::exception_ptr e) { reported.push_back(kit::describeException(e)); });
    kit::StreamController<int> controller(kit::StreamKind::Broadcast);
    std::vector<int> seen;
    // Neither listener has an error callback. The exception thrown here must neither keep the
    // event from the calm listener nor end this subscription, which is served again with 2.
    auto throwing = controller.stream().listen([](int) { throw std::runtime_error("listener broke"); });
    auto calm = controller.stream().listen([&](int v) { seen.push_back(v); });
    controller.add(1);
    controller.addError(failure("unhandled"));
    controller.add(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    // Four reports in delivery order: the throw on 1, the added error once for each of the two
    // listeners, then the throw on 2.
    EXPECT_EQ(reported, (std::vector<QString>{QStringLiteral("listener broke"), QStringLiteral("StateError: unhandled"),
                                              QStringLiteral("StateError: unhandled"), QStringLiteral("listener broke")}));
    // An empty exception_ptr is refused with an exception to the caller instead of being
    // delivered.
    EXPECT_THROW(controller.addError(nullptr), kit::ArgumentError);
}

TEST(Subjects, PublishDropsEventsWithoutListeners) {
    kit::PublishSubject<int> subject;
    subject.add(1);
    StreamRecorder r;
    auto sub = r.listenTo(subject.stream());
    subject.add(2);
    EXPECT_EQ(r.events, Events{"2"});
    EXPECT_TRUE(subject.stream().isBroadcast());
}

TEST(Subjects, BehaviorReplaysTheLatestEventToEachNewListener) {
    // Without a seed there is nothing to replay, so a new listener starts with no events.
    kit::BehaviorSubject<int> empty;
    StreamRecorder none;
    auto s0 = none.listenTo(empty.stream());
    EXPECT_TRUE(none.events.empty());
    EXPECT_FALSE(empty.hasValue());

    kit::BehaviorSubject<int> subject(1);
    StreamRecorder a, b, c, d;
    auto s1 = a.listenTo(subject.stream());
    subject.add(2);
    auto s2 = b.listenTo(subject.stream());
    // The error becomes the event that c and d are given on joining, but it does not replace the
    // stored value: value() is still 2 at the end, even after close.
    subject.addError(failure("oops"));
    auto s3 = c.listenTo(subject.stream());
    subject.close();
    auto s4 = d.listenTo(subject.stream());
    EXPECT_EQ(a.events, (Events{"1", "2", "error:StateError: oops", "done"}));
    EXPECT_EQ(b.events, (Events{"2", "error:StateError: oops", "done"}));
    EXPECT_EQ(c.events, (Events{"error:StateError: oops", "done"}));
    EXPECT_EQ(d.events, (Events{"error:StateError: oops", "done"}));
    EXPECT_EQ(subject.value(), 2);
}

TEST(Subjects, ListenerJoiningDuringDeliveryGetsEachEventExactlyOnce) {
    kit::BehaviorSubject<int> behavior;
    kit::ReplaySubject<int> replay;
    StreamRecorder lateBehavior, lateReplay;
    kit::Subscription joinedBehavior, joinedReplay;
    auto trigger = behavior.stream().listen([&](int v) {
        // The 2 added below comes back to this same callback; without the guard it would add and
        // join again for each event.
        if (v != 1) return;
        behavior.add(2);  // queued behind 1
        // The joiner arrives with 1 in delivery and 2 queued. It must get 1 from the replay and 2
        // from the queue: replaying 2 as well would record it twice, and serving it the 1 in
        // progress would double that one.
        joinedBehavior = lateBehavior.listenTo(behavior.stream());
    });
    auto triggerReplay = replay.stream().listen([&](int v) {
        if (v != 1) return;
        replay.add(2);
        joinedReplay = lateReplay.listenTo(replay.stream());
    });
    behavior.add(1);
    replay.add(1);
    EXPECT_EQ(lateBehavior.events, (Events{"1", "2"}));
    EXPECT_EQ(lateReplay.events, (Events{"1", "2"}));
}

TEST(Subjects, ReplayKeepsEverythingOrTheLatestMaxSizeEvents) {
    kit::ReplaySubject<int> all;
    kit::ReplaySubject<int> lastTwo(2);
    for (int i = 1; i <= 3; ++i) {
        all.add(i);
        lastTwo.add(i);
    }
    // Errors take up room in the buffer too. With a limit of 2, the events 1, 2, 3 and x leave 3
    // and x, and values() returns just the data part, {3}.
    lastTwo.addError(failure("x"));
    StreamRecorder a, b;
    auto s1 = a.listenTo(all.stream());
    auto s2 = b.listenTo(lastTwo.stream());
    EXPECT_EQ(a.events, (Events{"1", "2", "3"}));
    EXPECT_EQ(b.events, (Events{"3", "error:StateError: x"}));
    EXPECT_EQ(lastTwo.values(), std::vector<int>{3});
}

TEST(Stream, FactoryStreamsRunPerListen) {
    StreamRecorder a, b, c;
    auto values = kit::Stream<int>::fromValues({1, 2});
    auto s1 = a.listenTo(values);
    // The stream from fromValues accepts one listener; s1 has already used it, so this call
    // throws.
    EXPECT_THROW(values.listen([](int) {}), kit::StateError);
    // A default-constructed stream has no data and finishes as soon as it is listened to.
    auto s2 = b.listenTo(kit::Stream<int>());
    auto s3 = c.listenTo(kit::Stream<int>::error(failure("f")));
    EXPECT_EQ(a.events, (Events{"1", "2", "done"}));
    EXPECT_EQ(b.events, Events{"done"});
    EXPECT_EQ(c.events, (Events{"error:StateError: f", "done"}));
}

}  // namespace
