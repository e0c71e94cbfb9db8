/*
 * Turns free text into offered due dates. The finder runs a recognizer for its hour cycle over the
 * text, takes the last reading of each result as a JSON object of strings, and converts it by its
 * type to a date, a date with time or a repetition. Recognizers are built on first use and can be
 * shared between finders through the engine context. Errors thrown on the way do not leave
 * match(): they go to the reporter, and the result concerned, or the whole list if recognition
 * itself failed, is left out.
 */
#include "ui/quillane/ui/due_date/due_date_match_finder.h"

#include "kit/async/clock.h"
#include "ui/nlp/date_time_recognizer.h"
#include "ui/nlp/src/date_time/timex_utility.h"
#include "ui/quillane/business_logic/tasks/models/task_repetition.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/utils/error_reporter.h"
#include "ui/zyn_utils/local_date_time.h"

#include <QDate>
#include <QDateTime>
#include <QThreadPool>

#include <algorithm>
#include <mutex>
#include <set>

namespace quillane {

namespace {

kit::Json jsonOf(const nlp::StringMap& map) {
    kit::Json json = kit::Json::object();
    for (const auto& [key, value] : map.entries()) json[key.toStdString()] = value.toStdString();
    return json;
}

// A missing key and a value that is not a string both give none, so callers need a single check.
std::optional<QString> textAt(const kit::Json& value, const char* key) {
    const auto found = value.find(key);
    if (found == value.end() || !found->is_string()) return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// For fields without which a reading means nothing. The throw ends in match(), which reports it
// and skips that one result.
QString requiredText(const kit::Json& value, const char* key) {
    if (auto text = textAt(value, key)) return *text;
    throw kit::ArgumentError(std::nullopt, QString::fromLatin1(key), QStringLiteral("Missing \"%1\"").arg(QString::fromLatin1(key)));
}

DueDate fromDateString(const QString& text) { return DueDate{TaskDue::date(zyn::LocalDate::fromString(text)), std::nullopt}; }

// The text carries local wall-clock time, which is converted here because a due date with time is
// held in UTC.
DueDate fromDateTimeString(const QString& text) {
    return DueDate{TaskDue::dateWithTime(zyn::LocalDateTime::fromIso8601String(text).toUtcDateTime()), std::nullopt};
}

// The whole text must be a base-ten integer: "15" passes, while an empty text, "2.5" or "5x"
// throws instead of quietly becoming 0.
int decimal(const QString& text, const char* name) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok) throw kit::FormatException(QStringLiteral("Invalid %1: %2").arg(QString::fromLatin1(name), text), text);
    return value;
}

// "HH:mm:ss" today at that time, or tomorrow at it when today's has passed: one calendar day
// later, so that across a daylight-saving change the wall-clock time stays.
DueDate fromTimeString(const QString& text) {
    // Five characters are enough for the two slices below: "17:30:00" gives "17" from position 0
    // and "30" from position 3. The seconds are not read.
    if (text.size() < 5) throw kit::FormatException(QStringLiteral("Invalid time: %1").arg(text), text);
    const int hour = decimal(text.mid(0, 2), "hour");
    const int minute = decimal(text.mid(3, 2), "minute");
    const zyn::LocalDate today = zyn::LocalDate::today();
    zyn::UtcDateTime at = today.toLocalDateTime().copyWith(hour, minute).toUtcDateTime();
    // The comparison is strict and made in UTC. At 18:00 the text "17:30" moves to tomorrow, while
    // at 17:00 it stays today.
    if (at.isBefore(zyn::UtcDateTime::now())) at = today.addDays(1).toLocalDateTime().copyWith(hour, minute).toUtcDateTime();
    return DueDate{TaskDue::dateWithTime(at), std::nullopt};
}

}  // namespace

QString DueDateMatch::toString() const {
    return QStringLiteral("DueDateMatch{start: %1, end: %2, dueDate: %3}").arg(start).arg(end).arg(dueDate.toString());
}

// The base class is initialised before the members, so the message is formatted from the
// parameters before they are moved from. Keep the moves in the member initialisers.
FailedToParseDueDateSuggestionError::FailedToParseDueDateSuggestionError(QString text, kit::Json resolution,
                                                                         std::optional<QString> cause)
    : kit::Exception(QStringLiteral("Failed to parse due date suggestion for text: %1\nresolution: %2\noriginal error: %3")
                         .arg(text, QString::fromStdString(kit::dumpJson(resolution)), cause.value_or(QStringLiteral("null")))),
      text_(std::move(text)),
      resolution_(std::move(resolution)),
      cause_(std::move(cause)) {}

DateTimeRecognizers::DateTimeRecognizers() = default;
DateTimeRecognizers::~DateTimeRecognizers() = default;

