/*
 * Announces a new attachment with a synchronous Created event and only then starts its upload in
 * the background. Before that it settles what the event must state: a size within the limit, an id
 * and a type. Failures on the way are turned into one of a few reasons and given to the caller's
 * callback.
 */
#include "ui/quillane/business_logic/attachments/use_cases/upload_attachment_use_case.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/attachments/services/attachment_upload_queue.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/ipc/ipc_exceptions.h"

#include <QUuid>

namespace quillane {

namespace {
// An error raised in another process arrives as a RemoteException that carries its class name as
// text, so it has to be matched by name.
const QString kCannotReachServer = QStringLiteral("CannotReachServerException");
}

// Rethrows to sort the error by its type, so the pointer must not be null.
AttachmentUploadFailure UploadAttachmentUseCase::failureOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CannotReachServerException&) {
        return AttachmentUploadFailure::cannotReachServer;
    } catch (const RemoteException& remote) {
        return remote.originalExceptionClass() == kCannotReachServer ? AttachmentUploadFailure::cannotReachServer
                                                                      : AttachmentUploadFailure::failed;
    } catch (...) {
        return AttachmentUploadFailure::failed;
    }
}

QCoro::Task<> UploadAttachmentUseCase::call(Arguments arguments) {
    auto source = arguments.attachment;
    const auto failed = [&](AttachmentUploadFailure failure) {
        if (arguments.onFailed) arguments.onFailed(failure);
    };
    // The limit applies only when no owner is given.
    if (!arguments.owner && source->size() > kMaxUploadBytes) {
        failed(AttachmentUploadFailure::fileTooLarge);
        co_return;
    }
    // Zero stands for an unknown size, so a file that really is empty takes this path too.
    if (source->size() == 0) {
        // The origin does not know its size: count it first, into a private copy.
        const std::optional<std::int64_t> limit = arguments.owner ? std::nullopt : std::optional<std::int64_t>(kMaxUploadBytes);
        std::exception_ptr spoolFailure;
        try {
            source = co_await AttachmentSource::spooled(source, limit);
        } catch (const AttachmentTooLargeException&) {
            spoolFailure = std::current_exception();
        }
        if (spoolFailure) {
            failed(AttachmentUploadFailure::fileTooLarge);
            co_return;
        }
    }
    const QString id = arguments.attachmentId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto mimeType = co_await source->resolveMimeType();
    std::exception_ptr failure;
    try {
        AttachmentEvent created(AttachmentEvent::Created{source->fileName().value_or(QString()),
                                                         mimeType.value_or(QStringLiteral("application/octet-stream")), std::nullopt, {},
                                                         source->size(), kit::Json::object()},
                                id);
        // Awaited before the upload starts, so a failed event means that no bytes are queued.
        co_await syncEngine_->sendSynchronousEvent(std::move(created));
        // Runs on after this call returns. The catch below does not see an upload that fails
        // later.
        kit::startDetached(queue_->uploadAttachment(source, id));
        if (arguments.onCreated) arguments.onCreated(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        errors_->leaveBreadcrumb(QStringLiteral("Failed to upload attachment with error: %1").arg(kit::describeException(failure)),
                                 QStringLiteral("attachments"));
        failed(failureOf(failure));
    }
}

}  // namespace quillane
