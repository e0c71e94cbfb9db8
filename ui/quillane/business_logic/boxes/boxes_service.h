#pragma once

#include "kit/async/publish_subject.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/boxes/box_event.h"
#include "ui/quillane/business_logic/boxes/box_event_mapper.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"

#include <memory>

namespace quillane {

class ErrorReportingService;

// The boxes' realtime channel "boxes:<account id>", joined with {"useSnapshot": true}: pushes
// box events as "Event", turns incoming ones and the sequence ids of accepted pushes into box
// events, and fetches missed events and snapshots with "RequestBoxesEvents".
class BoxesService final : public EventSourcingService<BoxEvent> {
public:
    BoxesService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<AccountRepository> accountRepository,
                 std::shared_ptr<ErrorReportingService> errorReporting, std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger);

    // Joins once; the channel is held from the start, so a join that fails leaves it held
    // (and nothing to watch) until leave.
    QCoro::Task<> join() override;
    // A failed leave is reported under ["BoxesService", "leave"], never raised.
    QCoro::Task<> leave() override;
    kit::Stream<BoxEvent> watchEvents() override;
    // Every error reply is reported to the websocket error logger first; a success that comes
    // back after leave answers retry (its sequence id has nowhere to go).
    QCoro::Task<EventResponse> sendEvent(BoxEvent event, QString ulid,
                                         std::optional<std::chrono::milliseconds> timeout = std::nullopt) override;
    QCoro::Task<std::vector<BoxEvent>> requestEvents(std::vector<EventReference> references, bool extend = false) override;

private:
    std::shared_ptr<QuillaneUserSocket> socket_;
    BoxEventMapper mapper_;
    std::shared_ptr<AccountRepository> accountRepository_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger_;
    std::shared_ptr<QuillaneChannel> channel_;
    // The sequence ids of accepted pushes, for the listeners present at the time.
    std::shared_ptr<kit::PublishSubject<BoxEvent>> replies_;
};

}  // namespace quillane
