/*
 * Tests the throttler and the cancellable delayer on a fake clock that moves only through
 * `elapse`. Actions made by `record` log their name and the fake time in `runs`, so one comparison
 * covers which actions ran, in what order and when.
 */
#include "ui/quillane/utils/bytes_chunker.h"
#include "ui/quillane/utils/cancellable_delayer.h"
#include "ui/quillane/utils/throttler.h"

#include "kit/async/fake_clock.h"

#include <gtest/gtest.h>


namespace quillane {
namespace {

using namespace std::chrono_literals;

class TimingTest : public ::testing::Test {
protected:
    // Milliseconds of fake time since the test started.
    std::int64_t elapsedMs() const { return (clock.nowMicros() - start) / 1000; }
    std::function<void()> record(const char* name) {
        return [this, name] { runs.emplace_back(name, elapsedMs()); };
    }

    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    const std::int64_t start = clock.nowMicros();
    std::vector<std::pair<std::string, std::int64_t>> runs;
};

using Runs = std::vector<std::pair<std::string, std::int64_t>>;

TEST_F(TimingTest, ThrottlerRunsAtOnceAndDropsCallsForThreeSeconds) {
    Throttler throttler;
    throttler.call(record("a"));
    clock.elapse(2999ms);
    // At 2999 ms the window is still open and b is dropped; 1 ms later c finds it closed.
    throttler.call(record("b"));
    clock.elapse(1ms);
    throttler.call(record("c"));
    clock.elapse(10s);
    EXPECT_EQ(runs, (Runs{{"a", 0}, {"c", 3000}}));
}

TEST_F(TimingTest, CancellableDelayerRunsTheFirstActionAfterTheDelay) {
    CancellableDelayer delayer;
    delayer.call(record("a"));
    clock.elapse(50ms);
    // b arrives while a is waiting: it is dropped and doesn't restart the delay, so a runs at 100
    // and not at 150.
    delayer.call(record("b"));
    clock.elapse(1s);
    EXPECT_EQ(runs, (Runs{{"a", 100}}));

    delayer.call(record("c"));
    clock.elapse(50ms);
    delayer.cancel();
    clock.elapse(1s);
    delayer.call(record("d"));
    clock.elapse(1s);
    // c is called at 1050 and cancelled at 1100; d is called at 2100 and runs 100 ms later.
    EXPECT_EQ(runs, (Runs{{"a", 100}, {"d", 2200}}));
}

TEST_F(TimingTest, DestroyedOwnersLeaveNoTimerBehind) {
    {
        CancellableDelayer delayer;
        delayer.call(record("delayed"));
    }
    clock.elapse(1s);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

}  // namespace
}  // namespace quillane
