/*
 * Checks that a FakeClock fires timers in order of due time while it is being advanced, and that
 * ClockScope swaps the current clock and puts the old one back. Callbacks record nowMicros(),
 * which shows the time they saw.
 */
#include "kit/async/fake_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;

TEST(FakeClock, FiresTimersInDueOrderWithClockAtDueTime) {
    kit::FakeClock clock(0);
    std::vector<std::string> fired;
    // Started first but due last, so the order of firing cannot come from the order of starting.
    clock.startTimer(30ms, [&] { fired.push_back("b@" + std::to_string(clock.nowMicros())); });
    clock.startTimer(10ms, [&] { fired.push_back("a@" + std::to_string(clock.nowMicros())); });
    auto cancelled = clock.startTimer(20ms, [&] { fired.push_back("x"); });
    cancelled->cancel();
    clock.elapse(25ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@10000"}));
    EXPECT_EQ(clock.nowMicros(), 25000);
    clock.elapse(5ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@10000", "b@30000"}));
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(FakeClock, TimerStartedByCallbackFiresWithinTheSameAdvance) {
    kit::FakeClock clock(0);
    int periodic = 0;
    std::vector<std::int64_t> chained;
    // The inner timer starts at 10 ms and is due at 20, inside the same 45 ms advance. The
    // periodic one fires at 15, 30 and 45, so a timer due exactly at the end still counts.
    clock.startTimer(10ms, [&] {
        chained.push_back(clock.nowMicros());
        clock.startTimer(10ms, [&] { chained.push_back(clock.nowMicros()); });
    });
    auto p = clock.startPeriodic(15ms, [&] { ++periodic; });
    clock.elapse(45ms);
    EXPECT_EQ(chained, (std::vector<std::int64_t>{10000, 20000}));
    EXPECT_EQ(periodic, 3);
    p->cancel();
    clock.elapse(100ms);
    EXPECT_EQ(periodic, 3);
}

TEST(ClockScope, ReplacesAndRestoresTheCurrentClock) {
    kit::FakeClock outer(5), inner(7);
    {
        kit::ClockScope a(outer, outer);
        EXPECT_EQ(kit::currentClock().nowMicros(), 5);
        {
            kit::ClockScope b(inner, inner);
            EXPECT_EQ(kit::currentClock().nowMicros(), 7);
        }
        EXPECT_EQ(kit::currentClock().nowMicros(), 5);
    }
    // With both scopes gone the reading is far above 5 and 7, so neither fake clock is current any
    // more.
    EXPECT_GT(kit::currentClock().nowMicros(), 1'600'000'000'000'000);
}
