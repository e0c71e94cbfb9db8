/*
 * Resolves a duration text to a timex and a number of seconds by trying readings from the most to
 * the least specific. A compound of several durations is tried first, then one amount with its
 * unit, then a unit without a number. The compound reading extracts the parts, sends each back
 * through parseDateTime and adds up the seconds, so single durations are resolved by the same code
 * in both cases. A reading that fails returns a result without success, which lets the next one
 * try. Past and future values are equal, as a duration does not depend on the reference date.
 */
#include "ui/nlp/src/duration/base_duration_parser.h"

#include "ui/nlp/src/date_time/date_time_format_util.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/english/english_date_time_maps.h"
#include "ui/nlp/src/numbers/number_extractors.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

#include <cmath>
#include <map>

namespace nlp {

namespace {

// The unit code "M" means minutes, while months have the code "MON". The flag matters to the
// timex, where the T tells PT5M, five minutes, from P5M, five months.
bool isLessThanDay(const QString& code) {
    return code == u"S" || code == u"M" || code == u"H";
}

// A result for n of the unit word, or a failure when the maps lack the word.
DateTimeResolutionResult fromUnit(const QString& unitWord, double n) {
    DateTimeResolutionResult r;
    const auto code = EnglishDateTimeMaps::UnitMap().get(unitWord);
    const auto seconds = lookup(EnglishDateTimeMaps::UnitValueMap(), unitWord);
    if (!code || !seconds) {
        return r;
    }
    r.timex = TimexUtility::generateDurationTimex(*code, isLessThanDay(*code), n);
    // Stored as double on purpose: parseDateTime and the merge read it with std::get<double>,
    // which throws for another type. With 3600 seconds for the unit, an amount of 2.5 gives 9000.
    r.futureValue = r.pastValue = n * static_cast<double>(*seconds);
    r.success = true;
    return r;
}

// "business days" and the like: whole days counted as business days.
DateTimeResolutionResult businessDays(const QString& unitWord, double n) {
    DateTimeResolutionResult r;
    const QStringList words = unitWord.split(u' ');
    if (words.size() < 2) {
        return r;
    }
    // The second word carries the unit, and its seconds are those of the plain unit, so no
    // weekends are added to the length.
    const auto seconds = lookup(EnglishDateTimeMaps::UnitValueMap(), words[1]);
    if (!seconds) {
        return r;
    }
    // Rounds halves away from zero, so 2.5 becomes 3. The timex and the seconds both use the
    // rounded number and cannot disagree.
    const double days = std::round(n);
    r.timex = TimexUtility::generateDurationTimex(u"BD"_qs, false, days);
    r.futureValue = r.pastValue = days * static_cast<double>(*seconds);
    r.success = true;
    return r;
}

}  // namespace

BaseDurationParser::BaseDurationParser(const BaseNumberParser& numberParser) : numberParser_(numberParser) {}

DateTimeParseResult BaseDurationParser::parseDateTime(const ExtractResult& er, const QDateTime& reference) const {
    std::shared_ptr<DateTimeResolutionResult> value;
    if (er.type == u"duration") {
        const QString text = lowerCase(er.text);
        // Has to come first: the readings after it look for one amount and one unit, and could
        // settle a compound by a single part of it.
        DateTimeResolutionResult r = parseMergedDuration(text, reference);
        if (!r.success) {
            r = parseNumberWithUnit(text);
        }
        if (!r.success) {
            r = parseImplicitDuration(text);
        }
        if (r.success) {
            const QString seconds = formatNumber(std::get<double>(r.futureValue));
            r.futureResolution = StringMap{};
            r.futureResolution->set(u"duration"_qs, seconds);
            r.pastResolution = r.futureResolution;
            // The data field also carries the multipleDuration tags, which must not become a
            // modifier. An empty optional compares unequal to both words, so the dereference needs
            // no further test.
            if (er.data == u"more" || er.data == u"less") {
                r.mod = *er.data;
            }
            value = std::make_shared<DateTimeResolutionResult>(std::move(r));
        }
    }
    return makeParseResult(er, std::move(value));
}

// Gives the extra amount of an ending such as "and a half", or 0 when there is none or its word is
// unknown, so callers can add it without a test.
double BaseDurationParser::numberWithUnitAndSuffix(const QString& text) const {
    auto m = RegExpComposer::firstMatch(datePattern<u"SuffixAndRegex">(), text);
    if (!m) {
        return 0;
    }
    return EnglishDateTimeMaps::DoubleNumbers(lowerCase(m->groupValue(u"suffix_num"_qs))).value_or(0);
}

DateTimeResolutionResult BaseDurationParser::parseNumberSpaceUnit(const QString& text) const {
    const ExtractResults numbers = CardinalExtractor::getInstance().extract(text);
    // Two numbers mean that the text is not a single amount with a unit, and none leaves nothing
    // to count.
    if (numbers.size() != 1) {
        return {};
    }
    const ParseResult number = numberParser_.parse(numbers[0]);
    // Reading starts after the number, so a prefix such as "more than", which the extractor
    // includes in the text, does no harm.
    const QString rest = lowerCase(trimmed(QStringView(text).mid(numbers[0].end())));
    auto m = RegExpComposer::firstMatch(datePattern<u"DurationFollowedUnit">(), rest);
    if (!m) {
        return {};
    }
    const QString unit = lowerCase(m->groupValue(u"unit"_qs));
    const QString suffix = lowerCase(m->groupValue(u"suffix"_qs));
    const double n = number.value.value_or(0);
    DateTimeResolutionResult result;
    if (m->getGroup(u"business"_qs).success()) {
        result = businessDays(unit, n);
    }
    // A unit that is itself a key of the map replaces the business-day result. If neither branch
    // applies, the result stays a failure.
    if (EnglishDateTimeMaps::UnitMap().contains(unit)) {
        result = fromUnit(unit, n + numberWithUnitAndSuffix(suffix));
    }
    return result;
}

DateTimeResolutionResult BaseDurationParser::parseNumberCombinedUnit(const QString& text) const {
    auto m = RegExpComposer::firstMatch(datePattern<u"NumberCombinedWithDurationUnit">(), text);
    if (!m) {
        return {};
    }
    const double n = m->groupValue(u"num"_qs).toDouble() + numberWithUnitAndSuffix(text);
    const QString unit = lowerCase(m->groupValue(u"unit"_qs));
    const auto code = EnglishDateTimeMaps::UnitMap().get(unit);
    if (!code) {
        return {};
    }
    // Exactly 1000 years passes and 1001 fails, while 1001 days passes. The limit belongs to this
    // step; parseNumberSpaceUnit, which is tried earlier, has none.
    if (n > 1000 && (*code == u"Y" || *code == u"MON" || *code == u"W")) {
        return {};
    }
    return fromUnit(unit, n);
}

DateTimeResolutionResult BaseDurationParser::parseAnUnit(const QString& text) const {
    auto m = RegExpComposer::firstMatch(datePattern<u"AnUnitRegex">(), text);
    if (!m) {
        m = RegExpComposer::firstMatch(datePattern<u"HalfRegex">(), text);
    }
    if (!m) {
        return {};
    }
    // Half a unit counts 0.5 and a whole one 1, plus the suffix: a suffix worth 0.5 turns one hour
    // into 1.5 hours.
    const double n = (m->getGroup(u"half"_qs).success() ? 0.5 : 1.0) + numberWithUnitAndSuffix(text);
    const QString unit = lowerCase(m->groupValue(u"unit"_qs));
    if (EnglishDateTimeMaps::UnitMap().contains(unit)) {
        return fromUnit(unit, n);
    }
    if (m->getGroup(u"business"_qs).success()) {
        return businessDays(unit, n);
    }
    return {};
}

DateTimeResolutionResult BaseDurationParser::parseInexactNumberUnit(const QString& text) const {
    auto m = RegExpComposer::firstMatch(datePattern<u"InexactNumberUnitRegex">(), text);
    if (!m) {
        return {};
    }
    // A vague amount gets a fixed number: 2 when the NumTwoTerm group took part in the match,
    // otherwise 3.
    const double n = m->getGroup(u"NumTwoTerm"_qs).success() ? 2 : 3;
    return fromUnit(lowerCase(m->groupValue(u"unit"_qs)), n);
}

DateTimeResolutionResult BaseDurationParser::parseNumberWithUnit(const QString& text) const {
    // The first success wins, so the order decides how an ambiguous text is read. A step added
    // here needs the same signature, since the braced list must deduce one pointer type.
    for (auto step : {&BaseDurationParser::parseNumberSpaceUnit, &BaseDurationParser::parseNumberCombinedUnit,
                      &BaseDurationParser::parseAnUnit, &BaseDurationParser::parseInexactNumberUnit}) {
        DateTimeResolutionResult r = (this->*step)(text);
        if (r.success) {
            return r;
        }
    }
    return {};
}

DateTimeResolutionResult BaseDurationParser::resultFromRegex(const NlpRegex& regex, const QString& text,
                                                             double number) const {
    auto m = RegExpComposer::firstMatch(regex, text);
    if (!m) {
        return {};
    }
    return fromUnit(lowerCase(m->groupValue(u"unit"_qs)), number);
}

DateTimeResolutionResult BaseDurationParser::parseImplicitDuration(const QString& text) const {
    DateTimeResolutionResult r = resultFromRegex(datePattern<u"AllRegex">(), text, 1);
    if (!r.success) {
        r = resultFromRegex(datePattern<u"HalfRegex">(), text, 0.5);
    }
    if (!r.success) {
        // The last resort is a unit with no amount, counted as 1. This also resolves the leading
        // unit that parseMergedDuration adds to its parts.
        r = resultFromRegex(datePattern<u"DurationFollowedUnit">(), text, 1);
    }
    return r;
}

DateTimeResolutionResult BaseDurationParser::parseMergedDuration(const QString& text, const QDateTime& reference) const {
    ExtractResults parts = durationExtractor_.extractDateTime(text, reference);
    if (parts.empty()) {
        return {};
    }
    const bool allAfterStart =
        std::all_of(parts.begin(), parts.end(), [](const ExtractResult& r) { return r.start > 0; });
    if (allAfterStart) {
        // When no part begins the text, a bare unit at its very start is put in front as a part of
        // its own; otherwise the test for leading text below could reject the compound.
        if (auto m = RegExpComposer::firstMatch(datePattern<u"DurationFollowedUnit">(), text); m && m->index == 0) {
            parts.insert(parts.begin(), ExtractResult{m->index, m->length, u"duration"_qs, m->value, {}, {}});
        }
    }
    // Also ends the recursion: a part passed back through parseDateTime that yields one duration
    // or none stops here and goes to the simpler readings.
    if (parts.size() <= 1) {
        return {};
    }
    // Other words before the first part reject the merge: in "about 2 hours 30 minutes" the first
    // part starts at 6 and "about" remains. The test for a start above 0 keeps the length from
    // becoming -1.
    if (parts.front().start > 0 && !isBlank(QStringView(text).left(parts.front().start - 1))) {
        return {};
    }
    if (!isBlank(QStringView(text).mid(parts.back().end()))) {
        return {};
    }
    // Amounts per unit code, so that a unit named twice adds up ("2 hours 3 hours" is 5 hours).
    struct Part {
        QString code;
        double amount = 0;
        qint64 unitSeconds = 0;
    };
    std::vector<Part> byUnit;
    double total = 0;
    for (const ExtractResult& part : parts) {
        auto unitMatch = RegExpComposer::firstMatch(datePattern<u"DurationUnitRegex">(), part.text);
        if (!unitMatch) {
            return {};
        }
        const DateTimeParseResult parsed = parseDateTime(part, reference);
        if (!parsed.value) {
            return {};  // a part that does not resolve fails the whole merge
        }
        const QString unit = lowerCase(unitMatch->groupValue(u"unit"_qs));
        const auto code = EnglishDateTimeMaps::UnitMap().get(unit);
        const auto unitSeconds = lookup(EnglishDateTimeMaps::UnitValueMap(), unit);
        if (!code || !unitSeconds) {
            return {};
        }
        const double seconds = std::get<double>(parsed.value->futureValue);
        total += seconds;
        // Works the amount back from the seconds, which keeps fractions and suffixes: 5400 seconds
        // at 3600 per hour is 1.5.
        double amount = seconds / static_cast<double>(*unitSeconds);
        // Compares codes and not words, so different spellings of one unit share an entry.
        auto it = std::find_if(byUnit.begin(), byUnit.end(), [&](const Part& p) { return p.code == *code; });
        if (it == byUnit.end()) {
            byUnit.push_back(Part{*code, amount, *unitSeconds});
        } else {
            it->amount += amount;
        }
    }
    // Puts the largest unit first whatever the order in the text. For "30 minutes 2 hours" the
    // entries become 2 H and 30 M, for PT2H30M, and the total is 1800 + 7200 = 9000 seconds.
    std::stable_sort(byUnit.begin(), byUnit.end(),
                     [](const Part& a, const Part& b) { return a.unitSeconds > b.unitSeconds; });
    std::vector<QString> timexes;
    for (const Part& p : byUnit) {
        timexes.push_back(TimexUtility::generateDurationTimex(p.code, isLessThanDay(p.code), p.amount));
    }
    DateTimeResolutionResult r;
    r.timex = TimexUtility::generateCompoundDurationTimex(timexes);
    r.futureValue = r.pastValue = total;
    r.success = true;
    return r;
}

}  // namespace nlp
