#pragma once

#include "kit/async/replay_subject.h"
#include "ui/quillane/business_logic/account/account_event.h"
#include "ui/quillane/business_logic/account/account_event_mapper.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"

#include <memory>

namespace quillane {

// The account's realtime channel "account:<account id>": joins it (a 403 refusal raises
// JoinAccountChannelForbiddenException), pushes account events as "Event", turns incoming
// events and the sequence ids of accepted pushes into account events carrying the account id,
// and fetches missed events with "RequestAccountEvents".
class AccountService final : public EventSourcingService<AccountEvent> {
public:
    AccountService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<AccountRepository> accountRepository,
                   std::shared_ptr<ErrorReportingService> errorReporting, std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger,
                   AccountEventMapper mapper = {});

    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    kit::Stream<AccountEvent> watchEvents() override;
    QCoro::Task<EventResponse> sendEvent(AccountEvent event, QString ulid,
                                         std::optional<std::chrono::milliseconds> timeout = std::nullopt) override;
    QCoro::Task<std::vector<AccountEvent>> requestEvents(std::vector<EventReference> references, bool extend = false) override;

private:
    AccountEvent withAccountId(const AccountEvent& event) const;

    std::shared_ptr<QuillaneUserSocket> socket_;
    std::shared_ptr<AccountRepository> accountRepository_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger_;
    AccountEventMapper mapper_;
    std::shared_ptr<QuillaneChannel> channel_;
    // The sequence ids of this join's accepted pushes, replayed to every listener.
    std::shared_ptr<kit::ReplaySubject<AccountEvent>> replies_;
};

}  // namespace quillane
