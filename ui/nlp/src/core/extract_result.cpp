/*
 * Holds the shared plumbing of the result types: text renderings, the ordered string map, the
 * point accessors of a resolution, the sort by start and a builder for ranges. Renderings nest: a
 * parse result prints its value, which prints its nested parse results in turn. They leave out
 * some fields, so two results that print alike can still differ.
 */
#include "ui/nlp/src/core/extract_result.h"

#include <QStringList>

#include <algorithm>

namespace nlp {

namespace {

// A missing text prints as null, a present but empty one as nothing, so the two stay distinct.
QString nullable(const std::optional<QString>& text) {
    return text ? *text : u"null"_qs;
}

QString boolText(bool b) {
    return b ? u"true"_qs : u"false"_qs;
}

}  // namespace

// Lists only the set flags and filled texts, so default metadata prints as Metadata{}, while
// absent metadata prints as null in its owner.
QString Metadata::toString() const {
    QStringList items;
    if (hasMod) items << u"mod"_qs;
    if (!offset.isEmpty()) items << u"offset: "_qs + offset;
    if (!relativeTo.isEmpty()) items << u"relative to: "_qs + relativeTo;
    if (isHoliday) items << u"holiday"_qs;
    if (isHolidayRange) items << u"holiday range"_qs;
    if (isHolidayWeekend) items << u"holiday weekend"_qs;
    if (!holidayName.isEmpty()) items << u"holiday name: "_qs + holidayName;
    if (isDurationDateWithWeekday) items << u"duration date with weekday"_qs;
    if (isMealtime) items << u"mealtime"_qs;
    return u"Metadata{"_qs + items.join(u", ") + u'}';
}

QString ExtractResult::toString() const {
    // The numbers go in first and the texts together in the last call, so a marker such as %1
    // inside the user's text is not filled in.
    return QStringLiteral("ExtractResult{start: %1, length: %2, type: %3, text: \"%4\", data: %5, metadata: %6}")
        .arg(start)
        .arg(length)
        .arg(type, text, nullable(data), metadata ? metadata->toString() : u"null"_qs);
}

void StringMap::set(const QString& key, const QString& value) {
    for (auto& entry : entries_) {
        if (entry.first == key) {
            // Replacing in place keeps the key where it first stood: a=1, b=2, a=3 gives {a: 3, b:
            // 2}. Equality compares the entries in order, so position matters.
            entry.second = value;
            return;
        }
    }
    entries_.emplace_back(key, value);
}

std::optional<QString> StringMap::get(const QString& key) const {
    for (const auto& entry : entries_) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    return std::nullopt;
}

QString StringMap::toString() const {
    QStringList parts;
    for (const auto& [k, v] : entries_) {
        parts << k + u": "_qs + v;
    }
    return u'{' + parts.join(u", ") + u'}';
}

QDateTime DateTimeResolutionResult::futureDate() const {
    if (const auto* d = std::get_if<QDateTime>(&futureValue)) {
        return *d;
    }
    // A range, a number or a text also ends here, so an invalid date does not prove that nothing
    // was resolved.
    return {};
}

QDateTime DateTimeResolutionResult::pastDate() const {
    if (const auto* d = std::get_if<QDateTime>(&pastValue)) {
        return *d;
    }
    return {};
}

QString toString(const DateTimeValue& value) {
    if (const auto* d = std::get_if<QDateTime>(&value)) {
        return d->toString(Qt::ISODate);
    }
    if (const auto* r = std::get_if<DateTimeRange>(&value)) {
        return u'(' + r->first.toString(Qt::ISODate) + u", "_qs + r->second.toString(Qt::ISODate) + u')';
    }
    if (const auto* n = std::get_if<double>(&value)) {
        // Prints six significant digits at most: 86400 stays as it is, but 1209600 becomes
        // 1.2096e+06.
        return QString::number(*n);
    }
    if (const auto* t = std::get_if<QString>(&value)) {
        return *t;
    }
    return u"null"_qs;
}

// The timex is not part of this text, and the time zone and lunar entries are fixed words.
QString DateTimeResolutionResult::toString() const {
    QStringList subs;
    for (const auto& s : subDateTimeEntities) {
        subs << s.toString();
    }
    QStringList dates;
    for (const auto& d : list) {
        dates << d.toString(Qt::ISODate);
    }
    return QStringLiteral(
               "DateTimeResolutionResult{success: %1, pastValue: %2, futureValue: %3, timeZoneResolution: null, "
               "pastResolution: %4, futureResolution: %5, mod: %6, hasRangeChangingMod: %7, comment: %8, "
               "isLunar: null, subDateTimeEntities: [%9], list: [%10]}")
        .arg(boolText(success), nlp::toString(pastValue), nlp::toString(futureValue),
             pastResolution ? pastResolution->toString() : u"null"_qs,
             futureResolution ? futureResolution->toString() : u"null"_qs, mod.isEmpty() ? u"null"_qs : mod,
             boolText(hasRangeChangingMod), comment.isEmpty() ? u"null"_qs : comment, subs.join(u", "))
        .arg(dates.join(u", "));
}

QString DateTimeParseResult::toString() const {
    return QStringLiteral(
               "DateTimeParseResult{start: %1, length: %2, text: \"%3\", type: %4, data: %5, value: %6, "
               "resolutionStr: \"%7\", timexStr: \"%8\", metadata: %9}")
        .arg(start)
        .arg(length)
        .arg(text, type, nullable(data), value ? value->toString() : u"null"_qs, resolutionStr, timexStr,
             metadata ? metadata->toString() : u"null"_qs);
}

QString ModelResult::toString() const {
    // No resolution prints as {}, one without values as {values: []}.
    QString res = u"{}"_qs;
    if (resolution) {
        QStringList values;
        for (const auto& v : resolution->values) {
            values << v.toString();
        }
        res = u"{values: ["_qs + values.join(u", ") + u"]}"_qs;
    }
    QString text2 = parentText ? u"ParentText: "_qs + *parentText + u", "_qs : QString();
    return QStringLiteral("ModelResult{%1Text: %2, Start: %3, End: %4, TypeName: %5, Resolution: %6}")
        .arg(text2, text.toLower())
        .arg(start)
        .arg(end)
        .arg(typeName, res);
}

void sortByStart(ExtractResults& results) {
    std::stable_sort(results.begin(), results.end(),
                     [](const ExtractResult& a, const ExtractResult& b) { return a.start < b.start; });
}

// Begin and end are stored as given, without a check of their order; mod and the two resolution
// maps stay unset.
DateTimeResolutionResult rangeResolution(const QString& timex, const QDateTime& begin, const QDateTime& end) {
    DateTimeResolutionResult r;
    r.timex = timex;
    r.futureValue = DateTimeRange{begin, end};
    r.pastValue = DateTimeRange{begin, end};
    r.success = true;
    return r;
}

}  // namespace nlp
