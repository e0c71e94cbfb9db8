#include "ui/quillane/database/query_results.h"

#include "ui/quillane/database/row_values.h"

#include <tuple>

namespace quillane {

namespace {

// One column's value in the type of its record field.
QString readColumn(const RowReader& r, const char* c, QString*) { return r.text(c); }
std::optional<QString> readColumn(const RowReader& r, const char* c, std::optional<QString>*) { return r.textOrNull(c); }
std::int64_t readColumn(const RowReader& r, const char* c, std::int64_t*) { return r.integer(c); }
std::optional<std::int64_t> readColumn(const RowReader& r, const char* c, std::optional<std::int64_t>*) {
    return r.integerOrNull(c);
}
double readColumn(const RowReader& r, const char* c, double*) { return r.real(c); }
OwnerType readColumn(const RowReader& r, const char* c, OwnerType*) { return converters::ownerTypeFromName(r.text(c)); }
TaskAccessorType readColumn(const RowReader& r, const char* c, TaskAccessorType*) { return taskAccessorTypeFromName(r.text(c)); }
AudioSource readColumn(const RowReader& r, const char* c, AudioSource*) { return converters::audioSourceFromName(r.text(c)); }
std::vector<SourceAppIcon> readColumn(const RowReader& r, const char* c, std::vector<SourceAppIcon>*) {
    return sourceAppIconsFromSql(r.text(c));
}
std::vector<SourceAppName> readColumn(const RowReader& r, const char* c, std::vector<SourceAppName>*) {
    return sourceAppNamesFromSql(r.text(c));
}
std::vector<SourceAppPlatform> readColumn(const RowReader& r, const char* c, std::vector<SourceAppPlatform>*) {
    return sourceAppPlatformsFromSql(r.text(c));
}
// Offsets in whole microseconds.
std::chrono::microseconds readColumn(const RowReader& r, const char* c, std::chrono::microseconds*) {
    return converters::durationFromSql(r.integer(c), converters::Resolution::microseconds);
}
std::optional<kit::Json> readColumn(const RowReader& r, const char* c, std::optional<kit::Json>*) { return r.mapOrNull(c); }
AttachmentUploadState readColumn(const RowReader& r, const char* c, AttachmentUploadState*) {
    return uploadStateFromJson(kit::parseJson(r.text(c)));
}

template <typename Result, typename T>
struct ResultField {
    const char* column;
    T Result::*member;
};

template <typename Result, typename... F>
Result readResult(const kit::SqlRow& row, const std::tuple<F...>& fields) {
    const RowReader r(row, {});
    Result result;
    std::apply([&](const auto&... f) { ((result.*(f.member) = readColumn(r, f.column, &(result.*(f.member)))), ...); }, fields);
    return result;
}

}  // namespace

#define QUILLANE_RESULT(Result, ...)                                                          \
    Result Result::fromRow(const kit::SqlRow& row) {                                          \
        return readResult<Result>(row, std::tuple{__VA_ARGS__});                              \
    }
#define QUILLANE_RESULT_FIELD(Result, member, column) ResultField<Result, decltype(Result::member)>{column, &Result::member}

QUILLANE_RESULT(DocumentIdsAndNonNullSequenceIdsResult,
               QUILLANE_RESULT_FIELD(DocumentIdsAndNonNullSequenceIdsResult, id, "id"),
               QUILLANE_RESULT_FIELD(DocumentIdsAndNonNullSequenceIdsResult, sequenceId, "sequence_id"))
QUILLANE_RESULT(SublistsByDocumentIdResult,
               QUILLANE_RESULT_FIELD(SublistsByDocumentIdResult, id, "id"),
               QUILLANE_RESULT_FIELD(SublistsByDocumentIdResult, title, "title"),
               QUILLANE_RESULT_FIELD(SublistsByDocumentIdResult, emoji, "emoji"))
QUILLANE_RESULT(ListParentDocumentsBySubtaskIdResult,
               QUILLANE_RESULT_FIELD(ListParentDocumentsBySubtaskIdResult, documentId, "document_id"),
               QUILLANE_RESULT_FIELD(ListParentDocumentsBySubtaskIdResult, title, "title"),
               QUILLANE_RESULT_FIELD(ListParentDocumentsBySubtaskIdResult, emoji, "emoji"))
QUILLANE_RESULT(ListParentDocumentsBySubtaskIdsResult,
               QUILLANE_RESULT_FIELD(ListParentDocumentsBySubtaskIdsResult, taskId, "task_id"),
               QUILLANE_RESULT_FIELD(ListParentDocumentsBySubtaskIdsResult, documentId, "document_id"),
               QUILLANE_RESULT_FIELD(ListParentDocumentsBySubtaskIdsResult, title, "title"),
               QUILLANE_RESULT_FIELD(ListParentDocumentsBySubtaskIdsResult, emoji, "emoji"))
QUILLANE_RESULT(AllShareableDocumentsResult,
               QUILLANE_RESULT_FIELD(AllShareableDocumentsResult, id, "id"),
               QUILLANE_RESULT_FIELD(AllShareableDocumentsResult, title, "title"),
               QUILLANE_RESULT_FIELD(AllShareableDocumentsResult, authorId, "author_id"),
               QUILLANE_RESULT_FIELD(AllShareableDocumentsResult, emoji, "emoji"),
               QUILLANE_RESULT_FIELD(AllShareableDocumentsResult, isShared, "is_shared"),
               QUILLANE_RESULT_FIELD(AllShareableDocumentsResult, ownerId, "owner_id"),
               QUILLANE_RESULT_FIELD(AllShareableDocumentsResult, ownerType, "owner_type"))
QUILLANE_RESULT(DocumentsOwnedByTeamResult,
               QUILLANE_RESULT_FIELD(DocumentsOwnedByTeamResult, id, "id"),
               QUILLANE_RESULT_FIELD(DocumentsOwnedByTeamResult, title, "title"),
               QUILLANE_RESULT_FIELD(DocumentsOwnedByTeamResult, emoji, "emoji"),
               QUILLANE_RESULT_FIELD(DocumentsOwnedByTeamResult, authorId, "author_id"),
               QUILLANE_RESULT_FIELD(DocumentsOwnedByTeamResult, isShared, "is_shared"))
QUILLANE_RESULT(GetSubtaskIdsByDeletedAtResult,
               QUILLANE_RESULT_FIELD(GetSubtaskIdsByDeletedAtResult, id, "id"),
               QUILLANE_RESULT_FIELD(GetSubtaskIdsByDeletedAtResult, subtaskId, "subtask_id"))
QUILLANE_RESULT(GetCompletedSubtaskCountsByParentTaskIdsResult,
               QUILLANE_RESULT_FIELD(GetCompletedSubtaskCountsByParentTaskIdsResult, taskId, "task_id"),
               QUILLANE_RESULT_FIELD(GetCompletedSubtaskCountsByParentTaskIdsResult, completedSubtaskCount, "completed_subtask_count"))
QUILLANE_RESULT(GetTotalSubtaskCountsByParentTaskIdsResult,
               QUILLANE_RESULT_FIELD(GetTotalSubtaskCountsByParentTaskIdsResult, taskId, "task_id"),
               QUILLANE_RESULT_FIELD(GetTotalSubtaskCountsByParentTaskIdsResult, totalSubtaskCount, "total_subtask_count"))
QUILLANE_RESULT(ListParentTasksBySubtaskIdsResult,
               QUILLANE_RESULT_FIELD(ListParentTasksBySubtaskIdsResult, subtaskId, "subtask_id"),
               QUILLANE_RESULT_FIELD(ListParentTasksBySubtaskIdsResult, taskId, "task_id"),
               QUILLANE_RESULT_FIELD(ListParentTasksBySubtaskIdsResult, title, "title"))
QUILLANE_RESULT(ListLabelsForTaskIdsResult,
               QUILLANE_RESULT_FIELD(ListLabelsForTaskIdsResult, taskId, "task_id"),
               QUILLANE_RESULT_FIELD(ListLabelsForTaskIdsResult, title, "title"))
QUILLANE_RESULT(TaskAccessorsResult,
               QUILLANE_RESULT_FIELD(TaskAccessorsResult, taskId, "task_id"),
               QUILLANE_RESULT_FIELD(TaskAccessorsResult, accessorId, "accessor_id"),
               QUILLANE_RESULT_FIELD(TaskAccessorsResult, accessorType, "accessor_type"),
               QUILLANE_RESULT_FIELD(TaskAccessorsResult, refCount, "ref_count"))
QUILLANE_RESULT(GetSourceAppByTaskIdResult,
               QUILLANE_RESULT_FIELD(GetSourceAppByTaskIdResult, id, "id"),
               QUILLANE_RESULT_FIELD(GetSourceAppByTaskIdResult, appIcons, "app_icons"),
               QUILLANE_RESULT_FIELD(GetSourceAppByTaskIdResult, names, "names"),
               QUILLANE_RESULT_FIELD(GetSourceAppByTaskIdResult, platforms, "platforms"))
QUILLANE_RESULT(GetSourceAppsByTaskIdsResult,
               QUILLANE_RESULT_FIELD(GetSourceAppsByTaskIdsResult, taskId, "task_id"),
               QUILLANE_RESULT_FIELD(GetSourceAppsByTaskIdsResult, id, "id"),
               QUILLANE_RESULT_FIELD(GetSourceAppsByTaskIdsResult, appIcons, "app_icons"),
               QUILLANE_RESULT_FIELD(GetSourceAppsByTaskIdsResult, names, "names"),
               QUILLANE_RESULT_FIELD(GetSourceAppsByTaskIdsResult, platforms, "platforms"))
QUILLANE_RESULT(TaskPositionsForBoxIdResult,
               QUILLANE_RESULT_FIELD(TaskPositionsForBoxIdResult, taskId, "task_id"),
               QUILLANE_RESULT_FIELD(TaskPositionsForBoxIdResult, position, "position"))
QUILLANE_RESULT(SelectTeamsResult,
               QUILLANE_RESULT_FIELD(SelectTeamsResult, id, "id"),
               QUILLANE_RESULT_FIELD(SelectTeamsResult, name, "name"),
               QUILLANE_RESULT_FIELD(SelectTeamsResult, authorId, "author_id"),
               QUILLANE_RESULT_FIELD(SelectTeamsResult, avatarImageId, "avatar_image_id"),
               QUILLANE_RESULT_FIELD(SelectTeamsResult, coverImageId, "cover_image_id"),
               QUILLANE_RESULT_FIELD(SelectTeamsResult, avatarImageUrl, "avatar_image_url"),
               QUILLANE_RESULT_FIELD(SelectTeamsResult, memberCount, "member_count"))
QUILLANE_RESULT(AttachmentsByDocumentIdResult,
               QUILLANE_RESULT_FIELD(AttachmentsByDocumentIdResult, id, "id"),
               QUILLANE_RESULT_FIELD(AttachmentsByDocumentIdResult, fileName, "file_name"),
               QUILLANE_RESULT_FIELD(AttachmentsByDocumentIdResult, url, "url"),
               QUILLANE_RESULT_FIELD(AttachmentsByDocumentIdResult, size, "size"),
               QUILLANE_RESULT_FIELD(AttachmentsByDocumentIdResult, mimeType, "mime_type"),
               QUILLANE_RESULT_FIELD(AttachmentsByDocumentIdResult, authorId, "author_id"),
               QUILLANE_RESULT_FIELD(AttachmentsByDocumentIdResult, metadata, "metadata"),
               QUILLANE_RESULT_FIELD(AttachmentsByDocumentIdResult, uploadState, "upload_state"))
QUILLANE_RESULT(PredefinedCoverImagesResult,
               QUILLANE_RESULT_FIELD(PredefinedCoverImagesResult, id, "id"),
               QUILLANE_RESULT_FIELD(PredefinedCoverImagesResult, theme, "theme"),
               QUILLANE_RESULT_FIELD(PredefinedCoverImagesResult, url, "url"))
QUILLANE_RESULT(PredefinedAvatarImagesResult,
               QUILLANE_RESULT_FIELD(PredefinedAvatarImagesResult, id, "id"),
               QUILLANE_RESULT_FIELD(PredefinedAvatarImagesResult, url, "url"))
QUILLANE_RESULT(UnacknowledgedRecordingsForMeetingResult,
               QUILLANE_RESULT_FIELD(UnacknowledgedRecordingsForMeetingResult, id, "id"),
               QUILLANE_RESULT_FIELD(UnacknowledgedRecordingsForMeetingResult, source, "source"),
               QUILLANE_RESULT_FIELD(UnacknowledgedRecordingsForMeetingResult, startTimeOffset, "start_time_offset"),
               QUILLANE_RESULT_FIELD(UnacknowledgedRecordingsForMeetingResult, length, "length"))
QUILLANE_RESULT(CountUnreadMessagesByTaskIdsResult,
               QUILLANE_RESULT_FIELD(CountUnreadMessagesByTaskIdsResult, taskId, "task_id"),
               QUILLANE_RESULT_FIELD(CountUnreadMessagesByTaskIdsResult, unreadMessageCount, "unread_message_count"))

}  // namespace quillane
