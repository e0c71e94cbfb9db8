/*
 * Moves meetings, their utterances and their recordings between SQL rows, JSON and the structs
 * that hold them. Columns and JSON keys share the same names here, so one reader template per type
 * serves both directions of input: fromRow hands it a RowReader, fromJson a JsonReader. Output is
 * written out twice, as column values in toColumns and as a JSON object in toJson, and both must
 * keep the names the template asks for. Offsets are held in memory as microseconds and change unit
 * on the way in and out. The field tuples at the end give the macros their list of members.
 */
#include "ui/quillane/database/meeting.h"

#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_values.h"

using namespace Qt::Literals::StringLiterals;

namespace quillane {

namespace {

using converters::Resolution;

template <typename Reader>
Meeting readMeeting(const Reader& r) {
    // The braces fill Meeting by position, so this order must follow the member declarations. The
    // id and the document id are both strings: swapping them would still compile and mix up the
    // two.
    return {r.text("id"), r.text("document_id"), r.dateTime("started_at"), r.dateTimeOrNull("finished_at")};
}

template <typename Reader>
MeetingUtterance readUtterance(const Reader& r) {
    // Both sources give the offsets in milliseconds, so no resolution parameter is needed: a
    // stored 1500 becomes 1,500,000 microseconds in the struct. The two offsets sit next to each
    // other with the same type, so their order matters as well.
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
    // Only the start offset depends on the resolution passed in; the length is taken as the plain
    // integer it is stored as, with no unit conversion.
    return {r.integer("id"),
            r.text("meeting_id"),
            converters::audioSourceFromName(r.text("source")),
            r.boolean("acknowledged"),
            converters::durationFromSql(r.integer("start_time_offset"), offsetResolution),
            r.integer("length")};
}

// Used for the utterance columns, whose resolution is coarser than the field's. Any part below a
// millisecond cannot be stored, so such an utterance does not compare equal after being written
// and read back.
std::int64_t wholeMilliseconds(std::chrono::microseconds value) {
    return converters::durationToSql(value, Resolution::milliseconds);
}

}  // namespace

Meeting Meeting::fromRow(const kit::SqlRow& row, const QString& prefix) { return readMeeting(RowReader(row, prefix)); }
Meeting Meeting::fromJson(const kit::Json& json) { return readMeeting(JsonReader(json)); }

// A meeting without an end time goes through the optional writer, the counterpart of
// dateTimeOrNull in readMeeting.
Companion::ColumnValues Meeting::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id)
        .add(u"document_id"_s, documentId)
        .addDateTime(u"started_at"_s, startedAt)
        .addOptionalDateTime(u"finished_at"_s, finishedAt)
        .take();
}

// The finished_at key is present even when the meeting has no end time.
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

// The column holds microseconds, so 2,500,000 in the row is an offset of 2.5 seconds. Reading it
// with the JSON resolution would make it a thousand times too long.
MeetingRecording MeetingRecording::fromRow(const kit::SqlRow& row, const QString& prefix) {
    return readRecording(RowReader(row, prefix), Resolution::microseconds);
}
// The same 2.5 seconds arrive here as 2500, hence the other resolution.
MeetingRecording MeetingRecording::fromJson(const kit::Json& json) {
    return readRecording(JsonReader(json), Resolution::milliseconds);
}

// The offset keeps its full microsecond precision here, unlike in toJson, and the resolution must
// stay the one fromRow passes. The source is stored by name, which audioSourceFromName turns back
// into the enum value.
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

// The order here is the order in which toString prints the fields. A member added to the struct
// joins the defaulted == by itself, but has to be added to this list by hand, as well as to the
// reader, toColumns and toJson.
const std::tuple meetingFields{QUILLANE_ROW_FIELD(Meeting, id),
                                   QUILLANE_ROW_FIELD(Meeting, documentId),
                                   QUILLANE_ROW_FIELD(Meeting, startedAt),
                                   QUILLANE_ROW_FIELD(Meeting, finishedAt)};
QUILLANE_ROW_VALUE_BEHAVIOUR(Meeting, meetingFields)

const std::tuple meetingUtteranceFields{QUILLANE_ROW_FIELD(MeetingUtterance, id),
                                   QUILLANE_ROW_FIELD(MeetingUtterance, meetingId),
                                   QUILLANE_ROW_FIELD(MeetingUtterance, startTimeOffset),
                                   QUILLANE_ROW_FIELD(MeetingUtterance, endTimeOffset),
                                   QUILLANE_ROW_FIELD(MeetingUtterance, transcript),
                                   QUILLANE_ROW_FIELD(MeetingUtterance, speakerId)};
QUILLANE_ROW_VALUE_BEHAVIOUR(MeetingUtterance, meetingUtteranceFields)

const std::tuple meetingRecordingFields{QUILLANE_ROW_FIELD(MeetingRecording, id),
                                   QUILLANE_ROW_FIELD(MeetingRecording, meetingId),
                                   QUILLANE_ROW_FIELD(MeetingRecording, source),
                                   QUILLANE_ROW_FIELD(MeetingRecording, acknowledged),
                                   QUILLANE_ROW_FIELD(MeetingRecording, startTimeOffset),
                                   QUILLANE_ROW_FIELD(MeetingRecording, length)};
QUILLANE_ROW_VALUE_BEHAVIOUR(MeetingRecording, meetingRecordingFields)

}  // namespace quillane
