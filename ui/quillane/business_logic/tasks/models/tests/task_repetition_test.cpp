// The next-due rules of repeating tasks and the three stored forms of a repetition.
#include "ui/quillane/business_logic/tasks/models/tests/task_models_test_support.h"
#include "ui/quillane/business_logic/tasks/models/task_repetition.h"

#include "kit/async/operation_errors.h"
#include "kit/async/fake_clock.h"
#include "kit/json/checked_from_json_exception.h"
#include "ui/zyn_proto/proto/tasks/events.pb.h"
#include "ui/zyn_utils/tests/zyn_utils_test_support.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using zyn::LocalDate;

// A rule moves on from the current due date at least once and goes on until the result is not
// before today; today itself is a valid result.
TEST(TaskRepetitionTest, NextDueDayFollowsEachRule) {
    const LocalDate monday(2025, 3, 10);
    // Daily by 3 from March 1 gives 4, 7 and 10, which is today and is taken; by 2 it gives 3, 5,
    // 7, 9 and then 11. The weekly case from Monday March 3 lands on Monday the 17th although its
    // rule names day 5. Monthly results are cut to the month's length, yet day 31 returns after
    // February: February 28 goes to March 31. Day 0 takes April 30 to May 31, but April 12 to May
    // 12.
    const struct {
        TaskRepetition rule;
        LocalDate current;
        LocalDate today;
        LocalDate next;
    } cases[] = {
        {DailyRepetition{1}, LocalDate(2025, 3, 12), monday, LocalDate(2025, 3, 13)},
        {DailyRepetition{3}, LocalDate(2025, 3, 1), monday, LocalDate(2025, 3, 10)},
        {DailyRepetition{2}, LocalDate(2025, 3, 1), monday, LocalDate(2025, 3, 11)},  // never today unless on the sequence
        {DailyRepetition{1}, LocalDate(2026, 1, 1), monday, LocalDate(2026, 1, 2)},   // a future due moves one step
        {WeeklyRepetition{2, 5}, LocalDate(2025, 3, 3), monday, LocalDate(2025, 3, 17)},
        {WeeklyRepetition{1, 1}, LocalDate(2020, 3, 4), monday, LocalDate(2025, 3, 12)},  // keeps Wednesday
        {MonthlyRepetition{1, 31}, LocalDate(2025, 1, 31), monday, LocalDate(2025, 3, 31)},
        {MonthlyRepetition{1, 31}, LocalDate(2025, 1, 31), LocalDate(2025, 2, 1), LocalDate(2025, 2, 28)},
        {MonthlyRepetition{1, 31}, LocalDate(2025, 2, 28), LocalDate(2025, 2, 1), LocalDate(2025, 3, 31)},
        {MonthlyRepetition{1, 31}, LocalDate(2025, 3, 31), LocalDate(2025, 2, 1), LocalDate(2025, 4, 30)},
        {MonthlyRepetition{1, 30}, LocalDate(2025, 1, 30), LocalDate(2025, 2, 1), LocalDate(2025, 2, 28)},
        {MonthlyRepetition{1, 30}, LocalDate(2025, 2, 28), LocalDate(2025, 2, 1), LocalDate(2025, 3, 30)},
        {MonthlyRepetition{1, 15}, LocalDate(2025, 1, 31), LocalDate(2025, 2, 1), LocalDate(2025, 2, 28)},
        {MonthlyRepetition{1, 0}, LocalDate(2025, 4, 30), LocalDate(2025, 4, 1), LocalDate(2025, 5, 31)},
        {MonthlyRepetition{1, 0}, LocalDate(2025, 4, 12), LocalDate(2025, 4, 1), LocalDate(2025, 5, 12)},
        {MonthlyRepetition{12, 29}, LocalDate(2024, 2, 29), LocalDate(2024, 3, 1), LocalDate(2025, 2, 28)},
        {MonthlyRepetition{1, 5}, LocalDate(2019, 3, 5), monday, LocalDate(2025, 4, 5)},  // 2025-03-05 lies before today
        {DaysOfWeekRepetition{{1, 2, 3, 4, 5}}, LocalDate(2025, 3, 14), monday, LocalDate(2025, 3, 17)},
        {DaysOfWeekRepetition{{3}}, LocalDate(2025, 3, 1), monday, LocalDate(2025, 3, 12)},
        {DaysOfWeekRepetition{{1}}, LocalDate(2025, 3, 1), monday, monday},
    };
    for (const auto& c : cases) {
        // The clock is replaced for as long as this object lives, so it must be made before the
        // call and anew for each case.
        Today today(c.today);
        EXPECT_EQ(getNextDueDate(c.rule, c.current), c.next)
            << taskRepetitionToString(c.rule).toStdString() << " from " << c.current.toString().toStdString();
    }
}

