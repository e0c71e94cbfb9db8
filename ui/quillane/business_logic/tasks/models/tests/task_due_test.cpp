// Dues: building them from rows, the instants they are compared and reminded by, and their
// JSON and wire forms.
#include "ui/quillane/business_logic/tasks/models/task_due.h"

#include "kit/json/checked_from_json_exception.h"
#include "ui/zyn_proto/proto/tasks/events.pb.h"
#include "ui/zyn_utils/tests/zyn_utils_test_support.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using zyn::LocalDate;
using zyn::UtcDateTime;

TEST(TaskDueTest, FactoryReadsAtMostOnePart) {
    const LocalDate day(2025, 3, 10);
    const UtcDateTime instant(2025, 3, 10, 8);
    EXPECT_EQ(TaskDueFactory::fromParts(day, std::nullopt), TaskDue::date(day));
    EXPECT_EQ(TaskDueFactory::fromParts(std::nullopt, instant), TaskDue::dateWithTime(instant));
    // Having neither part is an ordinary row without a due, not an error; only both at once is
    // refused.
    EXPECT_EQ(TaskDueFactory::fromParts(std::nullopt, std::nullopt), std::nullopt);
    try {
        TaskDueFactory::fromParts(day, instant);
        // Reached only when nothing was thrown; without it a factory that accepted both parts
        // would pass unnoticed.
        ADD_FAILURE();
    } catch (const kit::ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot have both \"date\" and \"dateWithTime\"!"));
    }
    Task row;
    row.dueDateWithTime = instant;
    EXPECT_EQ(TaskDueFactory::fromTask(row), TaskDue::dateWithTime(instant));
    // A repetition needs a due to count from, so without one the whole DueDate is absent and the
    // rule is dropped.
    EXPECT_EQ(DueDate::fromDueAndRepetition(std::nullopt, DailyRepetition{1}), std::nullopt);
    EXPECT_EQ(DueDate::fromDueAndRepetition(TaskDue::date(day), std::nullopt)->toString(),
              QStringLiteral("DueDate(due: TaskDue.date(date: 2025-03-10), repetition: null)"));
}

TEST(TaskDueTest, DateDuesCountFromNineInTheMorning) {
    // The expected instants are written in UTC, so the zone must be fixed for nine o'clock local
    // to mean 08:00 UTC.
    zyn::testing::TimeZoneScope zone("Europe/Berlin");
    const LocalDate day(2025, 3, 10);
    const UtcDateTime nine(2025, 3, 10, 8);  // 09:00 in Berlin (UTC+1)
    EXPECT_EQ(TaskDue::date(day).normalizedDueTime(), nine);
    // A plain date and a timed due at 09:00 share one instant, so sorting by it treats them as
    // equal.
    EXPECT_EQ(TaskDue::date(day).normalizedDueTime(), TaskDue::dateWithTime(nine).normalizedDueTime());
    EXPECT_EQ(TaskDue::dateWithTime(nine).asLocalDate(), day);
    // Minute and hour offsets leave a plain date at nine, since it has no time to count from, but
    // move a timed due: 08:00 UTC less 30 minutes is 07:30. Day and week offsets move both kinds
    // alike, so -1 day gives 9 March 08:00 UTC for each.
    const struct {
        ReminderOffset offset;
        UtcDateTime dateDue;
        UtcDateTime timedDue;
    } cases[] = {
        {{ReminderOffsetType::minute, -30}, nine, UtcDateTime(2025, 3, 10, 7, 30)},
        {{ReminderOffsetType::hour, -2}, nine, UtcDateTime(2025, 3, 10, 6)},
        {{ReminderOffsetType::day, -1}, UtcDateTime(2025, 3, 9, 8), UtcDateTime(2025, 3, 9, 8)},
        {{ReminderOffsetType::week, -1}, UtcDateTime(2025, 3, 3, 8), UtcDateTime(2025, 3, 3, 8)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TaskDue::date(day).normalizedReminderTime(c.offset), c.dateDue) << c.offset.toString().toStdString();
        EXPECT_EQ(TaskDue::dateWithTime(nine).normalizedReminderTime(c.offset), c.timedDue) << c.offset.toString().toStdString();
    }
    // A day before a date due across the clock change is still 09:00 local (UTC+2 on 31 March).
    EXPECT_EQ(TaskDue::date(LocalDate(2025, 3, 31)).normalizedReminderTime({ReminderOffsetType::day, 1}), UtcDateTime(2025, 4, 1, 7));
}

