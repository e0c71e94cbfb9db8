#include "ui/quillane/database/meeting.h"

#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_values.h"

using namespace Qt::Literals::StringLiterals;

namespace quillane {

namespace {

using converters::Resolution;

template <typename Reader>
Meeting readMeeting(const Reader& r) {
    return {r.text("id"), r.text("document_id"), r.dateTime("started_at"), r.dateTimeOrNull("finished_at")};
}

template <typename Reader>
MeetingUtterance readUtterance(const Reader& r) {
    return {r.text("id"),
            r.text("meeting_id"),
            converters::durationFromSql(r.integer("start_time_offset"), Resolution::milliseconds),
            converters::durationFromSql(r.integer("end_time_offset"), Resolution::milliseconds),
            r.text("transcript"),
            r.integer("speaker_id")};
}

// The start offset is stored in microseconds and travels in JSON in milliseconds.
template <typename Reader>
MeetingRecording readRecording(const Reader& r, Resolution offsetResolution) {
    return {r.integer("id"),
            r.text("meeting_id"),
            converters::audioSourceFromName(r.text("source")),
            r.boolean("acknowledged"),
            converters::durationFromSql(r.integer("start_time_offset"), offsetResolution),
            r.integer("length")};
}

std::int64_t wholeMilliseconds(std::chrono::microseconds value) {
    return converters::durationToSql(value, Resolution::milliseconds);
}

}  // namespace

Meeting Meeting::fromRow(const kit::SqlRow& row, const QString& prefix) { return readMeeting(RowReader(row, prefix)); }
Meeting Meeting::fromJson(const kit::Json& json) { return readMeeting(JsonReader(json)); }

Companion::ColumnValues Meeting::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id)
        .add(u"document_id"_s, documentId)
        .addDateTime(u"started_at"_s, startedAt)
        .addOptionalDateTime(u"finished_at"_s, finishedAt)
        .take();
}

kit::Json Meeting::toJson() const {
    return kit::Json{{"id", id},
                     {"document_id", documentId},
                     {"started_at", zynDatabaseJson.toJson(startedAt)},
                     {"finished_at", zynDatabaseJson.toJson(finishedAt)}};
}

MeetingUtterance MeetingUtterance::fromRow(const kit::SqlRow& row, const QString& prefix) {
    return readUtterance(RowReader(row, prefix));
}
MeetingUtterance MeetingUtterance::fromJson(const kit::Json& json) { return readUtterance(JsonReader(json)); }

Companion::ColumnValues MeetingUtterance::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id)
        .add(u"meeting_id"_s, meetingId)
        .add(u"start_time_offset"_s, wholeMilliseconds(startTimeOffset))
        .add(u"end_time_offset"_s, wholeMilliseconds(endTimeOffset))
        .add(u"transcript"_s, transcript)
        .add(u"speaker_id"_s, speakerId)
        .take();
}

kit::Json MeetingUtterance::toJson() const {
    return kit::Json{{"id", id},
                     {"meeting_id", meetingId},
                     {"start_time_offset", zynDatabaseJson.toJson(startTimeOffset)},
                     {"end_time_offset", zynDatabaseJson.toJson(endTimeOffset)},
                     {"transcript", transcript},
                     {"speaker_id", speakerId}};
}

MeetingRecording MeetingRecording::fromRow(const kit::SqlRow& row, const QString& prefix) {
    return readRecording(RowReader(row, prefix), Resolution::microseconds);
}
MeetingRecording MeetingRecording::fromJson(const kit::Json& json) {
    return readRecording(JsonReader(json), Resolution::milliseconds);
}

Companion::ColumnValues MeetingRecording::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id)
        .add(u"meeting_id"_s, meetingId)
        .add(u"source"_s, converters::audioSourceName(source))
        .add(u"acknowledged"_s, acknowledged)
        .add(u"start_time_offset"_s, converters::durationToSql(startTimeOffset, Resolution::microseconds))
        .add(u"length"_s, length)
        .take();
}

kit::Json MeetingRecording::toJson() const {
    return kit::Json{{"id", id},
                     {"meeting_id", meetingId},
                     {"source", converters::audioSourceName(source)},
                     {"acknowledged", acknowledged},
                     {"start_time_offset", zynDatabaseJson.toJson(startTimeOffset)},
                     {"length", length}};
}

const std::tuple meetingFields{rowField("id", &Meeting::id),
                                   rowField("documentId", &Meeting::documentId),
                                   rowField("startedAt", &Meeting::startedAt),
                                   rowField("finishedAt", &Meeting::finishedAt)};
QString Meeting::toString() const { return rowText("Meeting", *this, meetingFields); }
std::size_t Meeting::hashCode() const { return rowHash(*this, meetingFields); }

const std::tuple meetingUtteranceFields{rowField("id", &MeetingUtterance::id),
                                   rowField("meetingId", &MeetingUtterance::meetingId),
                                   rowField("startTimeOffset", &MeetingUtterance::startTimeOffset),
                                   rowField("endTimeOffset", &MeetingUtterance::endTimeOffset),
                                   rowField("transcript", &MeetingUtterance::transcript),
                                   rowField("speakerId", &MeetingUtterance::speakerId)};
QString MeetingUtterance::toString() const { return rowText("MeetingUtterance", *this, meetingUtteranceFields); }
std::size_t MeetingUtterance::hashCode() const { return rowHash(*this, meetingUtteranceFields); }

const std::tuple meetingRecordingFields{rowField("id", &MeetingRecording::id),
                                   rowField("meetingId", &MeetingRecording::meetingId),
                                   rowField("source", &MeetingRecording::source),
                                   rowField("acknowledged", &MeetingRecording::acknowledged),
                                   rowField("startTimeOffset", &MeetingRecording::startTimeOffset),
                                   rowField("length", &MeetingRecording::length)};
QString MeetingRecording::toString() const { return rowText("MeetingRecording", *this, meetingRecordingFields); }
std::size_t MeetingRecording::hashCode() const { return rowHash(*this, meetingRecordingFields); }

}  // namespace quillane
