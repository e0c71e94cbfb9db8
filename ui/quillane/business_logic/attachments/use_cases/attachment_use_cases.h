#pragma once

#include "ui/quillane/business_logic/attachments/attachment_values.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event.h"
#include "ui/quillane/business_logic/attachments/repositories/attachments_repository.h"
#include "ui/quillane/business_logic/attachments/services/attachment_download_service.h"
#include "ui/quillane/business_logic/attachments/services/attachment_http_service.h"
#include "ui/quillane/business_logic/attachments/services/file_selector_service.h"
#include "ui/quillane/business_logic/attachments/zyn_attachment.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class AttachmentUploadQueue;

// Pasted or dropped content (a URI or bytes) as a file with a name, a type and its bytes.
class DownloadFileUseCase {
public:
    explicit DownloadFileUseCase(std::shared_ptr<AttachmentHttpService> http) : http_(std::move(http)) {}
    // None for another scheme, a directory, an empty data part and a failed download.
    QCoro::Task<std::optional<AttachmentFileInfo>> call(AttachmentType attachmentType);

    // "<decimal of the first 32 bits of SHA-256 of the URI text>.<subtype>": stable across runs.
    static QString fileNameFromUri(const QString& uriText, const QString& mimeType);

private:
    std::shared_ptr<AttachmentHttpService> http_;
};

class DownloadAndSaveAttachmentUseCase {
public:
    explicit DownloadAndSaveAttachmentUseCase(std::shared_ptr<AttachmentDownloadService> downloads) : downloads_(std::move(downloads)) {}
    // Nothing for an attachment without URL.
    QCoro::Task<> call(ZynAttachment attachment);

private:
    std::shared_ptr<AttachmentDownloadService> downloads_;
};

// The built-in images, fetched and stored (an empty answer keeps the stored ones).
class GetPredefinedImagesUseCase {
public:
    GetPredefinedImagesUseCase(std::shared_ptr<AttachmentHttpService> http, std::shared_ptr<AttachmentsRepository> attachments)
        : http_(std::move(http)), attachments_(std::move(attachments)) {}
    QCoro::Task<> call();

private:
    std::shared_ptr<AttachmentHttpService> http_;
    std::shared_ptr<AttachmentsRepository> attachments_;
};

class WatchPredefinedAvatarImagesUseCase {
public:
    explicit WatchPredefinedAvatarImagesUseCase(std::shared_ptr<AttachmentsRepository> attachments) : attachments_(std::move(attachments)) {}
    kit::Stream<std::vector<PredefinedAvatarImage>> call() const { return attachments_->watchPredefinedAvatarImages(); }

private:
    std::shared_ptr<AttachmentsRepository> attachments_;
};

class WatchPredefinedCoverImagesUseCase {
public:
    explicit WatchPredefinedCoverImagesUseCase(std::shared_ptr<AttachmentsRepository> attachments) : attachments_(std::move(attachments)) {}
    kit::Stream<std::vector<PredefinedCoverImage>> call() const { return attachments_->watchPredefinedCoverImages(); }

private:
    std::shared_ptr<AttachmentsRepository> attachments_;
};

// One file picked by the user; none when cancelled or when picking failed (reported as
// permissionDenied or failed).
class PickAttachmentUseCase {
public:
    explicit PickAttachmentUseCase(std::shared_ptr<FileDialogInteractionService> files) : files_(std::move(files)) {}
    QCoro::Task<std::shared_ptr<AttachmentSource>> call(std::function<void(AttachmentUploadFailure)> onUploadFailed,
                                                        FileType type = FileType::any);

private:
    std::shared_ptr<FileDialogInteractionService> files_;
};

class DeleteAttachmentUseCase {
public:
    explicit DeleteAttachmentUseCase(std::shared_ptr<SyncEngine<AttachmentEvent>> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString attachmentId);

private:
    std::shared_ptr<SyncEngine<AttachmentEvent>> engine_;
};

// Each distinct id in order of first appearance, one after another, all with `deletedAt`.
class DeleteAttachmentsUseCase {
public:
    explicit DeleteAttachmentsUseCase(std::shared_ptr<SyncEngine<AttachmentEvent>> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QStringList attachmentIds, std::optional<zyn::UtcDateTime> deletedAt = std::nullopt);

private:
    std::shared_ptr<SyncEngine<AttachmentEvent>> engine_;
};

class UndeleteAttachmentUseCase {
public:
    explicit UndeleteAttachmentUseCase(std::shared_ptr<SyncEngine<AttachmentEvent>> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString attachmentId);

private:
    std::shared_ptr<SyncEngine<AttachmentEvent>> engine_;
};

// Whose avatar a picked image replaces: the account's, or a team's.
struct AvatarUploadDelegate {
    std::optional<QString> teamId;  // none: the signed-in account
    static AvatarUploadDelegate account() { return {}; }
    static AvatarUploadDelegate team(QString id) { return {std::move(id)}; }
    friend bool operator==(const AvatarUploadDelegate&, const AvatarUploadDelegate&) = default;
};

// Picks an image and uploads it as the avatar; anything but a 201 answer is `failed`.
class ChangeAvatarUseCase {
public:
    ChangeAvatarUseCase(std::shared_ptr<FileDialogInteractionService> files, std::shared_ptr<AttachmentUploadQueue> queue)
        : files_(std::move(files)), queue_(std::move(queue)) {}
    QCoro::Task<> call(AvatarUploadDelegate uploadDelegate, std::function<void(AttachmentUploadFailure)> onFailed);

private:
    std::shared_ptr<FileDialogInteractionService> files_;
    std::shared_ptr<AttachmentUploadQueue> queue_;
};

}  // namespace quillane
