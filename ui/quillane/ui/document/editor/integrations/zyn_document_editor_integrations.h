#pragma once

#include "kit/async/behavior_subject.h"
#include "kit/async/stream.h"
#include "kit/editor/model/document_node.h"
#include "ui/quillane/business_logic/analytics/analytics_event.h"
#include "ui/quillane/business_logic/attachments/attachment_values.h"
#include "ui/quillane/business_logic/attachments/zyn_attachment.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/business_logic/document/models/document_values.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class AttachmentSource;
enum class FileType;

// Holders of what the page knows of an attachment or a sublist: one per id, empty until the
// page's watch fills it; views listen to it.
using AttachmentHolder = std::shared_ptr<kit::BehaviorSubject<std::optional<ZynAttachment>>>;
using SublistHolder = std::shared_ptr<kit::BehaviorSubject<std::optional<Sublist>>>;

// Everything the editor's views, commands and reactions ask of the page that hosts the editor
// (a list's page, a task's details): the page fills the callbacks it supports; an unset
// callback is a page that does not offer it, and its callers do nothing (or answer no).
struct ZynDocumentEditorIntegrations {
    // The page creates the task of a new task line (its id, title, assignee and updatedAt).
    std::function<void(TaskItemNodePtr line)> onTaskCreated;
    std::function<kit::Stream<std::vector<TaskItemModel>>(QStringList taskIds)> watchTasksByIds;
    std::function<void(QString taskId, QString origin)> deleteTask;
    std::function<void(QString taskId)> undeleteTask;
    // Removes the task from this list or task without deleting it.
    std::function<void(QString taskId)> disconnectTask;
    std::function<void(QString boxId, QString taskId)> addTaskToBox;
    std::function<QString(QString taskId)> generateTaskLink;
    std::function<void(kit::editor::NodePtr node, DocumentIdentifier source, DocumentIdentifier target, int moveToIndex)>
        moveNodeInFromAnotherDocument;
    std::function<void(kit::editor::NodePtr node, DocumentIdentifier source, DocumentIdentifier target, int moveToIndex)>
        moveAttachmentNodeIn;
    std::function<void(DocumentIdentifier source, QString taskId, int moveToIndex)> moveTaskInFromAnotherDocument;
    std::function<void(DocumentIdentifier target, QString taskId, std::optional<int> targetIndex)> moveTaskToOtherDocument;
    std::function<void(QString sourceBoxId, DocumentIdentifier target, QString taskId, int moveToIndex)> moveTaskFromBox;
    std::function<void(DocumentIdentifier target, QString taskId, int moveToIndex)> addTaskToDocument;
    std::function<bool(std::optional<QString> authorId)> authorIsCurrentUser;
    std::function<std::optional<QString>()> currentUserId;
    std::function<std::optional<User>(QString userId)> userById;
    // None when the user cancels.
    std::function<QCoro::Task<std::shared_ptr<AttachmentSource>>(FileType type)> pickAttachment;
    // Completes once the upload has been handed over; `onCreated` once the attachment exists,
    // `onFailed` when the upload fails.
    std::function<QCoro::Task<>(std::shared_ptr<AttachmentSource> attachment, QString attachmentId,
                                std::function<void()> onCreated, std::function<void()> onFailed)>
        uploadAttachment;
    // The path of the downloaded file, or none.
    std::function<QCoro::Task<std::optional<QString>>(FileType type)> downloadFile;
    // A pasted file's content (a web or data address, or bytes), or none.
    std::function<QCoro::Task<std::optional<AttachmentFileInfo>>(AttachmentType type)> downloadPastedFile;
    std::function<void(QString attachmentId)> deleteAttachment;
    std::function<void(QString attachmentId)> undeleteAttachment;
    std::function<void(ZynAttachment attachment)> downloadAndSaveAttachment;
    std::function<AttachmentHolder(QString attachmentId)> attachmentHolder;
    std::function<void(QString id, std::optional<QString> title)> createSublist;
    std::function<void(QString origin, QString sublistId, QString taskId)> convertTaskToSublist;
    std::function<void(QString origin, QString sublistId, QString taskId)> convertSublistToTask;
    std::function<void(QString sublistId, QString origin)> deleteSublist;
    std::function<void(QString sublistId)> undeleteSublist;
    std::function<SublistHolder(QString sublistId)> sublistHolder;
    // Unlinks the sublist from this list; the sublist stays.
    std::function<void(QString nodeId, QString sublistId)> disconnectSublist;
    std::function<void(QString sublistId, QString targetParentId, std::optional<int> moveToIndex)> moveSublistToOtherDocument;
    std::function<QString(QString sublistId)> generateSublistLink;
    std::function<void(QString taskId, TaskParentModel parent)> openTaskParent;
    std::function<bool()> completedTasksShown;
    std::function<void(AnalyticsEvent event)> trackAnalyticsEvent;
    std::function<void(QString listId)> openList;
    // False when one more level of lists would nest too deep.
    std::function<bool(std::optional<QString> sublistId)> mayAddSublist;
    std::function<QCoro::Task<bool>()> confirmSublistConversion;
    // True at once unless the line is a task with notes; then the user decides.
    std::function<QCoro::Task<bool>(kit::editor::NodePtr node)> confirmNodeTypeConversion;
    std::function<QCoro::Task<bool>(std::vector<kit::editor::NodePtr> nodes)> confirmNodesDeletion;
    // The icon's address for a web address.
    std::function<QCoro::Task<std::optional<QString>>(QString url)> favicon;

    // Whether `authorId` is the signed-in user; no when the page does not say.
    bool isCurrentUser(const std::optional<QString>& authorId) const { return authorIsCurrentUser && authorIsCurrentUser(authorId); }
};

}  // namespace quillane
