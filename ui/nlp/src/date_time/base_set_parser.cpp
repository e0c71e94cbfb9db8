/*
 * Resolves a span of type set to a timex string by trying a fixed series of readings, of which the
 * first success is final. A reading that does not fit returns an empty Result, and one that fits
 * passes its timex to ResolveSet. Apart from the plain unit words, the readings use the extractor
 * and parser pairs in parts_ and take the timex from the inner duration, date or time. A pair that
 * lacks the extractor or parser a reading requires makes that reading fail or move on to its next
 * pair.
 */
#include "ui/nlp/src/date_time/base_set_parser.h"

#include "ui/nlp/src/date_time/base_time_extractor.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/english/english_date_time_maps.h"
#include "ui/nlp/src/date_time/timex_utility.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

namespace nlp {

namespace {

// A word missing from the map gives an empty string, which the caller treats as no result.
QString unitCode(const char16_t* word) {
    return EnglishDateTimeMaps::UnitMap().get(QString::fromUtf16(word)).value_or(QString());
}

// The single result of the extractor over the text, when it spans all of it.
std::optional<ExtractResult> wholeResult(const DateTimeExtractor& extractor, const QString& text, const QDateTime& reference) {
    const ExtractResults found = extractor.extractDateTime(text, reference);
    if (found.size() == 1 && found.front().start == 0 && found.front().length == text.size()) {
        return found.front();
    }
    return std::nullopt;
}

}  // namespace

// Past and future get the same text, since a repetition is not resolved to a particular date:
// "P1W" gives "Set: P1W" for both.
BaseSetParser::Result BaseSetParser::ResolveSet(Result result, const QString& timex) const {
    result.success = true;
    result.timex = timex;
    result.futureValue = u"Set: "_qs + timex;
    result.pastValue = u"Set: "_qs + timex;
    return result;
}

// A result of another type, or one that no reading fits, comes back with a null value.
DateTimeParseResult BaseSetParser::parseDateTime(const ExtractResult& er, const QDateTime& reference) const {
    std::shared_ptr<Result> value;
    if (er.type == u"set") {
        const QString& text = er.text;
        Result r = ParseEachUnit(text);
        if (!r.success) r = ParseEachDuration(text, reference);
        if (!r.success) r = ParserTimeEveryday(text, reference);
        // The combined kinds are tried before the plain date and time, so that a span holding both
        // is not first read as only one of them.
        for (const Pair* pair : {&parts_.dateTimePeriod, &parts_.datePeriod, &parts_.timePeriod, &parts_.dateTime,
                                 &parts_.date, &parts_.time}) {
            if (r.success) {
                break;
            }
            r = ParseEach(*pair, text, reference);
        }
        if (!r.success) r = ParserDayEveryweek(text, reference);
        if (!r.success) r = ParserSingleNumberMonth(text, reference);
        if (r.success) {
            // The tasks mode has no resolution of its own for a repetition: the expression is an
            // unsupported form, which the model leaves out, rather than a result without values
            // that would end the whole recognition.
            if (options_.match(DateTimeOptions::TasksMode)) {
                throw UnimplementedError("resolving a repetition in the tasks mode is not provided");
            }
            StringMap future;
            // std::get throws if the variant holds another type, so a successful reading has to go
            // through ResolveSet, which stores a QString.
            future.set(u"set"_qs, std::get<QString>(r.futureValue));
            r.futureResolution = future;
            r.pastResolution = future;
            value = std::make_shared<Result>(std::move(r));
        }
    }
    return makeParseResult(er, std::move(value));
}

// Takes unit and amount from the first kind whose pattern fits and passes them on with a
// multiplier of 2, 0.5 or 1. A text that fits no kind gives nullopt.
std::optional<QString> BaseSetParser::GetMatchedDailyTimex(const QString& input) {
    const QString t = trimmed(input);
    double multiplier = 1;
    if (datePatternFound(u"DoubleMultiplierRegex", t)) {
        multiplier = 2;
    } else if (datePatternFound(u"HalfMultiplierRegex", t)) {
        multiplier = 0.5;
    }
    struct Kind {
        const char16_t* pattern;
        const char16_t* unitWord;
        double amount;
    };
    // The first fitting row wins, so a narrower pattern must stand before a wider one that would
    // accept the same text. A fortnight counts as two weeks and a quarter as three months.
    static const Kind kinds[] = {
        {u"WeekDayTypeRegex", u"weekday", 1}, {u"DayTypeRegex", u"day", 1},       {u"WeekTypeRegex", u"week", 1},
        {u"WeekendTypeRegex", u"weekend", 1}, {u"FortNightRegex", u"week", 2},    {u"MonthTypeRegex", u"m", 1},
        {u"QuarterTypeRegex", u"m", 3},       {u"YearTypeRegex", u"y", 1},
    };
    for (const Kind& k : kinds) {
        if (datePatternFound(k.pattern, t)) {
            const QString unit = unitCode(k.unitWord);
            if (unit.isEmpty()) {
                return std::nullopt;
            }
            return TimexUtility::GenerateSetTimex(unit, k.amount, multiplier);
        }
    }
    return std::nullopt;
}

BaseSetParser::Result BaseSetParser::ParseEachUnit(const QString& text) const {
    std::optional<QString> timex;
    if (datePatternFound(u"PeriodicRegex", text)) {
        timex = GetMatchedDailyTimex(text);
    } else {
        // The unit pattern must cover the whole text, so a span with further words, such as a
        // time, is left to the later readings.
        auto m = RegExpComposer::matchExact(datePattern<u"EachUnitRegex">(), text);
        if (!m) {
            return {};
        }
        QString unit = m->groupValue(u"unit"_qs);
        if (unit.isEmpty()) {
            unit = m->groupValue(u"specialUnit"_qs);
        }
        if (unit.isEmpty() || !EnglishDateTimeMaps::UnitMap().contains(unit)) {
            return {};
        }
        timex = GetMatchedDailyTimex(unit);
        // The group marks every second occurrence, so the interval is doubled by rewriting the
        // digit: "P1W" becomes "P2W".
        if (timex && m->getGroup(u"other"_qs).success()) {
            timex->replace(u'1', u'2');
        }
    }
    if (!timex) {
        return {};
    }
    return ResolveSet({}, *timex);
}

// Accepts the text only if it holds exactly one duration, with the repetition prefix before it and
// nothing but blanks after it. The timex of the duration then serves as that of the set.
BaseSetParser::Result BaseSetParser::ParseEachDuration(const QString& text, const QDateTime& reference) const {
    if (!parts_.duration.extractor || !parts_.duration.parser) {
        return {};
    }
    const ExtractResults durations = parts_.duration.extractor->extractDateTime(text, reference);
    if (durations.size() != 1 || !isBlank(QStringView(text).mid(durations.front().end()))) {
        return {};
    }
    if (!datePatternFound(u"EachPrefixRegex", text.left(durations.front().start))) {
        return {};
    }
    const DateTimeParseResult pr = parts_.duration.parser->parseDateTime(durations.front(), reference);
    if (!pr.value || pr.timexStr.isEmpty()) {
        return {};  // a repetition without a timex is not resolved ("every 3 weekdays")
    }
    return ResolveSet({}, pr.timexStr);
}

// Moves on to time periods only if the time pair is incomplete or does not find exactly one
// result. Once a single result is found, a missing day repetition or an empty timex ends this
// reading.
BaseSetParser::Result BaseSetParser::ParserTimeEveryday(const QString& text, const QDateTime& reference) const {
    for (const Pair* pair : {&parts_.time, &parts_.timePeriod}) {
        if (!pair->extractor || !pair->parser) {
            continue;
        }
        const ExtractResults found = pair->extractor->extractDateTime(text, reference);
        if (found.size() != 1) {
            continue;
        }
        // The time is taken out first, so the day pattern is tested only on the remaining words.
        const QString rest = QString(text).remove(found.front().text);
        if (!datePattern<u"EachDayRegex">().hasMatch(rest)) {
            return {};
        }
        const DateTimeParseResult pr = pair->parser->parseDateTime(found.front(), reference);
        if (pr.timexStr.isEmpty()) {
            return {};
        }
        return ResolveSet({}, pr.timexStr);
    }
    return {};
}

// Strips the repetition from the text and requires the extractor to find one result that spans all
// that is left. Leftover words make the reading fail, so they are not silently ignored.
BaseSetParser::Result BaseSetParser::ParseEach(const Pair& pair, const QString& text, const QDateTime& reference) const {
    if (!pair.extractor || !pair.parser) {
        return {};
    }
    std::optional<ExtractResult> single;
    if (auto m = RegExpComposer::firstMatch(datePattern<u"SetEachRegex">(), text)) {
        single = wholeResult(*pair.extractor, QString(text).remove(m->index, m->length), reference);
    }
    // The weekday form is tried as well and takes precedence if both give a result. Its match is
    // replaced by the bare weekday, as "mondays" by "monday".
    if (auto m = RegExpComposer::firstMatch(datePattern<u"SetWeekDayRegex">(), text)) {
        const QString replaced = QString(text).replace(m->index, m->length, m->groupValue(u"weekday"_qs));
        if (auto second = wholeResult(*pair.extractor, replaced, reference)) {
            single = second;
        }
    }
    // In the tasks mode this reading fails for every pair, so the span goes on to
    // ParserDayEveryweek.
    if (!single || options_.match(DateTimeOptions::TasksMode)) {
        return {};
    }
    const DateTimeParseResult pr = pair.parser->parseDateTime(*single, reference);
    if (pr.timexStr.isEmpty()) {
        return {};
    }
    return ResolveSet({}, pr.timexStr);
}

// Combines one date with an optional time by joining their timexes: "XXXX-WXX-1" and "T17" give
// "XXXX-WXX-1T17".
BaseSetParser::Result BaseSetParser::ParserDayEveryweek(const QString& text, const QDateTime& reference) const {
    if (!parts_.date.extractor || !parts_.date.parser) {
        return {};
    }
    const ExtractResults dates = parts_.date.extractor->extractDateTime(text, reference);
    if (dates.size() != 1) {
        return {};
    }
    const QString rest = QString(text).remove(dates.front().text);
    // Times are searched in the text without the date, so that digits of the date are not read as
    // a time. Without a time extractor the list is empty and the date alone supplies the timex.
    ExtractResults times = parts_.time.extractor ? parts_.time.extractor->extractDateTime(rest, reference) : ExtractResults{};
    // A time range found instead of a time adds nothing: only times give a time timex here.
    if (!datePatternFound(u"EachUnitRegex", rest) && !datePatternFound(u"PeriodicRegex", text)) {
        return {};
    }
    QString timex = parts_.date.parser->parseDateTime(dates.front(), reference).timexStr;
    if (!times.empty() && parts_.time.parser) {
        timex += parts_.time.parser->parseDateTime(times.front(), reference).timexStr;
    }
    if (timex.isEmpty()) {
        return {};
    }
    return ResolveSet({}, timex);
}

// Reads a day that recurs each month. With "this" in place of the repetition word, the date pair
// can resolve one concrete date, of which only the day is kept.
BaseSetParser::Result BaseSetParser::ParserSingleNumberMonth(const QString& text, const QDateTime& reference) const {
    if (!parts_.date.extractor || !parts_.date.parser) {
        return {};
    }
    auto m = RegExpComposer::firstMatch(datePattern<u"SetEachRegex">(), text);
    if (!m) {
        return {};
    }
    // Only the trimmed word is replaced, so the blanks around it still separate "this" from what
    // follows.
    const QString replaced = QString(text).replace(trimmed(m->value), u"this"_qs);
    auto single = wholeResult(*parts_.date.extractor, replaced, reference);
    if (!single || (!datePatternFound(u"EachUnitRegex", text) && !datePatternFound(u"PeriodicRegex", text))) {
        return {};
    }
    if (options_.match(DateTimeOptions::TasksMode)) {
        return {};
    }
    const QString dateTimex = parts_.date.parser->parseDateTime(*single, reference).timexStr;
    // A shorter timex cannot contain the eight characters of year, month and dashes that are cut
    // off below.
    if (dateTimex.size() < 8) {
        return {};
    }
    // Replaces year and month by placeholders and keeps the rest: "2024-05-15" gives "XXXX-XX-15".
    return ResolveSet({}, u"XXXX-XX-"_qs + dateTimex.mid(8));
}

}  // namespace nlp
