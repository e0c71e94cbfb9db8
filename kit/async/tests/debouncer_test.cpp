/*
 * Checks a Debouncer against fake time: which action runs, when, and on which timers. The fixture
 * passes one FakeClock twice to a ClockScope, so a Debouncer built without timers of its own uses
 * that clock. Actions made by record() append a name and the elapsed milliseconds to a shared
 * list, which a test compares after moving time by hand. Since time stands still between those
 * moves, the exact millisecond of a run can be checked without waiting.
 */
#include "kit/async/debouncer.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kit {
namespace {

using namespace std::chrono_literals;
using Runs = std::vector<std::pair<std::string, std::int64_t>>;

class DebouncerTest : public ::testing::Test {
protected:
    // Milliseconds of the scope's fake time since the test started.
    std::int64_t elapsedMs() const { return (clock.nowMicros() - start) / 1000; }
    // The time is read when the action runs, not when record() is called. The returned function
    // holds the fixture pointer, so it must not run after the test has ended.
    std::function<void()> record(const char* name) {
        return [this, name] { runs.emplace_back(name, elapsedMs()); };
    }

    FakeClock clock;
    // Declared after clock, so it is destroyed first and the context never points at a dead clock.
    ClockScope scope{clock, clock};
    // Relies on the member order: clock has to be built before it can be read here.
    const std::int64_t start = clock.nowMicros();
    Runs runs;
};

TEST_F(DebouncerTest, RunsTheLastActionOneQuietPeriodAfterTheLastCall) {
    Debouncer debouncer(400ms);
    debouncer.call(record("a"));
    clock.elapse(300ms);
    debouncer.call(record("b"));
    clock.elapse(300ms);
    debouncer.call(record("c"));
    EXPECT_TRUE(debouncer.isActive());
    // The calls came at 0, 300 and 600 ms, so "c" is due at 1000; this stops at 999.
    clock.elapse(399ms);
    EXPECT_TRUE(runs.empty());
    clock.elapse(1ms);
    EXPECT_EQ(runs, (Runs{{"c", 1000}}));
    EXPECT_FALSE(debouncer.isActive());

    // The debouncer is used again after a run, and cancel() drops the waiting action without
    // ending the debouncer.
    debouncer.call(record("d"));
    debouncer.cancel();
    EXPECT_FALSE(debouncer.isActive());
    clock.elapse(1s);
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(DebouncerTest, GivenTimersAreUsedWhateverContextIsCurrent) {
    // A window's own timers: the current context's clock never fires them, the window's does.
    FakeClock windowTimers;
    Debouncer debouncer(50ms, &windowTimers);
    debouncer.call(record("from window timers"));
    clock.elapse(1s);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(clock.pendingTimers(), 0u);
    EXPECT_EQ(windowTimers.pendingTimers(), 1u);

    windowTimers.elapse(49ms);
    EXPECT_TRUE(runs.empty());
    windowTimers.elapse(1ms);
    // The stamp is 1000, not 50, because record() reads the fixture's clock, which was moved by 1
    // s above, while the run was triggered by windowTimers.
    EXPECT_EQ(runs, (Runs{{"from window timers", 1000}}));
    EXPECT_FALSE(debouncer.isActive());
}

TEST_F(DebouncerTest, WithoutTimersEachCallUsesTheContextCurrentAtTheCall) {
    Debouncer debouncer(100ms);
    FakeClock inner;
    {
        ClockScope innerScope(inner, inner);
        debouncer.call(record("inner"));
    }
    EXPECT_EQ(inner.pendingTimers(), 1u);
    // The next call cancels the inner timer and starts on the outer context.
    debouncer.call(record("outer"));
    EXPECT_EQ(inner.pendingTimers(), 0u);
    // Moves only the inner clock; the outer one still stands at 0, which is why "outer" is stamped
    // 100 below.
    inner.elapse(1s);
    EXPECT_TRUE(runs.empty());
    clock.elapse(100ms);
    EXPECT_EQ(runs, (Runs{{"outer", 100}}));
}

TEST_F(DebouncerTest, DisposedDebouncerRefusesUseAndNeverRuns) {
    Debouncer debouncer(100ms);
    debouncer.call(record("a"));
    debouncer.dispose();
    EXPECT_FALSE(debouncer.isActive());
    clock.elapse(1s);
    EXPECT_TRUE(runs.empty());

    // After dispose() even cancel() and a second dispose() are errors, not silent no-ops.
    const std::function<void()> operations[] = {
        [&] { debouncer.call(record("b")); }, [&] { debouncer.cancel(); },
        [&] { debouncer.dispose(); }};
    for (const auto& operation : operations) {
        try {
            operation();
            // Reached only if the operation returned normally. It does not stop the test, so the
            // remaining operations are still tried.
            ADD_FAILURE() << "no error";
        } catch (const StateError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Debouncer is already disposed"));
        }
    }
}

TEST_F(DebouncerTest, DestroyedOwnersLeaveNoTimerBehind) {
    FakeClock windowTimers;
    {
        Debouncer current(100ms);
        current.call(record("current"));
        Debouncer given(100ms, &windowTimers);
        given.call(record("given"));
        // Like the two debouncers, the slot goes out of scope with its timer still pending, so its
        // destructor has to cancel it.
        TimerSlot slot;
        slot.start(100ms, record("slot"));
    }
    clock.elapse(1s);
    windowTimers.elapse(1s);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(clock.pendingTimers(), 0u);
    EXPECT_EQ(windowTimers.pendingTimers(), 0u);
}

TEST_F(DebouncerTest, ActionErrorGoesToTheErrorHookNotTheEventLoop) {
    std::vector<QString> reported;
    ErrorHookScope hook([&](std::exception_ptr error) {
        reported.push_back(describeException(error));
    });
    Debouncer debouncer(100ms);
    debouncer.call([] { throw std::runtime_error("boom"); });
    clock.elapse(100ms);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("boom")));
    // The throw leaves the debouncer usable: the second call comes at 100 ms and runs at 200.
    debouncer.call(record("again"));
    clock.elapse(100ms);
    EXPECT_EQ(runs, (Runs{{"again", 200}}));
}

}  // namespace
}  // namespace kit
