#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/attachments/attachment_values.h"
#include "ui/quillane/business_logic/event_sourcing/event_reference.h"
#include "ui/quillane/business_logic/event_sourcing/owner.h"
#include "ui/quillane/database/attachment.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class ClientMethodChannel;
class EngineContext;
class ServerMethodChannel;
class ZynDatabase;

namespace swagger {
struct PredefinedImage;
}

inline const QString kAttachmentsRepositoryChannel = QStringLiteral("AttachmentsRepository");

// The columns an update sets; absent ones stay, a present empty one (url, metadata, deletedAt)
// becomes NULL.
struct AttachmentUpdate {
    std::optional<std::int64_t> sequenceId;
    std::optional<Owner> owner;
    std::optional<QString> fileName;
    std::optional<QString> mimeType;
    std::optional<std::optional<QString>> url;
    std::optional<std::int64_t> size;
    std::optional<std::optional<kit::Json>> metadata;
    std::optional<AttachmentUploadState> uploadState;
    std::optional<std::optional<DateTime>> deletedAt;
};

// The attachments table.
class AttachmentsRepository {
public:
    virtual ~AttachmentsRepository() = default;
    // Inserts the row, replacing one of the same id.
    virtual QCoro::Task<> upsert(Attachment row) = 0;
    // Sets the present values of the row with that id; no row: nothing changes.
    virtual QCoro::Task<> update(QString id, AttachmentUpdate changes) = 0;
    virtual QCoro::Task<> deleteById(QString id) = 0;
    // Every row with a sequence id.
    virtual QCoro::Task<std::vector<EventReference>> getAllAttachmentsReferences() = 0;
    // Now and after every change of the table; none when there is no such row.
    virtual kit::Stream<std::optional<Attachment>> watchAttachmentById(QString id) = 0;
    virtual kit::Stream<std::vector<PredefinedAvatarImage>> watchPredefinedAvatarImages() = 0;
    virtual kit::Stream<std::vector<PredefinedCoverImage>> watchPredefinedCoverImages() = 0;
    // One transaction: each image as a row of type "avatar" or "cover", replacing one of the
    // same id; an image without uuid, file name, MIME type or size fails it whole.
    virtual QCoro::Task<> updatePredefinedImages(std::vector<swagger::PredefinedImage> images) = 0;
};

class ZynDatabaseAttachmentsRepository final : public AttachmentsRepository {
public:
    explicit ZynDatabaseAttachmentsRepository(ZynDatabase& database) : database_(database) {}
    QCoro::Task<> upsert(Attachment row) override;
    QCoro::Task<> update(QString id, AttachmentUpdate changes) override;
    QCoro::Task<> deleteById(QString id) override;
    QCoro::Task<std::vector<EventReference>> getAllAttachmentsReferences() override;
    kit::Stream<std::optional<Attachment>> watchAttachmentById(QString id) override;
    kit::Stream<std::vector<PredefinedAvatarImage>> watchPredefinedAvatarImages() override;
    kit::Stream<std::vector<PredefinedCoverImage>> watchPredefinedCoverImages() override;
    QCoro::Task<> updatePredefinedImages(std::vector<swagger::PredefinedImage> images) override;

private:
    ZynDatabase& database_;
};

// A window's repository: "upsert", "deleteById" and the three watches over
// "AttachmentsRepository"; update, the references and the predefined images' storing are the
// server engine's alone and fail here (kit::UnsupportedError).
class IpcAttachmentsRepository final : public AttachmentsRepository {
public:
    explicit IpcAttachmentsRepository(EngineContext& context);
    QCoro::Task<> upsert(Attachment row) override;
    QCoro::Task<> update(QString id, AttachmentUpdate changes) override;
    QCoro::Task<> deleteById(QString id) override;
    QCoro::Task<std::vector<EventReference>> getAllAttachmentsReferences() override;
    kit::Stream<std::optional<Attachment>> watchAttachmentById(QString id) override;
    kit::Stream<std::vector<PredefinedAvatarImage>> watchPredefinedAvatarImages() override;
    kit::Stream<std::vector<PredefinedCoverImage>> watchPredefinedCoverImages() override;
    QCoro::Task<> updatePredefinedImages(std::vector<swagger::PredefinedImage> images) override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the server engine's repository on "AttachmentsRepository". Method names it does not
// serve are answered with null; stream names it does not serve open nothing.
class IpcAttachmentsRepositoryHandler {
public:
    IpcAttachmentsRepositoryHandler(EngineContext& context, std::shared_ptr<AttachmentsRepository> repository);
    ~IpcAttachmentsRepositoryHandler();
    IpcAttachmentsRepositoryHandler(const IpcAttachmentsRepositoryHandler&) = delete;
    IpcAttachmentsRepositoryHandler& operator=(const IpcAttachmentsRepositoryHandler&) = delete;

private:
    std::shared_ptr<AttachmentsRepository> repository_;
    std::map<QString, kit::Subscription> subscriptions_;
    std::unique_ptr<ServerMethodChannel> channel_;
};

}  // namespace quillane