// One slot per hour cycle, filled at the first request for that cycle. The returned reference
// points into this object, so the object must outlive its use.
const nlp::DateTimeRecognizer& DateTimeRecognizers::recognizer(HourCycle hourCycle) {
    auto& slot = hourCycle == HourCycle::twentyFour ? twentyFour_ : twelve_;
    if (!slot) {
        nlp::DateTimeOptions options;
        options.value = hourCycle == HourCycle::twentyFour ? nlp::DateTimeOptions::TwentyFourHourClock : nlp::DateTimeOptions::None;
        options.inclusiveEndPeriod = true;
        slot = std::make_unique<nlp::DateTimeRecognizer>(options);
    }
    return *slot;
}

std::shared_ptr<DateTimeRecognizers> DateTimeRecognizers::of(EngineContext& context) {
    // The type is local to this function, so other code cannot name it to ask the context for the
    // same entry.
    struct Holder {
        std::shared_ptr<DateTimeRecognizers> recognizers = std::make_shared<DateTimeRecognizers>();
    };
    return context.object<Holder>([] { return std::make_shared<Holder>(); }).recognizers;
}

void DateTimeRecognizers::prepareAhead() {
    static std::once_flag started;
    // Runs at most once per process and returns as soon as the work is queued, not when the
    // patterns are ready. The task captures nothing, so it depends on no object's lifetime.
    std::call_once(started, [] { QThreadPool::globalInstance()->start([] { nlp::DateTimeRecognizer::preparePatterns(); }); });
}

// Without shared recognizers the finder gets a set of its own, so recognizers_ is not null after
// construction. The reporter may stay null; report() then does nothing.
DueDateMatchFinder::DueDateMatchFinder(HourCycle hourCycle, std::shared_ptr<DateTimeRecognizers> recognizers,
                                       std::shared_ptr<ErrorReporter> reporter)
    : hourCycle_(hourCycle),
      recognizers_(recognizers ? std::move(recognizers) : std::make_shared<DateTimeRecognizers>()),
      reporter_(std::move(reporter)) {}

void DueDateMatchFinder::report(const FailedToParseDueDateSuggestionError& error, const QStringList& fingerprint) const {
    if (reporter_) reporter_->logException(std::make_exception_ptr(error), QString(), fingerprint);
}

std::vector<DueDateMatch> DueDateMatchFinder::match(const QString& text) const {
    std::vector<nlp::ModelResult> results;
    try {
        // The engine clock's instant, read as local time once (by QDateTime).
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(kit::currentClock().nowMicros() / 1000);
        // Building the recognizer on first use also happens inside this try, so a failure there is
        // reported like a failed recognition and gives an empty list.
        results = recognizers_->recognizer(hourCycle_).recognizeDateTime(text, now);
    } catch (...) {
        report(FailedToParseDueDateSuggestionError(text, kit::Json::object(), kit::describeException(std::current_exception())));
        return {};
    }
    std::vector<DueDateMatch> matches;
    for (const nlp::ModelResult& result : results) {
        if (!result.resolution || result.resolution->values.empty()) continue;
        // Past readings come before future ones and, on a 12-hour clock, afternoon after
        // morning: the last is the one to offer.
        const kit::Json value = jsonOf(result.resolution->values.back());
        std::optional<DueDate> dueDate;
        try {
            dueDate = convert(value);
        } catch (...) {
            report(FailedToParseDueDateSuggestionError(text, value, kit::describeException(std::current_exception())));
            // One reading that cannot be converted does not cost the others found in the same
            // text.
            continue;
        }
        if (!dueDate) continue;
        // The recognizer's end is the index of the last character, while a match's end is one past
        // it. In "Buy milk tomorrow" the word covers 9 to 16 and becomes start 9, end 17, which
        // the editor plugin uses directly as the position where the rest of the text begins.
        matches.push_back(DueDateMatch{int(result.start), int(result.end) + 1, *dueDate});
    }
    return matches;
}

// Chooses which bound of a range becomes the due date. A plain range, or one marked "start", is
// due at its start; the "before" and "end" kinds are due at their end. None means that there is
// nothing to offer.
std::optional<QString> DueDateMatchFinder::rangeText(const kit::Json& value, const QString& type) const {
    const std::optional<QString> mod = textAt(value, "Mod");
    static const std::set<QString> endMods = {QStringLiteral("before"), QStringLiteral("end"), QStringLiteral("before-start"),
                                              QStringLiteral("before-approx"), QStringLiteral("before-end")};
    if (!mod || *mod == u"start") return textAt(value, "start");
    if (endMods.count(*mod)) return textAt(value, "end");
    // An expected modifier that gives no due date, so it is dropped before the report below, which
    // is for modifiers not handled here.
    if (*mod == u"after") return std::nullopt;
    report(FailedToParseDueDateSuggestionError(QStringLiteral("Unsupported mod value for %1: %2").arg(type, *mod), value, std::nullopt),
           {QStringLiteral("nlp"), QStringLiteral("unsupported mod"), *mod});
    return std::nullopt;
}