TEST(TaskRepetitionTest, UnusableDaysFailAndStepsBelowOneStillAdvance) {
    Today today(LocalDate(2025, 3, 10));
    // Weekdays run from 1 to 7. An empty list names no day, and a single 8 spoils the list even
    // though the 1 beside it is usable.
    for (const auto& days : {std::vector<std::int64_t>{}, std::vector<std::int64_t>{1, 8}}) {
        try {
            getNextDueDate(DaysOfWeekRepetition{days}, LocalDate(2025, 3, 10));
            ADD_FAILURE();
        } catch (const kit::StateError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("No suitable days of week in repetition: ") +
                                       (days.empty() ? QStringLiteral("[]") : QStringLiteral("[1, 8]")));
        }
    }
    // A step of 0 or below from storage would never move; it steps by one instead of looping.
    EXPECT_EQ(getNextDueDate(DailyRepetition{0}, LocalDate(2025, 3, 12)), LocalDate(2025, 3, 13));
    // A step of -3 counts as one week, March 12 to 19, and a step of 0 months as one month, March
    // 12 to April 12.
    EXPECT_EQ(getNextDueDate(WeeklyRepetition{-3, 1}, LocalDate(2025, 3, 12)), LocalDate(2025, 3, 19));
    EXPECT_EQ(getNextDueDate(MonthlyRepetition{0, 12}, LocalDate(2025, 3, 12)), LocalDate(2025, 4, 12));
}

TEST(TaskRepetitionTest, TimedDueKeepsItsWallClockAcrossDaylightSaving) {
    // The zone is set before the clock, because Today works out its instant from local noon in the
    // current zone.
    zyn::testing::TimeZoneScope zone("Europe/Berlin");
    Today today(LocalDate(2025, 3, 20));
    // 09:30 on Saturday before the change (UTC+1) and on Sunday after it (UTC+2).
    const auto before = zyn::LocalDateTime(2025, 3, 29, 9, 30).toUtcDateTime();
    // 09:30 on March 29 is 08:30 UTC. Adding 24 hours would give 10:30 local time on the 30th;
    // stepping the local date and keeping the wall time gives 07:30 UTC, which is 09:30 again.
    const auto next = getNextDueDateWithTime(DailyRepetition{1}, before);
    EXPECT_EQ(next, zyn::UtcDateTime(2025, 3, 30, 7, 30));
    EXPECT_EQ(next.toLocalDateTime().hour(), 9);
    EXPECT_EQ(next.toLocalDateTime().minute(), 30);
    // A wall time inside the spring-forward gap lands after it.
    const auto inGap = zyn::LocalDateTime(2025, 3, 29, 2, 30).toUtcDateTime();
    // 02:30 does not exist on March 30 in Berlin, as clocks jump from 02:00 to 03:00; the result,
    // 01:30 UTC, is 03:30 local time.
    EXPECT_EQ(getNextDueDateWithTime(DailyRepetition{1}, inGap), zyn::UtcDateTime(2025, 3, 30, 1, 30));
}

