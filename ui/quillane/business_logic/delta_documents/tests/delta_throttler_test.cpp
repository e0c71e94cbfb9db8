// The one-second grouping of local changes, on the fake clock: every wait in the throttler is one
// of the context's timers, and the tests move time themselves.
#include "ui/quillane/business_logic/delta_documents/delta_throttler.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace quillane::testing {
namespace {

using kit::Delta;
using namespace std::chrono_literals;

class DeltaThrottlerTest : public ::testing::Test {
protected:
    // One hand-on as the test sees it: what was handed over, when, and the completer with which
    // the test ends it.
    struct Flush {
        Delta change;
        QStringList origins;
        std::int64_t atMicros;
        kit::Completer<void> finish;
    };

    std::int64_t elapsedMicros() const { return clock_.nowMicros() - start_; }

    // Member order matters: the scope installs the fake clock before the throttler is built, and
    // the throttler, declared last, is destroyed while the clock and `flushes_` still exist.
    kit::FakeClock clock_;
    kit::ClockScope scope_{clock_, clock_};
    const std::int64_t start_ = clock_.nowMicros();
    std::vector<std::shared_ptr<Flush>> flushes_;
    // Each hand-on lasts until the test finishes it.
    DeltaThrottler throttler_{[this](Delta change, QStringList origins) -> QCoro::Task<> {
        // Recorded before the first suspension, so a test finds the group in `flushes_` while the
        // hand-on is still running. The coroutine keeps its own shared pointer, so the completer
        // it waits on stays alive.
        auto flush = std::make_shared<Flush>(Flush{std::move(change), std::move(origins), elapsedMicros(), {}});
        flushes_.push_back(flush);
        co_await flush->finish.future();
    }};
};

TEST_F(DeltaThrottlerTest, ChangesWithinASecondAreHandedOnAsOneGroupOneSecondAfterTheFirst) {
    auto first = waitFor(throttler_.compose(Delta().insert("a"), "onLocalDocumentChanged"));
    clock_.elapse(400ms);
    auto second = waitFor(throttler_.compose(Delta().retain(1).insert("b"), "undo"));
    clock_.elapse(400ms);
    auto third = waitFor(throttler_.compose(Delta().retain(2).insert("c"), "onLocalDocumentChanged"));
    // 400 + 400 + 199 = 999 ms after the first change: the later changes must not have restarted
    // the second.
    clock_.elapse(199ms);
    EXPECT_TRUE(flushes_.empty());

    clock_.elapse(1ms);
    ASSERT_EQ(flushes_.size(), 1u);
    // Each change is made on the text before it, so composing them gives "a", then "ab", then
    // "abc".
    EXPECT_EQ(flushes_[0]->change, Delta().insert("abc"));
    // Three changes but two distinct origins: a repeated one is listed once.
    EXPECT_EQ(flushes_[0]->origins, (QStringList{"onLocalDocumentChanged", "undo"}));
    EXPECT_EQ(flushes_[0]->atMicros, 1'000'000);
    // A caller is resumed by the end of the hand-on, not by its start.
    EXPECT_FALSE(*first.done);

    // A change made while the group is handed on waits for the next group, whose second starts
    // when the hand-on has finished.
    auto fourth = waitFor(throttler_.compose(Delta().insert("d"), "redo"));
    clock_.elapse(3s);
    EXPECT_EQ(flushes_.size(), 1u);
    flushes_[0]->finish.complete();
    EXPECT_TRUE(*first.done && *second.done && *third.done);
    EXPECT_FALSE(*first.error);
    EXPECT_FALSE(*fourth.done);
    clock_.elapse(999ms);
    EXPECT_EQ(flushes_.size(), 1u);
    clock_.elapse(1ms);
    ASSERT_EQ(flushes_.size(), 2u);
    EXPECT_EQ(flushes_[1]->change, Delta().insert("d"));
    EXPECT_EQ(flushes_[1]->origins, QStringList{"redo"});
    // 1 s for the first group, 3 s until its hand-on finished and 1 s of its own make 5 s; counted
    // from when "d" was typed, it would have left at 2 s.
    EXPECT_EQ(flushes_[1]->atMicros, 5'000'000);
}

TEST_F(DeltaThrottlerTest, AFailedHandOnFailsEveryCallerOfItsGroup) {
    auto first = waitFor(throttler_.compose(Delta().insert("a"), "onLocalDocumentChanged"));
    auto second = waitFor(throttler_.compose(Delta().insert("b"), "onLocalDocumentChanged"));
    clock_.elapse(1s);
    ASSERT_EQ(flushes_.size(), 1u);
    flushes_[0]->finish.completeError(std::make_exception_ptr(kit::StateError("push failed")));
    // `done` is set on failure too, so it is the two errors below that show the failure reached
    // both callers.
    ASSERT_TRUE(*first.done && *second.done);
    EXPECT_TRUE(*first.error);
    EXPECT_TRUE(*second.error);
}

TEST_F(DeltaThrottlerTest, ARemoteChangeGoesBeforeThePendingTextAtOnePosition) {
    EXPECT_EQ(throttler_.transform(Delta().insert("r")), Delta().insert("r"));
    waitFor(throttler_.compose(Delta().insert("local"), "onLocalDocumentChanged"));
    // `transform` also rebases the pending group, so call it once per remote change: the "r" at
    // position 0 turns the pending insert at 0 into retain 1, insert.
    EXPECT_EQ(throttler_.transform(Delta().insert("r")), Delta().insert("r"));
    // The pending change now follows the remote text.
    clock_.elapse(1s);
    ASSERT_EQ(flushes_.size(), 1u);
    EXPECT_EQ(flushes_[0]->change, Delta().retain(1).insert("local"));
}

TEST_F(DeltaThrottlerTest, HandingOnNowSendsThePendingGroupAtOnceAndTheNextGroupGetsItsOwnSecond) {
    waitFor(throttler_.compose(Delta().insert("a"), "onLocalDocumentChanged"));
    clock_.elapse(600ms);
    throttler_.handOnNow();
    ASSERT_EQ(flushes_.size(), 1u);
    EXPECT_EQ(flushes_[0]->atMicros, 600'000);
    flushes_[0]->finish.complete();
    // 600 + 400 ms reaches the point where the first group's second would have ended; nothing may
    // be handed on again then.
    clock_.elapse(400ms);
    EXPECT_EQ(flushes_.size(), 1u);

    waitFor(throttler_.compose(Delta().insert("b"), "onLocalDocumentChanged"));
    clock_.elapse(999ms);
    EXPECT_EQ(flushes_.size(), 1u);
    clock_.elapse(1ms);
    ASSERT_EQ(flushes_.size(), 2u);
    // The second group began at 1 s, so it leaves at 2 s.
    EXPECT_EQ(flushes_[1]->atMicros, 2'000'000);
}

TEST_F(DeltaThrottlerTest, DisposingHandsOnThePendingGroupAndRefusesFurtherUse) {
    auto waiting = waitFor(throttler_.compose(Delta().insert("a"), "onLocalDocumentChanged"));
    throttler_.dispose();
    ASSERT_EQ(flushes_.size(), 1u);
    EXPECT_EQ(flushes_[0]->atMicros, 0);
    flushes_[0]->finish.complete();
    EXPECT_TRUE(*waiting.done);
    EXPECT_FALSE(*waiting.error);
    clock_.elapse(2s);
    EXPECT_EQ(flushes_.size(), 1u);
    // The returned tasks are not awaited, so the error has to be thrown by the call itself; held
    // inside the task, it would not reach the catch.
    for (const auto& use : {std::function<void()>([&] { (void)throttler_.compose(Delta().insert("b"), "x"); }),
                            std::function<void()>([&] { (void)throttler_.transform(Delta().insert("b")); })}) {
        try {
            use();
            ADD_FAILURE() << "a disposed throttler was used";
        } catch (const kit::StateError& error) {
            EXPECT_EQ(error.message(), "Cannot use a disposed DeltaThrottler.");
        }
    }
}

TEST_F(DeltaThrottlerTest, ClearDropsThePendingGroupAndResumesItsCallers) {
    auto waiting = waitFor(throttler_.compose(Delta().insert("a"), "onLocalDocumentChanged"));
    throttler_.clear();
    // No hand-on will come for these callers, so clearing has to complete them itself or they
    // would wait forever.
    EXPECT_TRUE(*waiting.done);
    clock_.elapse(2s);
    EXPECT_TRUE(flushes_.empty());
    EXPECT_FALSE(throttler_.hasPendingChange());
}

}  // namespace
}  // namespace quillane::testing
