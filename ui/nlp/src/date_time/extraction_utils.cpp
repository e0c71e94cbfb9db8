/*
 * Checks and widens spans that regular expressions found in a text. A date match is tested against
 * the text around it, using the basic date patterns and a range connector the caller passes in. A
 * duration is joined with a neighbouring word: the helpers that locate such a word return offsets,
 * and the token builder turns these back into positions in the whole text. The functions keep no
 * state; results come back as return values or as a token appended to the caller's vector.
 */
#include "ui/nlp/src/date_time/extraction_utils.h"

#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

namespace nlp {

namespace DateUtil {

// Looks at the first match of a pattern, wherever it lies, and accepts it when nothing but blanks
// stands before it. A date further on in the text therefore does not count.
bool StartsWithBasicDate(const QString& text, const std::vector<Regex>& patterns) {
    for (const Regex& p : patterns) {
        auto m = p->firstMatch(text);
        if (m && isBlank(QStringView(text).left(m->start))) {
            return true;
        }
    }
    return false;
}

QString TrimStartRangeConnectorSymbols(const QString& text, const NlpRegex& connector) {
    QString result = text;
    // Match positions refer to the untouched text, so the cut is made just for a non-empty match
    // at index 0; connectors further in stay.
    for (const NlpMatch& m : RegExpComposer::getMatchesSimple(connector, text)) {
        if (m.index == 0 && m.length > 0) {
            result = result.mid(m.length);
        }
    }
    return trimmed(result);
}

bool validateMatch(const NlpMatch& match, const QString& text, const std::vector<Regex>& patterns,
                   const NlpRegex& rangeConnector) {
    const NlpMatchGroup year = match.getGroup(u"year"_qs);
    if (!year.success()) {
        return true;
    }
    bool valid = true;
    // A year that closes the match may really open the next date, as 2016 does in "2016-2-3". If a
    // date can be read from the year on, the match stands only when the text behind the year, less
    // a leading connector, starts a date of its own.
    if (year.index + year.length == match.index + match.length) {
        if (StartsWithBasicDate(text.mid(year.index), patterns)) {
            const QString after = trimmed(QStringView(text).mid(year.index + year.length));
            valid = StartsWithBasicDate(TrimStartRangeConnectorSymbols(after, rangeConnector), patterns);
        }
    }
    const NlpMatchGroup day = match.getGroup(u"day"_qs);
    const NlpMatchGroup month = match.getGroup(u"month"_qs);
    if (day.success() && month.success()) {
        QString rest = match.value;
        rest.remove(year.value);
        rest.remove(month.value);
        rest.remove(day.value);
        if (const NlpMatchGroup weekday = match.getGroup(u"weekday"_qs); weekday.success()) {
            rest.remove(weekday.value);
        }
        // Counts the kinds of separator left once the date parts are removed, not their number:
        // "1/1/2016" leaves "//" and counts 1, "1-1/2016" leaves "-/" and counts 2, which rejects
        // the match.
        int separators = 0;
        for (QChar s : {QChar(u'/'), QChar(u'\\'), QChar(u'-'), QChar(u'.')}) {
            separators += rest.contains(s) ? 1 : 0;
        }
        if (separators > 1) {
            return false;
        }
    }
    return valid;
}

}  // namespace DateUtil

namespace MatchingUtil {

std::optional<qsizetype> GetAgoLaterIndex(const QString& text, const NlpRegex& p) {
    auto m = NlpRegExp::matchBegin(p, text);
    if (!m) {
        return std::nullopt;
    }
    return m->end;
}

std::optional<qsizetype> GetTermIndex(const QString& text, const NlpRegex& p) {
    // Splitting blank text still gives one empty word, so last() has an element to return.
    const QStringList words = trimmed(text).split(u' ');
    auto m = p.firstMatch(words.last());
    if (!m) {
        return std::nullopt;
    }
    // Measured on the untrimmed text, so blanks after the word are included: "in " gives 3.
    return text.size() - text.lastIndexOf(m->value);
}

bool ContainsTermIndex(const QString& text, const NlpRegex& p) {
    return GetTermIndex(text, p).has_value();
}

}  // namespace MatchingUtil

namespace AgoLaterUtil {

void ExtractorDurationWithBeforeAndAfter(const QString& text, const ExtractResult& duration, std::vector<Token>& tokens) {
    const qsizetype pos = duration.end();
    if (text.size() < pos) {
        return;
    }
    const QString after = text.mid(pos);
    const QString before = text.left(duration.start);
    const bool isTime = datePattern<u"TimeUnitRegex">().hasMatch(duration.text);
    for (const char16_t* name : {u"AgoRegex", u"LaterRegex"}) {
        const NlpRegex& p = datePattern(name);
        auto index = MatchingUtil::GetAgoLaterIndex(after, p);
        if (!index) {
            continue;
        }
        auto first = RegExpComposer::firstMatch(p, after);
        const bool hasDay = first && first->getGroup(u"day"_qs).success();
        if (isTime && hasDay) {
            continue;  // "3 hours before today" is no date
        }
        // The offset counts from the end of the duration. In "3 days ago" the duration ends at 6
        // and " ago" adds 4, so the token covers 0 to 10.
        tokens.push_back(Token{text, duration.start, pos + *index, std::nullopt});
        return;
    }
    struct Prefix {
        const char16_t* prefix;
        std::vector<const char16_t*> units;
    };
    const Prefix prefixes[] = {{u"InConnectorRegex", {u"RangeUnitRegex"}},
                               {u"WithinNextPrefixRegex", {u"DateUnitRegex", u"TimeUnitRegex"}}};
    for (const Prefix& p : prefixes) {
        auto index = MatchingUtil::GetTermIndex(before, datePattern(p.prefix));
        if (!index) {
            continue;
        }
        // The first prefix found decides. If the duration holds a unit listed for it, nothing is
        // appended and the next prefix is not tried.
        for (const char16_t* unit : p.units) {
            if (datePattern(unit).hasMatch(duration.text)) {
                return;
            }
        }
        if (duration.length == 0 || duration.start < *index) {
            return;
        }
        tokens.push_back(Token{text, duration.start - *index, duration.end(), std::nullopt});
        return;
    }
}

}  // namespace AgoLaterUtil

namespace QueryProcessor {

// The characters form a set, not a suffix: "abc.," trimmed of ",." gives "abc".
QString trimEnd(const QString& text, const QString& characters) {
    qsizetype n = text.size();
    while (n > 0 && characters.contains(text[n - 1])) {
        --n;
    }
    return text.left(n);
}

}  // namespace QueryProcessor

}  // namespace nlp
