// Due texts, typed times of day, the time picker's times and sorting by due.
#include "ui/quillane/business_logic/tasks/models/tests/task_models_test_support.h"
#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"

#include "kit/async/fake_clock.h"
#include "ui/zyn_utils/tests/zyn_utils_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

namespace quillane {
namespace {

using zyn::LocalDate;

// With today at 10 March 2025, a day up to 7 days ahead reads as a distance and the 8th, 18 March,
// as a date. Past days of this year stay distances even at 64 days (5 January), while 31 December,
// only 5 days earlier, lies in another year and reads as a date with its year.
TEST(TaskDueFormatterTest, DatesReadRelativeToToday) {
    Today today(LocalDate(2025, 3, 10));
    const struct {
        LocalDate date;
        const char* text;
    } cases[] = {{{2025, 3, 9}, "Yesterday"},     {{2025, 3, 10}, "Today"},        {{2025, 3, 11}, "Tomorrow"},
                 {{2025, 3, 12}, "2 days from now"}, {{2025, 3, 17}, "7 days from now"}, {{2025, 3, 18}, "Mar 18"},
                 {{2025, 3, 1}, "9 days ago"},    {{2025, 1, 5}, "2 months ago"},  {{2025, 2, 5}, "about a month ago"},
                 {{2024, 12, 31}, "Dec 31, 2024"}, {{2026, 1, 2}, "Jan 02, 2026"}};
    for (const auto& c : cases) EXPECT_EQ(TaskDueFormatter::relativeDateString(c.date), QLatin1String(c.text)) << c.text;

    // Built from local wall-clock time, so the expected texts do not depend on the time zone of
    // the machine running the test.
    const auto tomorrowAt = [](int hour, int minute) { return zyn::LocalDateTime(2025, 3, 11, hour, minute).toUtcDateTime(); };
    EXPECT_EQ(TaskDueFormatter::relativeDueString(TaskDue::dateWithTime(tomorrowAt(14, 5))), QStringLiteral("Tomorrow, 14:05"));
    EXPECT_EQ(TaskDueFormatter::relativeDueString(TaskDue::dateWithTime(tomorrowAt(14, 5)), false), QStringLiteral("Tomorrow, 2:05 PM"));
    // The 12-hour form drops the minutes on a full hour, unlike 2:05 PM above.
    EXPECT_EQ(TaskDueFormatter::relativeDueString(TaskDue::dateWithTime(tomorrowAt(14, 0)), false), QStringLiteral("Tomorrow, 2 PM"));
    EXPECT_EQ(TaskDueFormatter::stateFor(TaskDue::date(LocalDate(2025, 3, 9))), TaskDueState::overdue);
    // The state goes by the local day and not by the distance in hours: 01:00 on the 10th is
    // today, 00:30 on the 11th is already future.
    EXPECT_EQ(TaskDueFormatter::stateFor(TaskDue::dateWithTime(zyn::LocalDateTime(2025, 3, 10, 1).toUtcDateTime())), TaskDueState::today);
    EXPECT_EQ(TaskDueFormatter::stateFor(TaskDue::dateWithTime(tomorrowAt(0, 30))), TaskDueState::future);
}

// Berlin skips an hour on 30 March 2025, so from midnight on the 29th to midnight on the 31st only
// 47 hours pass, one full day and not two. The expected text follows that count, where the same
// calendar distance without a clock change reads "2 days from now".
TEST(TaskDueFormatterTest, TheDayAfterTomorrowAcrossTheSpringChangeReadsADay) {
    zyn::testing::TimeZoneScope zone("Europe/Berlin");
    Today today(LocalDate(2025, 3, 29));
    EXPECT_EQ(TaskDueFormatter::relativeDateString(LocalDate(2025, 3, 31)), QStringLiteral("a day from now"));
}

TEST(TaskDueFormatterTest, TypedTimesOfDayReadBack) {
    // One or two digits are an hour, while three or four end in two digits of minutes: "930" is
    // 9:30. The am or pm mark may be one letter and may come first, and "14:" counts as minute 0.
    // An hour of 25, a minute of 75, a second colon or five digits give no time.
    const struct {
        const char* text;
        std::optional<TimeOfDay> time;
    } cases[] = {{"9", TimeOfDay{9, 0}},     {"930", TimeOfDay{9, 30}},   {"0930", TimeOfDay{9, 30}}, {"9:30 pm", TimeOfDay{21, 30}},
                 {"12pm", TimeOfDay{12, 0}}, {"12 am", TimeOfDay{0, 0}},  {"7p", TimeOfDay{19, 0}},   {"14:", TimeOfDay{14, 0}},
                 {"9a", TimeOfDay{9, 0}},    {"am 9", TimeOfDay{9, 0}},   {"25", std::nullopt},       {"9:3:0", std::nullopt},
                 {"9:75", std::nullopt},     {"tea", std::nullopt},       {"12345", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(TaskDueParser::tryParseTimeOfDay(QLatin1String(c.text)), c.time) << c.text;
    // Noon and midnight are the times a 12-hour text mixes up most easily, and 9:05 needs its
    // leading zero in the minutes; each must read back in both forms.
    for (const TimeOfDay t : {TimeOfDay{12, 0}, TimeOfDay{0, 0}, TimeOfDay{9, 5}}) {
        EXPECT_EQ(TaskDueParser::tryParseTimeOfDay(TaskDueFormatter::timeOfDayString(t, false)), t);
        EXPECT_EQ(TaskDueParser::tryParseTimeOfDay(TaskDueFormatter::timeOfDayString(t, true)), t);
    }
}

TEST(TaskDueFormatterTest, PickerTimesAndTheClosestOne) {
    const auto times = TimePickerUtils::generatePredefinedTimes();
    // An assertion that stops the test, because the lines below index into the list. 48 entries
    // are a full day of half hours starting at 9:00, so index 29 is 14.5 hours later, 23:30, and
    // index 30 wraps to midnight.
    ASSERT_EQ(times.size(), 48u);
    EXPECT_EQ(times.front(), (TimeOfDay{9, 0}));
    EXPECT_EQ(times[29], (TimeOfDay{23, 30}));
    EXPECT_EQ(times[30], (TimeOfDay{0, 0}));
    EXPECT_EQ(times.back(), (TimeOfDay{8, 30}));
    EXPECT_EQ(TimePickerUtils::indexOfClosestTime({9, 10}, times), 0u);
    // 9:15 lies exactly between 9:00 and 9:30, and the tie goes to the later one.
    EXPECT_EQ(TimePickerUtils::indexOfClosestTime({9, 15}, times), 1u);
    // Distance is not measured across midnight: 0:00 is 10 minutes after 23:50, yet 23:30, 20
    // minutes before it, is expected.
    EXPECT_EQ(TimePickerUtils::indexOfClosestTime({23, 50}, times), 29u);
    EXPECT_THROW(TimePickerUtils::indexOfClosestTime({9, 0}, {}), kit::StateError);
}

TEST(TaskDueFormatterTest, SortingByDuePutsModelsWithoutOneLast) {
    Today today(LocalDate(2025, 3, 10));
    const auto model = [](const char* id, std::optional<TaskDue> due) {
        TaskItemModel m;
        m.id = QLatin1String(id);
        m.due = due;
        return m;
    };
    const std::vector<TaskItemModel> models{model("none", std::nullopt), model("date", TaskDue::date(LocalDate(2025, 3, 10))),
                                            model("eight", TaskDue::dateWithTime(zyn::LocalDateTime(2025, 3, 10, 8).toUtcDateTime()))};
    const auto ids = [](const std::vector<TaskItemModel>& list) {
        QStringList out;
        for (const auto& m : list) out << m.id;
        return out;
    };
    // A date alone sorts as 9:00 local, so it comes after the due at 8:00. Descending order swaps
    // these two, but the model without a due stays last.
    EXPECT_EQ(ids(TaskItemModelsSorter::sortedByNormalizedDueTime(models)), (QStringList{"eight", "date", "none"}));
    EXPECT_EQ(ids(TaskItemModelsSorter::sortedByNormalizedDueTime(models, false)), (QStringList{"date", "eight", "none"}));
}

// Many models with equal dues, dates alone and dates with times, and models without a due: the
// sort gives the order a stable sort by the dues' instants compared pair by pair gives, in both
// directions and for shared models too.
TEST(TaskDueFormatterTest, SortingByDueKeepsTheOrderOfComparingDuesPairByPair) {
    Today today(LocalDate(2025, 3, 10));
    std::vector<TaskItemModel> models;
    for (int i = 0; i < 240; ++i) {
        TaskItemModel m;
        m.id = QStringLiteral("t%1").arg(i);
        // 7 and 12 share no factor, so the days run through 1 to 12 March and repeat every 12
        // models. t0 and t12 both get the plain date 1 March, and such ties are what shows whether
        // the sort is stable.
        const int day = 1 + (i * 7) % 12;
        // Tested first, so t6 has no due although 6 is divisible by 3. t7 falls through to a timed
        // due: day 1 + 49 % 12 = 2, hour 35 % 24 = 11, minute 30.
        if (i % 5 == 1) m.due = std::nullopt;
        else if (i % 3 == 0) m.due = TaskDue::date(LocalDate(2025, 3, day));
        else m.due = TaskDue::dateWithTime(zyn::LocalDateTime(2025, 3, day, (i * 5) % 24, (i % 2) * 30).toUtcDateTime());
        models.push_back(std::move(m));
    }
    const auto ids = [](const auto& list) {
        QStringList out;
        for (const auto& m : list) {
            // Chosen at compile time, since `m->id` would not compile for a plain model nor `m.id`
            // for a shared pointer.
            if constexpr (std::is_same_v<std::decay_t<decltype(m)>, TaskItemModel>) out << m.id;
            else out << m->id;
        }
        return out;
    };
    SharedTaskItemModels shared;
    for (const auto& m : models) shared.push_back(std::make_shared<const TaskItemModel>(m));
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        // Starts from the unsorted models in each round, so that ties keep the input order and not
        // that of the round before.
        std::vector<TaskItemModel> expected = models;
        std::stable_sort(expected.begin(), expected.end(), [ascending](const TaskItemModel& a, const TaskItemModel& b) {
            // The direction is not consulted here, which keeps models without a due at the end
            // both ways. Two such models compare as equal and keep their order.
            if (!a.due || !b.due) return a.due.has_value() && !b.due.has_value();
            // Descending swaps the operands instead of negating the result: a negation would call
            // equal dues smaller than each other, which std::stable_sort does not allow.
            return ascending ? a.due->normalizedDueTime().isBefore(b.due->normalizedDueTime())
                             : b.due->normalizedDueTime().isBefore(a.due->normalizedDueTime());
        });
        EXPECT_EQ(ids(TaskItemModelsSorter::sortedByNormalizedDueTime(models, ascending)), ids(expected));
        EXPECT_EQ(ids(TaskItemModelsSorter::sortedByNormalizedDueTime(shared, ascending)), ids(expected));
    }
}

}  // namespace
}  // namespace quillane
