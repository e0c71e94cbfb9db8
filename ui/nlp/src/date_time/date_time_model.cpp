/*
 * Turns a user's text into typed date and time results. The text is split into spans, each span
 * loses its modifier word, goes to the parser for its kind and gets the modifier back, and the
 * parsed reading is then flattened into maps of text values. Those values pass through an ordered
 * dictionary in which past, future, morning and afternoon readings are separate entries, and each
 * such entry becomes one element of the resolution. With SplitDateAndTime a result that has
 * sub-entities is resolved through them instead of as a whole.
 */
#include "ui/nlp/src/date_time/date_time_model.h"

#include "ui/nlp/src/core/nlp_log.h"
#include "ui/nlp/src/date_time/base_time_extractor.h"
#include "ui/nlp/src/date_time/date_time_format_util.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <variant>

namespace nlp {

namespace {

// The same day as DateUtil::minValue(), in text form. A value that starts with it stands for no
// date and is kept out of the resolution.
const QString kUnresolvedDate = u"0001-01-01"_qs;

// The working dictionary of the resolution: text entries and generated maps, in insertion order.
using Entry = std::variant<QString, StringMap>;
// Lookup is a linear scan, because the order of the entries matters: dateTimeResolution emits its
// values in this order.
class Dictionary {
public:
    // An existing key is overwritten in place, so a rewritten resolveToPast stays ahead of
    // resolveToFuture.
    void set(const QString& key, Entry value) {
        for (auto& e : entries_) {
            if (e.first == key) {
                e.second = std::move(value);
                return;
            }
        }
        entries_.emplace_back(key, std::move(value));
    }
    // The pointer refers into the vector, so adding a new key may invalidate it. Copy the entry
    // before such a call.
    const Entry* get(const QString& key) const {
        for (const auto& e : entries_) {
            if (e.first == key) {
                return &e.second;
            }
        }
        return nullptr;
    }
    // Gives a null string both for a missing key and for an entry that holds a map.
    QString text(const QString& key) const {
        const Entry* e = get(key);
        return e && std::holds_alternative<QString>(*e) ? std::get<QString>(*e) : QString();
    }
    // Changes the key only; the entry keeps its place in the order.
    void rename(const QString& from, const QString& to) {
        for (auto& e : entries_) {
            if (e.first == from) {
                e.first = to;
            }
        }
    }
    const std::vector<std::pair<QString, Entry>>& entries() const { return entries_; }

private:
    std::vector<std::pair<QString, Entry>> entries_;
};

// Files a single point under the key that its modifier implies: "before" with 2024-03-05 gives
// end=2024-03-05, "since" gives start=2024-03-05. The comparison is on the whole modifier, so a
// combined one such as "before-approx" lands under value.
void addSingle(const StringMap& map, const QString& key, const QString& mod, StringMap& out) {
    const auto value = map.get(key);
    if (!value || value->startsWith(kUnresolvedDate)) {
        return;
    }
    if (mod == u"before") {
        out.set(u"end"_qs, *value);
    } else if (mod == u"after" || mod == u"since") {
        out.set(u"start"_qs, *value);
    } else {
        out.set(u"value"_qs, *value);
    }
}

// Reduces a period to the side its modifier leaves open. One unresolved end drops the whole
// period, and without a modifier both ends must be present.
void addPeriod(const StringMap& map, const QString& startKey, const QString& endKey, const QString& mod, StringMap& out) {
    const auto startValue = map.get(startKey);
    const auto endValue = map.get(endKey);
    if ((startValue && startValue->startsWith(kUnresolvedDate)) || (endValue && endValue->startsWith(kUnresolvedDate))) {
        return;
    }
    QString start = startValue.value_or(QString());
    QString end = endValue.value_or(QString());
    const bool both = !start.isEmpty() && !end.isEmpty();
    if (mod.startsWith(u"before")) {
        // Before a period means before it begins: for 2024-03-01 to 2024-04-01 the result is
        // end=2024-03-01. A modifier that ends in "end" keeps 2024-04-01.
        if (both && !mod.endsWith(u"end")) {
            end = start;
        }
        out.set(u"end"_qs, end);
    } else if (mod.startsWith(u"after")) {
        // After a period means after it finishes, so its end becomes the new start, unless the
        // modifier ends in "start".
        if (both && !mod.endsWith(u"start")) {
            start = end;
        }
        out.set(u"start"_qs, start);
    } else if (mod == u"since") {
        // Unlike "after", this counts from the beginning of the period, so the period itself is
        // included.
        out.set(u"start"_qs, start);
    } else if (both) {
        out.set(u"start"_qs, start);
        out.set(u"end"_qs, end);
    }
}

// Picks the source keys by the bare kind, without the "datetimeV2." prefix. A kind not listed
// here, such as "set", gives an empty map; when both readings are empty, dateTimeResolution
// reports "not resolved". A duration ignores the modifier.
StringMap generateResolution(const QString& kind, const StringMap& map, const QString& mod) {
    StringMap out;
    if (kind == u"datetime") {
        addSingle(map, u"dateTime"_qs, mod, out);
    } else if (kind == u"time") {
        addSingle(map, u"time"_qs, mod, out);
    } else if (kind == u"date") {
        addSingle(map, u"date"_qs, mod, out);
    } else if (kind == u"duration") {
        if (auto d = map.get(u"duration"_qs)) {
            out.set(u"value"_qs, *d);
        }
    } else if (kind == u"timerange") {
        addPeriod(map, u"startTime"_qs, u"endTime"_qs, mod, out);
    } else if (kind == u"daterange") {
        addPeriod(map, u"startDate"_qs, u"endDate"_qs, mod, out);
    } else if (kind == u"datetimerange") {
        addPeriod(map, u"startDateTime"_qs, u"endDateTime"_qs, mod, out);
    }
    return out;
}

// Moves a morning reading to the other half of the day: 09:00 becomes 21:00, while hour 12 goes
// back to 00:00 of the same day. Text in another format throws std::invalid_argument, which parse
// does not catch.
QDateTime shiftedTwelveHours(const QString& text) {
    const QDateTime d = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_qs);
    if (!d.isValid()) {
        throw std::invalid_argument("not a date-time: " + text.toStdString());
    }
    return d.addSecs(d.time().hour() == 12 ? -12 * 3600 : 12 * 3600);
}

// Splits one ambiguous entry into two readings: "resolve" is renamed "resolveAm" and a shifted
// copy is added as "resolvePm". Nothing happens if the entry or the timex is missing. On a 24-hour
// clock only the rename takes place, so the reading stays single.
void resolveAmPm(Dictionary& dictionary, const QString& key, bool twentyFourHourClock) {
    if (!dictionary.get(key) || !dictionary.get(u"timex"_qs)) {
        return;
    }
    const QString timex = dictionary.text(u"timex"_qs);
    const QString amKey = key + u"Am"_qs;
    dictionary.rename(key, amKey);
    if (twentyFourHourClock) {
        logFiner("DateTimeModel", [] { return u"24-hours clock in use, not evaluating PM time"_qs; });
        return;
    }
    // A copy, because adding the Pm entry below may reallocate the dictionary's storage.
    const StringMap am = std::get<StringMap>(*dictionary.get(amKey));
    // This is the reported type, not the parsed kind. Without SplitDateAndTime, a time with
    // "before" arrives as "timerange" and holds an end instead of a value.
    const QString type = dictionary.text(u"type"_qs);
    StringMap pm;
    if (type == u"time") {
        if (auto v = am.get(u"value"_qs)) {
            pm.set(u"value"_qs, DateTimeFormatUtil::toPm(*v));
        }
        pm.set(u"timex"_qs, DateTimeFormatUtil::toPm(timex));
    } else if (type == u"datetime") {
        if (auto v = am.get(u"value"_qs)) {
            // Only the clock part is shifted. In "2024-03-05 09:00:00" the date before the space
            // is carried over unchanged.
            const QStringList parts = v->split(u' ');
            if (parts.size() < 2) {
                throw std::invalid_argument("not a date-time: " + v->toStdString());
            }
            pm.set(u"value"_qs, parts[0] + u' ' + DateTimeFormatUtil::toPm(parts[1]));
        }
        pm.set(u"timex"_qs, DateTimeFormatUtil::allStringToPm(timex));
    } else if (type == u"timerange") {
        for (const QString& k : {u"start"_qs, u"end"_qs}) {
            if (auto v = am.get(k)) {
                pm.set(k, DateTimeFormatUtil::toPm(*v));
            }
        }
        pm.set(u"timex"_qs, DateTimeFormatUtil::allStringToPm(timex));
    } else if (type == u"datetimerange") {
        // Whole date-times are shifted here instead of the clock text, so a move past midnight
        // also changes the date.
        for (const QString& k : {u"start"_qs, u"end"_qs}) {
            if (auto v = am.get(k)) {
                pm.set(k, DateTimeFormatUtil::formatDateTime(shiftedTwelveHours(*v)));
            }
        }
        pm.set(u"timex"_qs, DateTimeFormatUtil::allStringToPm(timex));
    }
    // Appended at the end, so two ambiguous readings come out as past Am, future Am, past Pm,
    // future Pm.
    dictionary.set(key + u"Pm"_qs, pm);
}

}  // namespace

