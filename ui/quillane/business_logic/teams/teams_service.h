#pragma once

#include "kit/async/replay_subject.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "ui/quillane/business_logic/teams/team_event.h"
#include "ui/quillane/business_logic/teams/team_event_mapper.h"
#include "ui/quillane/business_logic/teams/team_sync_parts.h"

#include <memory>

namespace quillane {

// The teams' realtime channel "teams:<account id>": pushes team events as "Event", turns
// incoming ones and the sequence ids of accepted pushes into team events, and fetches missed
// events and snapshots with "RequestTeamsEvents" (teams the server denies are deleted for good).
class TeamsService final : public EventSourcingService<TeamEvent> {
public:
    TeamsService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<TeamDeleter> deleter,
                 std::shared_ptr<AccountRepository> accountRepository, std::shared_ptr<ErrorReportingService> errorReporting,
                 std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger);

    // Joins once. A refused join releases the channel, so the next join tries again.
    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    kit::Stream<TeamEvent> watchEvents() override;
    QCoro::Task<EventResponse> sendEvent(TeamEvent event, QString ulid,
                                         std::optional<std::chrono::milliseconds> timeout = std::nullopt) override;
    QCoro::Task<std::vector<TeamEvent>> requestEvents(std::vector<EventReference> references, bool extend = false) override;

private:
    void deleteTeams(const QStringList& teamIds);

    std::shared_ptr<QuillaneUserSocket> socket_;
    TeamEventMapper mapper_;
    std::shared_ptr<TeamDeleter> deleter_;
    std::shared_ptr<AccountRepository> accountRepository_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger_;
    std::shared_ptr<QuillaneChannel> channel_;
    // The sequence ids of this join's accepted pushes, replayed to every listener.
    std::shared_ptr<kit::ReplaySubject<TeamEvent>> replies_;
};

}  // namespace quillane
