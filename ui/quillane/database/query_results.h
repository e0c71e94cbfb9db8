#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/attachment.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/link_rows.h"
#include "ui/quillane/database/source_app.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillane {

// The records of the named selects that return neither a single value nor a whole row: one per
// result row, each field read from the result column of its name. Columns a statement selects
// beyond these fields are not carried. Queries whose records have the same fields share one type.

// An id with its sequence id.
struct DocumentIdsAndNonNullSequenceIdsResult {
    QString id;
    std::optional<std::int64_t> sequenceId;

    static DocumentIdsAndNonNullSequenceIdsResult fromRow(const kit::SqlRow& row);
};
using TaskIdsAndNonNullSequenceIdsResult = DocumentIdsAndNonNullSequenceIdsResult;
using TeamIdsAndNonNullSequenceIdsResult = DocumentIdsAndNonNullSequenceIdsResult;
using AttachmentIdsAndNonNullSequenceIdsResult = DocumentIdsAndNonNullSequenceIdsResult;
using UpdateIdsAndNonNullSequenceIdsResult = DocumentIdsAndNonNullSequenceIdsResult;

// A sublist of a document.
struct SublistsByDocumentIdResult {
    QString id;
    QString title;
    QString emoji;

    static SublistsByDocumentIdResult fromRow(const kit::SqlRow& row);
};

// A document that holds the task.
struct ListParentDocumentsBySubtaskIdResult {
    std::optional<QString> documentId;
    QString title;
    QString emoji;

    static ListParentDocumentsBySubtaskIdResult fromRow(const kit::SqlRow& row);
};

// A document that holds one of the tasks.
struct ListParentDocumentsBySubtaskIdsResult {
    std::optional<QString> taskId;
    std::optional<QString> documentId;
    QString title;
    QString emoji;

    static ListParentDocumentsBySubtaskIdsResult fromRow(const kit::SqlRow& row);
};

// A document that can be shared.
struct AllShareableDocumentsResult {
    QString id;
    QString title;
    QString authorId;
    QString emoji;
    std::int64_t isShared{};
    QString ownerId;
    OwnerType ownerType;

    static AllShareableDocumentsResult fromRow(const kit::SqlRow& row);
};

// A team's document.
struct DocumentsOwnedByTeamResult {
    QString id;
    QString title;
    QString emoji;
    QString authorId;
    std::int64_t isShared{};

    static DocumentsOwnedByTeamResult fromRow(const kit::SqlRow& row);
};

// A parent task and one of its subtasks.
struct GetSubtaskIdsByDeletedAtResult {
    QString id;
    std::optional<QString> subtaskId;

    static GetSubtaskIdsByDeletedAtResult fromRow(const kit::SqlRow& row);
};
using GetSubtaskIdsThatHaveNotBeenDeletedResult = GetSubtaskIdsByDeletedAtResult;

// A parent task's completed subtasks.
struct GetCompletedSubtaskCountsByParentTaskIdsResult {
    QString taskId;
    std::int64_t completedSubtaskCount{};

    static GetCompletedSubtaskCountsByParentTaskIdsResult fromRow(const kit::SqlRow& row);
};

// A parent task's subtasks.
struct GetTotalSubtaskCountsByParentTaskIdsResult {
    QString taskId;
    std::int64_t totalSubtaskCount{};

    static GetTotalSubtaskCountsByParentTaskIdsResult fromRow(const kit::SqlRow& row);
};

// A subtask and its parent.
struct ListParentTasksBySubtaskIdsResult {
    std::optional<QString> subtaskId;
    std::optional<QString> taskId;
    QString title;

    static ListParentTasksBySubtaskIdsResult fromRow(const kit::SqlRow& row);
};

// A task's label.
struct ListLabelsForTaskIdsResult {
    QString taskId;
    std::optional<QString> title;

    static ListLabelsForTaskIdsResult fromRow(const kit::SqlRow& row);
};

// Who has access to a task, and by how many grants.
struct TaskAccessorsResult {
    QString taskId;
    QString accessorId;
    TaskAccessorType accessorType;
    std::int64_t refCount{};

    static TaskAccessorsResult fromRow(const kit::SqlRow& row);
};

// The source app a task was captured from.
struct GetSourceAppByTaskIdResult {
    QString id;
    std::vector<SourceAppIcon> appIcons;
    std::vector<SourceAppName> names;
    std::vector<SourceAppPlatform> platforms;

    static GetSourceAppByTaskIdResult fromRow(const kit::SqlRow& row);
};

// A task and the source app it was captured from.
struct GetSourceAppsByTaskIdsResult {
    std::optional<QString> taskId;
    QString id;
    std::vector<SourceAppIcon> appIcons;
    std::vector<SourceAppName> names;
    std::vector<SourceAppPlatform> platforms;

    static GetSourceAppsByTaskIdsResult fromRow(const kit::SqlRow& row);
};

// A task's place in a box.
struct TaskPositionsForBoxIdResult {
    QString taskId;
    double position{};

    static TaskPositionsForBoxIdResult fromRow(const kit::SqlRow& row);
};

// A team with its avatar URL and member count.
struct SelectTeamsResult {
    QString id;
    QString name;
    QString authorId;
    QString avatarImageId;
    QString coverImageId;
    std::optional<QString> avatarImageUrl;
    std::int64_t memberCount{};

    static SelectTeamsResult fromRow(const kit::SqlRow& row);
};
using SelectTeamByIdResult = SelectTeamsResult;
using SelectTeamsByUserIdResult = SelectTeamsResult;

// An attachment of a document or a task.
struct AttachmentsByDocumentIdResult {
    QString id;
    QString fileName;
    std::optional<QString> url;
    std::int64_t size{};
    QString mimeType;
    QString authorId;
    std::optional<kit::Json> metadata;
    AttachmentUploadState uploadState;

    static AttachmentsByDocumentIdResult fromRow(const kit::SqlRow& row);
};
using AttachmentsByTaskIdResult = AttachmentsByDocumentIdResult;

// A cover image to choose from.
struct PredefinedCoverImagesResult {
    QString id;
    std::optional<QString> theme;
    std::optional<QString> url;

    static PredefinedCoverImagesResult fromRow(const kit::SqlRow& row);
};

// An avatar image to choose from.
struct PredefinedAvatarImagesResult {
    QString id;
    std::optional<QString> url;

    static PredefinedAvatarImagesResult fromRow(const kit::SqlRow& row);
};

// A recorded chunk not yet acknowledged.
struct UnacknowledgedRecordingsForMeetingResult {
    std::int64_t id{};
    AudioSource source;
    std::chrono::microseconds startTimeOffset;
    std::int64_t length{};

    static UnacknowledgedRecordingsForMeetingResult fromRow(const kit::SqlRow& row);
};

// A task's unread messages.
struct CountUnreadMessagesByTaskIdsResult {
    QString taskId;
    std::int64_t unreadMessageCount{};

    static CountUnreadMessagesByTaskIdsResult fromRow(const kit::SqlRow& row);
};

// The records of a select's rows, in order.
template <typename Result>
std::vector<Result> resultsOf(const std::vector<kit::SqlRow>& rows) {
    std::vector<Result> out;
    out.reserve(rows.size());
    for (const auto& row : rows) out.push_back(Result::fromRow(row));
    return out;
}

}  // namespace quillane