TEST(TaskDueTest, JsonAndWireFormsRoundTrip) {
    const struct {
        TaskDue value;
        const char* json;
        const char* text;
    } cases[] = {
        {TaskDue::date(LocalDate(2025, 3, 10)), R"({"date":"2025-03-10","runtimeType":"date"})", "TaskDue.date(date: 2025-03-10)"},
        {TaskDue::dateWithTime(UtcDateTime(2025, 3, 10, 8, 30)), R"({"dateWithTime":"2025-03-10T08:30:00.000Z","runtimeType":"dateWithTime"})",
         nullptr},
    };
    for (const auto& c : cases) {
        // Compared as text, which pins the key order and the milliseconds written even when they
        // are zero. Reading the same text back must give an equal value.
        EXPECT_EQ(kit::dumpJson(c.value.toJson()), c.json);
        EXPECT_EQ(TaskDue::fromJson(kit::parseJson(std::string_view(c.json))), c.value);
        // The timed case has no expected text in the table, so only its JSON and wire forms are
        // checked.
        if (c.text) {
            EXPECT_EQ(c.value.toString(), QLatin1String(c.text));
        }
        EXPECT_EQ(TaskDueProtoConverter::fromProto(TaskDueProtoConverter::toProto(c.value)), c.value);
    }
    // The wire carries a plain date as zero-padded text; the unpadded form is refused in the test
    // below.
    EXPECT_EQ(TaskDueProtoConverter::toProto(TaskDue::date(LocalDate(2025, 3, 10))).date(), "2025-03-10");
    EXPECT_NE(TaskDue::date(LocalDate(2025, 3, 10)).hash(), TaskDue::date(LocalDate(2025, 3, 11)).hash());
}

TEST(TaskDueTest, BadFormsFailWithTheirReadersErrors) {
    try {
        TaskDue::fromJson(kit::parseJson(std::string_view(R"({"date":"2025-03-10","runtimeType":"week"})")));
        ADD_FAILURE();
    } catch (const kit::CheckedFromJsonException& e) {
        // The message quotes the unknown case, and the class name tells which union was being
        // read, although the date itself is valid.
        EXPECT_EQ(e.message(), QStringLiteral("Invalid union type \"week\"!"));
        EXPECT_EQ(e.className(), QStringLiteral("TaskDue"));
    }
    // Joins the argument's name and the message so that one comparison checks both. "no error"
    // shows a call that threw nothing; an exception of another type is not caught here and fails
    // the test.
    const auto argumentName = [](auto f) {
        try {
            f();
        } catch (const kit::ArgumentError& e) {
            return e.name() + QLatin1Char('|') + e.message();
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(argumentName([] { TaskDue::fromJson(kit::parseJson(std::string_view(R"({"date":"soon","runtimeType":"date"})"))); }),
              QStringLiteral("string|Invalid date format."));
    // A valid day alone is not enough for the timed case: without a time and the UTC mark it is
    // rejected, not read as midnight.
    EXPECT_EQ(argumentName([] {
                  TaskDue::fromJson(kit::parseJson(std::string_view(R"({"dateWithTime":"2025-03-10","runtimeType":"dateWithTime"})")));
              }),
              QStringLiteral("iso8601|Expected UTC ISO-8601 format"));
    tasks::Due wire;
    // A month of one digit breaks the yyyy-mm-dd form and must fail instead of being read as
    // March.
    wire.set_date("2025-3-10");
    EXPECT_EQ(argumentName([&] { TaskDueProtoConverter::fromProto(wire); }), QStringLiteral("date|Expected format 'yyyy-mm-dd'"));
    // A message with neither part set is an error on the wire, while fromParts above takes the
    // same state as no due.
    EXPECT_EQ(argumentName([] { TaskDueProtoConverter::fromProto(tasks::Due()); }),
              QStringLiteral("proto|TaskDue must have either date or date with time"));
}

}  // namespace
}  // namespace quillane