TEST(TaskRepetitionTest, JsonColumnAndWireFormsRoundTrip) {
    // The JSON is compared as text, so the key order counts, with runtimeType last. The days 3, 1,
    // 2 are deliberately unsorted: each form has to give them back in that order.
    const struct {
        TaskRepetition value;
        const char* json;
        const char* text;
    } cases[] = {
        {DailyRepetition{2}, R"({"every":2,"runtimeType":"daily"})", "TaskRepetition.daily(every: 2)"},
        {WeeklyRepetition{1, 5}, R"({"every":1,"dayOfWeek":5,"runtimeType":"weekly"})", "TaskRepetition.weekly(every: 1, dayOfWeek: 5)"},
        {MonthlyRepetition{12, 0}, R"({"every":12,"day":0,"runtimeType":"monthly"})", "TaskRepetition.monthly(every: 12, day: 0)"},
        {DaysOfWeekRepetition{{3, 1, 2}}, R"({"daysOfWeek":[3,1,2],"runtimeType":"daysOfWeek"})",
         "TaskRepetition.daysOfWeek(daysOfWeek: [3, 1, 2])"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kit::dumpJson(taskRepetitionJson(c.value)), c.json);
        EXPECT_EQ(readTaskRepetitionJson(kit::parseJson(std::string_view(c.json))), c.value);
        EXPECT_EQ(taskRepetitionToString(c.value), QLatin1String(c.text));
        // The column form is the same JSON text, so a change to the JSON layout also changes what
        // is stored.
        EXPECT_EQ(TaskRepetitionConverter::toSql(c.value), kit::SqlValue(QString::fromLatin1(c.json)));
        EXPECT_EQ(TaskRepetitionConverter::fromSql(TaskRepetitionConverter::toSql(c.value)), c.value);
        EXPECT_EQ(TaskRepetitionProtoConversion::fromProto(TaskRepetitionProtoConversion::toProto(c.value)), c.value);
        // The hash must depend on the value and not on the object, which hashing a fresh copy
        // shows.
        EXPECT_EQ(taskRepetitionHash(c.value), taskRepetitionHash(TaskRepetition(c.value)));
    }
    // No repetition is stored as SQL null, and null reads back as no repetition.
    EXPECT_TRUE(kit::isSqlNull(TaskRepetitionConverter::toSql(std::nullopt)));
    EXPECT_EQ(TaskRepetitionConverter::fromSql(kit::sqlNull()), std::nullopt);
    // A whole number written as 2.0 is accepted as the step 2.
    EXPECT_EQ(readTaskRepetitionJson(kit::parseJson(std::string_view(R"({"every":2.0,"runtimeType":"daily"})"))),
              TaskRepetition(DailyRepetition{2}));
    // The order of the days is part of the value, so it reaches the hash.
    EXPECT_NE(taskRepetitionHash(DaysOfWeekRepetition{{1, 2}}), taskRepetitionHash(DaysOfWeekRepetition{{2, 1}}));
    EXPECT_EQ(TaskRepetitionProtoConversion::toProto(DaysOfWeekRepetition{{1, 2}}).scheme_case(), tasks::Repetition::kDaysOfWeek);
}

TEST(TaskRepetitionTest, UnknownCasesAndEmptyMessagesFail) {
    // An unknown runtimeType and a missing one fail alike, and both point at the runtimeType key.
    for (const char* json : {R"({"every":1,"runtimeType":"yearly"})", R"({"every":1})"}) {
        try {
            readTaskRepetitionJson(kit::parseJson(std::string_view(json)));
            ADD_FAILURE() << json;
        } catch (const kit::CheckedFromJsonException& e) {
            EXPECT_EQ(e.className(), QStringLiteral("TaskRepetition"));
            EXPECT_EQ(e.key(), QStringLiteral("runtimeType"));
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Invalid union type \""))) << e.message().toStdString();
        }
    }
    try {
        // A default message has none of its schemes set, so there is no rule to build from it.
        TaskRepetitionProtoConversion::fromProto(tasks::Repetition());
        ADD_FAILURE();
    } catch (const kit::UnimplementedError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot parse from protocol buffer: ")));
    }
    // 2 to the power of 33 does not fit in 32 bits. Its low 32 bits are zero, so a silent cut
    // would store a step of 0; the conversion throws instead.
    EXPECT_THROW(TaskRepetitionProtoConversion::toProto(DailyRepetition{std::int64_t(1) << 33}), kit::ArgumentError);
}

}  // namespace
}  // namespace quillane