// Null means either an unknown type or a parser that was not configured; parseOne treats both as
// no result.
const DateTimeParser* MergedParserConfiguration::parserFor(const QString& type) const {
    if (type == u"date") return dateParser;
    if (type == u"time") return timeParser;
    if (type == u"datetime") return dateTimeParser;
    if (type == u"daterange") return datePeriodParser;
    if (type == u"timerange") return timePeriodParser;
    if (type == u"datetimerange") return dateTimePeriodParser;
    if (type == u"duration") return durationParser;
    if (type == u"set") return setParser;
    return nullptr;
}

// The newer modifier goes in front: "approx" from the parser and "before" from the text give
// "before-approx". addPeriod relies on this, testing the front for the direction and the tail for
// the side to keep.
QString DateTimeModel::combineMod(const QString& parserMod, const QString& newMod) {
    return parserMod.isEmpty() ? newMod : newMod + u'-' + parserMod;
}

// A modifier turns a point into an open range, so "date" is reported as "daterange". With
// SplitDateAndTime modifiers are ignored and a "datetime" is reported as "time".
QString DateTimeModel::determineDateTimeType(const QString& type, bool hasMod) const {
    if (configuration_.givenOptions.match(DateTimeOptions::SplitDateAndTime)) {
        return type == u"datetime" ? u"time"_qs : type;
    }
    if (hasMod) {
        if (type == u"date") return u"daterange"_qs;
        if (type == u"time") return u"timerange"_qs;
        if (type == u"datetime") return u"datetimerange"_qs;
    }
    return type;
}

