// Timers on the Qt event loop: delays past what one QTimer interval holds.
#include "kit/async/clock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>

namespace kit {
namespace {

TEST(QtTimerTest, ADelayOfMonthsIsArmedAndDoesNotFireEarly) {
    using namespace std::chrono_literals;
    QtTimerFactory timers;
    bool fired = false;
    // 30 days: more milliseconds than an int holds.
    const auto timer = timers.startTimer(std::chrono::duration_cast<Micros>(std::chrono::hours(24 * 30)), [&] { fired = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(fired);
    timer->cancel();
    EXPECT_FALSE(timer->isActive());
}

}  // namespace
}  // namespace kit
