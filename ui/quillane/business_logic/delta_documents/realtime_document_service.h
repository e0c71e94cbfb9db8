#pragma once

#include "kit/json/json.h"
#include "ui/quillane/business_logic/delta_documents/foreground_delta_document_channel.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quillane {

class QuillaneUserSocket;
class ZynBackend;

// The bodies' realtime service: presence channels of open bodies over the user socket, and the
// error context of a refused change by REST.
class RealtimeDocumentService {
public:
    using BackendProvider = std::function<std::shared_ptr<ZynBackend>()>;

    // Error contexts only (no socket).
    explicit RealtimeDocumentService(std::shared_ptr<ZynBackend> backend);
    // The REST client is asked for when an error context is sent (a window never sends one).
    RealtimeDocumentService(std::shared_ptr<QuillaneUserSocket> socket, BackendProvider backend);
    virtual ~RealtimeDocumentService() = default;

    // A new presence channel of the topic, neither joined nor left.
    virtual std::shared_ptr<ForegroundDeltaDocumentChannel> channel(const QString& topic);
    // PATCH "/delta-documents/error"; true for a status from 200 to 299.
    virtual QCoro::Task<bool> sendErrorContext(kit::Json clientAttemptedUpdate, kit::Json clientState, QString errorId);

private:
    std::shared_ptr<QuillaneUserSocket> socket_;
    BackendProvider backend_;
};

}  // namespace quillane
