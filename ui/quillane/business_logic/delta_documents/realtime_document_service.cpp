/*
 * Wraps user-socket channels for open bodies and sends error contexts through a backend provider,
 * which both constructors fill; only the second can supply the socket that channel() needs.
 */
#include "ui/quillane/business_logic/delta_documents/realtime_document_service.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/backend/source_app_models.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"

namespace quillane {

// The ready backend becomes a provider that returns it on each call, so sendErrorContext has one
// path; socket_ stays null.
RealtimeDocumentService::RealtimeDocumentService(std::shared_ptr<ZynBackend> backend)
    : backend_([backend = std::move(backend)] { return backend; }) {}

RealtimeDocumentService::RealtimeDocumentService(std::shared_ptr<QuillaneUserSocket> socket, BackendProvider backend)
    : socket_(std::move(socket)), backend_(std::move(backend)) {}

std::shared_ptr<ForegroundDeltaDocumentChannel> RealtimeDocumentService::channel(const QString& topic) {
    if (!socket_) throw kit::StateError(QStringLiteral("RealtimeDocumentService has no user socket."));
    return std::make_shared<ForegroundDeltaDocumentChannel>(socket_->channel(topic));
}

QCoro::Task<bool> RealtimeDocumentService::sendErrorContext(kit::Json clientAttemptedUpdate, kit::Json clientState, QString errorId) {
    swagger::UpdateDeltaErrorRequest body;
    body.clientAttemptedUpdate = std::move(clientAttemptedUpdate);
    body.clientState = std::move(clientState);
    body.errorId = std::move(errorId);
    // Asked for on each send; the local pointer keeps the backend alive while the coroutine is
    // suspended.
    const auto backend = backend_();
    const auto response = co_await backend->deltaDocumentsErrorPatch(std::move(body));
    // On false, SendDeltaErrorContextToServerJob returns retry and skips its warning.
    co_return response.isSuccessful();
}

}  // namespace quillane
