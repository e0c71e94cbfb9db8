#include "ui/quillane/database/query_results.h"

#include "ui/quillane/database/row_values.h"

namespace quillane {

DocumentIdsAndNonNullSequenceIdsResult DocumentIdsAndNonNullSequenceIdsResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("id"),
            r.integerOrNull("sequence_id")};
}

SublistsByDocumentIdResult SublistsByDocumentIdResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("id"),
            r.text("title"),
            r.text("emoji")};
}

ListParentDocumentsBySubtaskIdResult ListParentDocumentsBySubtaskIdResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.textOrNull("document_id"),
            r.text("title"),
            r.text("emoji")};
}

ListParentDocumentsBySubtaskIdsResult ListParentDocumentsBySubtaskIdsResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.textOrNull("task_id"),
            r.textOrNull("document_id"),
            r.text("title"),
            r.text("emoji")};
}

AllShareableDocumentsResult AllShareableDocumentsResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("id"),
            r.text("title"),
            r.text("author_id"),
            r.text("emoji"),
            r.integer("is_shared"),
            r.text("owner_id"),
            converters::ownerTypeFromName(r.text("owner_type"))};
}

DocumentsOwnedByTeamResult DocumentsOwnedByTeamResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("id"),
            r.text("title"),
            r.text("emoji"),
            r.text("author_id"),
            r.integer("is_shared")};
}

GetSubtaskIdsByDeletedAtResult GetSubtaskIdsByDeletedAtResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("id"),
            r.textOrNull("subtask_id")};
}

GetCompletedSubtaskCountsByParentTaskIdsResult GetCompletedSubtaskCountsByParentTaskIdsResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("task_id"),
            r.integer("completed_subtask_count")};
}

GetTotalSubtaskCountsByParentTaskIdsResult GetTotalSubtaskCountsByParentTaskIdsResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("task_id"),
            r.integer("total_subtask_count")};
}

ListParentTasksBySubtaskIdsResult ListParentTasksBySubtaskIdsResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.textOrNull("subtask_id"),
            r.textOrNull("task_id"),
            r.text("title")};
}

ListLabelsForTaskIdsResult ListLabelsForTaskIdsResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("task_id"),
            r.textOrNull("title")};
}

TaskAccessorsResult TaskAccessorsResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("task_id"),
            r.text("accessor_id"),
            taskAccessorTypeFromName(r.text("accessor_type")),
            r.integer("ref_count")};
}

GetSourceAppByTaskIdResult GetSourceAppByTaskIdResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("id"),
            sourceAppIconsFromSql(r.text("app_icons")),
            sourceAppNamesFromSql(r.text("names")),
            sourceAppPlatformsFromSql(r.text("platforms"))};
}

GetSourceAppsByTaskIdsResult GetSourceAppsByTaskIdsResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.textOrNull("task_id"),
            r.text("id"),
            sourceAppIconsFromSql(r.text("app_icons")),
            sourceAppNamesFromSql(r.text("names")),
            sourceAppPlatformsFromSql(r.text("platforms"))};
}

TaskPositionsForBoxIdResult TaskPositionsForBoxIdResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("task_id"),
            r.real("position")};
}

SelectTeamsResult SelectTeamsResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("id"),
            r.text("name"),
            r.text("author_id"),
            r.text("avatar_image_id"),
            r.text("cover_image_id"),
            r.textOrNull("avatar_image_url"),
            r.integer("member_count")};
}

AttachmentsByDocumentIdResult AttachmentsByDocumentIdResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("id"),
            r.text("file_name"),
            r.textOrNull("url"),
            r.integer("size"),
            r.text("mime_type"),
            r.text("author_id"),
            r.mapOrNull("metadata"),
            uploadStateFromJson(kit::parseJson(r.text("upload_state")))};
}

PredefinedCoverImagesResult PredefinedCoverImagesResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("id"),
            r.textOrNull("theme"),
            r.textOrNull("url")};
}

PredefinedAvatarImagesResult PredefinedAvatarImagesResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("id"),
            r.textOrNull("url")};
}

UnacknowledgedRecordingsForMeetingResult UnacknowledgedRecordingsForMeetingResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.integer("id"),
            converters::audioSourceFromName(r.text("source")),
            converters::durationFromSql(r.integer("start_time_offset"), converters::Resolution::microseconds),
            r.integer("length")};
}

CountUnreadMessagesByTaskIdsResult CountUnreadMessagesByTaskIdsResult::fromRow(const kit::SqlRow& row) {
    const RowReader r(row, {});
    return {r.text("task_id"),
            r.integer("unread_message_count")};
}

}  // namespace quillane