std::vector<ModelResult> DateTimeModel::parse(const QString& query, const QDateTime& reference) const {
    // The query is the user's text: FINE, not INFO.
    logFine("DateTimeModel", [&] {
        return QStringLiteral("Parsing date time from \"%1\" with reference time %2").arg(query, reference.toString(Qt::ISODate));
    });
    const ExtractResults extractions = extractor_.extractDateTime(query, reference);
    logFine("DateTimeModel", [&] { return QStringLiteral("Extracted %1 extractions from the query.").arg(extractions.size()); });
    std::vector<DateTimeParseResult> parsed;
    for (const ExtractResult& er : extractions) {
        logFine("DateTimeModel", [&] {
            return QStringLiteral("Attempting to parse extracted result of type \"%1\": \"%2\"").arg(er.type, er.text);
        });
        std::optional<DateTimeParseResult> pr;
        try {
            pr = parseOne(er, reference);
        } catch (const UnimplementedError& e) {
            // A form the recognizer does not resolve (a holiday with a time in tasks mode) leaves
            // that expression out; the rest of the user's text still resolves.
            logAt("DateTimeModel", zyn::Level::WARNING,
                  [&] { return u"Skipped an expression of an unsupported form: "_qs + QString::fromLatin1(e.what()); });
            continue;
        }
        if (!pr) {
            logFine("DateTimeModel", [&] { return u"Didn't parse any date time from extraction: "_qs + er.text; });
            continue;
        }
        logFine("DateTimeModel", [&] { return u"Parse result: "_qs + pr->toString(); });
        // parseOne returns these results without a resolution, so each sub-entity gets its own
        // here and the combined result is dropped.
        if (configuration_.givenOptions.match(DateTimeOptions::SplitDateAndTime) && pr->value &&
            !pr->value->subDateTimeEntities.empty()) {
            for (auto& sub : dateTimeResolutionForSplit(*pr)) {
                parsed.push_back(std::move(sub));
            }
        } else {
            parsed.push_back(std::move(*pr));
        }
    }
    std::vector<ModelResult> results;
    for (const DateTimeParseResult& pr : parsed) {
        ModelResult m;
        m.text = pr.text;
        m.start = pr.start;
        // The end is inclusive: start 5 and length 4 give end 8.
        m.end = pr.start + pr.length - 1;
        m.typeName = pr.type;
        m.resolution = pr.resolution;
        results.push_back(std::move(m));
    }
    // Split results are ordered by position together with the others; results with an equal span
    // keep the order in which they were parsed.
    std::stable_sort(results.begin(), results.end(), [](const ModelResult& a, const ModelResult& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    return results;
}

// Takes the span by value because it cuts the modifier off before parsing. If the match is "before
// " in a span of start 10 and length 10, the parser sees start 17 and length 3, and the result is
// widened back to 10 and 10.
std::optional<DateTimeParseResult> DateTimeModel::parseOne(ExtractResult er, const QDateTime& reference) const {
    bool before = false;
    bool after = false;
    bool since = false;
    bool around = false;
    bool yearAfter = false;
    QString modStr;
    if (er.metadata && er.metadata->hasMod) {
        // Start, length and text must change together, or the parser's positions no longer fit the
        // query.
        auto strip = [&](const PlainMatch& m) {
            er.start += m.length();
            er.length -= m.length();
            er.text = er.text.mid(m.length());
            modStr = m.value;
        };
        // The first pattern that matches wins, so at most one leading modifier is removed, and a
        // trailing one is looked for only when no leading one is found.
        if (auto m = NlpRegExp::matchBegin(datePattern<u"BeforeRegex">(), er.text)) {
            before = true;
            strip(*m);
        } else if (auto m2 = NlpRegExp::matchBegin(datePattern<u"AfterRegex">(), er.text)) {
            after = true;
            strip(*m2);
        } else if (auto m3 = NlpRegExp::matchBegin(datePattern<u"SinceRegex">(), er.text)) {
            since = true;
            strip(*m3);
        } else if (auto m4 = NlpRegExp::matchBegin(datePattern<u"AroundRegex">(), er.text)) {
            around = true;
            strip(*m4);
        } else if ((er.type == u"daterange" && datePattern<u"YearRegex">().hasMatch(er.text)) || er.type == u"date" ||
                   er.type == u"time") {
            // A trailing modifier shortens the span from the right, so the start stays as it is.
            if (auto m5 = NlpRegExp::matchEnd(datePattern<u"SuffixAfterRegex">(), er.text)) {
                yearAfter = true;
                er.length -= m5->length();
                er.text = er.length < 1 ? QString() : er.text.left(er.length);
                modStr = m5->value;
            }
        }
    }
    const DateTimeParser* parser = configuration_.parserFor(er.type);
    if (!parser) {
        logFine("DateTimeModel", [] { return u"Parser not found, returning null"_qs; });
        return std::nullopt;
    }
    DateTimeParseResult pr = parser->parseDateTime(er, reference);
    if (pr.value) {
        // Undoes strip on the result, so that the reported span covers the modifier again, and
        // puts the new modifier ahead of one the parser set itself.
        auto restore = [&](const QString& mod) {
            pr.start -= modStr.size();
            pr.text = modStr + pr.text;
            pr.length += modStr.size();
            pr.value->mod = combineMod(pr.value->mod, mod);
        };
        if (before) {
            restore(u"before"_qs);
        } else if (after) {
            restore(u"after"_qs);
        } else if (since) {
            restore(u"since"_qs);
        } else if (around) {
            // An approximate point stays a point, so this case is left out of rangeChanging below.
            restore(u"approx"_qs);
        } else if (yearAfter) {
            // The modifier stood at the end, so it is appended and the start does not move. It
            // counts as "since", which makes the result an open range.
            pr.text += modStr;
            pr.length += modStr.size();
            pr.value->mod = combineMod(pr.value->mod, u"since"_qs);
            since = true;
        }
        if (er.type == u"datetime") {
            // A match at position 0 is a leading word, which was handled above; only one further
            // on marks the date-time as a starting point.
            if (auto m = datePattern<u"SuffixAfterRegex">().firstMatch(pr.text); m && m->start != 0) {
                pr.value->mod = combineMod(pr.value->mod, u"since"_qs);
                since = true;
            }
        }
    }
    // Leaves with the bare type and no resolution, because parse resolves the sub-entities one by
    // one.
    if (configuration_.givenOptions.match(DateTimeOptions::SplitDateAndTime) && pr.value &&
        !pr.value->subDateTimeEntities.empty()) {
        return pr;
    }
    const bool rangeChanging = before || after || since;
    if (pr.value) {
        // Must be set before setParseResult, since dateTimeResolution reads it to choose
        // sourceEntity.
        pr.value->hasRangeChangingMod = rangeChanging;
    }
    setParseResult(pr, rangeChanging);
    return pr;
}

void DateTimeModel::setParseResult(DateTimeParseResult& result, bool hasRangeChangingMod) const {
    // The resolution comes first because it selects its keys by the bare type; with the prefix
    // already added no kind would match.
    result.resolution = dateTimeResolution(result);
    result.type = u"datetimeV2."_qs + determineDateTimeType(result.type, hasRangeChangingMod);
}

// Walks down to the results without sub-entities and resolves only those; the parents add nothing
// but their offset.
std::vector<DateTimeParseResult> DateTimeModel::dateTimeResolutionForSplit(DateTimeParseResult result) const {
    if (!result.value || result.value->subDateTimeEntities.empty()) {
        result.resolution = dateTimeResolution(result);
        result.type = u"datetimeV2."_qs + determineDateTimeType(result.type, false);
        return {result};
    }
    std::vector<DateTimeParseResult> all;
    for (DateTimeParseResult sub : result.value->subDateTimeEntities) {
        // Sub-entity positions are relative to the parent: a parent at 10 and a sub-entity at 5
        // give 15 in the query.
        sub.start += result.start;
        for (auto& r : dateTimeResolutionForSplit(sub)) {
            all.push_back(std::move(r));
        }
    }
    return all;
}

// Collects texts and reading maps in a dictionary, lets the comment-specific steps rename or
// extend the maps, then emits one element per map. The order of steps matters, because the later
// ones look the readings up by key.
std::optional<Resolution> DateTimeModel::dateTimeResolution(const DateTimeParseResult& pr) const {
    if (!pr.value) {
        return std::nullopt;
    }
    const DateTimeResolutionResult& value = *pr.value;
    const QString kind = pr.type;
    const QString timex = pr.timexStr;
    const QString mod = value.mod;
    const QString reported = determineDateTimeType(kind, !mod.isEmpty());
    QString list;
    if (kind == u"daterange" && !value.list.empty()) {
        QStringList dates;
        for (const QDateTime& d : value.list) {
            dates << DateTimeFormatUtil::luisDateFromDateTime(d);
        }
        list = dates.join(u',');
    }
    QString sourceEntity;
    // Records what an open range was made from: a date with "before" gives "datetimepoint", a time
    // range with "before" gives "datetimerange". A date range gets no entry.
    if (value.hasRangeChangingMod) {
        if (reported != kind) {
            sourceEntity = u"datetimepoint"_qs;
        } else if (!(kind == u"daterange" && reported == u"daterange")) {
            sourceEntity = u"datetimerange"_qs;
        }
    }
    Dictionary dictionary;
    if (!timex.isEmpty()) {
        dictionary.set(u"timex"_qs, timex);
    }
    if (!value.comment.isEmpty()) {
        dictionary.set(u"Comment"_qs, value.comment);
    }
    if (!mod.isEmpty()) {
        dictionary.set(u"Mod"_qs, mod);
    }
    // Text entries are not emitted themselves. The type and timex are stored because resolveAmPm
    // reads them back.
    dictionary.set(u"type"_qs, reported);
    dictionary.set(u"isLunar"_qs, QString());
    if (!value.futureResolution) {
        throw std::logic_error("a resolution record without a future resolution");
    }
    // A missing past reading counts as empty, whereas a missing future one is an error.
    const StringMap past = value.pastResolution.value_or(StringMap{});
    const StringMap pastEntry = generateResolution(kind, past, mod);
    const StringMap futureEntry = generateResolution(kind, *value.futureResolution, mod);
    // Equal readings, as for a date with its year given, collapse into one value. Otherwise the
    // past is stored before the future, which fixes their output order.
    if (pastEntry == futureEntry) {
        if (!pastEntry.empty()) {
            dictionary.set(u"resolve"_qs, pastEntry);
        }
    } else {
        if (!pastEntry.empty()) {
            dictionary.set(u"resolveToPast"_qs, pastEntry);
        }
        if (!futureEntry.empty()) {
            dictionary.set(u"resolveToFuture"_qs, futureEntry);
        }
    }
    if (value.comment == u"ampm") {
        const bool clock24 = configuration_.givenOptions.match(DateTimeOptions::TwentyFourHourClock);
        // The readings are stored either as one entry or as a past and future pair; in a pair,
        // resolveAmPm skips a missing side.
        if (dictionary.get(u"resolve"_qs)) {
            resolveAmPm(dictionary, u"resolve"_qs, clock24);
        } else {
            resolveAmPm(dictionary, u"resolveToPast"_qs, clock24);
            resolveAmPm(dictionary, u"resolveToFuture"_qs, clock24);
        }
    }
    if (configuration_.givenOptions.match(DateTimeOptions::CalendarMode) && value.comment == u"WeekOf") {
        if (const Entry* pastValue = dictionary.get(u"resolveToPast"_qs)) {
            StringMap p = std::get<StringMap>(*pastValue);
            const auto start = DateUtil::tryParse(p.get(u"start"_qs).value_or(QString()));
            // The past week gets a timex of its own, computed from its start date, because the
            // shared one does not tell the two weeks apart.
            p.set(u"timex"_qs, TimexUtility::generateWeekTimex(start));
            dictionary.set(u"resolveToPast"_qs, p);
        }
    }
    if (value.comment == u"doubleTimex" && !timex.isEmpty()) {
        // The timex holds two parts, the future first: "A|B" gives A to the future reading and B
        // to the past one. Both readings must exist, otherwise the joined text is kept.
        const QStringList parts = timex.split(u'|');
        const Entry* futureValue = dictionary.get(u"resolveToFuture"_qs);
        const Entry* pastValue = dictionary.get(u"resolveToPast"_qs);
        if (futureValue && pastValue && parts.size() == 2) {
            StringMap f = std::get<StringMap>(*futureValue);
            StringMap p = std::get<StringMap>(*pastValue);
            f.set(u"timex"_qs, parts[0]);
            p.set(u"timex"_qs, parts[1]);
            dictionary.set(u"resolveToFuture"_qs, f);
            dictionary.set(u"resolveToPast"_qs, p);
        }
    }
    Resolution resolution;
    for (const auto& [key, entry] : dictionary.entries()) {
        if (!std::holds_alternative<StringMap>(entry)) {
            continue;
        }
        StringMap element;
        if (!timex.isEmpty()) {
            element.set(u"timex"_qs, timex);
        }
        if (!mod.isEmpty()) {
            element.set(u"Mod"_qs, mod);
        }
        element.set(u"type"_qs, reported);
        if (!list.isEmpty()) {
            element.set(u"list"_qs, list);
        }
        if (!sourceEntity.isEmpty()) {
            element.set(u"sourceEntity"_qs, sourceEntity);
        }
        // Set after the shared fields because an entry can carry its own timex, as the Pm maps do,
        // and that one has to win.
        for (const auto& [k, v] : std::get<StringMap>(entry).entries()) {
            element.set(k, v);
        }
        resolution.values.push_back(std::move(element));
    }
    // With both readings empty the dictionary holds no map, so this is the only element and the
    // caller still learns the timex and type.
    if (pastEntry.empty() && futureEntry.empty()) {
        StringMap fallback;
        fallback.set(u"timex"_qs, timex);
        fallback.set(u"type"_qs, reported);
        fallback.set(u"value"_qs, u"not resolved"_qs);
        resolution.values.push_back(std::move(fallback));
    }
    return resolution;
}

}  // namespace nlp
