#pragma once

#include "kit/async/replay_subject.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event_mapper.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_sync_parts.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"

#include <memory>

namespace quillane {

// The attachments' realtime channel "attachments:<account id>": pushes attachment events as
// "Event" (the client-only cases are answered ignore without a push), turns incoming ones and the
// sequence ids of accepted pushes into events, fetches missed events with
// "RequestAttachmentsEvents", and deletes for good the attachments an "AccessDenied" names.
class AttachmentsService final : public EventSourcingService<AttachmentEvent> {
public:
    AttachmentsService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<AttachmentDeleter> deleter,
                       std::shared_ptr<AccountRepository> accountRepository, std::shared_ptr<ErrorReportingService> errorReporting,
                       std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger);
    ~AttachmentsService() override;

    // Joins once. A refused join releases the channel, so the next join tries again.
    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    kit::Stream<AttachmentEvent> watchEvents() override;
    QCoro::Task<EventResponse> sendEvent(AttachmentEvent event, QString ulid,
                                         std::optional<std::chrono::milliseconds> timeout = std::nullopt) override;
    QCoro::Task<std::vector<AttachmentEvent>> requestEvents(std::vector<EventReference> references, bool extend = false) override;

private:
    void watchAccessDenied();
    void deleteAttachments(const QStringList& ids);

    std::shared_ptr<QuillaneUserSocket> socket_;
    AttachmentEventMapper mapper_;
    std::shared_ptr<AttachmentDeleter> deleter_;
    std::shared_ptr<AccountRepository> accountRepository_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger_;
    std::shared_ptr<QuillaneChannel> channel_;
    std::shared_ptr<kit::ReplaySubject<AttachmentEvent>> replies_;
    kit::Subscription accessDenied_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
