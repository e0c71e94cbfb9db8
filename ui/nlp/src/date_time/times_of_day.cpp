/*
 * Maps words for parts of the day to a code and an hour range. Two readers take a text, one for
 * time periods and one for date-time periods; the first picks a code and looks up its hours, the
 * second sets both and in tasks mode replaces the hours. The lookups share one linear search over
 * small constant tables, and a text or code that is not recognized yields an empty result with
 * zero hours.
 */
#include "ui/nlp/src/date_time/times_of_day.h"

#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

#include <QStringList>

namespace nlp {

namespace {

struct Range {
    const char16_t* code;
    int begin;
    int end;
    int endMin;
};

// An unknown code gives a default result, so callers can tell failure by the empty timex; hours of
// 0 to 0 alone do not say why.
TimeOfDayResolutionResult find(std::initializer_list<Range> table, const QString& code) {
    for (const Range& r : table) {
        if (code == QStringView(r.code)) {
            return {code, r.begin, r.end, r.endMin};
        }
    }
    return {};
}

bool endsWithAny(const QString& text, const QStringList& terms) {
    return std::any_of(terms.begin(), terms.end(), [&](const QString& t) { return text.endsWith(t); });
}

bool containsAny(const QString& text, const QStringList& terms) {
    return std::any_of(terms.begin(), terms.end(), [&](const QString& t) { return text.contains(t); });
}

const QStringList kBreakfast = {u"breakfast"_qs};
const QStringList kBrunch = {u"brunch"_qs};
const QStringList kLunch = {u"lunch"_qs, u"lunchtime"_qs};
const QStringList kDinner = {u"dinner"_qs, u"dinnertime"_qs, u"supper"_qs};

}  // namespace

TimeOfDayResolutionResult TimexUtility::ResolveTimeOfDay(const QString& code) {
    // The end is a whole hour except for TNI, which stops at 23:59 and so stays within the same
    // day.
    return find({{u"TDA", 4, 8, 0}, {u"TMO", 8, 12, 0}, {u"TMI", 11, 13, 0}, {u"TAF", 12, 16, 0}, {u"TEV", 16, 20, 0},
                 {u"TDT", 8, 18, 0}, {u"TNT", 0, 8, 0}, {u"TBH", 8, 18, 0}, {u"TNI", 20, 23, 59},
                 {u"TMEB", 8, 12, 0}, {u"TMER", 8, 12, 0}, {u"TMEL", 11, 13, 0}, {u"TMED", 16, 20, 0}},
                code);
}

TimeOfDayResolutionResult TasksModeProcessing::TasksModeResolveTimeOfDay(const QString& code) {
    // Rows with equal begin and end name a point in time, such as 18 for TEV. TBH and the four
    // meal codes keep a real range.
    return find({{u"TDA", 6, 6, 0}, {u"TMO", 6, 6, 0}, {u"TMI", 12, 12, 0}, {u"TAF", 12, 12, 0}, {u"TEV", 18, 18, 0},
                 {u"TDT", 16, 16, 0}, {u"TNT", 21, 21, 0}, {u"TBH", 8, 18, 0}, {u"TNI", 21, 21, 0},
                 {u"TMEB", 8, 12, 0}, {u"TMER", 8, 12, 0}, {u"TMEL", 11, 13, 0}, {u"TMED", 20, 21, 0}},
                code);
}

TimeOfDayResolutionResult TasksModeProcessing::GetMatchedTimeRangeForTasksMode(const QString&, const QString& code) {
    // Differs from the table above: TAF and TEV keep their full ranges here. The table covers the
    // eight codes dateTimePeriodMatchedTimeRange can pass; a new code there needs a row here, or
    // its hours become 0 to 0.
    TimeOfDayResolutionResult r =
        find({{u"TMO", 6, 6, 0}, {u"TAF", 12, 16, 0}, {u"TEV", 16, 20, 0}, {u"TNI", 21, 21, 0}, {u"TMEB", 8, 12, 0},
              {u"TMER", 8, 12, 0}, {u"TMEL", 11, 13, 0}, {u"TMED", 20, 21, 0}},
             code);
    r.timex.clear();
    return r;
}

TimeOfDayResolutionResult timePeriodMatchedTimeRange(const QString& input, DateTimeOptions options) {
    QString text = trimmed(input);
    // Takes off one plural ending, so "mornings" is read as "morning" and "business hours" as
    // "business hour". The comparisons below are case-sensitive and expect lower-case text.
    if (text.endsWith(u's')) {
        text.chop(1);
    }
    // The order settles texts that fit twice. Day parts must close the text while meal words may
    // stand anywhere, so "lunch in the morning" gives TMO, not TMEL.
    QString code;
    if (text.endsWith(u"morning")) {
        code = u"TMO"_qs;
    } else if (text.endsWith(u"afternoon")) {
        code = u"TAF"_qs;
    } else if (text.endsWith(u"evening")) {
        code = u"TEV"_qs;
    } else if (text.endsWith(u"daytime")) {
        code = u"TDT"_qs;
    } else if (endsWithAny(text, {u"nighttime"_qs, u"night-time"_qs})) {
        code = u"TNT"_qs;
    } else if (text.endsWith(u"night")) {
        code = u"TNI"_qs;
    } else if (text.contains(u"business") && text.contains(u"hour")) {
        code = u"TBH"_qs;
    } else if (containsAny(text, kBreakfast)) {
        code = u"TMEB"_qs;
    } else if (containsAny(text, kBrunch)) {
        code = u"TMER"_qs;
    } else if (containsAny(text, kLunch)) {
        code = u"TMEL"_qs;
    } else if (containsAny(text, kDinner)) {
        code = u"TMED"_qs;
    } else {
        return {};
    }
    // The code is the same in both modes; only the hours differ. "evening" gives 16 to 20 normally
    // and 18 to 18 in tasks mode.
    return options.match(DateTimeOptions::TasksMode) ? TasksModeProcessing::TasksModeResolveTimeOfDay(code)
                                                     : TimexUtility::ResolveTimeOfDay(code);
}

TimeOfDayResolutionResult dateTimePeriodMatchedTimeRange(const QString& input, DateTimeOptions options) {
    auto matches = [](const char16_t* name, const QString& text) {
        return datePattern(name).hasMatch(text);
    };
    const QString text = trimmed(input);
    const bool tasks = options.match(DateTimeOptions::TasksMode);
    TimeOfDayResolutionResult r;
    // The patterns are tried in this order and the first hit wins. Meal words count in tasks mode
    // only; otherwise a text with just a meal word returns empty.
    if (matches(u"MorningStartEndRegex", text)) {
        r = {u"TMO"_qs, 8, 12, 0};
    } else if (matches(u"AfternoonStartEndRegex", text)) {
        r = {u"TAF"_qs, 12, 16, 0};
    } else if (matches(u"EveningStartEndRegex", text)) {
        r = {u"TEV"_qs, 16, 20, 0};
    } else if (matches(u"NightStartEndRegex", text)) {
        r = {u"TNI"_qs, 20, 23, 59};
    } else if (tasks && containsAny(text, kBreakfast)) {
        r = {u"TMEB"_qs, 8, 12, 0};
    } else if (tasks && containsAny(text, kBrunch)) {
        r = {u"TMER"_qs, 8, 12, 0};
    } else if (tasks && containsAny(text, kLunch)) {
        r = {u"TMEL"_qs, 11, 13, 0};
    } else if (tasks && containsAny(text, kDinner)) {
        r = {u"TMED"_qs, 16, 20, 0};
    } else {
        return {};
    }
    if (tasks) {
        // Replaces the hours but keeps the code, since the returned range has no timex. TMO turns
        // from 8 to 12 into 6 to 6, and TMED from 16 to 20 into 20 to 21.
        const auto range = TasksModeProcessing::GetMatchedTimeRangeForTasksMode(text, r.timex);
        r.beginHour = range.beginHour;
        r.endHour = range.endHour;
        r.endMin = range.endMin;
    }
    return r;
}

}  // namespace nlp
