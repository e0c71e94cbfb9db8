/*
 * Turns a duration timex and a direction into a begin date, an end date and the word "after" or
 * "before". Durations counted in business days step through the business-day helpers and bring
 * their date list along; the others go through a plain date shift.
 */
#include "ui/nlp/src/date_time/mod_and_date_result.h"

#include "ui/nlp/src/date_time/ago_later_util.h"
#include "ui/nlp/src/date_time/date_util.h"

namespace nlp {

namespace {

// The count of a business-day duration ("P3BD" counts 3), or none for any other duration.
std::optional<int> businessDayCount(const QString& timex) {
    // Both tests together guarantee three characters, so the length passed to mid() cannot be
    // negative. A bare "PBD" leaves an empty number and gives none; a fraction is cut, so "P2.5BD"
    // counts 2.
    if (!timex.startsWith(u'P') || !timex.endsWith(u"BD")) {
        return std::nullopt;
    }
    bool ok = false;
    const double n = QStringView(timex).mid(1, timex.size() - 3).toDouble(&ok);
    return ok && n >= 1 ? std::optional<int>(static_cast<int>(n)) : std::nullopt;
}

}  // namespace

ModAndDateResult ModAndDateResult::ModAndDateResultWithDateList(const QDateTime& begin, const QDateTime& end,
                                                                const QString& mod, std::vector<QDateTime> dateList) {
    return ModAndDateResult{begin, end, mod, std::move(dateList)};
}

ModAndDateResult ModAndDateResult::GetModAndDate(const QDateTime& endDate,
                                                 const QDateTime& referenceDate, const QString& durationTimex,
                                                 bool future) {
    using DateTimeExtensions::AddDays;
    using namespace DurationParsingUtil;
    const std::optional<int> businessDays = businessDayCount(durationTimex);
    if (future) {
        if (businessDays) {
            const QDateTime first = getNextBusinessDay(referenceDate);
            // The first business day already counts as one, so P3BD moves on by 2. The end is the
            // day after the last one counted.
            NthBusinessDayResult nth = getNthBusinessDay(first, *businessDays - 1, true);
            return ModAndDateResultWithDateList(first, AddDays(nth.result, 1), u"after"_qs, std::move(nth.dateList));
        }
        // Both ends start from tomorrow: with the 10th as reference, P3D runs from the 11th to the
        // 14th.
        const QDateTime begin = AddDays(referenceDate, 1);
        return ModAndDateResultWithDateList(begin, shiftDateTime(durationTimex, begin, true), u"after"_qs, {});
    }
    if (businessDays) {
        // Counts backwards from the business day found before endDate. The range ends the day
        // after that day, not at endDate itself.
        const QDateTime last = getNextBusinessDay(endDate, false);
        NthBusinessDayResult nth = getNthBusinessDay(last, *businessDays - 1, false);
        return ModAndDateResultWithDateList(nth.result, AddDays(last, 1), u"before"_qs, std::move(nth.dateList));
    }
    return ModAndDateResultWithDateList(shiftDateTime(durationTimex, endDate, false), endDate, u"before"_qs, {});
}

}  // namespace nlp