// An unknown or absent type gives none without a report, whereas a known type that lacks its
// required field throws and is reported by match().
std::optional<DueDate> DueDateMatchFinder::convert(const kit::Json& value) const {
    const QString type = textAt(value, "type").value_or(QString());
    if (type == u"date") return fromDateString(requiredText(value, "value"));
    if (type == u"datetime") return fromDateTimeString(requiredText(value, "value"));
    if (type == u"time") return fromTimeString(requiredText(value, "value"));
    if (type == u"daterange" || type == u"datetimerange" || type == u"timerange") {
        const std::optional<QString> picked = rangeText(value, type);
        if (!picked) return std::nullopt;
        if (type == u"daterange") return fromDateString(*picked);
        if (type == u"datetimerange") return fromDateTimeString(*picked);
        return fromTimeString(*picked);
    }
    if (type == u"set") return dueDateOfSetTimex(requiredText(value, "timex"));
    return std::nullopt;
}

// Reads a repeating expression from its timex and computes the first due date by stepping the
// repetition from a base date. Both extractions fill the same map, and the combination of fields
// found there decides the case. For "P2W" the fields are amount "2" and dateUnit "W", a repetition
// of two weeks stepped from today.
std::optional<DueDate> dueDateOfSetTimex(const QString& timex) {
    std::map<QString, QString> fields;
    nlp::TimexRegex::extract(QStringLiteral("datetime"), timex, fields);
    nlp::TimexRegex::extract(QStringLiteral("period"), timex, fields);
    const auto only = [&fields](std::initializer_list<const char*> names) {
        // Comparing sizes first makes this an exact match of the field set: a dayOfWeek that comes
        // with an hour fails the dayOfWeek case and goes on to the timed one below.
        if (fields.size() != names.size()) return false;
        for (const char* name : names)
            if (!fields.count(QString::fromLatin1(name))) return false;
        return true;
    };
    const zyn::LocalDate today = zyn::LocalDate::today();
    if (only({"amount", "dateUnit"})) {
        const int amount = decimal(fields.at(QStringLiteral("amount")), "amount");
        const QString unit = fields.at(QStringLiteral("dateUnit"));
        TaskRepetition repetition;
        if (unit == u"D") {
            repetition = DailyRepetition{amount};
        } else if (unit == u"W") {
            repetition = WeeklyRepetition{amount, 1};
        } else if (unit == u"WE") {
            repetition = WeeklyRepetition{amount, 6};
        } else if (unit == u"WD") {
            repetition = DaysOfWeekRepetition{{1, 2, 3, 4, 5}};
        } else if (unit == u"M") {
            repetition = MonthlyRepetition{amount, 1};
        } else if (unit == u"Y") {
            // There is no separate yearly rule here: a year is twelve months, which
            // getLocalizedRepetition words as yearly again.
            repetition = MonthlyRepetition{12, 1};
        } else {
            return std::nullopt;
        }
        return DueDate{TaskDue::date(getNextDueDate(repetition, today)), repetition};
    }
    if (only({"dayOfMonth"})) {
        const int day = decimal(fields.at(QStringLiteral("dayOfMonth")), "dayOfMonth");
        const TaskRepetition repetition = MonthlyRepetition{1, day};
        // The monthly rule keeps the day of the date it steps from: stepping from that day of
        // this month lands on it next month.
        const int days = QDate(today.year(), today.month(), 1).daysInMonth();
        // The clamp keeps the base a real date: day 31 in April gives April 30, while the
        // repetition itself still holds 31.
        const zyn::LocalDate thisMonth(today.year(), today.month(), std::clamp(day, 1, days));
        return DueDate{TaskDue::date(getNextDueDate(repetition, thisMonth)), repetition};
    }
    if (only({"dayOfWeek"})) {
        const int day = decimal(fields.at(QStringLiteral("dayOfWeek")), "dayOfWeek");
        const TaskRepetition repetition = WeeklyRepetition{1, day};
        // The base is the wanted weekday within the current week and may lie before or after
        // today: with today's weekday 3, day 1 gives two days back and day 5 two days ahead.
        return DueDate{TaskDue::date(getNextDueDate(repetition, today.addDays(day - today.weekday()))), repetition};
    }
    // Tests for presence instead of an exact set, because the minute may or may not be there.
    if (fields.count(QStringLiteral("dayOfWeek")) && fields.count(QStringLiteral("hour"))) {
        const int day = decimal(fields.at(QStringLiteral("dayOfWeek")), "dayOfWeek");
        const int hour = decimal(fields.at(QStringLiteral("hour")), "hour");
        const auto minuteText = fields.find(QStringLiteral("minute"));
        // A missing or empty minute means the full hour, so hour 17 alone gives 17:00.
        const int minute = minuteText == fields.end() || minuteText->second.isEmpty() ? 0 : decimal(minuteText->second, "minute");
        const TaskRepetition repetition = WeeklyRepetition{1, day};
        // The time is set on the local date before the conversion to UTC, so the offset used is
        // that of the base day and not of today.
        const zyn::UtcDateTime from = today.addDays(day - today.weekday()).toLocalDateTime().copyWith(hour, minute).toUtcDateTime();
        return DueDate{TaskDue::dateWithTime(getNextDueDateWithTime(repetition, from)), repetition};
    }
    return std::nullopt;
}

}  // namespace quillane
