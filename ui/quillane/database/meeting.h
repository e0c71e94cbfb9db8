#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <cstddef>

#include <chrono>
#include <cstdint>
#include <optional>

namespace quillane {

// One row of the meetings table.
struct Meeting {
    QString id;
    QString documentId;
    DateTime startedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    std::optional<DateTime> finishedAt;

    bool operator==(const Meeting&) const = default;
    static Meeting fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static Meeting fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

// One transcript utterance; its offsets are stored in whole milliseconds.
struct MeetingUtterance {
    QString id;
    QString meetingId;
    std::chrono::microseconds startTimeOffset{0};
    std::chrono::microseconds endTimeOffset{0};
    QString transcript;
    std::int64_t speakerId = 0;

    bool operator==(const MeetingUtterance&) const = default;
    static MeetingUtterance fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    // Offsets as whole milliseconds.
    kit::Json toJson() const;
    static MeetingUtterance fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

// One recorded audio chunk; its start offset is stored in whole microseconds.
struct MeetingRecording {
    std::int64_t id = 0;
    QString meetingId;
    AudioSource source = AudioSource::mic;
    bool acknowledged = false;
    std::chrono::microseconds startTimeOffset{0};
    std::int64_t length = 0;

    bool operator==(const MeetingRecording&) const = default;
    static MeetingRecording fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    // The start offset as whole milliseconds.
    kit::Json toJson() const;
    static MeetingRecording fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

}  // namespace quillane
