/*
 * Checks the default time of day for a due under a fake clock, with a table of clock times on 16
 * December 2026 and due days around it.
 */
#include "ui/quillane/business_logic/tasks/models/reminders.h"

#include "kit/async/fake_clock.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(RemindersTest, DefaultDueTimeIsNineOrTheNextFullHourOfToday) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    const auto at = [&](int hour, int minute) {
        clock.setNowMicros(QDateTime(QDate(2026, 12, 16), QTime(hour, minute), Qt::LocalTime).toMSecsSinceEpoch() * 1000);
    };
    const auto due = [](int day) { return DueDate{TaskDue::date(zyn::LocalDate(2026, 12, day)), std::nullopt}; };
    struct Case {
        int hour, minute, dueDay;
        TimeOfDay expected;
    };
    // Due today takes the next full hour, held between 9:00 and 23:00: 9:00 sharp gives 10:00, and
    // 23:40 stays at 23:00. A due on another day gives 9:00 whatever the clock says.
    const std::vector<Case> cases{
        {8, 59, 16, {9, 0}}, {9, 0, 16, {10, 0}}, {22, 15, 16, {23, 0}}, {22, 30, 16, {23, 0}},
        {23, 40, 16, {23, 0}}, {14, 5, 17, {9, 0}}, {14, 5, 15, {9, 0}},
    };
    for (const auto& c : cases) {
        at(c.hour, c.minute);
        EXPECT_EQ(reminders::defaultDueTime(due(c.dueDay)), c.expected) << c.hour << ":" << c.minute << " due " << c.dueDay;
    }
    at(15, 0);
    EXPECT_EQ(reminders::defaultDueTime(std::nullopt), (TimeOfDay{9, 0}));
}

}  // namespace
}  // namespace quillane
