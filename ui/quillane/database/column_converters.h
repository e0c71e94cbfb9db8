#pragma once

#include "kit/json/json.h"
#include "ui/zyn_utils/date_converters.h"
#include "ui/zyn_utils/local_date_time.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <variant>
#include <vector>

namespace quillane {

// A date and time with microseconds, marked UTC or local, as the ISO-8601 columns store it.
using DateTime = zyn::Iso8601Value;

// The owners of a resource, stored by name.
enum class OwnerType { account, team };
// The two recorded audio streams of a meeting, stored by name.
enum class AudioSource { system, mic };

// The retry settings of a persisted job.
struct JobRetryOptions {
    std::int64_t maxAttempts = 8;
    double jitter = 0.25;

    // Numeric comparison: a NaN jitter equals nothing.
    friend bool operator==(const JobRetryOptions& a, const JobRetryOptions& b) {
        return a.maxAttempts == b.maxAttempts && a.jitter == b.jitter;
    }
    QString toString() const;
};

// The stored forms of typed column values. A failing read throws: kit::ArgumentError for a bad
// date or enum name, kit::FormatException for malformed JSON, kit::StateError for JSON of the
// wrong shape.
namespace converters {

// "2024-05-01T10:00:00.456" plus three digits of microseconds when not 0, plus "Z" when UTC.
QString dateTimeToSql(const DateTime& value);
// "Z" or an offset gives a UTC value, no zone a local one.
DateTime dateTimeFromSql(const QString& text);

enum class Resolution { milliseconds, microseconds };
QString resolutionName(Resolution resolution);
std::int64_t durationToSql(std::chrono::microseconds value, Resolution resolution);
std::chrono::microseconds durationFromSql(std::int64_t stored, Resolution resolution);

// A JSON object; an empty text reads as an empty object.
QString mapToSql(const kit::Json& map);
kit::Json mapFromSql(const QString& text);
QString stringListToSql(const std::vector<QString>& list);
std::vector<QString> stringListFromSql(const QString& text);
// A JSON array of operations (the rich-text delta's list form).
QString deltaToSql(const kit::Json& operations);
kit::Json deltaFromSql(const QString& text);
// {"maxAttempts":8,"jitter":0.25}, the jitter always written with a fraction.
QString retryOptionsToSql(const JobRetryOptions& options);
JobRetryOptions retryOptionsFromSql(const QString& text);
kit::Json retryOptionsToJson(const JobRetryOptions& options);
JobRetryOptions retryOptionsFromJson(const kit::Json& json);

QString ownerTypeName(OwnerType value);
OwnerType ownerTypeFromName(const QString& name);
QString audioSourceName(AudioSource value);
AudioSource audioSourceFromName(const QString& name);

}  // namespace converters
}  // namespace quillane
