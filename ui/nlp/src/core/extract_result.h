#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace nlp {

// Flags that travel with a span.
struct Metadata {
    bool hasMod = false;
    QString offset;
    QString relativeTo;
    bool isHoliday = false;
    bool isHolidayRange = false;
    bool isHolidayWeekend = false;
    QString holidayName;
    bool isDurationDateWithWeekday = false;
    bool isMealtime = false;

    QString toString() const;
};

// One span found by an extractor. Offsets count UTF-16 code units of the text it was given.
struct ExtractResult {
    qsizetype start = 0;
    qsizetype length = 0;
    QString type;
    QString text;
    std::optional<QString> data;  // a tag such as "more", "multipleDurationTime", "IntegerNum"
    std::optional<Metadata> metadata;
    // The time zone joined to a time range (its data {"timezone": zone}); none otherwise.
    std::shared_ptr<const ExtractResult> timeZone;

    qsizetype end() const { return start + length; }
    bool isOverlap(const ExtractResult& other) const {
        return start < other.start + other.length && other.start < start + length;
    }
    QString toString() const;
};

using ExtractResults = std::vector<ExtractResult>;

// Orders results by where they start; results that start together keep their order.
void sortByStart(ExtractResults& results);

// An insertion-ordered map of texts (resolution maps keep their order).
class StringMap {
public:
    void set(const QString& key, const QString& value);
    std::optional<QString> get(const QString& key) const;
    bool contains(const QString& key) const { return get(key).has_value(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<std::pair<QString, QString>>& entries() const { return entries_; }
    bool operator==(const StringMap&) const = default;
    QString toString() const;

private:
    std::vector<std::pair<QString, QString>> entries_;
};

using DateTimeRange = std::pair<QDateTime, QDateTime>;
// A resolved value: a point, a range, a number of seconds or a text.
using DateTimeValue = std::variant<std::monostate, QDateTime, DateTimeRange, double, QString>;

struct DateTimeParseResult;

// What a parser understood.
struct DateTimeResolutionResult {
    bool success = false;
    QString timex;
    QString mod;
    bool hasRangeChangingMod = false;
    QString comment;
    std::optional<StringMap> futureResolution;
    std::optional<StringMap> pastResolution;
    DateTimeValue futureValue;
    DateTimeValue pastValue;
    std::vector<DateTimeParseResult> subDateTimeEntities;
    std::vector<QDateTime> list;

    QDateTime futureDate() const;  // the future value as a point (invalid when it is none)
    QDateTime pastDate() const;
    QString toString() const;
};

// A successful resolution to the range from begin to end, as both its future and its past value.
DateTimeResolutionResult rangeResolution(const QString& timex, const QDateTime& begin, const QDateTime& end);

// The resolution map of a model result: {"values": [...]}.
struct Resolution {
    std::vector<StringMap> values;
};

// A parser's answer for one span.
struct DateTimeParseResult : ExtractResult {
    std::shared_ptr<DateTimeResolutionResult> value;  // none when the parser resolved nothing
    QString timexStr;
    QString resolutionStr;
    std::optional<Resolution> resolution;  // set by the model

    QString toString() const;
};

// One result of a recognition. `end` is inclusive: start + length - 1.
struct ModelResult {
    std::optional<QString> parentText;
    QString text;
    qsizetype start = 0;
    qsizetype end = 0;
    QString typeName;
    std::optional<Resolution> resolution;

    QString toString() const;
};

QString toString(const DateTimeValue& value);

}  // namespace nlp
