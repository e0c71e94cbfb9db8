#pragma once

#include "kit/async/replay_subject.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "ui/quillane/business_logic/updates/update_deleter.h"
#include "ui/quillane/business_logic/updates/update_event.h"
#include "ui/quillane/business_logic/updates/update_event_mapper.h"

#include <memory>

namespace quillane {

// The activity feed's realtime channel "updates:<account id>": pushes the read, unread and
// deleted marks as "Event", turns incoming entries and the sequence ids of accepted pushes into
// feed events, and fetches missed events with "RequestUpdatesEvents" (entries the server denies
// are deleted for good).
class UpdatesService final : public EventSourcingService<UpdateEvent> {
public:
    UpdatesService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<UpdateDeleter> deleter,
                   std::shared_ptr<AccountRepository> accountRepository, std::shared_ptr<ErrorReportingService> errorReporting,
                   std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger);

    // Joins once. A refused join releases the channel, so the next join tries again.
    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    kit::Stream<UpdateEvent> watchEvents() override;
    QCoro::Task<EventResponse> sendEvent(UpdateEvent event, QString ulid,
                                         std::optional<std::chrono::milliseconds> timeout = std::nullopt) override;
    QCoro::Task<std::vector<UpdateEvent>> requestEvents(std::vector<EventReference> references, bool extend = false) override;

    // What an accepted push comes back as among the incoming events: the server's sequence id of
    // the entry, and for a deletion the deletion itself with that id. Deleting here forgets the
    // entry's sequence ids, so its next incoming event (the acknowledgement of a read sent just
    // before) can fetch its history from the server; when that history lacks the deletion still on
    // its way, the entry comes back, and only the deletion coming in again removes it.
    static UpdateEvent acknowledgement(const UpdateEvent& sent, std::int64_t sequenceId);

private:
    void deleteUpdates(const QStringList& ids);

    std::shared_ptr<QuillaneUserSocket> socket_;
    UpdateEventMapper mapper_;
    std::shared_ptr<UpdateDeleter> deleter_;
    std::shared_ptr<AccountRepository> accountRepository_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger_;
    std::shared_ptr<QuillaneChannel> channel_;
    std::shared_ptr<kit::ReplaySubject<UpdateEvent>> replies_;
};

}  // namespace quillane
