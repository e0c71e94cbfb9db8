#pragma once

#include "ui/quillane/business_logic/attachments/attachment_source.h"
#include "ui/quillane/business_logic/attachments/attachment_values.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event.h"
#include "ui/quillane/business_logic/event_sourcing/owner.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class AttachmentUploadQueue;
class ErrorReportingService;

// Records a new attachment as created with the server, then locally, and starts its upload.
class UploadAttachmentUseCase {
public:
    UploadAttachmentUseCase(std::shared_ptr<SyncEngine<AttachmentEvent>> syncEngine, std::shared_ptr<AttachmentUploadQueue> queue,
                            std::shared_ptr<ErrorReportingService> errors)
        : syncEngine_(std::move(syncEngine)), queue_(std::move(queue)), errors_(std::move(errors)) {}

    struct Arguments {
        std::shared_ptr<AttachmentSource> attachment;
        std::optional<QString> attachmentId;  // a new UUID v4 when absent
        std::optional<Owner> owner;           // with an owner no size limit applies
        std::function<void(QString)> onCreated;
        std::function<void(AttachmentUploadFailure)> onFailed;
    };
    // A source whose size is unknown (0) is first copied aside and counted, so that the limit
    // and the request's length hold for what it really yields.
    QCoro::Task<> call(Arguments arguments);

    // The failure an error of recording the attachment maps to.
    static AttachmentUploadFailure failureOf(std::exception_ptr error);

private:
    std::shared_ptr<SyncEngine<AttachmentEvent>> syncEngine_;
    std::shared_ptr<AttachmentUploadQueue> queue_;
    std::shared_ptr<ErrorReportingService> errors_;
};

}  // namespace quillane
