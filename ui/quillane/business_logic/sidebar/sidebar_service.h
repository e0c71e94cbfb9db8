#pragma once

#include "kit/async/publish_subject.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "ui/quillane/business_logic/sidebar/sidebar_event.h"
#include "ui/quillane/business_logic/sidebar/sidebar_event_mapper.h"

#include <memory>

namespace quillane {

class ErrorReportingService;

// The sidebar's realtime channel "sidebar:<account id>": pushes sidebar events as "Event", turns
// incoming ones and the sequence ids of accepted pushes into sidebar events, and fetches missed
// events (a snapshot first when the server sends one) with "RequestSidebarEvents".
class SidebarService final : public EventSourcingService<SidebarEvent> {
public:
    SidebarService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<AccountRepository> accountRepository,
                   std::shared_ptr<ErrorReportingService> errorReporting, std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger);

    // Joins once; the channel is held from the start, so a failed join leaves it held until leave.
    QCoro::Task<> join() override;
    // A failed leave is reported under ["SidebarService", "leave"], never raised.
    QCoro::Task<> leave() override;
    kit::Stream<SidebarEvent> watchEvents() override;
    // Cases without a wire form answer ignore without a push. Every error reply is reported to
    // the websocket error logger first; a success that comes back after leave answers retry.
    QCoro::Task<EventResponse> sendEvent(SidebarEvent event, QString ulid,
                                         std::optional<std::chrono::milliseconds> timeout = std::nullopt) override;
    // Exactly one reference (the sidebar's); a fetched snapshot takes the account id as its id.
    QCoro::Task<std::vector<SidebarEvent>> requestEvents(std::vector<EventReference> references, bool extend = false) override;

private:
    std::shared_ptr<QuillaneUserSocket> socket_;
    SidebarEventMapper mapper_;
    std::shared_ptr<AccountRepository> accountRepository_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger_;
    std::shared_ptr<QuillaneChannel> channel_;
    std::shared_ptr<kit::PublishSubject<SidebarEvent>> replies_;
};

}  // namespace quillane
