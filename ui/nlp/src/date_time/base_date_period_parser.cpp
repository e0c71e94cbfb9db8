#include "ui/nlp/src/date_time/base_date_period_parser.h"

#include "ui/nlp/src/core/nlp_log.h"
#include "ui/nlp/src/date_time/ago_later_util.h"
#include "ui/nlp/src/date_time/date_time_format_util.h"
#include "ui/nlp/src/date_time/date_util.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/english/english_date_time_maps.h"
#include "ui/nlp/src/date_time/timex_utility.h"
#include "ui/nlp/src/numbers/number_extractors.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

#include <atomic>

namespace nlp {

namespace {

using DateTimeExtensions::AddDays;
using DateTimeExtensions::AddMonths;
using DateTimeExtensions::AddYears;
using DateTimeExtensions::This;
using DateUtil::createSafeDate;
using Result = DateTimeResolutionResult;

std::atomic<bool> gInclusiveEndPeriod{false};

constexpr int kMonday = 1;
constexpr int kTuesday = 2;
constexpr int kWednesday = 3;
constexpr int kThursday = 4;
constexpr int kFriday = 5;
constexpr int kSaturday = 6;
constexpr int kSunday = 7;

bool found(const char16_t* pattern, const QString& text) {
    return datePattern(pattern).hasMatch(text);
}

// One more day unless whole periods end on their last day.
QDateTime exclusiveEnd(const QDateTime& lastDay) {
    return BaseDatePeriodParser::inclusiveEndPeriod() ? lastDay : AddDays(lastDay, 1);
}

Result rangeResult(const QString& timex, const QDateTime& begin, const QDateTime& end) {
    Result r;
    r.timex = timex;
    r.futureValue = DateTimeRange{begin, end};
    r.pastValue = DateTimeRange{begin, end};
    r.success = true;
    return r;
}

std::optional<int> mapped(const NumberMap& map, const QString& key) {
    auto v = lookup(map, key);
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}

// Ends with the term, or holds it with blanks around and an "after next".
bool termTest(const QString& input, const QStringList& terms) {
    const QString text = trimmed(input);
    for (const QString& term : terms) {
        if (text.endsWith(term)) {
            return true;
        }
    }
    for (const QString& term : terms) {
        if (text.contains(u' ' + term + u' ') && found(u"AfterNextSuffixRegex", text)) {
            return true;
        }
    }
    return false;
}

QDateTime dateOf(const QDateTime& d) {
    return createSafeDate(d.date().year(), d.date().month(), d.date().day());
}

}  // namespace

bool BaseDatePeriodParser::inclusiveEndPeriod() {
    return gInclusiveEndPeriod.load();
}

void BaseDatePeriodParser::setInclusiveEndPeriod(bool inclusive) {
    gInclusiveEndPeriod.store(inclusive);
}

int BaseDatePeriodParser::GetSwiftYear(const QString& input) {
    const QString text = trimmed(input);
    if (found(u"AfterNextSuffixRegex", text)) return 2;
    if (found(u"NextPrefixRegex", text)) return 1;
    if (found(u"PreviousPrefixRegex", text)) return -1;
    if (found(u"ThisPrefixRegex", text)) return 0;
    return -10;
}

int BaseDatePeriodParser::GetSwiftDayOrMonth(const QString& input) {
    const int swift = GetSwiftYear(input);
    return swift == -10 ? 0 : swift;
}

bool BaseDatePeriodParser::IsWeekOnly(const QString& text) {
    return termTest(text, {u"week"_qs});
}

bool BaseDatePeriodParser::IsWeekend(const QString& text) {
    return termTest(text, {u"weekend"_qs});
}

bool BaseDatePeriodParser::IsFortnight(const QString& text) {
    return termTest(text, {u"fortnight"_qs, u"fourtenight"_qs});
}

bool BaseDatePeriodParser::IsMonthOnly(const QString& text) {
    return termTest(text, {u"month"_qs});
}

bool BaseDatePeriodParser::IsYearOnly(const QString& text) {
    return termTest(text, {u"year"_qs}) ||
           (trimmed(text).endsWith(u'y') && found(u"UnspecificEndOfRangeRegex", trimmed(text)));
}

DateTimeParseResult BaseDatePeriodParser::parseDateTime(const ExtractResult& er, const QDateTime& reference) const {
    std::shared_ptr<Result> value;
    if (er.type == u"daterange") {
        Result r = ParseBaseDatePeriod(er.text, reference);
        if (r.success) {
            StringMap future;
            StringMap past;
            if (r.mod == u"before" || r.mod == u"after") {
                const QString key = r.mod == u"before" ? u"endDate"_qs : u"startDate"_qs;
                future.set(key, DateTimeFormatUtil::formatDate(r.futureDate()));
                past.set(key, DateTimeFormatUtil::formatDate(r.pastDate()));
            } else if (std::holds_alternative<DateTimeRange>(r.futureValue) &&
                       std::holds_alternative<DateTimeRange>(r.pastValue)) {
                const auto& [fb, fe] = std::get<DateTimeRange>(r.futureValue);
                const auto& [pb, pe] = std::get<DateTimeRange>(r.pastValue);
                future.set(u"startDate"_qs, DateTimeFormatUtil::formatDate(fb));
                future.set(u"endDate"_qs, DateTimeFormatUtil::formatDate(fe));
                past.set(u"startDate"_qs, DateTimeFormatUtil::formatDate(pb));
                past.set(u"endDate"_qs, DateTimeFormatUtil::formatDate(pe));
            }
            r.futureResolution = future;
            r.pastResolution = past;
            value = std::make_shared<Result>(std::move(r));
        }
    }
    DateTimeParseResult pr = makeParseResult(er, std::move(value));
    pr.metadata = er.metadata;
    return pr;
}

Result BaseDatePeriodParser::ParseBaseDatePeriod(const QString& text, const QDateTime& reference) const {
    using Case = Result (BaseDatePeriodParser::*)(const QString&, const QDateTime&) const;
    Result r;
    for (Case c : {&BaseDatePeriodParser::ParseMonthWithYear, &BaseDatePeriodParser::ParseSimpleCases,
                   &BaseDatePeriodParser::ParseOneWordPeriod, &BaseDatePeriodParser::MergeTwoTimePoints,
                   &BaseDatePeriodParser::ParseDuration}) {
        r = (this->*c)(text, reference);
        if (r.success) {
            break;
        }
    }
    return r;
}

Result BaseDatePeriodParser::ParseMonthWithYear(const QString& text, const QDateTime& reference) const {
    auto m = RegExpComposer::matchExact(datePattern(u"MonthWithYear"), text);
    if (!m) {
        m = RegExpComposer::matchExact(datePattern(u"MonthNumWithYear"), text);
    }
    if (!m) {
        return {};
    }
    std::optional<int> month;
    if (m->getGroup(u"month"_qs).success()) {
        month = mapped(EnglishDateTimeMaps::MonthOfYear(), m->groupValue(u"month"_qs));
    } else {
        const QString cardinal = m->groupValue(u"cardinal"_qs);
        month = cardinal == u"last" ? std::optional<int>(12) : mapped(EnglishDateTimeMaps::CardinalMap(), cardinal);
    }
    if (!month) {
        return {};  // a matched word outside its vocabulary fails this case only
    }
    int year = parts_.dateExtractor.getYearFromText(*m);
    if (year == DateTimeConstants::UnsetValue) {
        const int swift = GetSwiftYear(m->groupValue(u"order"_qs));
        if (swift < -1) {
            return {};
        }
        year = reference.date().year() + swift;
    }
    const QDateTime begin = createSafeDate(year, *month, 1);
    const QDateTime next = AddMonths(begin, 1);
    const QDateTime end = inclusiveEndPeriod() ? AddDays(next, -1) : next;
    return rangeResult(DateTimeFormatUtil::luisDateFromComponents(year, *month), begin, end);
}

Result BaseDatePeriodParser::ParseSimpleCases(const QString& text, const QDateTime& reference) const {
    logFine("BaseDatePeriodParser", [&] {
        return QStringLiteral("Parsing simple cases from \"%1\" (reference: %2)").arg(text, reference.toString(Qt::ISODate));
    });
    std::optional<NlpMatch> m;
    for (const char16_t* name : {u"MonthFrontBetweenRegex", u"BetweenRegex", u"MonthFrontSimpleCasesRegex", u"SimpleCasesRegex"}) {
        m = RegExpComposer::matchExact(datePattern(name), text);
        if (m) {
            break;
        }
    }
    if (!m) {
        return {};
    }
    const NlpMatchGroup days = m->getGroup(u"day"_qs);
    const NlpMatchGroup ordinals = m->getGroup(u"ordinal"_qs);
    if (days.captures.size() < 2) {
        return {};
    }
    auto dayOf = [&](const Capture& day, const Capture* ordinal) -> std::optional<int> {
        if (ordinal && ordinal->value == day.value) {
            const ParseResult number = parts_.numberParser.parse(
                ExtractResult{ordinal->index, ordinal->length, u"builtin.num.ordinal"_qs, ordinal->value, {}, {}});
            return number.value ? std::optional<int>(static_cast<int>(*number.value)) : std::nullopt;
        }
        return mapped(EnglishDateTimeMaps::DayOfMonth(), day.value);
    };
    const Capture* firstOrdinal = ordinals.captures.empty() ? nullptr : &ordinals.captures.front();
    const Capture* lastOrdinal = ordinals.captures.empty() ? nullptr : &ordinals.captures.back();
    const auto beginDay = dayOf(days.captures.front(), firstOrdinal);
    const auto endDay = dayOf(days.captures[1], lastOrdinal);
    if (!beginDay || !endDay) {
        return {};
    }
    int year = parts_.dateExtractor.getYearFromText(*m);
    bool noYear = false;
    if (year == DateTimeConstants::UnsetValue) {
        year = reference.date().year();
        noYear = true;
    }
    int month = reference.date().month();
    if (m->getGroup(u"month"_qs).success()) {
        const auto named = mapped(EnglishDateTimeMaps::MonthOfYear(), m->groupValue(u"month"_qs));
        if (!named) {
            return {};
        }
        month = *named;
    } else {
        const QString relmonth = trimmed(m->groupValue(u"relmonth"_qs));
        const int swift = GetSwiftDayOrMonth(relmonth);
        if (swift == -1) {
            month = month == 1 ? 12 : month - 1;
            year = month == 12 ? year - 1 : year;
        } else if (swift == 1) {
            month = month == 12 ? 1 : month + 1;
            year = month == 1 ? year + 1 : year;
        }
        if (relmonth.startsWith(u"this") || relmonth.startsWith(u"next")) {
            noYear = false;
        }
    }
    const int timexYear = noYear ? -1 : year;
    Result r;
    r.timex = u'(' + DateTimeFormatUtil::luisDateFromComponents(timexYear, month, *beginDay) + u',' +
              DateTimeFormatUtil::luisDateFromComponents(timexYear, month, *endDay) + u",P"_qs +
              QString::number(*endDay - *beginDay) + u"D)"_qs;
    const auto begin = DateContext::GenerateDates(noYear, reference, year, month, *beginDay);
    const auto end = DateContext::GenerateDates(noYear, reference, year, month, *endDay);
    r.futureValue = DateTimeRange{begin.first, end.first};
    r.pastValue = DateTimeRange{begin.second, end.second};
    r.success = true;
    return r;
}

Result BaseDatePeriodParser::ParseOneWordPeriod(const QString& text, const QDateTime& reference) const {
    const int y = reference.date().year();
    const int m = reference.date().month();
    QString t = trimmed(text);
    Result r;
    bool referencePeriod = false;
    auto match = RegExpComposer::matchExact(datePattern(u"OneWordPeriodRegex"), t);
    if (!match) {
        match = RegExpComposer::matchExact(datePattern(u"LaterEarlyPeriodRegex"), t);
    }
    if (!match) {
        match = RegExpComposer::matchExact(datePattern(u"ReferenceDatePeriodRegex"), t);
        if (match) {
            r.mod = u"ref_undef"_qs;
            referencePeriod = true;
        }
    }
    if (!match) {
        return {};
    }
    bool early = false;
    bool mid = false;
    bool late = false;
    if (match->getGroup(u"EarlyPrefix"_qs).success()) {
        t = match->groupValue(u"suffix"_qs);
        r.mod = u"start"_qs;
        early = true;
    } else if (match->getGroup(u"LatePrefix"_qs).success()) {
        t = match->groupValue(u"suffix"_qs);
        r.mod = u"end"_qs;
        late = true;
    } else if (match->getGroup(u"MidPrefix"_qs).success()) {
        t = match->groupValue(u"suffix"_qs);
        r.mod = u"mid"_qs;
        mid = true;
    }
    const bool hasMonth = match->getGroup(u"month"_qs).success();
    int swift = hasMonth ? GetSwiftYear(t) : GetSwiftDayOrMonth(t);
    if (found(u"UnspecificEndOfRangeRegex", match->value)) {
        r.mod = u"end"_qs;
        t = match->value;
        late = true;
    }
    bool earlier = false;
    bool later = false;
    if (match->getGroup(u"RelEarly"_qs).success()) {
        earlier = true;
        if (swift == 0) r.mod.clear();
    } else if (match->getGroup(u"RelLate"_qs).success()) {
        later = true;
        if (swift == 0) r.mod.clear();
    }
    if (t == u"year to date") {
        r.timex = DateTimeFormatUtil::pad4(y);
        r.futureValue = r.pastValue = DateTimeRange{createSafeDate(y, 1, 1), reference};
        r.success = true;
        return r;
    }
    if (t == u"month to date") {
        r.timex = DateTimeFormatUtil::pad4(y) + u'-' + DateTimeFormatUtil::pad2(m);
        r.futureValue = r.pastValue = DateTimeRange{createSafeDate(y, m, 1), reference};
        r.success = true;
        return r;
    }
    if (match->getGroup(u"toDate"_qs).success()) {
        r.timex = u"PRESENT_REF"_qs;
        r.futureValue = r.pastValue = reference;
        r.mod = u"before"_qs;
        r.success = true;
        return r;
    }
    int month = m;
    int futureYear = y;
    int pastYear = y;
    if (hasMonth) {
        swift = GetSwiftYear(t);
        const auto named = mapped(EnglishDateTimeMaps::MonthOfYear(), match->groupValue(u"month"_qs));
        if (!named) {
            return {};
        }
        month = *named;
        if (swift >= -1) {
            r.timex = DateTimeFormatUtil::pad4(y + swift) + u'-' + DateTimeFormatUtil::pad2(month);
            futureYear = pastYear = y + swift;
        } else {
            r.timex = u"XXXX-"_qs + DateTimeFormatUtil::pad2(month);
            futureYear = month < m ? y + 1 : y;
            pastYear = month >= m ? y - 1 : y;
        }
    } else {
        swift = GetSwiftDayOrMonth(t);
        const bool business = match->getGroup(u"business"_qs).success();
        const bool fortnight = IsFortnight(t);
        if (business || IsWeekOnly(t) || fortnight) {
            const qint64 beginShift = fortnight ? 14 * swift : 7 * swift;
            const qint64 endShift = fortnight ? 14 * swift + 7 : 7 * swift;
            const QDateTime monday = AddDays(dateOf(This(reference, kMonday)), beginShift);
            QDateTime begin = monday;
            QDateTime end = exclusiveEnd(AddDays(dateOf(This(reference, business ? kFriday : kSunday)), endShift));
            if (early) {
                end = exclusiveEnd(AddDays(dateOf(This(reference, kWednesday)), endShift));
            } else if (mid) {
                begin = AddDays(dateOf(This(reference, kTuesday)), beginShift);
                end = exclusiveEnd(AddDays(dateOf(This(reference, kFriday)), endShift));
            } else if (late) {
                begin = AddDays(dateOf(This(reference, kThursday)), beginShift);
            }
            if (earlier && swift == 0 && end > reference) {
                end = reference;
            } else if (later && swift == 0 && begin < reference) {
                begin = reference;
            }
            if (fortnight) {
                r.timex = TimexUtility::GenerateDatePeriodTimex(begin, end, DatePeriodTimexType::ByFortnight);
            } else {
                r.timex = referencePeriod ? u"XXXX-WXX"_qs : TimexUtility::generateWeekTimex(monday);
            }
            if (late && swift != 0) {
                r.mod = u"end"_qs;
            }
            r.futureValue = r.pastValue = DateTimeRange{begin, end};
            r.success = true;
            return r;
        }
        if (IsWeekend(t)) {
            const QDateTime begin = AddDays(dateOf(This(reference, kSaturday)), 7 * swift);
            const QDateTime end = exclusiveEnd(AddDays(dateOf(This(reference, kSunday)), 7 * swift));
            r.timex = referencePeriod ? u"XXXX-WXX-WE"_qs : TimexUtility::GenerateWeekendTimex(begin);
            r.futureValue = r.pastValue = DateTimeRange{begin, end};
            r.success = true;
            return r;
        }
        if (IsMonthOnly(t)) {
            const QDateTime d = AddMonths(reference, swift);
            r.timex = referencePeriod ? u"XXXX-XX"_qs : TimexUtility::GenerateMonthTimex(d);
            month = d.date().month();
            futureYear = pastYear = d.date().year();
        } else if (IsYearOnly(t)) {
            QDateTime d = AddYears(reference, swift);
            const int year = d.date().year();
            const NlpMatchGroup special = match->getGroup(u"special"_qs);
            if (special.success()) {
                const QString word = special.value.toLower();
                const QString prefix = word == u"fiscal" || word == u"fy" ? u"FY"_qs : u"SY"_qs;
                if (GetSwiftYear(t) < -1) {
                    d = DateUtil::minValue();
                }
                r.timex = TimexUtility::GenerateYearTimex(d, prefix);
                r.success = true;
                return r;
            }
            QDateTime begin = createSafeDate(year, 1, 1);
            QDateTime end = exclusiveEnd(createSafeDate(year, 12, 31));
            if (early) {
                end = exclusiveEnd(createSafeDate(year, 6, 30));
            } else if (mid) {
                begin = createSafeDate(year, 4, 1);
                end = exclusiveEnd(createSafeDate(year, 9, 30));
            } else if (late) {
                begin = createSafeDate(year, 7, 1);
            }
            if (earlier && swift == 0 && end > reference) {
                end = reference;
            } else if (later && swift == 0 && begin < reference) {
                begin = reference;
            }
            r.timex = referencePeriod ? u"XXXX"_qs : TimexUtility::GenerateYearTimex(d);
            r.futureValue = r.pastValue = DateTimeRange{begin, end};
            r.success = true;
            return r;
        } else if (match->getGroup(u"FourDigitYear"_qs).success()) {
            const int year = match->groupValue(u"FourDigitYear"_qs).toInt();
            QDateTime begin = createSafeDate(year, 1, 1);
            QDateTime end = exclusiveEnd(createSafeDate(year, 12, 31));
            if (early) {
                end = exclusiveEnd(createSafeDate(year, 4, 30));
            } else if (mid) {
                begin = createSafeDate(year, 5, 1);
                end = exclusiveEnd(createSafeDate(year, 8, 31));
            } else if (late) {
                begin = createSafeDate(year, 9, 1);
            }
            r.timex = referencePeriod ? u"XXXX"_qs : TimexUtility::GenerateYearTimex(begin);
            r.futureValue = r.pastValue = DateTimeRange{begin, end};
            r.success = true;
            return r;
        }
    }
    auto monthRange = [&](int year) {
        QDateTime begin = createSafeDate(year, month, 1);
        QDateTime end = exclusiveEnd(createSafeDate(year, month, DateUtil::daysInMonth(year, month)));
        if (early) {
            end = exclusiveEnd(createSafeDate(year, month, 15));
        } else if (mid) {
            begin = createSafeDate(year, month, 10);
            end = exclusiveEnd(createSafeDate(year, month, 20));
        } else if (late) {
            begin = createSafeDate(year, month, 16);
        }
        return DateTimeRange{begin, end};
    };
    DateTimeRange future = monthRange(futureYear);
    DateTimeRange past = monthRange(pastYear);
    if (earlier && future.second == past.second) {
        if (future.second > reference) {
            future.second = past.second = reference;
        }
    } else if (later && future.first == past.first) {
        if (future.first < reference) {
            future.first = past.first = reference;
        }
    }
    r.futureValue = future;
    r.pastValue = past;
    r.success = true;
    return r;
}

Result BaseDatePeriodParser::MergeTwoTimePoints(const QString& text, const QDateTime& reference) const {
    ExtractResults ers = parts_.dateExtractor.extractDateTime(text, reference);
    DateTimeParseResult first;
    DateTimeParseResult second;
    if (ers.size() < 2) {
        ExtractResults prefixed = parts_.dateExtractor.extractDateTime(u"on "_qs + text, reference);
        if (prefixed.size() >= 2) {
            ers = prefixed;
            for (size_t i = 0; i < 2; ++i) {
                ers[i].start -= 3;
            }
        } else {
            auto now = RegExpComposer::firstMatch(datePattern(u"NowRegex"), text);
            if (!now || ers.empty()) {
                return {};
            }
            const QDateTime date = dateOf(reference);
            DateTimeParseResult nowResult;
            nowResult.start = now->index;
            nowResult.length = now->length;
            nowResult.text = now->value;
            nowResult.type = u"date"_qs;
            nowResult.timexStr = DateTimeFormatUtil::luisDateFromDateTime(date);
            auto value = std::make_shared<Result>();
            value->timex = nowResult.timexStr;
            value->futureValue = value->pastValue = date;
            nowResult.value = value;
            DateTimeParseResult pr = parts_.dateParser.parseDateTime(ers[0], reference);
            if (!pr.value) {
                return {};
            }
            first = pr.start < nowResult.start ? pr : nowResult;
            second = pr.start < nowResult.start ? nowResult : pr;
        }
    }
    if (!first.value) {
        if (ers.size() < 2) {
            return {};
        }
        if (auto next = RegExpComposer::firstMatch(datePattern(u"NextPrefixRegex"), ers[0].text);
            next && !datePattern(u"NextPrefixRegex").hasMatch(ers[1].text)) {
            ers[1].text = next->value + u' ' + ers[1].text;
        }
        if (auto week = RegExpComposer::firstMatch(datePattern(u"WeekWithWeekDayRangeRegex"), text);
            week && week->getGroup(u"week"_qs).success()) {
            const QString w = week->groupValue(u"week"_qs);
            for (size_t i = 0; i < 2; ++i) {
                if (!ers[i].text.contains(w)) {
                    ers[i].text = w + u' ' + ers[i].text;
                }
            }
        }
        first = parts_.dateParser.parseDateTime(ers[0], reference);
        second = parts_.dateParser.parseDateTime(ers[1], reference);
        if (!first.value || !second.value) {
            return {};
        }
    }
    QDateTime futureBegin = first.value->futureDate();
    const QDateTime futureEnd = second.value->futureDate();
    const QDateTime pastBegin = first.value->pastDate();
    QDateTime pastEnd = second.value->pastDate();
    if (futureBegin > futureEnd) {
        futureBegin = pastBegin;
    }
    if (pastEnd < pastBegin) {
        pastEnd = futureEnd;
    }
    Result r;
    auto timexOf = [&](const QDateTime& b, const QDateTime& e) {
        return u'(' + first.timexStr + u',' + second.timexStr + u",P"_qs + QString::number(b.daysTo(e)) + u"D)"_qs;
    };
    r.timex = timexOf(futureBegin, futureEnd);
    if (first.timexStr.startsWith(u"XXXX") && futureBegin <= createSafeDate(futureBegin.date().year(), 2, 28) &&
        futureEnd >= createSafeDate(futureBegin.date().year(), 3, 1)) {
        r.comment = u"doubleTimex"_qs;
        r.timex = TimexUtility::MergeTimexAlternatives(r.timex, timexOf(pastBegin, pastEnd));
    }
    r.subDateTimeEntities = {first, second};
    r.futureValue = DateTimeRange{futureBegin, futureEnd};
    r.pastValue = DateTimeRange{pastBegin, pastEnd};
    r.success = true;
    return r;
}

Result BaseDatePeriodParser::ParseDuration(const QString& text, const QDateTime& reference) const {
    QDateTime begin = reference;
    QDateTime end = reference;
    QString timexPart;
    const ExtractResults durations = parts_.durationExtractor.extractDateTime(text, reference);
    std::vector<DateTimeParseResult> subs;
    auto finish = [&] {
        Result r = rangeResult(u'(' + DateTimeFormatUtil::luisDateFromDateTime(begin) + u',' +
                                   DateTimeFormatUtil::luisDateFromDateTime(end) + u',' + timexPart + u')',
                               begin, end);
        r.subDateTimeEntities = subs;
        return r;
    };
    if (!durations.empty()) {
        DateTimeParseResult pr = parts_.durationParser.parseDateTime(durations.front(), reference);
        const QString before = trimmed(QStringView(text).left(pr.start));
        const QString after = trimmed(QStringView(text).mid(pr.start + pr.length));
        if (pr.value) {
            const QString d = pr.value->timex;
            if (d.isEmpty()) {
                return {};
            }
            QString mod;
            if (found(u"PreviousPrefixRegex", before) || found(u"PreviousPrefixRegex", after)) {
                begin = DurationParsingUtil::shiftDateTime(d, reference, false);
                mod = u"before"_qs;
            }
            if (NlpRegExp::matchExact(datePattern(u"WithinNextPrefixRegex"), before, true) &&
                DurationParsingUtil::isDateDuration(d) && after.isEmpty()) {
                const QDateTime b = AddDays(reference, 1);
                const QDateTime e = DurationParsingUtil::shiftDateTime(d, b, true);
                begin = AddDays(b, -1);
                end = AddDays(e, -1);
                mod = u"after"_qs;
            }
            if (NlpRegExp::matchExact(datePattern(u"NextPrefixRegex"), before, true) ||
                found(u"FutureSuffixRegex", after)) {
                begin = AddDays(reference, 1);
                end = DurationParsingUtil::shiftDateTime(d, begin, true);
                mod = u"after"_qs;
            }
            if (!mod.isEmpty()) {
                pr.value->mod = mod;
            }
            subs.push_back(pr);
            timexPart = d;
        }
    }
    if (auto rest = RegExpComposer::firstMatch(datePattern(u"RestOfDateRegex"), text)) {
        // The rest of a unit ends on its last day, today included.
        const QString unit = EnglishDateTimeMaps::UnitMap().get(rest->groupValue(u"duration"_qs)).value_or(QString());
        QDateTime last;
        if (unit == u"W") {
            const int w = DateTimeExtensions::weekday(begin);
            last = AddDays(begin, 7 - w);
        } else if (unit == u"MON") {
            last = createSafeDate(begin.date().year(), begin.date().month(), DateUtil::daysInMonth(begin.date().year(), begin.date().month()));
        } else if (unit == u"Y") {
            last = createSafeDate(begin.date().year(), 12, 31);
        }
        if (last.isValid()) {
            const qint64 days = begin.date().daysTo(last.date()) + 1;
            timexPart = u'P' + QString::number(days) + u'D';
            const QDateTime lastDay = createSafeDate(last.date().year(), last.date().month(), last.date().day(),
                                                     begin.time().hour(), begin.time().minute(), begin.time().second());
            end = inclusiveEndPeriod() ? lastDay : AddDays(lastDay, 1);
            return finish();
        }
    }
    if (subs.empty() || begin == end) {
        return {};
    }
    if (inclusiveEndPeriod()) {
        end = AddDays(end, -1);
    }
    return finish();
}

}  // namespace nlp
