/*
 * Works out when a repeating task falls due next, and converts repetition rules to text, hashes,
 * JSON, SQL values and protobuf messages. getNextDueDate reads today once and visits the rule:
 * daily and weekly rules go through stepDays, monthly ones through nextMonthly, days-of-week ones
 * through nextDayOfWeek. Each of these returns a day that is after the current due and not before
 * today, so a long overdue task skips the days it missed.
 */
#include "ui/quillane/business_logic/tasks/models/task_repetition.h"

#include "kit/async/operation_errors.h"
#include "kit/async/exception.h"
#include "kit/json/json_union.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_proto/checked_int.h"
#include "ui/zyn_proto/proto/tasks/events.pb.h"

#include <QHashFunctions>
#include <QStringList>

#include <algorithm>

namespace quillane {

namespace {

QString listText(const std::vector<std::int64_t>& values) {
    QStringList parts;
    for (auto v : values) parts << QString::number(v);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The step of a rule; a step below 1 would never advance, so it counts as 1.
std::int64_t stepOf(std::int64_t every, const TaskRepetition& repetition) {
    if (every >= 1) return every;
    quillaneRootLogger().warning(QStringLiteral("Repetition with a step below 1, stepping by 1: %1")
                                     .arg(taskRepetitionToString(repetition)));
    return 1;
}

// Day 0 of the following month rolls back to the last day of this one: daysInMonth(2024, 2) asks
// for day 0 of March and gets 29. December asks for month 13, so LocalDate has to carry both.
int daysInMonth(int year, int month) { return zyn::LocalDate(year, month + 1, 0).day(); }

// Adds `every` days until the day is not before today; at least once.
zyn::LocalDate stepDays(const zyn::LocalDate& current, std::int64_t days, const zyn::LocalDate& today) {
    // With a step of 3, a due of 1 March and today 12 March, `next` starts at 4 March, 8 days
    // behind; 8 / 3 * 3 = 6 takes it to 10 March and one more step to 13 March. `days` must be at
    // least 1, which stepOf sees to, or the division and the loop break down.
    zyn::LocalDate next = current.addDays(int(days));
    if (next.isBefore(today)) {
        // Whole steps up to today at once, then the one that reaches it.
        const std::int64_t behind = today.differenceInDays(next);
        next = next.addDays(int((behind / days) * days));
        while (next.isBefore(today)) next = next.addDays(int(days));
    }
    return next;
}

zyn::LocalDate nextMonthly(const MonthlyRepetition& rule, std::int64_t every, const zyn::LocalDate& current,
                           const zyn::LocalDate& today) {
    int target = current.day();
    // A due on the last day of its month may have been clamped, so the wanted day is taken from
    // the rule again: 28 February 2025 with rule day 31 aims at 31 and gives 31 March. Rule day 0
    // means the last day of the month. On other days the current due's own day counts, not the
    // rule's.
    if (current.isLastDayOfMonth()) target = rule.day == 0 ? 31 : int(std::max<std::int64_t>(rule.day, current.day()));
    // Candidates are counted from the current due, so clamping one does not move the next.
    const std::int64_t firstMonth = std::int64_t(current.year()) * 12 + (current.month() - 1);
    std::int64_t k = 1;
    const std::int64_t monthsBehind =
        (std::int64_t(today.year()) * 12 + (today.month() - 1)) - firstMonth;
    // Jumps close to today without passing a month that fits: 7 months behind with a step of 2
    // gives 7 / 2 - 1 = 2, a candidate 4 months on, and the loop then tries 6 and 8.
    if (monthsBehind > every) k = std::max<std::int64_t>(1, monthsBehind / every - 1);
    for (;; ++k) {
        const std::int64_t month = firstMonth + every * k;
        // Division truncates toward zero, so a negative month count that is no multiple of 12
        // needs one year less: month -1 gives year -1 and December.
        const int year = int(month / 12 - (month < 0 && month % 12 != 0 ? 1 : 0));
        const int monthOfYear = int(month - std::int64_t(year) * 12) + 1;
        const zyn::LocalDate candidate(year, monthOfYear, std::min(target, daysInMonth(year, monthOfYear)));
        if (!candidate.isBefore(today)) return candidate;
    }
}

zyn::LocalDate nextDayOfWeek(const DaysOfWeekRepetition& rule, const zyn::LocalDate& current, const zyn::LocalDate& today) {
    const bool usable = !rule.daysOfWeek.empty() &&
                        std::all_of(rule.daysOfWeek.begin(), rule.daysOfWeek.end(), [](auto d) { return d >= 1 && d <= 7; });
    // One day outside 1..7 fails the whole rule, even beside valid ones. The check also bounds the
    // search below, which would not end if no weekday could match.
    if (!usable) throw kit::StateError(QStringLiteral("No suitable days of week in repetition: ") + listText(rule.daysOfWeek));
    // An overdue task may land on today itself; one due today or later starts from the day after
    // its due, so it does not get the same day again.
    zyn::LocalDate day = today.isAfter(current) ? today : current.addDays(1);
    while (std::find(rule.daysOfWeek.begin(), rule.daysOfWeek.end(), day.weekday()) == rule.daysOfWeek.end()) {
        day = day.addDays(1);
    }
    return day;
}

constexpr std::string_view kTaskRepetitionClassName = "TaskRepetition";

}  // namespace

QString taskRepetitionToString(const TaskRepetition& value) {
    struct Visitor {
        QString operator()(const DailyRepetition& r) const { return QStringLiteral("TaskRepetition.daily(every: %1)").arg(r.every); }
        QString operator()(const WeeklyRepetition& r) const {
            return QStringLiteral("TaskRepetition.weekly(every: %1, dayOfWeek: %2)").arg(r.every).arg(r.dayOfWeek);
        }
        QString operator()(const MonthlyRepetition& r) const {
            return QStringLiteral("TaskRepetition.monthly(every: %1, day: %2)").arg(r.every).arg(r.day);
        }
        QString operator()(const DaysOfWeekRepetition& r) const {
            return QStringLiteral("TaskRepetition.daysOfWeek(daysOfWeek: %1)").arg(listText(r.daysOfWeek));
        }
    };
    return std::visit(Visitor{}, value);
}

// Each case mixes in its own number, so a daily and a monthly rule with equal steps feed different
// input. Weekdays are chained in list order, so [1, 2] and [2, 1] feed different input too.
std::size_t taskRepetitionHash(const TaskRepetition& value) {
    struct Visitor {
        std::size_t operator()(const DailyRepetition& r) const { return qHashMulti(0, 0, qint64(r.every)); }
        std::size_t operator()(const WeeklyRepetition& r) const { return qHashMulti(0, 1, qint64(r.every), qint64(r.dayOfWeek)); }
        std::size_t operator()(const MonthlyRepetition& r) const { return qHashMulti(0, 2, qint64(r.every), qint64(r.day)); }
        std::size_t operator()(const DaysOfWeekRepetition& r) const {
            std::size_t seed = qHash(3);
            for (auto d : r.daysOfWeek) seed = qHashMulti(seed, qint64(d));
            return seed;
        }
    };
    return std::visit(Visitor{}, value);
}

zyn::LocalDate getNextDueDate(const TaskRepetition& repetition, const zyn::LocalDate& current) {
    const zyn::LocalDate today = zyn::LocalDate::today();
    struct Visitor {
        const TaskRepetition& repetition;
        const zyn::LocalDate& current;
        const zyn::LocalDate& today;
        zyn::LocalDate operator()(const DailyRepetition& r) const { return stepDays(current, stepOf(r.every, repetition), today); }
        zyn::LocalDate operator()(const WeeklyRepetition& r) const {
            // Whole weeks are added to the current due, so its weekday carries over; r.dayOfWeek
            // takes no part.
            return stepDays(current, 7 * stepOf(r.every, repetition), today);
        }
        zyn::LocalDate operator()(const MonthlyRepetition& r) const {
            return nextMonthly(r, stepOf(r.every, repetition), current, today);
        }
        zyn::LocalDate operator()(const DaysOfWeekRepetition& r) const { return nextDayOfWeek(r, current, today); }
    };
    return std::visit(Visitor{repetition, current, today}, repetition);
}

zyn::UtcDateTime getNextDueDateWithTime(const TaskRepetition& repetition, const zyn::UtcDateTime& current) {
    const zyn::LocalDateTime local = current.toLocalDateTime();
    const zyn::LocalDate next = getNextDueDate(repetition, local.toLocalDate());
    // The local time is put on the new day before going back to UTC, so the hour survives a clock
    // change: daily 09:00 in Berlin goes from 08:00 UTC on 29 March 2025 to 07:00 UTC on 30 March.
    return zyn::LocalDateTime(next.year(), next.month(), next.day(), local.hour(), local.minute(), local.second(),
                              local.millisecond(), local.microsecond())
        .toUtcDateTime();
}

kit::Json taskRepetitionJson(const TaskRepetition& value) { return taskRepetitionToJson(value); }

TaskRepetition readTaskRepetitionJson(const kit::Json& json) {
    const kit::Json* tag = kit::detail::findRuntimeType(json, kTaskRepetitionClassName);
    static const char* const cases[] = {"daily", "daysOfWeek", "weekly", "monthly"};
    if (tag && tag->is_string() && std::any_of(std::begin(cases), std::end(cases), [&](const char* c) { return *tag == c; })) {
        return taskRepetitionFromJson(json);
    }
    // A missing tag, one that is not text and an unknown name all end here. The call must not
    // return, since no value follows it.
    kit::detail::throwUnknownUnionCase(kTaskRepetitionClassName, tag);
}

kit::SqlValue TaskRepetitionConverter::toSql(const std::optional<TaskRepetition>& value) {
    if (!value) return kit::sqlNull();
    return kit::dumpJsonText(taskRepetitionJson(*value));
}

std::optional<TaskRepetition> TaskRepetitionConverter::fromSql(const kit::SqlValue& value) {
    if (kit::isSqlNull(value)) return std::nullopt;
    const auto* text = std::get_if<QString>(&value);
    if (!text) throw kit::FormatException(QStringLiteral("A repetition column holds no text"), kit::describeSqlValue(value));
    return readTaskRepetitionJson(kit::parseJson(*text));
}

tasks::Repetition TaskRepetitionProtoConversion::toProto(const TaskRepetition& value) {
    tasks::Repetition message;
    struct Visitor {
        tasks::Repetition& m;
        void operator()(const DailyRepetition& r) const { m.mutable_daily()->set_every(zyn::checkedUint32(r.every, "every")); }
        void operator()(const WeeklyRepetition& r) const {
            m.mutable_weekly()->set_every(zyn::checkedUint32(r.every, "every"));
            m.mutable_weekly()->set_day_of_week(zyn::checkedUint32(r.dayOfWeek, "dayOfWeek"));
        }
        void operator()(const MonthlyRepetition& r) const {
            m.mutable_monthly()->set_every(zyn::checkedUint32(r.every, "every"));
            m.mutable_monthly()->set_day(zyn::checkedUint32(r.day, "day"));
        }
        void operator()(const DaysOfWeekRepetition& r) const {
            // Taken before the loop so that an empty list still selects this case; otherwise
            // fromProto would find no scheme and throw.
            auto* days = m.mutable_days_of_week();
            for (auto d : r.daysOfWeek) days->add_days_of_week(zyn::checkedUint32(d, "daysOfWeek"));
        }
    };
    std::visit(Visitor{message}, value);
    return message;
}

// Numbers are taken as they come: a step of 0 is raised to 1 by stepOf later, and a weekday of 9
// fails in nextDayOfWeek.
TaskRepetition TaskRepetitionProtoConversion::fromProto(const tasks::Repetition& message) {
    if (message.has_daily()) return DailyRepetition{message.daily().every()};
    if (message.has_days_of_week()) {
        DaysOfWeekRepetition r;
        for (auto d : message.days_of_week().days_of_week()) r.daysOfWeek.push_back(d);
        return r;
    }
    if (message.has_weekly()) return WeeklyRepetition{message.weekly().every(), message.weekly().day_of_week()};
    if (message.has_monthly()) return MonthlyRepetition{message.monthly().every(), message.monthly().day()};
    throw kit::UnimplementedError(QStringLiteral("Cannot parse from protocol buffer: ") +
                                  QString::fromStdString(message.ShortDebugString()));
}

}  // namespace quillane
