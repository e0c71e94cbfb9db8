#pragma once

#include "kit/async/replay_subject.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"
#include "ui/quillane/business_logic/realtime/domain_channel_join.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"

#include <functional>
#include <memory>

namespace quillane {

// The lists' side of the realtime server, on the channel "lists:<account id>": pushes one list
// event at a time as "Event" and maps the reply (432, a refused share-link token, discards
// like 403, 404 and 422), delivers the channel's list events with the sequence ids of accepted
// pushes, fetches missing events with "RequestListsEvents" and deletes the lists the user lost
// access to. Server engine only; the documents sync engine is its caller.
//
// Joins that overlap share one join; a refused join leaves the channel again, so the next join
// joins anew. Share-link tokens never reach a log line or a report: those get the redacted map.
class DocumentsService final : public EventSourcingService<DocumentEvent> {
public:
    using AccountIdSource = std::function<QString()>;

    DocumentsService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<ResourceDeleter> deleter, AccountIdSource accountId,
                     std::shared_ptr<ErrorReportingService> errorReporting, std::shared_ptr<WebsocketErrorLogger> errorLogger);
    ~DocumentsService() override;

    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    // Fails with kit::StateError before a completed join. A pushed message that cannot be read
    // reaches the listener as a stream error (the engine reports it) and later ones still come.
    kit::Stream<DocumentEvent> watchEvents() override;
    QCoro::Task<EventResponse> sendEvent(DocumentEvent event, QString ulid,
                                         std::optional<std::chrono::milliseconds> timeout = std::nullopt) override;
    QCoro::Task<std::vector<DocumentEvent>> requestEvents(std::vector<EventReference> references, bool extend = false) override;

private:
    void watchAccessDenied();
    void deleteDocuments(const QStringList& ids);

    std::shared_ptr<QuillaneUserSocket> socket_;
    std::shared_ptr<ResourceDeleter> deleter_;
    AccountIdSource accountId_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<WebsocketErrorLogger> errorLogger_;
    std::shared_ptr<QuillaneChannel> channel_;
    std::shared_ptr<DomainChannelJoin> joining_;
    // The sequence notes of accepted pushes; kept for nobody (a note nobody hears is lost).
    std::shared_ptr<kit::ReplaySubject<DocumentEvent>> replies_;
    kit::Subscription accessDenied_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
