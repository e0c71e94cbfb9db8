/*
 * Finds durations in a text and returns them as results, from left to right and without overlaps.
 * Several patterns produce candidate tokens, the token merge keeps one per stretch, neighbouring
 * durations are joined if the object was built for that, and finally a prefix for more or less is
 * drawn in. Each step works on the output of the one before, so their order matters. The results
 * carry tags in their data field: the kind of a joined duration, or the direction of the prefix,
 * which the duration parser reads as a modifier.
 */
#include "ui/nlp/src/duration/duration_extractor.h"

#include "ui/nlp/src/core/nlp_log.h"
#include "ui/nlp/src/core/clock.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/english/english_date_time_maps.h"
#include "ui/nlp/src/numbers/number_extractors.h"

namespace nlp {

namespace {

void appendMatches(std::vector<Token>& tokens, const NlpRegex& regex, const QString& text) {
    auto found = Token::getTokenFromRegex(regex, text);
    tokens.insert(tokens.end(), found.begin(), found.end());
}

// The unit word of a result, when it is a key of the unit map.
std::optional<QString> unitOf(const ExtractResult& r) {
    auto m = RegExpComposer::firstMatch(datePattern<u"DurationUnitRegex">(), r.text);
    if (!m) {
        return std::nullopt;
    }
    const QString unit = m->groupValue(u"unit"_qs);
    if (unit.isEmpty() || !EnglishDateTimeMaps::UnitMap().contains(unit)) {
        return std::nullopt;
    }
    return unit;
}

// The codes for hours, minutes and seconds count as time; others, and words without a code, count
// as date units.
bool isTimeUnit(const QString& unit) {
    const QString code = EnglishDateTimeMaps::UnitMap().get(unit).value_or(QString());
    return code == u"H" || code == u"M" || code == u"S";
}

qint64 unitValue(const QString& unit) {
    return lookup(EnglishDateTimeMaps::UnitValueMap(), unit).value_or(0);
}

}  // namespace

// Takes a callable so that the clock is read just when the log line needs it. The reference
// appears nowhere else, so it has no effect on what is found.
template <typename Reference>
ExtractResults DurationExtractor::extractAt(const QString& text, const Reference& reference) const {
    logFine("DurationExtractor", [&] {
        return QStringLiteral("Extracting date time from \"%1\", reference: %2").arg(text, reference().toString(Qt::ISODate));
    });
    std::vector<Token> tokens = numberWithUnit(text);
    // Needs the tokens found so far, as it extends them. The longer token starts at the same place
    // and wins the merge: for "2 hours and a half", 0-18 displaces 0-7.
    const auto withSuffix = numberWithUnitAndSuffix(text, tokens);
    tokens.insert(tokens.end(), withSuffix.begin(), withSuffix.end());
    const auto implicit = implicitDuration(text);
    tokens.insert(tokens.end(), implicit.begin(), implicit.end());
    ExtractResults results = Token::mergeAllTokens(std::move(tokens), text, u"duration"_qs);
    if (merge_) {
        results = mergeMultipleDuration(text, results);
    }
    // Must follow the joining, which writes its own tag into a joined result and would lose "more"
    // or "less".
    tagInequalityPrefix(text, results);
    logFine("DurationExtractor", [&] { return QStringLiteral("DurationExtractor found %1 results").arg(results.size()); });
    return results;
}

ExtractResults DurationExtractor::extractDateTime(const QString& text, const QDateTime& reference) const {
    return extractAt(text, [&] { return reference; });
}

ExtractResults DurationExtractor::extract(const QString& text) const {
    return extractAt(text, [] { return currentLocalTime(); });
}

std::vector<Token> DurationExtractor::numberWithUnit(const QString& text) const {
    std::vector<Token> tokens;
    for (const ExtractResult& n : CardinalExtractor::getInstance().extract(text)) {
        const QString after = text.mid(n.end());
        auto m = NlpRegExp::matchBegin(datePattern<u"DurationFollowedUnit">(), after);
        // The unit has to follow the number directly. Match offsets count from the end of the
        // number: a number ending at 1 and a unit match ending at 5 give a token ending at 6.
        if (m && m->start == 0) {
            tokens.push_back(Token{text, n.start, n.end() + m->end, std::nullopt});
        }
    }
    appendMatches(tokens, datePattern<u"NumberCombinedWithDurationUnit">(), text);
    appendMatches(tokens, datePattern<u"AnUnitRegex">(), text);
    appendMatches(tokens, datePattern<u"InexactNumberUnitRegex">(), text);
    return tokens;
}

std::vector<Token> DurationExtractor::numberWithUnitAndSuffix(const QString& text,
                                                              const std::vector<Token>& tokens) const {
    std::vector<Token> result;
    for (const Token& t : tokens) {
        // An end before the start counts as an empty token here, as it does in Token::length.
        const qsizetype end = std::max(t.end, t.start);
        auto m = NlpRegExp::matchBegin(datePattern<u"SuffixAndRegex">(), text.mid(end));
        if (m && m->start == 0) {
            result.push_back(Token{text, t.start, end + m->end, std::nullopt});
        }
    }
    return result;
}

std::vector<Token> DurationExtractor::implicitDuration(const QString& text) const {
    std::vector<Token> tokens;
    appendMatches(tokens, datePattern<u"AllRegex">(), text);
    appendMatches(tokens, datePattern<u"HalfRegex">(), text);
    appendMatches(tokens, datePattern<u"RelativeDurationUnitRegex">(), text);
    if (options_.match(DateTimeOptions::CalendarMode)) {
        appendMatches(tokens, datePattern<u"DuringRegex">(), text);
    }
    return tokens;
}

ExtractResults DurationExtractor::mergeMultipleDuration(const QString& text, const ExtractResults& results) const {
    if (results.size() <= 1) {
        return results;
    }
    std::vector<std::optional<QString>> units;
    for (const auto& r : results) {
        units.push_back(unitOf(r));
    }
    ExtractResults merged;
    size_t k = 0;
    while (k < results.size()) {
        // Once there are two or more results, one without a known unit word is left out; a lone
        // result was returned above untested.
        if (!units[k]) {
            ++k;
            continue;
        }
        QString cur = *units[k];
        int unitCount = 1;
        int timeUnitCount = isTimeUnit(cur) ? 1 : 0;
        size_t l = k + 1;
        while (l < results.size()) {
            const QString gap = text.mid(results[l - 1].end(), results[l].start - results[l - 1].end());
            // A run ends at a gap that is no connector, at an unknown unit, or at a unit as long
            // as the smallest one so far. Two durations in hours side by side thus stay separate.
            if (!datePattern<u"DurationConnectorRegex">().hasMatch(gap) || !units[l] ||
                unitValue(*units[l]) == unitValue(cur)) {
                break;
            }
            const QString next = *units[l];
            ++unitCount;
            timeUnitCount += isTimeUnit(next) ? 1 : 0;
            // Keeps the smallest unit of the run for the next comparison: in "1 day 2 hours 30
            // minutes" it goes from day to hours to minutes.
            if (unitValue(next) < unitValue(cur)) {
                cur = next;
            }
            ++l;
        }
        if (l > k + 1) {
            ExtractResult r;
            r.start = results[k].start;
            r.length = results[l - 1].end() - r.start;
            r.text = text.mid(r.start, r.length);
            r.type = results[k].type;
            // Hours with minutes give the Time tag, weeks with days the Date tag, and a day with
            // hours, 1 time unit out of 2, the DateTime tag.
            r.data = timeUnitCount == unitCount ? u"multipleDurationTime"_qs
                     : timeUnitCount == 0       ? u"multipleDurationDate"_qs
                                                : u"multipleDurationDateTime"_qs;
            merged.push_back(std::move(r));
        } else {
            merged.push_back(results[k]);
        }
        k = l;
    }
    return merged;
}

void DurationExtractor::tagInequalityPrefix(const QString& text, ExtractResults& results) {
    for (ExtractResult& r : results) {
        const QString before = text.left(r.start);
        // The prefix must end right where the duration begins, and "more" is tested before "less".
        auto m = NlpRegExp::matchEnd(datePattern<u"MoreThanRegex">(), before);
        QString tag = u"more"_qs;
        if (!m) {
            m = NlpRegExp::matchEnd(datePattern<u"LessThanRegex">(), before);
            tag = u"less"_qs;
        }
        if (!m) {
            continue;
        }
        // Taken before the start moves, because end() depends on it. For "more than 2 hours" the
        // start goes from 10 to 0 and the end stays 17, so the length becomes 17.
        const qsizetype end = r.end();
        // Replaces a multipleDuration tag if the joining had set one.
        r.data = tag;
        r.start = m->start;
        r.length = end - m->start;
        r.text = text.mid(r.start, r.length);
    }
}

}  // namespace nlp
